/*
 * Offers a searchable list of GS1 application identifiers from which one code is picked, and a
 * plain dialog that shows a list of strings. The identifiers are copied into the record table
 * tblGS1 once; a search only sets a filter on that table, and refreshGrid then copies the records
 * that pass into the grid. The grid is thus a snapshot and must be refilled after each filter
 * change. Every choice, by click or by search, ends in chooseCode, which keeps fAI, the OK button
 * and the instructions in agreement.
 */
#include "import/ui/frmGS1Lookup1.h"

#include "barcodes/classGS1ApplicationIdentifiers.h"
#include "foundation/ui/Confirm.h"
#include "import/ui/CSVImportGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>
#include <QVBoxLayout>

void CreateGS1TableFields(TRecordTable& table)
{
    table.AddField("fldAI", "AI", "AI Code", rfkString, 10);
    table.AddField("fldDescription", "Description", "Description", rfkString, 255);
    table.AddField("fldNote", "Note", "Note", rfkString, 255);
    table.AddField("fldLength", "Length", "Length", rfkString);
}

// For example 1 and 20 give "1-20", 18 and 18 give "18", and 0 and 30 give "30".
QString GS1LengthText(int aMinLength, int aMaxLength)
{
    if (aMinLength != aMaxLength && aMinLength != 0) return QStringLiteral("%1-%2").arg(aMinLength).arg(aMaxLength);
    return QString::number(aMaxLength);
}

void FillGS1Table(TRecordTable& table)
{
    if (table.FieldCount() == 0) CreateGS1TableFields(table);
    const auto ais = TGS1Lookup::Table();
    int id = 0;
    // The values follow the field order of CreateGS1TableFields; search relies on it too, reading
    // the AI as view 0 and the description as view 1.
    for (const TGS1ApplicationIdentifier& a : *ais)
        table.Append(id++, {a.AI, a.Description, a.Notes, GS1LengthText(a.MinLength, a.MaxLength)});
}

// Rebuilds the grid from the records the table currently steps through, then puts the table back
// on its bookmarked record. Field selection, header, rows and widths are done in that order, since
// aFields maps each grid column to its field in all later steps.
void FillGridFromDataSet(TRecordTable& table, plat::StringGrid& grid, int flags, std::vector<TRecordField*>& aFields,
                         const std::function<void(const QString&)>& progress, int maxRows, int measureRows,
                         TGridFillLimits limits)
{
    grid.BeginUpdate();
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    const int records = table.RecordCount();
    // At least one data row is kept, so the header is never the only row. With 20 records, maxRows
    // 50 gives 20 data rows, maxRows 5 gives 5 and maxRows 0 gives 20; with no records one blank
    // row remains.
    const int dataRows = std::max(1, maxRows > 0 ? std::min(maxRows, records) : records);
    grid.SetRowCount(1 + dataRows);
    aFields.clear();
    for (int i = 0; i < table.FieldCount(); ++i) {
        TRecordField& f = table.Field(i);
        // Hidden fields and key fields are each left out unless their own flag asks for them; a
        // hidden key field needs both flags.
        if ((f.Visible || (flags & gffInvisibleFields)) && (!f.InKey || (flags & gffKeyFields))) aFields.push_back(&f);
    }
    // With no field to show, one empty column still remains.
    grid.SetColCount(std::max<int>(1, int(aFields.size())));
    grid.SetFixedRows(1);
    grid.Clear();
    std::vector<int> widths(aFields.size(), limits.MinColWidth);
    for (size_t c = 0; c < aFields.size(); ++c) {
        grid.SetCell(int(c), 0, aFields[c]->DisplayLabel);
        if (flags & gffFieldObjects) grid.SetObject(int(c), 0, aFields[c]);
        if (flags & gffFitWidths) widths[c] = std::max(grid.TextWidth(aFields[c]->DisplayLabel), limits.MinColWidth);
    }
    const int mark = table.Bookmark();
    table.First();
    // The end of the table is tested as well as the row count, because an empty table still has
    // dataRows 1.
    for (int row = 1; row <= dataRows && !table.Eof() && table.HasCurrent(); ++row, table.Next()) {
        for (size_t c = 0; c < aFields.size(); ++c) {
            const QString t = table.FieldDisplayText(*aFields[c]);
            grid.SetCell(int(c), row, t);
            // Measuring stops after measureRows rows to save time on long tables, so a longer text
            // further down does not widen its column.
            if ((flags & gffFitWidths) && row <= measureRows) widths[c] = std::max(widths[c], grid.TextWidth(t));
        }
        // The number counts the header as row 1, so the first record reports row 2.
        if (progress) progress(QStringLiteral("Adding grid row %1").arg(row + 1));
    }
    if (mark >= 0) table.GotoBookmark(mark);
    // The limits are tested before the 16 pixels of padding are added. With limits 45 and 275, a
    // measured 100 is set as 116, while a measured 400 is over the maximum and that column's width
    // is not set here.
    if (flags & gffFitWidths)
        for (size_t c = 0; c < aFields.size(); ++c)
            if (widths[c] >= limits.MinColWidth && (limits.MaxColWidth == 0 || widths[c] <= limits.MaxColWidth))
                grid.SetColWidth(int(c), widths[c] + 16);
    grid.EndUpdate();
}

