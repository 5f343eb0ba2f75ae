/*
 * Lets the user drag copies of the first and last label over a picture of the stock to where a
 * test page really printed them, and turns the distances into shifts that correct the print.
 * DoShow copies the current fine tune into FAdjustment, clears FNudge, which holds this visit's
 * own change, and measures the job in PrepareFromJob. FormResize then draws the stock, which sets
 * the scale and base positions, before it places the movers from FNudge. Mouse and arrow keys both
 * go through StartDrag, DragTo and EndDrag, which write FNudge back. Done adds FNudge to the
 * current fine tune, while a test print adds it only for the length of the print.
 */
#include "printing/ui/GraphicFineTune.h"

#include "document/DocumentHooks.h"
#include "document/GraphicPool.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "document/PrePrint.h"
#include "foundation/ui/Arrow.h"
#include "foundation/ui/dlgConfirm.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/OnOff.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/gdi/Canvas.h"
#include "platform/vcl/ComponentStream.h"
#include "printing/PrintShellHooks.h"
#include "printing/options/PrintServices.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

TfrmGraphicFineTune* g_fineTune = nullptr;
const QString kFineOptKey = QStringLiteral("settings\\Options");
constexpr QRgb kGridColour = qRgb(0xF0, 0xF0, 0xF8);
constexpr QRgb kPathColour = qRgb(0x20, 0x20, 0x20);

const QString kInstructions = QStringLiteral(
    "After printing a test page:\r\n\r\n  1. Check alignment of print on your label(s)\r\n\r\n    - Satisfactory? No, "
    "go to \"2\" below. Yes, go to \"3\" below.\r\n\r\n  2. Move the image(s) below to where they actually appear in "
    "your test print.\r\n\r\n    - The software now knows where they appear and will make all necessary\r\n    - "
    "adjustments to place print correctly.\r\n\r\n  3. Click \"Done\"\r\n\r\n  4. Print job");

int fineTuneScreenDpi()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? int(s->logicalDotsPerInch()) : 96;
}

// Reads both forms in which the option can occur: the default "True" and the "1" or "0" that
// ToggleInstructions writes. Text that neither starts with T nor is a non-zero number, such as
// "False" or an empty string, counts as off.
bool fineTuneFlag(const QString& text) { return text.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) || text.toInt() != 0; }

// The families of stock whose multi-roll templates are fine-tuned as one
// roll ("Printers" "SingleRollFamilies", a comma list; none by default).
bool singleRollFamily(const QString& partNumber)
{
    const QStringList families =
        PrintServices().ReadString(QStringLiteral("Printers"), QStringLiteral("SingleRollFamilies"), QString())
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& f : families)
        if (!f.trimmed().isEmpty() && partNumber.startsWith(f.trimmed(), Qt::CaseInsensitive))
            return true;
    return false;
}

TLabelList* listNumbered(const TLabelListSet& set, int number)
{
    for (int i = 0; i < set.Count(); ++i) {
        TLabelList* l = set.GetList(i);
        // Header and line lists are passed over even when their number matches, so callers get a
        // list of real labels or null.
        if (l && !l->isHeaderDef() && !l->isLineDef() && TNamedControlHelper::ListNumber(*l) == number)
            return l;
    }
    return nullptr;
}

} // namespace

TfrmGraphicFineTune* frmGraphicFineTune() { return g_fineTune; }

