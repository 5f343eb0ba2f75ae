// The data-entry window's imports and its GS1 barcode field conversions.
// Apart from DataEntry.cpp: the barcode enumerations clash with the arrow's.
#include "barcodes/BarData.h"
#include "document/BarCodeField.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "editing/DataEntry.h"
#include "barcodes/classGS1Data.h"
#include "document/CNTSet.h"
#include "document/DataStreams.h"
#include "document/JobInfo.h"
#include "document/ListData.h"
#include "document/NamedControlHelper.h"
#include "document/TmpSet.h"
#include "editing/DataEntryClasses.h"
#include "editing/EditingShell.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ProductInfo.h"
#include "foundation/FileFilter.h"
#include "foundation/classGraphicUtils.h"
#include "foundation/regutils.h"
#include "platform/rtl/Rtl.h"
#include "foundation/ui/DeferUserInput.h"
#include "import/classCSVImporter.h"
#include "import/interfaces_Kestrin.h"
#include "import/interfaces_KestrinCSV.h"
#include "import/ui/frmCSVImport1.h"
#include "import/ui/frmXLSImport2.h"
#include "editing/BuildSettingsControls.h"
#include "editing/frmItemSelection1.h"
#include "foundation/ui/PleaseWait.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <map>

// The cast yields null for a null field as for one that is no barcode, so both answer false;
// FillFromImport relies on this when no field matches its counter.
bool TfrmDataEntry::IsGS1BarcodeField(TQzBaseField* field)
{
    auto* bc = dynamic_cast<TQzBarCodeField*>(field);
    return bc && (bc->GetBarCodeType() == bcGS1DataMatrix || bc->GetBarCodeType() == bcGS1Code128);
}

// Takes a barcode field of whatever type, so a caller that means GS1 alone asks IsGS1BarcodeField
// first, as FillFromImport does. After a conversion the old field is deleted: the caller must drop
// its pointer. When the definition makes no text field, the barcode stays as it is.
void TfrmDataEntry::ConvertGS1BarcodeToText(TLabelDefinition* def, TQzBaseField* field)
{
    if (!def || !dynamic_cast<TQzBarCodeField*>(field))
        return;
    if (TQzBaseField* text = def->MakeBarCodeIntoTextField(field)) {
        if (frmBuild) {
            // The build form hears of the swap while both fields are still alive, before the old
            // one is deleted below.
            frmBuild->ReplaceField(field, text);
            frmBuild->ConvertField(field, text);
        }
        delete field; // detached by the definition
    }
}

namespace {

// Made at the first call, so a registration that runs during static initialisation finds the map
// ready.
std::map<int, TDataEntryImportFactory>& importFactories()
{
    static std::map<int, TDataEntryImportFactory> f;
    return f;
}

TImportFileDialog& importFileDialog()
{
    static TImportFileDialog d;
    return d;
}

const QString kFiles = QStringLiteral("Files");

// A field moved right for a caption keeps its old left + 1 in its control
// position (0: in its own place); this gives it its place back.
void UnshiftField(TQzBaseField& f)
{
    // The + 1 in the marker tells an old left of 0 (stored as 1) from a field that was not moved
    // (0).
    const int32_t marker = f.left();
    if (marker <= 0)
        return;
    // The width comes first because it needs the current left. With marker 101, left 400 and width
    // 600, the width becomes 600 + 400 - 100 = 900 and the left 100, so the right edge stays at
    // 1000.
    f.SetmuWidth(f.muWidth() + f.muLeft() - (marker - 1));
    f.SetmuLeft(marker - 1);
    // With the marker cleared a further call does nothing, so FillFromImport and
    // AddImportCaptionFields may both call this for one field.
    f.setLeft(0);
}

TGS1BuildData* GS1Of(const TStringObjectList& list, int i)
{
    auto* item = dynamic_cast<TGS1OutputItem*>(list.Objects(i));
    return item ? item->Data : nullptr;
}

// One entry with GS1 data is enough, so a list that answers true may still hold plain values among
// them; FillFromImport gives those a null entry.
bool HoldsGS1(const TStringObjectList& list)
{
    for (int i = 0; i < list.Count(); ++i)
        if (GS1Of(list, i))
            return true;
    return false;
}

// The first "Side", "Top", "Middle", "Bottom" or "Label" read as "List".
QString NormalisedCounterName(QString name)
{
    // The words are tried in turn on the text as changed so far, each replaced once at most:
    // "Build1Side2" becomes "Build1List2", and "Labels" becomes "Lists".
    for (const char* w : {"Side", "Top", "Middle", "Bottom", "Label"}) {
        const int at = name.indexOf(QLatin1String(w), 0, Qt::CaseInsensitive);
        if (at >= 0)
            name.replace(at, int(qstrlen(w)), QStringLiteral("List"));
    }
    return name;
}

} // namespace

// A later registration of the same kind replaces the earlier one, and an empty factory takes the
// kind out, after which its import is reported as not available.
void RegisterDataEntryImport(TDataEntryImportKind kind, TDataEntryImportFactory factory)
{
    if (factory)
        importFactories()[kind] = std::move(factory);
    else
        importFactories().erase(kind);
}

