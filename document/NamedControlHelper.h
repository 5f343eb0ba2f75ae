#pragma once
// The names of builds, lists, rows and fields, in one place: how they are
// made ("Build 2 List 3 Row 1", "Field12") and how the numbers are read back
// from counter, label-definition and field names.
//
// Making names (every caller builds them here):
//   the label list and label definition of a build:
//       MakeBuildName(build, severalLists ? listName : QString())
//   the counter of one data row of a list (rows only when the list is split):
//       MakeRowName(MakeBuildName(...), splitDown > 1 ? row : 0)
//   the text field of row r of a label definition: MakeFieldName(r)
#include <QString>
#include <functional>
#include <vector>

class TNamedControl;
class TQzBaseField;

namespace DocNames {
inline const QString Build = QStringLiteral("Build");
inline const QString Header = QStringLiteral("Header");
inline const QString JobDetails = QStringLiteral("Job Details");
inline const QString Row = QStringLiteral("Row");
inline const QString Field = QStringLiteral("Field");
inline const QString List = QStringLiteral("List");
inline const QString Stream = QStringLiteral("Stream");
} // namespace DocNames

// "Build " + build, then " " + listName when listName is not empty.
QString MakeBuildName(int build, const QString& listName = QString());
// name + " Row " + row when row > 0, else name.
QString MakeRowName(const QString& name, int row);
// "Field" + number.
QString MakeFieldName(int number);

// The name without its trailing digits ("List12" -> "List").
QString StripTrailingDigits(const QString& name);
// stem + the smallest number from `first` on for which taken() is false.
QString NumberedName(const QString& stem, int first, const std::function<bool(const QString&)>& taken);

// A drive-letter path of a file written on Windows ("C:\Labels\logo.png") or
// an absolute Linux path ("/home/u/logo.png").
bool IsFilePath(const QString& text);

class TNamedControlHelper {
public:
    // Numbers of a node (for a field its counter name first, then its label
    // definition's name, then its own name). A number part that is not an
    // integer gives 0.
    static int BuildNumber(const TNamedControl& node);
    static QString ListKindText(const TNamedControl& node);
    static int ListNumber(const TNamedControl& node);
    static int RowNumber(const TNamedControl& node);
    // The number after "Field" of a field's user name (0 when none); raises
    // plat::Exception for a node that is not a field.
    static int FieldNumber(const TNamedControl& node);
    // Replaces the row part of the name (row 0 removes it).
    static void SetRowNumber(TNamedControl& node, int row);
    static bool MatchesNumbers(const TNamedControl& node, int build, int list, int row);

    static int BuildNumberOfName(const QString& name);
    static QString ListKindTextOfName(const QString& name);
    static int ListNumberOfName(const QString& name);
    static int RowNumberOfName(const QString& name);
    // The name with its row part replaced.
    static QString SetRowNumberOfName(const QString& name, int row);

    static QString LabelDefinitionName(const TNamedControl& node);
    static bool HasImage(const TNamedControl& node);
    // "Data field 4 (stream 2)", "Graphic", or the field's own description.
    static QString Description(const TNamedControl& node);

    // The name numbers are read from (see BuildNumber).
    static QString SourceName(const TNamedControl& node);
    // A field's counter name, any other node's user name.
    static QString RowKindName(const TNamedControl& node);
};

// Fields by build, list and row (not owning).
class TQzBaseFieldList : public std::vector<TQzBaseField*> {
public:
    // The first field whose numbers are the indexes plus 1; nullptr when none.
    TQzBaseField* byBuild(int buildIndex, int listIndex, int rowIndex) const;
};