// ---------------------------------------------------------------------------

TfrmGS1Lookup::TfrmGS1Lookup(QWidget* AOwner) : TBaseForm(AOwner)
{
    setWindowTitle(QStringLiteral("GS1 Application Identifier Lookup"));
    resize(720, 520);
    auto* v = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("GS1 Application Identifier Lookup"), this);
    QFont hf = header->font();
    hf.setPointSize(hf.pointSize() + 3);
    hf.setBold(true);
    header->setFont(hf);
    v->addWidget(header);
    auto* sr = new QHBoxLayout;
    txtSearch = new QLineEdit(this);
    txtSearch->setPlaceholderText(QStringLiteral("Search"));
    txtSearch->installEventFilter(this);
    btnClearSearch = new QPushButton(QStringLiteral("Clear Search"), this);
    // Without this a push button in a dialog can become the default on focus and take Enter from
    // btnOK.
    btnClearSearch->setAutoDefault(false);
    sr->addWidget(txtSearch, 1);
    sr->addWidget(btnClearSearch);
    v->addLayout(sr);
    lblInstructions = new QLabel(this);
    lblInstructions->setWordWrap(true);
    v->addWidget(lblInstructions);
    gridGS1 = new TCSVImportGrid(this);
    gridGS1->StretchCol = 1;
    gridGS1->setSelectionMode(QAbstractItemView::SingleSelection);
    gridGS1->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(gridGS1, 1);
    auto* foot = new QHBoxLayout;
    lblFooter = new QLabel(QStringLiteral("GS1 AI Code Lookup"), this);
    btnOK = new plat::Button(QStringLiteral("Enter Code"), this);
    btnOK->SetModalResult(plat::mrOk);
    btnOK->setDefault(true);
    btnCancel = new plat::Button(QStringLiteral("Cancel"), this);
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    btnCancel->setAutoDefault(false);
    foot->addWidget(lblFooter, 1);
    foot->addWidget(btnOK);
    foot->addWidget(btnCancel);
    v->addLayout(foot);
    lblInstructions->setText(
        QStringLiteral("Enter search criteria to lookup a GS1 AI Code. Press \"%1\" to accept.").arg("Enter code"));

    QObject::connect(btnClearSearch, &QPushButton::clicked, this, [this] { clearSearch(); });
    QObject::connect(gridGS1, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // Row 0 holds the labels and cannot be chosen.
        if (i.row() < 1) return;
        // Column 0 is the fixed one, so a click there moves the current cell to column 1 of the
        // same row.
        if (i.column() == 0 && gridGS1->ColCount() > 1)
            gridGS1->setCurrentIndex(gridGS1->model()->index(i.row(), 1));
        chooseRow(i.row());
    });
    QObject::connect(gridGS1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.row() < 1) return;
        chooseRow(i.row());
        SetModalResult(plat::mrOk);
    });
    // The list must be loaded before FillGS1Table reads it, and the table filled before the grid
    // is. The final chooseCode with no code keeps btnOK disabled until a row is chosen.
    TGS1Lookup::EnsureLoaded();
    FillGS1Table(tblGS1);
    tblGS1.First();
    refreshGrid();
    chooseCode(QString());
}