// Hands out a copy, which is an empty function for a kind that is not registered: test it before
// calling.
TDataEntryImportFactory DataEntryImportFactoryFor(TDataEntryImportKind kind)
{
    const auto f = importFactories().find(kind);
    return f == importFactories().end() ? TDataEntryImportFactory() : f->second;
}

namespace {

std::vector<TColor> BuildColours()
{
    std::vector<TColor> c;
    for (int i = 0; i < 8; ++i) {
        const QColor q = BuildLineColour(i);
        c.push_back(plat::RGB(q.red(), q.green(), q.blue()));
    }
    return c;
}

// The one form is window, result and caption fields at once. What Result, BarCode and Fields hand
// out is therefore to be used while this wrapper lives; RunCSVImport keeps it until the captions
// are added.
class TCSVImportWindow : public IDataEntryImportWindow {
public:
    explicit TCSVImportWindow(const TDataEntryImportRequest& r)
    {
        TCSVImportOptions options{csvShowSampleData};
        if (r.AEMImport)
            options += csvAEMImport;
        if (r.UseBuildColours)
            options += csvShowBuildColours;
        fWindow = std::make_unique<TfrmCSVImport>(r.Owner, r.FileName, r.GS1, r.HeadersPresent, r.CounterName, r.Fields,
                                                  r.TargetCount, r.CurrentTarget, r.WheelCounts, r.ValueCounts, options,
                                                  algReplaceInvalid | algAddMissing, r.MainRect, BuildColours());
    }
    bool Execute() override { return fWindow->Execute(); }
    IQzBaseMultiLineImport& Result() override { return *fWindow; }
    bool AreHeadersPresent() override { return fWindow->AreHeadersPresent(); }
    const TGS1BarCode* BarCode() override { return fWindow->BarCode(); }
    IQzMultiLineFields* Fields() override { return fWindow.get(); }

private:
    std::unique_ptr<TfrmCSVImport> fWindow;
};

// Gives no answer of its own about headers, barcode or caption fields, and ImportSpreadsheet asks
// for none of them. The form is made in the constructor, so an exception raised while it opens
// comes out of the factory call.
class TSpreadsheetImportWindow : public IDataEntryImportWindow {
public:
    explicit TSpreadsheetImportWindow(const TDataEntryImportRequest& r)
    {
        TXLSImportOptions options{xoAllowEdit, xoAllowImport, xoAllowAppend, xoSupportLegacy};
        if (r.UseBuildColours)
            options += xoUseBuildColours;
        fWindow = std::make_unique<TfrmXLSImp>(r.Owner, r.Positions, r.CurrentTarget, r.FileName, options,
                                               BuildColours(), 0, r.RollCount, r.LineWord);
        // Without a main window the request's rectangle is not valid, and the form keeps the
        // bounds it came with.
        if (r.MainRect.isValid())
            fWindow->SetBounds(r.MainRect.left(), r.MainRect.top(), r.MainRect.width(), r.MainRect.height());
    }
    bool Execute() override { return fWindow->Execute(); }
    IQzBaseMultiLineImport& Result() override { return *fWindow; }

private:
    std::unique_ptr<TfrmXLSImp> fWindow;
};

} // namespace

// Has to run before the first import: while a kind has no factory, RunCSVImport and
// ImportSpreadsheet tell the user so and stop.
void RegisterStandardDataEntryImports()
{
    RegisterDataEntryImport(ikCSV, [](const TDataEntryImportRequest& r) { return std::make_unique<TCSVImportWindow>(r); });
    RegisterDataEntryImport(ikSpreadsheet,
                            [](const TDataEntryImportRequest& r) { return std::make_unique<TSpreadsheetImportWindow>(r); });
    RegisterLinkwareDataEntryImport();
}

void TfrmDataEntry::SetImportColourCoding() { TGraphicUtils::SetColourCoding(BuildColours(), 1.0); }

// An empty function brings the normal open dialog back, as ChooseImportFile tests the hook before
// it calls it.
void SetImportFileDialog(TImportFileDialog dialog) { importFileDialog() = std::move(dialog); }

