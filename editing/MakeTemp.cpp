/*
 * Lets the user describe a grid of templates by gaps or by pitch, previews it and adds it to the
 * job. TfrmMakeTemp owns the common flow: an edit or tab change runs checkEdits, then rebuild
 * reads the edits into the Params of a fresh list, BuildGridParams derives the remaining values,
 * and the edits and preview are refreshed. Subclasses supply the paper area in BeforeShow, the
 * kind of list, its cells and the way into the job. TformMakeCT lays out cut templates on the
 * paper, and TFormMakeUT lays out user templates or preprinted lines inside the selected cut
 * templates.
 */
#include "editing/MakeTemp.h"

#include "document/GraphicField.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/PrnOpts.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "platform/gdi/Canvas.h"
#include "foundation/ui/DialogButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kPreviewSize = 300;
constexpr int kPreviewBorder = 5;
const plat::Color kPaperColour = plat::Color(0xE0E0E0);
const plat::Color kNewColour = plat::Color(0x0000FF);
const plat::Color kExistingColour = plat::Color(0x8000);

QLineEdit* newGridEdit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setFixedWidth(90);
    return e;
}

// Both readers expect a text that checkEdits accepted or refillEdits wrote. A count that does not
// parse becomes 0, which BuildGridParams refuses as zero labels.
int32_t editMu(const QLineEdit* e) { return UnitsToMu(DecimalTextToFloat(e->text())); }
int32_t editCount(const QLineEdit* e) { return e->text().trimmed().toInt(); }

// Rounds down for negative values too, where integer division would cut toward zero: -7 / 2 gives
// -4 here, not -3. The divisor must not be 0; BuildGridParams has refused such counts before it
// divides.
int64_t floorDiv(int64_t a, int64_t b) { return int64_t(std::floor(double(a) / double(b))); }

