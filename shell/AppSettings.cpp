/*
 * Moves the program's options, window layout and recent files between the stored settings and the
 * running windows. AppOptions() is the shared record in between: loading fills it and pushes
 * values on to the main, label and options windows, while saving first collects what those windows
 * hold. Each of these windows may be absent, and then its part is skipped. Order matters in
 * LoadAppSettings, since running a view toggle can itself store a setting. InstallAppSettings
 * hands the load and save functions to the main window's hooks and to the update command.
 */
#include "shell/AppSettings.h"

#include "editing/LabMan.h"

#include "barcodes/BarData.h"
#include "editing/JobOptions.h"
#include "editing/PrnOpts.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/ProductInfo.h"
#include "foundation/regutils.h"
#include "platform/gdi/Font.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"
#include "printing/ui/FormOptions.h"
#include "shell/Main.h"
#include "webupdate/UpdateObj.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QSlider>
#include <QWidget>

#include <cmath>

namespace {

const QString kSettings = QStringLiteral("settings");
const QString kOptions = QStringLiteral("settings\\Options");
const QString kDeskTop = QStringLiteral("DeskTop");
const QString kFiles = QStringLiteral("Files");

// Flags are stored as words rather than numbers; def is the word to assume when nothing is stored.
bool readFlag(const QString& key, const QString& name, const QString& def)
{
    return TrueFalseToBool(ReadRegString(0, key, name, def));
}

void writeFlag(const QString& key, const QString& name, bool value)
{
    WriteRegString(0, key, name, BoolToTrueFalse(value));
}

// The view actions kept under "settings", with their defaults.
struct TViewFlag {
    const char* value;
    const char* action;
    const char* def;
};
// Loading sets and runs these toggles in this order. The template information and line printing
// actions are left out because LoadAppSettings has to treat them differently.
constexpr TViewFlag kViewFlags[] = {
    {"MainShowTmp", "actViewTemplates", "False"},
    {"ShowPrePrinting", "actViewPrePrinting", "TRUE"},
    {"ShowLabOutlines", "actViewLabelOutlines", "FALSE"},
    {"MainShowFld", "actViewFields", "FALSE"},
    {"ShowPrePrintOutlines", "actViewPrePrintOutlines", "TRUE"},
    {"MainListView", "actViewLists", "False"},
    {"MainLabelView", "actViewLabels", "True"},
};

// The "settings\Options" flags and the boxes they belong to.
struct TOptionFlag {
    const char* value;
    // A pointer to the member lets loading and saving walk the same table, so a flag added below
    // is handled in both directions.
    bool TAppOptions::*box;
};
constexpr TOptionFlag kOptionFlags[] = {
    {"DelUnusedLabs", &TAppOptions::DelUnusedLabs},
    {"ResetPage", &TAppOptions::ResetPage},
    {"AutoCreateLabs", &TAppOptions::AutoCreateLabels},
    {"PrintPageInfo", &TAppOptions::PrintPageInfo},
};

QString scaleText(double scale)
{
    QString text = QString::number(scale, 'g', 15);
    return text.replace(QLatin1Char('.'), plat::DefaultFormatSettings().DecimalSeparator);
}

// An action the main window does not have is passed over. This sets only the check mark; callers
// that need the view to follow call ViewToggled as well.
void setChecked(TformMain& m, const char* action, bool on)
{
    if (QAction* a = m.Action(QLatin1String(action)))
        a->setChecked(on);
}

bool checked(const TformMain& m, const char* action) { return m.MainActionChecked(QLatin1String(action)); }

// Brings any spelling to one of three fixed words: "left" becomes "Left", and an empty or unknown
// text becomes "Centre". It is applied on loading and on saving, so only these three words are
// stored.
QString alignmentText(const QString& text)
{
    for (const char* a : {"Left", "Centre", "Right"})
        if (text.compare(QLatin1String(a), Qt::CaseInsensitive) == 0)
            return QLatin1String(a);
    return QStringLiteral("Centre");
}

QString programFolder() { return QCoreApplication::applicationDirPath(); }

} // namespace

// The record is created on the first call and shared from then on; a reference taken from here
// sees later changes made through another call.
TAppOptions& AppOptions()
{
    static TAppOptions options;
    return options;
}

