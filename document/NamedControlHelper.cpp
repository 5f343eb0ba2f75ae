/*
 * Makes the names of builds, lists, rows and fields and reads the numbers back out of them. The
 * parsing is done by free functions on plain text; the node methods first choose which name of a
 * control to parse and then call them. Build and list numbers come from SourceName, while list
 * kind and row number come from RowKindName, and the two differ for a field whose counter name is
 * a file path. Numbers in names start at 1, with 0 for headers and unreadable numbers, and byBuild
 * converts zero-based indexes to match.
 */
#include "document/NamedControlHelper.h"

#include "document/DocumentHooks.h"
#include "document/Fieldobj.h"
#include "foundation/BaseControl.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// The text up to the first blank, as an integer; 0 when it is not one.
int leadingInt(const QString& text, int whenEmpty)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const QString word = blank < 0 ? t : t.left(blank);
    // A missing word gives the caller's default, while a word that is present but no integer gives
    // 0.
    if (word.isEmpty())
        return whenEmpty;
    int32_t v = 0;
    return plat::TryStrToInt(word, v) ? v : 0;
}

bool startsWithBuild(const QString& name) { return name.startsWith(DocNames::Build, Qt::CaseInsensitive); }

bool isHeaderName(const QString& name) { return name.contains(DocNames::Header) || name.contains(DocNames::JobDetails); }

const TQzBaseField* asField(const TNamedControl& node) { return dynamic_cast<const TQzBaseField*>(&node); }

int buildNumberOf(const QString& source)
{
    if (IsFilePath(source))
        return 1;
    // The prefix is tested before the header words, so "Build 3 Header" gives 3 and a plain
    // "Header" gives 0. The 5 is the length of "Build".
    if (startsWithBuild(source))
        return leadingInt(source.mid(5), 0);
    return isHeaderName(source) ? 0 : 1;
}

// Drops the build prefix and its number, then keeps the text up to the next digit: "Build 2 List 3
// Row 1" becomes "List 3 Row 1" and then "List". "Build 2 Row 1" leaves only "Row", which is no
// list kind, so the result is empty.
QString listKindOf(const QString& kindName)
{
    if (IsFilePath(kindName))
        return QString();
    QString rest = kindName;
    if (startsWithBuild(rest)) {
        rest = rest.mid(5).trimmed();
        qsizetype i = 0;
        while (i < rest.size() && rest[i].isDigit())
            ++i;
        rest = rest.mid(i).trimmed();
    }
    qsizetype i = 0;
    while (i < rest.size() && !rest[i].isDigit())
        ++i;
    const QString kind = rest.left(i).trimmed();
    if (kind.compare(DocNames::Build, Qt::CaseInsensitive) == 0 || kind.compare(DocNames::Row, Qt::CaseInsensitive) == 0)
        return QString();
    return kind;
}

// Reads the number that follows the kind: "Build 2 List 3 Row 1" with "List" gives 3. A name
// without a list part counts as list 1, and a header as 0. The kind may have been taken from
// another name than source, so it need not occur in it.
int listNumberOf(const QString& source, const QString& kind)
{
    if (IsFilePath(source))
        return 1;
    if (isHeaderName(source))
        return 0;
    if (kind.isEmpty() || kind.compare(DocNames::Build, Qt::CaseInsensitive) == 0 ||
        kind.compare(DocNames::Row, Qt::CaseInsensitive) == 0)
        return 1;
    const qsizetype at = source.indexOf(kind);
    if (at < 0)
        return 1;
    return leadingInt(source.mid(at + kind.size()), 0);
}

