#pragma once
// The string-list text forms of the runtime (TStringList.CommaText,
// DelimitedText, Names/Values) as free functions over QStringList.
#include <QChar>
#include <QString>
#include <QStringList>

namespace plat {

// Items joined by the delimiter; an item holding a blank, a control
// character, the quote or the delimiter is quoted (quotes doubled). A list of
// one empty item gives two quotes. With `strict`, only the quote and the
// delimiter cause quoting.
QString GetDelimitedText(const QStringList& list, QChar delimiter, QChar quote = QLatin1Char('"'),
                         bool strict = false);
// Parses the text back: quoted items with doubled quotes; without `strict`
// blanks and control characters also end an unquoted item and are skipped
// around delimiters; a trailing delimiter adds an empty item.
QStringList ParseDelimitedText(const QString& text, QChar delimiter, QChar quote = QLatin1Char('"'),
                               bool strict = false);

// CommaText: delimiter ",", quote '"', not strict.
QString GetCommaText(const QStringList& list);
QStringList ParseCommaText(const QString& text);

// Text form: every item followed by CR LF. Parsing splits at CR LF, CR or LF.
QString GetListText(const QStringList& list);
QStringList ParseListText(const QString& text);

// "name=value" items. Names compare without regard to case.
QString ListName(const QStringList& list, int index);
QString ListValueFromIndex(const QStringList& list, int index);
int ListIndexOfName(const QStringList& list, const QString& name);
QString ListValue(const QStringList& list, const QString& name);
// Sets or adds name=value; an empty value removes the item (as the runtime).
void SetListValue(QStringList& list, const QString& name, const QString& value);

} // namespace plat