void OptionsWindowFromAppOptions(TFormOptions& w)
{
    const TAppOptions& o = AppOptions();
    w.cbxSaveDesktop->setChecked(o.SaveDesktop);
    w.cbxSaveSettings->setChecked(o.SaveSettings);
    w.cbxSaveFileInfo->setChecked(o.SaveFileInfo);
    w.cbxDeleteUnused->setChecked(o.DelUnusedLabs);
    w.cbxResetPage->setChecked(o.ResetPage);
    w.cbxAutoCreate->setChecked(o.AutoCreateLabels);
    w.cbxPageInfo->setChecked(o.PrintPageInfo);
}

void OptionsWindowMade(TFormOptions& w)
{
    OptionsWindowFromAppOptions(w);
    // The box stands for the stored setting, which the loader wrote.
    if (!HasFeature(swAllLines))
        w.cbxAllLines->setChecked(ReadRegInteger(0, kOptions, QStringLiteral("AllLines"), 1) != 0);
}

// Copies back the same seven boxes that OptionsWindowFromAppOptions sets. The all-lines box is not
// among them, because that choice is kept in the stored setting and SaveAppSettings reads it from
// there.
void AppOptionsFromOptionsWindow(const TFormOptions& w)
{
    TAppOptions& o = AppOptions();
    o.SaveDesktop = w.cbxSaveDesktop->isChecked();
    o.SaveSettings = w.cbxSaveSettings->isChecked();
    o.SaveFileInfo = w.cbxSaveFileInfo->isChecked();
    o.DelUnusedLabs = w.cbxDeleteUnused->isChecked();
    o.ResetPage = w.cbxResetPage->isChecked();
    o.AutoCreateLabels = w.cbxAutoCreate->isChecked();
    o.PrintPageInfo = w.cbxPageInfo->isChecked();
}

