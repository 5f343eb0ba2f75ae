/*
 * Runs one dialog that serves as the options, print options and colour options window, and keeps
 * its answers in three places: the stored settings, the open job and the program-wide thermal
 * options. The constructor builds the panels once; SetOptMode picks the mode and LayoutPanels
 * shows the panels that fit the mode, the features and the job. A print run calls SetUpPrintRun,
 * then ShowForThermalRun, then PrintRunOptions. FormShow loads the controls at a showing, and
 * btnOKClick stores them. FInShow and bSettingColour mark changes made by code, so that the
 * control handlers don't take them for the user's.
 */
#include "printing/ui/FormOptions.h"

#include "barcodes/BarData2D.h"
#include "barcodes/classECC200DataMatrix.h"
#include "barcodes/ui/frmDataMatrixWhiteOptions.h"
#include "document/BarCodeField.h"
#include "document/DocumentHooks.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "foundation/ui/OnOff.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "printing/ui/Calibrate.h"
#include "printing/ui/ImageView.h"
#include "printing/PrintShellHooks.h"
#include "printing/PrinterIDThread.h"
#include "printing/PrintRunOptions.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/PrintServices.h"
#include "printing/options/ThermalOptions.h"
#include "foundation/ui/DialogButtons.h"
#include "foundation/ui/VideoViewer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QIcon>
#include <QPolygon>
#include <QMouseEvent>
#include <QPainter>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QGuiApplication>

#include <optional>
#include <utility>

namespace {

const QString kOptKey = QStringLiteral("settings\\Options");
// A cut frequency with this value means "End of run only" rather than a number of labels. It lies
// far above the spin box's upper limit of 9999, so a typed count can't be mistaken for it.
constexpr int32_t kEndOfRunOnly = 16777215;
// The window made last: the constructor sets it and the destructor clears it. It stays null until
// a window is made, so code that can do without the window tests it first.
TFormOptions* g_formOptions = nullptr;
// Set once by InstallOptionsWindow. From then on the hooks find the window through OptionsWindow,
// and neither constructor nor destructor touches them.
bool g_optionsInstalled = false;
std::function<void(TFormOptions&)> g_optionsMade;

QString optRead(const QString& name, const QString& def) { return PrintServices().ReadString(kOptKey, name, def); }
// Switches are stored as the texts "1" and "0"; the readers turn them back with toInt() != 0, so a
// text that is no number counts as off.
void optWrite(const QString& name, bool on)
{
    PrintServices().WriteString(kOptKey, name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool feature(int n) { return PrintServices().HasFeature(n); }

const QString kColourKey = QStringLiteral("ColourData");
// The number of custom colour slots in QColorDialog. Reading stops at this count and btnOKClick
// writes exactly this many.
constexpr int kCustomColours = 16;

// The open job, unless the main window edits a template.
TJobSet* optionsJob()
{
    // The whole chain of tests is the condition of the ?: operator. Null is an ordinary answer
    // here, and callers then leave the job alone and use the settings only. Code that just needs
    // to read the printer kind or the template asks CurrentJob instead.
    TJobSet* job = CurrentJob();
    return job && job->TemplateExists() && !DocumentHooks().TemplateMode() ? job : nullptr;
}

// Our own small picture for the printer hint buttons: a framed landscape.
QIcon hintIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(220, 235, 250));
    p.drawRect(1, 2, 13, 11);
    p.setBrush(QColor(70, 140, 70));
    p.drawPolygon(QPolygon({QPoint(2, 12), QPoint(6, 7), QPoint(9, 10), QPoint(11, 8), QPoint(14, 12)}));
    p.setBrush(QColor(240, 200, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(11, 5), 2, 2);
    // Painting has to end before the pixmap is handed to the icon, since a pixmap should not be
    // copied while a painter is active on it.
    p.end();
    return QIcon(pm);
}

QGroupBox* group(QWidget* parent, QVBoxLayout* into, const char* name, const QString& title = QString())
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    // The group gets a vertical layout at once. check adds to it and row casts it to QVBoxLayout,
    // so a group with another kind of layout would break row.
    new QVBoxLayout(g);
    into->addWidget(g);
    return g;
}

QCheckBox* check(QGroupBox* g, const QString& caption, bool on = false)
{
    auto* c = new QCheckBox(caption, g);
    c->setChecked(on);
    g->layout()->addWidget(c);
    return c;
}

// A button that plays a tutorial video; the caller places it.
plat::Button* videoButton(QGroupBox* g, const QString& video)
{
    auto* b = new plat::Button(QStringLiteral("Video"), g);
    b->setToolTip(QStringLiteral("Play the tutorial video"));
    // The video name is captured by value because the button outlives this call. Without a
    // PlayVideo hook a click does nothing.
    QObject::connect(b, &QPushButton::clicked, g, [video] {
        if (PrintShellHooks().PlayVideo)
            PrintShellHooks().PlayVideo(video);
    });
    return b;
}

QHBoxLayout* row(QGroupBox* g)
{
    auto* r = new QHBoxLayout;
    // The cast holds only for boxes made by group, which gives them a QVBoxLayout. Adding the row
    // hands its ownership to that layout.
    static_cast<QVBoxLayout*>(g->layout())->addLayout(r);
    return r;
}

// What a window reads from the settings at its making.
struct TOptionsSettings {
    bool ListDown = false;
    // Types 3 to 7 are fixed colour pairs and 0 is resistor coding. Types 1 and 2 depend on the
    // job: fixed black and white pairs for a thermal job, the user's own picked colours otherwise.
    // SetColourType holds the mapping.
    int ColourType = 3;
    plat::Color ForeColour = plat::clBlack, BackColour = plat::clYellow;
    bool ColourEnabled = false;
    // The index in selColourMode: 0 for resistor coding, 1 for a custom fixed colour.
    int ColourMode = 1;
    bool CustomColoursSet = false; // the colour dialog has them already
};

// Needs no window, so it can run at program start. Missing values get the defaults given here; a
// stored text that is no number reads as 0.
TOptionsSettings readOptionsSettings()
{
    TOptionsSettings s;
    s.ListDown = optRead(QStringLiteral("ThermalLabelsDown"), QStringLiteral("0")).toInt() != 0;
    const auto colourRead = [](const QString& name, const QString& def) {
        return PrintServices().ReadString(kColourKey, name, def);
    };
    s.ColourType = colourRead(QStringLiteral("ColourType"), QStringLiteral("3")).toInt();
    // Colours are stored as unsigned decimal numbers, the form btnOKClick writes, hence the cast
    // for the default and toUInt for the result.
    s.ForeColour = plat::Color(colourRead(QStringLiteral("ColourFG"), QString::number(uint32_t(plat::clBlack))).toUInt());
    // Black on yellow for page printers, black on white for thermal labels.
    const bool thermalJob = CurrentJob() && CurrentJob()->GetThermal();
    s.BackColour = plat::Color(
        colourRead(QStringLiteral("ColourBG"), QString::number(uint32_t(thermalJob ? plat::clWhite : plat::clYellow))).toUInt());
    s.ColourEnabled = colourRead(QStringLiteral("ColourEnabled"), QStringLiteral("0")).toInt() != 0;
    // Clamped because the value becomes a combo box index with just two entries: a stored 5 gives
    // 1 and a stored -2 gives 0.
    s.ColourMode = std::clamp(colourRead(QStringLiteral("ColourMode"), QStringLiteral("1")).toInt(), 0, 1);
    return s;
}

// QColorDialog keeps its custom colours for the whole application, so setting them once serves
// later dialogs too. With fewer than 16 stored, the remaining slots keep what they have.
void setCustomColours()
{
    QStringList custom;
    ReadRegStrings(0, kColourKey, QStringLiteral("CustomColour"), custom);
    for (int i = 0; i < std::min(kCustomColours, int(custom.size())); ++i)
        QColorDialog::setCustomColor(i, plat::ToQColor(plat::Color(custom[i].toUInt())));
}

// Read at the program's start for its first window, made later.
std::optional<TOptionsSettings> g_startSettings;

} // namespace

// Returns the window if there is one and never makes it. Use OptionsWindow where the window is
// needed.
TFormOptions* FormOptions() { return g_formOptions; }

// Makes the window on first use, but only after InstallOptionsWindow; before that the answer can
// be null. The constructor itself stores the pointer in g_formOptions, so inside g_optionsMade
// FormOptions already returns the new window. It has no parent to delete it.
TFormOptions* OptionsWindow()
{
    if (!g_formOptions && g_optionsInstalled) {
        auto* w = new TFormOptions;
        if (g_optionsMade)
            g_optionsMade(*w);
    }
    return g_formOptions;
}

// Prepares the window without making it. The settings are read now and wait in g_startSettings for
// the first constructor, while the hooks set here create the window when one of them is first
// called.
void InstallOptionsWindow(std::function<void(TFormOptions&)> onMade)
{
    g_optionsInstalled = true;
    g_optionsMade = std::move(onMade);
    g_startSettings = readOptionsSettings();
    setCustomColours();
    // Tells the constructor that the custom colours are loaded, so it doesn't read them again and
    // overwrite what the colour dialog has gathered since.
    g_startSettings->CustomColoursSet = true;
    OptionsWindowPort() = [](const QString& port) { return OptionsWindow()->TakeFoundPort(port); };
    TDocumentHooks& d = DocumentHooks();
    // The hook speaks of "across" while the window stores "down", hence the negation.
    d.SetLabelOrder = [](bool across) { OptionsWindow()->SetListDown(!across); };
    d.TakeJobColourType = [] { OptionsWindow()->GetJobColourType(); };
}

