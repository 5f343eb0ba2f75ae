/*
 * Runs the symbol dialog: a font list, a character grid and style controls all edit one owned
 * symbol, FSelected. Showing the form fills the list for the current Mode, makes a fresh symbol if
 * the stored one is of another type, and loads the controls from it. After that, ApplyChoices
 * copies the controls into the symbol and ShowSymbol copies the symbol back into the controls.
 * FDoSelect is raised while code changes the controls, so that their signals do not write half-set
 * values back. Set Mode and the selection before showing the form; hiding it empties the font list
 * but keeps the symbol for the caller.
 */
#include "editing/formSymbols.h"

#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/gdi/Font.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QRawFont>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

// The character grid: 16 characters a row up to the font's highest glyph.
class TSymbolGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Scans down from the last allowed character to the first one the font supports, then rounds
    // up to whole rows: a highest glyph of 255 gives 256 characters and 16 rows, 256 gives 257 and
    // 17 rows. A font that cannot be loaded gives no rows. The model reset drops the view's
    // current cell, so callers must select it again afterwards.
    void SetFont(const QFont& f)
    {
        beginResetModel();
        m_font = f;
        m_raw = QRawFont::fromFont(f);
        int highest = -1;
        if (m_raw.isValid())
            for (int ch = TformSymbols::LastCharacter; ch >= 0; --ch)
                if (m_raw.supportsCharacter(char32_t(ch))) {
                    highest = ch;
                    break;
                }
        const int characters = highest + 1;
        m_rows = characters / TformSymbols::GridColumns + (characters % TformSymbols::GridColumns ? 1 : 0);
        endResetModel();
    }
    const QFont& Font() const { return m_font; }
    QString Text(int row, int column) const
    {
        if (row < 0 || row >= m_rows || column < 0 || column >= TformSymbols::GridColumns)
            return {};
        // Row 4, column 1 is 4 * 16 + 1 = 65, the letter A. GridClick reads the chosen character
        // back through this same method.
        const int ch = row * TformSymbols::GridColumns + column;
        // Control characters draw nothing; a missing glyph leaves the cell empty.
        if (ch < 32 || !m_raw.supportsCharacter(char32_t(ch)))
            return {};
        return QString(QChar(char16_t(ch)));
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : TformSymbols::GridColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            return Text(index.row(), index.column());
        case Qt::FontRole:
            return m_font;
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        default:
            return {};
        }
    }

private:
    QFont m_font;
    QRawFont m_raw;
    // Set by SetFont alone; 0 until a font with at least one supported character is given.
    int m_rows = 0;
};

namespace {

const QString kSettings = QStringLiteral("settings");

// "Family [Foundry]" as the database names a face offered by two foundries.
QString familyOnly(const QString& family)
{
    const qsizetype at = family.indexOf(QLatin1String(" ["));
    // The name is cut only when the bracket closes at its very end and something stands before it;
    // otherwise it is returned whole.
    return at > 0 && family.endsWith(QLatin1Char(']')) ? family.left(at) : family;
}

// The size is passed separately because the grid draws at a fixed 14 points while the preview uses
// the symbol's own size. Qt rejects point sizes of 0 or less, hence the minimum of 1.
QFont symbolFont(const TSymObject& s, int points)
{
    QFont f(s.Name());
    f.setPointSize(std::max(1, points));
    f.setBold(s.Bold());
    f.setItalic(s.Italic());
    f.setUnderline(s.ULine());
    f.setStrikeOut(s.Strike());
    return f;
}

} // namespace

QString TformSymbols::ElectricalSymbolFontName()
{
    return ReadRegString(0, kSettings, QStringLiteral("ElectricalSymbolFontName"), QStringLiteral("Symbola"));
}