void TfrmGS1Lookup::showEvent(QShowEvent* e)
{
    TBaseForm::showEvent(e);
    txtSearch->setFocus();
}

QString TfrmGS1Lookup::SearchString() const { return txtSearch->text(); }

// Text set from code sends no key event, so the search is started here; key 0 filters and chooses
// a row without closing the dialog.
void TfrmGS1Lookup::SetSearchString(const QString& v)
{
    txtSearch->setText(v);
    search(0);
}

bool TfrmGS1Lookup::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtSearch && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter searches and accepts in one go; the default button must not
        // take the press before the search has chosen its row.
        if (enter && e->type() == QEvent::KeyPress) {
            search(13);
            return true;
        }
        // Searching waits for the release because the filter sees a press before the edit has
        // taken it in; the text would still lack the new character. Enter is excluded, as its
        // press has already searched. Keys such as the arrows give no printable text and leave the
        // choice alone.
        if (e->type() == QEvent::KeyRelease && !enter) {
            const QString t = k->text();
            const bool printable = !t.isEmpty() && t.at(0).unicode() > 31;
            if (printable || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) search(8);
        }
    }
    return TBaseForm::eventFilter(o, e);
}

// Describes the same test that search applies. For the words 01 and date it gives (AI Code like
// "01*" or Description like "*01*") and (AI Code like "date*" or Description like "*date*").
QString TfrmGS1Lookup::FilterText() const
{
    QStringList parts;
    for (const QString& w : m_words)
        parts << QStringLiteral("(AI Code like \"%1*\" or Description like \"*%1*\")").arg(w);
    return parts.join(QStringLiteral(" and "));
}

// Splits the text at blanks, commas and full stops, then keeps the records in which every word
// either begins the AI or occurs in the description, ignoring case. So "31 weight" finds AIs that
// begin with 31 and have weight in their description. A key of 13 or 10 also accepts the dialog.
void TfrmGS1Lookup::search(int key)
{
    static const QRegularExpression splitter(QStringLiteral("[ ,.]"));
    m_words = txtSearch->text().split(splitter, Qt::SkipEmptyParts);
    // The filter captures its own copy, as it stays in the table after this method returns while
    // m_words changes with the next search.
    const QStringList words = m_words;
    tblGS1.SetFilter([words](const TRecord& r) {
        for (const QString& w : words)
            if (!r.View(0).startsWith(w, Qt::CaseInsensitive) && !r.View(1).contains(w, Qt::CaseInsensitive))
                return false;
        return true;
    });
    lblFooter->setText(FilterText());
    tblGS1.SetFiltered(!m_words.isEmpty());
    refreshGrid();
    if (!txtSearch->text().isEmpty()) {
        gridGS1->setCurrentIndex(gridGS1->model()->index(1, std::min(1, gridGS1->ColCount() - 1)));
        // Takes the first hit. If nothing matched, row 1 is the blank row, so the code becomes
        // empty and btnOK is disabled. The row is chosen before the modal result is set, so that
        // AI() already returns its code when the dialog closes.
        chooseRow(1);
        if (key == 13 || key == 10) SetModalResult(plat::mrOk);
    }
}

void TfrmGS1Lookup::refreshGrid()
{
    std::vector<TRecordField*> fields;
    // Widths are measured on the first 100 rows.
    FillGridFromDataSet(tblGS1, *gridGS1, gffFitWidths, fields, nullptr, 0, 100, {45, 275});
    // The fill leaves no fixed column, so the AI column has to be fixed again after each one.
    gridGS1->SetFixedCols(std::min(1, gridGS1->ColCount()));
    gridGS1->Stretch();
}

