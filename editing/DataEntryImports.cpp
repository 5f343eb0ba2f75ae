// The data-entry window's imports and its GS1 barcode field conversions.
// Apart from DataEntry.cpp: the barcode enumerations clash with the arrow's.
#include "barcodes/BarData.h"
#include "document/BarCodeField.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "editing/DataEntry.h"
#include "foundation/Confirm.h"

bool TfrmDataEntry::IsGS1BarcodeField(TQzBaseField* field)
{
    auto* bc = dynamic_cast<TQzBarCodeField*>(field);
    return bc && (bc->GetBarCodeType() == bcGS1DataMatrix || bc->GetBarCodeType() == bcGS1Code128);
}

void TfrmDataEntry::ConvertGS1BarcodeToText(TLabelDefinition* def, TQzBaseField* field)
{
    if (!def || !dynamic_cast<TQzBarCodeField*>(field))
        return;
    if (TQzBaseField* text = def->MakeBarCodeIntoTextField(field)) {
        if (frmBuild) {
            frmBuild->ReplaceField(field, text);
            frmBuild->ConvertField(field, text);
        }
        delete field; // detached by the definition
    }
}

// --- imports --------------------------------------------------------------

namespace {
void ImportNotAvailable(const QString& what) { ShowInfo(what + QStringLiteral(" is not available"), QStringLiteral("Import")); }
} // namespace

void TfrmDataEntry::actSegImpIDSExecute() { ImportNotAvailable(QStringLiteral("The cable ID file import")); }
void TfrmDataEntry::actSegImpCSVExecute() { ImportNotAvailable(QStringLiteral("The CSV import")); }
void TfrmDataEntry::actSegImpGS1Execute()
{
    fCSVHeadersPresent = true;
    ImportNotAvailable(QStringLiteral("The GS1 CSV import"));
}
void TfrmDataEntry::actSegImpXLSExecute() { ImportNotAvailable(QStringLiteral("The spreadsheet import")); }
void TfrmDataEntry::actSegImpLinkwareLiveLabelsExecute() { ImportNotAvailable(QStringLiteral("The LinkWare Live import")); }
void TfrmDataEntry::actSegImpLinkwareLiveAssetsExecute() { ImportNotAvailable(QStringLiteral("The LinkWare Live import")); }
void TfrmDataEntry::actSegLinkwareLogoutExecute() {}
void TfrmDataEntry::ImportAEMCSV() { ImportNotAvailable(QStringLiteral("The CSV import")); }