// Can be asked without making the window: the feature wins, then the box of an existing window,
// then the stored setting.
bool OptionsAllLines()
{
    if (feature(featAllLines))
        return true;
    return g_formOptions ? g_formOptions->cbxAllLines->isChecked() : optRead(QStringLiteral("AllLines"), QStringLiteral("0")).toInt() != 0;
}

// Builds all panels once, whatever the mode; later only their visibility changes. The order inside
// matters: widgets first, then the stored settings, then SetOptMode, because LayoutPanels touches
// nearly all of the widgets made here.
TFormOptions::TFormOptions(QWidget* parent) : TBaseForm(parent)
{
    g_formOptions = this;
    // Without installation this window serves the port hook itself. The lambda holds this, so the
    // destructor has to take it away again.
    if (!g_optionsInstalled)
        OptionsWindowPort() = [this](const QString& port) { return TakeFoundPort(port); };
    setObjectName(QStringLiteral("FormOptions"));
    auto* outer = new QVBoxLayout(this);
    lblHeader = new QLabel(this);
    QFont hf = lblHeader->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    lblHeader->setFont(hf);
    outer->addWidget(lblHeader);
    // The panels scroll where the mode shows more than a laptop screen holds
    // (LayoutPanels sizes the view); the header and the buttons stay put.
    scrollPanels = new QScrollArea(this);
    scrollPanels->setObjectName(QStringLiteral("scrollPanels"));
    scrollPanels->setFrameShape(QFrame::NoFrame);
    scrollPanels->setWidgetResizable(true);
    scrollPanels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body gets no parent here; setWidget gives it to the scroll area, which then owns it.
    auto* body = new QWidget;
    auto* panels = new QVBoxLayout(body);
    panels->setContentsMargins(0, 0, 0, 0);
    scrollPanels->setWidget(body);
    outer->addWidget(scrollPanels, 1);

    pnlSave = group(body, panels, "pnlSave", QStringLiteral("Save, Editor"));
    cbxSaveDesktop = check(pnlSave, QStringLiteral("Save desktop"), true);
    cbxSaveSettings = check(pnlSave, QStringLiteral("Save settings"), true);
    cbxSaveFileInfo = check(pnlSave, QStringLiteral("Save file info (e.g. reopen list)"), true);
    cbxResetPage = check(pnlSave, QStringLiteral("Reset page on page change"), true);
    cbxDeleteUnused = check(pnlSave, QStringLiteral("Delete unused label definitions"), true);
    cbxAutoCreate = check(pnlSave, QStringLiteral("Auto create labels on new job"), true);

    pnlUnits = group(body, panels, "pnlUnits", QStringLiteral("Units"));
    {
        auto* r = row(pnlUnits);
        rbInches = new QRadioButton(QStringLiteral("&Inches"), pnlUnits);
        rbMillimeters = new QRadioButton(QStringLiteral("&Millimeters"), pnlUnits);
        r->addWidget(rbInches);
        r->addWidget(rbMillimeters);
        r->addStretch();
    }

    pnlTweaks = group(body, panels, "pnlTweaks", QStringLiteral("Characters"));
    cbxUnderline6 = check(pnlTweaks, QStringLiteral("Underline &6s"));
    cbxUnderline8 = check(pnlTweaks, QStringLiteral("Underline &8s"));
    cbxUnderline9 = check(pnlTweaks, QStringLiteral("Underline &9s"));
    cbxSubZero = check(pnlTweaks, QStringLiteral("Substitute &0 with \u00D8"));
    for (QCheckBox* c : {cbxUnderline6, cbxUnderline8, cbxUnderline9, cbxSubZero})
        connect(c, &QCheckBox::clicked, this, [this] { storeCharacters(); });
    // The video button is made as a child of the group but not placed, so it still has to be added
    // to the layout.
    btnUnderlineVideo = videoButton(pnlTweaks, QStringLiteral("Underline.mp4"));
    pnlTweaks->layout()->addWidget(btnUnderlineVideo);
    {
        auto* all = new plat::Button(QStringLiteral("Set/Unset all"), pnlTweaks);
        pnlTweaks->layout()->addWidget(all);
        connect(all, &QPushButton::clicked, this, [this] {
            // The first box decides for all four: if "6" is off they all go on, and if it is on
            // they all go off, whatever the other three showed.
            const bool on = !cbxUnderline6->isChecked();
            for (QCheckBox* c : {cbxUnderline6, cbxUnderline8, cbxUnderline9, cbxSubZero})
                c->setChecked(on);
            // setChecked does not emit clicked, so the boxes changed above store nothing
            // themselves. One call here stores all four and redraws once.
            storeCharacters();
        });
    }

    pnlPrintLines = group(body, panels, "pnlPrintLines", QStringLiteral("Print lines"));
    cbxAllLines = check(pnlPrintLines, QStringLiteral("Print all lines to the end of the last page"));
    // clicked comes only from the user, so setting the box in FormShow or SetAllLines does not
    // come back here.
    connect(cbxAllLines, &QCheckBox::clicked, this, [this](bool on) { SetAllLines(on); });
    cbxShowLines = check(pnlPrintLines, QStringLiteral("&Show and Print Lines"));
    connect(cbxShowLines, &QCheckBox::clicked, this, [](bool on) {
        if (PrintShellHooks().SetShowLines)
            PrintShellHooks().SetShowLines(on);
    });

    pnlPageInfo = group(body, panels, "pnlPageInfo", QStringLiteral("Page info"));
    cbxPageInfo = check(pnlPageInfo, QStringLiteral("&Print page number and date at top of label sheet"));

    pnlCustomSplit = group(body, panels, "pnlCustomSplit", QStringLiteral("Custom split"));
    cbxCustomSplit = check(pnlCustomSplit, QStringLiteral("Add custom split button for all label types in Vuzer Ovodirod"));
    // Takes effect at the click, not at OK: the feature is switched for the running program and
    // the setting is kept for the next start.
    connect(cbxCustomSplit, &QCheckBox::clicked, this, [](bool on) {
        PrintServices().SetFeature(featCustomSplit, on);
        optWrite(QStringLiteral("ForceCustomSplits"), on);
    });

    pnlBackground = group(body, panels, "pnlBackground", QString());
    {
        auto* r = row(pnlBackground);
        r->addWidget(new QLabel(QStringLiteral("Background KVR-3 thermal printer detection:"), pnlBackground));
        selPrinterLocate = new QComboBox(pnlBackground);
        selPrinterLocate->addItems({QStringLiteral("On"), QStringLiteral("Off")});
        r->addWidget(selPrinterLocate);
        // Unlike clicked, currentIndexChanged also fires when code sets the index. The FInShow
        // test keeps FormShow from writing back what it has just read. Entry 0 is "On", so index 0
        // is stored as "1".
        connect(selPrinterLocate, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (!FInShow)
                optWrite(QStringLiteral("PrinterAutoLocate"), i == 0);
        });
    }

    pnlReset = group(body, panels, "pnlReset", QString());
    btnResetNever = new plat::Button(QStringLiteral("Reset all 'Never show again' switches"), pnlReset);
    pnlReset->layout()->addWidget(btnResetNever);
    connect(btnResetNever, &QPushButton::clicked, this, [] {
        const int n = ResetNeverAskAgain();
        PrintServices().ShowInfo(n == 0 ? QStringLiteral("No 'Never show again' switches were in use")
                                        : QString::number(n) + QStringLiteral(" 'Never show again' switches removed"),
                                 QString(), QStringLiteral("Options"));
    });

    pnlDataMatrix = group(body, panels, "pnlDataMatrix", QString());
    {
        auto* r = row(pnlDataMatrix);
        lblDataMatrix = new QLabel(QStringLiteral("Data Matrix: "), pnlDataMatrix);
        btnDataMatrix = new plat::Button(QStringLiteral("Data Matrix Print Options\u2026"), pnlDataMatrix);
        btnDataMatrix->setMinimumWidth(btnDataMatrix->fontMetrics().horizontalAdvance(btnDataMatrix->text()) + 24);
        r->addWidget(lblDataMatrix, 1);
        r->addWidget(btnDataMatrix);
        // When the edit is refused nothing is saved. Otherwise the new defaults are stored and
        // shown first, and only then is the user asked whether the open job's codes should take
        // them, because ChangeAllDataMatrix reads those defaults.
        connect(btnDataMatrix, &QPushButton::clicked, this, [this] {
            if (!EditDatamatrixWhitespace(this, DatamatrixWhitespaceDefaults(), true))
                return;
            DatamatrixWhitespaceDefaults().SaveDefaults();
            lblDataMatrix->setText(QStringLiteral("Data Matrix: ") + DatamatrixWhitespaceDefaults().Summary());
            ChangeAllDataMatrix();
        });
    }

    pnlCalibrate = group(body, panels, "pnlCalibrate", QString());
    btnCalibrate = new plat::Button(QStringLiteral("&Calibrate Printer"), pnlCalibrate);
    pnlCalibrate->layout()->addWidget(btnCalibrate);
    // A calibration ended with OK also ends this window with OK. The result is set directly, so
    // the checks in btnOKClick do not run on this path.
    connect(btnCalibrate, &QPushButton::clicked, this, [this] {
        TfrmCalibrate calibrate(this);
        if (calibrate.ShowModal() == plat::mrOk)
            SetModalResult(plat::mrOk);
    });

    pnlColour = group(body, panels, "pnlColour", QStringLiteral("Colour"));
    {
        auto* r = row(pnlColour);
        cbxColourCode = new QCheckBox(QStringLiteral("Enab&le"), pnlColour);
        selColourMode = new QComboBox(pnlColour);
        selColourMode->addItems({QStringLiteral("Resistor colour coding"), QStringLiteral("Custom fixed colour")});
        btnPick = new plat::Button(QStringLiteral("&Pick"), pnlColour);
        auto* menu = new QMenu(btnPick);
        const char* schemes[] = {"Select text colour", "Select background colour", "Black on yellow", "White on red",
                                 "White on blue",      "Black on red",             "Black on blue"};
        // The menu position plus one is the scheme number, so the order of the captions is fixed:
        // "White on red" stands at index 3, calls PickScheme(4), and SetColourType(4) gives white
        // on red.
        for (int i = 0; i < 7; ++i)
            menu->addAction(QString::fromLatin1(schemes[i]), this, [this, i] { PickScheme(i + 1); });
        btnPick->setMenu(menu);
        lblColourSample = new QLabel(QStringLiteral("123"), pnlColour);
        // Needed for the sample to paint the background colour that SetColourType puts into its
        // palette.
        lblColourSample->setAutoFillBackground(true);
        lblColourSample->setMinimumWidth(48);
        lblColourSample->setAlignment(Qt::AlignCenter);
        r->addWidget(cbxColourCode);
        r->addWidget(selColourMode);
        r->addWidget(btnPick);
        r->addWidget(lblColourSample);
        btnColourVideo = videoButton(pnlColour, QStringLiteral("QZ_B.R.F._Colours.mp4"));
        r->addWidget(btnColourVideo);
        r->addStretch();
        connect(cbxColourCode, &QCheckBox::clicked, this, [this] { colourChanged(); });
        // This also fires when code changes the index, so colourChanged itself checks FInShow and
        // bSettingColour before it touches the job.
        connect(selColourMode, &QComboBox::currentIndexChanged, this, [this] { colourChanged(); });
    }

    pnlListOrder = group(body, panels, "pnlListOrder", QStringLiteral("List order"));
    {
        selOrder = new TOnOff(pnlListOrder);
        selOrder->setObjectName(QStringLiteral("selOrder"));
        selOrder->SetOffPrompt(QStringLiteral("Across"));
        selOrder->SetOnPrompt(QStringLiteral("Along"));
        selOrder->setFixedSize(ScaleForDpi(180), ScaleForDpi(30));
        selOrder->Arrange(true);
        pnlListOrder->layout()->addWidget(selOrder);
        // Runs at each change of the switch, also one made by code, so FormShow and SetListDown
        // raise FInShow around theirs. The job is marked altered only when its value really
        // differs; the stored default waits for btnOKClick.
        selOrder->OnChange = [this](QObject*) {
            if (FInShow)
                return;
            if (TJobSet* job = optionsJob(); job && job->JobInfo->FListDown != selOrder->Checked()) {
                job->JobInfo->FListDown = selOrder->Checked();
                job->SetAltered(true);
            }
            if (PrintShellHooks().RedrawMain)
                PrintShellHooks().RedrawMain();
        };
    }

    pnlPages = group(body, panels, "pnlPages", QStringLiteral("Pages"));
    {
        auto* r = row(pnlPages);
        edCopies = new QLineEdit(QStringLiteral("1"), pnlPages);
        edStartPage = new QLineEdit(QStringLiteral("1"), pnlPages);
        edEndPage = new QLineEdit(QStringLiteral("1"), pnlPages);
        // The tag of a page edit is its upper limit, enforced by digitsOnly: at most 99 copies,
        // and page 1 only until SetUpPrintRun sets the real page count.
        plat::SetTag(edCopies, 99);
        plat::SetTag(edStartPage, 1);
        plat::SetTag(edEndPage, 1);
        for (auto [caption, ed] : {std::pair{"Copies:", edCopies}, {"Start page:", edStartPage}, {"End page:", edEndPage}}) {
            r->addWidget(new QLabel(QString::fromLatin1(caption), pnlPages));
            ed->setMaximumWidth(60);
            r->addWidget(ed);
            digitsOnly(ed);
        }
        r->addStretch();
    }
    // Never shown: the box only carries the state of whether this run goes to a thermal printer.
    // SetUpPrintRun and SetNoThermalRun set it; LayoutPanels, FormShow, PrintRunOptions and
    // btnOKClick read it.
    cbxThermalDriver = new QCheckBox(QStringLiteral("&Use built-in thermal drivers"), this);
    cbxThermalDriver->hide();

    pnlThermal = group(body, panels, "pnlThermal", QStringLiteral("Thermal printer"));
    {
        auto* r = row(pnlThermal);
        lblCLPModel = new QLabel(QStringLiteral("Thermal printer type"), pnlThermal);
        r->addWidget(lblCLPModel);
        selCLPModel = new QComboBox(pnlThermal);
        selCLPModel->addItems({QStringLiteral("KVR-3/200"), QStringLiteral("KVR-3/300")});
        // Set before the handler below is connected. The position of the entries matters, since
        // ChosenPrinterType turns index plus one into the printer type.
        selCLPModel->setCurrentIndex(1);
        r->addWidget(selCLPModel);
        r->addStretch();
        // Putting the index back to 1 fires the signal again, but that second pass fails the test
        // i != 1 and ends there.
        connect(selCLPModel, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i != 1 && !feature(featLOWERDPI))
                selCLPModel->setCurrentIndex(1); // only the 300 dpi printer without the switch
        });
        auto* p = row(pnlThermal);
        auto* portLabel = new QLabel(QStringLiteral("&Printer port"), pnlThermal);
        cboThermConnect = new QComboBox(pnlThermal);
        portLabel->setBuddy(cboThermConnect);
        lblPortWarning = new QLabel(QStringLiteral("\u26A0"), pnlThermal);
        btnFindPort = new plat::Button(QStringLiteral("&Find Printer Port"), pnlThermal);
        p->addWidget(portLabel);
        p->addWidget(cboThermConnect, 1);
        p->addWidget(lblPortWarning);
        p->addWidget(btnFindPort);
        connect(cboThermConnect, &QComboBox::currentIndexChanged, this, [this] { refreshPortWarning(); });
        connect(btnFindPort, &QPushButton::clicked, this, [this] { FindPrinterPort(); });
        auto* d = row(pnlThermal);
        auto* darknessLabel = new QLabel(QStringLiteral("Dar&kness:"), pnlThermal);
        d->addWidget(darknessLabel);
        tbDarkness = new QSlider(Qt::Horizontal, pnlThermal);
        darknessLabel->setBuddy(tbDarkness); // Alt+K reaches the slider
        // The same 0 to 30 is checked for typed values below and used by refreshDarkness and
        // ResetDarkness; change them together.
        tbDarkness->setRange(0, 30);
        edDarkness = new QLineEdit(pnlThermal);
        edDarkness->setMaximumWidth(40);
        edDarkness->setAutoFillBackground(true);
        btnDarknessReset = new plat::Button(QStringLiteral("&Reset"), pnlThermal);
        // A "D" on red: the template prints with double heat.
        lblDoubleHeat = new QLabel(QStringLiteral("D"), pnlThermal);
        lblDoubleHeat->setObjectName(QStringLiteral("lblDoubleHeat"));
        lblDoubleHeat->setStyleSheet(QStringLiteral("QLabel { background: red; color: white; font-weight: bold; padding: 0 4px; }"));
        lblDoubleHeat->setToolTip(QStringLiteral("This template prints with double heat"));
        d->addWidget(tbDarkness, 1);
        d->addWidget(edDarkness);
        d->addWidget(btnDarknessReset);
        d->addWidget(lblDoubleHeat);
        connect(btnDarknessReset, &QPushButton::clicked, this, [this] { tbDarkness->setValue(ResetDarkness()); });
        edDarkness->installEventFilter(this);
        // Moving the slider with Ctrl held sends it to 0. setValue(0) fires this handler again,
        // where the test for a value other than 0 stops the recursion.
        connect(tbDarkness, &QSlider::valueChanged, this, [this] {
            if (QApplication::keyboardModifiers() & Qt::ControlModifier && tbDarkness->value() != 0)
                tbDarkness->setValue(0);
            refreshDarkness();
        });
        // The slider holds the real value and the edit only mirrors it. A text such as "abc" or
        // "31" beeps and is replaced by the slider's value; "12" moves the slider, whose handler
        // then updates the edit.
        connect(edDarkness, &QLineEdit::editingFinished, this, [this] {
            bool ok = false;
            const int v = edDarkness->text().toInt(&ok);
            if (!ok || v < 0 || v > 30) {
                QApplication::beep();
                refreshDarkness();
                return;
            }
            tbDarkness->setValue(v);
        });
        auto* s = row(pnlThermal);
        s->addWidget(new QLabel(QStringLiteral("Speed:"), pnlThermal));
        rbSpeedStandard = new QRadioButton(QStringLiteral("&Standard"), pnlThermal);
        rbSpeedMedium = new QRadioButton(QStringLiteral("&Medium"), pnlThermal);
        rbSpeedFast = new QRadioButton(QStringLiteral("&Fast"), pnlThermal);
        for (QRadioButton* b : {rbSpeedStandard, rbSpeedMedium, rbSpeedFast})
            s->addWidget(b);
        s->addStretch();
        for (QRadioButton* b : {rbSpeedMedium, rbSpeedFast})
            connect(b, &QRadioButton::clicked, this, [this] {
                if (!FInShow)
                    PrintServices().ShowInfo(
                        QStringLiteral("Increasing the speed of printing could affect print quality. You may need to "
                                       "increase the darkness setting accordingly.\r\n\r\nWe suggest you print one or "
                                       "two labels first."),
                        QStringLiteral("Important Note"), windowTitle());
            });
        auto* c = row(pnlThermal);
        cbxCutter = new QCheckBox(QStringLiteral("Cutter"), pnlThermal);
        rbCutEvery = new QRadioButton(QStringLiteral("Cut every"), pnlThermal);
        rbEndOfRun = new QRadioButton(QStringLiteral("End of run only"), pnlThermal);
        edCutCount = new QSpinBox(pnlThermal);
        edCutCount->setRange(1, 9999);
        edCutPos = new QSpinBox(pnlThermal);
        edCutPos->setRange(-5, 9999);
        edCutPos->setValue(140);
        rbCutEvery->setChecked(true);
        auto* cutPosLabel = new QLabel(QStringLiteral("Cutter &fine tune"), pnlThermal);
        cutPosLabel->setBuddy(edCutPos);
        for (QWidget* w : std::initializer_list<QWidget*>{cbxCutter, rbCutEvery, edCutCount, new QLabel(QStringLiteral("labels"), pnlThermal),
                                                          rbEndOfRun, cutPosLabel, edCutPos})
            c->addWidget(w);
        c->addStretch();
        cbxRollBack = check(pnlThermal, QStringLiteral("Perform rollback before print runs"));
        // Applies at the click, without waiting for OK: the choice is stored under the template's
        // file name, so it belongs to that template, and is also set in the program's current
        // options.
        connect(cbxRollBack, &QCheckBox::clicked, this, [this](bool on) {
            PrintServices().WriteString(QStringLiteral("settings\\RollBackOverride"), PrintServices().TemplateFileName(),
                                        on ? QStringLiteral("1") : QStringLiteral("0"));
            ThermOpts().SetRollBack(on);
        });
        cbxDoubleSided = check(pnlThermal, QStringLiteral("Print this job double sided using 2  printers"));
        // A second printer is searched for only when the box is switched on and no second port is
        // known yet. The port chosen for the first printer is passed along.
        connect(cbxDoubleSided, &QCheckBox::clicked, this, [this](bool on) {
            if (on && PrintServices().SecondPort().isEmpty()) {
                TPrinterIDThread finder;
                finder.FindSecondPrinter(cboThermConnect->currentText());
            }
        });
        // Fills the row and button members through its reference parameters, so that refreshHints
        // can show or hide them later. The returned layout lets the caller put more widgets
        // between the caption and the button.
        auto hintRow = [this](const QString& caption, QWidget*& row, plat::Button*& button) {
            row = new QWidget(pnlThermal);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(new QLabel(caption, row));
            button = new plat::Button(QStringLiteral("View"), row);
            button->setIcon(hintIcon());
            h->addWidget(button);
            h->addStretch();
            pnlThermal->layout()->addWidget(row);
            return h;
        };
        QHBoxLayout* dials = hintRow(QStringLiteral("Printer dials"), pnlDials, btnDials);
        lblDialH = new QLabel(pnlDials);
        lblDialV = new QLabel(pnlDials);
        // Position 0 is the caption, so the two dial labels go to 1 and 2 and the View button
        // moves behind them.
        dials->insertWidget(1, lblDialH);
        dials->insertWidget(2, lblDialV);
        hintRow(QStringLiteral("Guidance system"), pnlGuide, btnGuide);
        hintRow(QStringLiteral("Ribbon"), pnlRibbon, btnRibbon);
        hintRow(QStringLiteral("Sensor positions"), pnlSensor, btnSensor);
        // Takes pointers to members rather than the strings, so that the picture and video are
        // read at the click, from the template of the job open at that moment.
        auto hint = [this](plat::Button* b, QString TTemplateSet::*picture, QString TTemplateSet::*video) {
            connect(b, &QPushButton::clicked, this, [this, picture, video] {
                if (TJobSet* job = CurrentJob(); job && job->TemplateSet)
                    ShowHint(job->TemplateSet->*picture, job->TemplateSet->*video);
            });
        };
        hint(btnDials, &TTemplateSet::FDialsImage, &TTemplateSet::FDialsVideo);
        hint(btnGuide, &TTemplateSet::FGuideImage, &TTemplateSet::FGuideVideo);
        hint(btnRibbon, &TTemplateSet::FRibbonImage, &TTemplateSet::FRibbonVideo);
        hint(btnSensor, &TTemplateSet::FSensorPositionImage, &TTemplateSet::FSensorPositionVideo);
        auto* note = new QLabel(QStringLiteral("IMPORTANT - Please ensure that any printers that will be used are "
                                               "switched on and connected to the PC before starting the software"),
                                pnlThermal);
        note->setWordWrap(true);
        pnlThermal->layout()->addWidget(note);
    }

    auto* buttons = new QHBoxLayout;
    // Both run the window's own handlers (btnOKClick, btnCancelClick);
    // Return presses OK, Escape Cancel.
    NewOkCancelButtons(this, btnOK, btnCancel,
                       {.okCaption = QStringLiteral("OK"), .cancelCaption = QStringLiteral("Cancel"), .okName = nullptr,
                        .cancelName = nullptr, .images = false, .okDefault = true, .okResult = false,
                        .cancelResult = false});
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    outer->addStretch();
    // The program's buttons answer their current size as their size hint;
    // in these layouts they get at least what their text needs, else the
    // layout squashes them to a line.
    for (plat::Button* b : findChildren<plat::Button*>())
        b->setMinimumSize(b->QPushButton::sizeHint());
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    lblColourSample->installEventFilter(this);

    // Kept as a replaceable function, which PickScheme calls. False means no colour was chosen and
    // leaves the caller's colour as it was.
    ColourDialog = [this](QColor& colour, const QString& title) {
        const QColor chosen = QColorDialog::getColor(colour, this, title);
        if (!chosen.isValid())
            return false;
        colour = chosen;
        return true;
    };

    // The settings read at program start are used up by the first window; exchange empties them,
    // so a window made later reads the store afresh. The result is copied out of the temporary,
    // not referred to.
    const TOptionsSettings settings = g_startSettings ? *std::exchange(g_startSettings, std::nullopt) : readOptionsSettings();
    FListDown = settings.ListDown;
    // The colour settings stand until a job brings its own.
    FColourType = settings.ColourType;
    FForeColour = settings.ForeColour;
    FBackColour = settings.BackColour;
    // The stored settings fill the boxes: no user change, so the open job
    // (made before this window, on first use) keeps its own colours.
    bSettingColour = true;
    cbxColourCode->setChecked(settings.ColourEnabled);
    selColourMode->setCurrentIndex(settings.ColourMode);
    bSettingColour = false;
    // Only for settings read just now; those from InstallOptionsWindow have already filled the
    // colour dialog.
    if (!settings.CustomColoursSet)
        setCustomColours();

    // Installed, the hooks reach whichever window is the program's.
    if (!g_optionsInstalled) {
        TDocumentHooks& d = DocumentHooks();
        d.SetLabelOrder = [this](bool across) { SetListDown(!across); };
        d.TakeJobColourType = [this] { GetJobColourType(); };
    }

    // Comes last because LayoutPanels needs the widgets and the settings above. Options is the
    // mode until a caller chooses another.
    SetOptMode(optOptions);
}