// Targets are the counters named for the editor's build (and list), matched
// by the parsed numbers: a name merely beginning with "Build1" would also
// catch builds 10 to 19. A name without the build word ("Labels") belongs to
// no build; when the line the user is in is not among the targets, the import
// goes to that line alone, never to lines the user does not see.
TImportTargets TfrmDataEntry::GetImportTargets() const
{
    TImportTargets t;
    TBuild* cur = FBuildLayers ? FBuildLayers->CurrentLayer() : nullptr;
    if (cur) {
        // Row numbers count from 1 and targets from 0; a layer without a row number (-1) falls to
        // the first target. The value may still lie past the last target, so RunCSVImport cuts it
        // to the list.
        t.CurrentTarget = std::max(0, cur->RowNumber() - 1);
        // Counts the panels from the left, and is -1 when no panel edits a wheel of that name;
        // FillFromImport turns it into a wheel index.
        t.CurrentWheel = cur->IndexOfWheelName(cur->WheelName());
    }
    if (!frmBuild || !FCounterset)
        return t;
    auto add = [&t](TCounter* c) {
        TImportTarget target;
        target.Counter = c;
        target.Position = int(t.Targets.size());
        target.WheelCount = c->WheelCount();
        // The number of labels is the product of the wheels' sizes: three wheels of 10 values give
        // 1000. An empty wheel makes it 0, and so does a counter without wheels, which would
        // otherwise come out as 1.
        int64_t count = c->WheelCount() > 0 ? 1 : 0;
        for (TWheel* w : c->Wheels())
            count *= w->Cogs.size();
        // The product is kept in 64 bits and held to the largest int before the cast, which could
        // otherwise turn a big count negative.
        target.ValueCount = int(std::min<int64_t>(count, INT32_MAX));
        t.Targets.push_back(target);
    };
    // The form counts its lists from 0, the counter names from 1.
    const int build = frmBuild->CurrentBuild(), list = frmBuild->CurrentListIndex() + 1;
    bool holdsCurrent = false;
    for (int i = 0; i < FCounterset->NumOfCounters(); ++i) {
        TCounter* c = FCounterset->getCounter(i);
        // Without its blanks "Build 1 Side 2" becomes "Build1List2", so one test for "List" serves
        // the different words for a line. The build number is still read from the name as it
        // stands.
        const QString n = NormalisedCounterName(QString(c->UserName()).remove(QLatin1Char(' ')));
        if (!n.startsWith(QLatin1String("Build"), Qt::CaseInsensitive)
            || TNamedControlHelper::BuildNumberOfName(c->UserName()) != build)
            continue;
        // A name of this build without a list word passes, whatever list is on show.
        if (n.contains(QLatin1String("List"), Qt::CaseInsensitive) && TNamedControlHelper::ListNumberOfName(n) != list)
            continue;
        add(c);
        holdsCurrent = holdsCurrent || (cur && cur->Counter() == c);
    }
    if (cur && cur->Counter() && !holdsCurrent) {
        // The list is emptied before the add, so that the new target gets position 0, the index
        // that CurrentTarget is set to.
        t.Targets.clear();
        add(cur->Counter());
        t.CurrentTarget = 0;
    }
    return t;
}

