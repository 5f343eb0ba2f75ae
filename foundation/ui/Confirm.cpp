/*
 * Shows the program's message, yes/no, custom, input and progress boxes, all with one window
 * class, TfrmConfirm. There is one shared window. Most entry points swap in a temporary clone of
 * it, set up its buttons, let ShowConfirm fill in the texts and run it, and then delete the clone
 * and put the kept window back. Settings made on the shared window beforehand therefore carry over
 * into the box that is shown. With an automation function set, or on a platform without a display,
 * the same set-up runs but the answer is worked out without opening a window.
 */
#include "foundation/ui/Confirm.h"

#include "foundation/ui/ButtonImages.h"
#include "foundation/ProductInfo.h"
#include "foundation/ui/Retry.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <cmath>
#include <memory>

namespace {

// The window that ShowConfirm works on. NewConfirmForm and RestoreConfirmForm exchange it, so
// fetch it through frmConfirm() each time and do not hold the pointer across a dialog.
TfrmConfirm* g_frmConfirm = nullptr;
TDialogAutomation g_automation;
TSplashHooks g_splash;

// Operation in progress: the kept shared instance and the changer.
TfrmConfirm* g_opKept = nullptr;
TfrmConfirm* g_opForm = nullptr;
// Writes to a button of g_opForm when it is destroyed, so it has to go before that window does.
std::unique_ptr<TBtnImageChanger> g_opChanger;

const QString kSettings = QStringLiteral("settings");

QString defaultText(const QString& s, const char* def)
{
    return s.isEmpty() ? QString::fromUtf8(def) : s;
}

} // namespace

// The product information may hold the placeholder "No Data"; that counts as no title, and Qt's
// display name is used instead.
QString ApplicationTitle()
{
    const QString t = ProductInfo().ApplicationTitle;
    if (!t.isEmpty() && t != QLatin1String("No Data"))
        return t;
    return QGuiApplication::applicationDisplayName();
}

// Only ASCII letters and digits of the prompt go into the key: "Enter PIN 2:" gives
// "Status\HistEnterPIN2". Prompts that differ only in punctuation or spaces share one history, and
// rewording a prompt starts a new one.
QString InputHistoryKey(const QString& prompt)
{
    QString letters;
    for (QChar c : prompt)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            letters += c;
    return QStringLiteral("Status\\Hist") + letters;
}

// ---- window ---------------------------------------------------------------

