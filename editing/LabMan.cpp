/*
 * Runs a modeless window that shows one label definition enlarged and lets its fields be selected,
 * moved, stretched, created, restyled and deleted. The Build and List combos lead to a definition
 * name, the definition looked up by it becomes FCurrentLabel, the panels and the bitmap are sized
 * for it, and a redraw fills the bitmap that the image widget paints. Presses, moves and releases
 * on the panel turn pixels into mu through ScaleX and ScaleY, work on SelectedFields, and write
 * the outcome to the job on release. LabelscreenPrnRec carries bitmap, scales and position to the
 * drawing code, so it is refilled and pushed before hit tests and gestures. Redraws are immediate
 * through redrawNow or gathered by a timer through RefreshImage. UpdateFieldMan follows a change
 * of selection, to bring the checks, the details line and the property editor into step.
 */
#include "editing/LabMan.h"

#include "barcodes/BarData.h"
#include "barcodes/classGS1Data.h"
#include "barcodes/ui/frmBarcodeType.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/GraphicField.h"
#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/ListData.h"
#include "document/NamedControlHelper.h"
#include "document/PrePrint.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/AlignDialogs.h"
#include "editing/BaseBuildForm.h"
#include "editing/EdObj.h"
#include "editing/EditingShell.h"
#include "editing/FieldEdit.h"
#include "editing/NewLabSize.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/ui/Retry.h"
#include "foundation/Utils.h"
#include "foundation/ui/UtilsUi.h"
#include "foundation/regutils.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/ClassRegistry.h"
#include "printing/ui/FormOptions.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

// The action bar's pictures are resources of this static library, registered
// by hand (outside any namespace, as the macro needs).
static void initEditingResources() { Q_INIT_RESOURCE(editing); }

