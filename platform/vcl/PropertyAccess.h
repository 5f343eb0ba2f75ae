#pragma once
// Getting and setting published properties by name, for generic editors and
// tools. Names are compared without case; a dotted path reaches into
// sub-objects ("Font.Name").
//
// Values as QVariant: integers qint64, characters and texts QString,
// enumerations the value's name (QString), Booleans bool, sets the member
// names (QStringList), floats double, string lists QStringList, binary data
// QByteArray, references the component's name (QString).
// Setting accepts the same forms and also: an integer for an enumeration or
// a set (bit mask), "[a,b]" or "a,b" text for a set, "True"/"False" for a
// Boolean, a number as text for integers and floats.
#include "platform/rtl/Exception.h"

#include <QString>
#include <QVariant>

namespace plat {

class Persistent;
struct PropInfo;

// Unknown property, read-only property or a value that does not fit.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

// The property's description (and the object it belongs to, for a dotted
// path), or nullptr when there is none.
const PropInfo* FindPropInfo(const Persistent& obj, const QString& path, const Persistent** owner = nullptr);
bool HasProperty(const Persistent& obj, const QString& path);

QVariant GetPropValue(const Persistent& obj, const QString& path);
void SetPropValue(Persistent& obj, const QString& path, const QVariant& value);

// The value as the text an editor shows (enumeration names, "[a,b]" sets,
// "True"/"False", numbers in C locale) and back.
QString GetPropText(const Persistent& obj, const QString& path);
void SetPropText(Persistent& obj, const QString& path, const QString& text);

} // namespace plat