TformSymbols::TformSymbols(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("formSymbols"));
    setWindowTitle(QStringLiteral("Symbol selection"));
    SaveInDesktop = false;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 0);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    lbFonts = new QListWidget(this);
    lbFonts->setObjectName(QStringLiteral("lbFonts"));
    lbFonts->setFixedWidth(200);
    left->addWidget(lbFonts, 1);
    cbxSymFonts = new QCheckBox(QStringLiteral("&Symbol fonts only"), this);
    cbxSymFonts->setChecked(true);
    left->addWidget(cbxSymFonts);
    cbxEsymOnly = new QCheckBox(QStringLiteral("&Electrical symbols"), this);
    left->addWidget(cbxEsymOnly);
    body->addLayout(left);

    FGrid = new TSymbolGridModel(this);
    gridChars = new QTableView(this);
    gridChars->setObjectName(QStringLiteral("gridChars"));
    gridChars->setModel(FGrid);
    gridChars->horizontalHeader()->hide();
    gridChars->verticalHeader()->hide();
    gridChars->horizontalHeader()->setMinimumSectionSize(20);
    gridChars->verticalHeader()->setMinimumSectionSize(20);
    gridChars->horizontalHeader()->setDefaultSectionSize(20);
    gridChars->verticalHeader()->setDefaultSectionSize(20);
    gridChars->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridChars->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridChars->setSelectionMode(QAbstractItemView::SingleSelection);
    gridChars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridChars->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridChars->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Sixteen cells of 20 pixels each way, plus 4 for the frame. The vertical scroll bar is always
    // shown, so its width can be counted in and no column is ever covered.
    gridChars->setFixedSize(GridColumns * 20 + gridChars->verticalScrollBar()->sizeHint().width() + 4, 16 * 20 + 4);
    body->addWidget(gridChars);

    auto* right = new QVBoxLayout;
    pnlChar = new QLabel(this);
    pnlChar->setObjectName(QStringLiteral("pnlChar"));
    pnlChar->setTextFormat(Qt::PlainText);
    pnlChar->setFixedSize(120, 120);
    pnlChar->setAlignment(Qt::AlignCenter);
    pnlChar->setAutoFillBackground(true);
    pnlChar->setFrameShape(QFrame::Box);
    {
        QPalette p = pnlChar->palette();
        p.setColor(QPalette::Window, plat::ToQColor(plat::clWindow));
        pnlChar->setPalette(p);
    }
    right->addWidget(pnlChar);
    cboSize = new QComboBox(this);
    cboSize->setObjectName(QStringLiteral("cboSize"));
    for (int s : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 36, 42, 48, 56, 64, 72, 80})
        cboSize->addItem(QString::number(s));
    cboSize->setCurrentText(QStringLiteral("12"));
    auto* lblSize = new QLabel(QStringLiteral("Si&ze:"), this);
    lblSize->setBuddy(cboSize);
    auto* size = new QHBoxLayout;
    size->addWidget(lblSize);
    size->addWidget(cboSize, 1);
    right->addLayout(size);
    cbxBold = new QCheckBox(QStringLiteral("&Bold"), this);
    cbxItalic = new QCheckBox(QStringLiteral("&Italic"), this);
    cbxUnderline = new QCheckBox(QStringLiteral("&Underline"), this);
    cbxStrikeout = new QCheckBox(QStringLiteral("Stri&keout"), this);
    for (QCheckBox* c : {cbxBold, cbxItalic, cbxUnderline, cbxStrikeout})
        right->addWidget(c);
    right->addStretch();
    body->addLayout(right);

    pnlButtons = new plat::Panel(this);
    pnlButtons->setFixedHeight(46);
    auto button = [this](const QString& text, int image, plat::ModalResult r) {
        auto* b = new plat::Button(text, pnlButtons);
        b->setGeometry(0, 8, 110, 30);
        b->SetModalResult(r);
        TBtnImageChanger::SetButtonGlyph(b, image);
        return b;
    };
    btnOK = button(QStringLiteral("&OK"), 34, plat::mrOk);
    btnOK->setDefault(true);
    btnNoSymbol = button(QStringLiteral("&No Symbol"), 75, plat::mrRetry);
    btnCancel = button(QStringLiteral("&Cancel"), 29, plat::mrCancel);
    btnCancel->SetCancel(true);
    btnOK->move(0, 8);
    btnNoSymbol->move(120, 8);
    btnCancel->move(240, 8);
    root->addWidget(pnlButtons);

    // The signals are connected only after the controls have their starting values, so building
    // the form runs none of these handlers.
    connect(lbFonts, &QListWidget::currentRowChanged, this, [this] { ApplyChoices(); });
    for (QCheckBox* c : {cbxBold, cbxItalic, cbxUnderline, cbxStrikeout})
        connect(c, &QCheckBox::toggled, this, [this] { ApplyChoices(); });
    connect(cboSize, &QComboBox::currentIndexChanged, this, [this] { ApplyChoices(); });
    connect(cbxSymFonts, &QCheckBox::toggled, this, [this] {
        // FillFontList may clear this box itself; without the guard that would start a second fill
        // inside the first.
        if (FDoSelect)
            return;
        FillFontList();
        ShowSymbol();
    });
    // The clicked signal comes from the user and not from setChecked, so setting the box in code
    // cannot switch the mode.
    connect(cbxEsymOnly, &QCheckBox::clicked, this, [this] {
        Mode = cbxEsymOnly->isChecked() ? tagEsy : tagSym;
        RefreshForm();
    });
    connect(gridChars, &QTableView::clicked, this,
            [this](const QModelIndex& index) { GridClick(index.row(), index.column()); });
}