namespace {

// Registers once per run, through the initialiser of a function-local static; later calls only
// read the flag. It has to run before an icon is built from a ":/labman/" path, because an icon
// made earlier would find no picture there.
void registerActionBarPictures()
{
    static const bool done = (initEditingResources(), true);
    (void)done;
}

// A QPointer turns null by itself when the window is destroyed, so FormLabMan then makes a new
// window and FormLabManIfMade reports none instead of handing out a dead pointer.
QPointer<TFormLabMan> g_labMan;

// Round halves to even, as the label's pixel arithmetic does.
int labRound(double v) { return int(std::nearbyint(v)); }

// Milliseconds since the epoch. FRefreshTix is both set from and compared with this one source, so
// the two can be measured against each other.
quint64 tickCount() { return quint64(QDateTime::currentMSecsSinceEpoch()); }

const QString kCaption = QStringLiteral("Graphics and Layout");
const QString kScaleHintTail = QStringLiteral("%\r\nCtrl=Reset, Shift=100s");

// Matches the class name itself, ignoring case, so a field of a derived class does not match, as
// it would with dynamic_cast. A null field gives false.
bool isExactly(const TQzBaseField* f, const char* className)
{
    return f && f->className().compare(QLatin1String(className), Qt::CaseInsensitive) == 0;
}

// A barcode field passes this test too, since its class is a kind of text field. Code that treats
// the two differently has to ask asBarCode first or use isPlainText. A null field gives null in
// all three helpers.
TQzTextField* asText(TQzBaseField* f) { return dynamic_cast<TQzTextField*>(f); }
TQzBarCodeField* asBarCode(TQzBaseField* f) { return dynamic_cast<TQzBarCodeField*>(f); }
bool isPlainText(TQzBaseField* f) { return asText(f) && !asBarCode(f); }

// A named panel whose controls stand in one row.
QHBoxLayout* rowOf(QWidget* panel, const char* name)
{
    panel->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// The label panel: its image shows the bitmap; presses, moves and releases
// (its own and those its grab handles pass on) go to the editor.
class TLabelPanel : public QWidget {
public:
    TLabelPanel(TFormLabMan* form, QWidget* parent) : QWidget(parent), FForm(form)
    {
        setObjectName(QStringLiteral("PanelLabel"));
        setFocusPolicy(Qt::ClickFocus);
        // Without tracking, Qt reports moves only while a button is held. PanelMouseMove decides
        // for itself which moves count, from the buttons and Shift.
        setMouseTracking(true);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        FForm->PanelMouseDown(e->button(), e->modifiers(), p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        // A move event has no button of its own, so the set of held buttons is passed here, where
        // press and release pass the one button that changed.
        FForm->PanelMouseMove(e->buttons(), e->modifiers(), p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override { FForm->PanelMouseUp(e->button()); }
    // The window system's double click stands for the second press: the
    // double click runs first, then that press.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        if (e->button() == Qt::LeftButton)
            FForm->PanelDblClick(p.x(), p.y());
        mousePressEvent(e);
    }

private:
    TFormLabMan* FForm;
};

// Paints the editor's bitmap through a reference to the form's own QImage. When
// PutImageLabelOnPanel replaces that image, the next paint shows the new one without this widget
// being told, so the image must stay a member of the form and not move elsewhere.
class TLabelImage : public QWidget {
public:
    TLabelImage(const QImage& image, QWidget* parent) : QWidget(parent), FImage(image)
    {
        setObjectName(QStringLiteral("ImageLabel"));
        // Mouse events fall through to the panel below, which is the one that reports to the
        // editor. The opaque attribute stops Qt from clearing the background first, which is why
        // the null image case has to fill the area itself.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (FImage.isNull())
            p.fillRect(rect(), Qt::white);
        else
            p.drawImage(0, 0, FImage);
    }

private:
    const QImage& FImage;
};

// A barcode field as the barcode options dialog's target.
class TFieldBarcodeTarget : public TBarcodeSettingsTarget {
public:
    // Holds a plain reference, so the field must outlive the target. EditBarCode makes one on the
    // stack for each barcode field that takes over the dialog's settings.
    explicit TFieldBarcodeTarget(TQzBarCodeField& f) : FField(f) {}
    void SetBarCode(const TBarcode& Source) override { FField.SetBarCode(&Source); }

private:
    TQzBarCodeField& FField;
};

// Units code 0 gives inches rounded to thousandths, other codes give millimetres as converted. For
// example 1.23456 inches times 1000 is 1234.56, rounded 1235, so the part reads " Left=1.235in ".
// The blanks at both ends separate the parts when they are joined.
QString unitPart(const QString& name, int32_t mu)
{
    QString value;
    if (UnitsCode() == 0)
        value = plat::FloatToStr(std::round(MuToInch(mu) * 1000) / 1000) + QStringLiteral("in ");
    else
        value = plat::FloatToStr(MuToMM(mu)) + QStringLiteral("mm ");
    return QStringLiteral(" ") + name + QStringLiteral("=") + value;
}

} // namespace

// The one slot for the property editor the window talks to. It starts empty; connectedFieldEditor
// fills it on first need, and an editor put in before that is used instead.
TLabManFieldEditor& LabManFieldEditor()
{
    static TLabManFieldEditor e;
    return e;
}

// A replacement for the file dialog. While it is empty, ExecutePictureDialog falls back on Qt's
// own dialog.
TFormLabMan::TPictureDialog& TFormLabMan::PictureDialog()
{
    static TPictureDialog d;
    return d;
}

TFormLabMan::TFormLabMan(QWidget* owner) : TBaseForm(owner)
{
    // Set before the rest of the constructor, so that code reached from here already finds the
    // window, and so that FormLabMan can create it with a bare new and then return this pointer.
    g_labMan = this;
    setObjectName(QStringLiteral("FormLabMan"));
    setWindowTitle(kCaption);
    setModal(false);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(1060, 560);
    // The order matters: createControls puts the actions into menus and bars, so they must exist
    // first, and the selection below needs PanelLabel, which createControls makes.
    createActions();
    createControls();
    InitPrnRec(LabelscreenPrnRec);
    SelectedFields = std::make_unique<TSelectedBricks>(PanelLabel);
    edPosition->setText(QStringLiteral("1"));
    PanelLabelBase->hide();
    // The definition and its fields belong to the job. When it closes, the selection, the current
    // label and the copies are dropped, and without a redraw, which would go through fields that
    // are on their way out.
    connect(&JobEvents(), &TJobEvents::JobClosed, this, [this] {
        SelectedFields->ClearNOReDraw();
        FCurrentLabel = nullptr;
        holdFieldSet.clear();
    });
    // An empty name tells the refresh to keep the combo's present entry if it has one, or else to
    // take the first.
    connect(&JobEvents(), &TJobEvents::JobLoaded, this, [this] { RefreshLabNamesCombo(QString()); });
}

TFormLabMan::~TFormLabMan()
{
    // The redraw code finds this window through the shared view pointer, so the pointer is taken
    // back before the parts a redraw would use are torn down.
    SetLabelEditorView(nullptr);
    tmrZoomRefresh->stop();
    // The handles are children of the panel: the selection goes first.
    SelectedFields.reset();
    // The canvas paints on FImage. Its painter has to be ended before the image is destroyed with
    // the other members.
    if (FCanvas)
        FCanvas->End();
}

void TFormLabMan::createActions()
{
    // Makes one action with its name, texts, shortcut and command. A null command means that the
    // action is connected elsewhere, either just after this call or in createControls.
    auto act = [this](const char* name, const QString& caption, const QString& hint, void (TFormLabMan::*cmd)(),
                      const QKeySequence& key = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        // Added to the window itself as well, so that the shortcut works wherever the focus is in
        // the window and does not depend on the action standing in a menu or bar.
        addAction(a);
        if (cmd)
            connect(a, &QAction::triggered, this, [this, cmd] { (this->*cmd)(); });
        return a;
    };
    actFileOpen = act("actFileOpen", QStringLiteral("Open"), QStringLiteral("Open a new definition set"), nullptr,
                      QKeySequence(QStringLiteral("Ctrl+O")));
    actFileSave = act("actFileSave", QStringLiteral("Save"), QStringLiteral("Save the current definition set"),
                      nullptr, QKeySequence(QStringLiteral("Ctrl+S")));
    actFileClose = act("actFileClose", QStringLiteral("Close"), QStringLiteral("Close the edit window"), nullptr);
    connect(actFileClose, &QAction::triggered, this, &QWidget::close);
    actEditText = act("actEditText", QStringLiteral("Text"), QStringLiteral("Create a text field"), nullptr);
    actEditPicture = act("actEditPicture", QStringLiteral("Picture"), QStringLiteral("Create a picture field"),
                         &TFormLabMan::releaseCreationButtons);
    actEditShape = act("actEditShape", QStringLiteral("Shape"), QStringLiteral("Create a shape field"), nullptr);
    actEditLine = act("actEditLine", QStringLiteral("Line"), QStringLiteral("Create a line field"), nullptr);
    actEditBarCode = act("actEditBarCode", QStringLiteral("&Bar/QR Code"),
                         QStringLiteral("Make this field display and print a barcode or QR-Code"), nullptr);
    actEditBarCode->setCheckable(true);
    // The check shows the selection's kind; the command does not toggle it.
    connect(actEditBarCode, &QAction::triggered, this, [this] {
        actEditBarCode->setChecked(FBarCodeChecked);
        EditBarCode();
    });
    actEditDel = act("actEditDel", QStringLiteral("Delete"), QStringLiteral("Delete selected field"),
                     &TFormLabMan::EditDelete, QKeySequence(Qt::Key_Delete));
    actEditStretch = act("actEditStretch", QStringLiteral("Stretch"),
                         QStringLiteral("Stretch output text to the field boundaries"), &TFormLabMan::EditStretch);
    actEditStretch->setCheckable(true);
    actEditChange = act("actEditChange", QStringLiteral("Change"), QStringLiteral("Change selected field"), nullptr,
                        QKeySequence(Qt::Key_F2));
    actEditAlign = act("actEditAlign", QStringLiteral("Align"), QStringLiteral("Synchronise alignment of selected fields"),
                       &TFormLabMan::EditAlign);
    actEditSize = act("actEditSize", QStringLiteral("Size"), QStringLiteral("Synchronise width/height of selected fields"),
                      &TFormLabMan::EditSize);
    actEditFront = act("actEditFront", QStringLiteral("Bring to front"), QStringLiteral("Bring this field to the front"),
                       &TFormLabMan::EditFront);
    actEditBack = act("actEditBack", QStringLiteral("Send to back"), QStringLiteral("Send this field to the back"),
                      &TFormLabMan::EditBack);
    actEditApply = act("actEditApply", QStringLiteral("Apply to selected templates"),
                       QStringLiteral("Apply to selected templates"), &TFormLabMan::EditApply);
    actEditNewLabel = act("actEditNewLabel", QStringLiteral("Create label definition"),
                          QStringLiteral("Create a new label definition"), &TFormLabMan::EditNewLabel,
                          QKeySequence(QStringLiteral("Ctrl+N")));
    actEditDelLabel = act("actEditDelLabel", QStringLiteral("Delete label definition"),
                          QStringLiteral("Delete the current label definition"), &TFormLabMan::EditDelLabel);
    actEditUndo = act("actEditUndo", QStringLiteral("Undo"), QStringLiteral("Undo the last change"), nullptr,
                      QKeySequence(QStringLiteral("Ctrl+Z")));
    actEditUndo->setVisible(false);
    actEditUndo->setEnabled(false);
    actSetFont = act("actSetFont", QStringLiteral("Set &font"), QStringLiteral("Choose a font for this label list"),
                     &TFormLabMan::SetFieldFont);
    actSetNoFont = act("actSetNoFont", QStringLiteral("&Revert to default font"),
                       QStringLiteral("Revert specific font to job defaults"), &TFormLabMan::SetNoFont);
    actSetAutofit = act("actSetAutofit", QStringLiteral("&Auto-fit"),
                        QStringLiteral("Automatically resize the default font to fit the labels"),
                        &TFormLabMan::SetAutofit);
    actSetAutofit->setCheckable(true);
    actSetOutlines = act("actSetOutlines", QStringLiteral("Show& outlines"),
                         QStringLiteral("Toggle the display of field outlines"), &TFormLabMan::SetOutlines);
    actSetOutlines->setCheckable(true);
    actSetProperties = act("actSetProperties", QStringLiteral("Field property &editor"),
                           QStringLiteral("Show/hide the properties for this field"), nullptr,
                           QKeySequence(QStringLiteral("Alt+Return")));
    // Goes through the main window's action of that name, so the command runs there and not in
    // this window.
    connect(actSetProperties, &QAction::triggered, this,
            [] { EditingShell().ExecuteMainAction(QStringLiteral("actEditProperties")); });
    actImage = act("actImage", QStringLiteral("Image"), QStringLiteral("Add an image to the label from a file"),
                   &TFormLabMan::AddImage);
    actWarningSymbols = act("actWarningSymbols", QStringLiteral("Warning Symbols"),
                            QStringLiteral("Add a warning symbol to the label from a file"),
                            &TFormLabMan::AddWarningSymbol);
    actSetColour = act("actSetColour", QStringLiteral("&Colour coding"),
                       QStringLiteral("Set the colour coding options for this job"), &TFormLabMan::SetColour);
    actZoomOut = act("actZoomOut", QStringLiteral("Zoom-"), QStringLiteral("Zoom out"), nullptr);
    actZoomIn = act("actZoomIn", QStringLiteral("Zoom+"), QStringLiteral("Zoom in"), nullptr);
    actFieldFirst = act("actFieldFirst", QString(), QStringLiteral("Display the first label"), &TFormLabMan::FieldFirst);
    actFieldPrev = act("actFieldPrev", QString(), QStringLiteral("Display the previous label"),
                       &TFormLabMan::FieldPrev);
    actFieldNext = act("actFieldNext", QString(), QStringLiteral("Display the next label"), &TFormLabMan::FieldNext);
    actFieldLast = act("actFieldLast", QString(), QStringLiteral("Display the last label"), &TFormLabMan::FieldLast);
    actHelpVideo = act("actHelpVideo", QStringLiteral("Tutorial Video"),
                       QStringLiteral("View a tutorial video on how to use this screen"), &TFormLabMan::HelpVideo);
    // Open and Save stay in the menu's action list but are shown only with the developer feature.
    const bool developer = HasFeature(swDeveloper);
    actFileOpen->setVisible(developer);
    actFileSave->setVisible(developer);
}

void TFormLabMan::createControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    MainMenu = new QMenuBar(this);
    root->setMenuBar(MainMenu);
    QMenu* file = MainMenu->addMenu(QStringLiteral("File"));
    file->addActions({actFileOpen, actFileSave, actFileClose});
    QMenu* edit = MainMenu->addMenu(QStringLiteral("Edit"));
    edit->addActions({actEditText, actEditPicture, actEditShape, actEditLine, actEditBarCode, actEditDel,
                      actEditStretch, actEditChange, actEditAlign, actEditSize, actEditFront, actEditBack,
                      actEditApply, actEditNewLabel, actEditDelLabel, actEditUndo});
    QMenu* settings = MainMenu->addMenu(QStringLiteral("Settings"));
    settings->addActions({actSetFont, actSetNoFont, actSetOutlines, actSetProperties, actSetColour});
    AddMenuSeparatorAfter(MainMenu, actFileClose, HasFeature(swDeveloper));
    AddMenuSeparatorAfter(MainMenu, actEditChange, false);
    AddMenuSeparatorAfter(MainMenu, actEditBack, false);
    AddMenuSeparatorAfter(MainMenu, actSetNoFont, false);
    AddMenuSeparatorAfter(MainMenu, actSetProperties, false);

    // Creation buttons and the bar with the list, the build and the action bar.
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 4, 2);
    pnlToolBar = new QWidget(top);
    auto* tl = rowOf(pnlToolBar, "pnlToolBar");
    // Builds a tool button for a creation action. The button and the action are not tied together
    // by Qt; both lead to armCreation, which alone decides which button ends up pressed.
    auto creation = [this, tl](const char* name, QAction* a) {
        auto* b = new QToolButton(pnlToolBar);
        b->setObjectName(QLatin1String(name));
        b->setText(a->text());
        b->setToolTip(a->toolTip());
        b->setCheckable(true);
        tl->addWidget(b);
        connect(a, &QAction::triggered, this, [this, b] { armCreation(b); });
        // The clicked signal comes from the user and not from setChecked, so armCreation can set
        // the check without being called again. A click that releases the button needs no work:
        // nothing is armed then.
        connect(b, &QToolButton::clicked, this, [this, b](bool on) {
            if (on)
                armCreation(b);
        });
        return b;
    };
    btnText = creation("btnText", actEditText);
    btnShape = creation("btnShape", actEditShape);
    btnLine = creation("btnLine", actEditLine);
    topLayout->addWidget(pnlToolBar);

    pnlBar = new QWidget(top);
    auto* bl = rowOf(pnlBar, "pnlBar");
    pnlList = new QWidget(pnlBar);
    auto* ll = rowOf(pnlList, "pnlList");
    lblList = new QLabel(QStringLiteral("List:"), pnlList);
    cboLists = new QComboBox(pnlList);
    cboLists->setObjectName(QStringLiteral("cboLists"));
    ll->addWidget(lblList);
    ll->addWidget(cboLists);
    // Stays hidden until fillListCombo finds more than one list to choose from.
    pnlList->hide();
    pnlBuild = new QWidget(pnlBar);
    auto* bld = rowOf(pnlBuild, "pnlBuild");
    lblBuild = new QLabel(QStringLiteral("Build:"), pnlBuild);
    cboBuildNames = new QComboBox(pnlBuild);
    cboBuildNames->setObjectName(QStringLiteral("cboBuildNames"));
    cboBuildNames->setToolTip(QStringLiteral("Select a build number to edit field layout for"));
    bld->addWidget(lblBuild);
    bld->addWidget(cboBuildNames, 1);
    // Stays hidden until RefreshLabNamesCombo finds more than one entry. While it is hidden,
    // composedName takes build 1 for granted.
    pnlBuild->hide();
    actBar = new QToolBar(this);
    actBar->setObjectName(QStringLiteral("actBar"));
    // Captions hidden: each command shows its picture (":/labman/<action>.png",
    // drawn by tools/qv-action-icons) and its caption as the tool tip.
    registerActionBarPictures();
    actBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    actBar->addActions({actSetProperties, actSetFont, actSetNoFont, actSetAutofit, actEditStretch, actSetColour,
                        actImage, actWarningSymbols, actEditBarCode, actHelpVideo, actFileClose});
    for (QAction* act : actBar->actions()) {
        // A QIcon can be built from a path that has no picture, so its sizes are asked for. An
        // action without a picture keeps a null icon and does not get an empty one.
        const QIcon icon(QStringLiteral(":/labman/%1.png").arg(act->objectName()));
        if (!icon.availableSizes().isEmpty())
            act->setIcon(icon);
    }
    bl->addWidget(pnlList);
    bl->addWidget(pnlBuild);
    bl->addStretch(1);
    topLayout->addWidget(pnlBar, 1);
    root->addWidget(top);
    // The action bar has a row of its own.
    root->addWidget(actBar);

    // The label, enlarged, on a grey scroll box.
    ScrollBoxLabelEdit = new QScrollArea(this);
    ScrollBoxLabelEdit->setObjectName(QStringLiteral("ScrollBoxLabelEdit"));
    // resizePanels sets the inner widget's size from the label and the zoom. If the scroll area
    // resized it to the viewport, the label would not keep that size and the scroll bars would not
    // follow the zoom.
    ScrollBoxLabelEdit->setWidgetResizable(false);
    ScrollBoxLabelEdit->setBackgroundRole(QPalette::Dark);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    PanelLabelBase = new QWidget(inner);
    PanelLabelBase->setObjectName(QStringLiteral("PanelLabelBase"));
    PanelLabel = new TLabelPanel(this, PanelLabelBase);
    ImageLabel = new TLabelImage(FImage, PanelLabel);
    ScrollBoxLabelEdit->setWidget(inner);
    root->addWidget(ScrollBoxLabelEdit, 1);
    // Drops on the label are handled in eventFilter, as the panel class itself has only mouse
    // handlers.
    PanelLabel->installEventFilter(this);

    // Label navigation, details and zoom at the bottom.
    auto* bottom = new QWidget(this);
    auto* bot = new QHBoxLayout(bottom);
    bot->setContentsMargins(4, 2, 4, 2);
    tbField = new QWidget(bottom);
    auto* fl = rowOf(tbField, "tbField");
    auto navButton = [this, fl](const char* name, const QString& text, QAction* a) {
        auto* b = new QToolButton(tbField);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(a->toolTip());
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
        fl->addWidget(b);
        return b;
    };
    navButton("btnFirstField", QStringLiteral("|<"), actFieldFirst);
    navButton("btnPrevField", QStringLiteral("<"), actFieldPrev);
    edPosition = new QLineEdit(tbField);
    edPosition->setObjectName(QStringLiteral("edPosition"));
    edPosition->setToolTip(QStringLiteral("Select which label sequence number to use for display"));
    edPosition->setContextMenuPolicy(Qt::NoContextMenu);
    edPosition->setFixedWidth(50);
    // textEdited fires for typing only, so the text that ShowLabel writes back does not call it
    // again. Text that is no number counts as 1: emptying the box shows label 1 and puts "1" in
    // it.
    connect(edPosition, &QLineEdit::textEdited, this, [this](const QString& text) {
        int32_t n = 0;
        ShowLabel(plat::TryStrToInt(text.trimmed(), n) ? n : 1);
    });
    fl->addWidget(edPosition);
    navButton("btnNextField", QStringLiteral(">"), actFieldNext);
    navButton("btnLastField", QStringLiteral(">|"), actFieldLast);
    bot->addWidget(tbField);
    pnlDetails = new QLabel(bottom);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    bot->addWidget(pnlDetails, 1);
    tbZoom = new QWidget(bottom);
    auto* zl = rowOf(tbZoom, "tbZoom");
    auto* zoomOut = new QToolButton(tbZoom);
    zoomOut->setDefaultAction(actZoomOut);
    tbViewScale = new QSlider(Qt::Horizontal, tbZoom);
    tbViewScale->setObjectName(QStringLiteral("tbViewScale"));
    // The slider counts in percent and ViewingScaleLM in factors, so the range 50 to 900 stands
    // for 0.5 to 9 times the size on screen.
    tbViewScale->setRange(50, 900);
    tbViewScale->setSingleStep(10);
    tbViewScale->setPageStep(50);
    tbViewScale->setTickInterval(50);
    tbViewScale->setTickPosition(QSlider::TicksBelow);
    // Set before valueChanged is connected further down, so no zoom is applied while the window is
    // still being built.
    tbViewScale->setValue(200);
    tbViewScale->setToolTip(QStringLiteral("200%"));
    tbViewScale->setFixedWidth(160);
    tbViewScale->installEventFilter(this);
    auto* zoomIn = new QToolButton(tbZoom);
    zoomIn->setDefaultAction(actZoomIn);
    zl->addWidget(zoomOut);
    zl->addWidget(tbViewScale);
    zl->addWidget(zoomIn);
    bot->addWidget(tbZoom);
    root->addWidget(bottom);

    // FUpdating marks changes the code itself makes to the slider and keeps them out of here. The
    // modifiers are those held now together with those eventFilter recorded from the event that
    // moved the slider.
    connect(tbViewScale, &QSlider::valueChanged, this, [this] {
        if (!FUpdating)
            ViewScaleChange(QGuiApplication::keyboardModifiers() | FSliderModifiers);
    });
    // Both zoom actions only move the slider, by one page step of 50 and kept within its range.
    // The zoom itself then takes the same way as a drag, through valueChanged: from 200 a step
    // gives 250, and from 880 it gives 900.
    connect(actZoomOut, &QAction::triggered, this,
            [this] { tbViewScale->setValue(std::max(tbViewScale->minimum(), tbViewScale->value() - tbViewScale->pageStep())); });
    connect(actZoomIn, &QAction::triggered, this,
            [this] { tbViewScale->setValue(std::min(tbViewScale->maximum(), tbViewScale->value() + tbViewScale->pageStep())); });
    // activated reports the user's choice only, so refilling the combo does not come back here.
    // The item's data holds the full definition name, where the visible text of a build is just
    // its number.
    connect(cboBuildNames, &QComboBox::activated, this,
            [this](int index) { RefreshLabNamesCombo(cboBuildNames->itemData(index).toString()); });
    // The entries of the build combo depend on the chosen list, so they are rebuilt. The name is
    // composed from both combos before that, to keep the same build in the new list where it has
    // one.
    connect(cboLists, &QComboBox::activated, this, [this] {
        RefreshLabNamesCombo(composedName());
        redrawNow();
    });

    tmrZoomRefresh = new QTimer(this);
    tmrZoomRefresh->setObjectName(QStringLiteral("tmrZoomRefresh"));
    tmrZoomRefresh->setInterval(200);
    connect(tmrZoomRefresh, &QTimer::timeout, this, &TFormLabMan::refreshTimer);
}

// --- the print record and the image ----------------------------------------

TPrnRec& TFormLabMan::SetLabScrPrnRec()
{
    // Refills the one shared record from the window's state of this moment: canvas, bitmap size,
    // scales, position and the outlines check. Call it again after changing one of these, before
    // the record is used. The result refers to the member itself, so a later call also changes
    // what an earlier caller holds.
    TPrnRec& r = LabelscreenPrnRec;
    InitPrnRec(r);
    TJobSet* job = CurrentJob();
    r.Canvas = FCanvas.get();
    r.PageNumber = 0;
    r.LastPage = job ? job->PageCount(true) : 0;
    r.ListView = false;
    // Position counts from 0, so label 1 of the navigation box draws with value 0.
    r.Value = Position;
    r.StepValue = 1;
    r.RepeatValue = 1;
    r.ShowTemplates = false;
    r.ShowLabelOutlines = false;
    r.ShowLabels = true;
    r.ShowPrePrinting = EditingShell().GetTemplateMode();
    r.ShowLines = true;
    r.PrinterMode = false;
    r.X1 = r.Y1 = 0;
    r.X2 = FImage.width();
    r.Y2 = FImage.height();
    // The scales come from PutImageLabelOnPanel and must fit the bitmap whose size is entered just
    // above. Both are 0 while no label with a size is shown.
    r.ScaleX = ScaleX;
    r.ScaleY = ScaleY;
    // Rubber bands stay on the label.
    r.LabClipRect = {0, 0, FImage.width(), FImage.height()};
    r.ShowFieldOutline = actSetOutlines->isChecked();
    r.DPI = ScreenPixelsPerInch();
    return r;
}

// Tells by the address of the device, not of the canvas: a redraw opens a canvas of its own on the
// same bitmap, and that one has to be recognised too.
bool TFormLabMan::IsLabelCanvas(const plat::Canvas* canvas) const
{
    return canvas && !FImage.isNull() && canvas->Device() == &FImage;
}

void TFormLabMan::ShowSelectionMarks()
{
    SelectedFields->SetVisible(true);
    ImageLabel->update();
}

// The scales are pixels per mu, so dividing turns a pixel into mu: at a scale of 0.004, pixel 50
// is 12500 mu. A scale of 0, meaning no label or one without a size, gives 0 and avoids the
// division.
int TFormLabMan::muX(int px) const { return ScaleX > 0 ? labRound(px / ScaleX) : 0; }
int TFormLabMan::muY(int px) const { return ScaleY > 0 ? labRound(px / ScaleY) : 0; }

void TFormLabMan::redrawNow()
{
    // One painter at a time on the bitmap: the redraw opens its own.
    if (FCanvas)
        FCanvas->End();
    // RedrawLabelEditorImage takes no argument, so the view is set to this window again just
    // before it is called.
    SetLabelEditorView(this);
    RedrawLabelEditorImage();
    ImageLabel->update();
}

void TFormLabMan::sizePanels()
{
    if (!FCurrentLabel) {
        PanelLabelBase->hide();
        return;
    }
    // The panels and a blank bitmap of the right size come first, then the drawing, and only then
    // is the base shown, so the label does not appear white or in its old size.
    resizePanels();
    redrawNow();
    PanelLabelBase->show();
}

void TFormLabMan::resizePanels()
{
    // A label 300 device pixels wide at a zoom of 2 gives a panel of 600. Callers have to make
    // sure that FCurrentLabel is set. Nothing is drawn here: the new bitmap is left white until
    // the next redraw.
    const int w = std::max(0, labRound(MuToDevicePixels(FCurrentLabel->muWidth) * ViewingScaleLM));
    const int h = std::max(0, labRound(MuToDevicePixels(FCurrentLabel->muHeight) * ViewingScaleLM));
    PanelLabelBase->setGeometry(0, 0, w, h);
    PanelLabel->setGeometry(0, 0, w, h);
    ScrollBoxLabelEdit->widget()->resize(w, h);
    PutImageLabelOnPanel();
}

void TFormLabMan::PutImageLabelOnPanel()
{
    // The page view keeps its own scale: the label zoom is the editor's.
    if (FCanvas)
        FCanvas->End();
    // The canvas goes before the image it paints on is replaced in the next lines. It is made
    // again only when the new image has a width and a height, so FCanvas can be null afterwards.
    FCanvas.reset();
    const int w = PanelLabel->width(), h = PanelLabel->height();
    FImage = (w > 0 && h > 0) ? QImage(w, h, QImage::Format_RGB32) : QImage();
    if (!FImage.isNull()) {
        FImage.fill(Qt::white);
        FCanvas = std::make_unique<plat::Canvas>(&FImage);
    }
    ImageLabel->setGeometry(0, 0, w, h);
    const bool hasSize = FCurrentLabel && FCurrentLabel->muWidth > 0 && FCurrentLabel->muHeight > 0;
    // Taken from the rounded panel size and not from the zoom, so that the label's edge falls
    // exactly on the bitmap's edge. A label 100000 mu wide on a panel of 400 pixels gives 400 /
    // 100000 = 0.004. Width and height are rounded apart, so the two scales can differ slightly.
    ScaleX = hasSize ? double(w) / FCurrentLabel->muWidth : 0;
    ScaleY = hasSize ? double(h) / FCurrentLabel->muHeight : 0;
    SetLabScrPrnRec();
    // The record is the current one for as long as this object lives. The selection made below
    // needs its scales to place the handles.
    TPrnRecStack stack(&LabelscreenPrnRec);
    // With nothing selected, the first field is taken. This also happens on a zoom step. When a
    // definition has just been chosen through the combos, RefreshLabNamesCombo clears the
    // selection again afterwards.
    if (SelectedFields->GetCount() == 0 && FCurrentLabel && FCurrentLabel->NumOfFields() > 0)
        SelectedFields->Replacewith({nullptr, FCurrentLabel->FieldSet->getField(0)});
}

void TFormLabMan::SetCurrentLabel(TLabelDefinition* definition)
{
    // The selection points at fields of the former definition, so it is cleared before the label
    // changes. Setting the same definition again keeps it, which makes the call usable as a plain
    // refresh. A null definition hides the panels and ends here.
    if (definition != FCurrentLabel)
        SelectedFields->Clear();
    FCurrentLabel = definition;
    sizePanels();
    holdFieldSet.clear();
    if (!definition)
        return;
    for (int i = 0; i < definition->NumOfFields(); ++i) {
        TQzBaseField* f = definition->FieldSet->getField(i);
        // Each copy is created through the class registry by the field's own class name, so a
        // barcode field is copied as a barcode field. A class the registry does not know is passed
        // over, so there can be fewer copies than fields.
        const plat::ClassInfo* info = plat::FindClass(f->className());
        std::unique_ptr<plat::Component> copy(info ? info->create(nullptr) : nullptr);
        auto* field = dynamic_cast<TQzBaseField*>(copy.get());
        if (!field)
            continue;
        // Ownership passes from the component pointer to holdFieldSet, which destroys the copy
        // later. It is released only after the cast has succeeded; until then the component
        // pointer frees it.
        copy.release();
        field->assign(*f);
        holdFieldSet.emplace_back(field);
    }
}

// --- redraw scheduling -----------------------------------------------------

void TFormLabMan::RefreshImage()
{
    if (!isVisible())
        return;
    // The tag is a set of bits: 1 redraws the enlarged label, 2 redraws the page. 3 asks for both.
    tmrZoomRefreshTag = 3;
    // A call made while the timer runs does not restart it, so a steady stream of mouse moves
    // cannot put the redraw off. With a first call at 1000 ms the redraw is due at 1200; a call at
    // 1100 changes nothing, and one at 1210 draws at once if the timer's own event has not got
    // through yet.
    if (tmrZoomRefresh->isActive()) {
        if (FRefreshTix < tickCount())
            refreshTimer();
    } else {
        tmrZoomRefresh->start();
        FRefreshTix = tickCount() + quint64(tmrZoomRefresh->interval());
    }
    // Lets paint and timer events through in the middle of a gesture. User input is kept back, so
    // that no new press or move is handled inside the present one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormLabMan::refreshTimer()
{
    // A redraw would wipe a rubber band that the next mouse move removes.
    if (SelectedFields->XORMoving || SelectedFields->XORStretching)
        return;
    // While a rubber band is out, the return above leaves the timer running, so the redraw is
    // tried again at the next tick. Here the timer is stopped and the tag emptied before drawing,
    // so a request that comes in meanwhile is kept and starts the timer anew.
    tmrZoomRefresh->stop();
    const int tag = tmrZoomRefreshTag;
    tmrZoomRefreshTag = 0;
    if (tag & 1)
        redrawNow();
    if ((tag & 2) && EditingShell().MainActionChecked(QStringLiteral("actViewLabels")))
        EditingShell().RefreshImage();
}

// --- the Build and List combos ---------------------------------------------

QString TFormLabMan::composedName() const
{
    // A pre-print entry carries its full name, shown or not.
    if (EditingShell().GetTemplateMode())
        return cboBuildNames->currentText();
    // Puts the definition's name together again from the two combos, for example "Build 3". With
    // the build combo hidden the number is 1.
    QString name = QStringLiteral("Build ");
    name += pnlBuild->isHidden() ? QStringLiteral("1") : cboBuildNames->currentText();
    // The list's name is added only when the job has more than one label list. The "Tag" property
    // holds that count from fillListCombo. The combo's own count is not enough, as it can include
    // line lists.
    if (cboLists->currentIndex() >= 0 && cboLists->count() > 1 && cboLists->property("Tag").toInt() > 1)
        name += QStringLiteral(" ") + cboLists->currentText();
    return name;
}

// Refills the build combo from the job's definition names, chooses the entry for the given name,
// looks up the definition behind that choice and shows it. An empty name keeps the present choice,
// or takes the first entry if there is none. Everything that depends on the label follows: scale,
// selection, navigation range and commands.
void TFormLabMan::RefreshLabNamesCombo(QString name)
{
    TJobSet* job = CurrentJob();
    const bool templateMode = EditingShell().GetTemplateMode();
    BuildNames.clear();
    if (job) {
        if (templateMode && job->TemplateSet)
            job->TemplateSet->GetPrePrintLabelDefinitionNameS(BuildNames);
        else if (!templateMode && job->Labelset)
            job->Labelset->GetLabelDefinitionNames(BuildNames);
    }
    pnlBuild->setFixedWidth(ScaleForDpi(templateMode ? 200 : 90));
    // The present choice is read before the combo is cleared below, or there would be nothing left
    // to keep.
    const int current = cboBuildNames->currentIndex();
    if (current >= 0 && current < BuildNames.size() && name.isEmpty())
        name = cboBuildNames->itemData(current).toString();

    FUpdating = true;
    cboBuildNames->clear();
    int n = 0;
    // The index moves on only for names that stay, because removing one brings the next to the
    // same place.
    for (int i = 0; i < BuildNames.size();) {
        const QString& def = BuildNames[i];
        if (def.left(3).compare(QLatin1String("job"), Qt::CaseInsensitive) == 0 ||
            def.left(6).compare(QLatin1String("header"), Qt::CaseInsensitive) == 0) {
            BuildNames.removeAt(i);
            continue;
        }
        bool kept = false;
        // Pre-print names are taken as they come. Otherwise a name is kept only when it belongs to
        // the next build number, which gives one entry per build: with names of builds 1, 1, 2 the
        // first is taken, the second is passed over because build 2 is now awaited, and the third
        // is taken.
        if (templateMode) {
            cboBuildNames->addItem(def, def);
            kept = true;
        } else if (TListData::BuildNum(def) == n + 1) {
            // With a list chosen, only definitions of that list count. The combo's first entry has
            // index 0 and stands for list number 1, hence the + 1. Without a choice, index -1,
            // definitions of all lists are let through.
            const bool otherList = cboLists->currentIndex() >= 0 &&
                                   TNamedControlHelper::ListNumberOfName(def) != cboLists->currentIndex() + 1;
            if (!otherList) {
                cboBuildNames->addItem(QString::number(n + 1), def);
                kept = true;
            }
        }
        if (kept) {
            ++n;
            // A QComboBox chooses the first item put into it by itself. When that item is not the
            // one asked for, the choice is set back to none, so that a name which is not found
            // leaves nothing chosen.
            if (!name.isEmpty()) {
                if (def == name || def.startsWith(name))
                    cboBuildNames->setCurrentIndex(n - 1);
                else if (n == 1)
                    cboBuildNames->setCurrentIndex(-1);
            } else {
                cboBuildNames->setCurrentIndex(n - 1);
                // No name was asked for, so the first entry was chosen. The filler is there to
                // make the name non-empty, so that the entries after it do not take the choice
                // over.
                name = QStringLiteral("xxxxxxxx");
            }
        }
        ++i;
    }
    FUpdating = false;

    TLabelDefinition* def = nullptr;
    if (job && cboBuildNames->currentIndex() >= 0) {
        const QString full = composedName();
        def = templateMode ? (job->TemplateSet ? job->TemplateSet->GetPrePrintLabelDefinitionBYUserName(full) : nullptr)
                           : job->GetLabelDefinitionByUserName(full);
    }
    SetCurrentLabel(def);
    // Fields without data need no value: label 1 is still shown (never 0).
    LastFieldTag = def ? std::max(0, def->MaxValueRequired()) : 1;
    // Sizing the panels may have picked the first field on its own; the user starts on a newly
    // chosen definition with nothing selected.
    SelectedFields->Clear();
    UpdateFieldMan();
    pnlBuild->setVisible(n > 1);
    // LastFieldTag is the highest position, counted from 0. If Position is 9 and the new
    // definition ends at 4, ShowLabel(5) sets it to 4, the last label.
    if (LastFieldTag < Position || Position < 0)
        ShowLabel(LastFieldTag + 1);
    actEditDelLabel->setEnabled(def);
    actEditNewLabel->setEnabled(def);
    // Applying a definition needs templates selected on the main window's page, not fields
    // selected here.
    TSelectedBricks* mainSel = EditingShell().SelectedBricks();
    actEditApply->setEnabled(def && mainSel && mainSel->GetCount() > 0);
}

void TFormLabMan::fillListCombo()
{
    TJobSet* job = CurrentJob();
    const bool templateMode = EditingShell().GetTemplateMode();
    const QString keep = cboLists->currentText();
    FUpdating = true;
    cboLists->clear();
    // Counts label lists only. In template mode line lists are put in the combo as well, so this
    // number can be lower than the combo's count.
    int labelLists = 0;
    std::vector<int> numbers;
    if (TUserTemplateListSet* set = job ? job->GetUserTemplateListset() : nullptr) {
        for (int i = 0; i < set->GetCount(); ++i) {
            TUserTemplateList* l = set->getUTL(i);
            if (!l)
                continue;
            const bool labelList = TTemplateList::isLabelListDef(l);
            if (!labelList && !(templateMode && TTemplateList::isLineDef(l)))
                continue;
            labelLists += labelList ? 1 : 0;
            const int number = TNamedControlHelper::ListNumberOfName(l->UserName());
            int at = 0;
            // Finds the place that keeps the entries in order of their list number; numbers runs
            // parallel to the combo's items. With {1, 3} present, list 2 goes to place 1. The <=
            // puts equal numbers in the order they come.
            while (at < int(numbers.size()) && numbers[size_t(at)] <= number)
                ++at;
            numbers.insert(numbers.begin() + at, number);
            cboLists->insertItem(at, l->UserName());
        }
    }
    cboLists->setProperty("Tag", labelLists);
    pnlList->setVisible(cboLists->count() > 1);
    if (cboLists->count() > 1) {
        // The former choice is found again by its text, as its place may have changed. If that
        // list is gone, the first one is taken.
        const int i = cboLists->findText(keep);
        cboLists->setCurrentIndex(i >= 0 ? i : 0);
    } else {
        // With a single list there is nothing to choose, and -1 tells RefreshLabNamesCombo not to
        // filter by list.
        cboLists->setCurrentIndex(-1);
    }
    FUpdating = false;
}

// --- showing, hiding, activation -------------------------------------------

void TFormLabMan::DoShow()
{
    // Wider or taller than a small screen (1024 x 768) the window would be
    // centred with its edges and close button off it: it takes the screen's
    // size less its frame instead.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Before the first show the window has no real frame to measure, so 16 by 40 is assumed.
        // On an available area of 1024 by 728 the window's 1060 by 560 then becomes 1008 by 560.
        const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(16, 40);
        const QSize fits(std::min(width(), avail.width() - frame.width()), std::min(height(), avail.height() - frame.height()));
        if (fits != size())
            resize(fits);
    }
    TBaseForm::DoShow();
    SetLabelEditorView(this);
    const bool templateMode = EditingShell().GetTemplateMode();
    actSetOutlines->setChecked(false);
    setWindowTitle(kCaption);
    actEditBarCode->setEnabled(HasFeature(swBarcode));
    actEditUndo->setVisible(false);
    actEditUndo->setEnabled(false);
    actBar->setMinimumHeight(ScaleForDpi(32));
    SetLabScrPrnRec();
    UpdateFieldMan();
    // Bringing the slider to the kept zoom must not count as a user's zoom step, which would
    // resize the panels and show the tool tip.
    FUpdating = true;
    tbViewScale->setValue(int(std::trunc(ViewingScaleLM * 100)));
    FUpdating = false;
    scaleHint();
    const int selected = SelectedFields->GetCount();
    actEditDelLabel->setEnabled(selected > 0);
    actEditChange->setEnabled(selected > 0);
    actEditAlign->setEnabled(selected > 0);
    actEditFront->setEnabled(selected > 0);
    actEditBack->setEnabled(selected > 0);
    // Making sizes equal needs at least two fields; the commands above work with one.
    actEditSize->setEnabled(selected > 1);
    actEditApply->setVisible(!templateMode);
    lblBuild->setText(templateMode ? QStringLiteral("Pre-print") : QStringLiteral("Build"));
    pnlBuild->setFixedWidth(ScaleForDpi(templateMode ? 200 : 90));
    // Drops are accepted only while the window is shown; hideEvent turns them off again.
    PanelLabel->setAcceptDrops(HasFeature(swBarcode));
    const int index = cboBuildNames->currentIndex();
    // Pre-print definitions are not named by builds: without a choice the
    // first one is shown (a build name would select none of them).
    const QString name = index >= 0 && index < BuildNames.size() ? BuildNames[index]
                         : templateMode                           ? QString()
                                                                  : QStringLiteral("Build 1");
    // The lists come first, as the refresh filters builds by the chosen list and composes the
    // definition's name with it.
    fillListCombo();
    RefreshLabNamesCombo(name);
}

void TFormLabMan::hideEvent(QHideEvent* e)
{
    TBaseForm::hideEvent(e);
    PanelLabel->setAcceptDrops(false);
    // showFieldEditor would create the property editor if it did not exist yet, which must not
    // happen while the application is shutting down.
    if (!QCoreApplication::closingDown())
        showFieldEditor(false);
    EditingShell().SetCaption(false);
}

void TFormLabMan::changeEvent(QEvent* e)
{
    TBaseForm::changeEvent(e);
    // The job can be changed in other windows while this one is inactive, so the label is drawn
    // again as soon as it becomes active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
        redrawNow();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TFormLabMan::keyPressEvent(QKeyEvent* e)
{
    // Hides the window without closing it, so the current label, zoom and position are still there
    // at the next show.
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    TBaseForm::keyPressEvent(e);
}

bool TFormLabMan::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == tbViewScale) {
        // Shift and Ctrl of the key, click or drag that moves the slider.
        const QEvent::Type t = e->type();
        if (t == QEvent::KeyPress || t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::Wheel)
            FSliderModifiers = static_cast<QInputEvent*>(e)->modifiers();
        // The event goes on to the slider. Its modifiers had to be noted before that, as
        // valueChanged carries none.
        return false;
    }
    if (watched == PanelLabel && HasFeature(swBarcode)) {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDropEvent*>(e);
            // Besides files, a drag that starts from the widget named PanelDragPad is let in,
            // though it carries no file link.
            const bool panelDrag = d->source() && d->source()->objectName() == QLatin1String("PanelDragPad");
            if (d->mimeData()->hasUrls() || panelDrag) {
                d->acceptProposedAction();
                return true;
            }
        } else if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            QStringList files;
            // Links that are not local files are passed over. A single file is placed at the drop
            // point in the panel's pixels; with more than one, none is placed.
            for (const QUrl& u : d->mimeData()->urls())
                if (u.isLocalFile())
                    files << u.toLocalFile();
            d->acceptProposedAction();
            if (files.size() > 1)
                ShowInfo(QStringLiteral("You can drop only one image file at a time!"));
            else if (files.size() == 1)
                AddPictureFile(files.front(), d->position().toPoint());
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, e);
}