// Writes output i of the import into target i; outputs or targets without a partner are left
// alone. False means that nothing was written: there is no build form, or the user answered No.
// The order matters: find the GS1 line, ask, run beforeWrite, cut the GS1 line to one wheel, then
// write, so that a No leaves the job as it was. currentWheel counts panels from the left.
bool TfrmDataEntry::FillFromImport(IQzBaseMultiLineImport& result, const TImportTargets& targets,
                                   const TGS1BarCode* barcode, bool, int currentWheel,
                                   const std::function<void()>& beforeWrite)
{
    if (!frmBuild)
        return false;
    auto progress = std::make_unique<TfrmPleaseWait>(this);
    progress->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    progress->Display(QStringLiteral("Importing"), QStringLiteral("Importing Data"));
    // With 2500 lines and a maximum of 100 the bar moves once in 25 values. The floor of 1 matters
    // for small imports, where the rounded step is 0 and the remainder below would divide by zero.
    const int64_t step = std::max<int64_t>(1, plat::RoundHalfEven(double(result.TotalLineCount()) / progress->GetMaxValue()));
    int64_t appended = 0;
    // GS1 detection: the last output holding GS1 values names the GS1 line.
    bool importGS1 = false;
    TCounter* gs1Counter = nullptr;
    for (int o = 0; o < result.OutputCount(); ++o)
        if (TStringObjectList* out = result.Output(o); out && HoldsGS1(*out)) {
            // An output past the last target still turns the GS1 handling on, but it names no
            // line.
            importGS1 = true;
            if (o < int(targets.Targets.size()))
                gs1Counter = targets.Targets[size_t(o)].Counter;
        }
    TBuild* gs1Line = gs1Counter && FBuildLayers ? FBuildLayers->Layer(FBuildLayers->IndexOfCounter(gs1Counter)) : nullptr;
    if (gs1Counter && gs1Counter->WheelCount() > 0) {
        int64_t n = 0;
        // A count that fails is taken as values being there, so the question is asked rather than
        // skipped.
        const bool hasValues = !gs1Counter->CounterCount64(n) || n > 0;
        // No ends the import: nothing has been changed yet.
        if (hasValues) {
            progress->hide();
            if (!ConfirmYesNo(QStringLiteral("Importing GS1 data will erase any information already entered. Do you "
                                             "want to continue?"),
                              QStringLiteral("WARNING: About to reset data"), ProductInfo().ApplicationTitle, true))
                return false;
            progress->show();
        }
    }
    if (beforeWrite)
        beforeWrite();
    if (gs1Counter && gs1Counter->WheelCount() > 0) {
        // GS1 values go into a single wheel. When the counter has a layer the cut goes through its
        // build, which keeps the panels in step with the wheels; otherwise the counter's own
        // wheels go, from the last index down, until the one at index 0 is left.
        if (gs1Line)
            gs1Line->TruncateWheels(1, -1, false);
        else
            while (gs1Counter->WheelCount() > 1)
                gs1Counter->DestroyWheel(gs1Counter->getWheel(gs1Counter->WheelCount() - 1)->UserName());
    }
    // Pending events run between progress steps: input waits until the wheels
    // are whole (after the question, which needs it).
    const plat::DeferUserInput holdInput;
    TListData* ld = frmBuild->GetLData(-1);
    // Without a definition the values are still written, but no field changes between text and
    // barcode.
    TLabelDefinition* def =
        ld ? job().Labelset->LabelDefinitionSet->GetLabelDefinitionByUserName(ld->BuildName(-1)) : nullptr;
    TGS1JobCollection* collection = &GS1JobCollection();
    TDataStreamCollection& streams = frmBuild->DataStreams();
    streams.BeginUpdate();
    // Ends the streams' update on each way out, an exception among them, so that BeginUpdate does
    // not stay open.
    struct Close {
        TDataStreamCollection& s;
        ~Close() { s.EndUpdate(); }
    } close{streams};
    for (size_t i = 0; i < targets.Targets.size() && int(i) < result.OutputCount(); ++i) {
        const TImportTarget& target = targets.Targets[i];
        TCounter* counter = target.Counter;
        TStringObjectList* out = result.Output(int(i));
        if (!counter || !out)
            continue;
        // In a GS1 import the old entries of a target leave the job's collection even when its new
        // values are plain ones.
        if (importGS1 && collection)
            collection->ClearCounter(counter->UserName());
        TQzBaseField* field = nullptr;
        for (int f = 0; f < frmBuild->FieldCount() && !field; ++f)
            if (TQzBaseField* x = frmBuild->getField(f);
                x && x->CounterName().compare(counter->UserName(), Qt::CaseInsensitive) == 0)
                field = x;
        // Takes back the shift made for an earlier import's caption; AddImportCaptionFields moves
        // the field again when this import brings one.
        if (field)
            UnshiftField(*field);
        if (counter->WheelCount() == 0)
            continue;
        const int wc = counter->WheelCount();
        // Panels run from the highest wheel position on the left, the counter's wheels from index
        // 0 up: of three wheels, panel 0 edits wheel 2. The count is read after the GS1 cut, and a
        // panel index that no longer fits, or -1, falls to wheel 0.
        TWheel* wheel = currentWheel >= 0 && currentWheel < wc ? counter->getWheel(wc - 1 - currentWheel)
                                                               : counter->getWheel(0);
        if (!wheel)
            continue;
        const bool outGS1 = HoldsGS1(*out);
        const bool wheelGS1 = importGS1 && wheel->HasGS1Data();
        // An empty output replaces nothing: the old values stay even when the import was not asked
        // to add.
        const bool replace = out->Count() > 0 && !wheel->Cogs.isEmpty() && !result.getAddToStream(int(i));
        // Field conversion: plain values turn a GS1 barcode into text; GS1 values make the chosen barcode.
        if (!outGS1 && (out->Count() > 0 || wheelGS1) && def && IsGS1BarcodeField(field)) {
            ConvertGS1BarcodeToText(def, field);
            // The conversion may have deleted the field, so the pointer must not be used again.
            field = nullptr;
        } else if (outGS1 && field && barcode && def) {
            // Needs the window's barcode settings; ImportSpreadsheet passes none, so its fields
            // are not made into barcodes here.
            field = MakeGS1BarcodeField(def, *barcode, field);
        }
        bool changed = false;
        // In a GS1 import, new GS1 values are not added to what the wheel holds, nor are new
        // values added to old GS1 ones: the wheel is cleared in both cases, even when the user
        // chose to add.
        if (outGS1 || wheelGS1 || replace) {
            wheel->ClearGS1Data();
            wheel->Cogs.clear();
            changed = true;
        }
        // Empty after a clear; when adding, the old values come first and the new ones follow. The
        // whole list is built here and given to the wheel once.
        QStringList values = wheel->Cogs.list();
        values.reserve(values.size() + out->Count());
        std::vector<TGS1BuildData*> cogData;
        // Asked after the clear, so it is true for an output with GS1 values, or for plain values
        // added to a wheel that still has GS1 data. cogData then gets one entry per new value,
        // null for a plain one, so that entry v belongs to new value v.
        const bool keepsData = outGS1 || wheel->HasGS1Data();
        for (int v = 0; v < out->Count(); ++v) {
            values.push_back(out->Strings(v));
            changed = true;
            // The count runs on over all targets, as the step was taken from the lines of the
            // whole import.
            if (++appended % step == 0)
                progress->Tick();
            if (TGS1BuildData* d = GS1Of(*out, v); d && collection) {
                // The import keeps its own object; the job gets a copy under the name and build
                // number of the counter it lands in, which the import's data need not carry.
                auto copy = std::make_unique<TGS1BuildData>();
                copy->AssignFrom(*d);
                copy->SetCounterUserName(counter->UserName());
                copy->SetBuildNumber(TNamedControlHelper::BuildNumberOfName(counter->UserName()));
                // The address is taken before the move below empties the pointer: from then on the
                // collection owns the copy and cogData merely refers to it.
                cogData.push_back(copy.get());
                collection->Add(std::move(copy));
            } else if (keepsData) {
                cogData.push_back(nullptr);
            }
        }
        if (out->Count() > 0)
            wheel->Cogs = std::move(values);
        if (!cogData.empty())
            wheel->AttachGS1Data(cogData);
        if (changed) {
            // As a typed change does: the job asks to be saved.
            wheel->SetAltered(true);
            frmBuild->FillOutputLayer(counter);
            if (FBuildLayers)
                if (const int li = FBuildLayers->IndexOfCounter(counter); li >= 0) {
                    // Each changed layer is queued by its index, but the one on show is refreshed
                    // at once.
                    fLayerQueue.push_back(li);
                    if (li == FBuildLayers->LayerIndex())
                        FBuildLayers->CurrentLayer()->RefreshData();
                }
        }
    }
    return true;
}