TformSymbols::~TformSymbols() = default;

// Takes its own copy, so the caller's object is neither kept nor changed. While the form is hidden
// the font list is empty and only the size can be selected here; ShowSymbol finds the font once
// the list is filled.
void TformSymbols::SetSelected(const TSymObject* Value)
{
    FSelected = Value ? Value->Clone() : nullptr;
    if (!FSelected)
        return;
    // Without the guard, selecting the row would run ApplyChoices, which would overwrite the new
    // symbol with the old style and size still in the controls.
    FDoSelect = true;
    for (int i = 0; i < lbFonts->count(); ++i)
        if (FFontTypes[size_t(i)]->Name() == FSelected->Name())
            lbFonts->setCurrentRow(i);
    const int size = cboSize->findText(QString::number(FSelected->Size()));
    if (size >= 0)
        cboSize->setCurrentIndex(size);
    FDoSelect = false;
}

const TFontType* TformSymbols::FontOfLine(int row) const
{
    return row >= 0 && size_t(row) < FFontTypes.size() ? FFontTypes[size_t(row)].get() : nullptr;
}

int TformSymbols::GridRows() const
{
    return FGrid->rowCount();
}

QString TformSymbols::CellText(int row, int column) const
{
    return FGrid->Text(row, column);
}

void TformSymbols::DoShow()
{
    {
        QSignalBlocker block(cbxEsymOnly);
        cbxEsymOnly->setChecked(Mode == tagEsy);
    }
    // A form opened in electrical mode offers no way out of it. If the user ticks the box later it
    // stays visible, because only this method hides it, and so it can be unticked again.
    cbxEsymOnly->setVisible(Mode != tagEsy);
    TBaseForm::DoShow();
    RefreshForm();
}

// Rebuilds the form for the current Mode, on showing and when the user switches mode. The order
// matters: the list must be filled before ShowSymbol can find the font in it, and the symbol must
// exist before ApplyChoices can write to it.
void TformSymbols::RefreshForm()
{
    FGrid->SetFont(FGrid->Font());
    FillFontList();
    cbxSymFonts->setVisible(Mode != tagEsy);
    // A symbol of the other type is dropped, not converted; one of the right type is kept with its
    // character and style.
    if (!FSelected || FSelected->SymType() != Mode) {
        if (Mode == tagEsy)
            FSelected = std::make_unique<TSymObject>(ElectricalSymbolFontName());
        else
            FSelected = std::make_unique<TSymObject>();
        FSelected->SetSymType(Mode);
    }
    ShowSymbol();
    // Its change refills the list.
    cbxSymFonts->setChecked(!cbxSymFonts->isHidden()
                            && TextToBool(ReadRegString(0, kSettings, QStringLiteral("SymSymOnly"),
                                                        QStringLiteral("True"))));
    // Copies the selected list line into the symbol, so a symbol whose font is not listed takes
    // the font of the first line.
    ApplyChoices();
    // Undoes the disabling done in hideEvent.
    for (plat::Button* b : {btnOK, btnCancel, btnNoSymbol})
        b->setEnabled(true);
    SpaceActionButtonsInPanel(pnlButtons);
}

// Rebuilds lbFonts and FFontTypes together. The two must stay in step, line for line, because a
// row number is used as the index into both.
void TformSymbols::FillFontList()
{
    // The earlier guard value is put back at the end, so a caller that already holds the guard
    // keeps it.
    const bool was = FDoSelect;
    FDoSelect = true;
    lbFonts->clear();
    FFontTypes.clear();
    // The electrical font need not belong to the symbol fonts, so in this mode it is looked for
    // among all families.
    if (Mode == tagEsy)
        cbxSymFonts->setChecked(false);
    const bool symbolOnly = cbxSymFonts->isChecked();
    const QString electrical = ElectricalSymbolFontName();
    QSet<QString> symbolFaces;
    for (const QString& f : QFontDatabase::families(QFontDatabase::Symbol))
        symbolFaces.insert(familyOnly(f));
    QSet<QString> listed;
    for (const QString& family : QFontDatabase::families(symbolOnly ? QFontDatabase::Symbol : QFontDatabase::Any)) {
        const QString face = familyOnly(family);
        // A face offered by two foundries appears once. The scalable test needs the full family
        // name, foundry included.
        if (listed.contains(face) || !QFontDatabase::isScalable(family))
            continue;
        const int charset = symbolFaces.contains(face) ? SymbolCharset : 0;
        if (symbolOnly && charset != SymbolCharset)
            continue;
        const bool isElectrical = face.compare(electrical, Qt::CaseInsensitive) == 0;
        // Electrical mode lets through only the electrical font, and symbol mode everything except
        // it.
        if ((Mode == tagEsy) != isElectrical)
            continue;
        listed.insert(face);
        auto type = std::make_unique<TFontType>();
        type->SetName(face);
        type->SetCharset(charset);
        lbFonts->addItem(face);
        FFontTypes.push_back(std::move(type));
    }
    if (lbFonts->count() > 0)
        lbFonts->setCurrentRow(0);
    FDoSelect = was;
}