// Holds an oversized result at the 32-bit limit; a plain cast could wrap it round to a value that
// looks plausible.
int32_t clampMu(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

// Completes p from the half the user gave and returns the first problem found, or an empty string.
// p is changed in place even when the grid is refused, so rebuild can show the derived figures
// beside the message. The zero test has to come first, because the gap branch divides by the
// counts.
QString BuildGridParams(TTemplateListParams& p, int32_t w, int32_t h, int32_t minSize)
{
    const int64_t across = p.LabelsAcross, down = p.LabelsDown;
    if (across <= 0 || down <= 0)
        return QStringLiteral("zero labels");
    // Size and pitch are given; gaps and far margins follow. With w = 10000, left margin 500,
    // label width 2800, pitch 3100 and 3 across, the gap is 300 and the right margin 10000 + 300 -
    // 500 - 9300 = 500. The gap is added back because the last label has none after it. The
    // vertical line is the same sum with VGap written out as pitch less height.
    if (p.FByPitch) {
        p.HGap = clampMu(int64_t(p.HPitch) - p.LabelWidth);
        p.VGap = clampMu(int64_t(p.VPitch) - p.LabelHeight);
        p.RightMargin = clampMu(int64_t(w) + p.HGap - p.LeftMargin - int64_t(p.HPitch) * across);
        p.BottomMargin = clampMu(int64_t(h) + p.VPitch - p.TopMargin - int64_t(p.VPitch) * down - p.LabelHeight);
    } else {
        // Margins and gaps are given; size and pitch follow. The same grid entered this way gives
        // (10000 - 500 - 500 - 2 * 300) / 3 = 2800 and a pitch of 3100, so the two modes agree.
        // Margins wider than the paper give a negative size, which the size check refuses.
        p.LabelWidth = clampMu(floorDiv(int64_t(w) - p.LeftMargin - p.RightMargin - int64_t(p.HGap) * (across - 1), across));
        p.LabelHeight = clampMu(floorDiv(int64_t(h) - p.TopMargin - p.BottomMargin - int64_t(p.VGap) * (down - 1), down));
        p.HPitch = clampMu(int64_t(p.LabelWidth) + p.HGap);
        p.VPitch = clampMu(int64_t(p.LabelHeight) + p.VGap);
    }
    // These checks also judge derived values: in pitch mode a negative far margin means that the
    // grid runs off the paper, and a negative gap below means that the pitch is smaller than the
    // label.
    if (p.LeftMargin < 0 || p.TopMargin < 0 || p.RightMargin < 0 || p.BottomMargin < 0)
        return QStringLiteral("negative margin");
    if (p.HGap < 0 || p.VGap < 0)
        return QStringLiteral("negative gap between labels");
    if (p.LabelWidth < minSize || p.LabelHeight < minSize)
        return QStringLiteral("labels too small");
    if (across > 100 || down > 100)
        return QStringLiteral("too many labels");
    if (!(p.LeftMargin < w && p.LeftMargin < int64_t(w) - p.RightMargin && p.RightMargin < w))
        return QStringLiteral("left/right margins incorrect");
    if (p.TopMargin >= h || p.TopMargin >= int64_t(h) - p.BottomMargin || p.BottomMargin >= h)
        return QStringLiteral("top/bottom margins incorrect");
    return QString();
}

// ---------------------------------------------------------------- TfrmMakeTemp

TfrmMakeTemp::TfrmMakeTemp(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("frmMakeTemp"));
    setWindowTitle(QStringLiteral("Template creator"));
    EditLEFTMARGIN = newGridEdit("EditLEFTMARGIN");
    EditTOPMARGIN = newGridEdit("EditTOPMARGIN");
    EditLabelsAcross = newGridEdit("EditLabelsAcross");
    EditLabelsDown = newGridEdit("EditLabelsDown");
    EditRIGHTMARGIN = newGridEdit("EditRIGHTMARGIN");
    EditBOTTOMMARGIN = newGridEdit("EditBOTTOMMARGIN");
    EditHGAP = newGridEdit("EditHGAP");
    EditVGAP = newGridEdit("EditVGAP");
    EditLABELWIDTH = newGridEdit("EditLABELWIDTH");
    EditLABELHEIGHT = newGridEdit("EditLABELHEIGHT");
    EditHPITCH = newGridEdit("EditHPITCH");
    EditVPITCH = newGridEdit("EditVPITCH");

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* always = new QFormLayout;
    always->addRow(QStringLiteral("&Left margin:"), EditLEFTMARGIN);
    always->addRow(QStringLiteral("&Top margin:"), EditTOPMARGIN);
    always->addRow(QStringLiteral("Labels &across:"), EditLabelsAcross);
    always->addRow(QStringLiteral("Labels &down:"), EditLabelsDown);
    left->addLayout(always);
    // The tab order must match the order of the pages in pnlModes: index 0 is gap and 1 is pitch,
    // and the code tests for 1 directly.
    TabControl = new QTabBar;
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->addTab(QStringLiteral("Gap"));
    TabControl->addTab(QStringLiteral("Pitch"));
    left->addWidget(TabControl);
    pnlModes = new QStackedWidget;
    auto* gap = new QWidget;
    auto* gapForm = new QFormLayout(gap);
    gapForm->addRow(QStringLiteral("&Right margin:"), EditRIGHTMARGIN);
    gapForm->addRow(QStringLiteral("&Bottom margin:"), EditBOTTOMMARGIN);
    gapForm->addRow(QStringLiteral("&Horizontal gap:"), EditHGAP);
    gapForm->addRow(QStringLiteral("&Vertical gap:"), EditVGAP);
    auto* pitch = new QWidget;
    auto* pitchForm = new QFormLayout(pitch);
    pitchForm->addRow(QStringLiteral("Label &width:"), EditLABELWIDTH);
    pitchForm->addRow(QStringLiteral("Label &height:"), EditLABELHEIGHT);
    pitchForm->addRow(QStringLiteral("Horizontal &pitch:"), EditHPITCH);
    pitchForm->addRow(QStringLiteral("&Vertical pitch:"), EditVPITCH);
    pnlModes->addWidget(gap);
    pnlModes->addWidget(pitch);
    left->addWidget(pnlModes);
    // Left empty here as a place for a subclass's own controls; TFormMakeUT puts its check boxes
    // in it.
    pnlExtra = new QWidget;
    new QVBoxLayout(pnlExtra);
    pnlExtra->layout()->setContentsMargins(0, 0, 0, 0);
    left->addWidget(pnlExtra);
    left->addStretch();
    top->addLayout(left);
    auto* right = new QVBoxLayout;
    imgPreview = new QLabel;
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(kPreviewSize, kPreviewSize);
    imgPreview->setAlignment(Qt::AlignCenter);
    right->addWidget(imgPreview);
    lblPaperWidth = new QLabel;
    lblPaperHeight = new QLabel;
    right->addWidget(lblPaperWidth);
    right->addWidget(lblPaperHeight);
    top->addLayout(right);
    outer->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // OK and Cancel run their own handlers, which decide the result.
    NewOkCancelButtons(nullptr, btnOk, btnCancel, {.images = false, .okResult = false, .cancelResult = false});
    for (plat::Button* b : {btnOk, btnCancel})
        b->resize(88, 28); // a button's size hint is its size
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    StatusBar = new QStatusBar;
    StatusBar->setSizeGripEnabled(false);
    outer->addWidget(StatusBar);

    // The edits in their check order, with the last text each accepted.
    for (QLineEdit* e : {EditLEFTMARGIN, EditTOPMARGIN, EditLabelsAcross, EditLabelsDown, EditLABELWIDTH, EditLABELHEIGHT,
                         EditHPITCH, EditVPITCH, EditRIGHTMARGIN, EditBOTTOMMARGIN, EditHGAP, EditVGAP}) {
        // The held texts start empty and get their real values in DoShow, after the edits are
        // first filled.
        FHeld.emplace_back(e, QString());
        // textEdited reports typing but not setText, so refilling the edits from rebuild does not
        // come back here.
        connect(e, &QLineEdit::textEdited, this, [this] { EditChanged(); });
        connect(e, &QLineEdit::editingFinished, this, [this] { EditChanged(); });
    }
    connect(TabControl, &QTabBar::tabBarClicked, this, [this](int tab) { SelectMode(tab); });
    btnOk->OnClick = [this] { okClick(); };
    btnCancel->OnClick = [this] { cancelClick(); };
}