namespace {
// The window's GS1 settings on a barcode made for them.
void ApplyGS1Settings(TQzBarCodeField& bc, const TGS1BarCode& settings)
{
    // The barcode's type must be set before this runs, as the branch below reads it from the field
    // and not from the settings. Size, shape and pixel mode are set for a DataMatrix alone, the
    // alignment for the other type.
    bc.SetBarCodeIndent(settings.QuietZonePercent());
    bc.SetBarCodeText(settings.ShowHumanReadable());
    if (bc.GetBarCodeType() == bcGS1DataMatrix) {
        bc.SetBarCodeSize(settings.Size());
        bc.SetBarCodeShape(settings.Shape());
        bc.SetPixelMode(settings.PixelMode());
    } else {
        bc.SetBarCodeAlignment(settings.Alignment());
    }
}
} // namespace

// A barcode of the settings' type; one already of that type keeps its own settings.
TQzBaseField* TfrmDataEntry::MakeGS1BarcodeField(TLabelDefinition* def, const TGS1BarCode& settings,
                                                 TQzBaseField* field)
{
    const int type = settings.GetBarCodeType();
    // A field that is a barcode already is changed in place, so the caller's pointer stays good.
    // Another field is replaced and deleted further down, so callers must go on with the returned
    // pointer.
    if (auto* bc = dynamic_cast<TQzBarCodeField*>(field)) {
        if (bc->GetBarCodeType() != type) {
            bc->SetBarCodeType(type);
            ApplyGS1Settings(*bc, settings);
        }
        return bc;
    }
    TQzBaseField* made = def->MakeTextIntoBarCodeField(field, type);
    // When the definition makes no barcode the old field goes back, still alive and in use.
    if (!made)
        return field;
    if (frmBuild) {
        frmBuild->ReplaceField(field, made);
        frmBuild->ConvertField(field, made);
    }
    delete field; // detached by the definition
    if (auto* bc = dynamic_cast<TQzBarCodeField*>(made))
        ApplyGS1Settings(*bc, settings);
    return made;
}

// A dropped file, else the open dialog's; empty when there is none or it was cancelled.
QString TfrmDataEntry::ChooseImportFile(const QString& folder, const TImportDialogSettings& dialog, bool& fromDialog)
{
    const QString dropped = fDragInfo.isEmpty() ? fActions->DragInfo() : fDragInfo;
    // The window's own dropped name serves one import: it is cleared even when the file turns out
    // to be missing, and the next call does not meet it again.
    fDragInfo.clear();
    fromDialog = false;
    if (!dropped.isEmpty() && QFileInfo(dropped).isFile())
        return dropped;
    fromDialog = true;
    // A hook's answer counts as one from the dialog, so its folder is remembered as well.
    if (importFileDialog())
        return importFileDialog()(folder, dialog);
    if (DialogsAnswerAutomatically())
        return QString(); // no one to ask
    return QFileDialog::getOpenFileName(this, dialog.Title, folder,
                                        QtFileFilters(dialog.Filter).join(QStringLiteral(";;")));
}

void TfrmDataEntry::RefreshAfterImport()
{
    if (FBuildLayers->CurrentLayer())
        FBuildLayers->CurrentLayer()->UpdateControls();
    UpdateDataEntryHeader(FBuildLayers->CurrentCounter());
    UpdateRepeatAvailability();
    RequestUpdate(6);
}

QString TfrmDataEntry::ImportLineWord(TBuildFormParams p)
{
    return HasBuildFormParam(p, bfLegacyWorkshop) || HasBuildFormParam(p, bfLegacyDataEntry) ? QStringLiteral("Line")
                                                                                             : QStringLiteral("Field");
}