void TfrmGS1Lookup::chooseRow(int row)
{
    // The header row and rows outside the grid count as no choice.
    chooseCode(row >= 1 && row < gridGS1->RowCount() ? gridGS1->Cell(0, row) : QString());
}

void TfrmGS1Lookup::chooseCode(const QString& code)
{
    fAI = code;
    btnOK->setText(code.isEmpty() ? QStringLiteral("Enter code") : QStringLiteral("Enter code `%1`").arg(code));
    btnOK->setEnabled(!code.isEmpty());
    // A code already in use only brings a warning; it can still be entered.
    if (!code.isEmpty() && fusedCodes.contains(code))
        lblInstructions->setText(QStringLiteral("Warning: %1 is already used within the GS1 dataset").arg(code));
    else
        lblInstructions->setText(
            QStringLiteral("Enter search criteria to lookup a GS1 AI Code. Press \"%1\" to accept.").arg(btnOK->text()));
}

// Clearing the edit sends no key event, so the words, filter and footer are reset here. The filter
// must be off before the grid is refilled, or the old hits would stay on show.
void TfrmGS1Lookup::clearSearch()
{
    txtSearch->clear();
    m_words.clear();
    tblGS1.SetFiltered(false);
    lblFooter->clear();
    refreshGrid();
    chooseCode(QString());
}

// ---------------------------------------------------------------------------

TdlgStringsDisplay::TdlgStringsDisplay(QWidget* AOwner, const QStringList& aStrings, const QString& aHeader,
                                       const QString& aTitle)
    : plat::Form(AOwner), fStrings(aStrings)
{
    setWindowTitle(aTitle.isEmpty() ? ApplicationTitle() : aTitle);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(640, 420);
    auto* v = new QVBoxLayout(this);
    lblHeader = new QLabel(aHeader.isEmpty() ? QStringLiteral("Displaying %1 items").arg(aStrings.size()) : aHeader, this);
    QFont hf = lblHeader->font();
    hf.setBold(true);
    lblHeader->setFont(hf);
    v->addWidget(lblHeader);
    lbStrings = new QListView(this);
    // The list view owns the model, which is freed along with it.
    lbStrings->setModel(new QStringListModel(fStrings, lbStrings));
    lbStrings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Spares the view from measuring every item, which matters for long lists.
    lbStrings->setUniformItemSizes(true);
    lbStrings->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    v->addWidget(lbStrings, 1);
    auto* foot = new QHBoxLayout;
    btnCopy = new plat::Button(QStringLiteral("Copy to Clipboard"), this);
    btnCopy->setAutoDefault(false);
    btnCopy->setMinimumWidth(btnCopy->fontMetrics().horizontalAdvance(btnCopy->text()) + 32);
    btnClose = new plat::Button(QStringLiteral("Close"), this);
    btnClose->SetModalResult(plat::mrOk);
    btnClose->setDefault(true);
    foot->addStretch(1);
    foot->addWidget(btnCopy);
    foot->addWidget(btnClose);
    v->addLayout(foot);
    QObject::connect(btnCopy, &QPushButton::clicked, this, [this] { CopyToClipboard(); });
    if (!fStrings.isEmpty()) lbStrings->setCurrentIndex(lbStrings->model()->index(0, 0));
}

void TdlgStringsDisplay::CopyToClipboard()
{
    QString all;
    // Every string gets a line end, the last one too: "a" and "b" are copied as two complete
    // lines.
    for (const QString& s : fStrings) all += s + u'\n';
    QApplication::clipboard()->setText(all);
    ShowInfo(QStringLiteral("%1 lines of text copied to clipboard").arg(fStrings.size()));
}

// Returns only when the user has closed the dialog.
void DisplayStrings(QWidget* AOwner, const QStringList& aStrings, const QString& aHeader, const QString& aTitle)
{
    TdlgStringsDisplay dlg(AOwner, aStrings, aHeader, aTitle);
    dlg.ShowModal();
}
