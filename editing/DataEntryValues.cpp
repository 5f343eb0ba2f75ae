// The value commands of a wheel panel: sequences, repeated text, symbols,
// date stamps, pictures, text files and inserted text. Each works on the
// memo and the object value; the panel's AfterModify then has its build
// write them into the wheel.
#include "barcodes/FldObjData.h"
#include "barcodes/SymbolsClass.h"
#include "document/CNTSet.h"
#include "document/GraphicPool.h"
#include "editing/DataEntryClasses.h"
#include "editing/constants_builds.h"
#include "foundation/ui/frmPleaseWait2.h"
#include "editing/formSymbols.h"
#include "editing/frmDateFormat.h"
#include "editing/frmRepeat.h"
#include "editing/frmSequence.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "import/classSequencer.h"

#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextCursor>
#include <climits>
#include <memory>

namespace {

// Up to this many values a sequence is built without a wait window: 1000 shows none, 1001 does.
constexpr int64_t kQuietSequence = 1000;

// Runs the end of a command whatever way it leaves.
class TPanelUpdate {
public:
    explicit TPanelUpdate(TWheelPanel& p) : fPanel(p) { fPanel.BeginUpdate(); }
    ~TPanelUpdate() { fPanel.EndUpdate(); }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    TPanelUpdate(const TPanelUpdate&) = delete;
    TPanelUpdate& operator=(const TPanelUpdate&) = delete;

private:
    TWheelPanel& fPanel;
};

// adjustSize must come first, because the centring uses the dialog's final size. Over a window at
// x 100 that is 800 wide, a dialog 300 wide lands at 350. Without a window the dialog keeps its
// place.
void centreOver(QWidget& dialog, QWidget* over)
{
    if (!over)
        return;
    dialog.adjustSize();
    dialog.move(over->x() + (over->width() - dialog.width()) / 2, over->y() + (over->height() - dialog.height()) / 2);
}

bool positiveResult(int r)
{
    return r == plat::mrOk || r == plat::mrYes || r == plat::mrAll || r == plat::mrYesToAll || r == 13 /*continue*/;
}

} // namespace

int64_t TWheelPanel::LineCountForSequence() const { return fMemo ? fMemo->LineCount() : 0; }

// The dialog only gathers settings; ApplySequence generates the values. The first and last memo
// lines seed it only while the panel has no object value.
bool TWheelPanel::FillSequence()
{
    if (!fMemo)
        return false;
    TfrmSequence dlg(this);
    centreOver(dlg, window());
    const QStringList lines = fMemo->Lines();
    if (fObject.empty() && !lines.isEmpty())
        dlg.data->Seed(lines.first(), lines.last());
    dlg.TargetDataCount = int(lines.size());
    dlg.FillOption(true);
    // The dialog has one adding choice: offered while there is no object value.
    dlg.SetShowAddToStream(fObject.empty());
    dlg.SetShowCogged(true);
    if (dlg.ShowModal() != plat::mrOk)
        return false;
    return ApplySequence(*dlg.data, dlg.AddToStream());
}

// Checks the size the whole series would reach before any value is generated, then builds the
// complete list and hands it to the memo in one call. Returns false without a memo or when the
// estimate passes the 32-bit limit.
bool TWheelPanel::ApplySequence(TSeqData& data, bool add)
{
    if (!fMemo)
        return false;
    ClearObject();
    const QStringList lines = fMemo->Lines();
    int64_t seriesCount = 0;
    // If the counter cannot deliver a count, a huge one is assumed, so that for ordinary wheel
    // sizes the limit check below refuses the sequence.
    if (TCounter* c = FBuild->Counter(); c && !c->CounterCount64(seriesCount))
        seriesCount = INT64_MAX / 4;
    const int64_t range = std::max<int64_t>(1, data.Range());
    const int64_t own = std::max<int64_t>(1, myWheel ? myWheel->CogCount() : 0);
    // Dividing by this wheel's own count leaves the combinations of the other wheels. With a
    // series of 60 and 6 values here, others is 10, and a new range of 20 gives an estimate of
    // 200. The lower bound of 1 on own prevents a division by zero.
    const int64_t others = seriesCount / own;
    const int64_t estimate = (others > 0 && range > INT64_MAX / others ? INT64_MAX : others * range) +
                             (add ? int64_t(lines.size()) : 0);
    if (estimate > INT32_MAX || estimate < INT32_MIN) {
        ShowInfo(QStringLiteral("This sequence would cause\r\nthis ") + DataEntrySeriesWord() +
                 QStringLiteral(" output to exceed") + QStringLiteral("\r\n") + QStringLiteral("2147483647"));
        return false;
    }
    {
        // The inner block ends the update, and closes the wait window, before the hover text is
        // cleared and the change is announced.
        TPanelUpdate update(*this);
        std::unique_ptr<TfrmPleaseWait2> wait;
        if (range > kQuietSequence)
            wait = std::make_unique<TfrmPleaseWait2>(window(), QStringLiteral("Please wait...."),
                                                     QStringLiteral("Calculating sequence - Please wait"));
        QStringList values = add ? lines : QStringList();
        values.reserve(values.size() + qsizetype(range));
        for (int64_t i = 0; i < range; ++i)
            values << data.Iterate(i);
        if (wait)
            wait->SetAMessage(QStringLiteral("Adding data - Please wait"));
        fMemo->SetLines(values);
        fMemo->SetModified(true);
    }
    ClearHoverText();
    RaiseModify();
    return true;
}