TfrmMakeTemp::~TfrmMakeTemp() = default;

QString TfrmMakeTemp::Problem() const { return FProblem; }

void TfrmMakeTemp::FreeData() { FNewTemplateList.reset(); }

// Writes the parameters into the edits of both modes, so the page not in view shows derived values
// and is ready when the user changes tab. The held text of a length is updated along with it:
// checkEdits then sees the entry as unchanged and does not refuse a derived value, such as a
// negative margin, that the user never typed.
void TfrmMakeTemp::refillEdits(const TTemplateListParams& p)
{
    const std::pair<QLineEdit*, int32_t> lengths[] = {
        {EditLEFTMARGIN, p.LeftMargin},   {EditTOPMARGIN, p.TopMargin}, {EditRIGHTMARGIN, p.RightMargin},
        {EditBOTTOMMARGIN, p.BottomMargin}, {EditLABELWIDTH, p.LabelWidth}, {EditLABELHEIGHT, p.LabelHeight},
        {EditHGAP, p.HGap},               {EditVGAP, p.VGap},           {EditHPITCH, p.HPitch},
        {EditVPITCH, p.VPitch},
    };
    for (const auto& [edit, value] : lengths) {
        const QString text = TTemplateListParams::EditFieldText(value);
        edit->setText(text);
        for (auto& held : FHeld)
            if (held.first == edit)
                held.second = text;
    }
    EditLabelsAcross->setText(QString::number(p.LabelsAcross));
    EditLabelsDown->setText(QString::number(p.LabelsDown));
}

// Returns the message for the first bad text in FHeld order, or an empty string. Edits of the
// other mode are passed over because they carry derived values. A bad text leaves its held text
// alone, so it is looked at again on the next call.
QString TfrmMakeTemp::checkEdits()
{
    const bool byPitch = TabControl->currentIndex() == 1;
    for (auto& [edit, held] : FHeld) {
        const bool pitchEdit = edit == EditLABELWIDTH || edit == EditLABELHEIGHT || edit == EditHPITCH || edit == EditVPITCH;
        const bool gapEdit = edit == EditRIGHTMARGIN || edit == EditBOTTOMMARGIN || edit == EditHGAP || edit == EditVGAP;
        if ((pitchEdit && !byPitch) || (gapEdit && byPitch))
            continue;
        const QString text = edit->text();
        if (text == held)
            continue;
        const bool count = edit == EditLabelsAcross || edit == EditLabelsDown;
        // A count too large for int makes toInt return 0 and is refused like a 0.
        const bool ok = count ? IsUnsignedInteger(text.trimmed()) && text.trimmed().toInt() > 0
                              : IsUnsignedDecimal(text.trimmed());
        if (!ok)
            return text + QStringLiteral(" is not a valid Value.");
        held = text;
    }
    return QString();
}