TfrmConfirm::TfrmConfirm(QWidget* parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Confirmation Required"));
    // Leaves a title bar without a close button, so that the box is answered with its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(ScaleForDpi(440), ScaleForDpi(200));

    pnlTop = new plat::Panel(this);
    pnlTop->SetColor(Qt::white);
    pnlTop->resize(width(), ScaleForDpi(39));
    plat::SetTabOrder(pnlTop, 0);
    plat::SetAlign(pnlTop, plat::alTop);
    lblHeader = new QLabel(QStringLiteral("- Warning -"), pnlTop);
    QFont hf(plat::ResolveFontFamily(QStringLiteral("Arial")));
    hf.setBold(true);
    hf.setPixelSize(ScaleForDpi(21));
    lblHeader->setFont(hf);
    lblHeader->setAlignment(Qt::AlignCenter);
    plat::SetAlign(lblHeader, plat::alClient);

    Panel2 = new plat::Panel(this);
    // The non-zero tag marks this panel as one of those the stacking layout of TBaseForm counts.
    plat::SetTag(Panel2, 1);
    plat::SetTabOrder(Panel2, 1);
    Panel2->move(0, pnlTop->height());
    plat::SetAlign(Panel2, plat::alTop);

    pnlPrompt = new plat::Panel(Panel2);
    plat::SetTabOrder(pnlPrompt, 0);
    pnlPrompt->resize(width(), ScaleForDpi(40));
    plat::SetAlign(pnlPrompt, plat::alTop);
    mmoPrompt = new QPlainTextEdit(pnlPrompt);
    mmoPrompt->setFrameShape(QFrame::NoFrame);
    mmoPrompt->setReadOnly(true);
    // Disabled as well as read-only, so the prompt never takes the keyboard focus from the
    // buttons. The palette set below replaces the grey text a disabled edit would have.
    mmoPrompt->setEnabled(false);
    mmoPrompt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmoPrompt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text is already broken into lines by BreakPrompt. Wrapping here as well would make the
    // line count differ from what is on screen.
    mmoPrompt->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont pf(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    pf.setPixelSize(ScaleForDpi(13));
    mmoPrompt->setFont(pf);
    {
        QTextOption centred(Qt::AlignHCenter);
        centred.setWrapMode(QTextOption::NoWrap);
        mmoPrompt->document()->setDefaultTextOption(centred);
    }
    {
        QPalette p = mmoPrompt->palette();
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(Qt::black));
        p.setColor(QPalette::Disabled, QPalette::Base, palette().color(QPalette::Window));
        mmoPrompt->setPalette(p);
    }
    plat::SetAlign(mmoPrompt, plat::alClient);

    pnlInput = new plat::Panel(Panel2);
    plat::SetTabOrder(pnlInput, 1);
    pnlInput->resize(width(), ScaleForDpi(34));
    plat::SetAlign(pnlInput, plat::alTop);
    // The input history box is made with the first input shown (InputBox):
    // an editable combo box is dear to make and most messages ask nothing.
    cbxInput = nullptr;
    edtInput = new QLineEdit(pnlInput);
    edtInput->setGeometry(ScaleForDpi(20), ScaleForDpi(4), width() - ScaleForDpi(40), ScaleForDpi(24));
    edtInput->hide();
    pnlInput->hide();

    pnlNeverAgain = new plat::Panel(Panel2);
    plat::SetTabOrder(pnlNeverAgain, 2);
    pnlNeverAgain->resize(width(), ScaleForDpi(24));
    plat::SetAlign(pnlNeverAgain, plat::alTop);
    cbxNeverAskAgain = new QCheckBox(QStringLiteral("&Never ask again"), pnlNeverAgain);
    cbxNeverAskAgain->setToolTip(QStringLiteral("Tick here if you never want to see this prompt again"));
    cbxNeverAskAgain->setEnabled(false);
    pnlNeverAgain->hide();

    pnlBase = new plat::Panel(this);
    plat::SetTabOrder(pnlBase, 2);
    pnlBase->resize(width(), ScaleForDpi(42));
    pnlBase->move(0, height() - pnlBase->height());
    plat::SetAlign(pnlBase, plat::alBottom);
    btnCancel = new plat::Button(QStringLiteral("&No"), pnlBase);
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    btnCancel->SetWordWrap(true);
    btnCancel->SetImageIndex(29);
    btnCancel->setGeometry(ScaleForDpi(60), ScaleForDpi(5), ScaleForDpi(100), ScaleForDpi(32));
    btnOk = new plat::Button(QStringLiteral("&Yes"), pnlBase);
    btnOk->SetModalResult(plat::mrOk);
    btnOk->SetWordWrap(true);
    btnOk->SetImageIndex(34);
    btnOk->setDefault(true);
    btnOk->setGeometry(ScaleForDpi(280), ScaleForDpi(5), ScaleForDpi(100), ScaleForDpi(32));
    btnOk->OnClick = [this] { btnOkClick(); };
    btnCancel->OnClick = [this] { btnCancelClick(); };

    actYes = new QAction(QStringLiteral("&Yes"), this);
    actNo = new QAction(QStringLiteral("&No"), this);
    // Goes through the button's click, so that the action and the button take the same path.
    connect(actYes, &QAction::triggered, this, [this] { btnOk->click(); });
    connect(actNo, &QAction::triggered, this, [this] { btnCancel->click(); });

    tmrAutoConfirm = new QTimer(this);
    // FormShow starts the timer, and only when FAutoConfirm is set.
    tmrAutoConfirm->setInterval(1000);
    connect(tmrAutoConfirm, &QTimer::timeout, this, [this] { tmrAutoConfirmTimer(); });

    bInitDone = false; // FormCreate
    plat::ArrangeAligned(this);
}

TfrmConfirm::~TfrmConfirm() = default;

// Returns the history box, making it on the first call. The field cbxInput is null until then, so
// call this before using the field directly.
QComboBox* TfrmConfirm::InputBox()
{
    if (!cbxInput) {
        cbxInput = new QComboBox(pnlInput);
        cbxInput->setEditable(true);
        cbxInput->setInsertPolicy(QComboBox::NoInsert);
        // Both input boxes occupy the same place; InputRequired shows one and hides the other.
        cbxInput->setGeometry(edtInput->geometry());
        // Before the masked box, in the panel's stacking and Tab order.
        cbxInput->stackUnder(edtInput);
        QWidget::setTabOrder(cbxInput, edtInput);
        if (pnlInput->isVisible()) // a child added to a window on screen shows only when told
            cbxInput->show();
    }
    return cbxInput;
}

