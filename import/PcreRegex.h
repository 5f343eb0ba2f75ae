#pragma once
// A PCRE2 pattern compiled once and matched many times, UTF-8 mode.
#include <QString>
#include <memory>

class TPcreRegex {
public:
    // An invalid pattern leaves the object invalid (IsValid false, ErrorText set).
    explicit TPcreRegex(const QString& pattern = QString());
    ~TPcreRegex();
    TPcreRegex(const TPcreRegex&) = delete;
    TPcreRegex& operator=(const TPcreRegex&) = delete;

    bool IsValid() const { return m_code != nullptr; }
    const QString& Pattern() const { return m_pattern; }
    const QString& ErrorText() const { return m_error; }

    // First match in subject; with notEmpty an empty match does not count.
    // Returns false when there is none (or the pattern is invalid).
    bool Match(const QString& subject, QString& matched, bool notEmpty = true) const;

private:
    QString m_pattern;
    QString m_error;
    void* m_code = nullptr;       // pcre2_code_8*
    void* m_matchData = nullptr;  // pcre2_match_data_8*
};
