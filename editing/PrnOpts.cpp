/*
 * Converts lengths between the user's unit and the program's own, draws the page and label editor
 * pictures, and runs a window that switches output options. Drawing works through the shared print
 * record: a redraw sets its extent, scale and canvas, lets the job print into it, then takes the
 * temporary canvas out again. In the window, a check box writes its flag into that record and a
 * button runs a main menu action; both then redraw the page and read the resulting state back. The
 * current unit, page canvas, label view and window are single static values reached through
 * accessor functions.
 */
#include "editing/PrnOpts.h"

#include "document/DocumentHooks.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "editing/EdObj.h"
#include "editing/EditingControls.h"
#include "editing/EditingShell.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/PrnRec.h"
#include "printing/ui/Calibrate.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Format.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Returns a reference so that SetLabelEditorView can assign through it. The view is not owned and
// must be replaced or cleared before it is destroyed.
ILabelEditorView*& labelEditorView()
{
    static ILabelEditorView* view = nullptr;
    return view;
}

TfrmPrnOpts*& prnOptsWindow()
{
    static TfrmPrnOpts* w = nullptr;
    return w;
}

// Remembers which image the canvas was made for, so a redraw can tell whether it still fits. The
// image belongs to the shell; only the canvas is owned here.
struct PageCanvas {
    QImage* image = nullptr;
    std::unique_ptr<plat::Canvas> canvas;
};

PageCanvas& pageCanvas()
{
    static PageCanvas c;
    return c;
}

// Qt keeps override cursors on a stack, so each one set needs exactly one restore; the destructor
// gives it on whatever way the redraw is left.
struct OverrideCursor {
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
};

constexpr QRgb kScreenPaper = 0xFFE0E0E0;

} // namespace

// 0 means inches and any other value counts as millimeters, with 2 as the normal form. The caller
// gets a reference and can change the unit through it.
uint8_t& UnitsCode()
{
    static uint8_t code = 2;
    return code;
}

QString UnitsName() { return UnitsCode() == 0 ? QStringLiteral("inches") : QStringLiteral("millimeters"); }
QString UnitsAbbreviation() { return UnitsCode() == 0 ? QStringLiteral("in.") : QStringLiteral("mm."); }

int32_t UnitsToMu(double x)
{
    if (UnitsCode() == 0)
        return InchToMu(x);
    // Any code but 0 is brought to 2 here, so a stored 1 reads as 2 after the first conversion.
    UnitsCode() = 2;
    return MMToMu(x);
}

double MuToUnits(int32_t mu)
{
    if (UnitsCode() == 0)
        return MuToInch(mu);
    UnitsCode() = 2;
    return MuToMM(mu);
}

void InstallEditingDocumentHooks()
{
    // The hook looks up the unit at each call, so a later change of unit takes effect without
    // installing it again.
    DocumentHooks().MuToUnits = [](int32_t mu) { return MuToUnits(mu); };
}

void PrepareRedrawBuffer(QImage& buffer, int width, int height)
{
    TJobSet* job = CurrentJob();
    // Thermal jobs get an 8-bit grey buffer; other jobs, or no job, get 32-bit colour.
    const QImage::Format format = job && job->GetThermal() ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    // A new buffer is paper until it is drawn: never the memory it came in.
    if (buffer.width() != width || buffer.height() != height || buffer.format() != format) {
        // Reached only when size or format differ; a fitting buffer keeps its old picture, so the
        // caller must paint over it. If memory runs out the image is null, which the caller has to
        // test.
        buffer = QImage(width, height, format);
        buffer.fill(Qt::white);
    }
}

plat::Canvas* PageImageCanvas() { return pageCanvas().canvas.get(); }

void ReleasePageImageCanvas()
{
    PageCanvas& pc = pageCanvas();
    // The canvas must stop painting before it is destroyed. Clearing the image too makes the next
    // redraw build a new canvas.
    if (pc.canvas)
        pc.canvas->End();
    pc.canvas.reset();
    pc.image = nullptr;
}