// Only the window that is currently the program's cleans up; one that was replaced by a newer
// window leaves the pointer and hooks to it.
TFormOptions::~TFormOptions()
{
    if (g_formOptions == this) {
        g_formOptions = nullptr;
        // The installed hooks hold no pointer to this window. They stay in place and make a new
        // window when next called.
        if (g_optionsInstalled)
            return;
        OptionsWindowPort() = nullptr;
        // The hooks set by the constructor hold this, so functions that do nothing take their
        // place before the window is gone.
        DocumentHooks().SetLabelOrder = [](bool) {};
        DocumentHooks().TakeJobColourType = [] {};
    }
}

// The list order can be chosen only when the template set has more than one user template and a
// position other than 0 is selected. Then either the template's own flag allows it or its part
// number starts with one of the listed families, in any letter case. With the list "AB, cd" the
// number "CD12" matches. A blank entry is skipped after trimming, because every text starts with
// the empty string and it would allow the choice for all.
bool TFormOptions::listOrderAllowed(const TJobSet* job) const
{
    const TTemplateSet* ts = job ? job->TemplateSet : nullptr;
    if (!ts || ts->NumofUTLS() <= 1 || !ts->UserTemplateListSet || ts->UserTemplateListSet->FPosition == 0)
        return false;
    if (ts->FListOrder)
        return true;
    // Stock families that always allow it ("Printers" "ListOrderFamilies").
    for (const QString& f : PrintServices().ReadString(QStringLiteral("Printers"), QStringLiteral("ListOrderFamilies"), QString())
                                .split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty() && ts->FQzPartNum.startsWith(f.trimmed(), Qt::CaseInsensitive))
            return true;
    return false;
}