// Starts with a new empty list, so cells from the previous grid cannot remain, and reads the
// inputs of the current mode from the edits. Callers set bProtect around it, since it rewrites the
// edits it reads.
void TfrmMakeTemp::rebuild()
{
    MakeNewTypeTemplate();
    TTemplateListParams& p = FNewTemplateList->Params;
    p.SetByPitch(TabControl->currentIndex() == 1);
    p.LeftMargin = editMu(EditLEFTMARGIN);
    p.TopMargin = editMu(EditTOPMARGIN);
    p.LabelsAcross = editCount(EditLabelsAcross);
    p.LabelsDown = editCount(EditLabelsDown);
    if (p.FByPitch) {
        p.LabelWidth = editMu(EditLABELWIDTH);
        p.LabelHeight = editMu(EditLABELHEIGHT);
        p.HPitch = editMu(EditHPITCH);
        p.VPitch = editMu(EditVPITCH);
    } else {
        p.RightMargin = editMu(EditRIGHTMARGIN);
        p.BottomMargin = editMu(EditBOTTOMMARGIN);
        p.HGap = editMu(EditHGAP);
        p.VGap = editMu(EditVGAP);
    }
    FProblem = BuildGridParams(p, lmuWidth, lmuHeight, MinLabelSize);
    // A refused grid gets no cells, so the preview then shows just what the job already has.
    if (!FProblem.isEmpty()) {
        StatusBar->showMessage(FProblem);
        QApplication::beep();
        btnOk->setEnabled(false);
    } else {
        StatusBar->clearMessage();
        btnOk->setEnabled(ConstructNewTypeTemplate());
    }
    const TTemplateListParams shown = p;
    refillEdits(shown);
    drawPreview();
}

// bProtect stops a second run while the first is still changing edits. A bad text is reported in
// the status bar without a dialog, since this runs at each keystroke, and the preview stays as it
// was last drawn.
void TfrmMakeTemp::EditChanged()
{
    if (bProtect)
        return;
    bProtect = true;
    // rebuild rewrites the edits in standard form, which would disturb a number still being typed.
    // The text and caret of the edit in use are saved here and put back afterwards.
    auto* active = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const QString text = active ? active->text() : QString();
    const int caret = active ? active->cursorPosition() : 0;
    const QString line = checkEdits();
    if (line.isEmpty()) {
        rebuild();
        if (active) {
            active->setText(text);
            active->setCursorPosition(caret);
        }
    } else {
        FProblem = line;
        StatusBar->showMessage(line);
    }
    bProtect = false;
}

// Changes between gap and pitch and returns false when the tab is refused. The edits of the new
// mode already hold what the last rebuild derived, so the grid carries over in its other terms.
// Asking for the current tab skips the check and simply rebuilds, which is how the check boxes of
// TFormMakeUT use it.
bool TfrmMakeTemp::SelectMode(int tab)
{
    // tabBarClicked passes -1 for a click beside the tabs.
    if (tab < 0 || tab > 1)
        return false;
    if (tab != TabControl->currentIndex()) {
        const QString line = checkEdits();
        if (!line.isEmpty()) {
            FProblem = line;
            StatusBar->showMessage(line);
            return false;
        }
        // The focused edit may be on the page about to be hidden; the left margin is there in both
        // modes.
        EditLEFTMARGIN->setFocus();
    }
    const QSignalBlocker block(TabControl);
    TabControl->setCurrentIndex(tab);
    pnlModes->setCurrentIndex(tab);
    bProtect = true;
    rebuild();
    bProtect = false;
    return true;
}

// BeforeShow has to come first, since it sets the paper size that rebuild needs. A list still held
// from before supplies its Params; otherwise InitialParams does.
void TfrmMakeTemp::DoShow()
{
    BeforeShow();
    TBaseForm::DoShow();
    EditLEFTMARGIN->setFocus();
    bProtect = true;
    const TTemplateListParams p = FNewTemplateList ? TTemplateListParams(FNewTemplateList->Params) : InitialParams();
    refillEdits(p);
    const int tab = p.FByPitch ? 1 : 0;
    {
        const QSignalBlocker block(TabControl);
        TabControl->setCurrentIndex(tab);
    }
    pnlModes->setCurrentIndex(tab);
    // Takes the shown texts as accepted, counts included, so the first check finds nothing
    // changed.
    for (auto& held : FHeld)
        held.second = held.first->text();
    rebuild();
    bProtect = false;
    const QString unit = QLatin1Char(' ') + UnitsAbbreviation();
    lblPaperWidth->setText(QStringLiteral("Paper width: ") + QString::number(MuToUnits(lmuWidth), 'g', 8) + unit);
    lblPaperHeight->setText(QStringLiteral("Paper height: ") + QString::number(MuToUnits(lmuHeight), 'g', 8) + unit);
}