// Gives the two buttons their standard images once. FormShow calls it if nobody has, so code that
// wants other images must call it first or set bInitDone itself, or the show puts 34 and 29 back.
void TfrmConfirm::InitForm()
{
    if (bInitDone)
        return;
    bInitDone = true;
    TBtnImageChanger::SetButtonGlyph(btnOk, 34);
    TBtnImageChanger::SetButtonGlyph(btnCancel, 29);
}

// Copies the state of another window so that a temporary one starts out like it. The window title,
// the size and the entries of the history box are not copied.
void TfrmConfirm::Clone(TfrmConfirm* from)
{
    if (!from)
        return;
    SetHeader(from->Header());
    SetHeaderColor(from->HeaderColor());
    mmoPrompt->setPlainText(from->mmoPrompt->toPlainText());
    // Uses isHidden throughout, not isVisible: a child of a window that is not on screen reports
    // isVisible as false even if it was never hidden.
    pnlInput->setVisible(!from->pnlInput->isHidden());
    if (!pnlInput->isHidden())
        InputBox();
    if (!from->pnlNeverAgain->isHidden()) {
        // Reads the stored setting again, so the box is not offered if the prompt has been
        // switched off in the meantime. An empty text makes NeverAgain use its default caption, so
        // the real one is copied after the call.
        NeverAgain(from->naKey, true, QString());
        cbxNeverAskAgain->setText(from->cbxNeverAskAgain->text());
    }
    auto copyButton = [](plat::Button* to, plat::Button* src) {
        to->resize(src->width(), to->height());
        to->setVisible(!src->isHidden());
        to->setDefault(src->isDefault());
        to->setText(src->text());
        to->SetImageIndex(src->ImageIndex());
        to->SetDisabledImageIndex(src->DisabledImageIndex());
        to->SetModalResult(src->GetModalResult());
        to->SetCancel(src->IsCancel());
    };
    copyButton(btnOk, from->btnOk);
    copyButton(btnCancel, from->btnCancel);
    edtInput->setEchoMode(from->edtInput->echoMode());
    edtInput->setText(from->edtInput->text());
    setWindowFlag(Qt::WindowStaysOnTopHint, from->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    FFocusOK = from->FFocusOK;
    // The images were copied above, so a source that is already initialised must not have them
    // reset at the next show.
    bInitDone = from->bInitDone;
    FAutoConfirm = from->FAutoConfirm;
}

// Also sets the colour, red for a text that starts with "IMPORTANT" and dark red otherwise. A
// colour of your own has to be set after the text, as Clone does.
void TfrmConfirm::SetHeader(const QString& text)
{
    lblHeader->setText(text);
    SetHeaderColor(text.left(9) == QLatin1String("IMPORTANT") ? QColor(255, 0, 0) : QColor(128, 0, 0));
}

QString TfrmConfirm::Header() const
{
    return lblHeader->text();
}

QColor TfrmConfirm::HeaderColor() const
{
    return lblHeader->palette().color(QPalette::WindowText);
}

void TfrmConfirm::SetHeaderColor(const QColor& c)
{
    QPalette p = lblHeader->palette();
    p.setColor(QPalette::WindowText, c);
    lblHeader->setPalette(p);
}

// Splits a prompt into lines of about 48 characters. A short text without a carriage return is
// only split at its line feeds. In other texts a line ends at a carriage return, with a following
// line feed swallowed, or at the last space before the limit. A line feed on its own is no break
// there: it stays inside its piece and counts towards the 48.
QStringList TfrmConfirm::BreakPrompt(const QString& input)
{
    constexpr int kLine = 48;
    if (input.size() <= kLine && !input.contains(QLatin1Char('\r')))
        return input.split(QLatin1Char('\n'));
    QString text = input;
    while (!text.isEmpty()
           && (text.back() == QLatin1Char('\t') || text.back() == QLatin1Char('\n') || text.back() == QLatin1Char('\r')
               || text.back() == QLatin1Char(' ')))
        text.chop(1);
    QStringList lines;
    while (text.size() > kLine || text.contains(QLatin1Char('\r'))) {
        qsizetype lastBreak = -1;
        bool cut = false;
        QString rest;
        // The last character is never examined.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char(' ') || c == QLatin1Char('\r'))
                lastBreak = i;
            // The limit is met at index 48, the 49th character. A space exactly there still counts
            // as a break and leaves a full line of 48.
            if (c == QLatin1Char('\r') || i + 1 > kLine) {
                if (lastBreak >= 0) {
                    lines << text.left(lastBreak);
                    rest = text.mid(lastBreak + 1);
                    if (rest.startsWith(QLatin1Char('\n')))
                        rest.remove(0, 1);
                } else {
                    lines << text.left(kLine) + QLatin1Char('-');
                    rest = text.mid(kLine);
                }
                cut = true;
                break;
            }
        }
        // Needed to end the outer loop. A rest of 49 characters without a carriage return is over
        // the limit, yet its last character is not looked at, so no cut is made and it stays one
        // line.
        if (!cut)
            break;
        // Keeps empty lines. "A\r\n\r\nB" is cut after A, which leaves "\r\nB"; this step turns
        // that into an empty line and "B", so the result is "A", "", "B".
        while (rest.size() >= 2 && rest[1] == QLatin1Char('\n')) {
            rest.remove(0, 2);
            lines << QString();
        }
        text = rest;
    }
    lines << text;
    return lines;
}

