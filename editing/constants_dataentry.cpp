#include "editing/constants_dataentry.h"

namespace {

struct TTagInfo {
    const char* name;
    const char* hint;
    int image;
};

// Hints as the buttons show them, spelling included.
const TTagInfo kTags[ButtonTagCount] = {
    {"btMenu", "Menu", 60},
    {"btNewPanel", "Create a New Data Entry Panel", 10},
    {"btMoveTo", "Move Data To Another Field", 11},
    {"btCopyTo", "Copy Data To Another Field", 12},
    {"btShiftLeft", "Shift this Data Entry Panel Left", 13},
    {"btShiftRight", "Shift this Data Entry Panel Right", 14},
    {"btImpMnu", "", 79},
    {"btImpIDS", "Import Fluke IDS File", 80},
    {"btImpCSV", "Impport a CSV File", 81},
    {"btImpGS1CSV", "Import a GS1 CSV File", 83},
    {"btImpXLS", "Impport an Excel Spreadsheet or CSV file", 84},
    {"btLWImp", "Import Cable Data from Linkware Live\u2122", 86},
    {"btLWAssets", "Import Asset Data from Linkware Live\u2122", 87},
    {"btLWLogout", "Logout from Linkware Live\u2122", 88},
    {"btImpPaste", "Paste", 20},
    {"btImpOEMCSV", "Import CSV (OEM)", 81},
    {"btSeq", "Create a Data Sequence", 40},
    {"btRepeat", "Add Repeating Text", 41},
    {"btESym", "Add an Electrical Symbol", 42},
    {"btSym", "Add a Symbol", 43},
    {"btDate", "Add the Current Date", 45},
    {"btImage", "Import and Image", 46},
    {"btEditSelAll", "Select All", 21},
    {"btEditCut", "Cut", 22},
    {"btEditCopy", "Copy", 23},
    {"btEditPaste", "Paste", 20},
    {"btEditDelete", "Delete", 24},
    {"btEditUndo", "Undo", 25},
    {"btRemovePanel", "Remove this Data Entry Panel", 30},
    {"btApply", "", 26},
    {"btRemoveAllPanels", "Remove All Panels", 31},
    {"btImpAEM", "Impport from an AEM CSV file", 89},
    {"btRepeatLast", "Repeat Data from the Last Field", 27},
};

const TTagInfo* tagInfo(TButtonTagEx tag)
{
    return tag >= 0 && tag < ButtonTagCount ? &kTags[tag] : nullptr;
}

} // namespace

QString ButtonTagHint(TButtonTagEx tag)
{
    const TTagInfo* t = tagInfo(tag);
    return t ? QString::fromUtf8(t->hint) : QString();
}

QString ButtonTagName(TButtonTagEx tag)
{
    const TTagInfo* t = tagInfo(tag);
    return t ? QString::fromLatin1(t->name) : QString();
}

int ButtonTagImageIndex(TButtonTagEx tag)
{
    const TTagInfo* t = tagInfo(tag);
    return t ? t->image : -1;
}