bool TFormOptions::GetListDown() const { return selOrder->Checked(); }

// Makes the switch follow an order set elsewhere. The old FInShow is put back rather than cleared,
// so a call during FormShow does not end that guard too early.
void TFormOptions::SetListDown(bool down)
{
    const bool was = FInShow;
    FInShow = true; // the switch follows, the job is not changed
    selOrder->SetChecked(down);
    FInShow = was;
}

// Shows the hint rows the open template has something for, and hides them all when there is no job
// or template.
void TFormOptions::refreshHints()
{
    const TTemplateSet* ts = CurrentJob() ? CurrentJob()->TemplateSet : nullptr;
    const QString dials = ts ? ts->FDials : QString();
    // The dial text counts only when it has exactly three characters: the first is the horizontal
    // dial, the third the vertical one, and the middle one is not shown. "3/5" gives horizontal 3
    // and vertical 5.
    const bool dialsShown = dials.size() == 3;
    if (dialsShown) {
        lblDialH->setText(QStringLiteral("Horizontal Dial: ") + dials.at(0));
        lblDialV->setText(QStringLiteral("Vertical Dial: ") + dials.at(2));
    }
    // The row appears for dial values or for a picture, whichever exists; the labels and the
    // button are then shown separately, so a template with only a picture gets no stale numbers.
    pnlDials->setVisible(dialsShown || (ts && !ts->FDialsImage.isEmpty()));
    lblDialH->setVisible(dialsShown);
    lblDialV->setVisible(dialsShown);
    btnDials->setVisible(ts && !ts->FDialsImage.isEmpty());
    pnlGuide->setVisible(ts && !ts->FGuideImage.isEmpty());
    pnlRibbon->setVisible(ts && !ts->FRibbonImage.isEmpty());
    pnlSensor->setVisible(ts && !ts->FSensorPositionImage.isEmpty());
}