TfrmGraphicFineTune::TfrmGraphicFineTune(QWidget* parent) : TBaseForm(parent)
{
    // The most recently built window is the one frmGraphicFineTune returns. The destructor clears
    // the pointer only if it still refers to itself, so destroying an older window does not hide a
    // newer one.
    g_fineTune = this;
    setObjectName(QStringLiteral("frmGraphicFineTune"));
    setWindowTitle(QStringLiteral("Print Alignment"));
    auto* outer = new QVBoxLayout(this);
    lblHeader = new QLabel(QStringLiteral("Graphical Fine Tune"), this);
    QFont hf = lblHeader->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    lblHeader->setFont(hf);
    outer->addWidget(lblHeader);

    pnlCaption = new plat::Panel(this);
    auto* cap = new QVBoxLayout(pnlCaption);
    cap->setContentsMargins(0, 0, 0, 0);
    pnlToggle = new plat::Panel(pnlCaption);
    pnlToggle->setCursor(Qt::PointingHandCursor);
    auto* tog = new QHBoxLayout(pnlToggle);
    tog->setContentsMargins(4, 2, 4, 2);
    lblArrowLeft = new QLabel(pnlToggle);
    lblArrowRight = new QLabel(pnlToggle);
    tog->addWidget(lblArrowLeft);
    tog->addStretch();
    tog->addWidget(new QLabel(QStringLiteral("Cllick for Instructions"), pnlToggle));
    tog->addStretch();
    tog->addWidget(lblArrowRight);
    pnlToggle->installEventFilter(this);
    // The labels cover much of the panel and would take the clicks themselves, so each child gets
    // the filter too. This has to run after the labels are added, since children() lists what
    // exists now.
    for (QObject* c : pnlToggle->children())
        c->installEventFilter(this);
    mmoInstructions = new QPlainTextEdit(pnlCaption);
    mmoInstructions->setReadOnly(true);
    mmoInstructions->setFocusPolicy(Qt::NoFocus);
    // The text is stored with CR LF, and FormResize counts those pairs in the constant to work out
    // the height; only the displayed copy is changed to plain line feeds.
    mmoInstructions->setPlainText(QString(kInstructions).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    cap->addWidget(pnlToggle);
    cap->addWidget(mmoInstructions);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(pnlCaption);

    // The value row is placed by hand: its spacing follows the units switch.
    pnlValues = new QWidget(this);
    pnlValues->setMinimumHeight(32);
    auto valueBox = [this](const char* caption, const char* name, QLabel*& label, QLineEdit*& box, QLabel*& unit) {
        label = new QLabel(QString::fromLatin1(caption), pnlValues);
        box = new QLineEdit(pnlValues);
        box->setObjectName(QString::fromLatin1(name));
        // The values follow the dragged labels: shown, not typed, so they
        // look like a display (no frame, no text cursor).
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setFrame(false);
        box->setCursor(Qt::ArrowCursor);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(ScaleForDpi(56));
        box->setAutoFillBackground(true);
        unit = new QLabel(pnlValues);
    };
    valueBox("Left", "edLeft", lblLeft, edLeft, lblUnitLeft);
    valueBox("Top", "edTop", lblTop, edTop, lblUnitTop);
    valueBox("Horz stretch", "edWidth", lblWidth, edWidth, lblUnitWidth);
    valueBox("Vert stretch", "edHeight", lblHeight, edHeight, lblUnitHeight);
    selUnits = new TOnOff(this);
    selUnits->setObjectName(QStringLiteral("selUnits"));
    selUnits->SetOffPrompt(QStringLiteral("Inches"));
    selUnits->SetOnPrompt(QStringLiteral("Millimeters"));
    selUnits->resize(ScaleForDpi(170), ScaleForDpi(30));
    selUnits->Arrange(true);
    // DoShow moves the switch to match the stored units; the flag keeps that from being taken for
    // a choice by the user. Position 0 means inches.
    selUnits->OnChange = [this](QObject*) {
        if (!FInShowFlag)
            SetUnits(selUnits->Position() == 0);
    };
    pnlValues->installEventFilter(this);
    left->addWidget(pnlValues);

    pnlBackG = new QWidget(this);
    pnlBackG->setObjectName(QStringLiteral("pnlBackG"));
    pnlBackG->setMinimumSize(ScaleForDpi(320), ScaleForDpi(240));
    pnlBackG->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    imgBackG = new QLabel(pnlBackG);
    pnlBackG->installEventFilter(this);
    // The tuples hold the addresses of the members, so one loop creates both movers and stores
    // them in their fields. Strong focus lets a mover receive the arrow keys.
    for (auto [panel, image, name] : {std::tuple{&pnlMoverTop, &imgMoverTop, "pnlMoverTop"},
                                      std::tuple{&pnlMoverBot, &imgMoverBot, "pnlMoverBot"}}) {
        *panel = new QWidget(pnlBackG);
        (*panel)->setObjectName(QString::fromLatin1(name));
        (*panel)->setFocusPolicy(Qt::StrongFocus);
        (*panel)->setCursor(Qt::SizeAllCursor);
        *image = new QLabel(*panel);
        (*image)->setAttribute(Qt::WA_TransparentForMouseEvents);
        (*panel)->installEventFilter(this);
    }
    faTopLabel = new TArrow(pnlBackG);
    faBotLabel = new TArrow(pnlBackG);
    faTopLabel->SetDirection(dirRight);
    faBotLabel->SetDirection(dirLeft);
    left->addWidget(pnlBackG, 1);
    body->addLayout(left, 1);

    auto* side = new QVBoxLayout;
    pnlLabelView = new QWidget(this);
    auto* lv = new QVBoxLayout(pnlLabelView);
    lv->setContentsMargins(0, 0, 0, 0);
    lblLabelView = new QLabel(QStringLiteral("All labels should be printed like this"), pnlLabelView);
    lblLabelView->setWordWrap(true);
    imgLabelBg = new QLabel(pnlLabelView);
    imgLabelBg->setFixedSize(ScaleForDpi(160), ScaleForDpi(90));
    imgLabel = new QLabel(imgLabelBg);
    lv->addWidget(lblLabelView);
    lv->addWidget(imgLabelBg);
    pnlLabelView->setFixedWidth(ScaleForDpi(170));
    side->addWidget(pnlLabelView);
    lblGridScale = new QLabel(this);
    side->addWidget(lblGridScale);
    // Freezes the size the switch was given above, so that the side layout does not stretch it.
    selUnits->setFixedSize(selUnits->size());
    side->addWidget(selUnits);
    Button1 = new plat::Button(QStringLiteral("&Print test page"), this);
    btnDefault = new plat::Button(QStringLiteral("Clear &all"), this);
    btnReset = new plat::Button(QStringLiteral("&Reset"), this);
    btnZoom = new plat::Button(QStringLiteral("Full screen"), this);
    btnVideo = new plat::Button(QStringLiteral("View tutorial"), this);
    btnOk = new plat::Button(QStringLiteral("D&one"), this);
    btnCancel = new plat::Button(QStringLiteral("&Cancel"), this);
    btnCancel->SetCancel(true);
    // Return is Done wherever the focus is (a label copy takes it when
    // dragged or moved with the arrow keys), Escape Cancel.
    btnOk->setDefault(true);
    for (plat::Button* b : {Button1, btnDefault, btnReset, btnZoom, btnVideo})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(btnOk);
    side->addWidget(btnCancel);
    body->addLayout(side);
    outer->addLayout(body, 1);

    connect(Button1, &QPushButton::clicked, this, [this] { actPrintTestExecute(); });
    connect(btnDefault, &QPushButton::clicked, this, [this] { actClearExecute(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { actResetExecute(); });
    connect(btnZoom, &QPushButton::clicked, this, [this] { actZoomExecute(); });
    connect(btnVideo, &QPushButton::clicked, this, [] {
        if (PrintShellHooks().PlayVideo)
            PrintShellHooks().PlayVideo(QStringLiteral("Graphical Fine Tune.mp4"));
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { actOkExecute(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });

    // Default source of the stock pictures, kept in a member so that it can be replaced. It yields
    // a null image when there is no job, pool, name or picture, and the drawing code then leaves
    // the picture out.
    LoadMediaPicture = [](const QString& name) {
        TJobSet* job = CurrentJob();
        TGraphicPool* pool = job ? job->GraphicPool : nullptr;
        if (!pool || name.isEmpty())
            return QImage();
        TImage* image = pool->Image(GetBrowserImageURL(name), false);
        // The QImage is taken before the pool is asked to free the temporary image. It shares its
        // pixels by reference count, so it stays valid after that.
        const QImage picture = image && image->HasPicture() ? image->Picture->Image() : QImage();
        pool->FreeTemporary(image);
        return picture;
    };
    setMinimumSize((ScaleForDpi(2) + btnCancel->sizeHint().width()) * 6 + ScaleForDpi(170), ScaleForDpi(440));
    resize(ScaleForDpi(900), ScaleForDpi(620));
}

TfrmGraphicFineTune::~TfrmGraphicFineTune()
{
    if (g_fineTune == this)
        g_fineTune = nullptr;
}

// Copies the four shifts into the job's template. It is called after each change to the current
// fine tune made here, because the job keeps its own values and does not follow the fine tune by
// itself.
void TfrmGraphicFineTune::ApplyFineTune(TJobSet& job)
{
    const TFineTune& f = CurrentFineTune();
    job.SetTemplatemuLeftShift(f.muLeftShift());
    job.SetTemplatemuTopShift(f.muTopShift());
    job.SetTemplatemuWidthShift(f.muWidthShift());
    job.SetTemplatemuHeightShift(f.muHeightShift());
}

void TfrmGraphicFineTune::DoShow()
{
    // Stays set until the units switch has been positioned, so that its OnChange handler does
    // nothing meanwhile.
    FInShowFlag = true;
    // FAdjustment is what applied when the window opened and FNudge what this visit adds. Keeping
    // them apart lets Reset drop the visit alone, and lets the movers start at the base positions
    // whatever was saved before.
    FAdjustment.Assign(CurrentFineTune());
    FNudge.Clear();
    if (TJobSet* job = CurrentJob()) {
        PrepareFromJob(*job);
    } else {
        // Nothing to place: the default label stands in for the stock.
        const int32_t none[3] = {0, 0, 0};
        FSizes = FineTuneSizes(QSize(), none, none, QSize(), 0, 0);
        imgMediaTop = imgMediaBot = QImage();
    }
    FHelpShown = fineTuneFlag(PrintServices().ReadString(kFineOptKey, QStringLiteral("GFineTuneHelp"), QStringLiteral("True")));
    mmoInstructions->setVisible(FHelpShown);
    const bool inches = PrintUnitsInches();
    const QString suffix = PrintUnitsSuffix();
    for (auto [box, limit] : {std::pair{edLeft, FSizes.MaxX}, {edWidth, FSizes.MaxX}, {edTop, FSizes.MaxY}, {edHeight, FSizes.MaxY}}) {
        box->setToolTip(QStringLiteral("The maximum adjustment allowed in this direction is ") + FineTuneText(limit, inches) + suffix);
        // Removes the red left by an earlier visit that ended at a limit.
        checkLimit(box, false);
    }
    refreshButtons();
    selUnits->SetPosition(inches ? 0 : 1);
    FInShowFlag = false;
    // The units are unchanged, so nothing is stored. The call is made for its other effects: it
    // runs the FormResize that draws the stock and places the movers before the window appears.
    // The flag is already off by then.
    SetUnits(inches);
    TBaseForm::DoShow();
}

void TfrmGraphicFineTune::PrepareFromJob(TJobSet& job)
{
    // Remembered here and put back on the last line, so that measuring the job does not leave it
    // marked as altered. A return added in between would skip that.
    const bool altered = job.GetAltered();
    TTemplateSet* ts = job.TemplateSet;
    FLayout = ts ? ts->FGFTLayout : gftPaged;
    FirstLabel = LastLabel = 0;
    ListNameA.clear();
    ListNameB.clear();

    // The main list is the first to reach the largest count; of two
    // considered lists of equal count the lower one (then the one further
    // right) gives the second.
    int mainNumber = 0, secondNumber = 0, largest = 0;
    bool tie = false;
    const TUserTemplateList* previous = nullptr;
    if (TUserTemplateListSet* set = ts ? ts->UserTemplateListSet : nullptr)
        for (int i = 0; i < set->GetCount(); ++i) {
            const TUserTemplateList* l = set->getUTL(i);
            // Lists smaller than the largest so far are ignored. With counts 4, 6 and 6 the second
            // list becomes the main one. The third does not replace it, but ties with it, so the
            // lower of the two on the page becomes the second list.
            if (!l || !l->isLabelListDef() || l->Count() < largest)
                continue;
            if (l->Count() > largest) {
                largest = l->Count();
                mainNumber = TNamedControlHelper::ListNumber(*l);
            }
            // Equal counts with a non-empty l mean that previous is non-empty as well, so brick 0
            // may be read from both.
            if (previous && previous->Count() == l->Count() && l->Count() > 0) {
                const TBrick* a = previous->GetTemplateBrick(0);
                const TBrick* b = l->GetTemplateBrick(0);
                const bool bLower = b->muTop() > a->muTop() || (b->muTop() == a->muTop() && b->muLeft() > a->muLeft());
                secondNumber = TNamedControlHelper::ListNumber(bLower ? *l : *previous);
                tie = true;
            }
            previous = l;
        }
    if (!tie)
        secondNumber = mainNumber;

    int across = 0, down = 0;
    TJobSetQueries::RowsInActualTemplate(job, across, down);
    const int capacity = across * down;

    // A job whose lists are not numbered like its template's (one from
    // qv-job make, or one built by hand) shows its first list's label.
    if (TLabelset* labels = job.Labelset) {
        TLabelList* first = nullptr;
        bool numbered = false;
        // The search ends at the first set that holds the main number. The first ordinary list
        // with labels is remembered on the way, and is used for both numbers when no set has a
        // match.
        for (int p = 0; p < labels->NumOfLLS() && !numbered; ++p)
            if (TLabelListSet* set = labels->GetLLSByPosition(p)) {
                numbered = listNumbered(*set, mainNumber) != nullptr;
                for (int i = 0; i < set->Count() && !first; ++i)
                    if (TLabelList* l = set->GetList(i); l && !l->isHeaderDef() && !l->isLineDef() && l->Count() > 0)
                        first = l;
            }
        if (!numbered && first)
            mainNumber = secondNumber = TNamedControlHelper::ListNumber(*first);
    }

    TLabelList* listA = nullptr;
    TLabelListSet* lastSet = nullptr;
    bool taken = false;
    // Goes through the sets until the labels reach the capacity of the page. The list found last
    // gives LastLabel, and the first main list found gives name A.
    if (TLabelset* labels = job.Labelset)
        for (int p = 0; p < labels->NumOfLLS() && LastLabel < capacity; ++p) {
            TLabelListSet* set = labels->GetLLSByPosition(p);
            if (!set)
                continue;
            TLabelList* mainList = listNumbered(*set, mainNumber);
            TLabelList* list = mainList;
            if (secondNumber != mainNumber)
                if (TLabelList* second = listNumbered(*set, secondNumber); second && mainList) {
                    const int32_t mainNeeds = mainList->MaxLabelsRequired(), secondNeeds = second->MaxLabelsRequired();
                    // The second list takes over when it needs more labels than the main one, or
                    // when it needs no more but still fills the page. With a capacity of 24, a
                    // main list needing 30 and a second needing 20 at offset 4, the sum is 24 and
                    // the second is used.
                    if (mainNeeds >= 0 && ((mainNeeds >= secondNeeds && secondNeeds + second->FOffset >= capacity) ||
                                           secondNeeds > mainNeeds))
                        list = second;
                }
            if (!list)
                continue;
            if (!listA && mainList) {
                listA = mainList;
                ListNameA = mainList->UserName();
            }
            if (list->FOffset >= capacity)
                break;
            LastLabel = list->MaxLabelsRequired() + list->FOffset;
            if (TNamedControlHelper::ListNumber(*list) != mainNumber)
                secondNumber = TNamedControlHelper::ListNumber(*list);
            lastSet = set;
            taken = true;
        }
    TLabelList* listB = lastSet ? listNumbered(*lastSet, secondNumber) : nullptr;
    if (listB)
        ListNameB = listB->UserName();
    // More labels than fit are cut to the capacity. Otherwise a count beyond one row is rounded
    // down to whole rows, so that the last label sits at the end of a row: 17 labels at 4 across
    // give 17 / 4 * 4 = 16. A count within the first row is kept.
    if (LastLabel > capacity)
        LastLabel = capacity;
    else if (across > 0 && LastLabel > across)
        LastLabel = LastLabel / across * across;
    if (taken && listB)
        LastLabel -= listB->FOffset;
    // Turns the count into an index from zero, so 16 becomes 15. The lower bound covers a job in
    // which no label was found.
    LastLabel = std::max(0, LastLabel - 1);

    if (FLayout == gftMultiRoll && ts && ts->UserTemplateListSet && ts->UserTemplateListSet->FPosition == 0 &&
        ts->UserTemplateListSet->GetCount() > 0 && singleRollFamily(ts->FQzPartNum))
        FLayout = gftSingle;
    // Depends on the order of the enumeration: layouts from gftMultiRoll upwards show the last
    // label in the first position. Index, name and list are swapped together, since the names
    // choose what drawLabel paints and the lists give the sizes below.
    if (FLayout >= gftMultiRoll) {
        std::swap(FirstLabel, LastLabel);
        std::swap(ListNameA, ListNameB);
        std::swap(listA, listB);
    }

    QSize labelMu;
    const TLabelBrick* brickA = listA && listA->Count() > 0 ? listA->GetLabelBrick(0) : nullptr;
    if (brickA && brickA->LabelDefinition)
        labelMu = QSize(brickA->LabelDefinition->muWidth, brickA->LabelDefinition->muHeight);
    const TBrick* brickB = listB && listB->Count() > 0 ? listB->GetBrick(0) : nullptr;
    const TBrick* cut = brickB && ts && ts->CutTemplateList
                            ? ts->CutTemplateList->GetItemAtXY(brickB->muLeft(), brickB->muTop())
                            : nullptr;
    // The candidate sizes are, in order, the template's picture, the first brick of list B, and
    // the cut item at that brick's position. A missing one is passed as zero. The heights have to
    // keep the same order.
    const int32_t imgW[3] = {ts ? ts->FImgMuWidth : 0, brickB ? brickB->GetmuWidth() : 0, cut ? cut->GetmuWidth() : 0};
    const int32_t imgH[3] = {ts ? ts->FImgMuHeight : 0, brickB ? brickB->GetmuHeight() : 0, cut ? cut->GetmuHeight() : 0};
    imgMediaTop = ts && LoadMediaPicture ? LoadMediaPicture(ts->FTopImgName) : QImage();
    imgMediaBot = ts && LoadMediaPicture ? LoadMediaPicture(ts->FBotImgName) : QImage();
    FSizes = FineTuneSizes(labelMu, imgW, imgH, imgMediaTop.size(), ts ? ts->GetMaxFineTuneX() : 0,
                           ts ? ts->GetMaxFineTuneY() : 0);
    job.SetAltered(altered);
}

void TfrmGraphicFineTune::FormResize()
{
    // The work below can change the layout and so resize pnlBackG, whose event filter calls this
    // method again. The flag drops such a nested call.
    if (inResize)
        return;
    inResize = true;
    // Instructions: the memo's height follows its lines.
    lblArrowLeft->setText(FHelpShown ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
    lblArrowRight->setText(lblArrowLeft->text());
    if (FHelpShown) {
        const int lines = int(kInstructions.count(QLatin1String("\r\n"))) + 1;
        mmoInstructions->setFixedHeight(QFontMetrics(mmoInstructions->font()).lineSpacing() * (lines - 1) +
                                        pnlToggle->sizeHint().height());
    }
    // Has to come before PositionMovers, which needs the base positions and the size in pixels
    // that are set here.
    drawBackground();
    PositionMovers();
    inResize = false;
}

void TfrmGraphicFineTune::drawBackground()
{
    const int W = std::max(1, pnlBackG->width()), H = std::max(1, pnlBackG->height());
    const bool single = FLayout == gftSingle;
    // Columns and rows say how many copies of the stock are shown side by side and one above the
    // other. Single and vertical layouts use one column. Multi-roll uses two only when the two
    // label lists differ in name.
    const int cols = (single || FLayout == gftVertical || FLayout == gftVerticalReversed) ? 1
                     : FLayout == gftMultiRoll                                          ? (ListNameA != ListNameB ? 2 : 1)
                                                                                        : 2;
    const int rows = (single || FLayout == gftAcross) ? 1 : 2;
    // Pixels per micrometre, with an eighth of each direction left as margin. For an area of 400
    // by 320 with two rows and columns of stock 100000 micrometres square, height gives 280 /
    // 200000 = 0.0014 and width 350 / 200000 = 0.00175. The smaller is used, and each stock is 140
    // pixels square.
    FScale = std::min(double(H - H / 8) / (rows * double(FSizes.ImgMuHeight)),
                      double(W - W / 8) / (cols * double(FSizes.ImgMuWidth)));
    // Keeps the scale above zero, since the grid caption divides by it.
    FScale = std::max(FScale, 1e-6);
    const int pw = std::max(1, int(std::lround(FSizes.ImgMuWidth * FScale)));
    const int ph = std::max(1, int(std::lround(FSizes.ImgMuHeight * FScale)));
    // The factors are micrometres per shown pixel of the stock.
    FSizes.ImgPixels = QSize(pw, ph);

    const int cellW = W / cols, cellH = H / rows;
    int topLeft = (cellW - pw) / 2;
    // A paged layout halves the left margin for both pictures, moving the pair towards the left
    // edge: a margin of 30 becomes 15.
    if (FLayout == gftPaged)
        topLeft /= 2;
    const int topTop = (cellH - ph) / 2;
    int botLeft = topLeft, botTop = topTop;
    if (cols == 2)
        botLeft = topLeft + cellW;
    if (rows == 2)
        botTop = topTop + H / 2;

    QImage bg(W, H, QImage::Format_RGB32);
    bg.fill(Qt::white);
    QPainter p(&bg);
    // Grid lines are a millimetre apart, but at least 3 pixels, or they would run together. At a
    // scale of 0.0014 a millimetre is 1.4 pixels, so 3 is used, and the caption below works back
    // to about 2.14 mm for the real distance.
    const int step = std::max(3, int(std::lround(FScale * 1000)));
    p.setPen(QPen(QColor(kGridColour), 1));
    for (int x = 0; x < W; x += step)
        p.drawLine(x, 0, x, H);
    for (int y = 0; y < H; y += step)
        p.drawLine(0, y, W, y);
    p.setOpacity(170 / 255.0);
    if (!imgMediaTop.isNull())
        p.drawImage(QRect(topLeft, topTop, pw, ph), imgMediaTop);
    if (!single && !imgMediaBot.isNull())
        p.drawImage(QRect(botLeft, botTop, pw, ph), imgMediaBot);
    p.setOpacity(1);
    // The paper path of the layout.
    QPen path(QColor(kPathColour), 1);
    p.setPen(path);
    p.setBrush(Qt::NoBrush);
    const QRect topPic(topLeft, topTop, pw, ph), botPic(botLeft, botTop, pw, ph);
    // A single label gets a box. One column or multi-roll gets lines above and below each picture,
    // like the edges of a web. The other layouts get two boxes joined by a dashed line.
    if (single) {
        p.drawRect(topPic.adjusted(-2, -2, 1, 1));
    } else if (cols == 1 || FLayout == gftMultiRoll) {
        for (const QRect& r : {topPic, botPic}) {
            p.drawLine(r.left() - 4, r.top() - 2, r.right() + 4, r.top() - 2);
            p.drawLine(r.left() - 4, r.bottom() + 2, r.right() + 4, r.bottom() + 2);
        }
    } else {
        p.drawRect(topPic.adjusted(-2, -2, 1, 1));
        p.drawRect(botPic.adjusted(-2, -2, 1, 1));
        path.setStyle(Qt::DashLine);
        p.setPen(path);
        p.drawLine(topPic.center(), botPic.center());
    }
    p.end();
    imgBackG->setPixmap(QPixmap::fromImage(bg));
    imgBackG->setGeometry(0, 0, W, H);

    const bool inches = PrintUnitsInches();
    const double stepUnits = PrintMuToUnits(int32_t(std::lround(step / FScale)));
    lblGridScale->setText(QStringLiteral("Grid: ") + QString::number(stepUnits, 'f', 2) + PrintUnitsSuffix());
    Q_UNUSED(inches);

    // The label is centred on its stock, so half the difference in size is the offset. The four
    // base values that follow are where the movers stand when FNudge is zero, and both placing and
    // dragging measure from them.
    const int offX = int(std::lround((FSizes.ImgMuWidth - FSizes.BaseMuWidth) / 2.0 * FScale));
    const int offY = int(std::lround((FSizes.ImgMuHeight - FSizes.BaseMuHeight) / 2.0 * FScale));
    BaseLeft = topLeft + offX;
    BaseTop = topTop + offY;
    BaseRight = botLeft + offX;
    BaseBottom = botTop + offY;
    const QSize label(std::max(1, int(std::lround(FSizes.BaseMuWidth * FScale))),
                      std::max(1, int(std::lround(FSizes.BaseMuHeight * FScale))));
    pnlMoverTop->resize(label);
    pnlMoverBot->resize(label);
    pnlMoverBot->setVisible(!single);

    // The arrows point at the labels from outside the stock, a third of a
    // row high and three times as wide.
    const int ah = std::max(ScaleForDpi(24), cellH / 3);
    const int aw = ah * 3;
    const char* texts[2] = {"First label", "Last label"};
    if (FLayout == gftPaged)
        texts[0] = "Top left", texts[1] = "Bottom right";
    else if (FLayout == gftVertical || FLayout == gftVerticalReversed)
        texts[0] = "Top label", texts[1] = "Bottom label";
    else if (FLayout == gftMultiRoll)
        texts[0] = "Roll 2", texts[1] = "Roll 1";
    faTopLabel->resize(aw, ah);
    faBotLabel->resize(aw, ah);
    faTopLabel->SetArrowText(QString::fromLatin1(texts[0]));
    faBotLabel->SetArrowText(QString::fromLatin1(texts[1]));
    // Each arrow has its own font size for its text; taking the smaller for both makes them look
    // alike and still fit.
    const int fontSize = std::min(faTopLabel->GetFontSize(), faBotLabel->GetFontSize());
    faTopLabel->SetFontSize(fontSize);
    faBotLabel->SetFontSize(fontSize);
    // The inner max matters when an arrow is larger than the area: std::clamp needs an upper bound
    // that is not below the lower one.
    auto inside = [W, H](int v, int extent, bool x) { return std::clamp(v, 0, std::max(0, (x ? W : H) - extent)); };
    // Each arrow points at its label from the side that has room for it.
    const int gap = ScaleForDpi(4);
    auto place = [&](TArrow* arrow, int labelLeft, int labelTop, bool preferLeft) {
        const bool roomLeft = labelLeft - aw - gap >= 0, roomRight = labelLeft + label.width() + gap + aw <= W;
        // The first arrow stands on the left unless there is room only on the right; the second
        // stands on the right unless there is room only on the left. When neither side has room
        // each keeps its preferred side and is pushed back inside the area. An arrow on the left
        // points right, and the reverse.
        const bool onLeft = preferLeft ? (roomLeft || !roomRight) : (roomLeft && !roomRight);
        arrow->SetDirection(onLeft ? dirRight : dirLeft);
        arrow->resize(aw, ah);
        arrow->move(inside(onLeft ? labelLeft - aw - gap : labelLeft + label.width() + gap, aw, true),
                    inside(labelTop + (label.height() - ah) / 2, ah, false));
    };
    place(faTopLabel, BaseLeft, BaseTop, true);
    place(faBotLabel, BaseRight, BaseBottom, false);
    faTopLabel->setVisible(!single);
    faBotLabel->setVisible(!single);
    faTopLabel->raise();
    faBotLabel->raise();

    // The sample: the stock at the label view's height with the label on it.
    QSize sample = imgLabelBg->size();
    // The stock's size is not known before the first layout: no sample yet.
    const bool known = FSizes.ImgMuWidth > 0 && FSizes.ImgMuHeight > 0;
    // The smaller ratio makes the whole stock fit the view with its proportions kept. Without
    // known sizes the scale is zero, which avoids a division by zero, and the sizes below become
    // one pixel.
    const double sampleScale =
        known ? std::min(double(sample.height()) / FSizes.ImgMuHeight, double(sample.width()) / FSizes.ImgMuWidth) : 0.0;
    sample = QSize(std::max(1, int(FSizes.ImgMuWidth * sampleScale)), std::max(1, int(FSizes.ImgMuHeight * sampleScale)));
    QImage sampleBg(imgLabelBg->size(), QImage::Format_RGB32);
    sampleBg.fill(palette().color(QPalette::Window));
    QPainter sp(&sampleBg);
    const QRect sampleRect((imgLabelBg->width() - sample.width()) / 2, (imgLabelBg->height() - sample.height()) / 2,
                           sample.width(), sample.height());
    sp.fillRect(sampleRect, Qt::white);
    if (!imgMediaTop.isNull())
        sp.drawImage(sampleRect, imgMediaTop);
    sp.end();
    imgLabelBg->setPixmap(QPixmap::fromImage(sampleBg));
    const QSize sampleLabel(std::max(1, int(FSizes.BaseMuWidth * sampleScale)), std::max(1, int(FSizes.BaseMuHeight * sampleScale)));
    imgLabel->setGeometry((imgLabelBg->width() - sampleLabel.width()) / 2, (imgLabelBg->height() - sampleLabel.height()) / 2,
                          sampleLabel.width(), sampleLabel.height());
    drawLabel(imgLabel, FirstLabel, sampleLabel);
}

void TfrmGraphicFineTune::drawLabel(QLabel* target, int value, QSize size)
{
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    img.fill(Qt::white);
    TJobSet* job = CurrentJob();
    // The picture's identity chooses the list: the last mover uses name B, and the first mover and
    // the sample use name A. If that list is not in the job, name A is tried instead.
    TLabelList* list = job ? job->GetLabelListByUserName(target == imgMoverBot ? ListNameB : ListNameA) : nullptr;
    if (!list && job)
        list = job->GetLabelListByUserName(ListNameA);
    TLabelBrick* brick = list && list->Count() > 0 ? list->GetLabelBrick(0) : nullptr;
    TLabelDefinition* def = brick ? brick->LabelDefinition : nullptr;
    if (def && def->muWidth > 0 && def->muHeight > 0) {
        plat::Canvas canvas(&img);
        canvas.font.PixelsPerInch = fineTuneScreenDpi();
        TPrnRec rec;
        InitPrnRec(rec);
        rec.ListView = false;
        rec.ShowLabelOutlines = false;
        rec.ShowPrePrinting = false;
        rec.ShowLines = false;
        rec.ShowFieldOutline = false;
        rec.DPI = fineTuneScreenDpi();
        rec.ScaleX = double(img.width()) / def->muWidth;
        rec.ScaleY = double(img.height()) / def->muHeight;
        // One scale for both directions, the smaller, so that rounding of the pixel size does not
        // distort the label or push it over the edge.
        rec.ScaleX = rec.ScaleY = std::min(rec.ScaleX, rec.ScaleY);
        rec.X1 = rec.Y1 = 0;
        rec.X2 = def->muWidth;
        rec.Y2 = def->muHeight;
        rec.Value = value;
        rec.ListName = list->UserName();
        TPrnRecStack stack(&rec);
        // The drawing goes through the current print record, so the record is put on the stack
        // first and then given the canvas. The canvas is local to this block, so the pointer is
        // cleared again before it goes out of scope.
        PrnRec().Canvas = &canvas;
        canvas.pen.PenColor = plat::clBlack;
        canvas.brush.Style = plat::bsClear;
        job->PrintItem(def);
        canvas.End();
        PrnRec().Canvas = nullptr;
    }
    // White shows the stock beneath.
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = qRgba(255, 255, 255, 40);
    }
    QPainter frame(&img);
    frame.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
    // rectangle is reduced to keep the right and bottom edges in the image.
    frame.drawRect(img.rect().adjusted(0, 0, -1, -1));
    frame.end();
    target->setPixmap(QPixmap::fromImage(img));
    target->resize(img.size());
}

void TfrmGraphicFineTune::PositionMovers()
{
    const double fx = FSizes.FactorX(), fy = FSizes.FactorY();
    // The shift is subtracted because it corrects the print: a label dragged to the right needs a
    // correction to the left. At 100 micrometres per pixel a left shift of -500 puts the mover 5
    // pixels to the right of its base.
    const int topX = BaseLeft - int(std::lround(FNudge.muLeftShift() / fx));
    const int topY = BaseTop - int(std::lround(FNudge.muTopShift() / fy));
    pnlMoverTop->move(topX, topY);
    if (FLayout != gftSingle)
        pnlMoverBot->move(BaseRight + topX - int(std::lround(FNudge.muWidthShift() / fx)) - BaseLeft,
                          BaseBottom + topY - int(std::lround(FNudge.muHeightShift() / fy)) - BaseTop);
    drawLabel(imgMoverTop, FirstLabel, pnlMoverTop->size());
    drawLabel(imgMoverBot, FirstLabel + LastLabel > 0 ? LastLabel : FirstLabel, pnlMoverBot->size());
    UpdateValues();
}

void TfrmGraphicFineTune::UpdateValues()
{
    const bool inches = PrintUnitsInches();
    // The boxes show the total that would apply after Done: the earlier adjustment plus this
    // visit's change. The movers show the change alone.
    TFineTune total;
    total.Assign(FNudge);
    total.Add(FAdjustment);
    edLeft->setText(FineTuneText(total.muLeftShift(), inches));
    edTop->setText(FineTuneText(total.muTopShift(), inches));
    edWidth->setText(FineTuneText(total.muWidthShift(), inches));
    edHeight->setText(FineTuneText(total.muHeightShift(), inches));
    const bool stretch = FLayout != gftSingle;
    for (QWidget* w : std::initializer_list<QWidget*>{lblWidth, edWidth, lblUnitWidth, lblHeight, edHeight, lblUnitHeight})
        w->setVisible(stretch);
    for (QLabel* u : {lblUnitLeft, lblUnitTop, lblUnitWidth, lblUnitHeight})
        u->setText(PrintUnitsSuffix());

    // Top at 4 pixels, then one spacing apart: Left, Vert stretch, Horz
    // stretch (the units switch has its own place beside the stock).
    const int g = ScaleForDpi(4);
    const int h = pnlValues->height();
    QLabel* labels[4] = {lblTop, lblLeft, lblHeight, lblWidth};
    QLineEdit* boxes[4] = {edTop, edLeft, edHeight, edWidth};
    QLabel* units[4] = {lblUnitTop, lblUnitLeft, lblUnitHeight, lblUnitWidth};
    int widest = 0;
    for (int i = 0; i < 4; ++i) {
        labels[i]->adjustSize();
        units[i]->adjustSize();
        widest = std::max(widest, labels[i]->width() + boxes[i]->width() + units[i]->width() + 3 * g);
    }
    // A quarter of the row, or wider when the entries need it.
    const int spacing = std::max(pnlValues->width() / 4, widest);
    const int x[4] = {g, spacing, 2 * spacing, 3 * spacing + g};
    for (int i = 0; i < 4; ++i) {
        labels[i]->move(x[i], (h - labels[i]->height()) / 2);
        boxes[i]->move(labels[i]->x() + labels[i]->width() + g, (h - boxes[i]->height()) / 2);
        units[i]->move(boxes[i]->x() + boxes[i]->width() + g, (h - units[i]->height()) / 2);
    }
}

void TfrmGraphicFineTune::SetUnits(bool inches)
{
    // Only a change is stored.
    if (inches != PrintUnitsInches() && PrintShellHooks().SetUnitsCode)
        PrintShellHooks().SetUnitsCode(inches ? 0 : 2);
    // Read after the change is stored, so that the tooltips get the new unit. FormResize then
    // brings the grid caption and the value boxes up to date.
    const QString suffix = PrintUnitsSuffix();
    for (auto [box, limit] : {std::pair{edLeft, FSizes.MaxX}, {edWidth, FSizes.MaxX}, {edTop, FSizes.MaxY}, {edHeight, FSizes.MaxY}})
        box->setToolTip(QStringLiteral("The maximum adjustment allowed in this direction is ") + FineTuneText(limit, inches) + suffix);
    FormResize();
}

void TfrmGraphicFineTune::ToggleInstructions()
{
    FHelpShown = !FHelpShown;
    mmoInstructions->setVisible(FHelpShown);
    PrintServices().WriteString(kFineOptKey, QStringLiteral("GFineTuneHelp"), FHelpShown ? QStringLiteral("1") : QStringLiteral("0"));
    FormResize();
}

void TfrmGraphicFineTune::checkLimit(QLineEdit* box, bool clamped)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, clamped ? QColor(255, 0, 0) : palette().color(QPalette::Button));
    box->setPalette(pal);
    box->setProperty("clamped", clamped);
    // The hint appears only when a drag runs into the limit in a visible window; the calls that
    // merely restore the colour show nothing.
    if (clamped && box->isVisible())
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), box->toolTip(), box);
}

void TfrmGraphicFineTune::StartDrag(QWidget* mover, QPoint at)
{
    if (mover != pnlMoverTop && mover != pnlMoverBot)
        return;
    // The pointer and the mover's position are both kept from the start of the drag, so each move
    // is worked out from the start and rounding or clamping does not add up.
    FMoving = mover;
    FDragStart = at;
    FPanelStart = mover->pos();
}

void TfrmGraphicFineTune::DragTo(QPoint at)
{
    if (!FMoving)
        return;
    // At the limit the mover stops while the pointer goes on. When the pointer comes back, the
    // mover follows again at the place where it was first held.
    const QPoint wanted = FPanelStart + (at - FDragStart);
    const double fx = FSizes.FactorX(), fy = FSizes.FactorY();
    bool cx = false, cy = false;
    if (FMoving == pnlMoverTop) {
        // Each direction is clamped on its own, so a label at its horizontal limit can still move
        // vertically. The earlier adjustment is passed in along with the maximum, because the
        // limit is meant for the total and not for this visit alone.
        const int x = FineTuneClamp(wanted.x(), BaseLeft, fx, FAdjustment.muLeftShift(), FSizes.MaxX, cx);
        const int y = FineTuneClamp(wanted.y(), BaseTop, fy, FAdjustment.muTopShift(), FSizes.MaxY, cy);
        checkLimit(edLeft, cx);
        checkLimit(edTop, cy);
        // The distance really moved after clamping, not the distance asked for. Moving the last
        // label by the same amount leaves its stretch as it was.
        const QPoint delta = QPoint(x, y) - pnlMoverTop->pos();
        pnlMoverTop->move(x, y);
        if (FLayout != gftSingle)
            pnlMoverBot->move(pnlMoverBot->pos() + delta);
    } else {
        // The last label's base follows the first label.
        const int baseX = BaseRight + pnlMoverTop->x() - BaseLeft, baseY = BaseBottom + pnlMoverTop->y() - BaseTop;
        const int x = FineTuneClamp(wanted.x(), baseX, fx, FAdjustment.muWidthShift(), FSizes.MaxX, cx);
        const int y = FineTuneClamp(wanted.y(), baseY, fy, FAdjustment.muHeightShift(), FSizes.MaxY, cy);
        checkLimit(edWidth, cx);
        checkLimit(edHeight, cy);
        pnlMoverBot->move(x, y);
    }
    QPoint bottom = pnlMoverBot->pos();
    // The last mover is hidden and not moved in this layout. The position it would have had by
    // following the first one is used, so that its old place does not enter the shifts.
    if (FLayout == gftSingle)
        bottom = QPoint(BaseRight + pnlMoverTop->x() - BaseLeft, BaseBottom + pnlMoverTop->y() - BaseTop);
    const TFineTuneShift s = FineTuneShiftFromPanels(FSizes, pnlMoverTop->size(), BaseLeft, BaseTop, BaseRight, BaseBottom,
                                                     pnlMoverTop->pos(), bottom);
    // Kept in micrometres, so the next FormResize can put the movers in the same place at another
    // scale.
    FNudge.SetmuLeftShift(s.Left);
    FNudge.SetmuTopShift(s.Top);
    FNudge.SetmuWidthShift(s.Width);
    FNudge.SetmuHeightShift(s.Height);
    UpdateValues();
}

void TfrmGraphicFineTune::EndDrag(QPoint at)
{
    // Has to come before FMoving is cleared, because DragTo does nothing without it.
    DragTo(at);
    FMoving = nullptr;
    refreshButtons();
}

void TfrmGraphicFineTune::MoveBy(QWidget* mover, int dx, int dy)
{
    // Any starting point would do, since only the difference between start and end counts. Arrow
    // keys therefore have the same limits and give the same values as the mouse.
    const QPoint start = mover->geometry().center();
    StartDrag(mover, start);
    EndDrag(start + QPoint(dx, dy));
}

void TfrmGraphicFineTune::refreshButtons()
{
    // Clear all depends on the adjustment from before this visit, Reset on the change made during
    // it.
    btnDefault->setEnabled(!FAdjustment.IsZero());
    btnReset->setEnabled(!FNudge.IsZero());
}

void TfrmGraphicFineTune::actOkExecute()
{
    TJobSet* job = CurrentJob();
    // A visit whose shifts differ from the saved ones is kept; equal ones
    // save nothing (and an empty fine tune leaves no file behind).
    if (job && !FNudge.Equals(FAdjustment)) {
        CurrentFineTune().Add(FNudge);
        ApplyFineTune(*job);
        if (DocumentHooks().TemplateMode()) {
            // The commit changes the template itself, so its state is written out first. If the
            // result is not valid, the job gets a fresh template of the same paper size, the saved
            // state is read into it and the shifts are applied again.
            const QByteArray snapshot = plat::WriteComponent(*job->TemplateSet);
            job->CommitTemplateFineAdjust();
            if (!job->TemplateValid()) {
                PrintServices().ShowInfo(QStringLiteral("Not a valid Templateset!"), QString(), windowTitle());
                job->MakeNewTemplate(job->PapermuWidth(), job->PapermuHeight());
                plat::ReadComponent(snapshot, *job->TemplateSet);
                ApplyFineTune(*job);
            }
        } else if (CurrentFineTune().Save() && !frmConfirm()->NeverAgain(QStringLiteral("GFTSavedOK"), true)) {
            PrintServices().ShowInfo(QStringLiteral("Adjustments saved for ") + job->QzPartNum(),
                                     QStringLiteral("Fine tune adjustments"), windowTitle());
        }
        frmConfirm()->ClearNeverAgain();
        if (PrintShellHooks().RedrawMain)
            PrintShellHooks().RedrawMain();
    } else if (job && FAdjustment.IsZero()) {
        CurrentFineTune().Delete();
    }
    SetModalResult(plat::mrOk);
}

void TfrmGraphicFineTune::actCancelExecute() { SetModalResult(plat::mrCancel); }

void TfrmGraphicFineTune::actPrintTestExecute()
{
    TJobSet* job = CurrentJob();
    if (!job)
        return;
    // The test page has to show the positions as they would be after Done, so the change is added
    // for the print and taken off again afterwards. FNudge itself stays, and the movers keep their
    // places.
    CurrentFineTune().Add(FNudge);
    ApplyFineTune(*job);
    if (PrintShellHooks().PrintTest)
        PrintShellHooks().PrintTest(this);
    // The print command may have replaced the job.
    CurrentFineTune().Sub(FNudge);
    // The job is asked for again instead of using the pointer from above, which may no longer be
    // valid.
    if (TJobSet* now = CurrentJob())
        ApplyFineTune(*now);
}

void TfrmGraphicFineTune::actClearExecute()
{
    // With no earlier adjustment there is only this visit's change to drop, so the user is not
    // asked.
    if (FAdjustment.IsZero()) {
        actResetExecute();
        return;
    }
    const int answer = ConfirmDialog(this,
                                     QStringLiteral("Clear all will reset all fine tune settings back to zero and put "
                                                    "print positions back to their starting positions. Click on chosen "
                                                    "button below."),
                                     QStringLiteral("Clear fine tune settings to zero?"), {mbYes, mbRetry, mbCancel},
                                     {QStringLiteral("Clear &All"), QStringLiteral("Clear all and re&print"),
                                      QStringLiteral("&Cancel")},
                                     mbYes, 1, QStringLiteral("Repositioning output"));
    if (answer != plat::mrYes && answer != plat::mrRetry)
        return;
    // Both copies are cleared together, so that the totals shown and the limits of later drags
    // start from zero. This takes effect at once and does not wait for Done.
    FAdjustment.Clear();
    CurrentFineTune().Clear();
    if (TJobSet* job = CurrentJob())
        ApplyFineTune(*job);
    for (QLineEdit* box : {edLeft, edTop, edWidth, edHeight})
        checkLimit(box, false);
    // Clears FNudge before the reprint, which would otherwise add it to the cleared fine tune and
    // print with a shift.
    actResetExecute();
    if (answer == plat::mrRetry)
        actPrintTestExecute();
}

void TfrmGraphicFineTune::actResetExecute()
{
    FNudge.Clear();
    FormResize();
    refreshButtons();
}

void TfrmGraphicFineTune::actZoomExecute()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
    FormResize();
}

