/*
 * Edits a template's identity and paper size; PaperMuWidth and PaperMuHeight hold the size, and
 * the boxes, the paper list and the orientation buttons show it. Typing runs sizeEdited, which
 * picks the matching paper row and orientation. An orientation click runs orientationClicked,
 * which swaps the sides if needed and ends in paperChanged, where a paper choice arrives directly.
 * As these handlers set one another's controls, Updating blocks the signals this would set off.
 * DoShow brings the controls into step, and CloseQuery checks the input before OK may close the
 * window.
 */
#include "editing/TempDetails.h"

#include "editing/EditingControls.h"
#include "foundation/ui/DialogButtons.h"
#include "editing/PrnOpts.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Thousandths of a millimetre: 210000 is 210 mm.
constexpr int32_t kA4W = 210000, kA4H = 297000, kLetterW = 215900, kLetterH = 279400;
// At most 900 mm wide and 1200 mm high. The limits belong to width and height, not to the short
// and long side, so a landscape page is held to 900 mm in width too.
constexpr int32_t kMaxWidth = 900000, kMaxHeight = 1200000;
// Row numbers of cboPaper; the order must match the addItem calls in rebuildPaperList.
enum { paperA4, paperLetter, paperCustom };

// True for the same sheet either way round, so 297000 x 210000 counts as A4 too.
bool samePair(int32_t w, int32_t h, int32_t a, int32_t b) { return (w == a && h == b) || (w == b && h == a); }

// Up to eight significant digits without trailing zeros, so 210000 reads "210" in millimetres.
QString unitsNumber(int32_t mu) { return QString::number(MuToUnits(mu), 'g', 8); }

} // namespace

// The setting replaces the built-in rows as a whole. If it cannot be read or is empty they are
// used, so there is always a last row for DoShow to fall back on.
QStringList TfrmTempDetails::KeyRows()
{
    QStringList rows;
    if (ReadRegStrings(0, QStringLiteral("settings"), QStringLiteral("TemplateKeys"), rows) && !rows.isEmpty())
        return rows;
    return {QStringLiteral("Quibrel Vextane - 0..65535"), QStringLiteral("Tormaque - 20000..29999"),
            QStringLiteral("Vandrel - 30000..39999"), QStringLiteral("Quessor - 40000..49999"),
            QStringLiteral("Other - 50000..59999")};
}

QString TfrmTempDetails::SizeText(int32_t a, int32_t b, bool portrait)
{
    // Sorting first makes the order of a and b irrelevant: 210000 and 297000 with portrait false
    // give "297 x 210 mm.".
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    const int32_t first = portrait ? lo : hi, second = portrait ? hi : lo;
    return unitsNumber(first) + QStringLiteral(" x ") + unitsNumber(second) + QLatin1Char(' ') + UnitsAbbreviation();
}

