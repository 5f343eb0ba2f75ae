#pragma once
// Picture and date objects that a counter wheel prints.
#include <QString>
#include <memory>

class TPicObject {
public:
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& v) { FFileName = v; }
    std::unique_ptr<TPicObject> Clone() const {
        auto c = std::make_unique<TPicObject>();
        c->FFileName = FFileName;
        return c;
    }

private:
    QString FFileName;
};

class TDateObject {
public:
    const QString& DateForm() const { return FDateForm; }
    void SetDateForm(const QString& v) { FDateForm = v; }
    std::unique_ptr<TDateObject> Clone() const {
        auto c = std::make_unique<TDateObject>();
        c->FDateForm = FDateForm;
        return c;
    }

private:
    QString FDateForm;
};