// Fills in the prompt and fits the window to it. Panels that are to show must be made visible
// before this call, because the height is taken from them; ShowConfirm does so for the input
// panel.
void TfrmConfirm::SetPrompt(const QString& text)
{
    const QStringList lines = BreakPrompt(text);
    if (text.size() <= 48 && !text.contains(QLatin1Char('\r')))
        mmoPrompt->setPlainText(text);
    else
        mmoPrompt->setPlainText(lines.join(QLatin1Char('\n')));
    // As tall as the edit lays its lines out: the font's height in whole
    // pixels is less than a laid-out line, and a long prompt lost its last
    // line under the buttons.
    QTextDocument* doc = mmoPrompt->document();
    qreal linesHeight = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        linesHeight += doc->documentLayout()->blockBoundingRect(b).height();
    const int margins = int(std::ceil(2 * doc->documentMargin()));
    // Three lines of 17.5 pixels add up to 52.5, rounded up to 53. With a document margin of 4 the
    // extra is the larger of the scaled 8 and 8 + 1 = 9, which makes 62 at a scale of 1.
    pnlPrompt->resize(pnlPrompt->width(), int(std::ceil(linesHeight)) + std::max(ScaleForDpi(8), margins + 1));
    SetFormHeightFromPanels();
    const QRect screen = plat::ScreenRect();
    // The height has just changed, so the window is centred vertically again; its horizontal place
    // is left alone.
    move(x(), (screen.height() - height()) / 2);
}

// Returns the text as displayed, including the line breaks that SetPrompt put in, without trailing
// control characters. Trailing spaces stay.
QString TfrmConfirm::GetPrompt() const
{
    QString t = mmoPrompt->toPlainText();
    while (!t.isEmpty() && t.back().unicode() <= 31)
        t.chop(1);
    return t;
}

int TfrmConfirm::PromptLineCount() const
{
    const QString t = mmoPrompt->toPlainText();
    return t.isEmpty() ? 0 : static_cast<int>(t.count(QLatin1Char('\n')) + 1);
}

QString TfrmConfirm::Input() const
{
    return edtInput->text();
}

bool TfrmConfirm::Checked() const
{
    return cbxNeverAskAgain->isChecked();
}

// Widens the button to fit caption, icon and some padding, but never below the scaled 80. The
// height is kept.
void TfrmConfirm::SetButtonText(plat::Button* btn, const QString& txt)
{
    if (!btn)
        return;
    btn->setText(txt);
    const int w = QFontMetrics(font()).horizontalAdvance(txt) + btn->iconSize().width() + ScaleForDpi(20);
    btn->resize(std::max(ScaleForDpi(80), w), btn->height());
}

// Offers the "never again" box for a prompt and returns whether the prompt is already switched
// off. The caller decides what to do with a true result; nothing is suppressed here. An empty key
// also returns true and offers nothing, as there is no setting to store. With Enable false the box
// is not offered, but the stored setting is still returned.
bool TfrmConfirm::NeverAgain(const QString& key, bool Enable, const QString& PromptTxt)
{
    naKey = key;
    const bool flag = key.isEmpty() ? true : ReadRegBool(kSettings, QStringLiteral("NeverAskAgain") + key, false);
    const bool offered = Enable && !flag;
    if (offered) {
        const QString caption = PromptTxt.isEmpty() ? QStringLiteral("I understand. &Don't prompt me again") : PromptTxt;
        cbxNeverAskAgain->setText(caption);
        const QFontMetrics fm(cbxNeverAskAgain->font());
        int h = fm.height() + ScaleForDpi(2);
        int w = style()->pixelMetric(QStyle::PM_IndicatorWidth) + ScaleForDpi(5) + fm.horizontalAdvance(caption);
        // A caption wider than the window is limited to the window's width less a margin, and the
        // box gets twice the height.
        if (w > width() - ScaleForDpi(8)) {
            h *= 2;
            w = width() - ScaleForDpi(8);
        }
        cbxNeverAskAgain->resize(w, h);
        pnlNeverAgain->resize(pnlNeverAgain->width(), h + ScaleForDpi(7));
        cbxNeverAskAgain->move((pnlNeverAgain->width() - w) / 2, (pnlNeverAgain->height() - h) / 2);
    }
    if (!pnlNeverAgain->isHidden())
        resize(width(), height() - pnlNeverAgain->height());
    pnlNeverAgain->setVisible(offered);
    if (!pnlNeverAgain->isHidden())
        resize(width(), height() + pnlNeverAgain->height());
    cbxNeverAskAgain->setChecked(flag);
    cbxNeverAskAgain->setEnabled(offered);
    return flag;
}