void TfrmMakeTemp::resizeEvent(QResizeEvent* e) { TBaseForm::resizeEvent(e); }

void TfrmMakeTemp::drawPreview()
{
    if (lmuWidth <= 0 || lmuHeight <= 0) {
        ImageLocalPaper = QImage();
        imgPreview->clear();
        return;
    }
    // Gives 300 - 10 + 1 = 291, while the scale aims at 290. Paper of 10000 x 20000 first scales
    // to a height of 580, so the height decides: 290 / 20000 = 0.0145, then 145 x 290, and an
    // image of 144 x 289 after taking off one pixel each way.
    const int inner = kPreviewSize - 2 * kPreviewBorder + 1;
    LocalScale = double(inner - 1) / lmuWidth;
    if (std::lround(lmuHeight * LocalScale) > inner)
        LocalScale = double(inner - 1) / lmuHeight;
    const int w = std::max(1, int(std::lround(lmuWidth * LocalScale)));
    const int h = std::max(1, int(std::lround(lmuHeight * LocalScale)));
    ImageLocalPaper = QImage(std::max(1, w - 1), std::max(1, h - 1), QImage::Format_RGB32);
    ImageLocalPaper.fill(plat::ToQColor(kPaperColour));
    // Runs paint with the current print record aimed at img, scaled so that the whole paper fills
    // it. Painting is ended and the canvas pointer cleared on the way out, because the canvas
    // lives just for this call and the image is copied or shown next.
    auto draw = [&](QImage& img, const std::function<void()>& paint) {
        plat::Canvas canvas(&img);
        TPrnRec rec = PrnRec();
        TPrnRecStack stack(&rec);
        TPrnRec& cur = PrnRec();
        cur.X1 = cur.Y1 = 0;
        cur.X2 = lmuWidth;
        cur.Y2 = lmuHeight;
        // The far edges land on the last pixels, not past them.
        cur.ScaleX = double(std::max(1, img.width() - 1)) / lmuWidth;
        cur.ScaleY = double(std::max(1, img.height() - 1)) / lmuHeight;
        cur.Canvas = &canvas;
        cur.PrinterMode = false;
        paint();
        canvas.End();
        cur.Canvas = nullptr;
    };
    draw(ImageLocalPaper, [this] { PrintTemplatesOutline(); });
    // The job's templates are drawn on the paper image and the new grid on a copy. QImage
    // separates the copy when it is painted on, so ImageLocalPaper stays without the new grid.
    ImageOverlay = ImageLocalPaper;
    draw(ImageOverlay, [this] { PrintOutline(); });
    imgPreview->setPixmap(QPixmap::fromImage(ImageOverlay));
}

QImage TfrmMakeTemp::PreviewImage() const { return ImageOverlay; }

void TfrmMakeTemp::okClick()
{
    // The button state is tested again here, so a call that arrives while the grid is refused adds
    // nothing.
    if (!FNewTemplateList || !btnOk->isEnabled())
        return;
    // Must come before FreeData, which destroys the list being added.
    AddTemplatesToJob();
    FreeData();
    SetModalResult(plat::mrOk);
}

void TfrmMakeTemp::cancelClick()
{
    FreeData();
    SetModalResult(plat::mrCancel);
}

// ---------------------------------------------------------------- TformMakeCT

TformMakeCT::TformMakeCT(QWidget* parent) : TfrmMakeTemp(parent)
{
    setObjectName(QStringLiteral("formMakeCT"));
    setWindowTitle(QStringLiteral("Cut template editor"));
}

void TformMakeCT::MakeNewTypeTemplate() { FNewTemplateList = std::make_unique<TCutTemplateList>(nullptr); }

