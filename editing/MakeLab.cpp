/*
 * Divides the area of the selected user templates into a grid of labels and tries the result out
 * in the current job. An edit that is left runs Calc, which accepts or restores the texts in FHeld
 * and calls rebuild; rebuild works out the label size, makes the grid cells, replaces the test
 * definition in the job and redraws the preview. OK is enabled only when the job finds the new
 * label list valid. SelectedUserTemplates has to be filled before the window is shown, because
 * DoShow takes the area from it, and done decides whether the test definition stays.
 */
#include "editing/MakeLab.h"

#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/PrePrint.h"
#include "document/TmpSet.h"
#include "editing/PrnOpts.h"
#include "foundation/ui/Confirm.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "platform/gdi/Canvas.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The drawing gets 300 - 2 * 5 = 290 pixels in the longer direction.
constexpr int kLabPreviewSize = 300;
constexpr int kLabPreviewBorder = 5;

QLineEdit* labEdit(const char* name, const char* text, QWidget* parent)
{
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setFixedWidth(90);
    return e;
}

// The box has no parent until a layout takes it. The edits were made as children of the form and
// pass to the box when the grid adds them.
QGroupBox* labGroup(const char* title, std::initializer_list<std::pair<const char*, QLineEdit*>> rows)
{
    auto* box = new QGroupBox(QString::fromLatin1(title));
    auto* grid = new QGridLayout(box);
    int r = 0;
    for (const auto& [caption, edit] : rows) {
        auto* l = new plat::Label(QString::fromLatin1(caption), box);
        l->SetFocusControl(edit);
        grid->addWidget(l, r, 0);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    return box;
}

} // namespace