void TFormOptions::ShowHint(const QString& picture, const QString& video)
{
    TfrmImageView* view = frmImageView();
    if (!view)
        view = new TfrmImageView(this);
    // hideEvent compares this with itself to find out whether the pictures belong to this window,
    // so it has to be set before the view is shown.
    view->SetCallingFrm(this);
    view->FFadeSpeed = 2;
    view->SetImage(picture, std::make_shared<TAdImageData>(video, 0));
    // SetImage may leave the list empty; then nothing is shown.
    if (view->FImageList.isEmpty())
        return;
    // Puts the picture directly to the right of this window, frame included, with the same top.
    view->SetPosition(frameGeometry().right() + 1, y());
    view->show();
}

// These are the program's own options, not a copy: what is set through this reference applies at
// once, before and regardless of OK.
TThermalOptions& TFormOptions::ThermOpts() { return ProgramThermalOptions(); }

void TFormOptions::SetThermOpts(const TThermalOptions& options) { ThermOpts().Assign(options); }

// Keeps only digits and cuts the number to the edit's tag: with tag 99, "1a50" becomes "150" and
// then "99". The tag is read at each change, so a limit set later counts. An empty text stays
// empty, and a tag of 0 or less sets no limit.
void TFormOptions::digitsOnly(QLineEdit* ed)
{
    connect(ed, &QLineEdit::textChanged, this, [ed] {
        QString digits;
        for (QChar c : ed->text())
            if (c.isDigit())
                digits += c;
        const int max = plat::Tag(ed);
        if (max > 0 && digits.toLongLong() > max)
            digits = QString::number(max);
        // setText fires textChanged again. The second pass finds the text already in order and
        // stops, so this comparison is what ends the recursion.
        if (digits != ed->text())
            ed->setText(digits);
    });
}

// Changes mode, captions and panels but loads no values; FormShow does that when the window is
// shown.
void TFormOptions::SetOptMode(TOptMode mode)
{
    FOptMode = mode;
    const QString caption = mode == optOptions ? QStringLiteral("Options")
                            : mode == optPrint ? QStringLiteral("Print options")
                                               : QStringLiteral("Colour options");
    setWindowTitle(caption);
    lblHeader->setText(caption);
    LayoutPanels();
}

// The one place that decides what is visible, from the mode, the features, FThermalJob and the
// open job. Call it after changing one of these. btnOKClick uses the panels' visibility to decide
// what to store, so hiding a panel here also keeps its values from being saved.
void TFormOptions::LayoutPanels()
{
    const bool options = FOptMode == optOptions, print = FOptMode == optPrint;
    pnlSave->setVisible(options && !feature(featVuvizerod));
    pnlUnits->setVisible(options);
    pnlTweaks->setVisible(options && feature(featFineAdjust));
    cbxUnderline6->setVisible(!feature(featVuvizerod));
    cbxUnderline9->setVisible(!feature(featVuvizerod));
    pnlPrintLines->setVisible(options && !feature(featAllLines));
    pnlPageInfo->setVisible(options);
    pnlCustomSplit->setVisible(options);
    pnlBackground->setVisible(options && feature(featThermal));
    pnlReset->setVisible(options);
    pnlDataMatrix->setVisible(options);
    // Calibration and the colour mode choice are for page printers, so both go away for a thermal
    // job; the colour box then reads "Reverse Print".
    pnlCalibrate->setVisible(FOptMode != optColour && !FThermalJob);
    pnlColour->setVisible(!feature(featVuvizerod));
    pnlListOrder->setVisible(FOptMode != optColour && listOrderAllowed(optionsJob()));
    pnlPages->setVisible(print);
    edStartPage->setVisible(FShowPageRange);
    edEndPage->setVisible(FShowPageRange);
    pnlThermal->setVisible(print && cbxThermalDriver->isChecked());
    selCLPModel->setVisible(feature(featLOWERDPI));
    lblCLPModel->setVisible(feature(featLOWERDPI));
    cbxCutter->setVisible(feature(featCUTTER));
    for (QWidget* w : std::initializer_list<QWidget*>{rbCutEvery, rbEndOfRun, edCutCount, edCutPos})
        w->setVisible(feature(featCUTTER));
    cbxRollBack->setVisible(feature(featThermal));
    cbxDoubleSided->setVisible(feature(featThermal) && feature(featDSPRINT) && FThermalJob);
    cbxColourCode->setText(FThermalJob ? QStringLiteral("Reverse Print") : QStringLiteral("Colour"));
    selColourMode->setVisible(!FThermalJob);
    btnColourVideo->setVisible(!FThermalJob && FColourVideoExists);
    if (TJobSet* job = optionsJob(); job && job->TemplateSet)
        lblDoubleHeat->setVisible(job->TemplateSet->GetDoubleHeat());
    else
        lblDoubleHeat->setVisible(false);
    refreshHints();
    // The content has changed height, so the scroll view and the window are measured again.
    fitToScreen();
}

// Gives the scroll view the height of its content, or the room left on the screen if that is less.
// With 768 pixels available and 150 taken by header, buttons and frame, the room is 618: content
// of 400 gets 400 and no scroll bar, content of 900 gets 618 and a bar.
void TFormOptions::fitToScreen()
{
    QWidget* body = scrollPanels->widget();
    // Panels may just have been shown or hidden; activating the layout brings its size hints up to
    // date before they are read.
    body->layout()->activate();
    const QSize content = body->sizeHint().expandedTo(body->minimumSizeHint());
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const int available = s ? s->availableGeometry().height() : 768;
    // Room for the title bar and frame the window manager adds.
    const int chrome = lblHeader->sizeHint().height() + btnOK->sizeHint().height() + layout()->spacing() * 3 +
                       layout()->contentsMargins().top() + layout()->contentsMargins().bottom() + ScaleForDpi(40);
    // The lower limit keeps a usable strip of panels even on a very low screen.
    const int room = std::max(ScaleForDpi(200), available - chrome);
    const bool scrolls = content.height() > room;
    scrollPanels->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The bar's width is added to the minimum width, because horizontal scrolling is off and the
    // bar would otherwise cover the right edge of the panels.
    const int bar = scrolls ? scrollPanels->verticalScrollBar()->sizeHint().width() + ScaleForDpi(4) : 0;
    scrollPanels->setMinimumWidth(content.width() + bar + 2 * scrollPanels->frameWidth());
    scrollPanels->setFixedHeight(std::min(content.height(), room));
    adjustSize();
}

// FormShow runs first, so that the right panels are visible when the window is measured and
// placed.
void TFormOptions::DoShow()
{
    FormShow();
    TBaseForm::DoShow();
    // The base sets the window's font: the panels are measured again.
    fitToScreen();
    CentreOnOwner();
    // Centred vertically on the screen at this showing's own height: the
    // modes differ in height, and the options mode shown where the shorter
    // print mode stood put OK and Cancel below the screen's edge.
    const QRect area = plat::ScreenRect();
    const QRect frame = frameGeometry();
    // The frame's own top cancels out y(), which leaves the top of the screen area plus half the
    // free height: a window 600 high in an area of 1000 starts 200 below its top. If the window is
    // taller than the area, max gives 0 and the title bar stays reachable.
    move(x(), y() + area.top() + std::max(0, (area.height() - frame.height()) / 2) - frame.top());
}