// Runs a dialog given as a callable and returns its result unchanged, of whatever type it is.
template <typename F> auto TFormLabMan::modal(F&& f) -> decltype(f())
{
    // Keys typed into the dialog are the dialog's.
    struct Restore {
        // The destructor does its work after the result has been taken, and also when the callable
        // leaves by an exception. A window hidden in the meantime is not activated.
        TFormLabMan* w;
        ~Restore()
        {
            if (w->isVisible())
                w->activateWindow();
        }
    } restore{this};
    return f();
}

// --- zoom and navigation ---------------------------------------------------

void TFormLabMan::scaleHint()
{
    tbViewScale->setToolTip(QString::number(tbViewScale->value()) + kScaleHintTail);
}

void TFormLabMan::ViewScaleChange(Qt::KeyboardModifiers shift)
{
    // The slider may be set from within its own valueChanged; the flag keeps that from calling
    // this method again.
    FUpdating = true;
    if (shift & Qt::ControlModifier)
        tbViewScale->setValue(200);
    else if (shift & Qt::ShiftModifier) {
        ViewingScaleLM = std::round(ViewingScaleLM);
        tbViewScale->setValue(int(std::trunc(ViewingScaleLM * 100)));
    }
    FUpdating = false;
    // The recorded modifiers are good for one change. Left in place, a Ctrl held once would send
    // later steps back to 200 too.
    FSliderModifiers = {};
    const double scale = tbViewScale->value() / 100.0;
    if (scale != ViewingScaleLM) {
        ViewingScaleLM = scale;
        QToolTip::hideText();
        // The drawing is left to the timer.
        if (FCurrentLabel)
            resizePanels();
    }
    scaleHint();
    if (isVisible())
        QToolTip::showText(tbViewScale->mapToGlobal(QPoint(tbViewScale->width() / 2, tbViewScale->height() - 10)),
                           tbViewScale->toolTip(), tbViewScale);
    // Unlike RefreshImage, this restarts the timer at each step, so that during a drag of the
    // slider the label is drawn only once the slider has rested for the interval. Until then the
    // resized bitmap is white.
    tmrZoomRefresh->stop();
    // Adds the label's bit and leaves a waiting redraw of the page in place.
    tmrZoomRefreshTag |= 1;
    if (isVisible()) {
        tmrZoomRefresh->start();
        FRefreshTix = tickCount() + quint64(tmrZoomRefresh->interval());
    }
}