double ScaleFromText(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// --- general settings ----------------------------------------------------------

bool LoadAppSettings()
{
    TAppOptions& o = AppOptions();
    TformMain* m = formMain();
    const double mainScale = ScaleFromText(ReadRegString(0, kSettings, QStringLiteral("MainScale"), QStringLiteral("1")));
    if (m) {
        m->Zoom = mainScale;
        // The slider holds whole percent, so a zoom of 1.255 sets it to 125. Blocking its signals
        // keeps that cut value from reaching its listeners, and Zoom keeps the exact one.
        const QSignalBlocker block(m->tbViewScale);
        m->tbViewScale->setValue(int(std::trunc(mainScale * 100)));
    }
    o.LabScale = ScaleFromText(ReadRegString(0, kSettings, QStringLiteral("LabScale"), QStringLiteral("5")));
    // A zoom of 0 (a text that is no number) would show the label as nothing.
    if (TFormLabMan* lm = FormLabManIfMade(); lm && o.LabScale > 0)
        lm->ViewingScaleLM = o.LabScale;
    // UnitsCode() returns a reference, so this sets the program's unit. The OEM version only
    // decides the default; a stored name goes before it.
    UnitsCode() = UnitsNameToCode(ReadRegString(
        0, kSettings, QStringLiteral("Units"),
        CurrentOEMVersion() == oemTormaque ? QStringLiteral("inches") : QStringLiteral("millimeters")));
    const QString fontText = ReadRegString(0, kSettings, QStringLiteral("defaultFont"));
    if (!fontText.isEmpty())
        StringToFont(fontText, BarcodeDefaultFont()); // an unreadable text keeps the font
    // Read before the view toggles run: the pre-printing toggle stores the
    // lines flag from its check mark.
    const bool showLines = readFlag(kSettings, QStringLiteral("ShowLinePrinting"), QStringLiteral("TRUE"));
    if (m) {
        setChecked(*m, "actSetShowLines", showLines);
        const bool info = readFlag(kSettings, QStringLiteral("MainTmpInfo"), QStringLiteral("True"));
        // Here the toggle runs only when the stored state differs from the present one, unlike the
        // view flags below, whose toggles run every time.
        if (info != checked(*m, "actViewTemplateInfo")) {
            setChecked(*m, "actViewTemplateInfo", info);
            m->ViewToggled(QStringLiteral("actViewTemplateInfo"));
        }
        for (const TViewFlag& f : kViewFlags) {
            setChecked(*m, f.action, readFlag(kSettings, QLatin1String(f.value), QLatin1String(f.def)));
            m->ViewToggled(QLatin1String(f.action));
        }
    }
    // With this feature all lines are always printed, so the stored choice is not read and the
    // menu command that would change it is hidden.
    if (HasFeature(swAllLines)) {
        o.AllLines = true;
        if (m) {
            setChecked(*m, "actSetPrintAllLines", true);
            m->Action(QStringLiteral("actSetPrintAllLines"))->setVisible(false);
        }
    } else {
        o.AllLines = ReadRegInteger(0, kOptions, QStringLiteral("AllLines"), 1) != 0;
        // Stored at once, so that the options window's box, the page record
        // and the menu, which read the setting, agree with it from the start.
        if (TFormOptions* w = FormOptions())
            w->SetAllLines(o.AllLines);
        else
            WriteRegInteger(0, kOptions, QStringLiteral("AllLines"), o.AllLines ? 1 : 0);
        if (m)
            setChecked(*m, "actSetPrintAllLines", o.AllLines);
    }
    // Runs after the toggles and the all-lines choice above, so the view is brought up to date
    // with both settings in place.
    if (m)
        m->ViewToggled(QStringLiteral("actSetShowLines"));
    o.Alignment = alignmentText(ReadRegString(0, kSettings, QStringLiteral("Alignment"), QStringLiteral("Centre")));
    // The default is the option's present value, so a flag that is not stored leaves the option as
    // it is, on a reload as well as at the start.
    for (const TOptionFlag& f : kOptionFlags)
        o.*f.box = readFlag(kOptions, QLatin1String(f.value), o.*f.box ? QStringLiteral("True") : QStringLiteral("False"));
    // Without the thermal feature the option is off, whatever is stored.
    o.ThermalDriver = HasFeature(swThermal) &&
                      readFlag(kOptions, QStringLiteral("UsethermalPrintDriver"), QStringLiteral("True"));
    // The stored flag decides both ways: with no value stored, the feature is taken away rather
    // than left as it was.
    SetFeatures(TFeatureSet{swCustomSplit},
                ReadRegBool(kOptions, QStringLiteral("ForceCustomSplits"), false) ? fmAdd : fmRemove);
    // Comes last, so that an options window already made shows the values just loaded.
    if (TFormOptions* w = FormOptions())
        OptionsWindowFromAppOptions(*w);
    return true;
}

bool SaveAppSettings()
{
    // The boxes of an existing options window win over the record, so they are collected before
    // anything is written.
    if (const TFormOptions* w = FormOptions())
        AppOptionsFromOptionsWindow(*w);
    // A reference to the shared record, not a copy: the LabScale and AllLines values assigned
    // through AppOptions() further down are the ones written through o.
    const TAppOptions& o = AppOptions();
    const TformMain* m = formMain();
    writeFlag(kSettings, QStringLiteral("Savesettings"), o.SaveSettings);
    // Without a main window the stored zoom and view flags stay as they were.
    if (m)
        WriteRegString(0, kSettings, QStringLiteral("MainScale"), scaleText(m->Zoom));
    if (const TFormLabMan* lm = FormLabManIfMade())
        AppOptions().LabScale = lm->ViewingScaleLM;
    WriteRegString(0, kSettings, QStringLiteral("LabScale"), scaleText(o.LabScale));
    if (m) {
        writeFlag(kSettings, QStringLiteral("MainTmpInfo"), checked(*m, "actViewTemplateInfo"));
        for (const TViewFlag& f : kViewFlags)
            writeFlag(kSettings, QLatin1String(f.value), checked(*m, f.action));
        writeFlag(kSettings, QStringLiteral("ShowLinePrinting"), checked(*m, "actSetShowLines"));
    }
    // The options window, its menu command and the editors change the
    // setting itself; what was read at the start must not undo them.
    if (!HasFeature(swAllLines))
        AppOptions().AllLines = ReadRegInteger(0, kOptions, QStringLiteral("AllLines"), o.AllLines ? 1 : 0) != 0;
    WriteRegInteger(0, kOptions, QStringLiteral("AllLines"), o.AllLines ? 1 : 0);
    WriteRegString(0, kSettings, QStringLiteral("Alignment"), alignmentText(o.Alignment));
    for (const TOptionFlag& f : kOptionFlags)
        writeFlag(kOptions, QLatin1String(f.value), o.*f.box);
    const bool written = WriteRegString(0, kOptions, QStringLiteral("UsethermalPrintDriver"), BoolToTrueFalse(o.ThermalDriver));
    DeleteRegValue(0, kOptions, QStringLiteral("ShowF1Hint"));
    return written;
}

// --- window layout -------------------------------------------------------------

namespace {

// Finds the open window for a stored name. The name alone is not enough, since any top-level
// widget could carry it; the window must also be a TBaseForm that takes part in the saved layout.
// Null means there is nothing to restore.
TBaseForm* savedWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            if (auto* f = dynamic_cast<TBaseForm*>(w); f && f->SaveInDesktop)
                return f;
    return nullptr;
}

} // namespace