// Moves the controls' state into the symbol and then shows the result. It does nothing while code
// is setting the controls, and with no font line selected the symbol stays as it was.
void TformSymbols::ApplyChoices()
{
    if (FDoSelect || !FSelected)
        return;
    const TFontType* type = FontOfLine(lbFonts->currentRow());
    if (!type)
        return;
    FSelected->SetName(type->Name());
    FSelected->SetCharset(type->Charset());
    FSelected->SetBold(cbxBold->isChecked());
    FSelected->SetItalic(cbxItalic->isChecked());
    FSelected->SetULine(cbxUnderline->isChecked());
    FSelected->SetStrike(cbxStrikeout->isChecked());
    if (cboSize->currentIndex() >= 0)
        FSelected->SetSize(cboSize->currentText().toInt());
    ShowSymbol();
}

// Loads the list, grid, preview and style controls from the symbol. The guard stops the signals
// raised here from calling ApplyChoices, which would call this method again.
void TformSymbols::ShowSymbol()
{
    if (!FSelected)
        return;
    FDoSelect = true;
    // The first line is the fallback; the loop below replaces it when a line matches in both
    // character set and name.
    if (lbFonts->count() > 0)
        lbFonts->setCurrentRow(0);
    for (int i = 0; i < lbFonts->count(); ++i)
        if (FFontTypes[size_t(i)]->Charset() == FSelected->Charset() && FFontTypes[size_t(i)]->Name() == FSelected->Name())
            lbFonts->setCurrentRow(i);
    FGrid->SetFont(symbolFont(*FSelected, 14));
    cbxBold->setChecked(FSelected->Bold());
    cbxItalic->setChecked(FSelected->Italic());
    cbxUnderline->setChecked(FSelected->ULine());
    cbxStrikeout->setChecked(FSelected->Strike());
    const int ch = FSelected->Symbol().unicode();
    // Character 937 goes to row 58, column 9, since 58 * 16 + 9 = 937. A character beyond the
    // font's last row gives an invalid index, which leaves no current cell. This must follow
    // SetFont, whose reset clears the selection.
    gridChars->setCurrentIndex(FGrid->index(ch / GridColumns, ch % GridColumns));
    pnlChar->setFont(symbolFont(*FSelected, FSelected->Size()));
    pnlChar->setText(QString(FSelected->Symbol()));
    const int size = cboSize->findText(QString::number(FSelected->Size()));
    // A size that the box does not offer, such as 13, leaves its current entry alone.
    if (size >= 0)
        cboSize->setCurrentIndex(size);
    // The guard is switched off rather than restored, so call this method only when the guard is
    // not held.
    FDoSelect = false;
}

void TformSymbols::GridClick(int row, int column)
{
    const QString text = CellText(row, column);
    pnlChar->setText(text);
    // An empty cell blanks the preview but leaves the stored symbol unchanged. Grid characters end
    // at 16383, so each fits in one QChar and text[0] is the whole character.
    if (!text.isEmpty() && FSelected)
        FSelected->SetSymbol(text[0]);
}

void TformSymbols::hideEvent(QHideEvent* e)
{
    // Spontaneous hides come from the window system, such as minimising, and must leave the list
    // and buttons usable.
    if (!e->spontaneous()) {
        for (plat::Button* b : {btnOK, btnCancel, btnNoSymbol})
            b->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // In electrical mode the box is hidden and cleared by code, so its state is not the user's
        // choice and is not saved. isHidden tests the box's own flag; isVisible would be false
        // here in either mode, because the form itself is hidden.
        if (!cbxSymFonts->isHidden())
            WriteRegString(0, kSettings, QStringLiteral("SymSymOnly"), BoolToText(cbxSymFonts->isChecked()));
        // Clearing the list changes its current row, and the guard keeps that from reaching the
        // symbol.
        FDoSelect = true;
        lbFonts->clear();
        FFontTypes.clear();
        FDoSelect = false;
        QApplication::restoreOverrideCursor();
    }
    TBaseForm::hideEvent(e);
}