// Takes the number the user sees, counted from 1, while Position counts from 0: ShowLabel(5) sets
// Position 4. The record is filled after that, because it copies Position.
void TFormLabMan::ShowLabel(int n)
{
    Position = n - 1;
    edPosition->setText(QString::number(n));
    SetLabScrPrnRec();
    redrawNow();
}

void TFormLabMan::FieldFirst() { ShowLabel(1); }
void TFormLabMan::FieldLast() { ShowLabel(LastFieldTag + 1); }

void TFormLabMan::FieldPrev()
{
    // Position read as a number counted from 1 is the label before the present one: at Position 4
    // label 5 is shown, and ShowLabel(4) goes back one. At Position 0 there is nothing before.
    if (Position > 0)
        ShowLabel(Position);
}

void TFormLabMan::FieldNext()
{
    // At Position 4 label 5 is shown, and ShowLabel(6) goes on one. LastFieldTag is the last
    // position that can be reached.
    if (Position < LastFieldTag)
        ShowLabel(Position + 2);
}

// --- details and the field property editor --------------------------------

namespace {

// The program's field editor unless another was put in its place: made when
// the label editor first needs it, which then redraws the enlarged label
// (rather than the page) and its details after each write.
TLabManFieldEditor& connectedFieldEditor()
{
    TLabManFieldEditor& e = LabManFieldEditor();
    if (e.Editor)
        return e;
    TfrmFieldEdit* w = frmFieldEdit();
    // The two hooks look the window up at each call and do not hold on to it, because the property
    // editor is a window of its own and may outlive this one. The result false says that no label
    // was refreshed here.
    w->RefreshLabelEditor = [] {
        TFormLabMan* lm = FormLabManIfMade();
        if (!lm || !lm->isVisible())
            return false;
        lm->RefreshImage();
        return true;
    };
    w->OnModify = [] {
        if (TFormLabMan* lm = FormLabManIfMade(); lm && lm->isVisible())
            lm->UpdateFieldMan();
    };
    e.Editor = w;
    // Held through a QPointer, so the call does nothing once the editor window is gone.
    e.SetVisible = [w = QPointer<TfrmFieldEdit>(w)](bool visible) {
        if (w)
            w->setVisible(visible);
    };
    return e;
}

} // namespace