// Adds one cut template per cell, row by row, and returns whether the job's template set accepts
// the list. Left edges are margin plus column times pitch: 500, 3600 and 6700 for a margin of 500
// and a pitch of 3100. The cast relies on MakeNewTypeTemplate having made the list, as rebuild
// sees to.
bool TformMakeCT::ConstructNewTypeTemplate()
{
    auto* list = static_cast<TCutTemplateList*>(FNewTemplateList.get());
    const TTemplateListParams& p = list->Params;
    for (int r = 0; r < p.LabelsDown; ++r)
        for (int c = 0; c < p.LabelsAcross; ++c)
            list->MakeCutTemplate(p.LeftMargin + c * p.HPitch, p.TopMargin + r * p.VPitch, p.LabelWidth, p.LabelHeight);
    TJobSet* job = CurrentJob();
    return job && job->GetTemplateSet() && job->GetTemplateSet()->CutTemplateListValid(list);
}

void TformMakeCT::AddTemplatesToJob()
{
    // The form still owns the list passed here, and okClick frees it right afterwards.
    if (TJobSet* job = CurrentJob(); job && job->GetTemplateSet())
        job->GetTemplateSet()->AddCutTemplateList(static_cast<TCutTemplateList*>(FNewTemplateList.get()));
}

void TformMakeCT::PrintTemplatesOutline()
{
    if (TJobSet* job = CurrentJob(); job && job->GetTemplateSet())
        job->GetTemplateSet()->PrintCutTemplatesOutline(kExistingColour);
}

void TformMakeCT::PrintOutline()
{
    if (!FNewTemplateList)
        return;
    for (int i = 0; i < FNewTemplateList->Count(); ++i)
        FNewTemplateList->GetBrick(i)->PrintOutline(kNewColour);
}

// Works grid parameters back out of existing cut templates, so the window can open on what the job
// has. The templates must be in row order, with the header, if there is one, at t[0]; f is then
// the index of the first cell. An empty list gives default parameters.
TTemplateListParams TformMakeCT::ParamsFromCutTemplates(const std::vector<TBrick*>& t, bool hasHeader,
                                                        int32_t paperWidth, int32_t paperHeight)
{
    TTemplateListParams p;
    const int n = int(t.size());
    const int f = hasHeader ? 1 : 0;
    if (n == 0)
        return p;
    if (f < n) {
        p.LeftMargin = t[f]->muLeft();
        p.LabelWidth = t[f]->GetmuWidth();
        p.LabelHeight = t[f]->GetmuHeight();
    }
    if (f == 1) {
        p.TopMargin = t[n - 1]->GetmuBottom();
    } else {
        p.LabelHeight = t[0]->muTop() - 1;
        p.TopMargin = 0;
    }
    int across = 1, down = 1;
    // A change of muTop starts a new row, and the first change fixes the number across. With a
    // header, 6 cells and the second row starting at i = 4, across is 4 - 1 = 3 and down is 2.
    if (f == 1 && f < n) {
        int32_t rowTop = t[f]->muTop();
        for (int i = f + 1; i < n; ++i) {
            if (t[i]->muTop() != rowTop) {
                rowTop = t[i]->muTop();
                if (++down == 2)
                    across = i - f;
            }
        }
    }
    p.LabelsAcross = std::max(across, 1);
    p.LabelsDown = std::max(down, 1);
    if (p.LabelsDown > 1 && f + 1 < n)
        p.HGap = t[f + 1]->muLeft() - t[f]->muLeft() - t[f]->GetmuWidth();
    if (f < n) {
        // The last cell of the first row, t[3] with a header and 3 across; the limit n - 1 keeps
        // the index inside a short list.
        const int last = std::min(p.LabelsAcross + f - 1, n - 1);
        p.RightMargin = paperWidth - t[last]->GetmuRight();
        p.BottomMargin = f == 1 ? paperHeight - t[n - 1]->GetmuBottom() : paperHeight - t[0]->muTop();
    }
    // With a header and 3 across, t[4] opens the second row; its top less the top and height of
    // t[1] is the gap.
    if (f + p.LabelsAcross < n && f == 1)
        p.VGap = t[f + p.LabelsAcross]->muTop() - t[f]->muTop() - t[f]->GetmuHeight();
    p.HPitch = p.LabelWidth + p.HGap;
    p.VPitch = p.LabelHeight + p.VGap;
    return p;
}

// Keeps a copy for the next show. BeforeShow uses it up, so a later show goes back to the job's
// own cut templates.
void TformMakeCT::SetOpeningParams(const TTemplateListParams& p)
{
    FOpening = std::make_unique<TTemplateListParams>();
    FOpening->Assign(p);
    FOpening->FByPitch = p.FByPitch;
}

