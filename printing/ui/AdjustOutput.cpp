/*
 * Lets the user fine-tune margins and stretch in millimetres or inches. Nudge holds the working
 * values and Adjustment the accepted ones, both in micrometres; the unit affects only the text in
 * the edits. Typed text or a step is checked by Validate, stored in Nudge and written back by
 * RefreshEdits, so a refused entry reverts to the last good value. Save copies Nudge to
 * Adjustment, and Cancel copies it the other way. Rows are numbered 1 to 4 throughout, for left,
 * top, horizontal and vertical.
 */
#include "printing/ui/AdjustOutput.h"

#include "foundation/ui/Confirm.h"
#include "printing/PrintShellHooks.h"
#include "printing/options/PrintServices.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Any tag other than 1 to 3 ends at Height, so callers must keep to 1 to 4 themselves.
int32_t& TAdjustValues::at(int tag)
{
    switch (tag) {
    case 1: return Left;
    case 2: return Top;
    case 3: return Width;
    default: return Height;
    }
}

// Casting const away does no harm to the object: the shared lookup only reads, and the result is
// returned by value.
int32_t TAdjustValues::at(int tag) const { return const_cast<TAdjustValues*>(this)->at(tag); }

QString AdjustUnitText(int32_t mu, bool inches)
{
    if (!inches) {
        // Rounds to tenths of a millimetre and drops a final ".0": 1234 shows as "1.2" and 3000 as
        // "3".
        const double mm = std::round(mu / 100.0) / 10.0;
        return QString::number(mm, 'f', 1).remove(QRegularExpression(QStringLiteral("\\.0$")));
    }
    // Works on the magnitude and adds the sign at the end, since floor on a negative value would
    // move away from zero and spoil the fraction.
    const double value = std::abs(mu) / 25400.0;
    int whole = int(std::floor(value));
    const double rest = value - whole;
    // Adding 0.015, just under half of 1/32, makes floor round to about the nearest 1/32. For
    // 30163 the remainder is 0.1875, giving 6/32 and the text "1 3/16".
    int n = int(std::floor((rest + 0.015) * 32));
    if (n == 0 && rest > 1e-9)
        n = 1; // a visible remainder never shows as nothing
    // The rounding can fill up the inch: 0.99 in gives 32/32, which is carried over and shown as
    // "1".
    if (n >= 32) {
        ++whole;
        n = 0;
    }
    QString text = (mu < 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (n > 0) {
        int d = 32;
        // Halves 24/32 down to 3/4. The loop ends because n is above zero here and so reaches an
        // odd number.
        while (n % 2 == 0) {
            n /= 2;
            d /= 2;
        }
        text += QStringLiteral(" %1/%2").arg(n).arg(d);
    }
    return text;
}

// Reads an edit's text into micrometres. On failure mu keeps its old value, which Step relies on
// for its starting point.
bool AdjustParseText(const QString& text, bool inches, int32_t& mu)
{
    static const QRegularExpression fraction(QStringLiteral("^\\s*(-)?\\s*(\\d+)(?:\\s+(\\d+)/(\\d+))?\\s*$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = fraction.match(t);
    double value = 0;
    // Only a whole number followed by a fraction is handled here: "1 3/16" is 1.1875 in, or 30163
    // micrometres. Plain numbers go to the other branch, where a fraction in millimetres or a bare
    // "3/16" fails to convert.
    if (inches && m.hasMatch() && !m.captured(3).isEmpty()) {
        const int d = m.captured(4).toInt();
        // Covers a zero denominator as well as one too long for an int, for which toInt returns 0.
        if (d == 0)
            return false;
        value = m.captured(2).toDouble() + m.captured(3).toDouble() / d;
        if (!m.captured(1).isEmpty())
            value = -value;
    } else {
        bool ok = false;
        value = t.toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::abs(value) > 100000)
            return false;
    }
    mu = inches ? int32_t(std::lround(value * 25400)) : int32_t(std::lround(value * 1000));
    return true;
}

TfrmAdjustOutput::TfrmAdjustOutput(QWidget* parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Fine tune"));
    auto* outer = new QVBoxLayout(this);
    lblHeader = new QLabel(QStringLiteral("Fine Tune"), this);
    QFont f = lblHeader->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    lblHeader->setFont(f);
    outer->addWidget(lblHeader);
    FBody = new QWidget(this);
    auto* grid = new QGridLayout(FBody);
    const char* captions[] = {"", "&Left Margin:", "&Top Margin:", "&Horizontal Stretch:", "&Vertical Stretch:"};
    const char* names[] = {"", "edLeft", "edTop", "edHorizontal", "edVertical"};
    QLabel* labels[5] = {};
    for (int tag = 1; tag <= 4; ++tag) {
        labels[tag] = new QLabel(QString::fromLatin1(captions[tag]), FBody);
        auto* ed = new QLineEdit(FBody);
        ed->setObjectName(QString::fromLatin1(names[tag]));
        // The tag is how eventFilter finds out which row a key press belongs to.
        plat::SetTag(ed, tag);
        ed->setMaximumWidth(90);
        ed->installEventFilter(this);
        // A typed value counts once the edit is left (or Save reads it).
        connect(ed, &QLineEdit::editingFinished, this, [this, tag] { TakeTyped(tag); });
        labels[tag]->setBuddy(ed);
        Edits[tag] = ed;
        auto* up = new QToolButton(FBody);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(FBody);
        down->setArrowType(Qt::DownArrow);
        // Like the edit's spin buttons elsewhere they take no focus: Tab goes
        // from edit to edit, and the arrow keys already step the value.
        up->setFocusPolicy(Qt::NoFocus);
        down->setFocusPolicy(Qt::NoFocus);
        UpButtons[tag] = up;
        DownButtons[tag] = down;
        // Top and vertical grow downwards: the up button makes them smaller.
        const bool vertical = tag == 2 || tag == 4;
        connect(up, &QToolButton::clicked, this, [this, tag, vertical] { Step(tag, vertical ? -1 : 1); });
        connect(down, &QToolButton::clicked, this, [this, tag, vertical] { Step(tag, vertical ? 1 : -1); });
        UnitLabels[tag] = new QLabel(FBody);
        Arrows[tag] = new QLabel(FBody);
        grid->addWidget(labels[tag], tag, 0);
        grid->addWidget(ed, tag, 1);
        auto* ud = new QVBoxLayout;
        ud->setSpacing(0);
        ud->addWidget(up);
        ud->addWidget(down);
        grid->addLayout(ud, tag, 2);
        grid->addWidget(UnitLabels[tag], tag, 3);
        grid->addWidget(Arrows[tag], tag, 4);
    }
    lblLeft = labels[1];
    lblTop = labels[2];
    lblHorizontal = labels[3];
    lblVertical = labels[4];
    outer->addWidget(FBody);
    auto* units = new QHBoxLayout;
    auto* unitsLabel = new QLabel(QStringLiteral("Set &Units"), this);
    units->addWidget(unitsLabel);
    rbInches = new QRadioButton(QStringLiteral("&Inches"), this);
    unitsLabel->setBuddy(rbInches);
    rbMillimeters = new QRadioButton(QStringLiteral("&Millimeters"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(rbInches);
    group->addButton(rbMillimeters);
    units->addWidget(rbInches);
    units->addWidget(rbMillimeters);
    units->addStretch();
    outer->addLayout(units);
    // Listening to one button is enough, as the two exclude each other and this one toggles on
    // either choice. The comparison skips a change that already matches the current unit.
    connect(rbInches, &QRadioButton::toggled, this, [this](bool on) {
        if (on != PrintUnitsInches())
            SetUnits(on);
    });
    auto* buttons = new QHBoxLayout;
    btnOk = new plat::Button(QStringLiteral("OK"), this);
    btnDefaults = new plat::Button(QStringLiteral("&Defaults"), this);
    btnCancel = new plat::Button(QStringLiteral("&Cancel"), this);
    btnCancel->SetCancel(true);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnDefaults);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnDefaults, &QPushButton::clicked, this, [this] { Defaults(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

QString TfrmAdjustOutput::EditName(int tag) const
{
    static const char* const names[] = {"", "Left", "Top", "Horizontal", "Vertical"};
    // The clamp keeps the index inside the table: tags below 1 give an empty name, those above 4
    // give "Vertical".
    return QString::fromLatin1(names[std::clamp(tag, 0, 4)]);
}

int32_t TfrmAdjustOutput::DefaultValue(int) const { return 0; }

// Checks one edit and shows the message itself, so callers need only act on the result. Text that
// cannot be read is refused with the same message as a value that is too large.
bool TfrmAdjustOutput::Validate(int tag)
{
    int32_t mu = 0;
    const bool inches = PrintUnitsInches();
    const int32_t extent = (tag == 1 || tag == 3) ? PageWidth : PageHeight;
    // The limit is a percentage of the page width for rows 1 and 3, of the height for rows 2 and
    // 4. The product is formed in 64 bits so that a large page cannot overflow it. At 10 percent a
    // width of 210000 would allow 21000, which is itself still accepted.
    const int32_t max = int32_t(int64_t(extent) * maxAdjustPC / 100);
    if (AdjustParseText(Edits[tag]->text(), inches, mu) && std::abs(mu) <= max)
        return true;
    PrintServices().ShowInfo(QStringLiteral("Only %1% adjustment allowed.\r\nMaximum %2 value is +/- %3 %4")
                                 .arg(maxAdjustPC)
                                 .arg(EditName(tag), AdjustUnitText(max, inches), PrintUnitsSuffix()),
                             QString(), windowTitle());
    return false;
}

void TfrmAdjustOutput::Step(int tag, int direction)
{
    if (!MayChange())
        return;
    const bool inches = PrintUnitsInches();
    int32_t mu = Nudge.at(tag);
    // Starts from what the edit shows, even if typed and not yet taken; unreadable text leaves the
    // value from Nudge in place.
    AdjustParseText(Edits[tag]->text(), inches, mu);
    // Steps land on the grid of the unit: 0.1 mm or 1/32 in.
    const double step = inches ? 25400.0 / 32 : 100.0;
    // Snaps to the nearest grid line before moving: 1230 is 12.3 steps of 0.1 mm, becomes 12, and
    // one step up gives 1300.
    const double grid = std::round(mu / step) + direction;
    Edits[tag]->setText(AdjustUnitText(int32_t(std::lround(grid * step)), inches));
    int32_t value = 0;
    // The new text is parsed again so that Nudge holds exactly what is shown. If the limit refuses
    // it, Nudge is unchanged and the refresh below brings the old text back.
    if (Validate(tag) && AdjustParseText(Edits[tag]->text(), inches, value))
        Nudge.at(tag) = value;
    RefreshEdits();
}

void TfrmAdjustOutput::RefreshEdits()
{
    const bool inches = PrintUnitsInches();
    for (int tag = 1; tag <= 4; ++tag) {
        // setText also clears the edit's modified flag, so TakeTyped ignores text that was put
        // there by the program.
        Edits[tag]->setText(AdjustUnitText(Nudge.at(tag), inches));
        UnitLabels[tag]->setText(PrintUnitsSuffix());
        const int32_t diff = Nudge.at(tag) - DefaultValue(tag);
        const bool vertical = tag == 2 || tag == 4;
        Arrows[tag]->setText(diff == 0 ? QString()
                             : vertical ? (diff > 0 ? QStringLiteral("\u25BC") : QStringLiteral("\u25B2"))
                                        : (diff > 0 ? QStringLiteral("\u25B6") : QStringLiteral("\u25C0")));
        Arrows[tag]->setVisible(diff != 0);
    }
    // Blocked so that setting the buttons to match the unit does not call SetUnits, which would
    // come back here.
    rbInches->blockSignals(true);
    rbInches->setChecked(inches);
    // Needed as well as the line above: Qt does not let the checked button of an exclusive group
    // be unchecked directly, so checking this one is what releases rbInches.
    rbMillimeters->setChecked(!inches);
    rbInches->blockSignals(false);
}

void TfrmAdjustOutput::SetUnits(bool inches)
{
    if (PrintShellHooks().SetUnitsCode)
        PrintShellHooks().SetUnitsCode(inches ? 0 : 2);
    // Comes after the hook so that the texts follow the new unit. Nudge is not converted, being in
    // micrometres; without a hook the buttons return to the unit still in force.
    RefreshEdits();
}

void TfrmAdjustOutput::Save()
{
    // All four rows are checked before any is stored. One refusal puts every row back to the
    // accepted values and keeps the dialog open.
    for (int tag = 1; tag <= 4; ++tag)
        if (!Validate(tag)) {
            Nudge = Adjustment;
            RefreshEdits();
            return;
        }
    // What the edits show is what is saved, typed or stepped.
    const bool inches = PrintUnitsInches();
    for (int tag = 1; tag <= 4; ++tag) {
        // The result needs no test, because Validate has just parsed the same text in the same
        // unit.
        AdjustParseText(Edits[tag]->text(), inches, Nudge.at(tag));
        // Keeps a later editingFinished, sent when the focus leaves the edit, from taking the same
        // text again.
        Edits[tag]->setModified(false);
    }
    Adjustment = Nudge;
    Saved();
    SetModalResult(plat::mrOk);
}

void TfrmAdjustOutput::Cancel()
{
    // Restoring and refreshing before the dialog closes also clears the modified flags, so
    // half-typed text is not picked up as the focus leaves.
    Nudge = Adjustment;
    RefreshEdits();
    Cancelled();
    SetModalResult(plat::mrCancel);
}

void TfrmAdjustOutput::Defaults()
{
    // Changes the working values only; Adjustment keeps the accepted ones until Save.
    for (int tag = 1; tag <= 4; ++tag)
        Nudge.at(tag) = DefaultValue(tag);
    RefreshEdits();
    DefaultsSet();
}

bool TfrmAdjustOutput::CloseQuery()
{
    if (!Unsaved())
        return true;
    // The question is put the other way round: Yes means stay, so it is negated to refuse the
    // close.
    return !ConfirmYesNo(QStringLiteral("Click 'Yes' to return to dialog, then press Save."),
                         QStringLiteral("If you exit now, you will lose\r\nall the changes you have made."), windowTitle());
}

TfrmAdjustOutput::~TfrmAdjustOutput()
{
    // The dialog's own destructor hides it, and the focused edit's
    // editingFinished would then call into this half-destroyed window.
    for (QLineEdit* ed : Edits)
        if (ed) {
            // The constructor fills slots 1 to 4 only, which is why slot 0 has to pass a null
            // test. The edits are child widgets and are deleted after this body has run.
            ed->disconnect(this);
            ed->removeEventFilter(this);
        }
}

// Returning true swallows a key, returning false lets the edit or the dialog have it.
bool TfrmAdjustOutput::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return TBaseForm::eventFilter(o, e);
    auto* w = qobject_cast<QWidget*>(o);
    const int tag = w ? plat::Tag(w) : 0;
    if (tag < 1 || tag > 4)
        return TBaseForm::eventFilter(o, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool vertical = tag == 2 || tag == 4;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Only the arrows along the row's own axis step the value; the other pair is swallowed, so
        // no arrow key moves the caret.
        if (vertical)
            Step(tag, key == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!vertical)
            Step(tag, key == Qt::Key_Left ? -1 : 1);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Home:
    case Qt::Key_End:
        return false;
    default:
        break;
    }
    // Measurements are typed: digits, sign, decimal point and the blank and
    // slash of an inch fraction ("1 3/16"); other keys are swallowed.
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool editing = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    // Paste is let through by its key, not by its content; pasted text is checked later by
    // Validate.
    const bool clipboard = k->matches(QKeySequence::SelectAll) || k->matches(QKeySequence::Copy)
                           || k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut)
                           || k->matches(QKeySequence::Undo);
    static const QRegularExpression typed(QStringLiteral("^[0-9./ -]$"));
    const bool character = !k->text().isEmpty() && typed.match(k->text()).hasMatch();
    if (!editing && !clipboard && !character)
        return true;
    // Selecting and copying change nothing, so they pass without asking MayChange.
    if (k->matches(QKeySequence::SelectAll) || k->matches(QKeySequence::Copy))
        return false;
    // Asked last, only for keys that would alter the text; a refusal swallows the key.
    return !MayChange();
}

void TfrmAdjustOutput::TakeTyped(int tag)
{
    QLineEdit* ed = Edits[tag];
    if (!ed->isModified())
        return;
    // Cleared before Validate, because its message can take the focus from the edit and send
    // editingFinished a second time, which would repeat the message.
    ed->setModified(false);
    int32_t value = 0;
    if (Validate(tag) && AdjustParseText(ed->text(), PrintUnitsInches(), value))
        Nudge.at(tag) = value;
    RefreshEdits();
}

void TfrmAdjustOutput::DoShow()
{
    // The constructor leaves the edits empty, so they are filled here, before the window appears,
    // with whatever Nudge holds by now.
    RefreshEdits();
    TBaseForm::DoShow();
}