void TFormLabMan::showFieldEditor(bool visible)
{
    if (TLabManFieldEditor& e = connectedFieldEditor(); e.SetVisible)
        e.SetVisible(visible);
}

// Brings the property editor, the checks and the details line in step with the selection. Call it
// after a change of selection or of a field's size, kind or settings.
void TFormLabMan::UpdateFieldMan()
{
    IItemEditor* editor = connectedFieldEditor().Editor;
    const int count = SelectedFields->GetCount();
    // Only a single field can be described or edited. With none or several, the editor is emptied
    // and the checks go off, so they do not show the state of a field chosen before.
    if (count != 1) {
        pnlDetails->setText(count == 0 ? QString() : QStringLiteral("(multiple object selected)"));
        if (editor)
            editor->SetField({});
        FBarCodeChecked = false;
        actEditBarCode->setChecked(false);
        actEditStretch->setChecked(false);
        actSetAutofit->setChecked(false);
        return;
    }
    const TDocItem item = SelectedFields->BrickList().front();
    if (editor)
        editor->SetField(item);
    // A selected item can be a brick without a field. The editor has been given it, but there is
    // nothing to measure.
    TQzBaseField* f = item.field;
    if (!f)
        return;
    if (HasFeature(swBarcode)) {
        // Kept apart from the action's own check because Qt flips that check on a click; the
        // action's handler restores it from here.
        FBarCodeChecked = asBarCode(f) != nullptr;
        actEditBarCode->setChecked(FBarCodeChecked);
        actEditStretch->setChecked(f->StretchToBorder);
    }
    QString line;
    // The text test comes first and covers barcode fields, which are then told apart for the
    // wording.
    if (TQzTextField* t = asText(f)) {
        actSetAutofit->setChecked(t->FitMe());
        line = asBarCode(f) ? QStringLiteral("BarCode Field: ") : QStringLiteral("Text Field: ");
    } else if (dynamic_cast<TQzLineField*>(f)) {
        line = QStringLiteral("Line Field: ");
    } else if (dynamic_cast<TQzGraphicField*>(f)) {
        line = QStringLiteral("Image Field: ");
    }
    line += unitPart(QStringLiteral("Left"), f->muLeft()) + unitPart(QStringLiteral("Top"), f->muTop()) +
            unitPart(QStringLiteral("Width"), f->muWidth()) + unitPart(QStringLiteral("Height"), f->muHeight());
    if (auto* l = dynamic_cast<TQzLineField*>(f))
        line += unitPart(QStringLiteral("Line Width"), l->muLineWidth()) +
                unitPart(QStringLiteral("Line Length"), l->muLineLength());
    pnlDetails->setText(line);
}