// Serves both the plain and the GS1 import of text files. The dialog settings decide the filter
// and the check of the file type; the reading itself is left to RunCSVImport in each case.
void TfrmDataEntry::ImportFromFile(bool gs1, const TImportDialogSettings& dialog)
{
    // Only a line with a selected column takes a file.
    if (!FBuildLayers || !FBuildLayers->CurrentLayer() || !FBuildLayers->CurrentLayer()->Selected())
        return;
    const QString jobFolder = QFileInfo(EditingShell().JobFullFileName()).absolutePath();
    QString folder = ReadRegString(0, kFiles, QStringLiteral("ImportPath"), jobFolder);
    if (gs1) {
        const QString g = ReadRegString(0, kFiles, QStringLiteral("GS1ImportPath"));
        if (QDir(g).exists())
            folder = g;
    }
    // A remembered folder may have been deleted or be on a drive that is gone; the job's own
    // folder then takes its place.
    if (!QDir(folder).exists())
        folder = jobFolder;
    bool fromDialog = false;
    const QString file = ChooseImportFile(folder, dialog, fromDialog);
    if (file.isEmpty())
        return;
    BeginUpdate();
    // Several returns follow, so a local object closes the update on each of them.
    struct End {
        TfrmDataEntry* w;
        ~End() { w->EndUpdate(); }
    } end{this};
    // A dropped file has been checked already, but a name from the dialog or its hook has not.
    if (!QFileInfo(file).isFile()) {
        ShowInfo(QStringLiteral("Error: %1 does not exist. ").arg(file), QStringLiteral("Import"),
                 ProductInfo().ApplicationTitle);
        return;
    }
    const QString ext = QLatin1Char('.') + QFileInfo(file).suffix().toLower();
    bool fits;
    if (dialog.DefaultExt.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
        // A name without a suffix leaves a bare dot in ext, which matches none of the three.
        fits = ext == QLatin1String(".asc") || ext == QLatin1String(".csv") || ext == QLatin1String(".txt");
    } else {
        fits = false;
        const QString filter = dialog.Filter.toLower();
        // Visits the first pattern of each filter entry. In "Text (*.abc)|*.abc" the match begins
        // at the closing bracket, so at + 3 is the dot, and ".abc" is compared with the file's
        // extension.
        for (int at = filter.indexOf(QLatin1String(")|*.")); at >= 0 && !fits; at = filter.indexOf(QLatin1String(")|*."), at + 1))
            fits = filter.mid(at + 3, ext.size()) == ext;
    }
    if (!fits
        && !ConfirmYesNo(QStringLiteral("The file type \"%1\" does not match the import you selected. Are you sure you "
                                        "want to continue?\r\n(Note: results may be unpredictable)")
                             .arg(ext),
                         QStringLiteral("Import warning for \"%1\" file").arg(ext), ProductInfo().ApplicationTitle,
                         false))
        return;
    // The folder of a dropped file is not remembered. One from the dialog is stored before the
    // import window opens, so it is kept even when that window is cancelled.
    if (fromDialog)
        WriteRegString(0, kFiles, gs1 ? QStringLiteral("GS1ImportPath") : QStringLiteral("ImportPath"),
                       QFileInfo(file).absolutePath());
    RunCSVImport(file, gs1);
}

// Gathers the targets, lets the registered window read the file, and writes its result with
// FillFromImport. Until the window is confirmed no value in the job changes, so the early returns
// have nothing to undo.
void TfrmDataEntry::RunCSVImport(const QString& fileName, bool gs1)
{
    TImportTargets targets = GetImportTargets();
    auto factory = importFactories().find(ikCSV);
    if (factory == importFactories().end()) {
        ShowInfo(QStringLiteral("The CSV import is not available"), QStringLiteral("Import"));
        return;
    }
    if (targets.Targets.empty())
        return;
    // The question which line takes the GS1 barcode comes up in the legacy workshop alone, and
    // there when more than one line could take it.
    if (gs1 && targets.Targets.size() > 1 && HasBuildFormParam(frmBuild->Params(), bfLegacyWorkshop)
        && !ChooseGS1Target(targets))
        return;
    // A row number may lie past the targets found: row index 2 with two targets becomes 1. The -1
    // of a choice without a GS1 row passes through unchanged.
    targets.CurrentTarget = std::min(targets.CurrentTarget, int(targets.Targets.size()) - 1);
    // Every row switched off: a plain import with no target named.
    gs1 = gs1 && targets.CurrentTarget >= 0;
    TDataEntryImportRequest r;
    r.Kind = ikCSV;
    r.Owner = this;
    r.FileName = fileName;
    r.GS1 = gs1;
    r.HeadersPresent = fCSVHeadersPresent;
    r.AEMImport = fAEMImport;
    if (targets.CurrentTarget >= 0)
        r.CounterName = targets.Targets[size_t(targets.CurrentTarget)].Counter->UserName();
    r.CurrentTarget = targets.CurrentTarget;
    r.TargetCount = int(targets.Targets.size());
    // These three lists run parallel to the targets, and the window's output i is later written to
    // target i, so the order must not change in between.
    for (const TImportTarget& t : targets.Targets) {
        r.Positions.push_back(t.Position);
        r.WheelCounts.push_back(t.WheelCount);
        r.ValueCounts.push_back(t.ValueCount);
    }
    r.UseBuildColours = HasBuildFormParam(frmBuild->Params(), bfUseBuildColours);
    // Passes on the fields of the list on show; its index counts from 0, the number in a counter
    // name from 1.
    for (int i = 0; i < frmBuild->FieldCount(); ++i)
        if (TQzBaseField* f = frmBuild->getField(i);
            f && TNamedControlHelper::ListNumberOfName(f->CounterName()) == frmBuild->CurrentListIndex() + 1)
            r.Fields.push_back(f);
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        r.MainRect = main->geometry();
    SetImportColourCoding();
    std::unique_ptr<IDataEntryImportWindow> w = factory->second(r);
    if (!w || !w->Execute())
        return;
    // An AEM import leaves the remembered choice about headers as the last ordinary one set it.
    if (!fAEMImport)
        fCSVHeadersPresent = w->AreHeadersPresent();
    // The last import's caption fields go before the new ones come, once the
    // GS1 reset question (when asked) has been answered Yes.
    auto dropCaptions = [this] {
        TListData* ld = frmBuild->GetLData(-1);
        TLabelDefinition* def =
            ld ? job().Labelset->LabelDefinitionSet->GetLabelDefinitionByUserName(ld->BuildName(-1)) : nullptr;
        // The fields are destroyed before the form's list is cleared, because the loop finds them
        // through that list.
        if (def)
            for (int i = 0; i < frmBuild->CaptionFieldCount(); ++i)
                def->DestroyField(frmBuild->getCaptionField(i));
        frmBuild->ClearCaptionFields();
    };
    if (!FillFromImport(w->Result(), targets, w->BarCode(), gs1, targets.CurrentWheel, dropCaptions))
        return;
    // Captions come after the fill, which moves the fields back to their places and may have
    // swapped a barcode for a text field.
    if (IQzMultiLineFields* captions = w->Fields())
        AddImportCaptionFields(*captions, targets);
    RefreshAfterImport();
    if (AfterImport)
        AfterImport(this);
}