// Loads the controls from the settings, the thermal options and the job. FInShow is up from start
// to end, so the handlers fired on the way write nothing to the job. FThermalJob is settled before
// SetColourType and LayoutPanels, which both depend on it.
void TFormOptions::FormShow()
{
    FInShow = true;
    // The open job says which printer it is for, whatever the window last
    // showed: the calibration and the colour controls depend on it.
    if (const TJobSet* job = CurrentJob(); job && job->TemplateSet)
        FThermalJob = feature(featThermal) && job->GetThermal();
    rbInches->setChecked(PrintUnitsInches());
    rbMillimeters->setChecked(!PrintUnitsInches());
    // A run that starts at page 1 is offered in full: the end page goes back to its tag, the
    // highest page. With a later start page the end page is left alone.
    if (FOptMode == optPrint && edStartPage->text().toInt() <= 1)
        edEndPage->setText(QString::number(plat::Tag(edEndPage)));
    if (FOptMode == optPrint && cbxThermalDriver->isChecked()) {
        const QString mainPort = PrintShellHooks().MainPort ? PrintShellHooks().MainPort() : QString();
        // The port list is built anew at each showing, so printers added since then appear. Ports
        // whose names begin with "wsd" or "ir" are not offered.
        cboThermConnect->clear();
        for (const QString& port : ThermalPortList())
            if (!port.startsWith(QLatin1String("wsd"), Qt::CaseInsensitive) &&
                !port.startsWith(QLatin1String("ir"), Qt::CaseInsensitive))
                cboThermConnect->addItem(port);
        // The main window's port goes first; the stored thermal port is used only when there is
        // none.
        SelectPort(mainPort.isEmpty() ? ThermOpts().Port : mainPort);
        const TThermalOptions& o = ThermOpts();
        selCLPModel->setCurrentIndex(feature(featLOWERDPI) && o.Device() == tptCitizen200 ? 0 : 1);
        cbxCutter->setChecked(o.Cutter());
        edCutPos->setValue(o.CutPos());
        if (o.CutFreq() == kEndOfRunOnly) {
            rbEndOfRun->setChecked(true);
            edCutCount->setValue(1);
        } else {
            rbCutEvery->setChecked(true);
            // A stored frequency below 1 is shown as 1, the lowest value the spin box takes.
            edCutCount->setValue(std::max(1, o.CutFreq()));
        }
        rbSpeedMedium->setChecked(o.Speed() == 3);
        rbSpeedFast->setChecked(o.Speed() == 4);
        rbSpeedStandard->setChecked(o.Speed() != 3 && o.Speed() != 4);
        // A stored darkness below 1 is treated as not set and replaced by the template's value or
        // the general default.
        tbDarkness->setValue(o.Darkness() < 1 ? ResetDarkness() : o.Darkness());
        cbxRollBack->setChecked(o.RollBack());
    }
    // The stored values are kept in members because a click on these boxes is saved at once;
    // btnCancelClick writes them back from here.
    FUnderline6 = optRead(QStringLiteral("Underline6"), QStringLiteral("0")).toInt() != 0;
    FUnderline8 = optRead(QStringLiteral("Underline8"), QStringLiteral("0")).toInt() != 0;
    FUnderline9 = optRead(QStringLiteral("Underline9"), QStringLiteral("0")).toInt() != 0;
    FSubZero = optRead(QStringLiteral("SubZero"), QStringLiteral("0")).toInt() != 0;
    cbxUnderline6->setChecked(FUnderline6);
    cbxUnderline8->setChecked(FUnderline8);
    cbxUnderline9->setChecked(FUnderline9);
    cbxSubZero->setChecked(FSubZero);
    cbxAllLines->setChecked(optRead(QStringLiteral("AllLines"), QStringLiteral("0")).toInt() != 0);
    cbxShowLines->setChecked(PrintShellHooks().ShowLinesChecked && PrintShellHooks().ShowLinesChecked());
    cbxCustomSplit->setChecked(optRead(QStringLiteral("ForceCustomSplits"), QStringLiteral("0")).toInt() != 0);
    selPrinterLocate->setCurrentIndex(optRead(QStringLiteral("PrinterAutoLocate"), QStringLiteral("1")).toInt() != 0 ? 0 : 1);
    // The window's own colours come first, so they hold if the job has none; GetJobColourType then
    // replaces them with the job's.
    SetColourType(FColourType);
    GetJobColourType();
    if (const TJobSet* job = optionsJob())
        selOrder->SetChecked(job->JobInfo->FListDown);
    else
        selOrder->SetChecked(FListDown);
    lblDataMatrix->setText(QStringLiteral("Data Matrix: ") + DatamatrixWhitespaceDefaults().Summary());
    refreshDarkness();
    refreshPortWarning();
    // Asked once a showing: the video may be a server's.
    FColourVideoExists = !FThermalJob && TfrmVideoViewer::VideoExists(QStringLiteral("QZ_B.R.F._Colours.mp4"));
    // Has to follow the lines above, since it reads FThermalJob and FColourVideoExists.
    LayoutPanels();
    FInShow = false;
}

// The port has to be in the list, compared as a whole but in any letter case. If it is missing,
// findText gives -1, which clears the selection, and the stored port is emptied too. TakeFoundPort
// differs in just that point.
void TFormOptions::SelectPort(const QString& port)
{
    const int i = cboThermConnect->findText(port, Qt::MatchFixedString);
    cboThermConnect->setCurrentIndex(i);
    ThermOpts().Port = i >= 0 ? port : QString();
    refreshPortWarning();
}

// The search's port holds even when the list does not offer it yet (the
// window was opened before the spooler listed the queue).
int TFormOptions::TakeFoundPort(const QString& port)
{
    // If the port is not listed the index is -1 and the box shows no selection. The stored port is
    // set all the same, and the caller can tell the case from the returned index.
    const int i = cboThermConnect->findText(port, Qt::MatchFixedString);
    cboThermConnect->setCurrentIndex(i);
    ThermOpts().Port = port;
    refreshPortWarning();
    return i;
}

// Shows the warning and the search button unless the chosen port is the main window's port. An
// empty choice counts as unknown, even when the main port is empty as well.
void TFormOptions::refreshPortWarning()
{
    // The queue's device decides, not its name: a queue on a found label
    // printer needs no search.
    const QString port = cboThermConnect->currentText();
    const bool known = !port.isEmpty() && port.compare(PrintShellHooks().MainPort ? PrintShellHooks().MainPort() : QString(),
                                                       Qt::CaseInsensitive) == 0;
    lblPortWarning->setVisible(!known);
    btnFindPort->setVisible(!known);
}

void TFormOptions::refreshDarkness()
{
    const int v = tbDarkness->value();
    edDarkness->setText(QString::number(v));
    // Shows the darkness as a grey background: 0 gives white (255) and 30 gives black (0). At 15
    // the grey is 128 and the text is still black; at 16 it is 119 and the text turns white, so it
    // stays readable.
    const int grey = 255 - v * 255 / 30;
    QPalette pal = edDarkness->palette();
    pal.setColor(QPalette::Base, QColor(grey, grey, grey));
    pal.setColor(QPalette::Text, grey > 127 ? Qt::black : Qt::white);
    edDarkness->setPalette(pal);
}

// Turns list index 0 or 1 into type 1 or 2. Without the lower resolution feature the list is
// hidden and the 300 dpi type is fixed.
int TFormOptions::ChosenPrinterType() const
{
    return feature(featLOWERDPI) ? selCLPModel->currentIndex() + 1 : int(tptCitizen300);
}

// Asks the user to get the printer ready, then searches for it. There are three ends: a found port
// is selected, a missing spooler is reported as such, and otherwise the user is told to check the
// printer.
void TFormOptions::FindPrinterPort()
{
    if (!PrintServices().ConfirmCustom(
            QStringLiteral("Please turn on the KVR-3 Thermal Printer, plug in the USB cable to a free USB port and make "
                           "sure that both the 'Power' and 'Print' lights are lit up on the front panel of the KVR-3 "
                           "Thermal Printer.\r\n\r\n(if the 'Print' light is NOT on, press the 'Stop' button on the "
                           "KVR-3 Thermal Printer to activate it)\r\n\r\nIMPORTANT: Please ensure that any other USB "
                           "printers connected are OFFLINE for the KVR-3 Thermal Printer identification process.\r\n\r\n"
                           "Click Find below when the printer is ready"),
            QStringLiteral("Identify printer port"), QStringLiteral("KVR-3 Thermal Printer"), QStringLiteral("&Find"), -1,
            QStringLiteral("&Cancel"), -1))
        return;
    // The search works on a copy, so the cleared port and the chosen device don't reach the
    // program's options if nothing is found.
    TThermalOptions o;
    o.Assign(ThermOpts());
    o.SetDevice(ThermalPrinterType(ChosenPrinterType()));
    o.Port.clear(); // creating the driver sends nothing
    QString port;
    bool noSpooler = false;
    // If no driver can be made, the port stays empty and noSpooler false, which leads to the
    // general message at the end.
    if (auto driver = ThermalPrinter::CreatePrinter(o, false, false)) {
        port = driver->Locate(nullptr, QString());
        noSpooler = driver->LocateFoundNoSpooler();
    }
    if (!port.isEmpty()) {
        SelectPort(port);
        lblPortWarning->hide();
        btnFindPort->hide();
        return;
    }
    if (noSpooler) {
        // Not the printer's lights: there was nothing to ask for ports.
        PrintServices().ShowInfo(ThermalPrinter::NoSpoolerText(), QString(), QStringLiteral("KVR-3 Thermal Printer"));
        return;
    }
    PrintServices().ShowInfo(QStringLiteral("Unable to identify the printer port. Please ensure that the KVR-3 Thermal "
                                            "Printer is connected and that both the 'Power' and 'Print' lights are "
                                            "turned on before trying again"),
                             QString(), QStringLiteral("KVR-3 Thermal Printer"));
}