// --- mouse on the label ----------------------------------------------------

void TFormLabMan::releaseCreationButtons()
{
    btnText->setChecked(false);
    btnShape->setChecked(false);
    btnLine->setChecked(false);
}

void TFormLabMan::armCreation(QToolButton* button)
{
    // The three creation buttons exclude one another: all go up, then the chosen one is pressed.
    // Releasing before the label test also means that none stays armed when there is nothing to
    // draw on.
    releaseCreationButtons();
    if (!FCurrentLabel) {
        // Nothing to draw on: a click on the empty canvas would make nothing.
        NoLabelToEdit();
        return;
    }
    button->setChecked(true);
}

void TFormLabMan::NoLabelToEdit()
{
    ShowInfo(EditingShell().GetTemplateMode()
                 ? QStringLiteral("This template has no pre-print label to draw on yet.\r\nCreate one with Template > "
                                  "Create Pre-print Label, then add its text, shapes and pictures here.")
                 : QStringLiteral("There is no label definition to draw on."),
             QStringLiteral("No label to edit"), kCaption);
}

void TFormLabMan::applyDeltas(const std::vector<TDeltaBrick>& deltas, bool& changed)
{
    TJobSet* job = CurrentJob();
    changed = false;
    if (!job)
        return;
    // Pre-print fields go to the job as plain fields, label fields as whole items of the
    // selection. The deltas run parallel to the selection, one for each item. changed tells
    // whether the job altered something, so the caller redraws only then.
    if (EditingShell().GetTemplateMode())
        changed = job->ResizePreprintItems(selectedFields(), deltas);
    else
        changed = job->ResizeItems(SelectedFields->BrickList(), deltas);
}

std::vector<TQzBaseField*> TFormLabMan::selectedFields() const
{
    // Returns a list of its own, so a caller may clear or replace the selection while looping over
    // it, as EditBarCode does.
    std::vector<TQzBaseField*> fields;
    for (const TDocItem& i : SelectedFields->BrickList())
        if (i.field)
            fields.push_back(i.field);
    return fields;
}

void TFormLabMan::PanelMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // Tells which grab handle passed the press on; null means the press was on the panel itself.
    TSSSquare* handle = TSSSquare::Sender();
    if (!PanelLabel->hasFocus()) {
        // The scroll position is read before the focus changes and put back after it, so the label
        // cannot shift under the pointer in the middle of a press.
        const int h = ScrollBoxLabelEdit->horizontalScrollBar()->value();
        const int v = ScrollBoxLabelEdit->verticalScrollBar()->value();
        PanelLabel->setFocus();
        ScrollBoxLabelEdit->horizontalScrollBar()->setValue(h);
        ScrollBoxLabelEdit->verticalScrollBar()->setValue(v);
    }
    if (!FCurrentLabel)
        return;
    SetLabScrPrnRec();
    TPrnRecStack stack(&LabelscreenPrnRec);
    TDocItem item;
    // With a handle, the item is the selected field it belongs to, not what lies under the
    // pointer: a handle sits on the field's edge, where another field may be found.
    if (handle && SelectedFields->GetCount() == 1)
        item = SelectedFields->BrickList().front();
    else if (ScaleX > 0 && ScaleY > 0)
        item.field = FCurrentLabel->GetFieldAtXY(muX(x), muY(y));
    // A press puts the property editor away. It comes back below for a plain press on a text,
    // picture or line field.
    showFieldEditor(false);
    if (button == Qt::LeftButton) {
        if (shift & Qt::ControlModifier) {
            // Ctrl starts a band for selecting a group. The band is the stretch outline of a
            // temporary text field that belongs to no label; the real selection is kept aside, and
            // PanelMouseUp puts it back together with the fields caught.
            GroupDragField = std::make_unique<TQzTextField>(nullptr);
            GroupDragField->SetmuLeft(muX(x));
            GroupDragField->SetmuTop(muY(y));
            holdGroupDragSelected = SelectedFields->BrickList();
            SelectedFields->Replacewith({nullptr, GroupDragField.get()});
            SelectedFields->StartXORStretch(8, x, y, false);
            GroupSelecting = true;
        } else if (shift & Qt::ShiftModifier) {
            if (handle && !item.isNull())
                SelectedFields->StartXORStretch(handle->Number(), x, y, true);
            else if (item.field)
                SelectedFields->ChangeStatus(item);
        } else {
            if (isPlainText(item.field) || dynamic_cast<TQzGraphicField*>(item.field) ||
                dynamic_cast<TQzLineField*>(item.field))
                showFieldEditor(true);
            if (handle && !item.isNull()) {
                SelectedFields->StartXORStretch(handle->Number(), x, y, false);
            } else if (btnText->isChecked() || btnShape->isChecked() || btnLine->isChecked()) {
                // The new field starts with no size at the press point. The drag that begins here
                // gives it one, and PanelMouseUp writes it. MakingTextField marks this for shapes
                // and lines as well as text.
                TQzBaseField* made = nullptr;
                if (btnText->isChecked())
                    made = FCurrentLabel->MakeTextField(muX(x), muY(y), 0, 0, QString());
                else if (btnShape->isChecked())
                    made = FCurrentLabel->MakeShapeField(muX(x), muY(y), 0, 0, QString());
                else
                    made = FCurrentLabel->MakeLineField(muX(x), muY(y), 0, 0, QString());
                if (made) {
                    SelectedFields->Replacewith({nullptr, made});
                    SelectedFields->StartXORStretch(8, x, y, false);
                    MakingTextField = true;
                    item.field = made;
                }
            } else if (item.isNull()) {
                if (SelectedFields->GetCount() > 0)
                    SelectedFields->Clear();
            } else {
                SelectedFields->Replacewith(item);
                SelectedFields->StartXORMove(x, y);
            }
        }
        LeftButtonDown = true;
    } else if (button == Qt::RightButton) {
        RightButtonDown = true;
    }
    // An armed button is good for one press. This comes after the checks above have read the
    // buttons.
    releaseCreationButtons();
    ImageLabel->update();
    RefreshImage();
    UpdateFieldMan();
    // PanelMouseMove compares with this to notice when the pointer has passed on to another field.
    LastmySender = item;
}

void TFormLabMan::PanelMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
    // Taken from the event and not from earlier presses, so a release that went elsewhere does not
    // leave the editor dragging.
    LeftButtonDown = buttons & Qt::LeftButton;
    const bool shifted = shift & Qt::ShiftModifier;
    if (!shifted && !LeftButtonDown)
        return;
    if (!FCurrentLabel)
        return;
    SetLabScrPrnRec();
    TPrnRecStack stack(&LabelscreenPrnRec);
    TDocItem item;
    if (ScaleX > 0 && ScaleY > 0)
        item.field = FCurrentLabel->GetFieldAtXY(muX(x), muY(y));
    bool did = false;
    if (shifted && item.field && LeftButtonDown) {
        // In a drag with Shift, each field the pointer enters has its selection changed once.
        // Without the comparison it would change again at each move over the same field.
        if (item.field != LastmySender.field) {
            SelectedFields->ChangeStatus(item);
            UpdateFieldMan();
            did = true;
        } else if (SelectedFields->XORStretching) {
            SelectedFields->XORStretch(x, y);
            did = true;
        }
    } else if (!shifted && LeftButtonDown) {
        if (SelectedFields->XORMoving) {
            TQzBaseField* f = item.field;
            // If the pointer has run ahead of the field, the first selected one stands in for the
            // test below.
            if (!f && SelectedFields->GetCount() > 0)
                f = SelectedFields->BrickList().front().field;
            const int32_t lw = labRound(FCurrentLabel->muWidth * ScaleX);
            const int32_t lh = labRound(FCurrentLabel->muHeight * ScaleY);
            if (f && x < lw && y < lh && x + f->muWidth() * ScaleX > 0 && y + lh > 0) {
                SelectedFields->XORMove(x, y);
                did = true;
            }
        }
        if (SelectedFields->XORStretching) {
            SelectedFields->XORStretch(x, y);
            did = true;
        }
    }
    ImageLabel->update();
    if (did || !item.field)
        RefreshImage();
    LastmySender = item;
}

