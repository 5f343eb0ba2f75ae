/*
 * Turns a button tag into its hint or its code name through one constant table, with the tag's
 * number as the index. Both lookups go through the same range check, so a number outside the enum
 * gives an empty string instead of a read past the table.
 */
#include "editing/constants_dataentry.h"

namespace {

// The table's rows must stand in the order of TButtonTagEx, because nothing compares a row's name
// with its tag. A tag inserted in the enum needs its row at the same place, or the later tags show
// their neighbour's hint.
struct TTagInfo {
    const char* name;
    const char* hint;
};

// Hints as the buttons show them, spelling included.
const TTagInfo kTags[ButtonTagCount] = {
    {"btMenu", "Menu"},
    {"btNewPanel", "Create a New Data Entry Panel"},
    {"btMoveTo", "Move Data To Another Field"},
    {"btCopyTo", "Copy Data To Another Field"},
    {"btShiftLeft", "Shift this Data Entry Panel Left"},
    {"btShiftRight", "Shift this Data Entry Panel Right"},
    {"btImpMnu", ""},
    {"btImpIDS", "Import Fluke IDS File"},
    {"btImpCSV", "Impport a CSV File"},
    {"btImpGS1CSV", "Import a GS1 CSV File"},
    {"btImpXLS", "Impport an Excel Spreadsheet or CSV file"},
    {"btLWImp", "Import Cable Data from Linkware Live\u2122"},
    {"btLWAssets", "Import Asset Data from Linkware Live\u2122"},
    {"btLWLogout", "Logout from Linkware Live\u2122"},
    {"btImpPaste", "Paste"},
    {"btImpOEMCSV", "Import CSV (OEM)"},
    {"btSeq", "Create a Data Sequence"},
    {"btRepeat", "Add Repeating Text"},
    {"btESym", "Add an Electrical Symbol"},
    {"btSym", "Add a Symbol"},
    {"btDate", "Add the Current Date"},
    {"btImage", "Import and Image"},
    {"btEditSelAll", "Select All"},
    {"btEditCut", "Cut"},
    {"btEditCopy", "Copy"},
    {"btEditPaste", "Paste"},
    {"btEditDelete", "Delete"},
    {"btEditUndo", "Undo"},
    {"btRemovePanel", "Remove this Data Entry Panel"},
    {"btApply", ""},
    {"btRemoveAllPanels", "Remove All Panels"},
    {"btImpAEM", "Impport from an AEM CSV file"},
    {"btRepeatLast", "Repeat Data from the Last Field"},
};

const TTagInfo* tagInfo(TButtonTagEx tag)
{
    // A tag is a plain int underneath, so a cast can bring in any number.
    return tag >= 0 && tag < ButtonTagCount ? &kTags[tag] : nullptr;
}

} // namespace

QString ButtonTagHint(TButtonTagEx tag)
{
    // An empty hint can mean a tag without one or a number out of range.
    const TTagInfo* t = tagInfo(tag);
    return t ? QString::fromUtf8(t->hint) : QString();
}

QString ButtonTagName(TButtonTagEx tag)
{
    const TTagInfo* t = tagInfo(tag);
    return t ? QString::fromLatin1(t->name) : QString();
}