bool LoadDesktopSettings()
{
    TAppOptions& o = AppOptions();
    o.SaveDesktop = readFlag(kDeskTop, QStringLiteral("SaveDeskTop"), QStringLiteral("True"));
    // Leaves the windows where they are; a layout that is not wanted is no failure.
    if (!o.SaveDesktop)
        return true;
    QStringList names;
    GetRegKeyNames(0, kDeskTop, names);
    for (const QString& name : names) {
        TBaseForm* w = savedWindow(name);
        if (!w)
            continue;
        const QString key = kDeskTop + QLatin1Char('\\') + name;
        auto number = [&](const char* value) { return ReadRegInteger(0, key, QLatin1String(value), 0); };
        const int left = number("Left"), top = number("Top"), width = number("Width"), height = number("Height");
        const int minLeft = number("MinLeft"), minTop = number("MinTop");
        // Missing numbers read as 0, so a key that holds none of them adds up to 0 and the window
        // keeps its own default place.
        if (left + top + width + height + minLeft + minTop == 0)
            continue;
        const bool visible = readFlag(key, QStringLiteral("Visible"), QStringLiteral("False"));
        const int state = number("State");
        w->FirstTime = readFlag(key, QStringLiteral("FirstTime"), QStringLiteral("True"));
        // The bounds are set before the window state, so that a maximized window has them to
        // return to. A width or height of 0 or less leaves the present geometry alone.
        if (width > 0 && height > 0)
            w->setGeometry(left, top, width, height);
        // The main window stays on show whatever was stored: the program
        // would otherwise run with no window at all.
        const bool mainWindow = w == static_cast<QWidget*>(formMain());
        // Only the pair -1, -1 stands for no minimized position; a single -1 beside another number
        // is applied.
        if (!(minLeft == -1 && minTop == -1) && !mainWindow)
            SetWindowMinPosition(w, minLeft, minTop);
        // The numbers are those SaveDesktopSettings writes: 1 minimized, 2 maximized, anything
        // else normal. A main window stored with 1 comes up normal.
        w->setWindowState(state == 1 && !mainWindow ? Qt::WindowMinimized
                          : state == 2              ? Qt::WindowMaximized
                                                    : Qt::WindowNoState);
        // Done after the geometry and state, so that the window appears in its final place.
        if (!mainWindow)
            w->setVisible(visible);
        w->update();
    }
    return true;
}