void TFormLabMan::PanelMouseUp(Qt::MouseButton button)
{
    if (!FCurrentLabel) {
        LeftButtonDown = RightButtonDown = false;
        return;
    }
    SetLabScrPrnRec();
    TPrnRecStack stack(&LabelscreenPrnRec);
    TSelectedBricks& sel = *SelectedFields;
    if (GroupSelecting) {
        sel.EndXORStretch();
        // Read after the stretch has ended, which leaves the final rectangle behind.
        const plat::Rect r = sel.GetStretchRect();
        const TMuRect band{muX(r.Left), muY(r.Top), muX(r.Left) + muX(r.Right - r.Left),
                           muY(r.Top) + muY(r.Bottom - r.Top)};
        // The band's temporary field leaves the selection first, then the former selection
        // returns, then the fields inside are added. A Ctrl drag therefore extends a selection,
        // and a Ctrl click with an empty band leaves it as it was.
        sel.Clear();
        for (const TDocItem& i : holdGroupDragSelected)
            sel.Add(i, true);
        holdGroupDragSelected.clear();
        // The band selects the fields wholly inside it.
        if (band.Right > band.Left && band.Bottom > band.Top)
            for (int i = FCurrentLabel->NumOfFields() - 1; i >= 0; --i) {
                TQzBaseField* f = FCurrentLabel->FieldSet->getField(i);
                if (f->muLeft() >= band.Left && f->muTop() >= band.Top && f->muLeft() + f->muWidth() <= band.Right &&
                    f->muTop() + f->muHeight() <= band.Bottom)
                    sel.Add({nullptr, f}, true);
            }
        // Destroyed only now, when the selection no longer points at it.
        GroupDragField.reset();
        GroupSelecting = false;
        redrawNow();
        UpdateFieldMan();
    } else if (sel.XORMoving) {
        sel.endXORMove();
        // A press and release on one spot moves nothing, and the job is then not touched.
        if (sel.GetDX() != 0 || sel.GetDY() != 0) {
            TDeltaBrick d;
            // The same shift goes to each selected item, turned from pixels into mu: 20 pixels at
            // a scale of 0.004 are 5000 mu.
            d.dMuLeft = labRound(sel.GetDX() / ScaleX);
            d.dMuTop = labRound(sel.GetDY() / ScaleY);
            bool changed = false;
            applyDeltas(std::vector<TDeltaBrick>(size_t(sel.GetCount()), d), changed);
            if (changed)
                redrawNow();
        }
        ImageLabel->update();
        UpdateFieldMan();
    } else if (sel.XORStretching) {
        sel.EndXORStretch();
        const plat::Rect s = sel.GetStretchRect();
        if (MakingTextField) {
            if (sel.GetCount() == 1 && sel.BrickList().front().field) {
                TQzBaseField* f = sel.BrickList().front().field;
                int32_t w = muX(s.Right - s.Left), h = muY(s.Bottom - s.Top);
                // A click without a drag, or a very small one, would leave a field too small to
                // see or grab. So below 1000 mu the width becomes 10000 and the height 5000, each
                // on its own: a drag of 300 by 0 pixels at 0.004 gives 75000 by 5000.
                if (w < 1000)
                    w = 10000;
                if (h < 1000)
                    h = 5000;
                f->SetmuLeft(muX(s.Left));
                f->SetmuTop(muY(s.Top));
                f->SetmuWidth(w);
                f->SetmuHeight(h);
                // The field was set directly and not through applyDeltas, so the job is marked as
                // altered here.
                if (TJobSet* job = CurrentJob())
                    job->SetAltered(true);
            }
            MakingTextField = false;
            redrawNow();
        } else if (sel.GetCount() == 1 && sel.BrickList().front().field) {
            const TQzBaseField* f = sel.BrickList().front().field;
            // The field's old edges are rounded to pixels before they are compared, so that an
            // edge that was not moved gets a delta of exactly 0. At a scale of 0.004 a left of
            // 12510 is pixel 50; if the band also starts at 50, the left stays 12510, while a
            // start at 60 adds 10 / 0.004 = 2500.
            const int rl = labRound(f->muLeft() * ScaleX), rt = labRound(f->muTop() * ScaleY);
            const int rw = labRound(f->muWidth() * ScaleX), rh = labRound(f->muHeight() * ScaleY);
            const int sw = s.Right - s.Left, sh = s.Bottom - s.Top;
            TDeltaBrick d;
            d.dMuLeft = s.Left == rl ? 0 : labRound((s.Left - rl) / ScaleX);
            d.dMuTop = s.Top == rt ? 0 : labRound((s.Top - rt) / ScaleY);
            d.dMuWidth = sw == rw ? 0 : labRound((sw - rw) / ScaleX);
            d.dMuHeight = sh == rh ? 0 : labRound((sh - rh) / ScaleY);
            bool changed = false;
            applyDeltas({d}, changed);
            if (changed) {
                EditingShell().ChangeSizeMode();
                redrawNow();
            }
        }
        ImageLabel->update();
        UpdateFieldMan();
    }
    // The handles come back wherever the gesture ended.
    SelectedFields->SetVisible(true);
    if (button == Qt::LeftButton)
        LeftButtonDown = false;
    else if (button == Qt::RightButton)
        RightButtonDown = false;
}

void TFormLabMan::PanelDblClick(int x, int y)
{
    if (!FCurrentLabel || ScaleX <= 0 || ScaleY <= 0)
        return;
    TQzBaseField* f = FCurrentLabel->GetFieldAtXY(muX(x), muY(y));
    // Asked before asText, which a barcode field would pass too.
    if (asBarCode(f))
        EditBarCode();
    else if (asText(f))
        EditingShell().ExecuteMainAction(QStringLiteral("actEditProperties"));
}

// --- field commands --------------------------------------------------------

void TFormLabMan::EditDelete()
{
    if (SelectedFields->GetCount() == 0 || !FCurrentLabel)
        return;
    const bool templateMode = EditingShell().GetTemplateMode();
    // A label must keep at least one field; a pre-print label may become empty.
    if (FCurrentLabel->NumOfFields() == 1 && !templateMode) {
        ShowInfo(QStringLiteral("Unable to remove only remaining data field"));
        return;
    }
    for (const TDocItem& i : SelectedFields->BrickList()) {
        const QString counter = i.field ? i.field->CounterName() : QString();
        // A picture field keeps its file path as the counter name, so a name that is an existing
        // file, or has a file extension, does not block deletion. Another non-empty name is a link
        // to data. One such field refuses the whole command before something is deleted.
        if (!counter.isEmpty() && !QFileInfo::exists(counter) && QFileInfo(counter).suffix().isEmpty()) {
            ShowInfo(QStringLiteral("Can't delete a field linked to a data stream\r\nPlease change the splits and "
                                    "data in Vuzer Ovodirod first"));
            return;
        }
    }
    if (!ConfirmYesNo(QStringLiteral("Are you sure?"), QStringLiteral("Delete Field"), windowTitle()))
        return;
    {
        // The record has to be current while the fields and their handles go. The block ends it
        // before the redraws below fill it again.
        SetLabScrPrnRec();
        TPrnRecStack stack(&LabelscreenPrnRec);
        SelectedFields->DestroyBricks();
    }
    FBarCodeChecked = false;
    actEditBarCode->setChecked(false);
    releaseCreationButtons();
    // The editor and the details line still refer to a deleted field until this call, so it comes
    // before the redraw.
    UpdateFieldMan();
    redrawNow();
    RefreshImage();
}

void TFormLabMan::EditStretch()
{
    // Qt has already flipped the check when the command runs, so it holds the state wanted. Fields
    // that are not text are passed over.
    const bool on = actEditStretch->isChecked();
    bool any = false;
    for (TQzBaseField* f : selectedFields())
        if (asText(f)) {
            f->StretchToBorder = on;
            any = true;
        }
    if (!any) {
        ShowInfo(QStringLiteral("Please select a text field to stretch first"), QStringLiteral("Field not selected"),
                 windowTitle());
        return;
    }
    if (TJobSet* job = CurrentJob())
        job->SetAltered(true);
    RefreshImage();
}

void TFormLabMan::EditAlign() { arrange(ExecuteAlign); }
void TFormLabMan::EditSize() { arrange(ExecuteSize); }

// Shared by Align and Size, which differ only in the dialog function passed in. It gets the
// selection itself to work on. The details are brought up to date even after a cancel.
void TFormLabMan::arrange(bool (*dialog)(TSelectedBricks&, QWidget*))
{
    if (modal([this, dialog] { return dialog(*SelectedFields, this); }))
        redrawNow();
    UpdateFieldMan();
}

void TFormLabMan::EditFront() { restack(&TLabelDefinition::BringFieldToFront); }
void TFormLabMan::EditBack() { restack(&TLabelDefinition::SendFieldToBack); }

void TFormLabMan::restack(void (TLabelDefinition::*op)(TQzBaseField*))
{
    if (!FCurrentLabel)
        return;
    // Applied in the order of selection, so with several fields the last one selected is the last
    // to be moved.
    for (TQzBaseField* f : selectedFields())
        (FCurrentLabel->*op)(f);
    redrawNow();
}

void TFormLabMan::EditApply()
{
    TSelectedBricks* mainSel = EditingShell().SelectedBricks();
    if (!mainSel || !FCurrentLabel)
        return;
    // Gives the label shown here to the templates selected on the page; selected items that are
    // not templates are passed over. The page is redrawn, as this window's label has not changed.
    for (const TDocItem& i : mainSel->BrickList())
        if (auto* t = dynamic_cast<TTemplateBrick*>(i.brick))
            t->SetLabelDefinition(FCurrentLabel);
    EditingShell().RefreshImage();
}

void TFormLabMan::EditNewLabel()
{
    if (!FNewLabSize)
        FNewLabSize = new TFormNEWLABSIZE(this);
    if (modal([this] { return FNewLabSize->ShowModal(); }) != plat::mrOk)
        return;
    ShowInfoOK(QStringLiteral("New label def width=") + QString::number(FNewLabSize->LABELDEFMUWIDTH) +
               QStringLiteral(" height=") + QString::number(FNewLabSize->LABELDEFMUHEIGHT));
}

void TFormLabMan::EditDelLabel()
{
    TJobSet* job = CurrentJob();
    TLabelDefinition* def = FCurrentLabel;
    if (!job || !def)
        return;
    // Bricks that use the definition are counted for the question; an unused definition is deleted
    // without asking.
    const int n = int(def->LDBrickList.size());
    if (n > 0) {
        const QString prompt = QStringLiteral("This definition is used by ") + QString::number(n) +
                               QStringLiteral(" label") + (n > 1 ? QStringLiteral("s") : QString()) +
                               QStringLiteral(".\r\nAre you sure you want to delete it?");
        if (RetryYesNoCancel(prompt) != plat::mrYes)
            return;
    }
    // The name is copied and the selection, current label and copies let go before the definition
    // is destroyed. After that call def must not be used, and a redraw in between would reach
    // fields that are gone.
    const QString kept = def->UserName();
    SelectedFields->ClearNOReDraw();
    FCurrentLabel = nullptr;
    holdFieldSet.clear();
    if (EditingShell().GetTemplateMode()) {
        if (job->TemplateSet)
            job->TemplateSet->DestroyPrePrintLabelDefinition(def);
    } else {
        job->Labelset->DestroyLabelDefinition(def);
    }
    job->SetAltered(true);
    RefreshLabNamesCombo(kept);
    RefreshImage();
}

void TFormLabMan::SetFieldFont()
{
    if (!FCurrentLabel)
        return;
    // The first selected plain text field supplies the font the dialog opens with. The font chosen
    // then goes to all selected plain text fields; barcode fields are left out.
    TQzTextField* seed = nullptr;
    for (TQzBaseField* f : selectedFields())
        if (isPlainText(f)) {
            seed = asText(f);
            break;
        }
    if (!seed) {
        ShowInfo(QStringLiteral("No Text fields are selected"));
        return;
    }
    // A copy, so cancelling the dialog leaves the field as it was.
    plat::Font font = seed->GetFont();
    if (!modal([this, &font] { return RunFieldFontDialog(this, font); }))
        return;
    TJobSet* job = CurrentJob();
    for (TQzBaseField* f : selectedFields())
        if (isPlainText(f)) {
            asText(f)->SetFont(&font);
            // An auto-fitted field has to be fitted again, since the chosen font brings a size of
            // its own.
            if (asText(f)->FitMe() && job && job->Labelset)
                TLabelDefinitionSetHelper::RefitField(*job->Labelset->LabelDefinitionSet, *f);
        }
    if (job)
        job->SetAltered(true);
    redrawNow();
}

void TFormLabMan::SetNoFont()
{
    TJobSet* job = CurrentJob();
    const std::vector<TQzBaseField*> fields = selectedFields();
    // With nothing selected the job's default font is reset. Otherwise the selected fields give up
    // their own font, for which a null font stands. Unlike SetFieldFont, this includes barcode
    // fields.
    if (fields.empty()) {
        if (job && job->Labelset)
            job->Labelset->SetFont(BarcodeDefaultFont());
    } else {
        for (TQzBaseField* f : fields)
            if (TQzTextField* t = asText(f))
                t->SetFont(nullptr);
    }
    if (job)
        job->SetAltered(true);
    redrawNow();
}