bool TfrmGraphicFineTune::eventFilter(QObject* o, QEvent* e)
{
    if ((o == pnlBackG || o == pnlValues) && e->type() == QEvent::Resize) {
        // Resizes from building the window are ignored, since DoShow does the first layout itself.
        // False is returned so that the panel still handles its own event.
        if (isVisible())
            FormResize();
        return false;
    }
    if ((o == pnlToggle || o->parent() == pnlToggle) && e->type() == QEvent::MouseButtonPress) {
        ToggleInstructions();
        return true;
    }
    auto* mover = qobject_cast<QWidget*>(o);
    if (mover != pnlMoverTop && mover != pnlMoverBot)
        return TBaseForm::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
            mover->setFocus();
            // The position is converted to the parent's coordinates because the mover travels
            // under the pointer; in its own coordinates the distance would shrink with each move.
            StartDrag(mover, mover->mapToParent(m->position().toPoint()));
        }
        return true;
    }
    case QEvent::MouseMove:
        if (FMoving == mover)
            DragTo(mover->mapToParent(static_cast<QMouseEvent*>(e)->position().toPoint()));
        return true;
    case QEvent::MouseButtonRelease:
        // A release without a drag, such as one of another button, ends nothing but is still
        // swallowed.
        if (FMoving == mover)
            EndDrag(mover->mapToParent(static_cast<QMouseEvent*>(e)->position().toPoint()));
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Steps are in screen pixels, so what one is worth depends on the scale: with stock of
        // 100000 micrometres shown 140 pixels wide, one press is about 0.7 mm, and about 7 mm with
        // Shift.
        const int step = static_cast<QKeyEvent*>(e)->modifiers() & Qt::ShiftModifier ? 10 : 1;
        const QPoint d = key == Qt::Key_Left    ? QPoint(-step, 0)
                         : key == Qt::Key_Right ? QPoint(step, 0)
                         : key == Qt::Key_Up    ? QPoint(0, -step)
                         : key == Qt::Key_Down  ? QPoint(0, step)
                                                : QPoint();
        // Other keys are passed on, so that Return and Escape still reach the Done and Cancel
        // buttons while a mover has the focus.
        if (d.isNull())
            return false;
        MoveBy(mover, d.x(), d.y());
        return true;
    }
    default:
        return TBaseForm::eventFilter(o, e);
    }
}