// Takes the offer back. Clearing the key as well makes sure that CloseQuery stores nothing for the
// earlier prompt.
void TfrmConfirm::ClearNeverAgain()
{
    if (!pnlNeverAgain->isHidden())
        resize(width(), height() - pnlNeverAgain->height());
    pnlNeverAgain->hide();
    cbxNeverAskAgain->setChecked(false);
    naKey.clear();
}

// Refuses to close until bChosen is set, which EndWith and Execute do and FormShow undoes. It
// stores the tick under the same name that NeverAgain reads, whichever button was chosen. Hiding
// the panel ends the offer, so the next prompt must call NeverAgain again.
bool TfrmConfirm::CloseQuery()
{
    if (!bChosen)
        return false;
    if (!pnlNeverAgain->isHidden() && cbxNeverAskAgain->isChecked() && !naKey.isEmpty())
        WriteRegString(0, kSettings, QStringLiteral("NeverAskAgain") + naKey, QStringLiteral("1"));
    pnlNeverAgain->hide();
    return true;
}

// Prepares the window for one question: images, timer, layout, focus and default button. It runs
// from DoShow, and directly from Execute and ExecuteModeless when no window is opened, so it must
// also work on a hidden form.
void TfrmConfirm::FormShow()
{
    if (!bInitDone)
        InitForm();
    if (FAutoConfirm)
        tmrAutoConfirm->start();
    else
        tmrAutoConfirm->stop();
    // Clears the answer of the previous question; the window is reused.
    bChosen = false;
    FormResize();
    if (!isHidden()) {
        raise();
        activateWindow();
    }
    // Focus goes to the input first, and a showing edtInput means masked input. Without input it
    // goes to Yes if that is wanted and showing, otherwise to No.
    if (!pnlInput->isHidden()) {
        if (!edtInput->isHidden())
            edtInput->setFocus();
        else
            InputBox()->setFocus();
    } else if (!btnOk->isHidden() && FFocusOK) {
        btnOk->setFocus();
    } else if (!btnCancel->isHidden()) {
        btnCancel->setFocus();
    }
    // Return presses the default button, so it must be one that shows: an
    // information box has hidden its Yes button and closes with the other.
    if (FFocusOK && !btnOk->isHidden())
        btnOk->setDefault(true);
    else if (!btnCancel->isHidden())
        btnCancel->setDefault(true);
    else
        btnOk->setDefault(FFocusOK);
}

void TfrmConfirm::DoShow()
{
    // The base class comes first because it sets the font, and FormShow measures the prompt with
    // it.
    TBaseForm::DoShow();
    FormShow();
}

void TfrmConfirm::FormResize()
{
    SpaceActionButtonsInPanel(pnlBase);
    if (!pnlNeverAgain->isHidden() && !cbxNeverAskAgain->isHidden())
        cbxNeverAskAgain->move((width() - cbxNeverAskAgain->width()) / 2, cbxNeverAskAgain->y());
    const int lines = PromptLineCount();
    if (lines > 0) {
        const int lineH = QFontMetrics(font()).height();
        mmoPrompt->resize(mmoPrompt->width(), (lineH + ScaleForDpi(4)) * (lines + 1));
    }
    SetFormHeightFromPanels();
}

void TfrmConfirm::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    // SetFormHeightFromPanels resizes the window itself. Without the first test its resize would
    // come back here and start the layout again. Before the window is on screen, FormShow does the
    // layout.
    if (!PanelLayoutBusy && isVisible())
        FormResize();
}

// Once a second, asks FAutoConfirm whether the box can answer itself. mrNone means keep waiting; a
// result that is already set on the window takes precedence over asking.
void TfrmConfirm::tmrAutoConfirmTimer()
{
    if (!FAutoConfirm)
        return;
    int mr = GetModalResult();
    if (mr == plat::mrNone)
        mr = FAutoConfirm();
    if (mr != plat::mrNone)
        EndWith(mr);
}