// Chooses the opening grid: parameters set through SetOpeningParams win, then the job's cut
// templates, then defaults. Without a job or template set the paper is 0 x 0, which
// BuildGridParams refuses and drawPreview leaves blank.
void TformMakeCT::BeforeShow()
{
    FInitial = TTemplateListParams();
    TJobSet* job = CurrentJob();
    TTemplateSet* ts = job ? job->GetTemplateSet() : nullptr;
    lmuWidth = ts ? ts->GetPaperMuWidth() : 0;
    lmuHeight = ts ? ts->GetPaperMuHeight() : 0;
    if (FOpening) {
        FInitial.Assign(*FOpening);
        FInitial.FByPitch = FOpening->FByPitch;
        FOpening.reset();
        return;
    }
    TCutTemplateList* cts = ts ? ts->GetCutTemplateList() : nullptr;
    if (cts && cts->Count() > 0) {
        std::vector<TBrick*> templates;
        for (int i = 0; i < cts->Count(); ++i)
            templates.push_back(cts->GetBrick(i));
        // A header counts when it is the very first template, compared by pointer.
        FInitial = ParamsFromCutTemplates(templates, ts->GetHeaderCT() == templates.front(), lmuWidth, lmuHeight);
    }
}

// ---------------------------------------------------------------- TFormMakeUT

TFormMakeUT::TFormMakeUT(QWidget* parent) : TfrmMakeTemp(parent)
{
    setObjectName(QStringLiteral("FormMakeUT"));
    setWindowTitle(QStringLiteral("User template editor"));
    cbxHorizontalLine = new QCheckBox(QStringLiteral("Horizontal Line"));
    cbxHorizontalLine->setObjectName(QStringLiteral("cbxHorizontalLine"));
    cbxVerticalLine = new QCheckBox(QStringLiteral("Vertical Line"));
    cbxVerticalLine->setObjectName(QStringLiteral("cbxVerticalLine"));
    cbxOutline = new QCheckBox(QStringLiteral("Outline"));
    cbxOutline->setObjectName(QStringLiteral("cbxOutline"));
    for (QCheckBox* box : {cbxHorizontalLine, cbxVerticalLine, cbxOutline}) {
        pnlExtra->layout()->addWidget(box);
        // clicked comes from the user and not from setChecked. The minimum size has to be updated
        // before the rebuild, which checks the labels against it.
        connect(box, &QCheckBox::clicked, this, [this] {
            setMinimum();
            if (!bProtect) {
                bProtect = true;
                SelectMode(TabControl->currentIndex());
                bProtect = false;
            }
        });
    }
}

bool TFormMakeUT::anyLine() const
{
    return cbxHorizontalLine->isChecked() || cbxVerticalLine->isChecked() || cbxOutline->isChecked();
}

// Lines may be far thinner than labels: a height of 500 passes with a box checked and is refused
// without one.
void TFormMakeUT::setMinimum() { MinLabelSize = anyLine() ? 100 : 1000; }

void TFormMakeUT::FreeData()
{
    TfrmMakeTemp::FreeData();
    FReal.reset();
}

// Two lists are kept: FNewTemplateList holds Params and one grid relative to a cut template's
// corner, and FReal holds the same cells at their page positions for the selected cut templates.
void TFormMakeUT::MakeNewTypeTemplate()
{
    FNewTemplateList = std::make_unique<TUserTemplateList>(nullptr);
    FReal = std::make_unique<TUserTemplateList>(nullptr);
}

bool TFormMakeUT::ConstructNewTypeTemplate()
{
    auto* grid = static_cast<TUserTemplateList*>(FNewTemplateList.get());
    const TTemplateListParams& p = grid->Params;
    for (int r = 0; r < p.LabelsDown; ++r)
        for (int c = 0; c < p.LabelsAcross; ++c)
            grid->MakeUserTemplate(p.LeftMargin + c * p.HPitch, p.TopMargin + r * p.VPitch, p.LabelWidth, p.LabelHeight, 0);
    // A cell at 500 in a cut template at 20000 goes into FReal at 20500. Two cut templates and a
    // grid of 6 cells make 12 user templates.
    for (TBrick* ct : SelectedCutTemplates)
        for (int i = 0; i < grid->Count(); ++i) {
            const TBrick* g = grid->GetBrick(i);
            FReal->MakeUserTemplate(g->muLeft() + ct->muLeft(), g->muTop() + ct->muTop(), g->GetmuWidth(), g->GetmuHeight(), 0);
        }
    // With a box checked, OK first tries to make a label definition with lines, so the grid is
    // accepted without testing the user templates against the job.
    if (anyLine())
        return true;
    TJobSet* job = CurrentJob();
    return job && job->GetTemplateSet() && job->GetTemplateSet()->UserTemplateListValid(FReal.get());
}

