/*
 * Turns JSON columns into a checkable list and flattens the checked ones into text. fromJsonString
 * has to run first: it fills fCounterData and adds one row per stored column in the same order, so
 * a row number is also an index into fCounterData. CloseQuery relies on that match when the window
 * closes with OK, and leaves its result in TheData and TheCSVData for the caller to read.
 */
#include "editing/frmColumns.h"

#include "editing/EditingControls.h"
#include "foundation/ui/DialogButtons.h"
#include "editing/constants_builds.h"
#include "foundation/ui/Confirm.h"
#include "platform/gdi/Font.h"
#include "platform/json/Json.h"
#include "platform/rtl/StringList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TfrmColumns::TfrmColumns(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("frmColumns"));
    setWindowTitle(QStringLiteral("Import Data"));
    SaveInDesktop = false;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    pnlHeader = NewHeaderBand(this, QStringLiteral("Select columns to merge into ") + DataEntryWheelWord(), 12,
                              lblHeader);
    root->addWidget(pnlHeader);

    ColumnList = new QListWidget(this);
    ColumnList->setObjectName(QStringLiteral("ColumnList"));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 4);
    body->addWidget(ColumnList);
    root->addLayout(body, 1);
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(12, 0, 12, 0);
    AddOkCancelRow(*rows, nullptr, btnOK, btnCancel, EditingOkCancel(QStringLiteral("&OK")));
    root->addLayout(rows);
    resize(420, 300);
}

namespace {

// A JSON string gives its bare text, without quotes; other values are written as JSON, so the
// number 5 becomes the text 5.
QString jsonText(const plat::JsonValue& v)
{
    return v.isString() ? v.toString() : v.toJsonString();
}

} // namespace

void TfrmColumns::fromJsonString(const QString& aJson)
{
    plat::JsonValue root;
    try {
        root = plat::JsonValue::parse(aJson);
    } catch (const plat::EJsonError&) {
        return;
    }
    const plat::JsonObject* obj = root.toObject();
    if (!obj)
        return;
    // Old columns go only once the text has proved to be an object, but an object without a
    // "counters" array still empties the list.
    fCounterData.clear();
    if (const plat::JsonArray* counters = obj->getArray(QStringLiteral("counters")))
        for (int i = 0; i < counters->count(); ++i) {
            const plat::JsonObject* counter = (*counters)[i].toObject();
            const plat::JsonArray* values = counter ? counter->getArray(QStringLiteral("data")) : nullptr;
            // An entry without a "data" array gets no row, so row numbers can differ from
            // positions in the JSON.
            if (!values)
                continue;
            QStringList list;
            for (int j = 0; j < values->count(); ++j)
                list << jsonText((*values)[j]);
            fCounterData.push_back(list);
        }
    ColumnList->clear();
    for (const QStringList& column : fCounterData) {
        auto* item = new QListWidgetItem(plat::GetCommaText(column), ColumnList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Giving the item a check state is what makes its check box appear; the flag alone does
        // not.
        item->setCheckState(Qt::Unchecked);
    }
    if (ColumnList->count() > 0)
        ColumnList->setCurrentRow(0);
}

bool TfrmColumns::CloseQuery()
{
    // A cancelled window leaves both result strings as they were.
    if (GetModalResult() != plat::mrOk)
        return true;
    QStringList chosen;
    for (int i = 0; i < ColumnList->count() && size_t(i) < fCounterData.size(); ++i)
        if (ColumnList->item(i)->checkState() == Qt::Checked)
            chosen << fCounterData[size_t(i)];
    TheCSVData = plat::GetCommaText(chosen);
    TheData = plat::GetListText(chosen);
    return true;
}