// Writes the layout whether the flag is on or off; the flag decides if LoadDesktopSettings uses
// it.
bool SaveDesktopSettings()
{
    writeFlag(kDeskTop, QStringLiteral("SaveDeskTop"), AppOptions().SaveDesktop);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* w = dynamic_cast<TBaseForm*>(widget);
        // The object name becomes the window's key, so a window without one has nowhere to be
        // stored.
        if (!w || !w->SaveInDesktop || w->objectName().isEmpty())
            continue;
        const QString key = kDeskTop + QLatin1Char('\\') + w->objectName();
        int left, top, width, height, minLeft, minTop;
        GetWindowNormalBounds(w, left, top, width, height);
        GetWindowMinPosition(w, minLeft, minTop);
        WriteRegInteger(0, key, QStringLiteral("Left"), left);
        WriteRegInteger(0, key, QStringLiteral("Top"), top);
        WriteRegInteger(0, key, QStringLiteral("Width"), width);
        WriteRegInteger(0, key, QStringLiteral("Height"), height);
        WriteRegInteger(0, key, QStringLiteral("MinLeft"), minLeft);
        WriteRegInteger(0, key, QStringLiteral("MinTop"), minTop);
        writeFlag(key, QStringLiteral("Visible"), w->isVisible());
        // Minimized is tested first, because Qt can report a window as minimized and maximized at
        // once; such a window is stored as 1.
        WriteRegInteger(0, key, QStringLiteral("State"), w->isMinimized() ? 1 : w->isMaximized() ? 2 : 0);
        writeFlag(key, QStringLiteral("FirstTime"), w->FirstTime);
    }
    return true;
}

// --- recent files ----------------------------------------------------------------

bool LoadFileInfoSettings()
{
    TAppOptions& o = AppOptions();
    o.SaveFileInfo = readFlag(kFiles, QStringLiteral("SaveFileInfo"), QStringLiteral("True"));
    // The stored files count only if they were saved for a program in this same folder. With no
    // AppLocation stored the texts differ, and the lists are left out.
    const bool belongs =
        o.SaveFileInfo && ReadRegString(0, kFiles, QStringLiteral("AppLocation")) == programFolder();
    TformMain* m = formMain();
    if (!m)
        return true;
    // Goes through the list backwards because each entry is put in at 0: for A, B, C the order of
    // insertion is C, B, A, which leaves A first. Blank entries are skipped.
    auto refill = [&](const QString& name, QMenu* menu, const char* action) {
        QStringList files;
        ReadRegStrings(0, ClosedFilesKey(), name, files);
        for (qsizetype i = files.size() - 1; i >= 0; --i)
            if (!files[i].trimmed().isEmpty())
                m->InsertMenuEntry(menu, files[i], 0, m->Action(QLatin1String(action)));
    };
    if (belongs) {
        refill(QStringLiteral("Job"), m->mnuReopen, "actFileReopen");
        if (HasFeature(swTemplateEdit))
            refill(QStringLiteral("Template"), m->mnuReopenTemplate, "actTempReopen");
    }
    m->SetJobFullFileName(QString());
    // A file named on the command line goes before the job that was open last time.
    if (CommandLineFileToOpen().isEmpty() && belongs) {
        // Only an existing file by its full path: a stored text never acts
        // as a switch.
        const QString job = ReadRegString(0, CurrentFilesKey(), QStringLiteral("Job"));
        // The job takes the route of a command-line argument, so the check of
        // CommandLineFileToOpen() below can find it and post the opening for either source.
        if (QFileInfo(job).isAbsolute() && QFileInfo(job).isFile())
            ProcessCommandLine({job});
        m->SetTemplateFullFileName(ReadRegString(0, CurrentFilesKey(), QStringLiteral("Template")));
    }
    if (!CommandLineFileToOpen().isEmpty())
        m->PostFileOpenMessage();
    return true;
}

// Stores only the flag; the file lists and the current names that loading reads are not written
// here.
bool SaveFileInfoSettings()
{
    writeFlag(kFiles, QStringLiteral("SaveFileInfo"), AppOptions().SaveFileInfo);
    return true;
}

// The lambdas drop the bool results, so a failed load or save is not reported through the main
// window's hooks. The update command gets the two functions themselves.
void InstallAppSettings()
{
    TMainHooks& h = MainHooks();
    h.LoadDesktopSettings = [] { LoadDesktopSettings(); };
    h.LoadGeneralSettings = [] { LoadAppSettings(); };
    h.LoadFileSettings = [] { LoadFileInfoSettings(); };
    h.SaveDesktopSettings = [] { SaveDesktopSettings(); };
    h.SaveGeneralSettings = [] { SaveAppSettings(); };
    h.SaveFileSettings = [] { SaveFileInfoSettings(); };
    // The update command that changes a setting saves before and reloads
    // after, so that its change takes effect at once.
    SetAppSettingsHooks({&SaveAppSettings, &LoadAppSettings});
}