int rowNumberOf(const QString& kindName)
{
    if (IsFilePath(kindName))
        return 1;
    const qsizetype at = kindName.indexOf(QLatin1String("row"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return 1;
    // One separator character follows the word.
    return leadingInt(kindName.mid(at + 4), 1);
}

// Cuts the name where the row part starts and builds it anew, so whatever followed the old row is
// lost: "Build 2 List 3 Row 1" with row 4 becomes "Build 2 List 3 Row 4", and with row 0 "Build 2
// List 3".
QString withRow(const QString& name, int row)
{
    QString base = name;
    const qsizetype at = base.indexOf(QLatin1String("row"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        base = base.left(at);
    return MakeRowName(base.trimmed(), row);
}

} // namespace

QString MakeBuildName(int build, const QString& listName)
{
    QString name = DocNames::Build + QLatin1Char(' ') + QString::number(build);
    if (!listName.isEmpty())
        name += QLatin1Char(' ') + listName;
    return name;
}

QString MakeRowName(const QString& name, int row)
{
    return row > 0 ? name + QLatin1Char(' ') + DocNames::Row + QLatin1Char(' ') + QString::number(row) : name;
}

QString MakeFieldName(int number) { return DocNames::Field + QString::number(number); }

QString StripTrailingDigits(const QString& name)
{
    // isDigit also accepts decimal digits of other scripts; the limit of 128 leaves those in the
    // name. A name of ASCII digits alone becomes empty.
    qsizetype n = name.size();
    while (n > 0 && name[n - 1].isDigit() && name[n - 1].unicode() < 128)
        --n;
    return name.left(n);
}

QString NumberedName(const QString& stem, int first, const std::function<bool(const QString&)>& taken)
{
    // Numbers below 1 are not tried. The 64-bit counter can pass the int range, and the loop ends
    // only when taken() returns false, so the callback must do so for some number.
    for (int64_t n = std::max(first, 1);; ++n) {
        const QString name = stem + QString::number(n);
        if (!taken(name))
            return name;
    }
}

// Judges the form of the whole text and does not look at the disk. A single "/" or a bare "C:\"
// already counts as a path, while "//a" does not, because a folder name may not be empty.
bool IsFilePath(const QString& text)
{
    static const QRegularExpression windows(QStringLiteral(R"(\A[A-Za-z]:\\(?:[^<>:"/\\|?*]+\\)*[^<>:"/\\|?*]*\z)"));
    static const QRegularExpression linuxPath(QStringLiteral(R"(\A/(?:[^/\x00]+/)*[^/\x00]*\z)"));
    return windows.match(text).hasMatch() || linuxPath.match(text).hasMatch();
}

// A counter name that is a file path carries no numbers, so such a field falls back to its label
// definition's name and then to its own.
QString TNamedControlHelper::SourceName(const TNamedControl& node)
{
    if (const TQzBaseField* f = asField(node)) {
        if (!f->CounterName().isEmpty() && !IsFilePath(f->CounterName()))
            return f->CounterName();
    }
    const QString def = LabelDefinitionName(node);
    return def.isEmpty() ? node.UserName() : def;
}

QString TNamedControlHelper::RowKindName(const TNamedControl& node)
{
    const TQzBaseField* f = asField(node);
    return f ? f->CounterName() : node.UserName();
}

int TNamedControlHelper::BuildNumber(const TNamedControl& node) { return buildNumberOf(SourceName(node)); }

QString TNamedControlHelper::ListKindText(const TNamedControl& node) { return listKindOf(RowKindName(node)); }

int TNamedControlHelper::ListNumber(const TNamedControl& node)
{
    // Paths and headers are settled before the kind matters, so an empty kind is enough for them.
    const QString source = SourceName(node);
    if (IsFilePath(source) || isHeaderName(source))
        return listNumberOf(source, QString());
    return listNumberOf(source, ListKindText(node));
}

int TNamedControlHelper::RowNumber(const TNamedControl& node) { return rowNumberOf(RowKindName(node)); }

int TNamedControlHelper::FieldNumber(const TNamedControl& node)
{
    if (!asField(node))
        throw plat::Exception(QStringLiteral("Can only access Field Number from a TQzBaseField"));
    // All the text after "Field" must form the number: "Field12" gives 12, but "Field12 b" gives
    // 0.
    const QString& name = node.UserName();
    if (!name.startsWith(DocNames::Field, Qt::CaseInsensitive))
        return 0;
    int32_t v = 0;
    return plat::TryStrToInt(name.mid(5).trimmed(), v) ? v : 0;
}

void TNamedControlHelper::SetRowNumber(TNamedControl& node, int row)
{
    // Edits the same name that RowNumber reads, so the new row can be read back. A file path is
    // left alone, since adding a row would make it name another file.
    const QString name = RowKindName(node);
    if (IsFilePath(name))
        return;
    const QString renamed = withRow(name, row);
    if (auto* f = dynamic_cast<TQzBaseField*>(&node))
        f->SetCounterName(renamed);
    else
        node.FUserName = renamed;
}

bool TNamedControlHelper::MatchesNumbers(const TNamedControl& node, int build, int list, int row)
{
    return BuildNumber(node) == build && ListNumber(node) == list && RowNumber(node) == row;
}

int TNamedControlHelper::BuildNumberOfName(const QString& name) { return buildNumberOf(name); }
QString TNamedControlHelper::ListKindTextOfName(const QString& name) { return listKindOf(name); }
int TNamedControlHelper::ListNumberOfName(const QString& name) { return listNumberOf(name, listKindOf(name)); }
int TNamedControlHelper::RowNumberOfName(const QString& name) { return rowNumberOf(name); }
QString TNamedControlHelper::SetRowNumberOfName(const QString& name, int row)
{
    return IsFilePath(name) ? name : withRow(name, row);
}

QString TNamedControlHelper::LabelDefinitionName(const TNamedControl& node)
{
    // The definition is looked for exactly two levels up; a node placed less or more deeply gets
    // an empty name.
    const plat::WinControl* p = node.parent();
    const plat::WinControl* pp = p ? p->parent() : nullptr;
    if (const auto* def = dynamic_cast<const TNamedControl*>(pp); def && InheritsClassNamed(*def, QStringLiteral("TLabelDefinition")))
        return def->UserName();
    return QString();
}

bool TNamedControlHelper::HasImage(const TNamedControl& node)
{
    const TQzBaseField* f = asField(node);
    if (!f)
        return false;
    // A file path counts as an image by its form alone, while any other counter name must be known
    // to the document hooks as a graphic.
    return IsFilePath(f->CounterName()) || (!f->CounterName().isEmpty() && DocumentHooks().GraphicExists(f->CounterName()));
}

QString TNamedControlHelper::Description(const TNamedControl& node)
{
    const TQzBaseField* f = asField(node);
    if (!f)
        return node.UserName();
    // Has to be known before the counter name is described, because an image field can have a
    // counter name too and would otherwise be called a data field. For data, "Build 2 List 3 Row
    // 4" gives "Data field 4 (stream 3)".
    const bool image = HasImage(node);
    if (!f->CounterName().isEmpty() && !image) {
        QString d = plat::Format(QStringLiteral("%s %d"), QStringLiteral("Data field"), RowNumber(node));
        QString kind = ListKindTextOfName(f->CounterName()).toLower();
        if (kind == QLatin1String("list"))
            kind = QStringLiteral("stream");
        if (!kind.isEmpty())
            d = plat::Format(QStringLiteral("%s (%s %d)"), d, kind, ListNumberOfName(f->CounterName()));
        return d;
    }
    if (image)
        return QStringLiteral("Graphic");
    return f->FieldDescription();
}

TQzBaseField* TQzBaseFieldList::byBuild(int buildIndex, int listIndex, int rowIndex) const
{
    // Null entries are skipped. Header names have build and list number 0, so a field with the
    // counter name "Header" is found with the indexes -1, -1, 0.
    for (TQzBaseField* f : *this)
        if (f && TNamedControlHelper::MatchesNumbers(*f, buildIndex + 1, listIndex + 1, rowIndex + 1))
            return f;
    return nullptr;
}