// Writes the dialog's text Num times, either after the present lines or in place of them.
bool TWheelPanel::FillRepeat()
{
    if (!fMemo)
        return false;
    bool confirmed = false;
    {
        TfrmRepeat dlg(this);
        centreOver(dlg, window());
        // Adding is offered only when the memo has text to add to.
        dlg.pnlAdd->setEnabled(!fMemo->toPlainText().isEmpty());
        dlg.SetTargetDataCount(fMemo->LineCount());
        confirmed = positiveResult(dlg.ShowModal());
        if (confirmed) {
            TPanelUpdate update(*this);
            ClearObject();
            // With a memo holding X, text A and a count of 3, adding gives X, A, A, A; otherwise
            // the result is A, A, A.
            QStringList lines = dlg.Add() ? fMemo->Lines() : QStringList();
            for (int i = 0; i < dlg.Num(); ++i)
                lines << dlg.Text();
            fMemo->SetLines(lines);
            fMemo->SetModified(true);
        }
    }
    if (confirmed)
        ClearHoverText();
    // Raised whether or not the dialog was confirmed.
    RaiseModify();
    return confirmed;
}

// Has three outcomes: a cancelled dialog changes nothing and returns false, a chosen symbol
// replaces the panel's value, and any other result empties the panel.
bool TWheelPanel::PickSymbol(int mode)
{
    if (!fMemo)
        return false;
    TformSymbols dlg(this);
    dlg.SetMode(TButtonTag(mode));
    // The present symbol is preselected only if it belongs to the requested mode.
    dlg.SetSelected(fObject.sym && fObject.sym->SymType() == TButtonTag(mode) ? fObject.sym.get() : nullptr);
    const int r = dlg.ShowModal();
    if (r == plat::mrCancel || r == plat::mrNone)
        return false;
    {
        TPanelUpdate update(*this);
        ClearObject();
        if (r == plat::mrOk && dlg.Selected()) {
            const TSymObject* s = dlg.Selected();
            QFont f(s->Name(), s->Size());
            const TSymFontStyle st = s->GetStyle();
            f.setBold(st.bold);
            f.setItalic(st.italic);
            f.setUnderline(st.underline);
            f.setStrikeOut(st.strikeOut);
            // The memo takes on the symbol's own font, since the stored character shows the
            // intended picture only in that font.
            SetMemoFont(f);
            fMemo->setPlainText(QString(s->Symbol()));
            // The dialog is local to this call, so the panel keeps a clone and not the dialog's
            // pointer.
            fObject.sym = s->Clone();
            // The stored type is what the next call compares with its mode to preselect this
            // symbol.
            fObject.sym->SetSymType(TButtonTag(mode));
        } else {
            // "No Symbol": an empty panel in its own font.
            RestoreMemoFont();
            fMemo->clear();
        }
        fMemo->SetModified(true);
    }
    ClearHoverText();
    RaiseModify();
    UpdateButtons(FBuild->WheelCount(), FBuild->MaxWheels());
    return true;
}

// The new stamp is built from the dialog's choice and owned by fObject; the wheel is handed a
// plain pointer to it. A cancelled dialog leaves the panel unchanged.
void TWheelPanel::PickDateStamp()
{
    if (!fMemo)
        return;
    TfrmDateFormat* dlg = frmDateFormat();
    if (myWheel && myWheel->GetDatObj())
        dlg->SetSelected(myWheel->GetDatObj()->DateForm());
    if (dlg->ShowModal() != plat::mrOk)
        return;
    {
        TPanelUpdate update(*this);
        auto d = std::make_unique<TDateObject>();
        d->SetDateForm(dlg->GetSel());
        ClearObject();
        fObject.dat = std::move(d);
        if (myWheel)
            myWheel->SetDatObj(fObject.dat.get());
        ShowDateStampText();
        fMemo->SetModified(true);
    }
    ClearHoverText();
    RaiseModify();
}

// Returns a reference, so a caller can put another chooser in place of the file dialog. A chooser
// returns false on cancel and otherwise writes its choice to fileName; PickPicture also copes with
// an empty hook.
TWheelPanel::TPictureDialog& TWheelPanel::PictureDialogHook()
{
    static TPictureDialog hook = [](QWidget* owner, QString& fileName) {
        const QString chosen =
            QFileDialog::getOpenFileName(owner, QStringLiteral("Open"), fileName, TWheelPanel::PictureDialogFilter());
        if (chosen.isEmpty())
            return false;
        fileName = chosen;
        return true;
    };
    return hook;
}