TfrmTempDetails::TfrmTempDetails(QWidget* owner) : TBaseForm(owner)
{
    Updating = true;
    setObjectName(QStringLiteral("frmTempDetails"));
    setWindowTitle(QStringLiteral("Template Details"));
    SaveInDesktop = false;
    auto* root = new QVBoxLayout(this);
    root->addWidget(NewDialogHeader(QStringLiteral("Enter Template Details")));

    auto* form = new QFormLayout;
    auto addRow = [form](const QString& caption, QWidget* w) {
        auto* l = new plat::Label(caption);
        l->SetFocusControl(w);
        form->addRow(l, w);
    };
    edApp = new QLineEdit;
    edTyp = new QLineEdit;
    edOrd = new QLineEdit;
    cboKey = new QComboBox;
    cboKey->addItems(KeyRows());
    // A combo box selects its first row by itself when it is filled. Going back to -1 lets DoShow
    // see that the caller has chosen no key.
    cboKey->setCurrentIndex(-1);
    cboKey->setContextMenuPolicy(Qt::NoContextMenu);
    edRemarks = new QLineEdit;
    edGuide = new QLineEdit;
    addRow(QStringLiteral("&Application:"), edApp);
    addRow(QStringLiteral("&Description:"), edTyp);
    addRow(QStringLiteral("Order Code:"), edOrd);
    addRow(QStringLiteral("&Key:"), cboKey);
    addRow(QStringLiteral("Remarks"), edRemarks);
    auto* guideRow = new QWidget;
    auto* gl = new QHBoxLayout(guideRow);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(edGuide, 1);
    gl->addWidget(new QLabel(QStringLiteral("(Thermal Only)")));
    auto* guideLabel = new plat::Label(QStringLiteral("Guide System:"));
    guideLabel->SetFocusControl(edGuide);
    form->addRow(guideLabel, guideRow);
    root->addLayout(form);

    auto* paper = new QGroupBox;
    auto* pg = new QGridLayout(paper);
    cboPaper = new QComboBox;
    auto* lblPaper = new plat::Label(QStringLiteral("&Size"));
    lblPaper->SetFocusControl(cboPaper);
    btnPortrait = new QRadioButton(QStringLiteral("Po&rtrait"));
    btnLandscape = new QRadioButton(QStringLiteral("&Landscape"));
    auto* orientation = new QButtonGroup(this);
    orientation->addButton(btnPortrait);
    orientation->addButton(btnLandscape);
    EditWidth = new QLineEdit;
    EditHeight = new QLineEdit;
    EditWidth->setContextMenuPolicy(Qt::NoContextMenu);
    EditHeight->setContextMenuPolicy(Qt::NoContextMenu);
    auto* lblW = new plat::Label(QStringLiteral("&Width"));
    lblW->SetFocusControl(EditWidth);
    auto* lblH = new plat::Label(QStringLiteral("&Height"));
    lblH->SetFocusControl(EditHeight);
    lblWidthUnits = new QLabel;
    lblHeightUnits = new QLabel;
    pg->addWidget(lblPaper, 0, 0);
    pg->addWidget(cboPaper, 0, 1, 1, 2);
    pg->addWidget(btnPortrait, 1, 1);
    pg->addWidget(btnLandscape, 1, 2);
    pg->addWidget(lblW, 2, 0);
    pg->addWidget(EditWidth, 2, 1);
    pg->addWidget(lblWidthUnits, 2, 2);
    pg->addWidget(lblH, 3, 0);
    pg->addWidget(EditHeight, 3, 1);
    pg->addWidget(lblHeightUnits, 3, 2);
    root->addWidget(paper);

    AddOkCancelRow(*root, nullptr, btnOK, btnCancel, EditingOkCancel(QStringLiteral("&OK")));

    // Must come before rebuildPaperList, whose captions depend on the orientation.
    btnPortrait->setChecked(true);
    rebuildPaperList();
    cboPaper->setCurrentIndex(paperA4);
    connect(EditWidth, &QLineEdit::textChanged, this, [this] { sizeEdited(); });
    connect(EditHeight, &QLineEdit::textChanged, this, [this] { sizeEdited(); });
    // clicked is not emitted by setChecked, so setting the buttons in code does not run the
    // handler. textChanged and currentIndexChanged do fire on changes made in code, hence the
    // Updating guard.
    connect(btnPortrait, &QRadioButton::clicked, this, [this] { orientationClicked(); });
    connect(btnLandscape, &QRadioButton::clicked, this, [this] { orientationClicked(); });
    connect(cboPaper, &QComboBox::currentIndexChanged, this, [this] { paperChanged(); });
    Updating = false;
}

// An empty box returns the stored value, so clearing a box to retype it does not set the size to
// 0.
int32_t TfrmTempDetails::boxValue(QLineEdit* box, int32_t stored) const
{
    const QString t = box->text().trimmed();
    return t.isEmpty() ? stored : UnitsToMu(DecimalTextToFloat(t));
}

// Clearing the list loses the current row, so it is saved and set again. Updating returns to its
// earlier value, not to false, because the constructor calls this while it is still set.
void TfrmTempDetails::rebuildPaperList()
{
    const bool was = Updating;
    Updating = true;
    const int row = cboPaper->currentIndex();
    const bool portrait = btnPortrait->isChecked();
    cboPaper->clear();
    cboPaper->addItem(QStringLiteral("A4 ") + SizeText(kA4W, kA4H, portrait));
    cboPaper->addItem(QStringLiteral("US Letter ") + SizeText(kLetterW, kLetterH, portrait));
    cboPaper->addItem(QStringLiteral("Custom"));
    cboPaper->setCurrentIndex(row);
    Updating = was;
}

void TfrmTempDetails::showSize()
{
    const bool was = Updating;
    // Without the guard the first setText would run sizeEdited while the height box still held the
    // old value, which would then overwrite PaperMuHeight.
    Updating = true;
    EditWidth->setText(unitsNumber(PaperMuWidth));
    EditHeight->setText(unitsNumber(PaperMuHeight));
    Updating = was;
}