// Stores at once rather than at OK, before the main window is asked to redraw. Cancel therefore
// has to write the old values back.
void TFormOptions::storeCharacters()
{
    optWrite(QStringLiteral("Underline6"), cbxUnderline6->isChecked());
    optWrite(QStringLiteral("Underline8"), cbxUnderline8->isChecked());
    optWrite(QStringLiteral("Underline9"), cbxUnderline9->isChecked());
    optWrite(QStringLiteral("SubZero"), cbxSubZero->isChecked());
    if (PrintShellHooks().RedrawMain)
        PrintShellHooks().RedrawMain();
}

bool TFormOptions::GetAllLines() const { return OptionsAllLines(); }

// Does nothing when the feature is on, since OptionsAllLines then answers true whatever the
// setting says. Otherwise the box, the setting and the main window are brought into line, also for
// callers other than the box.
void TFormOptions::SetAllLines(bool value)
{
    if (feature(featAllLines))
        return;
    cbxAllLines->setChecked(value);
    optWrite(QStringLiteral("AllLines"), value);
    if (PrintShellHooks().RedrawMain)
        PrintShellHooks().RedrawMain();
}

bool TFormOptions::GetAutoCreateLabels() const { return cbxAutoCreate->isChecked(); }

void TFormOptions::SetShowPageRange(bool value)
{
    FShowPageRange = value;
    LayoutPanels();
}

// Call this before ShowForThermalRun. The driver box and FThermalJob are set before SetOptMode,
// because the layout it triggers reads both.
void TFormOptions::SetUpPrintRun(bool thermal, bool pageRange, int startPage, int maxPage)
{
    cbxThermalDriver->setChecked(thermal);
    // The page number and date line is switched off for a thermal run; PrintRunOptions then passes
    // it on as off.
    if (cbxThermalDriver->isChecked())
        cbxPageInfo->setChecked(false);
    FThermalJob = thermal;
    SetOptMode(optPrint);
    SetShowPageRange(pageRange);
    // Tags first: the edits cut a value above their tag.
    plat::SetTag(edStartPage, maxPage);
    plat::SetTag(edEndPage, maxPage);
    edStartPage->setText(QString::number(startPage));
    edEndPage->setText(QString::number(maxPage));
    // Comes after SetOptMode, which has put its own caption in the title; the header inside the
    // window keeps "Print options".
    setWindowTitle(QStringLiteral("Thermal Print Options"));
}

void TFormOptions::SetNoThermalRun() { cbxThermalDriver->setChecked(false); }

// Shows the window and waits for the answer; true means OK. Copies start at 1 again for each run,
// so a number typed for the last run is not repeated by accident.
bool TFormOptions::ShowForThermalRun(bool pagesEditable)
{
    pnlPages->setEnabled(pagesEditable);
    SetCopies(1);
    if (isVisible())
        close();
    return ShowModal() == plat::mrOk;
}

// Collects the choices from the controls after the window was closed with OK. Page numbers are
// passed on as typed, so an emptied edit gives 0; MaxPage comes from the tag and tells the highest
// page there is. This method is const, hence the direct call of ProgramThermalOptions instead of
// ThermOpts.
TPrintRunOptions TFormOptions::PrintRunOptions() const
{
    TPrintRunOptions run;
    run.Thermal = cbxThermalDriver->isChecked();
    run.PageInfo = cbxPageInfo->isChecked();
    run.DoubleSided = cbxDoubleSided->isChecked();
    run.StartPage = edStartPage->text().toInt();
    run.EndPage = edEndPage->text().toInt();
    run.MaxPage = plat::Tag(edEndPage);
    run.Copies = GetCopies();
    run.PrintFileName = PrintFileName;
    run.ThermalDpi = ProgramThermalOptions().DeviceDpi();
    return run;
}

// An empty edit reads as 0 and so gives one copy.
int TFormOptions::GetCopies() const { return std::max(1, edCopies->text().toInt()); }

void TFormOptions::SetCopies(int copies) { edCopies->setText(QString::number(copies)); }

// Turns a type into its colour pair: 3 is black on yellow, 4 white on red, 5 white on blue, 6
// black on red, 7 black on blue. For a thermal job 1 is black on white and 2 white on black. In
// the remaining cases the two colours stay as they are, so a caller with its own colours sets them
// before the call.
void TFormOptions::SetColourType(int type)
{
    FColourType = type;
    if (type >= 3 && type <= 7) {
        FForeColour = (type == 4 || type == 5) ? plat::clWhite : plat::clBlack;
        FBackColour = (type == 4 || type == 6) ? plat::clRed : (type == 5 || type == 7) ? plat::clBlue : plat::clYellow;
    } else if (FThermalJob && (type == 1 || type == 2)) {
        FForeColour = type == 1 ? plat::clBlack : plat::clWhite;
        FBackColour = type == 1 ? plat::clWhite : plat::clBlack;
    }
    // Resistor coding has no single colour pair, so its sample is shown in plain black on white.
    const bool resistor = type == 0 || (!FThermalJob && selColourMode->currentIndex() == 0 && type < 1);
    QPalette pal = lblColourSample->palette();
    pal.setColor(QPalette::Window, resistor ? QColor(Qt::white) : plat::ToQColor(FBackColour));
    pal.setColor(QPalette::WindowText, resistor ? QColor(Qt::black) : plat::ToQColor(FForeColour));
    lblColourSample->setPalette(pal);
}

// Takes the colours over from the job. Without a job, or with a type below 0, the job has none of
// its own and the window keeps what it has.
void TFormOptions::GetJobColourType()
{
    TJobSet* job = CurrentJob();
    if (!job || !job->JobInfo || job->JobInfo->FColourType < 0)
        return;
    const TJobInfo& info = *job->JobInfo;
    // Setting the combo box fires colourChanged halfway through. The flag keeps that call from
    // writing a mixture of old and new values into the job.
    bSettingColour = true;
    // The colours go in before SetColourType, which keeps them for types without a fixed pair and
    // replaces them for the others.
    FForeColour = info.FColourFG;
    FBackColour = info.FColourBG;
    selColourMode->setCurrentIndex(info.FColourType == 0 ? 0 : 1);
    cbxColourCode->setChecked(info.FColourCoded);
    SetColourType(info.FColourType);
    // The views follow; the job already holds these colours.
    colourChanged();
    bSettingColour = false;
}

// Schemes 1 and 2 let the user pick a text or background colour for a page printer job; for a
// thermal job they are fixed pairs and no dialog appears. If the colour dialog is cancelled,
// neither the colours nor the type change.
void TFormOptions::PickScheme(int scheme)
{
    if ((scheme == 1 || scheme == 2) && !FThermalJob) {
        QColor colour = plat::ToQColor(scheme == 1 ? FForeColour : FBackColour);
        if (!ColourDialog || !ColourDialog(colour, scheme == 1 ? QStringLiteral("Select text colour")
                                                               : QStringLiteral("Select background colour")))
            return;
        (scheme == 1 ? FForeColour : FBackColour) = plat::FromQColor(colour);
    }
    SetColourType(scheme);
    colourChanged();
}

// Gives the Data Matrix defaults to the codes in the job's label definitions and returns how many
// were changed. The answer is 0 when there is no job or label, or when the user says no.
int TFormOptions::ChangeAllDataMatrix()
{
    TJobSet* job = CurrentJob();
    if (!job || !job->Labelset || job->NumOfLabelBricks() == 0)
        return 0;
    if (!ConfirmYesNo(QStringLiteral("Change all data matrix barcodes\r\nin the current job to the new default values?"),
                      QStringLiteral("Data Matrix Opions"), ApplicationTitle()))
        return 0;
    const TDatamatrixWhitespace& w = DatamatrixWhitespaceDefaults();
    int changed = 0;
    for (int d = 0; d < job->Labelset->NumOfLabelDefinitions(); ++d) {
        TLabelDefinition* def = job->Labelset->GetLabelDefinition(d);
        if (!def || !def->FieldSet)
            continue;
        for (TQzBaseField* f : def->FieldSet->FieldList) {
            // Fields that are no barcodes, and barcodes of another kind, give null in these casts
            // and are passed over.
            auto* field = dynamic_cast<TQzBarCodeField*>(f);
            auto* code = field ? dynamic_cast<TBarCodeDataMatrix*>(field->BarCode()) : nullptr;
            if (!code)
                continue;
            code->SetPixelReduction(w.AmountPixels);
            code->SetPixelReductionThresholdMu(w.ThresholdMu());
            field->Altered = true;
            ++changed;
        }
    }
    // The job is marked and the view redrawn once after the loop, and not at all if no Data Matrix
    // code was found.
    if (changed > 0) {
        job->SetAltered(true);
        if (PrintShellHooks().RedrawMain)
            PrintShellHooks().RedrawMain();
    }
    return changed;
}