void TFormLabMan::SetAutofit()
{
    // The check already holds the wanted state. Switching on fits each selected text field at
    // once; switching off only clears the mark.
    const bool on = actSetAutofit->isChecked();
    TJobSet* job = CurrentJob();
    for (TQzBaseField* f : selectedFields())
        if (TQzTextField* t = asText(f)) {
            t->SetFitMe(on);
            if (on && job && job->Labelset)
                TLabelDefinitionSetHelper::RefitField(*job->Labelset->LabelDefinitionSet, *f);
        }
    if (job)
        job->SetAltered(true);
    redrawNow();
}

// The action's check is itself the setting: SetLabScrPrnRec reads it when it fills the record, so
// there is nothing else to store.
void TFormLabMan::SetOutlines() { redrawNow(); }

void TFormLabMan::EditBarCode()
{
    TJobSet* job = CurrentJob();
    if (!FCurrentLabel || !job)
        return;
    TQzTextField* candidate = nullptr;
    for (TQzBaseField* f : selectedFields()) {
        // The exact class is asked for, so kinds derived from these two are not offered. A text
        // field whose counter carries an image is left out as well.
        if (isExactly(f, "TQzBarCodeField") || (isExactly(f, "TQzTextField") && !asText(f)->CounterHasImage())) {
            candidate = asText(f);
            break;
        }
    }
    if (!candidate) {
        const bool checked = FBarCodeChecked;
        ShowInfo(plat::Format(QStringLiteral("Please select a %s field to \r\nturn into a %s field first"),
                              checked ? QStringLiteral("Barcode") : QStringLiteral("Text"),
                              checked ? QStringLiteral("Text") : QStringLiteral("Barcode")),
                 QStringLiteral("Field not selected"), windowTitle());
        return;
    }
    candidate->GetFont();
    TfrmBarcodeType dlg(this);
    // The dialog gets real content to show: the field's fixed text or, for a field fed by a
    // counter, the counter's widest string, with the GS1 data of its first wheel's first entry if
    // it has one.
    QString sample = candidate->FixedText();
    const TGS1Data* gs1 = nullptr;
    if (sample.isEmpty() && !candidate->CounterName().isEmpty()) {
        if (TCounter* c = job->GetCounterByUserName(candidate->CounterName())) {
            sample = c->GetWidestString();
            if (c->WheelCount() > 0 && c->getWheel(0) && c->getWheel(0)->CogCount() > 0)
                gs1 = c->getWheel(0)->GetGS1Data(0);
        }
    }
    if (auto* bc = asBarCode(candidate))
        dlg.AssignBarCode(bc->BarCode(), sample);
    dlg.SetCogData(sample, gs1);
    if (modal([&dlg] { return dlg.exec(); }) != QDialog::Accepted)
        return;
    TQzBaseField* last = candidate;
    // The type decides the direction: with a type the selected text fields become barcodes and the
    // selected barcodes take the settings; without one, a barcode candidate turns back into text.
    const bool hasType = dlg.Barcode() && dlg.Barcode()->BarCodeType() != bcNone;
    if (hasType) {
        for (TQzBaseField* f : selectedFields()) {
            if (auto* bc = asBarCode(f)) {
                TFieldBarcodeTarget target(*bc);
                dlg.GetSettings(&target);
                last = f;
            } else if (asText(f)) {
                std::unique_ptr<TQzBaseField> old;
                TQzBaseField* made = FCurrentLabel->MakeTextIntoBarCodeField(f, *dlg.Barcode());
                if (!made)
                    continue;
                // The label has put the new field in the old one's place and leaves the old one to
                // the caller. The pointer frees it at the end of this block, so the selection,
                // which still refers to it, has to be cleared before then. If no field was made,
                // the old one stays in use.
                old.reset(f);
                if (TQzTextField* t = asText(made))
                    t->GetFont().Style = {};
                SelectedFields->ClearNOReDraw();
                last = made;
            }
        }
        job->SetAltered(true);
    } else if (auto* bc = asBarCode(candidate)) {
        // The selection is dropped before the field it refers to is replaced and freed.
        SelectedFields->ClearNOReDraw();
        std::unique_ptr<TQzBaseField> old;
        if (TQzBaseField* made = FCurrentLabel->MakeBarCodeIntoTextField(bc)) {
            old.reset(bc);
            last = made;
        }
        EditingShell().ChangeSizeMode();
        job->SetAltered(true);
    }
    // The last field changed becomes the selection. Filling and pushing the record first gives the
    // handles the right scale, and the redraw waits until the record is released.
    SetLabScrPrnRec();
    {
        TPrnRecStack stack(&LabelscreenPrnRec);
        SelectedFields->Replacewith({nullptr, last});
    }
    redrawNow();
    UpdateFieldMan();
}

// --- pictures --------------------------------------------------------------

bool TFormLabMan::ExecutePictureDialog(QString& fileName, const QString& folder)
{
    if (PictureDialog())
        return PictureDialog()(this, folder, fileName);
    // A given folder is where the dialog opens; otherwise it opens at the file name passed in. A
    // cancel leaves fileName as it was.
    const QString chosen = QFileDialog::getOpenFileName(
        this, QString(), folder.isEmpty() ? fileName : folder,
        QStringLiteral("All supported images (*.jpg *.jpeg *.bmp *.png);;JPEG Image File (*.jpg);;JPEG Image File "
                       "(*.jpeg);;Bitmaps (*.bmp);;Portable Network Graphics (*.png)"));
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

void TFormLabMan::AddImage()
{
    if (!HasFeature(swBarcode))
        return;
    if (!FCurrentLabel) {
        NoLabelToEdit();
        return;
    }
    QString file;
    if (ExecutePictureDialog(file))
        AddPictureFile(file, QPoint(0, 0));
}

void TFormLabMan::AddWarningSymbol()
{
    if (!HasFeature(swBarcode))
        return;
    if (!FCurrentLabel) {
        NoLabelToEdit();
        return;
    }
    QString file;
    if (ExecutePictureDialog(file, GetUserDataFolder() + QStringLiteral("Warning Symbols")))
        AddPictureFile(file, QPoint(0, 0));
}

bool TFormLabMan::AddPictureFile(const QString& fileName, const QPoint& at)
{
    TJobSet* job = CurrentJob();
    // A label without a size has no scale to place a picture with.
    if (!FCurrentLabel || !job || FCurrentLabel->muWidth <= 0 || FCurrentLabel->muHeight <= 0 || ScaleX <= 0 ||
        ScaleY <= 0)
        return false;
    // Made on first use and kept with the window for later pictures. It has no owner, so this
    // pointer alone frees it.
    if (!FPool)
        FPool = std::make_unique<TGraphicPool>(nullptr);
    plat::Bitmap bmp;
    // The file is read before a field is made, so one that cannot be read leaves the label
    // unchanged.
    if (!FPool->GetBitmap(fileName, bmp, true) || bmp.Width() <= 0 || bmp.Height() <= 0) {
        ShowInfo(QStringLiteral("Unsupported image file, or not an image!"));
        return false;
    }
    TQzBaseField* f = FCurrentLabel->MakeGraphicField(0, 0, 0, 0, QString());
    if (!f)
        return false;
    f->SetRotation(FCurrentLabel->Rotation());
    const int w = bmp.Width(), h = bmp.Height();
    // Scales the picture to the full height of the label and keeps its proportions. With a label
    // 50000 mu high at 0.004 (200 pixels) and a picture of 400 by 100, h / ScaleY is 25000 and k
    // is 2, giving 800 by 200 pixels. The height is then 200 / 0.004 = 50000 mu again, and the
    // width may go past the label.
    const double k = FCurrentLabel->muHeight / (h / ScaleY);
    const int pw = int(std::trunc(k * w)), ph = int(std::trunc(h * k));
    const int px = std::max(0, at.x() - w / 2), py = std::max(0, at.y() - h / 2);
    f->SetmuLeft(int32_t(std::trunc(px / ScaleX)));
    f->SetmuTop(int32_t(std::trunc(py / ScaleY)));
    f->SetmuWidth(int32_t(std::trunc(pw / ScaleX)));
    f->SetmuHeight(int32_t(std::trunc(ph / ScaleY)));
    // The path serves as counter and wheel name. EditDelete relies on it to tell a picture from a
    // field linked to data.
    f->SetCounterName(fileName);
    f->SetWheelName(fileName);
    job->SetAltered(true);
    redrawNow();
    return true;
}

// --- other commands --------------------------------------------------------

void TFormLabMan::SetColour()
{
    TFormOptions* options = OptionsWindow();
    if (!options)
        return;
    // The options window is shared, so it is switched to the colour page for this run only and set
    // back afterwards, also after a cancel.
    options->SetOptMode(optColour);
    if (modal([options] { return options->ShowModal(); }) == plat::mrOk)
        redrawNow();
    options->SetOptMode(optOptions);
}

void TFormLabMan::HelpVideo()
{
    ShowHelpVideoMenu(QStringLiteral("Graphics-Layout.xml"));
}

void RunLayoutEditor()
{
    IEditingShell& shell = EditingShell();
    if (shell.PrintRunning()) {
        ShowInfo(QStringLiteral("Unable to start Layout editor while printing"));
        return;
    }
    QString name;
    if (TSelectedBricks* sel = shell.SelectedBricks(); sel && sel->GetCount() > 0) {
        // The first selected brick proposes its definition. If another selected label uses a
        // different one, the name is emptied and nothing is proposed; selected items that are not
        // labels do not count. The first item has to be a label, or there is no proposal either.
        auto* first = dynamic_cast<TLabelBrick*>(sel->BrickList().front().brick);
        if (first && first->LabelDefinition) {
            name = first->LabelDefinition->UserName();
            for (const TDocItem& i : sel->BrickList())
                if (auto* b = dynamic_cast<TLabelBrick*>(i.brick); b && b->LabelDefinition != first->LabelDefinition)
                    name.clear();
        }
    }
    TFormLabMan* f = FormLabMan();
    // Set before the window is shown, because showing fills the record and draws with this
    // position.
    f->Position = 0;
    f->edPosition->setText(QStringLiteral("1"));
    // Clears only the minimised state, as show alone would leave a minimised window in the task
    // bar; a maximised window stays maximised.
    f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
    f->show();
    f->raise();
    f->activateWindow();
    // Showing proposes the build combo's entry; the labels' own definition wins.
    if (!name.isEmpty())
        f->RefreshLabNamesCombo(name);
}

TFormLabMan* FormLabMan()
{
    // The constructor stores itself in g_labMan, so the result of new is not needed. The window
    // has no owner and lives until FreeFormLabMan deletes it.
    if (!g_labMan)
        new TFormLabMan;
    return g_labMan;
}

// For callers that must not create the window just by asking; null when there is none.
TFormLabMan* FormLabManIfMade() { return g_labMan; }

// Deleting empties the QPointer, so a second call deletes null, which does nothing, and FormLabMan
// can make a fresh window later.
void FreeFormLabMan() { delete g_labMan.data(); }