void TfrmTempDetails::DoShow()
{
    lblWidthUnits->setText(UnitsName());
    lblHeightUnits->setText(UnitsName());
    // One negative side is enough to replace both by portrait A4. A zero passes here and is turned
    // down by CloseQuery.
    if (PaperMuWidth < 0 || PaperMuHeight < 0) {
        PaperMuWidth = kA4W;
        PaperMuHeight = kA4H;
    }
    PaperMuWidth = std::min(PaperMuWidth, kMaxWidth);
    PaperMuHeight = std::min(PaperMuHeight, kMaxHeight);
    Updating = true;
    showSize();
    (PaperMuHeight < PaperMuWidth ? btnLandscape : btnPortrait)->setChecked(true);
    Updating = false;
    // The order matters: sizeEdited finds the paper row for the size, then orientationClicked
    // rewrites the captions for the units and orientation now in force. A square page, set to
    // portrait above, turns to landscape in sizeEdited.
    sizeEdited();
    orientationClicked();
    if (cboKey->currentIndex() < 0)
        cboKey->setCurrentIndex(cboKey->count() - 1);
    TBaseForm::DoShow();
    edApp->setFocus();
}

// Leaves the two boxes alone, so the text being typed is not rewritten. In millimetres, 297 by 210
// selects the A4 row and landscape.
void TfrmTempDetails::sizeEdited()
{
    if (Updating)
        return;
    PaperMuWidth = boxValue(EditWidth, PaperMuWidth);
    PaperMuHeight = boxValue(EditHeight, PaperMuHeight);
    Updating = true;
    if (samePair(PaperMuWidth, PaperMuHeight, kA4W, kA4H))
        cboPaper->setCurrentIndex(paperA4);
    else if (samePair(PaperMuWidth, PaperMuHeight, kLetterW, kLetterH))
        cboPaper->setCurrentIndex(paperLetter);
    else
        cboPaper->setCurrentIndex(paperCustom);
    (PaperMuWidth < PaperMuHeight ? btnPortrait : btnLandscape)->setChecked(true);
    Updating = false;
}

void TfrmTempDetails::orientationClicked()
{
    if (Updating)
        return;
    PaperMuWidth = boxValue(EditWidth, PaperMuWidth);
    PaperMuHeight = boxValue(EditHeight, PaperMuHeight);
    rebuildPaperList();
    const bool portrait = btnPortrait->isChecked();
    // A custom 100 x 200 becomes 200 x 100 when landscape is clicked; equal sides are not swapped.
    if ((!portrait && PaperMuWidth < PaperMuHeight) || (portrait && PaperMuHeight < PaperMuWidth))
        std::swap(PaperMuWidth, PaperMuHeight);
    // Called directly, as rebuildPaperList suppresses the list's signal. A4 and Letter get their
    // exact sides again, and a custom size is shown as swapped above.
    paperChanged();
}

void TfrmTempDetails::paperChanged()
{
    if (Updating)
        return;
    Updating = true;
    const bool portrait = btnPortrait->isChecked();
    switch (cboPaper->currentIndex()) {
    case paperA4:
        PaperMuWidth = portrait ? kA4W : kA4H;
        PaperMuHeight = portrait ? kA4H : kA4W;
        break;
    case paperLetter:
        PaperMuWidth = portrait ? kLetterW : kLetterH;
        PaperMuHeight = portrait ? kLetterH : kLetterW;
        break;
    default:
        break;
    }
    showSize();
    Updating = false;
}

// A result other than mrOk closes without checks. Returning false keeps the window open with the
// entries as they are.
bool TfrmTempDetails::CloseQuery()
{
    if (GetModalResult() != plat::mrOk)
        return true;
    const int32_t w = boxValue(EditWidth, PaperMuWidth), h = boxValue(EditHeight, PaperMuHeight);
    const bool portrait = btnPortrait->isChecked();
    // The sides must agree with the chosen orientation; a square fits both.
    const bool fits = portrait ? h >= w : w >= h;
    if (w <= 0 || w > kMaxWidth || h <= 0 || h > kMaxHeight || !fits) {
        ShowInfo(QStringLiteral("Invalid page dimensions"), QStringLiteral("Template details"));
        return false;
    }
    // Stored before the text fields are checked, so the size stays even if a missing entry keeps
    // the window open.
    PaperMuWidth = w;
    PaperMuHeight = h;
    // Collected first so that one message names every gap, such as "Application, Order Code not
    // filled in".
    QStringList missing;
    if (edApp->text().isEmpty())
        missing << QStringLiteral("Application");
    if (edTyp->text().isEmpty())
        missing << QStringLiteral("Type");
    if (edOrd->text().isEmpty())
        missing << QStringLiteral("Order Code");
    if (cboKey->currentIndex() < 0)
        missing << QStringLiteral("Keying Code");
    if (!missing.isEmpty()) {
        ShowInfo(missing.join(QStringLiteral(", ")) + QStringLiteral(" not filled in"), QStringLiteral("Template details"));
        return false;
    }
    return true;
}