void ProcRedrawMainImage()
{
    IEditingShell& shell = EditingShell();
    OverrideCursor cursor;
    QImage* image = shell.PageImage();
    TJobSet* job = CurrentJob();
    TSelectedBricks* selection = shell.SelectedBricks();
    // Without an image, a job or its template, or while printing runs, no new picture is drawn;
    // the menu and the repaint at the end still happen.
    if (image && job && job->TemplateExists() && !shell.PrintRunning()) {
        PageCanvas& pc = pageCanvas();
        if (pc.canvas)
            pc.canvas->End();
        // A canvas is never left on an image that is re-made below.
        if (pc.image != image || !pc.canvas) {
            pc.canvas = std::make_unique<plat::Canvas>(image);
            pc.image = image;
        }
        if (!image->isNull()) {
            // The braces around this painter matter: it must be gone before the image is re-made
            // or painted by another one.
            QPainter p(image);
            p.fillRect(image->rect(), Qt::white);
            p.setPen(Qt::black);
            p.drawText(shell.PageScrollX() + 10, 10 + p.fontMetrics().ascent(), QStringLiteral("Loading..."));
        }
        shell.HideGraphicMenu();
        if (selection)
            selection->SetVisible(false);

        TPrnRec& rec = PrnRec();
        int w = image->width(), h = image->height();
        // An image without a size borrows the extent the record still holds, so this has to run
        // before X1 to Y2 are overwritten below.
        if (w < 1 || h < 1) {
            w = rec.X2 - rec.X1;
            h = rec.Y2 - rec.Y1;
        }
        // A window without a size yet (a redraw asked for before its first
        // layout) has nothing to draw on: not a failure, and the layout
        // redraws it.
        const bool sized = w >= 1 && h >= 1;
        if (sized)
            PrepareRedrawBuffer(*image, w, h);
        if (sized && image->isNull()) {
            LogAndShowError(801,
                            plat::Format(QStringLiteral("ProcRedrawMainImage: aBuffer.SetSize(%d,%d) attempted = "
                                                        "EOutOfResources"),
                                         w, h),
                            false);
        } else if (sized) {
            const bool grey = image->format() == QImage::Format_Grayscale8;
            // Grey buffers are drawn in 32 bits and converted: the painter's
            // mix modes need a colour target.
            QImage work = grey ? QImage(image->size(), QImage::Format_RGB32) : QImage();
            QImage& target = grey ? work : *image;
            // Reads PrinterMode as it stood on entry; the flag is cleared only further down.
            target.fill(rec.PrinterMode ? QColor(Qt::white) : QColor::fromRgb(kScreenPaper));
            plat::Canvas drawCanvas(&target);
            rec.X1 = rec.Y1 = 0;
            rec.X2 = job->PapermuWidth();
            rec.Y2 = job->PapermuHeight();
            rec.MinY = rec.MaxY = rec.MaxX = 0;
            rec.AllLines = HasFeature(swAllLines) || shell.GetAllLines();
            const bool hasPaper = rec.X2 >= 1 && rec.Y2 >= 1;
            // Pixels per paper unit: 800 pixels across a width of 200000 give 0.004. A paper
            // without a size gives 0 instead of a division by zero.
            rec.ScaleX = hasPaper ? double(target.width()) / rec.X2 : 0;
            rec.ScaleY = hasPaper ? double(target.height()) / rec.Y2 : 0;
            rec.Canvas = &drawCanvas;
            shell.UpdateListOffsets();
            rec.LastPage = job->PageCount(true);
            rec.ListName.clear();
            rec.ShowText = true;
            rec.Value = 0;
            rec.PrinterMode = false;
            // While the option window is visible the screen defaults are not applied, since they
            // could undo what was just switched there.
            if (!prnOptsWindow() || !prnOptsWindow()->isVisible())
                shell.ProcSetScreenPrnRecModes(rec);
            job->Print(rec);
            // Painting has to end before the pixels are read for the grey conversion.
            drawCanvas.End();
            if (grey)
                *image = work.convertToFormat(QImage::Format_Grayscale8);
            // The drawing canvas ends with this block, so the record must not keep pointing to it;
            // it gets the lasting page canvas instead.
            rec.Canvas = pc.canvas.get();
            if (selection)
                selection->SetVisible(true);
            shell.UpdateStatusBarMain();
        }
    }
    shell.DrawMenu();
    shell.RepaintPageImage();
}

void SetLabelEditorView(ILabelEditorView* view) { labelEditorView() = view; }