QString TWheelPanel::PictureDialogFilter()
{
    return QStringLiteral("All pictures (*.bmp *.png *.jpg *.jpeg *.gif);;Bitmaps (*.bmp);;PNG pictures (*.png);;"
                          "JPEG pictures (*.jpg *.jpeg);;GIF pictures (*.gif)");
}

// The chooser starts from the wheel's present picture file, if there is one. SetPicture does the
// actual change.
bool TWheelPanel::PickPicture()
{
    // Pictures come with the BARCODE switch.
    if (!fMemo || !HasFeature(13))
        return false;
    QString name = myWheel && myWheel->GetImgObj() ? myWheel->GetImgObj()->FileName() : QString();
    if (!PictureDialogHook() || !PictureDialogHook()(this, name) || name.isEmpty())
        return false;
    return SetPicture(name);
}

// Takes the place of a symbol or date stamp. Unlike the text commands it sets no memo lines and
// calls UpdateWheel itself before announcing the change.
bool TWheelPanel::SetPicture(const QString& fileName)
{
    if (!fMemo || !HasFeature(13))
        return false;
    ClearHoverText();
    auto pic = std::make_unique<TPicObject>();
    pic->SetFileName(fileName);
    fObject.sym.reset();
    fObject.dat.reset();
    fObject.pic = std::move(pic);
    if (myWheel)
        myWheel->SetImgObj(fObject.pic.get());
    UpdateWheel();
    UpdateButtons(FBuild->WheelCount(), FBuild->MaxWheels());
    RaiseModify();
    return true;
}

void TWheelPanel::PictureClick()
{
    if (!ConfirmYesNo(QStringLiteral("Remove the image?"), QStringLiteral("Vuzer Ovodirod"), ApplicationTitle(), true))
        return;
    ClearObject();
    if (myWheel)
        myWheel->UnSetObject();
    UpdateButtons(FBuild->WheelCount(), FBuild->MaxWheels());
    if (fMemo)
        fMemo->show();
    RaiseModify();
}

// Appends the file's lines to those in the memo. A file that is absent or cannot be opened returns
// false before anything is changed.
bool TWheelPanel::LoadTextFile(const QString& fileName)
{
    if (!fMemo)
        return false;
    QFile f(fileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(f.readAll());
    // A byte order mark left in the decoded text would become part of the first value.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The pair has to come first in the pattern; otherwise a Windows line end would count as two
    // breaks and add an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    // "A", break, "B", break splits into A, B and an empty string; dropping that last one leaves
    // two lines. An empty file ends up with no lines at all.
    QStringList fileLines = text.split(breaks);
    // A final line break ends the last line.
    if (!fileLines.isEmpty() && fileLines.last().isEmpty())
        fileLines.removeLast();
    {
        TPanelUpdate update(*this);
        ClearObject();
        QStringList lines = fMemo->Lines();
        lines += fileLines;
        fMemo->SetLines(lines);
        fMemo->SetModified(true);
    }
    if (!fMemo->toPlainText().trimmed().isEmpty())
        ClearHoverText();
    RaiseModify();
    return true;
}

// Turns pasted text into plain lines: control characters become spaces, each line is trimmed, and
// empty lines at the end are dropped while those in between stay.
QStringList TWheelPanel::CleanInsertText(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList out;
    for (const QString& line : text.split(breaks)) {
        QString clean;
        for (QChar ch : line) {
            // Tabs fill up to the next even column: after "ab" a tab adds two spaces, after "abc"
            // just one.
            if (ch == QLatin1Char('\t'))
                clean += QString(2 - clean.size() % 2, QLatin1Char(' '));
            else if (ch.unicode() < 32)
                clean += QLatin1Char(' ');
            else
                clean += ch;
        }
        out << clean.trimmed();
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Replaces the selected text with the cleaned lines at the cursor. Text that cleans to nothing
// still removes the selection and announces a change.
void TWheelPanel::InsertText(const QString& text)
{
    if (!fMemo)
        return;
    QTextCursor c = fMemo->textCursor();
    c.removeSelectedText();
    ClearObject();
    const int at = c.position();
    const QStringList lines = CleanInsertText(text);
    {
        TPanelUpdate update(*this);
        QTextCursor put(fMemo->document());
        // The document's character count includes its closing paragraph mark, so the last valid
        // position is one less. The limit matters if the text became shorter than the remembered
        // position.
        put.setPosition(std::min(at, fMemo->document()->characterCount() - 1));
        // The final line break leaves the cursor at the start of the line after the inserted text.
        if (!lines.isEmpty())
            put.insertText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        fMemo->setTextCursor(put);
    }
    if (!lines.isEmpty())
        ClearHoverText();
    RaiseModify();
    if (AfterUpdateWheel)
        AfterUpdateWheel(this);
    fMemo->SetModified(true);
}