// Asks which line takes the GS1 barcode; the others are imported as text. The answer is left in
// CurrentTarget, -1 when no row was chosen. False means cancelled, with the targets as they were.
bool TfrmDataEntry::ChooseGS1Target(TImportTargets& targets)
{
    QStringList prompts;
    std::vector<bool> values, enabled;
    for (const TImportTarget& t : targets.Targets) {
        prompts << QStringLiteral("Field %1 (%2 labels)").arg(t.Position + 1).arg(t.ValueCount);
        // The line the user is in starts out as the GS1 one.
        values.push_back(t.Position == targets.CurrentTarget);
        enabled.push_back(true);
    }
    std::vector<plat::Color> colours;
    for (TColor c : BuildColours())
        colours.push_back(TGraphicUtils::adjustLuminance(c, 1.1));
    // The row being decided shows its line and its split in the editor.
    auto follow = [this, &targets](TfrmItemSelection* w) {
        const int row = w->ItemIndex();
        if (row < 0 || row >= int(targets.Targets.size()))
            return;
        if (FBuildLayers)
            if (const int li = FBuildLayers->IndexOfCounter(targets.Targets[size_t(row)].Counter); li >= 0)
                FBuildLayers->SetActiveLayer(li);
        frmBuild->SetCurrentSplitIndex(row);
    };
    // The dialog works on a copy, so that a cancel cannot leave a half-made choice in the targets.
    int chosen = targets.CurrentTarget;
    if (!TfrmItemSelection::Execute(this, QStringLiteral("Choose the import type for each field"), prompts, values,
                                    enabled, QStringLiteral("Text"), QStringLiteral("GS1 Barcode"), colours, false,
                                    true, chosen, follow))
        return false;
    targets.CurrentTarget = chosen;
    return true;
}

void TfrmDataEntry::AddImportCaptionFields(IQzMultiLineFields& captions, const TImportTargets& targets)
{
    TListData* ld = frmBuild->GetLData(-1);
    TLabelDefinition* def =
        ld ? job().Labelset->LabelDefinitionSet->GetLabelDefinitionByUserName(ld->BuildName(-1)) : nullptr;
    if (!def)
        return;
    for (size_t i = 0; i < targets.Targets.size() && int(i) < captions.LineCount(); ++i) {
        TQzBaseField* target = frmBuild->FieldForCounter(targets.Targets[i].Counter);
        // A line shown as a barcode gets no caption, so its field keeps its full width. The cast
        // is made on the field as it is after the fill.
        if (!target || dynamic_cast<TQzBarCodeField*>(target))
            continue;
        UnshiftField(*target);
        auto* source = dynamic_cast<TQzTextField*>(captions.LineFields(int(i)));
        if (!source || source->FixedText().isEmpty())
            continue;
        // Here -1 means that the import gave no value. Left, top and height then come from the
        // target, read before it moves below, so the caption takes the place where the target
        // began.
        if (source->muLeft() == -1)
            source->SetmuLeft(target->muLeft());
        if (source->muTop() == -1)
            source->SetmuTop(target->muTop());
        if (source->muWidth() == -1)
            source->SetmuWidth(5000);
        if (source->muHeight() == -1)
            source->SetmuHeight(target->muHeight());
        // The marker for UnshiftField must be set before the left changes. With left 2000, width
        // 9000 and a caption 5000 wide, the marker is 2001, the target moves to 7000 and keeps a
        // width of 4000, so its right edge stays at 11000.
        target->setLeft(target->muLeft() + 1);
        target->SetmuLeft(target->muLeft() + source->muWidth());
        target->SetmuWidth(target->muWidth() - source->muWidth());
        if (TQzTextField* caption = frmBuild->AddCaptionField(def, source, source->FixedText()))
            frmBuild->AddDesignField(caption);
    }
}

