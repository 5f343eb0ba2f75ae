#pragma once
// Base of the program's exceptions: a plain English message, as the
// operations that start work catch them and show the text to the user.
#include <QString>
#include <stdexcept>

namespace plat {

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A text that is not a number where one is required (the runtime's EConvertError).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A stream or file could not be read or written (the runtime's EReadError,
// EWriteError and EFOpenError are all reported through this one).
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

} // namespace plat