// Ends the box with the given result. bChosen is set before the result, since CloseQuery refuses
// without it. A modeless window has no modal loop to finish, so it is hidden here.
void TfrmConfirm::EndWith(int modalResult)
{
    tmrAutoConfirm->stop();
    bChosen = true;
    SetModalResult(modalResult);
    if (GetModalResult() != plat::mrNone && isVisible() && !isModal())
        hide();
}

namespace {

// Without a display nobody can press a button: answer with the default
// button, as pressing Enter would.
bool headless()
{
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

} // namespace

// Finds the result of the default button among those not hidden. It relies on FormShow, which
// moves the default to a showing button; if there is none the answer is mrCancel.
int DefaultButtonResult(TfrmConfirm& f)
{
    for (plat::Button* b : f.pnlBase->findChildren<plat::Button*>())
        if (!b->isHidden() && b->isDefault())
            return b->GetModalResult();
    return plat::mrCancel;
}

// Runs the box and returns its result. Without a window the answer comes from FAutoConfirm first,
// and if that gives mrNone, from the automation function or else the default button.
int TfrmConfirm::Execute()
{
    if (g_automation || headless()) {
        // Configured as if shown, answered without a window.
        FormShow();
        // FormShow may have started the timer, but the question is answered right here.
        tmrAutoConfirm->stop();
        int mr = plat::mrNone;
        if (FAutoConfirm)
            mr = FAutoConfirm();
        if (mr == plat::mrNone)
            mr = g_automation ? g_automation(*this) : DefaultButtonResult(*this);
        bChosen = true;
        // Called for its side effect: it stores a ticked "never again" box just as closing a real
        // window would.
        CloseQuery();
        return mr;
    }
    return ShowModal();
}

// Returns at once and gives no answer. Without a display, or under automation, the form is only
// configured and stays hidden.
void TfrmConfirm::ExecuteModeless()
{
    if (g_automation || headless()) {
        FormShow();
        return;
    }
    setModal(false);
    show();
}

// ---- shared instances -----------------------------------------------------

TfrmConfirm* frmConfirm()
{
    if (!g_frmConfirm)
        g_frmConfirm = new TfrmConfirm;
    return g_frmConfirm;
}

// Does not create the window just to clear it.
void ClearSharedNeverAgain()
{
    if (g_frmConfirm)
        g_frmConfirm->ClearNeverAgain();
}

void CreateSharedDialogs()
{
    // Comes first so that the image provider is registered before any of the dialogs makes its
    // buttons.
    dmButtonImages();
    frmConfirm();
    frmRetry();
}

void FreeSharedDialogs()
{
    // Must run first. It puts the kept window back as the shared one, which the next line then
    // deletes; otherwise only the temporary window would be freed.
    HideOperationInProgress();
    delete g_frmConfirm;
    g_frmConfirm = nullptr;
    FreeSharedRetry();
}

// Makes a clone the shared window and returns the previous one, which the caller must hand to
// RestoreConfirmForm. Nested pairs have to be undone in reverse order, because restoring deletes
// whichever window is shared at that moment.
TfrmConfirm* NewConfirmForm()
{
    TfrmConfirm* kept = frmConfirm();
    g_frmConfirm = new TfrmConfirm;
    g_frmConfirm->Clone(kept);
    return kept;
}

void RestoreConfirmForm(TfrmConfirm* kept)
{
    delete g_frmConfirm;
    g_frmConfirm = kept;
}

void SetDialogAutomation(TDialogAutomation automation)
{
    g_automation = std::move(automation);
}

// True only with an automation function set; DialogsAnswerAutomatically also covers running
// without a display.
bool DialogAutomationActive()
{
    return static_cast<bool>(g_automation);
}

bool DialogsAnswerAutomatically()
{
    return g_automation || headless();
}

void SetSplashHooks(TSplashHooks hooks)
{
    g_splash = std::move(hooks);
}

void HideVisibleSplash()
{
    // Each hook is optional, so each is tested before it is called.
    if (g_splash.IsVisible && g_splash.IsVisible() && g_splash.Hide)
        g_splash.Hide();
}

namespace {

// Runs a dialog on the current window with the splash window sent back.
int runModal(TfrmConfirm* form)
{
    // Read once before the dialog, so the splash window comes to the front again only if it was
    // showing when the dialog began.
    const bool splash = g_splash.IsVisible && g_splash.IsVisible();
    if (splash && g_splash.ToBack)
        g_splash.ToBack();
    const int mr = form->Execute();
    if (splash && g_splash.ToFront)
        g_splash.ToFront();
    return mr;
}

// One new window for the time of fn.
template <typename Fn>
auto withNewConfirm(Fn fn)
{
    TfrmConfirm* kept = NewConfirmForm();
    // Restores through a destructor, so the kept window also returns when fn throws. Locals of fn,
    // such as an image changer, are destroyed earlier, while their button still exists.
    struct Restore {
        TfrmConfirm* k;
        ~Restore() { RestoreConfirmForm(k); }
    } restore{kept};
    return fn(frmConfirm());
}

} // namespace

// Fills the current shared window, runs it and returns true for mrOk only; any other result counts
// as no. Empty texts are replaced by defaults. Called directly, it changes the shared window
// itself; the functions below give it a temporary one.
bool ShowConfirm(const QString& prompt, const QString& header, const QString& caption, bool inputShown, bool focusOnOK)
{
    TfrmConfirm* f = frmConfirm();
    f->pnlInput->setVisible(inputShown);
    if (inputShown)
        f->InputBox();
    f->setWindowTitle(defaultText(caption, "Confirmation required"));
    f->SetHeader(defaultText(header, "Confirmation required"));
    f->SetPrompt(defaultText(prompt, "Do you really want to do this?"));
    f->FFocusOK = focusOnOK;
    return runModal(f) == plat::mrOk;
}

bool ShowInfoButton(const QString& prompt, const QString& header, const QString& caption, const QString& buttonCaption)
{
    return withNewConfirm([&](TfrmConfirm* f) {
        // The single button is the Cancel button with another image and caption. The 0 keeps its
        // result, normally mrCancel, so closing the box with it returns false.
        TBtnImageChanger changer(f->btnCancel, 34, defaultText(buttonCaption, "&Close"), 0);
        f->btnOk->hide();
        f->btnOk->setDefault(false);
        f->btnCancel->setDefault(true);
        // Without this, FormShow would call InitForm and replace the tick on the button with the
        // usual Cancel image.
        f->bInitDone = true;
        return ShowConfirm(prompt, defaultText(header, "Information"), caption.isEmpty() ? ApplicationTitle() : caption,
                           false, true);
    });
}

bool ShowInfo(const QString& prompt, const QString& header, const QString& caption)
{
    return ShowInfoButton(prompt, header, caption, QStringLiteral("&Close"));
}

bool ShowInfoOK(const QString& prompt, const QString& header, const QString& caption)
{
    return ShowInfoButton(prompt, header, caption, QStringLiteral("&OK"));
}

bool ConfirmYesNo(const QString& prompt, const QString& header, const QString& caption, bool focusOnYes)
{
    return withNewConfirm([&](TfrmConfirm* f) {
        // The clone has the shared window's captions, which may be others, so both are set here.
        f->btnCancel->setText(QStringLiteral("&No"));
        f->btnOk->setText(QStringLiteral("&Yes"));
        f->raise();
        return ShowConfirm(prompt, header, caption, false, focusOnYes);
    });
}

bool ConfirmOKCancel(const QString& prompt, const QString& header, const QString& caption, bool focusOnOK)
{
    return withNewConfirm([&](TfrmConfirm* f) {
        f->btnCancel->setText(QStringLiteral("&Cancel"));
        f->btnOk->setText(QStringLiteral("&OK"));
        return ShowConfirm(prompt, header, caption, false, focusOnOK);
    });
}

bool ConfirmCustom(const QString& prompt, const QString& header, const QString& caption, const QString& okCaption,
                   int okImage, const QString& cancelCaption, int cancelImage, bool focusOnOK, int extraWidth)
{
    return withNewConfirm([&](TfrmConfirm* f) {
        // Has to come before the changers, or the first show would overwrite the caller's images.
        f->InitForm();
        // Widened before the texts are set, so that the layout done at the show spaces the buttons
        // over the full width.
        f->resize(f->width() + extraWidth, f->height());
        TBtnImageChanger okChanger(f->btnOk, okImage, defaultText(okCaption, "&OK"), 0);
        TBtnImageChanger cancelChanger(f->btnCancel, cancelImage, defaultText(cancelCaption, "&Close"), 0);
        const bool r = ShowConfirm(prompt, defaultText(header, "Information"),
                                   caption.isEmpty() ? ApplicationTitle() : caption, false, focusOnOK);
        f->resize(f->width() - extraWidth, f->height());
        return r;
    });
}

// Asks for a line of text. On OK the text goes to value and the result is true, even when the text
// is empty; otherwise value is cleared and the result is false. Unmasked input keeps a history per
// prompt in the registry. Masked input neither reads nor writes it.
bool InputRequired(QString& value, const QString& promptIn, const QString& headerIn, const QString& captionIn,
                   const QString& initialValue, bool masked)
{
    const QString prompt = defaultText(promptIn, "Please enter the information required");
    const QString header = defaultText(headerIn, "Input required");
    const QString caption = defaultText(captionIn, "Input required");
    return withNewConfirm([&](TfrmConfirm* f) {
        const QString key = InputHistoryKey(prompt);
        QString initial = initialValue;
        f->InputBox();
        if (masked) {
            f->edtInput->setEchoMode(QLineEdit::Password);
            f->edtInput->setText(initial);
            f->edtInput->show();
            f->cbxInput->hide();
        } else {
            f->edtInput->hide();
            f->edtInput->setEchoMode(QLineEdit::Normal);
            f->cbxInput->show();
            // A stored count above 13 is cut to 13, and empty items are skipped.
            const int count = ReadRegInteger(0, key, QStringLiteral("Count"), 0);
            f->cbxInput->clear();
            for (int i = 1; i <= std::min(count, 13); ++i) {
                const QString item = ReadRegString(0, key, QStringLiteral("Item%1").arg(i));
                if (!item.isEmpty())
                    f->cbxInput->addItem(item);
            }
            // The newest entry is stored first, so with no initial value given the last input is
            // proposed again.
            if (initial.isEmpty() && count > 0 && f->cbxInput->count() > 0)
                initial = f->cbxInput->itemText(0);
            f->cbxInput->setEditText(initial);
        }
        f->btnOk->setText(QStringLiteral("&OK"));
        f->btnCancel->setText(QStringLiteral("&Cancel"));
        f->InitForm();
        f->bInitDone = true;
        const bool ok = ShowConfirm(prompt, header, caption, true, true);
        if (!ok) {
            value.clear();
            return false;
        }
        if (masked) {
            value = f->edtInput->text();
            return true;
        }
        value = f->cbxInput->currentText();
        QStringList list;
        for (int i = 0; i < f->cbxInput->count(); ++i)
            list << f->cbxInput->itemText(i);
        if (!value.isEmpty())
            list.prepend(value);
        // Erased before writing, so that a list shorter than the old one leaves no old items
        // behind.
        EraseRegKey(0, key);
        int written = 0;
        while (written < 13 && !list.isEmpty()) {
            const QString first = list.takeFirst();
            // Removes later copies of the entry just taken. With A, B, C stored and B entered, the
            // list B, A, B, C is written as B, A, C with a count of 3. When 13 are stored and a
            // new one is entered, the oldest drops out.
            list.removeAll(first);
            ++written;
            WriteRegString(0, key, QStringLiteral("Item%1").arg(written), first);
        }
        WriteRegString(0, key, QStringLiteral("Count"), QString::number(written));
        return true;
    });
}

// Opens a progress box with just a Cancel button and returns while it is showing. The temporary
// window stays the shared one until HideOperationInProgress is called, which must follow. A second
// call in between is ignored, texts included.
void ShowOperationInProgress(const QString& prompt, const QString& header, const QString& caption)
{
    if (g_opKept)
        return; // one at a time
    g_opKept = NewConfirmForm();
    TfrmConfirm* f = frmConfirm();
    g_opForm = f;
    f->InitForm();
    // Held in a global because the changed button has to last beyond this function.
    g_opChanger = std::make_unique<TBtnImageChanger>(f->btnCancel, 29, QStringLiteral("&Cancel"), 0);
    f->btnOk->hide();
    f->btnOk->setDefault(false);
    f->btnCancel->setDefault(true);
    f->pnlInput->hide();
    f->setWindowTitle(defaultText(caption, "Operation in progress"));
    f->SetHeader(defaultText(header, "Please wait..."));
    f->SetPrompt(defaultText(prompt, "?"));
    f->FFocusOK = false;
    f->ExecuteModeless();
}

void HideOperationInProgress()
{
    // The order matters: the changer writes to the Cancel button as it goes, and
    // RestoreConfirmForm deletes the window with that button. With no box open, the whole call
    // does nothing.
    g_opChanger.reset();
    if (g_opKept) {
        TfrmConfirm* kept = g_opKept;
        g_opKept = nullptr;
        g_opForm = nullptr;
        RestoreConfirmForm(kept);
    }
}

// Null when no operation is showing. The window belongs to this code and is gone after
// HideOperationInProgress, so do not keep the pointer.
TfrmConfirm* OperationInProgressForm()
{
    return g_opForm;
}