// Passes a colour change on to the job, the label manager and the main window. The views follow in
// each case, but the job and fOnColourChanged hear only of changes the user made, not of those
// from loading the controls.
void TFormOptions::colourChanged()
{
    const bool byUser = !FInShow && !bSettingColour;
    // The open job follows every change the user makes.
    if (TJobSet* job = optionsJob(); job && byUser) {
        TJobInfo& info = *job->JobInfo;
        // Compared before the values are copied, because afterwards there would be no difference
        // left to see. An unchanged job is thus not marked as altered.
        const bool differs = info.FColourCoded != cbxColourCode->isChecked() || info.FColourType != FColourType ||
                             info.FColourFG != FForeColour || info.FColourBG != FBackColour;
        info.FColourCoded = cbxColourCode->isChecked();
        info.FColourType = FColourType;
        info.FColourFG = FForeColour;
        info.FColourBG = FBackColour;
        if (differs)
            job->SetAltered(true);
    }
    if (PrintShellHooks().SetLabelManagerColour)
        PrintShellHooks().SetLabelManagerColour(cbxColourCode->isChecked());
    if (PrintShellHooks().RedrawMain)
        PrintShellHooks().RedrawMain();
    if (byUser && fOnColourChanged)
        fOnColourChanged();
}

// Deletes the stored switches and returns how many really went. The names are collected first, so
// that the deletions do not disturb the listing.
int TFormOptions::ResetNeverAskAgain()
{
    TRegIni ini(KEY_ALL_ACCESS, 0);
    QStringList names;
    ini.GetValueNames(QStringLiteral("settings"), names);
    int n = 0;
    for (const QString& name : names)
        if (name.startsWith(QLatin1String("NeverAskAgain"), Qt::CaseInsensitive) &&
            DeleteRegValue(0, QStringLiteral("settings"), name))
            ++n;
    return n;
}

// Returns the function by reference, so a caller can put another dialog in its place for the whole
// program. It gets the current name as a suggestion and changes it only when it returns true.
std::function<bool(QWidget*, QString&)>& TFormOptions::PrintToFileDialog()
{
    static std::function<bool(QWidget*, QString&)> dialog = [](QWidget* parent, QString& fileName) {
        const QString chosen = QFileDialog::getSaveFileName(parent, QStringLiteral("Print to file"), fileName,
                                                            QStringLiteral("Printer output (*.prn)"));
        if (chosen.isEmpty())
            return false;
        fileName = chosen;
        return true;
    };
    return dialog;
}

// Checks and stores the window's values, then closes it with OK. False means OK did not go
// through: the window stays open after a refused darkness warning or file choice, but is closed
// with Cancel when no port is set.
bool TFormOptions::btnOKClick()
{
    // isVisibleTo asks whether the panel would show if this window did, so the answer is right
    // even while the window itself is hidden.
    const bool thermal = pnlThermal->isVisibleTo(this);
    if (thermal && tbDarkness->value() == 0 &&
        !ConfirmYesNo(QStringLiteral("You have selected a contrast setting of 0.\r\nThis will result in blank "
                                     "output.\r\n\r\nContinue?"),
                      QStringLiteral("Warning - Contrast too low"), windowTitle()))
        return false;
    const bool listShown = pnlListOrder->isVisibleTo(this);
    if (TJobSet* job = optionsJob()) {
        TJobInfo& info = *job->JobInfo;
        bool differs = info.FColourCoded != cbxColourCode->isChecked() || info.FColourType != FColourType ||
                       info.FColourFG != FForeColour || info.FColourBG != FBackColour;
        info.FColourCoded = cbxColourCode->isChecked();
        info.FColourType = FColourType;
        info.FColourFG = FForeColour;
        info.FColourBG = FBackColour;
        // The job's list order is touched only if the user could see the switch; otherwise its own
        // value stays.
        if (listShown) {
            differs = differs || info.FListDown != selOrder->Checked();
            info.FListDown = selOrder->Checked();
        }
        if (differs)
            job->SetAltered(true);
    }
    // The hook takes unit codes: 0 for inches and 2 for millimetres.
    if (pnlUnits->isVisibleTo(this) && PrintShellHooks().SetUnitsCode)
        PrintShellHooks().SetUnitsCode(rbInches->isChecked() ? 0 : 2);
    if (thermal) {
        const QString port = cboThermConnect->currentText();
        if (port.isEmpty()) {
            PrintServices().ShowInfo(QStringLiteral("Printer port not set"), QStringLiteral("Print operation cancelled"),
                                     windowTitle());
            SetModalResult(plat::mrCancel);
            return false;
        }
        TThermalOptions& o = ThermOpts();
        o.Port = port;
        o.SetDevice(ThermalPrinterType(ChosenPrinterType()));
        o.SetDarkness(tbDarkness->value());
        o.SetSpeed(rbSpeedFast->isChecked() ? 4 : rbSpeedMedium->isChecked() ? 3 : 2);
        if (feature(featCUTTER)) {
            o.SetCutter(cbxCutter->isChecked());
            o.SetCutPos(edCutPos->value());
            o.SetCutFreq(!cbxCutter->isChecked() ? 1 : rbEndOfRun->isChecked() ? kEndOfRunOnly : edCutCount->value());
        }
        // Saved once, after the values above have all been set.
        o.RegSave();
    }
    if (listShown) {
        FListDown = selOrder->Checked();
        optWrite(QStringLiteral("ThermalLabelsDown"), FListDown);
    }
    // Only a run to the port "file:", with the feature on, needs a file name. The last name is
    // offered again, and PrintRunOptions passes the chosen one on.
    if (FOptMode == optPrint && cbxThermalDriver->isChecked() && feature(featPRINTTOFILE) &&
        ThermOpts().Port.compare(QLatin1String("file:"), Qt::CaseInsensitive) == 0) {
        QString file = PrintFileName;
        if (!PrintToFileDialog() || !PrintToFileDialog()(this, file) || file.isEmpty())
            return false;
        PrintFileName = file;
    }
    // From here on, values of a panel the user could not see are left out, so that hidden controls
    // do not overwrite stored settings.
    if (pnlTweaks->isVisibleTo(this))
        storeCharacters();
    if (pnlPrintLines->isVisibleTo(this))
        optWrite(QStringLiteral("AllLines"), cbxAllLines->isChecked());
    if (pnlBackground->isVisibleTo(this))
        optWrite(QStringLiteral("PrinterAutoLocate"), selPrinterLocate->currentIndex() == 0);
    if (PrintShellHooks().SetLabelManagerColour)
        PrintShellHooks().SetLabelManagerColour(cbxColourCode->isChecked());
    const QString colour = kColourKey;
    PrintServices().WriteString(colour, QStringLiteral("ColourEnabled"), cbxColourCode->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    PrintServices().WriteString(colour, QStringLiteral("ColourType"), QString::number(FColourType));
    PrintServices().WriteString(colour, QStringLiteral("ColourMode"), QString::number(selColourMode->currentIndex()));
    // Written as unsigned decimal numbers, as readOptionsSettings expects them.
    PrintServices().WriteString(colour, QStringLiteral("ColourFG"), QString::number(uint32_t(FForeColour)));
    PrintServices().WriteString(colour, QStringLiteral("ColourBG"), QString::number(uint32_t(FBackColour)));
    // The colour dialog's custom colours, all of them, in their order.
    QStringList custom;
    for (int i = 0; i < kCustomColours; ++i)
        custom << QString::number(uint32_t(plat::FromQColor(QColorDialog::customColor(i))));
    // Replaces the stored list as a whole; setCustomColours puts entry i back into slot i, so the
    // order has to be kept.
    ReplaceRegStrings(0, kColourKey, QStringLiteral("CustomColour"), custom);
    SetModalResult(plat::mrOk);
    return true;
}

// Puts back the four character settings as FormShow read them, because storeCharacters saves them
// at each click. A redraw is asked for so that the main window drops the discarded choice; the
// print mode does without it.
void TFormOptions::btnCancelClick()
{
    optWrite(QStringLiteral("Underline6"), FUnderline6);
    optWrite(QStringLiteral("Underline8"), FUnderline8);
    optWrite(QStringLiteral("Underline9"), FUnderline9);
    optWrite(QStringLiteral("SubZero"), FSubZero);
    if (FOptMode != optPrint && PrintShellHooks().RedrawMain)
        PrintShellHooks().RedrawMain();
    SetModalResult(plat::mrCancel);
}

// Covers all ways of leaving the window. A picture opened by another window is left alone.
void TFormOptions::hideEvent(QHideEvent* e)
{
    // The hint pictures belong beside this window.
    if (TfrmImageView* view = frmImageView(); view && view->FCallingFrm == this)
        view->hide();
    TBaseForm::hideEvent(e);
}

// The template's own darkness counts only for the 300 dpi entry and only from 1 to 30; in the
// other cases it is 22. A template value of 0 or 35 therefore also gives 22.
int TFormOptions::ResetDarkness() const
{
    const TJobSet* job = CurrentJob();
    const int mine = job && job->TemplateSet ? job->TemplateSet->GetDarkness() : 0;
    return selCLPModel->currentIndex() == 1 && mine >= 1 && mine <= 30 ? mine : 22;
}

// Adds a double click on the darkness edit, which resets the slider, and a click on the colour
// sample. Returning true ends the event there, so the edit does not also select its text.
bool TFormOptions::eventFilter(QObject* o, QEvent* e)
{
    if (o == edDarkness && e->type() == QEvent::MouseButtonDblClick) {
        tbDarkness->setValue(ResetDarkness());
        return true;
    }
    // A thermal job's sample toggles black on white and white on black.
    if (o == lblColourSample && e->type() == QEvent::MouseButtonPress && FThermalJob) {
        // Type 1 goes to 2 and anything else to 1, so a job that still has type 3 first becomes
        // black on white and then alternates.
        PickScheme(FColourType == 1 ? 2 : 1);
        return true;
    }
    return TBaseForm::eventFilter(o, e);
}