void RedrawLabelEditorImage()
{
    ILabelEditorView* view = labelEditorView();
    TJobSet* job = CurrentJob();
    QImage* image = view ? view->LabelImage() : nullptr;
    TLabelDefinition* def = view ? view->CurrentLabelDefinition() : nullptr;
    // Checked before anything is touched: with no view, image, job or label definition the call
    // does nothing.
    if (!image || image->isNull() || !job || !def)
        return;
    // Going through rgb() drops any transparency, so the background is always opaque.
    image->fill(QColor::fromRgb(plat::ToQColor(view->LabelBackground()).rgb()));
    plat::Canvas canvas(image);
    TPrnRec& rec = view->SetLabScrPrnRec();
    TPrnRecStack stack(&rec);
    TPrnRec& cur = PrnRec();
    cur.X1 = cur.Y1 = 0;
    cur.X2 = def->muWidth;
    cur.Y2 = def->muHeight;
    const bool hasSize = cur.X2 >= 1 && cur.Y2 >= 1;
    // The whole label is stretched over the image, each direction with its own scale; a label
    // without a size gets 0 rather than a division by zero.
    cur.ScaleX = hasSize ? double(image->width()) / cur.X2 : 0;
    cur.ScaleY = hasSize ? double(image->height()) / cur.Y2 : 0;
    cur.Canvas = &canvas;
    cur.PrinterMode = false;
    job->PrintItem(def);
    canvas.End();
    // The canvas is local and about to go, so the record must not keep its address.
    cur.Canvas = nullptr;
    view->ShowSelectionMarks();
}

// One key per printer for its options and its calibration alike.
QString PrinterSettingsKey(const QString& printerName) { return CalibrationKey(printerName); }

TfrmPrnOpts* PrnOptsWindow() { return prnOptsWindow(); }

QCheckBox* TfrmPrnOpts::flagBox(const char* name, bool TPrnRec::*flag)
{
    auto* box = new QCheckBox(QString::fromLatin1(name));
    box->setObjectName(QStringLiteral("cbx") + QString::fromLatin1(name));
    // The member pointer ties the box to one flag of the record, and the list lets Refresh walk
    // all pairs without naming them.
    FFlags.emplace_back(box, flag);
    // Uses clicked, which only the user's action sends; setChecked in Refresh does not trigger it.
    connect(box, &QCheckBox::clicked, this, [this, box, flag](bool on) {
        if (Setting)
            return;
        // The flag must be written before Apply, because the redraw reads it from the same record.
        PrnRec().*flag = on;
        Q_UNUSED(box);
        Apply();
    });
    return box;
}

