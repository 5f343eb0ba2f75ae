#pragma once
// TFormOptions: the program options, the print options shown before each
// run and the colour options, in one window chosen by its mode. It holds
// the program's thermal printer settings and answers option queries for
// other parts of the program.
#include "foundation/ui/BaseForm.h"
#include "platform/gdi/Graphics.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class TJobSet;
class TOnOff;
class TThermalOptions;
class QColor;
struct TPrintRunOptions;

enum TOptMode { optOptions, optPrint, optColour };

class TFormOptions : public TBaseForm {
public:
    explicit TFormOptions(QWidget* parent = nullptr);
    ~TFormOptions() override;

    TOptMode FOptMode = optOptions;
    bool FInShow = false;
    plat::Color FForeColour = plat::clBlack, FBackColour = plat::clYellow;
    int FColourType = 3;
    bool FUnderline6 = false, FUnderline8 = false, FUnderline9 = false, FSubZero = false;
    bool FShowPageRange = true;
    bool FThermalJob = false; // the job prints on the thermal printer
    bool bSettingColour = false; // the colour controls are being filled
    bool FListDown = false;      // the list order without a job ("ThermalLabelsDown")
    std::function<void()> fOnColourChanged;
    // The colour dialog (Qt's by default; tests answer it): false cancels.
    std::function<bool(QColor& colour, const QString& title)> ColourDialog;

    // Panels by mode.
    QGroupBox *pnlSave, *pnlUnits, *pnlTweaks, *pnlPrintLines, *pnlPageInfo, *pnlCustomSplit, *pnlBackground,
        *pnlReset, *pnlDataMatrix, *pnlCalibrate, *pnlColour, *pnlListOrder, *pnlPages, *pnlThermal;
    // The list order: Across (off) or Along (on, down the page).
    TOnOff* selOrder;
    QLabel* lblHeader;
    QScrollArea* scrollPanels;
    QCheckBox *cbxSaveDesktop, *cbxSaveSettings, *cbxSaveFileInfo, *cbxResetPage, *cbxDeleteUnused, *cbxAutoCreate;
    QRadioButton *rbInches, *rbMillimeters;
    QCheckBox *cbxUnderline6, *cbxUnderline8, *cbxUnderline9, *cbxSubZero;
    QCheckBox *cbxAllLines, *cbxShowLines, *cbxPageInfo, *cbxCustomSplit;
    QComboBox* selPrinterLocate;
    QLabel* lblDataMatrix;
    QCheckBox* cbxColourCode;
    QComboBox* selColourMode;
    QLabel* lblColourSample;
    QLineEdit *edCopies, *edStartPage, *edEndPage;
    QCheckBox* cbxThermalDriver;
    // Thermal panel.
    QLabel* lblCLPModel;
    QComboBox* selCLPModel;
    QComboBox* cboThermConnect;
    QLabel* lblPortWarning;
    plat::Button* btnFindPort;
    QSlider* tbDarkness;
    QLineEdit* edDarkness;
    plat::Button* btnDarknessReset;
    QLabel* lblDoubleHeat;
    plat::Button* btnUnderlineVideo;
    plat::Button* btnColourVideo;
    QRadioButton *rbSpeedStandard, *rbSpeedMedium, *rbSpeedFast;
    QCheckBox* cbxCutter;
    QRadioButton *rbCutEvery, *rbEndOfRun;
    QSpinBox *edCutCount, *edCutPos;
    QCheckBox *cbxRollBack, *cbxDoubleSided;
    // The template's printer hints, each with a button to its picture.
    QWidget *pnlDials, *pnlGuide, *pnlRibbon, *pnlSensor;
    QLabel *lblDialH, *lblDialV;
    plat::Button *btnDials, *btnGuide, *btnRibbon, *btnSensor;
    plat::Button *btnOK, *btnCancel, *btnCalibrate, *btnResetNever, *btnDataMatrix, *btnPick;

