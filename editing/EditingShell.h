#pragma once
// What the editing windows and file commands ask of the application shell
// (main window, template browser, options window). editing/ comes before
// shell/ in the folder order, so the main window implements IEditingShell
// and registers it at start-up with SetEditingShell; tests register their
// own. Without a registered shell a TBasicEditingShell answers: it keeps the
// file names, the template mode and the template information boxes, and
// every window action does nothing.
//
// Windows that show the current job follow JobEvents(): JobLoaded after a
// job or template was loaded and made current (lists to refresh, selections
// to drop), JobClosed before the current job is freed.
#include <QObject>
#include <QString>
#include <QStringList>

class QImage;
class TSelectedBricks;
class TTemplateSet;
struct TPrnRec;

// The main window's template information boxes.
struct TTemplateInfoBoxes {
    QString Quantity;
    int QuantityTag = 0;
    QString Application, Type, OrderCode, Description;
    QStringList PartNumbers;
    int PartNumberIndex = -1; // -1: nothing selected
};

class IEditingShell {
public:
    virtual ~IEditingShell() = default;

    // File names of the current job and template (full paths; empty: none).
    virtual QString JobFullFileName() const = 0;
    virtual void SetJobFullFileName(const QString& name) = 0;
    virtual QString TemplateFullFileName() const = 0;
    virtual void SetTemplateFullFileName(const QString& name) = 0;

    // Template editing mode of the main window.
    virtual bool GetTemplateMode() const = 0;
    virtual void SetTemplateMode(bool on) = 0;

    // The template information boxes (application, type, order code, ...).
    virtual TTemplateInfoBoxes GetTemplateInfo() const = 0;
    virtual void SetTemplateInfo(const TTemplateInfoBoxes& boxes) = 0;

    // Main window refreshes after a file command.
    virtual void SetCaption(bool /*layout*/) {}
    virtual void UpdateStatusBarMain() {}
    virtual void RefreshImage() {}            // schedules ProcRedrawMainImage
    virtual void LayoutTemplateInfoPanel() {} // pnlTemplateInfoResize
    virtual void PutImagePaperOnPanel() {}
    virtual void ShowMainPanel() {}
    virtual void UpdateBuildTabs() {}
    virtual void TabControlBuildChange() {}
    virtual void SetToFirstPage() {}
    virtual void ChangeSizeMode() {}
    virtual void SetColourCoded(bool /*on*/) {}
    virtual void SetViewLabels(bool /*on*/) {}      // "La&bel View"
    virtual void SetViewPrePrinting(bool /*on*/) {} // "Show P&re-printing"
    // The "Job &Notes" editor, shown modally.
    virtual void EditNotes() {}
    // While on, the main window ignores its own control events.
    virtual void SetIgnoreControlEvents(bool /*on*/) {}

    // Plays a help video of the program's video folder by file name
    // ("QZ_LINES.mp4"), as the main window's video viewer does; a menu file
    // (".xml" or ".fml", the full path FindVideoMenuFile gives) is shown as
    // the help-tutorial menu, modally.
    virtual void ShowVideo(const QString& /*fileName*/) {}

    // The page view's selection (nullptr when the main window has none).
    virtual TSelectedBricks* SelectedBricks() { return nullptr; }

    // The job open dialog's filter: whether a file is offered.
    virtual bool OpenDialogFilter(const QString& fullFileName);

    // The platform's file dialogs; false when cancelled. fileName holds the
    // proposed name on entry and the chosen full path on success.
    virtual bool TemplateOpenDialog(const QString& /*folder*/, QString& /*fileName*/) { return false; }
    virtual bool TemplateSaveDialog(const QString& /*folder*/, QString& /*fileName*/) { return false; }
    virtual bool JobSaveDialog(const QString& /*folder*/, QString& /*fileName*/) { return false; }

    // Template browser: runs it (true on OK with its current file).
    virtual bool BrowserExecute(QString& /*currentFile*/) { return false; }
    virtual bool HasTemplateCatalogue() const { return false; }
    // Copies the catalogue entry found by file name, else by part number,
    // into the template set; false when there is none.
    virtual bool AssignCatalogueProps(const QString& /*fileName*/, const QString& /*partNumber*/, TTemplateSet&)
    {
        return false;
    }
    virtual int CountUsableTemplates() const { return 0; }
    virtual QString BrowserMaterial() const { return {}; }

    // Page view: the image ProcRedrawMainImage draws into (nullptr: none),
    // its horizontal scroll position, and what the redraw switches.
    virtual QImage* PageImage() { return nullptr; }
    virtual int PageScrollX() const { return 0; }
    virtual bool PrintRunning() const { return false; }
    virtual void HideGraphicMenu() {}
    virtual void UpdateListOffsets() {}
    // Display flags of the record from the view commands.
    virtual void ProcSetScreenPrnRecModes(TPrnRec& /*rec*/) {}
    virtual void DrawMenu() {}
    virtual void RepaintPageImage() {}
    // The main window's commands by name ("actViewTemplates", ...): run one,
    // read its check state (false for an unknown name).
    virtual bool ExecuteMainAction(const QString& /*name*/) { return false; }
    virtual bool MainActionChecked(const QString& /*name*/) const { return false; }

    // Options window: "Print all lines to the end of the last page"; without
    // a window the setting "settings\Options" / "AllLines".
    // (The zoom track bars and the options window's colour coding are the
    // document hooks SetMainZoom, SetLayoutZoom and TakeJobColourType.)
    virtual bool GetAllLines() const;
};

// Keeps what the routines write and read back; does nothing else.
class TBasicEditingShell : public IEditingShell {
public:
    QString JobFullFileName() const override { return FJobFile; }
    void SetJobFullFileName(const QString& name) override { FJobFile = name; }
    QString TemplateFullFileName() const override { return FTemplateFile; }
    void SetTemplateFullFileName(const QString& name) override { FTemplateFile = name; }
    bool GetTemplateMode() const override { return FTemplateMode; }
    void SetTemplateMode(bool on) override { FTemplateMode = on; }
    TTemplateInfoBoxes GetTemplateInfo() const override { return FBoxes; }
    void SetTemplateInfo(const TTemplateInfoBoxes& boxes) override { FBoxes = boxes; }

protected:
    QString FJobFile, FTemplateFile;
    bool FTemplateMode = false;
    TTemplateInfoBoxes FBoxes;
};

// The registered shell; never null. SetEditingShell(nullptr) goes back to
// the built-in TBasicEditingShell. The caller keeps ownership.
IEditingShell& EditingShell();
void SetEditingShell(IEditingShell* shell);

class TJobEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    // A job file or template was loaded into the current job.
    void JobLoaded();
    // The current job is about to be replaced or freed.
    void JobClosed();
};

TJobEvents& JobEvents();