int TfrmDataEntry::SpreadsheetRollCount() const
{
    TTemplateSet* ts = job().TemplateSet;
    TUserTemplateListSet* current = job().GetUserTemplateListset();
    if (!ts || !current)
        return 1;
    QStringList names;
    int position = -1;
    for (int i = 0; i < ts->NumofUTLS(); ++i)
        if (TUserTemplateListSet* o = ts->GetUTLSBYPosition(i)) {
            names << o->UserName();
            if (o == current)
                position = i;
        }
    // Gives the place of the current template set, counted from 1, when at least one set has
    // "roll" in its name, not necessarily the current one. With "Roll A" and "Roll B" and the
    // second one current the answer is 2; without such a name it is 1.
    return names.join(QLatin1Char(',')).toLower().contains(QLatin1String("roll")) && position >= 0 ? position + 1 : 1;
}

// Targets and factory are checked before the file is chosen, so the user is not asked for a file
// that could not be imported.
void TfrmDataEntry::ImportSpreadsheet()
{
    TImportTargets targets = GetImportTargets();
    if (targets.Targets.empty()) {
        ShowInfo(QStringLiteral("Could not identify any segments to import into. "));
        return;
    }
    auto factory = importFactories().find(ikSpreadsheet);
    if (factory == importFactories().end()) {
        ShowInfo(QStringLiteral("The spreadsheet import is not available"), QStringLiteral("Import"));
        return;
    }
    const QString jobFolder = QFileInfo(EditingShell().JobFullFileName()).absolutePath();
    QString folder = ReadRegString(0, kFiles, QStringLiteral("XLSXImportPath"), jobFolder);
    if (!QDir(folder).exists())
        folder = jobFolder;
    bool fromDialog = false;
    const TImportDialogSettings dialog{QStringLiteral("Import an Excel file, CSV File or saved macro file"),
                                       TfrmXLSImp::FileFilter(), QStringLiteral("xlsx")};
    const QString file = ChooseImportFile(folder, dialog, fromDialog);
    if (file.isEmpty())
        return;
    const TBuildFormParams p = frmBuild->Params();
    TDataEntryImportRequest r;
    r.Kind = ikSpreadsheet;
    r.Owner = this;
    r.FileName = file;
    r.CurrentTarget = targets.CurrentTarget;
    r.TargetCount = int(targets.Targets.size());
    for (const TImportTarget& t : targets.Targets)
        r.Positions.push_back(t.Position);
    r.RollCount = SpreadsheetRollCount();
    r.LineWord = ImportLineWord(p);
    r.UseBuildColours = HasBuildFormParam(p, bfUseBuildColours);
    // The window takes the main window's place, as the CSV window does.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        r.MainRect = main->geometry();
    SetImportColourCoding();
    // The window reads the file as it opens: a file it cannot read is told,
    // and the lines stay as they were.
    std::unique_ptr<IDataEntryImportWindow> w;
    try {
        w = factory->second(r);
    } catch (const plat::Exception& e) {
        ShowInfo(e.Message(), QStringLiteral("Spreadsheet Importer"), ProductInfo().ApplicationTitle);
        return;
    }
    if (!w || !w->Execute())
        return;
    // The null barcode keeps FillFromImport from making barcode fields, and no captions are added
    // afterwards, unlike in the CSV import.
    FillFromImport(w->Result(), targets, nullptr, false, targets.CurrentWheel);
    RefreshAfterImport();
    // Stored after the window was confirmed, so a cancelled or unreadable file does not change the
    // remembered folder.
    if (fromDialog)
        WriteRegString(0, kFiles, QStringLiteral("XLSXImportPath"), QFileInfo(file).absolutePath());
    if (AfterImport)
        AfterImport(this);
}

void TfrmDataEntry::actSegImpIDSExecute() { ImportFromFile(false, ImportDialogFor(btImpIDS)); }
void TfrmDataEntry::actSegImpCSVExecute() { ImportFromFile(false, ImportDialogFor(btImpCSV)); }
void TfrmDataEntry::actSegImpGS1Execute()
{
    // The window opens with headers switched on, whatever the last import left; its own answer is
    // stored when it is confirmed.
    fCSVHeadersPresent = true;
    ImportFromFile(true, ImportDialogFor(btImpGS1CSV));
}
void TfrmDataEntry::actSegImpXLSExecute() { ImportSpreadsheet(); }
void TfrmDataEntry::actSegImpLinkwareLiveLabelsExecute() { LinkwareLiveImport(0); }
void TfrmDataEntry::actSegImpLinkwareLiveAssetsExecute() { LinkwareLiveImport(1); }
void TfrmDataEntry::ImportAEMCSV()
{
    // RunCSVImport reads this flag further down the same call. It is switched off afterwards so
    // that the next ordinary CSV import is not taken for an AEM one.
    fAEMImport = true;
    ImportFromFile(false, ImportDialogFor(btImpCSV));
    fAEMImport = false;
}