// Turns the first cell into a preprint label definition and gives it to the selected cut
// templates. It reads just the margins and the label size, so counts, gaps and pitches have no
// effect on the lines. False means that no definition was made, and AddTemplatesToJob then adds
// user templates instead.
bool TFormMakeUT::finaliseTypeTemplate()
{
    TJobSet* job = CurrentJob();
    if (!anyLine() || !job || !FNewTemplateList)
        return false;
    const TTemplateListParams& p = FNewTemplateList->Params;
    const int32_t L = p.LeftMargin, T = p.TopMargin, W = p.LabelWidth, H = p.LabelHeight;
    // The definition reaches from the cut template's corner to the far corner of the cell, so
    // fields placed at L, T with size W x H just fit inside it.
    TLabelDefinition* def = job->MakePreprintLabelDefinition(L + W, T + H, QStringLiteral("PrePrint"));
    if (!def)
        return false;
    struct TLine {
        int32_t l, t, w, h, rotation;
    };
    std::vector<TLine> lines;
    // Outline takes precedence over vertical, and vertical over horizontal. For L = 500, T = 300,
    // W = 4000 and H = 2000 the four strips, 200 thick, start at (500, 300) on the left, (500,
    // 2100) at the bottom, (4300, 300) on the right and (500, 300) at the top.
    if (cbxOutline->isChecked())
        lines = {{L, T, 200, H, 90}, {L, T + H - 200, W, 200, 0}, {L + W - 200, T, 200, H, 90}, {L, T, W, 200, 0}};
    else if (cbxVerticalLine->isChecked())
        lines = {{L, T, W, H, 90}};
    else
        lines = {{L, T, W, H, 0}};
    for (const TLine& l : lines) {
        auto* field = dynamic_cast<TQzLineField*>(def->MakeLineField(l.l, l.t, l.w, l.h, QString()));
        if (!field)
            continue;
        field->SetLineColor(plat::Color(0));
        field->SetmuLineWidth(200);
        field->SetmuLineLength(l.h);
        if (l.rotation)
            field->SetRotation(l.rotation);
    }
    // Several user template lists or not, the selected cut templates carry
    // the definition: the grid list is never added to the job.
    for (TBrick* ct : SelectedCutTemplates)
        if (auto* tb = dynamic_cast<TTemplateBrick*>(ct))
            tb->SetLabelDefinition(def);
    return true;
}

void TFormMakeUT::AddTemplatesToJob()
{
    if (finaliseTypeTemplate())
        return;
    // FReal is added and not the grid list, because its cells have page positions.
    if (TJobSet* job = CurrentJob(); job && job->GetTemplateSet())
        job->GetTemplateSet()->AddUserTemplateList(FReal.get());
}

void TFormMakeUT::PrintTemplatesOutline()
{
    TJobSet* job = CurrentJob();
    if (!job || !job->GetTemplateSet())
        return;
    // The user templates of the selected cut templates are drawn over one another, since the
    // preview stands for them all at once.
    for (TBrick* ct : SelectedCutTemplates)
        job->GetTemplateSet()->PrintUserTemplatesRelative(kExistingColour, ct);
}

// The check boxes can still be set from the last show, so the minimum is worked out again before
// DoShow rebuilds. The area is the smallest width and smallest height among the selected cut
// templates, so the grid fits in each; with none selected it is 0 x 0 and the grid is refused.
void TFormMakeUT::BeforeShow()
{
    setMinimum();
    lmuWidth = lmuHeight = 0;
    bool first = true;
    for (const TBrick* ct : SelectedCutTemplates) {
        lmuWidth = first ? ct->GetmuWidth() : std::min(lmuWidth, ct->GetmuWidth());
        lmuHeight = first ? ct->GetmuHeight() : std::min(lmuHeight, ct->GetmuHeight());
        first = false;
    }
}