TfrmPrnOpts::TfrmPrnOpts(QWidget* owner) : TBaseForm(owner)
{
    // From here on the redraw can find the window and ask whether it is visible.
    prnOptsWindow() = this;
    setObjectName(QStringLiteral("frmPrnOpts"));
    setWindowTitle(QStringLiteral("Print option switcher"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(NewDialogHeader(QStringLiteral("Label output options")));

    auto* panels = new QHBoxLayout;
    auto* left = new QGroupBox(QStringLiteral("CurrentPrnRec"));
    auto* leftLayout = new QVBoxLayout(left);
    cbxShowText = flagBox("ShowText", &TPrnRec::ShowText);
    cbxListView = flagBox("ListView", &TPrnRec::ListView);
    cbxShowFieldOutline = flagBox("ShowFieldOutline", &TPrnRec::ShowFieldOutline);
    cbxShowTemplates = flagBox("ShowTemplates", &TPrnRec::ShowTemplates);
    cbxShowLabelOutlines = flagBox("ShowLabelOutlines", &TPrnRec::ShowLabelOutlines);
    cbxShowLabels = flagBox("ShowLabels", &TPrnRec::ShowLabels);
    cbxShowPrePrinting = flagBox("ShowPrePrinting", &TPrnRec::ShowPrePrinting);
    cbxShowPrePrintOutlines = flagBox("ShowPrePrintOutlines", &TPrnRec::ShowPrePrintOutlines);
    cbxShowLines = flagBox("ShowLines", &TPrnRec::ShowLines);
    // The boxes appear in the order of the flagBox calls above, since each call appended its box
    // to this list.
    for (auto& [box, flag] : FFlags)
        leftLayout->addWidget(box);
    leftLayout->addStretch();

    auto* right = new QGroupBox(QStringLiteral("Main menu settings"));
    auto* rightLayout = new QVBoxLayout(right);
    const std::pair<const char*, const char*> commands[] = {
        {"actViewTemplates", "Show &Templates"},
        {"actViewLabelOutlines", "Show &Label Outlines"},
        {"actViewFields", "Show &Field Outlines"},
        {"actViewPrePrinting", "Show P&re-printing"},
        {"actViewPrePrintOutlines", "Show Pre-print &Outlines"},
        {"actViewLists", "Li&st View"},
        {"actViewLabels", "La&bel View"},
        {"actTempShowCut", "Sho&w Cut Templates"},
        {"actTempShowUser", "Show User Tem&plates"},
        {"actSetShowLines", "&Show and Print Lines"}};
    for (const auto& [name, caption] : commands) {
        auto* row = new QHBoxLayout;
        auto* button = new QToolButton;
        button->setText(QString::fromLatin1(caption));
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(180);
        auto* marker = new QLabel;
        const QString commandName = QString::fromLatin1(name);
        // Cuts the "act" prefix: "actViewLists" gets a marker named "lblViewLists".
        marker->setObjectName(QStringLiteral("lbl") + commandName.mid(3));
        // The property holds the last known state, "m" for off and "n" for on. It starts at off,
        // so an action already on is marked as changed at the first refresh.
        marker->setProperty("marker", QStringLiteral("m"));
        marker->setText(QStringLiteral("\u25C0"));
        marker->setVisible(false);
        row->addWidget(button);
        row->addWidget(marker);
        row->addStretch();
        rightLayout->addLayout(row);
        Commands.push_back({commandName, button, marker});
        connect(button, &QToolButton::clicked, this, [this, commandName] {
            // The click has already flipped the button, but the action may end in another state;
            // Apply ends in Refresh, which sets the button to what the action reports.
            EditingShell().ExecuteMainAction(commandName);
            Apply();
        });
    }
    rightLayout->addStretch();
    panels->addWidget(left, 1);
    panels->addWidget(right, 1);
    root->addLayout(panels, 1);

    auto* buttons = new QHBoxLayout;
    btnOk = new plat::Button(QStringLiteral("&Apply"));
    btnOk->setFixedSize(96, 30);
    btnRefresh = new plat::Button(QStringLiteral("&Refresh"));
    btnRefresh->setFixedSize(96, 30);
    btnCancel = new plat::Button(QStringLiteral("&Close"));
    btnCancel->setFixedSize(96, 30);
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    btnOk->OnClick = [this] { Apply(); };
    btnRefresh->OnClick = [this] { Refresh(); };
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
    adjustSize();
}

TfrmPrnOpts::~TfrmPrnOpts()
{
    // If a newer window has registered itself meanwhile, its entry is left alone.
    if (prnOptsWindow() == this)
        prnOptsWindow() = nullptr;
}

void TfrmPrnOpts::Apply()
{
    if (Setting)
        return;
    // The redraw comes first because it can change flags in the record; Refresh then shows their
    // final values.
    ProcRedrawMainImage();
    Refresh();
}

QString TfrmPrnOpts::MarkerText(const QLabel* marker) { return marker->property("marker").toString(); }

void TfrmPrnOpts::Refresh()
{
    // While this is set, the check box handler and Apply return at once, so updating the controls
    // cannot start a redraw.
    Setting = true;
    const TPrnRec& rec = PrnRec();
    for (auto& [box, flag] : FFlags) {
        // This box is neither read back nor made bold; it stays as the user left it.
        if (box == cbxShowLines)
            continue;
        // Compared before the box is updated. Bold therefore marks a flag that changed elsewhere:
        // a box the user just clicked already agrees with its flag and stays plain.
        const bool changed = box->isChecked() != rec.*flag;
        box->setChecked(rec.*flag);
        QFont f = box->font();
        f.setBold(changed);
        box->setFont(f);
    }
    IEditingShell& shell = EditingShell();
    for (TViewCommand& c : Commands) {
        const bool checked = shell.MainActionChecked(c.name);
        c.button->setChecked(checked);
        const bool wasM = MarkerText(c.marker) == QLatin1String("m");
        // Visible only when the state changed since the last refresh: off before and on now shows
        // the up triangle, on before and off now the down triangle. With no change the two sides
        // differ and the marker hides.
        c.marker->setVisible(wasM == checked);
        c.marker->setProperty("marker", checked ? QStringLiteral("n") : QStringLiteral("m"));
        c.marker->setText(checked ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
    }
    Setting = false;
}

void TfrmPrnOpts::DoShow()
{
    TBaseForm::DoShow();
    // Flags and actions may have changed while the window was hidden, so they are read again on
    // showing.
    Refresh();
}
