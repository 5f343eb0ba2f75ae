/*
 * Runs the editing session that the label build forms share: it turns the open job's lists, rows
 * and splits into label bricks, counters and text fields, and keeps the data streams in step with
 * them. Execute opens a session by selecting build 1, finding or making the header definition,
 * running PreBuild and then filling the streams from the counters. A field, its counter and its
 * split stream belong together by the build, list and row numbers in the counter's name; names
 * count from 1, indexes from 0. UpdateFields rebuilds the field list from the model and picks a
 * new current field, so a caller that needs a particular field must set it again afterwards. The
 * model is reached through job(), which raises when no job is open.
 */
#include "editing/BaseBuildForm.h"

#include "foundation/classQzProfiler.h"

#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "barcodes/classGS1Data.h"
#include "document/DataStreams.h"

#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/JobInfo.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/ListData.h"
#include "document/PrePrint.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/BuildSettingsControls.h"
#include "editing/EdObj.h"
#include "editing/EditingShell.h"
#include "editing/JobOptions.h"
#include "editing/PrnOpts.h"
#include "foundation/ui/QzToggleButton.h"
#include "designer/DesignBox.h"
#include "foundation/ui/ButtonImages.h"
#include "foundation/Utils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/classGraphicUtils.h"
#include "foundation/regutils.h"
#include "platform/rtl/Exception.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QHash>
#include <QScreen>
#include <algorithm>