    // Print mode on the port "file:": the file the run writes, asked for on
    // OK (switch PRINTTOFILE). The dialog is a save dialog unless replaced.
    QString PrintFileName;
    static std::function<bool(QWidget* parent, QString& fileName)>& PrintToFileDialog();

    void SetOptMode(TOptMode mode);
    // Print mode for one run: thermal ticks the built-in thermal driver (and
    // clears the page information), pageRange shows the range, which starts
    // at startPage and ends at maxPage, the highest page it offers.
    void SetUpPrintRun(bool thermal, bool pageRange, int startPage, int maxPage);
    // A run without the thermal driver (the program has none).
    void SetNoThermalRun();
    // Shows the window for a thermal run with one copy, the page range
    // editable or not; true on OK.
    bool ShowForThermalRun(bool pagesEditable);
    // The run's choices as the window holds them.
    TPrintRunOptions PrintRunOptions() const;
    // The program's thermal options (ProgramThermalOptions).
    TThermalOptions& ThermOpts();
    void SetThermOpts(const TThermalOptions& options);

    // Queries and commands of other parts.
    bool GetAllLines() const;
    void SetAllLines(bool value);
    bool GetAutoCreateLabels() const;
    void SetShowPageRange(bool value);
    int GetCopies() const;
    void SetCopies(int copies);
    plat::Color GetForeColour() const { return FForeColour; }
    void SetForeColour(plat::Color c) { FForeColour = c; }
    plat::Color GetBackColour() const { return FBackColour; }
    void SetBackColour(plat::Color c) { FBackColour = c; }
    void SetColourType(int type);
    // Takes the open job's colour scheme, colours and colour coding.
    void GetJobColourType();
    bool GetListDown() const;
    void SetListDown(bool down);
    // Picks a colour scheme as the Pick menu does (1 and 2 ask for the
    // colour on page-printer jobs).
    void PickScheme(int scheme);
    // After the Data Matrix defaults changed: offers to give every Data
    // Matrix barcode of the job the new values; the count changed.
    int ChangeAllDataMatrix();
    // Shows a printer hint's picture beside this window.
    void ShowHint(const QString& picture, const QString& video);
    // The output file chosen for the "file:" port on the last OK.
    // The thermal printer type chosen (tptCitizen200 or tptCitizen300).
    int ChosenPrinterType() const;
    // Deletes every "NeverAskAgain..." value under "settings"; the count.
    static int ResetNeverAskAgain();
    void FindPrinterPort();
    void SelectPort(const QString& port);
    // The locate thread's find: selected in the list, and the port taken.
    int TakeFoundPort(const QString& port);
    // "Reset" of the darkness: the template's at 300 dpi, else 22.
    int ResetDarkness() const;
    bool FColourVideoExists = false;

    void FormShow();
    void LayoutPanels();
    // The panels' view as high as its content, at most what the screen holds.
    void fitToScreen();
    bool btnOKClick();
    void btnCancelClick();

protected:
    void DoShow() override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool listOrderAllowed(const TJobSet* job) const;
    void refreshHints();
    void digitsOnly(QLineEdit* ed);
    void colourChanged();
    void storeCharacters();
    void refreshDarkness();
    void refreshPortWarning();
};

// The window while one exists (the queries answer from the settings
// without it).
TFormOptions* FormOptions();
// The program's window is made on first use, not at the start. Installed at
// the start: the found port, the job's label order and colour type reach the
// window, which the first of them makes; the settings the first window reads
// are read now, and the colour dialog's custom colours are set. onMade fills
// a window made later with what the program loaded since.
void InstallOptionsWindow(std::function<void(TFormOptions&)> onMade);
// FormOptions(), made when missing once installed (else null).
TFormOptions* OptionsWindow();
// GetAllLines without a window: feature switch 23, else "AllLines".
bool OptionsAllLines();