TFormMakeLAB::TFormMakeLAB(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("FormMakeLAB"));
    setWindowTitle(QStringLiteral("Create label definition"));
    EditLeft = labEdit("EditLeft", "0", this);
    EditTOP = labEdit("EditTOP", "0", this);
    EditRight = labEdit("EditRight", "0", this);
    EditBottom = labEdit("EditBottom", "0", this);
    EditWidth = labEdit("EditWidth", "0", this);
    EditHeight = labEdit("EditHeight", "0", this);
    EditWidth->setEnabled(false);
    EditHeight->setEnabled(false);
    EditNumAcross = labEdit("EditNumAcross", "1", this);
    EditNumDown = labEdit("EditNumDown", "1", this);
    EditHGAP = labEdit("EditHGAP", "0", this);
    EditVGAP = labEdit("EditVGAP", "0", this);

    auto* outer = new QVBoxLayout(this);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(labGroup("MARGINS", {{"&left", EditLeft}, {"&top", EditTOP}, {"&right", EditRight}, {"&bottom", EditBottom}}));
    left->addWidget(labGroup("LABEL", {{"width", EditWidth}, {"height", EditHeight}}));
    left->addWidget(labGroup("NUMBER", {{"&across", EditNumAcross}, {"&down", EditNumDown}}));
    left->addWidget(labGroup("GAP", {{"&horizontal", EditHGAP}, {"&vertical", EditVGAP}}));
    top->addLayout(left);
    auto* right = new QVBoxLayout;
    imgPreview = new QLabel;
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(kLabPreviewSize, kLabPreviewSize);
    imgPreview->setAlignment(Qt::AlignCenter);
    right->addWidget(imgPreview);
    lblAreaWidth = new QLabel;
    lblAreaHeight = new QLabel;
    right->addWidget(lblAreaWidth);
    right->addWidget(lblAreaHeight);
    right->addStretch();
    top->addLayout(right);
    outer->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnCancel = new plat::Button(QStringLiteral("&Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCalc = new plat::Button(QStringLiteral("&Calc"));
    btnCalc->setObjectName(QStringLiteral("btnCalc"));
    btnOk = new plat::Button(QStringLiteral("&Ok"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    for (plat::Button* b : {btnCancel, btnCalc, btnOk}) {
        b->resize(88, 28); // a button's size hint is its size
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    btnCancel->OnClick = [this] { SetModalResult(plat::mrCancel); };
    btnCalc->OnClick = [this] { Calc(); };
    btnOk->OnClick = [this] {
        // Moving the focus from an edit to this button can run Calc first. If that refused the
        // layout, the button is disabled by now and the click must not keep anything.
        if (!btnOk->isEnabled())
            return;
        // Has to be set before the modal result, since done reads it to decide about the test
        // definition.
        FKeep = true;
        SetModalResult(plat::mrOk);
    };
    btnOk->setEnabled(false);

    // EditWidth and EditHeight are left out: they are disabled and show results. The start texts,
    // 0 or 1, count as accepted.
    for (QLineEdit* e : {EditLeft, EditTOP, EditRight, EditBottom, EditNumAcross, EditNumDown, EditHGAP, EditVGAP}) {
        FHeld.emplace_back(e, e->text());
        connect(e, &QLineEdit::editingFinished, this, [this] { Calc(); });
    }
    // 40 pixels from the right edge of the screen, centred vertically.
    adjustSize();
    const QRect screen = plat::ScreenRect();
    move(screen.right() - 40 - width(), screen.top() + (screen.height() - height()) / 2);
}

TFormMakeLAB::~TFormMakeLAB() = default;

// The area is the smallest width and the smallest height taken separately, so one grid fits each
// selected template: 5000 x 3000 and 4000 x 6000 give 4000 x 3000. With nothing selected it stays
// 0 x 0, and rebuild refuses it because the labels come out below 1000.
void TFormMakeLAB::DoShow()
{
    FKeep = false;
    TestLabelDefinition = nullptr;
    TestLabelDefinitionNAME.clear();
    TestLabelListNAME.clear();
    LocalmuWidth = LocalmuHeight = 0;
    bool first = true;
    for (const TBrick* ut : SelectedUserTemplates) {
        LocalmuWidth = first ? ut->GetmuWidth() : std::min(LocalmuWidth, ut->GetmuWidth());
        LocalmuHeight = first ? ut->GetmuHeight() : std::min(LocalmuHeight, ut->GetmuHeight());
        first = false;
    }
    TBaseForm::DoShow();
    const QString unit = QLatin1Char(' ') + UnitsAbbreviation();
    lblAreaWidth->setText(QStringLiteral("Area width: ") + QString::number(MuToUnits(LocalmuWidth), 'g', 8) + unit);
    lblAreaHeight->setText(QStringLiteral("Area height: ") + QString::number(MuToUnits(LocalmuHeight), 'g', 8) + unit);
    rebuild();
}

// A text that fails is reported and replaced by the last accepted one, so rebuild runs on valid
// entries whatever was typed. Unchanged edits are skipped, which spares them a second check.
QString TFormMakeLAB::Calc()
{
    for (auto& [edit, held] : FHeld) {
        const QString text = edit->text();
        if (text == held)
            continue;
        const bool count = edit == EditNumAcross || edit == EditNumDown;
        // toInt gives 0 for a number beyond int's range, so the > 0 test refuses an overlong count
        // as well as a plain 0.
        const bool ok = count ? IsUnsignedInteger(text.trimmed()) && text.trimmed().toInt() > 0
                              : IsUnsignedDecimal(text.trimmed());
        if (!ok) {
            ShowInfo(text + QStringLiteral(" is not a valid Value."));
            edit->setText(held);
        } else {
            held = text;
        }
    }
    rebuild();
    return FProblem;
}

// Returns true once a layout has been put into the job. On a refused layout the previous test
// definition stays in the job until the next good rebuild or until done, but OK is off meanwhile.
bool TFormMakeLAB::rebuild()
{
    TJobSet* job = CurrentJob();
    NewUserTemplateList = std::make_unique<TUserTemplateList>(nullptr);
    auto held = [this](QLineEdit* e) {
        for (const auto& h : FHeld)
            if (h.first == e)
                return h.second;
        return e->text();
    };
    LeftMargin = UnitsToMu(DecimalTextToFloat(held(EditLeft)));
    TOPMargin = UnitsToMu(DecimalTextToFloat(held(EditTOP)));
    RightMargin = UnitsToMu(DecimalTextToFloat(held(EditRight)));
    BottomMargin = UnitsToMu(DecimalTextToFloat(held(EditBottom)));
    HGAP = UnitsToMu(DecimalTextToFloat(held(EditHGAP)));
    VGAP = UnitsToMu(DecimalTextToFloat(held(EditVGAP)));
    LABSAcross = held(EditNumAcross).trimmed().toInt();
    LABSDown = held(EditNumDown).trimmed().toInt();
    // OK goes off first, so the early returns below leave it off; the job's verdict at the end can
    // turn it on.
    btnOk->setEnabled(false);

    const int64_t w = LocalmuWidth, h = LocalmuHeight;
    FProblem.clear();
    if (LeftMargin < 0 || TOPMargin < 0 || RightMargin < 0 || BottomMargin < 0)
        FProblem = QStringLiteral("negative Margin");
    else if (LABSAcross <= 0 || LABSDown <= 0)
        FProblem = QStringLiteral("zero labels");
    // Width 10000, margins 500 and 500, 3 across and a gap of 300 give (10000 - 1000 - 2 * 300) /
    // 3 = 2800. A remainder of the division is left over at the right or bottom edge. The sums run
    // in 64 bits because count times gap can exceed 32.
    if (FProblem.isEmpty()) {
        // Integer division truncating toward zero; zero counts were refused above.
        LabelWidth = int32_t((w - LeftMargin - RightMargin - int64_t(LABSAcross - 1) * HGAP) / LABSAcross);
        LabelHeight = int32_t((h - TOPMargin - BottomMargin - int64_t(LABSDown - 1) * VGAP) / LABSDown);
        // The size is shown before it is judged, so the user also sees the figure that led to a
        // refusal.
        EditWidth->setText(QString::number(MuToUnits(LabelWidth), 'g', 8));
        EditHeight->setText(QString::number(MuToUnits(LabelHeight), 'g', 8));
        if (HGAP < 0 || VGAP < 0)
            FProblem = QStringLiteral("negative gap between labels");
        else if (LabelWidth < 1000 || LabelHeight < 1000)
            FProblem = QStringLiteral("labels too small");
        else if (LABSAcross > 100 || LABSDown > 100)
            FProblem = QStringLiteral("too many labels");
        else if (!(LeftMargin < w && LeftMargin < w - RightMargin && RightMargin < w))
            FProblem = QStringLiteral("left/right Margins incorrect");
        else if (TOPMargin >= h || TOPMargin >= h - BottomMargin || BottomMargin >= h)
            FProblem = QStringLiteral("top/bottom Margins incorrect");
    }
    if (!FProblem.isEmpty()) {
        ShowInfo(QStringLiteral("Invalid construction:\r\n") + FProblem);
        drawPreview();
        return false;
    }
    // Cells are placed relative to the area's corner, row by row. In the example above their left
    // edges are 500, 3600 and 6700, and the last cell ends at 9500, which leaves the right margin
    // of 500.
    for (int r = 0; r < LABSDown; ++r)
        for (int c = 0; c < LABSAcross; ++c)
            NewUserTemplateList->MakeUserTemplate(c * (LabelWidth + HGAP) + LeftMargin, r * (LabelHeight + VGAP) + TOPMargin,
                                                  LabelWidth, LabelHeight, 0);
    // Without a job the grid can still be drawn, but there is nothing to test it in, so OK stays
    // off.
    if (!job) {
        drawPreview();
        return false;
    }
    // The old test definition goes before the next one is made; otherwise repeated edits would
    // pile up definitions in the job.
    removeTestDefinition();
    TestLabelDefinition = job->MakeLabelDefinition(LabelWidth, LabelHeight, 0, QString());
    TestLabelDefinitionNAME = TestLabelDefinition ? TestLabelDefinition->UserName() : QString();
    TestLabelListNAME = job->GetLabelset()->GetLabelListUniqueUserName(QString());
    // Repeats the grid in each selected template by adding the template's corner to the cell's: a
    // cell at 500 in a template at 20000 lands at 20500. Two templates with 6 cells make 12 label
    // bricks, all under the one list name and definition name.
    for (const TBrick* ut : SelectedUserTemplates) {
        const auto* tb = dynamic_cast<const TTemplateBrick*>(ut);
        const int32_t rotation = tb ? tb->GetRotation() : ut->Rotation();
        for (int i = 0; i < NewUserTemplateList->Count(); ++i) {
            const TBrick* cell = NewUserTemplateList->GetBrick(i);
            job->MakeLabelBrick(cell->muLeft() + ut->muLeft(), cell->muTop() + ut->muTop(), cell->GetmuWidth(),
                                cell->GetmuHeight(), rotation, TestLabelListNAME, TestLabelDefinitionNAME);
        }
    }
    btnOk->setEnabled(job->LabelListValid(TestLabelListNAME));
    drawPreview();
    return true;
}

void TFormMakeLAB::drawPreview()
{
    if (LocalmuWidth <= 0 || LocalmuHeight <= 0) {
        imgPreview->clear();
        return;
    }
    const int inner = kLabPreviewSize - 2 * kLabPreviewBorder;
    // Fits the width first and falls back to the height when the result is too tall. An area of
    // 10000 x 20000 gives 0.029 and a height of 580, over 290, so the scale becomes 0.0145 and the
    // image 145 x 290.
    LocalSCALE = double(inner) / LocalmuWidth;
    if (std::lround(LocalmuHeight * LocalSCALE) > inner)
        LocalSCALE = double(inner) / LocalmuHeight;
    // At least one pixel, because a very narrow area would otherwise round to an image of no
    // width.
    const int w = std::max(1, int(std::lround(LocalmuWidth * LocalSCALE)));
    const int h = std::max(1, int(std::lround(LocalmuHeight * LocalSCALE)));
    ImageLocalPaper = QImage(w, h, QImage::Format_RGB32);
    ImageLocalPaper.fill(QColor(0xE0, 0xE0, 0xE0));
    plat::Canvas canvas(&ImageLocalPaper);
    TPrnRec rec = PrnRec();
    TPrnRecStack stack(&rec);
    // Fetched again after the stack object is made, so the settings below go to the record in
    // force from then on.
    TPrnRec& cur = PrnRec();
    cur.X1 = cur.Y1 = 0;
    cur.X2 = LocalmuWidth;
    cur.Y2 = LocalmuHeight;
    // The far edges land on the last pixels, not past them.
    cur.ScaleX = double(std::max(1, w - 1)) / LocalmuWidth;
    // For a height of 290 the bottom edge maps to 289, the last pixel row.
    cur.ScaleY = double(std::max(1, h - 1)) / LocalmuHeight;
    cur.Canvas = &canvas;
    cur.PrinterMode = false;
    // The job's own label bricks are drawn, relative to the first selected template, just while
    // there is no test definition; after that the new cells are drawn alone.
    if (TJobSet* job = CurrentJob(); job && !SelectedUserTemplates.empty() && !TestLabelDefinition)
        job->PrintLabelBricksRELATIVE(plat::Color(0x8000), SelectedUserTemplates.front());
    if (NewUserTemplateList)
        for (int i = 0; i < NewUserTemplateList->Count(); ++i)
            NewUserTemplateList->GetBrick(i)->PrintOutline(plat::Color(0x0000FF));
    // The canvas is a local object, so painting ends and the pointer to it is cleared before the
    // image is shown.
    canvas.End();
    cur.Canvas = nullptr;
    imgPreview->setPixmap(QPixmap::fromImage(ImageLocalPaper));
}

void TFormMakeLAB::removeTestDefinition()
{
    if (!TestLabelDefinition)
        return;
    if (TJobSet* job = CurrentJob())
        job->GetLabelset()->DestroyLabelDefinition(TestLabelDefinition);
    // Cleared even without a job, so the pointer cannot be used for a second removal.
    TestLabelDefinition = nullptr;
    TestLabelDefinitionNAME.clear();
}

void TFormMakeLAB::done(int r)
{
    // Both conditions count: FKeep shows that the OK button was used, and r that the window really
    // closes with that result.
    if (!FKeep || r != plat::mrOk)
        removeTestDefinition();
    TestLabelDefinition = nullptr; // a kept one belongs to the job now
    NewUserTemplateList.reset();
    FKeep = false;
    TBaseForm::done(r);
}