namespace {

using NH = TNamedControlHelper;

// The table is a local static, built on the first call, so a form class that registers itself
// while globals are still being constructed finds it ready.
QHash<QString, TBuildFormFactory>& buildFormRegistry()
{
    static QHash<QString, TBuildFormFactory> registry;
    return registry;
}

// Marks caption fields by their user name: AddCaptionField puts it before the source field's name,
// and UpdateFields uses it to sort such text fields into fFieldCaptions instead of fFields.
const QString kCaptionPrefix = QStringLiteral("captionFor_");
const QString kCentre = QStringLiteral("Centre");

// A list passes a filter of -1 always, else when its number is filter + 1.
bool passesBuildFormFilter(int filter, int number) { return filter < 0 || number == filter + 1; }

// The field of row r of a definition. Deleting a field names the rest
// "Field1".."FieldN" in z order, so the name can point at another row's
// field: the field already showing the row's series is its field, and a
// "Field r" showing another series of the same build and list belongs to
// that row (otherRows) and must not be bound to this one; a row-less name
// counts as row 1.
TQzBaseField* rowField(TJobSet& j, const TLabelDefinition& def, const QString& counterName, int r, bool& otherRows)
{
    otherRows = false;
    // A field already bound to the series wins, whatever its user name says.
    if (TQzBaseField* bound = def.GetFieldByCounterName(counterName))
        return bound;
    TQzBaseField* named = def.GetFieldByUserName(MakeFieldName(r));
    // A field of that name without a counter is returned as it is; LayoutRowFields sees the empty
    // counter name and leaves the field alone.
    if (!named || named->CounterName().isEmpty())
        return named;
    const QString held = named->CounterName();
    // A name that gives no list number counts as list 1, so both ways of writing the first list
    // compare equal.
    const auto listOf = [](const QString& name) {
        return std::pair(NH::BuildNumberOfName(name), std::max(1, NH::ListNumberOfName(name)));
    };
    // Asked for row 2, a "Field2" that shows row 3 of the same build and list is refused and the
    // caller told why. If the held series has no counter in the set, or belongs to another build
    // or list, the field is returned and can be bound anew.
    otherRows = j.CounterSet->GetCounterByUserName(held) && listOf(held) == listOf(counterName)
                && std::max(1, NH::RowNumberOfName(held)) != r;
    return otherRows ? nullptr : named;
}

// Holds the replacement for the font dialog; while it is empty, RunFieldFontDialog uses the Qt
// one.
TFieldFontDialog& fieldFontDialogHook()
{
    static TFieldFontDialog hook;
    return hook;
}

// The Qt font dialog over a field font; the face name stays as the field
// wrote it while the dialog's family is the one that name resolves to.
bool qtFieldFontDialog(QWidget* parent, plat::Font& font)
{
    QFont start(plat::ResolveFontFamily(font.Name));
    // Qt accepts only point sizes above zero, so a font without one starts at 1.
    start.setPointSize(std::max(1, font.Size()));
    start.setBold(font.Bold());
    start.setItalic(font.Italic());
    start.setUnderline(font.Underline());
    start.setStrikeOut(font.StrikeOut());
    QFontDialog dialog(start, parent);
    dialog.setWindowTitle(QStringLiteral("Font"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont();
    // Both sides are resolved families, so a family left untouched compares equal even where
    // font.Name is spelled differently.
    if (chosen.family() != start.family())
        font.Name = chosen.family();
    // QFont reports -1 points when its size was given in pixels; the old size is kept then.
    font.SetSize(chosen.pointSize() > 0 ? chosen.pointSize() : font.Size());
    // The whole style is replaced, so a style switched off in the dialog is also switched off in
    // the font.
    font.Style = (chosen.bold() ? plat::fsBold : 0u) | (chosen.italic() ? plat::fsItalic : 0u)
                 | (chosen.underline() ? plat::fsUnderline : 0u) | (chosen.strikeOut() ? plat::fsStrikeOut : 0u);
    return true;
}

// Keeps one or two design boxes in an update until it goes, then redraws
// them, also when the split change raises.
class TDesignBoxesUpdate {
public:
    // Null designers and designers without a box are skipped. A box given twice gets two
    // BeginUpdate and two Endupdate calls, so the calls still pair up.
    TDesignBoxesUpdate(IBaseDesigner* a, IBaseDesigner* b)
    {
        for (IBaseDesigner* d : {a, b})
            if (TDesignBox* box = d ? d->DesignBox() : nullptr) {
                box->BeginUpdate();
                fBoxes.push_back(box);
            }
    }
    ~TDesignBoxesUpdate()
    {
        for (TDesignBox* box : fBoxes)
            box->Endupdate(true);
    }
    // A copy would end the same updates a second time, so copying is ruled out.
    TDesignBoxesUpdate(const TDesignBoxesUpdate&) = delete;
    TDesignBoxesUpdate& operator=(const TDesignBoxesUpdate&) = delete;

private:
    std::vector<TDesignBox*> fBoxes;
};

} // namespace

// Passing an empty function brings the Qt dialog back.
void SetFieldFontDialog(TFieldFontDialog dialog) { fieldFontDialogHook() = std::move(dialog); }

// A replacement dialog must keep to the same contract as the Qt one: change font in place and
// return true on acceptance, since ChangeFieldFont applies the font on true and drops it on false.
bool RunFieldFontDialog(QWidget* parent, plat::Font& font)
{
    if (fieldFontDialogHook())
        return fieldFontDialogHook()(parent, font);
    return qtFieldFontDialog(parent, font);
}

void ShowHelpVideoMenu(const QString& name)
{
    const QString menu = FindVideoMenuFile(name);
    if (menu.isEmpty())
        ShowInfo(QStringLiteral("Video help not currently available for this topic"));
    else
        EditingShell().ShowVideo(menu);
}

// Gives the path of the menu file, or an empty string when there is none. "intro" is searched as
// "intro.xml", while "intro.fml" keeps its extension. The data folder comes first, so a file there
// hides one of the same name in the user data folder.
QString FindVideoMenuFile(const QString& name)
{
    QString file = name;
    if (!file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
        && !file.endsWith(QLatin1String(".fml"), Qt::CaseInsensitive))
        file += QStringLiteral(".xml");
    // A bare file name only: the menu never leaves the video folders.
    if (file != QFileInfo(file).fileName())
        return QString();
    for (const QString& base : {GetDataFolder(), GetUserDataFolder()}) {
        // An empty base must be skipped, because QDir takes an empty path as the current directory
        // and the search would go there.
        if (base.isEmpty())
            continue;
        const QString path = QDir(QDir(base).filePath(QStringLiteral("Video"))).filePath(file);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// Class names are stored in lower case and looked up the same way, so their case does not matter.
// Registering a name again replaces the earlier factory.
void RegisterBuildFormClass(const QString& className, TBuildFormFactory factory)
{
    buildFormRegistry().insert(className.toLower(), std::move(factory));
}

bool IsBuildFormClassRegistered(const QString& className)
{
    return buildFormRegistry().contains(className.toLower());
}

// Returns null for a class name that is not registered, so the caller has to test the result. The
// two callbacks are handed on to the factory.
TfrmBaseBuildSettings* CreateBuildForm(const QString& className, QWidget* owner, TFieldChangedEvent onFieldChanged,
                                       TSplitConfigChangedEvent onSplitConfigChanged)
{
    const auto it = buildFormRegistry().constFind(className.toLower());
    if (it == buildFormRegistry().constEnd())
        return nullptr;
    return (*it)(owner, std::move(onFieldChanged), std::move(onSplitConfigChanged));
}

TfrmBaseBuildSettings::TfrmBaseBuildSettings(QWidget* aOwner, TFieldChangedEvent aOnFieldChanged,
                                             TSplitConfigChangedEvent aOnSplitConfigChanged)
    : QWidget(aOwner), OnFieldChanged(std::move(aOnFieldChanged)),
      OnSplitConfigChanged(std::move(aOnSplitConfigChanged))
{
    // The empty form every editor fills.
    resize(452, 540);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    fInitialising = true;
    fFieldFontInfo = std::make_unique<TFieldFontInfo>();
    fDataStreams = std::make_unique<TDataStreamCollection>();
    // The handlers reach the editor's overrides once construction is over.
    fDataStreams->OnPaginationChanged = [this](QObject*) { RefreshLabelItems(); };
    // A request to fill the streams ends in FillAllCounterStreams, which reads the values back
    // from the job's counters.
    fDataStreams->OnFill = [this](QObject*) { FillAllCounterStreams(); };
    fDataStreams->AfterFillOutput = [this](TDataStreamCollection& c, TSplitDataStream& s) {
        SplitAfterFillOutput(c, s);
    };
    // Each list of the first build starts with one split; SetCurrentBuild later sets the real
    // number from the job.
    if (TBuildDataStream* b = fDataStreams->ActiveBuildStream())
        for (int i = 0; i < b->Count(); ++i)
            b->List(i)->SetSplits(1, streamChangeHandler(), false);
    fFieldAlignments.assign(1, kCentre);
    // The default check before a split change, which a host may replace. It receives list, build
    // and rows in that order, and a result of false makes ChangeSplitConfig leave the split as it
    // was.
    BeforeSplitConfigChanged = [this](TfrmBaseBuildSettings*, bool force, int list, int build, int rows) {
        return ConfirmSplitDataLoss(force, list, build, rows);
    };
    fInitialising = false;
}

TfrmBaseBuildSettings::~TfrmBaseBuildSettings() = default;

// Qt deletes the widget after an accepted close when this attribute is set, so pointers to the
// form must not be used once it has closed.
void TfrmBaseBuildSettings::closeEvent(QCloseEvent* e)
{
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget::closeEvent(e);
}

// Gives the open job or raises, so callers need no null test. Code that must also work without a
// job, such as UpdateFields and SyncCurrentCounter, asks CurrentJob itself.
TJobSet& TfrmBaseBuildSettings::job() const
{
    TJobSet* j = CurrentJob();
    if (!j)
        throw plat::Exception(QStringLiteral("No job is open"));
    return *j;
}

// The handler captures this. That holds because the form owns the streams it is given to, so they
// do not outlive it.
std::function<void(TSplitDataStream&)> TfrmBaseBuildSettings::streamChangeHandler()
{
    return [this](TSplitDataStream& s) { DataStreamChanged(s); };
}

// --- public methods ---------------------------------------------------------

void TfrmBaseBuildSettings::SaveJob()
{
    SaveSettings();
    SaveCurrentJob();
}

void TfrmBaseBuildSettings::SaveJobAs()
{
    SaveSettings();
    SaveCurrentJobAs();
}

// Searches fFields alone, so a caption field is not found here. The comparison is case sensitive
// and the first match wins.
TQzBaseField* TfrmBaseBuildSettings::FieldByName(const QString& name) const
{
    for (TQzBaseField* f : fFields)
        if (f->UserName() == name)
            return f;
    return nullptr;
}

TQzBaseField* TfrmBaseBuildSettings::getField(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw plat::Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return fFields[size_t(index)];
}

TQzBaseField* TfrmBaseBuildSettings::getCaptionField(int index) const
{
    if (index < 0 || index >= CaptionFieldCount())
        throw plat::Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return fFieldCaptions[size_t(index)];
}

// A counter that no listed field shows leaves the current field unchanged; CurrentFieldUpdated
// runs in either case.
void TfrmBaseBuildSettings::updateCurrentFieldFrom(TCounter* counter)
{
    if (counter)
        if (TQzBaseField* f = FieldForCounter(counter))
            SetCurrentBaseField(f);
    CurrentFieldUpdated();
}

// Compares counter names over fFields, which UpdateFields fills for the current build, so a
// counter of another build normally gives null.
TQzBaseField* TfrmBaseBuildSettings::FieldForCounter(const TCounter* counter) const
{
    if (!counter)
        return nullptr;
    for (TQzBaseField* f : fFields)
        if (f->CounterName() == counter->UserName())
            return f;
    return nullptr;
}

// Swaps a field in the list, or takes it out when newField is null, and returns its former
// position; -1 means nothing changed. Only the list is touched: the field itself is not destroyed,
// and fCurrentField may still point at it.
int TfrmBaseBuildSettings::ReplaceField(TQzBaseField* oldField, TQzBaseField* newField)
{
    if (oldField == newField)
        return -1;
    const auto it = std::find(fFields.begin(), fFields.end(), oldField);
    if (it == fFields.end())
        return -1;
    const int index = int(it - fFields.begin());
    fFields.erase(it);
    if (newField)
        fFields.insert(fFields.begin() + index, newField);
    return index;
}

// Lays a caption over the source field with the same place and size. The caption is found again by
// its name prefix, so it returns to fFieldCaptions when UpdateFields rebuilds the lists.
TQzTextField* TfrmBaseBuildSettings::AddCaptionField(TLabelDefinition* labelDefinition, TQzBaseField* sourceField,
                                                     const QString& caption)
{
    if (!labelDefinition || !sourceField)
        return nullptr;
    auto* f = dynamic_cast<TQzTextField*>(
        labelDefinition->MakeTextField(sourceField->muLeft(), sourceField->muTop(), sourceField->muWidth(),
                                       sourceField->muHeight(), kCaptionPrefix + sourceField->UserName()));
    if (!f)
        return nullptr;
    // A bar code source has no text settings to copy, so its caption keeps what MakeTextField gave
    // it.
    if (auto* src = dynamic_cast<TQzTextField*>(sourceField)) {
        f->SetFont(&src->GetFont());
        f->SetAlignment(src->Alignment());
        f->SetFitMe(src->FitMe());
    }
    // Without a counter and a wheel the caption is tied to no series and shows its fixed text.
    f->SetCounterName(QString());
    f->SetWheelName(QString());
    f->SetFixedText(caption);
    fFieldCaptions.push_back(f);
    return f;
}

// With a null field the stored font info stays, but the controls are still refreshed from it.
void TfrmBaseBuildSettings::SetFieldFontInfo(TQzTextField* field)
{
    if (field)
        fFieldFontInfo->fromField(*field);
    UpdateFontControls();
}

void TfrmBaseBuildSettings::UpdateFieldFontInfo()
{
    TQzTextField* f = CurrentField();
    if (!f)
        return;
    fFieldFontInfo->fromField(*f);
    UpdateFontControls();
    // The field keeps its alignment as text and the first letter decides, in either case: "left"
    // gives taLeftJustify, "Right" gives taRightJustify, and anything else, an empty text
    // included, counts as centred.
    const QString a = f->Alignment();
    fFieldFontInfo->SetAlignment(a.startsWith(u'L', Qt::CaseInsensitive)   ? TAlignment::taLeftJustify
                                 : a.startsWith(u'R', Qt::CaseInsensitive) ? TAlignment::taRightJustify
                                                                            : TAlignment::taCenter);
}

void TfrmBaseBuildSettings::SetMaxBuildCount(int n)
{
    // False means that the job was not cut, so the streams, the current build and the listeners
    // are left alone.
    if (!TJobSetQueries::TruncateBuilds(job(), n))
        return;
    fDataStreams->Truncate(n);
    // SetCurrentBuild returns at once for the build already current. Zero is no build number, so
    // build 1 is loaded anew even if it was current before the cut.
    fCurrentBuild = 0;
    SetCurrentBuild(1);
    if (AfterTruncateBuilds)
        AfterTruncateBuilds(this);
}

bool TfrmBaseBuildSettings::HeaderIsEmpty() const { return !fHeaderField || fHeaderField->FixedText().isEmpty(); }

TListData* TfrmBaseBuildSettings::GetLData(int index) const { return CurrentListDataList().GetItem(index); }

QColor TfrmBaseBuildSettings::getBuildColour(int index)
{
    const int line = ValidateLineIndex(fCurrentListIndex, index);
    const QColor c = BuildLineColour(line);
    const TColor adjusted = TGraphicUtils::adjustLuminance(plat::RGB(c.red(), c.green(), c.blue()), 1.0);
    return plat::ToQColor(adjusted);
}

// UpdateFields drops the current field and chooses the first row of the current list, so a caller
// with another row in mind must set its field again, as SelectPanelSplit does.
void TfrmBaseBuildSettings::ListChanged()
{
    UpdateFields();
    if (OnListChanged)
        OnListChanged(this, fCurrentListIndex);
}

void TfrmBaseBuildSettings::SetLabelIndex(int n)
{
    if (n == fLabelIndex)
        return;
    fLabelIndex = n;
    LabelIndexChanged();
}

void TfrmBaseBuildSettings::SetMeasurementUnit(TDesignMeasurementUnit unit)
{
    fMeasurementUnit = unit;
    ApplyMeasurementUnit();
}

// With the custom split feature the limit is 8, whatever fMaxSplits holds.
int TfrmBaseBuildSettings::GetMaxSplits() const { return IsCustomSplitForced() ? 8 : fMaxSplits; }

bool TfrmBaseBuildSettings::IsCustomSplitForced() const { return HasFeature(swCustomSplit); }

void TfrmBaseBuildSettings::DoAfterMakeTemplate()
{
    if (AfterMakeTemplate)
        AfterMakeTemplate(this, TViewFlags{}, HasBuildFormParam(GetParams(), bfImmediateUpdate));
}

void TfrmBaseBuildSettings::DoAfterUnitsChanged(int kind)
{
    // The unit already in use is not written again and raises no event.
    if (kind == UnitsCode())
        return;
    // Kind 0 is stored as inches and every other kind as millimetres. The setting is written
    // before the event, so a listener that reads it finds the new unit.
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("Units"),
                   kind == 0 ? QStringLiteral("inches") : QStringLiteral("millimeters"));
    if (AfterUnitsChanged)
        AfterUnitsChanged(this, kind);
}

// Takes indexes from 0 and compares them with numbers from 1: build index 0 and list index 1 count
// the counters of build 1, list 2.
int TfrmBaseBuildSettings::CountListCounters(int buildIndex, int listIndex) const
{
    int n = 0;
    for (TCounter* c : TCounterSetHelper::Counters(*job().CounterSet))
        if (NH::BuildNumber(*c) == buildIndex + 1 && NH::ListNumber(*c) == listIndex + 1)
            ++n;
    return n;
}

// NumOfLLS counts the current build with the others.
int TfrmBaseBuildSettings::BuildCount() const { return job().Labelset->NumOfLLS(); }

void TfrmBaseBuildSettings::SetCurrentListIndex(int index)
{
    if (index == fCurrentListIndex)
        return;
    fCurrentListIndex = index;
    ListChanged();
}

void TfrmBaseBuildSettings::SetCurrentCounter(TCounter* c)
{
    if (c != fCurrentCounter)
        fCurrentCounter = c;
}

// Null when nothing is current and also when the current field is a bar code, so code that changes
// text settings has to test it.
TQzTextField* TfrmBaseBuildSettings::CurrentField() const { return dynamic_cast<TQzTextField*>(fCurrentField); }

void TfrmBaseBuildSettings::SetCurrentField(TQzTextField* field) { SetCurrentBaseField(field); }

void TfrmBaseBuildSettings::SetCurrentBaseField(TQzBaseField* field)
{
    if (field != fCurrentField)
        fCurrentField = field;
    // Runs even when the field is the same, because it may have been bound to another counter in
    // the meantime.
    SyncCurrentCounter();
}

// Derives the current counter from the current field's counter name; without a field or an open
// job it becomes null.
void TfrmBaseBuildSettings::SyncCurrentCounter()
{
    TCounter* c = fCurrentField && CurrentJob() ? job().CounterSet->GetCounterByUserName(fCurrentField->CounterName())
                                                : nullptr;
    SetCurrentCounter(c);
}

// Scales a width of 400 at 96 dpi to the screen: 144 dpi gives 600. Without a screen 96 dpi is
// assumed.
int TfrmBaseBuildSettings::DesignWidth() const
{
    const qreal dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    return qRound(400 * dpi / 96.0);
}

// --- virtual operations -----------------------------------------------------

void TfrmBaseBuildSettings::BuildAdded(int)
{
    if (AfterOffsetChange)
        AfterOffsetChange(this, OS_Label, QString(), -1);
}

// An editor has to override this and GetSplitDown before it uses UpdateSplitButtons, which calls
// both; the base versions raise.
int TfrmBaseBuildSettings::GetSplitAcross()
{
    throw plat::Exception(QStringLiteral("TfrmBasebuldSettings.GetSplitAcross should not be called directly"));
}

int TfrmBaseBuildSettings::GetSplitDown()
{
    throw plat::Exception(QStringLiteral("TfrmBasebuldSettings.GetSplitDown should not be called directly"));
}

QString TfrmBaseBuildSettings::GetJobHeaderText() { return fHeaderField ? fHeaderField->FixedText() : QString(); }

void TfrmBaseBuildSettings::SetJobHeaderText(const QString& text)
{
    TJobSet& j = job();
    // The job has one description, and it is taken from build 1. The header field further down is
    // written whichever build is current.
    if (fCurrentBuild == 1) {
        j.JobInfo->FJobDescription = text;
        if (OnHeaderChanged)
            OnHeaderChanged(this, text);
    }
    if (j.GetUserTemplateListset() && fHeaderField && fHeaderDefinition) {
        fHeaderField->SetFixedText(text);
        // The field is refitted after the text is set, since the new text may need another size.
        TLabelDefinitionSetHelper::RefitField(*j.Labelset->LabelDefinitionSet, *fHeaderField);
    }
}

void TfrmBaseBuildSettings::SetFieldFont(const plat::Font& font)
{
    TQzTextField* f = CurrentField();
    if (!f)
        return;
    // A size equal to the fitted one is read as a wish to keep fitting. With a fitted size of 14,
    // choosing 14 leaves fitting on, while 12 turns it off and is written as a fixed size. The
    // comparison has to come first, as the fitted size can change with the new font.
    const bool fit = font.Size() == f->GetFitSize();
    f->SetFitMe(fit);
    f->SetFont(&font);
    if (!fit)
        f->GetFont().SetSize(font.Size());
    fFieldFontInfo->fromField(*f);
}

void TfrmBaseBuildSettings::ResetBuilds() { fDataStreams->Truncate(1); }

void TfrmBaseBuildSettings::LoadSettings() { fDataStreams->Fill(); }

void TfrmBaseBuildSettings::SetPageIndex(int index)
{
    if (index == fPageIndex)
        return;
    const int count = GetPageCount();
    // Clamps to the pages there are: index 7 of 3 pages becomes 2. The test for no pages is needed
    // because std::clamp must not get an upper bound of -1 below its lower bound of 0. An override
    // of GetPageCount may return 0.
    fPageIndex = count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

int TfrmBaseBuildSettings::GetPageCount() { return std::max(1, int(job().PageCount(true))); }

// Millimetres are passed on as kind 2 and any other unit as kind 0, which DoAfterUnitsChanged
// stores as inches.
void TfrmBaseBuildSettings::ApplyMeasurementUnit() { DoAfterUnitsChanged(fMeasurementUnit == unitMM ? 2 : 0); }

// A call too many is ignored, so the count does not fall below zero and later pairs still balance.
void TfrmBaseBuildSettings::EndUpdate()
{
    if (fUpdateCount > 0)
        --fUpdateCount;
}

QString TfrmBaseBuildSettings::Description() { return job().QzPartNum(); }

// --- the session ------------------------------------------------------------

bool TfrmBaseBuildSettings::Execute(bool newJob)
{
    // Clears the flag on each way out, including the early return and an exception. It sets false
    // and not the former value, so it is not meant to be nested.
    struct Initialising {
        bool& flag;
        explicit Initialising(bool& f) : flag(f) { flag = true; }
        ~Initialising() { flag = false; }
    } initialising(fInitialising);

    TQzTaskProfiler& profiler = GetTaskProfiler();
    profiler.Start(QStringLiteral("TfrmBaseBuildSettings.Execute"));
    TJobSet& j = job();
    if (newJob)
        j.JobInfo->SetUserDate(QString());
    // The model always has a set; one without lists is none.
    TUserTemplateListSet* set = j.GetUserTemplateListset();
    if (!set || set->GetCount() == 0) {
        profiler.Stop();
        return false;
    }
    // From here the order counts: the header needs the job's lists, PreBuild makes the counters,
    // and LoadSettings reads those counters into the streams.
    profiler.Start(QStringLiteral("  initSession"));
    initSession();
    if (OnNewUserTemplateListSet)
        OnNewUserTemplateListSet(this, set);
    profiler.Start(QStringLiteral("  CreateHeaderLabelDefinition"));
    CreateHeaderLabelDefinition();
    // initSession has already passed this text on, but the header field is found or made only in
    // CreateHeaderLabelDefinition, so the text is set again to reach it.
    SetJobHeaderText(j.JobInfo->FJobDescription);
    profiler.Start(QStringLiteral("  PreBuild"));
    // A new job has its bricks destroyed and its fields refitted and repositioned. An existing job
    // keeps its layout and gets only what is missing. The two -1 values let all lists and builds
    // through.
    PreBuild(newJob, newJob, -1, -1, newJob);
    profiler.Start(QStringLiteral("  LoadSettings"));
    LoadSettings();
    profiler.Start(QStringLiteral("  SetLayout"));
    SetLayout(false, true);
    profiler.Start(QStringLiteral("  AfterExecute"));
    if (AfterExecute)
        AfterExecute(this);
    profiler.Stop();
    return true;
}

void TfrmBaseBuildSettings::initSession()
{
    BeginUpdate();
    SetJobHeaderText(job().JobInfo->FJobDescription);
    SetSplitAcross(1);
    SetSplitDown(1);
    // Forces SetCurrentBuild to load build 1 even if an earlier session left it current.
    fCurrentBuild = 0;
    SetCurrentBuild(1);
    TListDataList& data = CurrentListDataList();
    // Takes the build number of the last list, or 0 when the build has no lists.
    wBaseBuildNumber = data.ListCount() > 0 ? data.GetItem(data.ListCount() - 1)->BuildNumber() : 0;
    EndUpdate();
    if (OnInitSession)
        OnInitSession(this);
}

void TfrmBaseBuildSettings::CreateHeaderLabelDefinition()
{
    TJobSet& j = job();
    fHeaderDefinition = nullptr;
    TUserTemplateListSet* set = j.GetUserTemplateListset();
    if (!set)
        return;
    // -2 stands for "not searched yet" and -1 for "no header found". The result is kept, so the
    // template lists are searched once and later calls reuse the index.
    if (fHeaderIndex == -2) {
        fHeaderIndex = -1;
        for (int i = 0; i < set->GetCount(); ++i)
            if (TTemplateList::isHeaderDef(set->getUTL(i))) {
                fHeaderIndex = i;
                break;
            }
    }
    fHeaderTemplateList = fHeaderIndex >= 0 ? set->getUTL(fHeaderIndex) : nullptr;
    if (!fHeaderTemplateList)
        return;
    fHeaderUserTemplate = fHeaderTemplateList->GetUserTemplate(0);
    if (!fHeaderUserTemplate)
        return;
    // The name of the header's list and definition is the template list's name with "1" added: a
    // list named "Top" gives "Top1".
    const QString headerName = fHeaderTemplateList->UserName() + QStringLiteral("1");
    fHeaderLabelList = j.GetLabelListByUserName(headerName);
    fHeaderField = nullptr;
    if (fHeaderLabelList) {
        fHeaderDefinition = j.GetLabelDefinitionByUserName(headerName);
    } else {
        TUserTemplate* t = fHeaderUserTemplate;
        // The definition is made before the brick, which refers to it by name. The label list is
        // looked up after the brick has been made, under the unique name the brick was given.
        fHeaderDefinition = j.MakeLabelDefinition(t->GetmuWidth(), t->GetmuHeight(), t->Rotation(), headerName);
        const QString listName = j.Labelset->GetLabelListUniqueUserName(fHeaderTemplateList->UserName());
        j.MakeLabelBrick(t->muLeft(), t->muTop(), 0, 0, t->Rotation(), listName, headerName);
        fHeaderLabelList = j.GetLabelListByUserName(listName);
        j.JobInfo->SetFont(nullptr);
    }
    // The first text field of the definition serves as the header field; other fields are passed
    // over.
    if (fHeaderDefinition && fHeaderDefinition->FieldSet)
        for (TQzBaseField* f : fHeaderDefinition->FieldSet->FieldList)
            if (auto* t = dynamic_cast<TQzTextField*>(f)) {
                fHeaderField = t;
                break;
            }
    // A definition without a text field gets one that covers the whole header template, so
    // SetJobHeaderText has a field to write to.
    if (fHeaderDefinition && !fHeaderField)
        fHeaderField = dynamic_cast<TQzTextField*>(fHeaderDefinition->MakeTextField(
            0, 0, fHeaderUserTemplate->GetmuWidth(), fHeaderUserTemplate->GetmuHeight(), QString()));
    if (fHeaderLabelList) {
        // The step is the sum of GetAll_Count over the current build's lists: two lists of 8 give
        // 16. A list without a template list adds nothing.
        int32_t step = 0;
        TListDataList& data = CurrentListDataList();
        for (int i = 0; i < data.ListCount(); ++i)
            if (TUserTemplateList* utl = data.GetItem(i)->UTL())
                step += utl->GetAll_Count();
        fHeaderLabelList->FStepValue = step;
    }
}

// --- bricks, row counters and row fields -----------------------------------

void TfrmBaseBuildSettings::PreBuild(bool destroyBricks, bool refit, int listFilter, int buildFilter, bool reposition)
{
    TJobSet& j = job();
    // The steps depend on each other: bricks need their definitions, LayoutRowFields binds fields
    // to the names of the counters that EnsureRowCounters makes, and UpdateFields then reads the
    // finished fields back.
    BeginUpdate();
    TListDataList& data = CurrentListDataList();
    if (destroyBricks || HasBuildFormParam(GetParams(), bfNeedsBrickUpdate))
        for (int i = 0; i < data.ListCount(); ++i) {
            TListData* ld = data.GetItem(i);
            // The header's bricks are not rebuilt from the list data, so they must not be
            // destroyed here.
            if (TTemplateList::isHeaderDef(ld->UTL()))
                continue;
            if (TLabelDefinition* d = j.GetLabelDefinitionByUserName(ld->BuildName(-1)))
                j.Labelset->DestroyAllBricksForDefinition(d);
        }
    // With destroyBricks false, RebuildLabelBricks fills in only lists whose definition is missing
    // or has no bricks.
    if (destroyBricks || j.NumOfLabelBricks() == 0)
        RebuildLabelBricks(destroyBricks);
    EnsureRowCounters(listFilter);
    LayoutRowFields(refit, reposition, listFilter, buildFilter);
    UpdateFields();
    EndUpdate();
    if (OnPreBuild)
        OnPreBuild(this);
}

void TfrmBaseBuildSettings::RebuildLabelBricks(bool destroyFirst)
{
    TJobSet& j = job();
    TListDataList& data = CurrentListDataList();
    TSelectedBricks* selection = EditingShell().SelectedBricks();
    for (int i = 0; i < data.ListCount(); ++i) {
        TListData* ld = data.GetItem(i);
        TUserTemplateList* utl = ld->UTL();
        if (!utl || TTemplateList::isHeaderDef(utl))
            continue;
        const QString defName = ld->BuildName(-1);
        TLabelDefinition* def = j.GetLabelDefinitionByUserName(defName);
        if (def && destroyFirst)
            j.Labelset->DestroyAllBricksForDefinition(def);
        // A list that still has bricks is left as it is unless the caller asked to destroy them.
        const bool rebuild = destroyFirst || !def || j.Labelset->LabelListSet->NumOfLabelBricksByDefinition(def) == 0;
        if (!rebuild)
            continue;
        // The list's templates the main window has selected; without any, all
        // of them (what the main window selects for a session), so a build
        // added where no page is selected still gets its label list.
        std::vector<TUserTemplate*> templates;
        // The selection may hold items of other lists or ones that are no templates; only
        // templates belonging to this list are taken.
        if (selection)
            for (const TDocItem& item : selection->BrickList())
                if (auto* t = dynamic_cast<TUserTemplate*>(item.brick); t && utl->IndexOf(t) >= 0)
                    templates.push_back(t);
        if (templates.empty())
            for (int k = 0; k < utl->Count(); ++k)
                if (TUserTemplate* t = utl->GetUserTemplate(k))
                    templates.push_back(t);
        for (TUserTemplate* t : templates) {
            // A template 6000 wide and split 2 across gives two bricks of 3000, at its left edge
            // and 3000 further on. The division drops a remainder: 1000 split 3 across gives
            // bricks of 333 and leaves 1 uncovered. The lower limit of 1 keeps it from dividing by
            // zero.
            const int across = std::max(1, ld->SplitAcross());
            const int32_t w = t->GetmuWidth() / across;
            const int32_t h = t->GetmuHeight();
            if (!def)
                def = ld->LabelDefinition();
            // Without a definition no brick can be made for any template of this list, so the loop
            // ends.
            if (!def)
                break;
            // The definition is shared by all bricks of the list and follows the template in hand,
            // so with templates of different sizes the last one decides.
            if (def->muWidth != w)
                def->muWidth = w;
            if (def->muHeight != h)
                def->muHeight = h;
            for (int c = 0; c < across; ++c)
                j.MakeLabelBrick(t->muLeft() + c * w, t->muTop(), w, h, t->Rotation(), ld->BuildName(-1),
                                 def->UserName());
        }
    }
}

void TfrmBaseBuildSettings::EnsureRowCounters(int listFilter)
{
    TJobSet& j = job();
    TListDataList& data = CurrentListDataList();
    for (int i = 0; i < data.ListCount(); ++i) {
        // The filter is an index from 0: filter 1 passes i = 1, whose list number is 2. A filter
        // of -1 passes every list.
        if (!passesBuildFormFilter(listFilter, i + 1))
            continue;
        TListData* ld = data.GetItem(i);
        for (int r = 1; r <= ld->SplitDown(); ++r) {
            const QString name = ld->BuildName(r);
            // Adds only what is missing and removes nothing, so counters that already hold data
            // are kept and the method can be run again.
            if (!j.CounterSet->GetCounterByUserName(name))
                j.CounterSet->MakeNewCounter(name);
        }
    }
}

void TfrmBaseBuildSettings::LayoutRowFields(bool refit, bool reposition, int listFilter, int buildFilter)
{
    TJobSet& j = job();
    TListDataList& data = CurrentListDataList();
    for (int i = 0; i < data.ListCount(); ++i) {
        TListData* ld = data.GetItem(i);
        if (!ld->UTL() || TTemplateList::isHeaderDef(ld->UTL()))
            continue;
        TLabelDefinition* def = ld->LabelDefinition();
        // The filters are compared with the numbers in the definition's own name and count from 0,
        // so build filter 0 passes build 1.
        if (!def || !passesBuildFormFilter(listFilter, NH::ListNumber(*def))
            || !passesBuildFormFilter(buildFilter, NH::BuildNumber(*def)))
            continue;
        const int down = std::max(1, ld->SplitDown());
        const int32_t rowHeight = def->muHeight / down;
        // On a label turned by 180 degrees the rows run from the far end. With a height of 300 and
        // 3 rows, row 1 starts at 200, row 2 at 100 and row 3 at 0; upright they start at 0, 100
        // and 200.
        const bool upsideDown = def->Rotation() == 180;
        const int32_t templateHeight = def->muHeight;
        int32_t top = upsideDown ? templateHeight : 0;
        for (int r = 1; r <= down; ++r) {
            if (upsideDown)
                top -= rowHeight;
            const QString counterName = ld->BuildName(r);
            bool otherRows = false;
            TQzBaseField* field = rowField(j, *def, counterName, r, otherRows);
            const bool isNew = !field;
            // The named field belongs to another row. The row is skipped without making a second
            // field, but top must still move on, or the rows after it would sit too high. Turned
            // labels moved theirs at the start of the loop.
            if (otherRows) {
                if (!upsideDown)
                    top += rowHeight;
                continue;
            }
            if (field) {
                auto* t = dynamic_cast<TQzTextField*>(field);
                // Bar codes, image fields and text fields without a counter are not managed as
                // rows here; they keep their binding and place.
                if (!t || field->CounterName().isEmpty() || NH::HasImage(*field)) {
                    if (!upsideDown)
                        top += rowHeight;
                    continue;
                }
            } else {
                field = def->MakeTextField(0, top, def->muWidth, rowHeight, MakeFieldName(r));
                if (auto* t = dynamic_cast<TQzTextField*>(field)) {
                    t->SetAlignment(kCentre);
                    t->SetFixedText(QString());
                }
            }
            if (!field)
                continue;
            // Binds the field to this row's series by name; a field that already shows it just
            // gets the same name again.
            field->SetCounterName(counterName);
            if (refit || isNew) {
                // A field as wide as the label or as high as a row, and starting at that edge, is
                // taken to follow the layout. One placed elsewhere by hand keeps its bounds unless
                // reposition is set.
                const bool spans = (field->muLeft() == 0 && field->muWidth() == def->muWidth)
                                   || (field->muTop() == 0 && field->muHeight() == rowHeight);
                if (reposition || spans || isNew) {
                    if (reposition)
                        field->SetmuLeft(0);
                    // The top is set together with the height, because a changed row height moves
                    // the rows as well. The formula gives the same place as the running top: for 3
                    // rows of 100 on a turned label, row 2 starts at 300 - 2 * 100 = 100.
                    if (field->muHeight() != rowHeight || reposition) {
                        field->SetmuHeight(rowHeight);
                        field->SetmuTop(upsideDown ? templateHeight - r * rowHeight : rowHeight * (r - 1));
                    }
                    if (field->muWidth() != def->muWidth || reposition)
                        field->SetmuWidth(def->muWidth);
                    TLabelDefinitionSetHelper::RefitField(*j.Labelset->LabelDefinitionSet, *field);
                }
            }
            if (!upsideDown)
                top += rowHeight;
        }
        // Brings fields that now start beyond the label back onto it, as can happen once a split
        // across has narrowed it. On a label 100 wide, a field at 120 with width 30 moves to (120
        // + 30) % 100 = 50. The tests for a size above zero keep the remainder from dividing by
        // zero.
        if (def->FieldSet)
            for (TQzBaseField* f : def->FieldSet->FieldList) {
                if (def->muWidth > 0 && f->muLeft() >= def->muWidth)
                    f->SetmuLeft((f->muLeft() + f->muWidth()) % def->muWidth);
                if (def->muHeight > 0 && f->muTop() >= def->muHeight)
                    f->SetmuTop((f->muTop() + f->muHeight()) % def->muHeight);
            }
    }
}

// --- the field list ---------------------------------------------------------

void TfrmBaseBuildSettings::UpdateFields()
{
    // The lists hold plain pointers to fields of the model. They are emptied before the job is
    // tested, so that no pointer into a closed job stays behind.
    fFields.clear();
    fFieldCaptions.clear();
    fCurrentField = nullptr;
    TJobSet* j = CurrentJob();
    if (!j)
        return;
    TLabelset& ls = *j->Labelset;
    for (int d = 0; d < ls.NumOfLabelDefinitions(); ++d) {
        TLabelDefinition* def = ls.GetLabelDefinition(d);
        if (!def || def->IsHeader() || !def->FieldSet)
            continue;
        for (TQzBaseField* f : def->FieldSet->FieldList) {
            const bool isText = dynamic_cast<TQzTextField*>(f) != nullptr;
            // Captions are collected from all builds, other fields from the current build alone,
            // and a caption never counts as a data field.
            if (isText && f->UserName().startsWith(kCaptionPrefix)) {
                if (std::find(fFieldCaptions.begin(), fFieldCaptions.end(), f) == fFieldCaptions.end())
                    fFieldCaptions.push_back(f);
                continue;
            }
            if ((isText || dynamic_cast<TQzBarCodeField*>(f)) && NH::BuildNumber(*f) == fCurrentBuild)
                InsertField(f);
        }
    }
    if (!fFields.empty()) {
        // The first row of the current list becomes current; if that list shows no such field, the
        // first one in the order of InsertField is taken.
        TQzBaseField* f = fFields.byBuild(fCurrentBuild - 1, fCurrentListIndex, 0);
        fCurrentField = f ? f : fFields.front();
    }
    SyncCurrentCounter();
}

// Keeps fFields ordered by list, row and place on the label. The list is walked from back to front
// and insertAt overwritten at each match, so it ends at the foremost entry the new field has to
// precede. Adding row 2 to rows 1 and 3 matches row 3 alone and inserts between them.
void TfrmBaseBuildSettings::InsertField(TQzBaseField* field)
{
    const bool oneList = CurrentListDataList().ListCount() <= 1;
    int insertAt = -1;
    for (int i = int(fFields.size()) - 1; i >= 0; --i) {
        TQzBaseField* item = fFields[size_t(i)];
        // The same field listed already is taken out first, so inserting it again moves it and
        // makes no duplicate.
        if (item->CounterName() == field->CounterName() && item->UserName() == field->UserName()) {
            fFields.erase(fFields.begin() + i);
            // Removing an entry shifts those behind it forward by one, and the position found so
            // far shifts with them.
            if (insertAt > i)
                --insertAt;
            continue;
        }
        const bool listOk = oneList || NH::ListNumber(*item) >= NH::ListNumber(*field);
        const bool mirrored = item->Rotation() == 180;
        // The row number is tried first, then the position. On an item turned by 180 degrees both
        // comparisons are reversed, as top and left run the other way there.
        const bool placeOk = NH::RowNumber(*field) < NH::RowNumber(*item)
                             || (mirrored ? item->muTop() <= field->muTop() && item->muLeft() > field->muLeft()
                                          : item->muTop() >= field->muTop() && item->muLeft() < field->muLeft());
        if (listOk && placeOk)
            insertAt = i;
    }
    if (insertAt < 0 || insertAt > int(fFields.size()))
        fFields.push_back(field);
    else
        fFields.insert(fFields.begin() + insertAt, field);
}

// --- builds -------------------------------------------------------------------

void TfrmBaseBuildSettings::SetCurrentBuild(int buildNumber)
{
    if (buildNumber == fCurrentBuild)
        return;
    TJobSet& j = job();
    // Set before the steps below, because UpdateFields picks its fields by this number.
    fCurrentBuild = buildNumber;
    TListDataList& data = CurrentListDataList();
    data.InitLData(buildNumber, &j);
    SetSplitDown(data.GetItem(-1)->SplitDown());
    SetSplitAcross(data.GetItem(-1)->SplitAcross());
    fCurrentListIndex = data.ListIndex;
    fCurrentSplitIndex = 0;

    // The streams are extended first, as a build must have a stream before it can be made active.
    if (fDataStreams->BuildCount() < buildNumber)
        fDataStreams->SetBuildCount(buildNumber);
    fDataStreams->SetActiveBuildIndex(buildNumber - 1);
    TBuildDataStream* build = fDataStreams->ActiveBuildStream();
    build->SetListCount(data.ListCount());
    TUserTemplateListSet* set = j.GetUserTemplateListset();
    // FPosition counts from 0, so position 0 means one row per page. Without a template list set 1
    // is used as well.
    const int rowsPerPage = set ? set->FPosition + 1 : 1;
    for (int i = 0; i < build->Count(); ++i) {
        build->List(i)->SetRowsPerPage(rowsPerPage);
        build->List(i)->SetDataStreamOrder(j.JobInfo->FListDown ? dsoAlong : dsoAcross);
    }

    UpdateFields();
    // One entry per list, and at least one even without lists. The first text field of a list's
    // definition then replaces the default.
    fFieldAlignments.assign(size_t(std::max(1, data.ListCount())), kCentre);
    for (int i = 0; i < data.ListCount() && i < build->Count(); ++i) {
        TListData* ld = data.GetItem(i);
        // Each list gets a split for every cell of its division: 3 down and 2 across make 6.
        build->List(i)->SetSplits(ld->SplitDown() * ld->SplitAcross(), streamChangeHandler(), false);
        if (TLabelDefinition* def = j.GetLabelDefinitionByUserName(ld->BuildName(-1)); def && def->FieldSet)
            for (TQzBaseField* f : def->FieldSet->FieldList)
                if (auto* t = dynamic_cast<TQzTextField*>(f)) {
                    fFieldAlignments[size_t(i)] = t->Alignment();
                    break;
                }
    }

    SetLabelIndex(0);
    build->SetActiveListIndex(fCurrentListIndex);
    if (TListDataStream* list = build->ActiveListStream())
        list->SetActiveRowIndex(fCurrentSplitIndex);
    // AddBuild raises this event itself once bricks, fields and layout exist, so it is held back
    // while a build is being added. CurrentBuildChanged runs in both cases.
    if (!fAddingBuild && AfterBuildChanged)
        AfterBuildChanged(this, buildNumber);
    CurrentBuildChanged();
}

void TfrmBaseBuildSettings::AddBuild()
{
    fAddingBuild = true;
    try {
        job().Labelset->MakeNewLLS(QStringLiteral("Build 1"));
        // The new build is the last one, so the count taken after MakeNewLLS is also its number.
        const int build = BuildCount();
        SetCurrentBuild(build);
        // The build filter counts from 0, hence build - 1: only the fields of the new build are
        // laid out.
        PreBuild(true, true, -1, build - 1, true);
        BuildAdded(build);
        SetLayout(true, true);
        // Cleared before the event, so that a handler which changes the build itself gets its own
        // AfterBuildChanged.
        fAddingBuild = false;
        if (AfterBuildChanged)
            AfterBuildChanged(this, build);
    } catch (...) {
        // Without this an exception would leave the flag set, and later build changes would raise
        // no event.
        fAddingBuild = false;
        throw;
    }
}

// --- splits ---------------------------------------------------------------

bool TfrmBaseBuildSettings::ChangeSplitConfig(int across, int down, bool allLists, int buildIndex, int listIndex,
                                              bool skipConfirmation, bool reposition)
{
    // A negative buildIndex means the current build and gives a number of 0 or less, which is
    // replaced by fCurrentBuild further down.
    const int buildNumber = buildIndex + 1;
    const bool current = buildNumber == fCurrentBuild || buildIndex < 0;
    if (!skipConfirmation && BeforeSplitConfigChanged
        && !BeforeSplitConfigChanged(this, fForceSplitUpdate, listIndex, buildIndex, down)) {
        // The change was refused, so the split values go back to what the job holds. They are read
        // through a temporary list, which leaves the shared list data as it is.
        if (current) {
            TListDataList temp;
            temp.InitLData(fCurrentBuild, &job());
            TListData* ld = temp.GetItem(listIndex < 0 ? CurrentListDataList().ListIndex : listIndex);
            SetSplitDown(ld->SplitDown());
            SetSplitAcross(ld->SplitAcross());
        }
        return false;
    }
    TListDataList& data = CurrentListDataList();
    bool acrossChanged = false, rowsChanged = false;
    BeginUpdate();
    const auto changeList = [&](int list) {
        TListData* ld = data.GetItem(list);
        // Compared before ChangeListRows, which writes the new number of rows.
        if (ld->SplitDown() != down)
            rowsChanged = true;
        ChangeListRows(buildNumber > 0 ? buildNumber : fCurrentBuild, down, list);
        // The item is fetched again because ChangeListRows may have reloaded the list data, after
        // which ld must not be relied on. The split across is changed only for the current build.
        if (current && data.GetItem(list)->SplitAcross() != across) {
            data.GetItem(list)->SetSplitAcross(across);
            acrossChanged = true;
        }
    };
    TBuildDataStream* stream = fDataStreams->GetItem(buildIndex < 0 ? fCurrentBuild - 1 : buildIndex);
    if (allLists) {
        // Each list's stream is cut to the new number of rows before the rows in the job change.
        if (stream)
            for (int i = 0; i < stream->Count(); ++i)
                stream->List(i)->TrimSplits(down, streamChangeHandler());
        for (int i = 0; i < data.ListCount(); ++i)
            changeList(i);
    } else {
        // Back to the first label, since the index in use may not exist under the new division.
        SetLabelIndex(0);
        const int list = listIndex < 0 ? data.ListIndex : listIndex;
        if (stream)
            if (TListDataStream* ls = stream->GetList(list))
                ls->TrimSplits(down, streamChangeHandler());
        changeList(list);
    }
    if (current) {
        fCurrentSplitIndex = 0;
        if (TBuildDataStream* b = fDataStreams->ActiveBuildStream())
            for (int i = 0; i < b->Count(); ++i)
                b->List(i)->SetActiveRowIndex(0);
        // Brick widths depend on the split across, so a change there rebuilds the bricks. A change
        // of rows alone leaves them and just refits the fields, unless the form asks for new
        // bricks each time.
        PreBuild(acrossChanged || HasBuildFormParam(GetParams(), bfNeedsBrickUpdate), acrossChanged || rowsChanged,
                 listIndex, buildIndex, reposition);
    }
    EndUpdate();
    SetLayout(true, true);
    if (OnSplitConfigChanged)
        OnSplitConfigChanged(this, across, listIndex, buildIndex, down);
    return true;
}

bool TfrmBaseBuildSettings::ConfirmSplitDataLoss(bool force, int listIndex, int buildIndex, int rows)
{
    if (force)
        return true;
    // A negative build index means the current build, a negative list index the active list. Where
    // no stream exists no data can be lost, and the change goes ahead without a question.
    TBuildDataStream* build = fDataStreams->GetItem(buildIndex < 0 ? fCurrentBuild - 1 : buildIndex);
    if (!build)
        return true;
    TListDataStream* list = listIndex < 0 ? build->ActiveListStream() : build->GetList(listIndex);
    if (!list)
        return true;
    const int lines = list->Count();
    if (rows >= lines)
        return true;
    bool lost = false;
    // Checks the lines that would go: from 4 lines to 2 it looks at indexes 2 and 3. Lines without
    // data need no question.
    for (int r = rows; r < lines && !lost; ++r)
        lost = list->Split(r)->Count() > 0;
    if (!lost)
        return true;
    const QString prompt =
        lines - rows == 1
            ? QStringLiteral("Data entered in line %1 will be deleted\r\n\r\nAre you sure you want to change the "
                             "label split?")
                  .arg(rows + 1)
            : QStringLiteral("Data entered in lines %1 to %2 will be deleted\r\n\r\nAre you sure you want to change "
                             "the label split?")
                  .arg(rows + 1)
                  .arg(lines);
    return ConfirmYesNo(prompt, QStringLiteral("Label Rows"), QCoreApplication::applicationName());
}

void TfrmBaseBuildSettings::ChangeListRows(int buildNumber, int rows, int listIndex)
{
    TListDataList& data = CurrentListDataList();
    const int before = data.CurrentBuildNumber;
    const bool other = buildNumber != before;
    // The list data is shared, so if another build had to be loaded for the change, the former one
    // is loaded again on each way out, an exception included.
    struct Restore {
        TListDataList& data;
        int build;
        bool active;
        ~Restore()
        {
            // CurrentJob is used because job() can raise, and an exception leaving a destructor
            // ends the program.
            if (active)
                data.InitLData(build, CurrentJob());
        }
    } restore{data, before, other};
    if (other)
        data.InitLData(buildNumber, &job());
    TListData* ld = data.GetItem(listIndex);
    // Read before the change, since the comparison decides whether the fields are rebuilt and the
    // listeners told.
    const int old = ld->SplitDown();
    TJobSetQueries::SetListRowCount(job(), buildNumber, listIndex, rows);
    if (old == rows)
        return;
    // The events below are raised while the list data still holds buildNumber; the former build
    // returns when the method ends.
    UpdateFields();
    if (NeedDataEntryUpdate)
        NeedDataEntryUpdate(this);
    if (OnListChanged)
        OnListChanged(this, data.ListIndex);
    if (HasBuildFormParam(GetParams(), bfImmediateUpdate) && OnNeedPreviewUpdate)
        OnNeedPreviewUpdate(this);
}

// --- data fields ----------------------------------------------------------

TQzBaseField* TfrmBaseBuildSettings::AddQzDataField(const plat::ClassInfo* fieldClass,
                                                    const QString& labelDefinitionName, int, int)
{
    TJobSet& j = job();
    TLabelDefinition* def = j.GetLabelDefinitionByUserName(labelDefinitionName);
    if (!def)
        return nullptr;
    const QString row1 = MakeRowName(labelDefinitionName, 1);
    const QString row2 = MakeRowName(labelDefinitionName, 2);
    const int build = NH::BuildNumber(*def), list = std::max(1, NH::ListNumber(*def));
    // Counted before the new counter is made, so n + 1 is the number of rows afterwards: two
    // existing counters give three.
    const int n = CountListCounters(build - 1, list - 1);
    // A definition without any series gets the row 1 name. Where a counter exists, under the plain
    // name or the row 1 name, the new one starts with the row 2 name, and RenumberCounters then
    // goes over the list.
    const bool fresh = !j.CounterSet->GetCounterByUserName(labelDefinitionName)
                       && !j.CounterSet->GetCounterByUserName(row1);
    TCounter* counter = j.CounterSet->MakeNewCounter(fresh ? row1 : row2);
    // The new field covers the whole label, and its name is made unique within the definition.
    TQzBaseField* field = def->MakeField(fieldClass, 0, 0, def->muWidth, def->muHeight,
                                         def->GetFieldUniqueUserName(MakeFieldName(def->NumOfFields() + 1)));
    if (!field)
        return nullptr;
    if (auto* t = dynamic_cast<TQzTextField*>(field))
        t->SetFont(&TJobSet::Font());
    field->SetCounterName(counter->UserName());
    InsertField(field);
    // Renumbering may rename counters; CounterRenamed is called with the counter and its old name
    // so that the editor can follow.
    TCounterSetHelper::RenumberCounters(*j.CounterSet, build - 1, list - 1, *j.Labelset->LabelDefinitionSet,
                                        [this](TCounter* c, const QString& old) { CounterRenamed(c, old); });
    if (TBuildDataStream* b = fDataStreams->GetItem(build - 1))
        if (TListDataStream* ls = b->GetList(list - 1))
            ls->SetSplits(n + 1, streamChangeHandler(), false);
    CurrentListDataList().GetItem(list - 1)->SetSplitDown(n + 1);
    if (AfterAddQzField)
        AfterAddQzField(this, field);
    return field;
}

bool TfrmBaseBuildSettings::DeleteQzDataField(TQzBaseField* field)
{
    // The last field cannot be deleted, so the form keeps at least one to work on.
    if (!field || FieldCount() <= 1)
        return false;
    TJobSet& j = job();
    // The counter is found before anything changes, so a field whose counter
    // is missing leaves the job as it was.
    const QString counterName = field->CounterName();
    TCounter* counter = j.CounterSet->GetCounterByUserName(counterName);
    if (!counter)
        throw plat::Exception(QStringLiteral("Cannot locate counter \"%1\" in DeleteQzDataField").arg(counterName));
    TLabelDefinition* def = nullptr;
    for (int d = 0; d < j.Labelset->NumOfLabelDefinitions() && !def; ++d) {
        TLabelDefinition* ld = j.Labelset->GetLabelDefinition(d);
        if (ld && ld->FieldSet && ld->FieldSet->IndexOf(field) >= 0)
            def = ld;
    }
    // The numbers are taken now because they come from the counter's name, and the counter is gone
    // by the time the stream and the list data need them.
    const int build = NH::BuildNumber(*counter), list = std::max(1, NH::ListNumber(*counter));
    const int row = std::max(1, NH::RowNumber(*counter));
    // The field leaves the list and stops being current before it is destroyed, so that neither
    // keeps a pointer to it.
    ReplaceField(field, nullptr);
    if (fCurrentField == field)
        SetCurrentBaseField(fFields.empty() ? nullptr : fFields.front());
    const bool destroyed = def && def->DestroyField(field);
    if (!destroyed)
        return false;
    // Another field still shows the same series, so its counter, row and stream stay, and the
    // deletion is complete here.
    if (TLabelDefinitionSetHelper::GetFieldByCounterName(*j.Labelset->LabelDefinitionSet, counterName))
        return true;
    // No field shows this series any more, so the wheels let go of theirs before a handler or the
    // counter's own destruction can follow the pointer.
    for (int w = 0; w < counter->WheelCount(); ++w)
        if (TWheel* wheel = counter->getWheel(w))
            wheel->myField = nullptr;
    // Raised while the counter still exists, so that a handler can look it up by name.
    DoBeforeDeleteCounter(counterName);
    if (fCurrentCounter == counter)
        fCurrentCounter = nullptr;
    j.CounterSet->destroyCounter(counterName);
    TListData* ld = CurrentListDataList().GetItem(list - 1);
    // The list data and the stream each lose the row, so both still agree with the counters left.
    ld->SetSplitDown(ld->SplitDown() - 1);
    if (TBuildDataStream* b = fDataStreams->GetItem(build - 1))
        if (TListDataStream* ls = b->GetList(list - 1))
            if (TSplitDataStream* s = ls->GetSplit(row - 1)) {
                s->Clear();
                ls->DeleteSplit(row - 1);
            }
    // Closes the gap in the numbering: after row 2 of 3 is deleted, row 3 becomes row 2. The row's
    // split has been removed above, so the splits move up in the same way.
    TCounterSetHelper::RenumberCounters(*j.CounterSet, build - 1, list - 1, *j.Labelset->LabelDefinitionSet,
                                        [this](TCounter* c, const QString& old) { CounterRenamed(c, old); });
    if (def->FieldSet)
        def->FieldSet->RenumberFields();
    // Loads the list data of the current build again, so that it shows the job as changed here.
    CurrentListDataList().InitLData(fCurrentBuild, &j);
    return true;
}

void TfrmBaseBuildSettings::DoBeforeDeleteCounter(const QString& name)
{
    if (BeforeDeleteCounter)
        BeforeDeleteCounter(this, name);
}

// --- output ----------------------------------------------------------------

TSplitDataStream* TfrmBaseBuildSettings::FillOutputLayer(TCounter* counter)
{
    if (!counter)
        return nullptr;
    // A number the name does not give counts as 1. A counter of build 1, list 2, row 3 goes to the
    // stream at indexes 0, 1 and 2.
    const int build = std::max(1, NH::BuildNumber(*counter));
    const int list = std::max(1, NH::ListNumber(*counter));
    const int row = std::max(1, NH::RowNumber(*counter));
    // Builds, lists and rows without a stream are added on demand. They are only ever extended
    // here, so the streams of other counters stay.
    if (fDataStreams->BuildCount() < build)
        fDataStreams->SetBuildCount(build);
    TBuildDataStream* b = fDataStreams->GetItem(build - 1);
    if (b->Count() < list)
        b->SetListCount(list);
    TListDataStream* ls = b->GetList(list - 1);
    if (ls->Count() < row)
        ls->SetSplits(row, streamChangeHandler(), false);
    TSplitDataStream* s = fDataStreams->GetSplitStream(build - 1, list - 1, row - 1);
    if (!s)
        return nullptr;
    // Keeps clearing and refilling within one update, so that listeners need not react to a half
    // filled stream.
    s->BeginUpdate();
    s->Clear();
    s->CounterName = counter->UserName();
    // Last wheel first, as the stream joins them.
    for (int w = counter->WheelCount() - 1; w >= 0; --w) {
        const TWheel* wheel = counter->getWheel(w);
        if (!wheel)
            continue;
        // A wheel with a picture, a symbol or a date gives one entry, tested in that order. Any
        // other wheel gives one entry per cog with its GS1 data, and a wheel without cogs still
        // adds its empty list.
        auto src = std::make_unique<TSourceList>();
        if (const TPicObject* pic = wheel->GetImgObj())
            src->Add(pic->FileName(), TSourceObject::of(pic));
        else if (const TSymObject* sym = wheel->GetSymObj())
            src->Add(QString(sym->Symbol()), TSourceObject::of(sym));
        else if (const TDateObject* dat = wheel->GetDatObj())
            src->Add(dat->DateForm(), TSourceObject::of(dat));
        else
            for (int i = 0; i < wheel->CogCount(); ++i)
                src->Add(wheel->Cogs[i], TSourceObject::of(wheel->GetGS1Data(i)));
        s->AddList(-1, std::move(src));
    }
    s->EndUpdate();
    return s;
}

// The pointers returned belong to fDataStreams: they must not be deleted, and they go stale when
// builds or rows are removed. A null set gives an empty result.
std::vector<TSplitDataStream*> TfrmBaseBuildSettings::FillOutputAll(TCounterSet* counterSet)
{
    std::vector<TSplitDataStream*> out;
    if (!counterSet)
        return out;
    fDataStreams->BeginUpdate();
    for (TCounter* c : TCounterSetHelper::Counters(*counterSet))
        if (TSplitDataStream* s = FillOutputLayer(c))
            out.push_back(s);
    fDataStreams->EndUpdate();
    return out;
}

// Without an open job the streams are left as they are. The flag set around the filling marks
// these changes as loading and not as entries made by the user.
void TfrmBaseBuildSettings::FillAllCounterStreams()
{
    TJobSet* j = CurrentJob();
    if (!j)
        return;
    fDataStreams->SetInitialising(true);
    FillOutputAll(j->CounterSet);
    fDataStreams->SetInitialising(false);
}

// --- fonts -------------------------------------------------------------------

void TfrmBaseBuildSettings::ApplyFieldFont(QObject* sender, const plat::Font* font, bool useJobFont, int sizeMode)
{
    TQzTextField* f = CurrentField();
    if (!f)
        return;
    // Returning to the job font ignores font and sizeMode, so a caller may pass anything for them.
    if (useJobFont) {
        f->SetFont(&TJobSet::Font());
        f->SetOwnFont(false);
        fFieldFontInfo->fromField(*f);
        UpdateFontControls();
        return;
    }
    if (font) {
        f->SetFont(font);
        // A symbol wheel carries a font name and styles of its own, so the field's new font has to
        // be passed on to it. The symbol is copied, changed and set back, which keeps its
        // character. Counters with an image are skipped.
        if (TCounter* c = job().CounterSet->GetCounterByUserName(f->CounterName()); c && !TCounterHelper::HasImage(*c))
            for (int w = 0; w < c->WheelCount(); ++w)
                if (TWheel* wheel = c->getWheel(w); wheel && wheel->GetSymObj()) {
                    TSymObject sym = *wheel->GetSymObj();
                    sym.SetName(font->Name);
                    sym.SetBold(font->Style & plat::fsBold);
                    sym.SetItalic(font->Style & plat::fsItalic);
                    sym.SetULine(font->Style & plat::fsUnderline);
                    wheel->SetSymObj(&sym);
                }
        f->GetFont().SetSize(font->Size());
    }
    // sizeMode 0 fits the text to the field and 2 stretches it to the border. Any other value does
    // neither, so the size set above holds.
    f->SetFitMe(sizeMode == 0);
    f->StretchToBorder = sizeMode == 2;
    fFieldFontInfo->fromField(*f);
    if (OnFontChanged)
        OnFontChanged(sender, font ? *font : f->GetFont(), sizeMode, useJobFont);
}

void TfrmBaseBuildSettings::ApplyJobFont(bool notify)
{
    job().SetFont(TJobSet::Font());
    if (notify && OnFontChanged) {
        TQzTextField* f = CurrentField();
        // Without a current text field the size mode is reported as 0.
        OnFontChanged(this, TJobSet::Font(), f ? f->getAutoSizeFont() : 0, false);
    }
}

void TfrmBaseBuildSettings::ChangeFieldFont()
{
    TQzTextField* f = CurrentField();
    if (!f)
        return;
    // The dialog works on a copy, so cancelling leaves the field as it was.
    plat::Font font = f->GetFont();
    // The dialog proposes the fitted size, 6 points at least; it sets no limit.
    font.SetSize(std::max(6, int(f->GetFitSize())));
    if (!RunFieldFontDialog(this, font))
        return;
    BeginUpdate();
    // SetFieldFont compares the size with the fitted one. With a fitted size of 4 the dialog
    // proposes 6, and accepting that turns fitting off and fixes 6 points.
    SetFieldFont(font);
    UpdateFontControls();
    if (OnFontChanged)
        OnFontChanged(this, f->GetFont(), f->getAutoSizeFont(), false);
    EndUpdate();
}

// --- panel designers -----------------------------------------------------------

void TfrmBaseBuildSettings::SelectPanelSplit(IBaseDesigner* designer, IBaseDesigner* labelDesigner,
                                             IPanelViewController* viewController, int buildNumber, int listIndex,
                                             int rowIndex, bool focus)
{
    // Holds both boxes in an update until the method ends, by return or by exception.
    TDesignBoxesUpdate boxes(designer, labelDesigner);
    const bool buildChanged = buildNumber != fCurrentBuild;
    // A change higher up counts as a change below it: going to the same row number of another list
    // is still a change of row.
    const bool listChanged = buildChanged || listIndex != fCurrentListIndex;
    const bool rowChanged = listChanged || rowIndex != fCurrentSplitIndex;
    // Comes first, because SetCurrentBuild sets the list index from the list data and the split
    // index to 0, which would undo the choices made below.
    if (buildChanged)
        SetCurrentBuild(buildNumber);
    if (listChanged) {
        // The index is set directly and not through SetCurrentListIndex, which would call
        // ListChanged before the list data, the streams and the designers have followed.
        fCurrentListIndex = listIndex;
        CurrentListDataList().ListIndex = listIndex;
        if (TBuildDataStream* b = fDataStreams->ActiveBuildStream())
            b->SetActiveListIndex(listIndex);
        for (IBaseDesigner* d : {designer, labelDesigner})
            if (d)
                d->SetActiveListIndex(listIndex);
    }
    if (rowChanged) {
        SetCurrentSplitIndex(rowIndex);
        if (TBuildDataStream* b = fDataStreams->ActiveBuildStream())
            if (TListDataStream* l = b->ActiveListStream())
                l->SetActiveSplit(rowIndex);
    }
    TJobSet& j = job();
    // The indexes count from 0 while the names of the series count from 1, hence the two
    // additions.
    TQzBaseField* field = TLabelDefinitionSetHelper::GetFieldByBuildListRow(
        *j.Labelset->LabelDefinitionSet, fCurrentBuild, fCurrentListIndex + 1, fCurrentSplitIndex + 1);
    if (!field)
        throw plat::Exception(QStringLiteral("Qz Base Field could not be identified from job parameters!"));
    SetCurrentBaseField(field);
    if (viewController)
        viewController->SelectSplitItems(buildNumber, fCurrentListIndex, rowIndex);
    // The controls are off while the handlers run. The catch below turns them on again before
    // passing the exception on, so an error does not leave the form disabled.
    DisableControls();
    try {
        if (listChanged)
            ListChanged();
        // ListChanged rebuilt the field list: the line's field stays current.
        SetCurrentBaseField(field);
        // A real change is reported as a field change. If nothing changed, or no such handler is
        // set, the data entry is only asked to refresh.
        if ((listChanged || rowChanged) && OnFieldChanged)
            OnFieldChanged(this, fCurrentSplitIndex, fCurrentBuild - 1, fCurrentListIndex);
        else if (NeedDataEntryRefresh)
            NeedDataEntryRefresh(this);
        if (focus && OnFocusWheel)
            OnFocusWheel(this, true, true, CurrentBaseField(), QChar());
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    if (rowChanged) {
        for (IBaseDesigner* d : {designer, labelDesigner})
            if (d)
                d->UpdateLabelData();
        ActiveSplitChanged();
    }
}

void TfrmBaseBuildSettings::UpdateSplitButtons()
{
    const int across = GetSplitAcross();
    const int down = GetSplitDown();
    // The vertical buttons take over the current number of rows, so in the comparison below their
    // rows match and the split across alone decides which one is pressed.
    for (TAdvSplitToolbarButton* b : fVertSplitButtons)
        if (b)
            b->SetSplitDown(down);
    // Needs a current text field or label, and a header label turns the buttons off even when a
    // text field is current.
    const bool enabled = (CurrentField() || fCurrentLabel) && !(fCurrentLabel && fCurrentLabel->IsHeader());
    for (auto* buttons : {&fHorzSplitButtons, &fVertSplitButtons})
        for (TAdvSplitToolbarButton* b : *buttons)
            if (b) {
                // All up first, so that the button of no split stays released.
                b->SetAllowAllUp(true);
                b->setEnabled(enabled);
                b->setChecked(b->SplitAcross() == across && b->SplitDown() == down);
                b->DrawGlyph();
            }
    // A second pass, because a group may insist on a pressed button only after all buttons have
    // their new state.
    for (auto* buttons : {&fHorzSplitButtons, &fVertSplitButtons})
        for (TAdvSplitToolbarButton* b : *buttons)
            if (b)
                b->SetAllowAllUp(false);
}

// --- printing and the host -------------------------------------------------------

void TfrmBaseBuildSettings::PrintJob()
{
    // Asks the job directly: GetPageCount never returns less than 1 in its base version, so an
    // empty job would not be noticed there.
    if (job().PageCount(true) <= 0) {
        ShowInfo(QStringLiteral("There is nothing to print. Please add some data & try again"), ClassDescription(),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        return;
    }
    // Lets the editor finish its preparations before the host starts to print.
    BeforePrint();
    if (OnPrintJob)
        OnPrintJob(this);
}

// An embedded form answers with the window around it, one without a parent with itself.
// CloseHostForm therefore closes the whole window.
QWidget* TfrmBaseBuildSettings::HostForm() { return parentWidget() ? window() : this; }

void TfrmBaseBuildSettings::CloseHostForm() { HostForm()->close(); }

void TfrmBaseBuildSettings::SetHostBounds(int left, int top, int width, int height)
{
    QWidget* host = HostForm();
    if (!host->isWindow()) {
        host->setGeometry(left, top, width, height);
        return;
    }
    // A window's size is its client area: the frame takes the rest.
    const QSize frame = host->frameGeometry().size() - host->geometry().size();
    // For a window, move places the corner of the frame while resize sets the client area. With a
    // wanted width of 800 and a frame taking 16, the client area becomes 784; it never falls below
    // 1.
    host->move(left, top);
    host->resize(std::max(1, width - frame.width()), std::max(1, height - frame.height()));
}

void TfrmBaseBuildSettings::ScaleButtonMargins(QWidget* form)
{
    if (!form)
        return;
    // findChildren also descends into nested widgets, so buttons inside panels are reached.
    // Buttons without the property keep their margins.
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        const QVariant m = b->property("ImageMargins");
        // The property keeps the 96-dpi margins, so scaling twice changes nothing.
        if (m.canConvert<QMargins>())
            b->setContentsMargins(ScaleImageMargins(m.value<QMargins>()));
    }
}

plat::Size TfrmBaseBuildSettings::DrawComboItem(plat::Canvas& canvas, const TComboItemStyle& combo, int index,
                                                const plat::Rect& rect, TColor backgroundColour, TColor fontColour,
                                                const std::vector<int>& disabledRows, plat::FontStyles textStyle,
                                                const QString& prefix, const QString& suffix, const QString& text,
                                                bool selected)
{
    const bool disabledRow = std::find(disabledRows.begin(), disabledRows.end(), index) != disabledRows.end();
    // A disabled row keeps the colours passed in even when selected, so it is not shown as if it
    // could be chosen.
    if (selected && !disabledRow) {
        backgroundColour = plat::clHighlight;
        fontColour = plat::clHighlightText;
    }
    return TGraphicUtils::DrawComboItemEx(canvas, combo, index, rect, text, disabledRows, fontColour,
                                          backgroundColour, suffix, prefix, textStyle);
}

// --- action helpers ------------------------------------------------------------

namespace {

// A negative index removes the icon; the property records the index either way.
void setActionImage(QAction* action, int index)
{
    action->setProperty("ImageIndex", index);
    action->setIcon(index >= 0 ? dmButtonImages().ButtonIcon(index) : QIcon());
}

} // namespace

// The action has priority, and the control is used only when there is none. A control that is null
// or not a button is ignored.
void TfrmBaseBuildSettings::SetActionHint(QAction* action, QWidget* control, const QString& hint)
{
    if (action) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    } else if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        b->setToolTip(hint);
    }
}

void TfrmBaseBuildSettings::SetToggleAction(QAction* action, TQzToggleButton* toggleButton, bool on)
{
    if (action) {
        action->setChecked(on);
        // The flag serves as the index: entry 0 is the image for off, entry 1 the one for on.
        setActionImage(action, ToggleActionImages[on]);
    }
    if (toggleButton) {
        QFont f = toggleButton->font();
        f.setBold(on);
        toggleButton->setFont(f);
    }
}

// When unchecked, the action shows the image at entry 0, or no icon at all if onlyWhenChecked is
// set. Qt ignores setChecked on an action that is not checkable, so the caller must have made it
// so.
void TfrmBaseBuildSettings::SetCheckedActionImage(QAction* action, bool checked, bool onlyWhenChecked)
{
    if (!action)
        return;
    action->setChecked(checked);
    setActionImage(action, checked ? CheckedActionImages[1] : onlyWhenChecked ? -1 : CheckedActionImages[0]);
}

void TfrmBaseBuildSettings::SetSpeedButtonGlyph(QAction* action, bool state, const QString& checkedName,
                                                const QString& uncheckedName, QAbstractButton* button,
                                                const TNamedImages& images)
{
    if (action)
        action->setChecked(state);
    // Without an image source the checked state is still set, but the icons stay as they are.
    if (!images)
        return;
    const QIcon icon = images(state ? checkedName : uncheckedName);
    if (action)
        action->setIcon(icon);
    if (button)
        button->setIcon(icon);
}
