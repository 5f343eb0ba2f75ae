/*
 * Shows a modal sign-in dialog and runs the sign-in request while the dialog is being asked to
 * close. The constructor lays out the controls and takes over the login object's two callbacks,
 * which the destructor hands back. Pressing Sign In leads to CloseQuery, which sends the request
 * and either lets the dialog close or keeps it open with a message. ExecuteLinkwareLogin wraps
 * this for callers: it fills in the saved user name, shows the dialog, and stores the user's
 * choices after a successful sign-in. The login object is borrowed, so it must outlive the dialog.
 */
#include "linkware/ui/frmLinkwareLogin1.h"

#include "linkware/ui/LinkwarePainting.h"

#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/gdi/Font.h"
#include "platform/rtl/Format.h"
#include "platform/shell/Shell.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kServiceName = QString::fromUtf8("Linkware\u2122 Live");

// Red sits in the lowest byte, the reverse of the usual RGB notation: a value of 0x112233 gives
// red 0x33, green 0x22 and blue 0x11.
QColor headerColor()
{
    const unsigned c = TfrmLinkwareLogin::HeaderColor; // stored as blue, green, red
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The service's error code in the answer itself, 0 without one.
int answerErrorCode(const TLinkwareAPIBaseClass* r)
{
    // The whole content type has to match apart from case; with any other type the body is not
    // parsed and counts as having no code.
    if (r->ResponseContentType().compare(QStringLiteral("application/json"), Qt::CaseInsensitive) != 0)
        return 0;
    // Text that is not valid JSON ends in the 0 below as well, so the error handler can call this
    // on whatever the server sent.
    try {
        const plat::JsonValue v = plat::JsonValue::parse(r->ResponseContent());
        if (const plat::JsonObject* o = v.toObject())
            if (const plat::JsonObject* err = o->getObject(QStringLiteral("error")))
                return JsonInt(*err, QStringLiteral("code"));
    } catch (const plat::EJsonError&) {
    }
    return 0;
}

} // namespace

TfrmLinkwareLogin::TfrmLinkwareLogin(QWidget* AOwner, TLinkwareAPILogin* aLogin) : TBaseForm(AOwner), FLogin(aLogin)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The layout is absolute: y runs down the dialog and grows by a scaled step after each row,
    // while the two buttons are placed from the bottom edge. At a scale of 1 the link row ends at
    // 354 and the buttons start at 452 - 32 - 12 = 408, so a new row has 54 units to spare.
    const int W = ScaleForDpi(420);
    setFixedSize(W, ScaleForDpi(452));
    const int margin = ScaleForDpi(20);
    const int inner = W - 2 * margin;

    pnlHeader = new plat::Panel(this);
    pnlHeader->SetColor(headerColor());
    pnlHeader->setGeometry(0, 0, W, ScaleForDpi(56));
    imgHeader = new QLabel(pnlHeader);
    imgHeader->setGeometry(ScaleForDpi(12), ScaleForDpi(12), ScaleForDpi(32), ScaleForDpi(32));
    lblTitle = new QLabel(QString::fromUtf8("Login to Linkware\u2122 Live"), pnlHeader);
    QFont tf(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    tf.setPointSize(12);
    tf.setBold(true);
    lblTitle->setFont(tf);
    lblTitle->setGeometry(ScaleForDpi(54), 0, ScaleForDpi(250), ScaleForDpi(56));
    lblInfo = new QLabel(pnlHeader);
    lblInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblInfo->setGeometry(W - ScaleForDpi(132), 0, ScaleForDpi(120), ScaleForDpi(56));
    for (QLabel* l : {lblTitle, lblInfo}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
    }

    int y = ScaleForDpi(66);
    lblExplanation = new QLabel(QStringLiteral("Enter your login credentials from your Linkware Live account. Your "
                                               "password will not be stored, and your account will only be used to "
                                               "read Linkware Live data."),
                                this);
    lblExplanation->setWordWrap(true);
    lblExplanation->setGeometry(margin, y, inner, ScaleForDpi(54));
    y += ScaleForDpi(62);

    lblUsername = new QLabel(QStringLiteral("Enter your username"), this);
    lblUsername->setGeometry(margin, y, inner, ScaleForDpi(18));
    y += ScaleForDpi(20);
    txtUsername = new QLineEdit(this);
    txtUsername->setGeometry(margin, y, inner, ScaleForDpi(26));
    lblUsername->setBuddy(txtUsername);
    y += ScaleForDpi(30);
    chkRememberMe = new QCheckBox(QStringLiteral("Remember the username on this machine"), this);
    chkRememberMe->setChecked(true);
    chkRememberMe->setGeometry(margin, y, inner, ScaleForDpi(22));
    y += ScaleForDpi(32);

    lblPassword = new QLabel(QStringLiteral("Enter  your password"), this);
    lblPassword->setGeometry(margin, y, inner, ScaleForDpi(18));
    y += ScaleForDpi(20);
    const int toggleW = ScaleForDpi(64);
    txtPassword = new QLineEdit(this);
    txtPassword->setEchoMode(QLineEdit::Password);
    // The box gives up the toggle's width and a gap of 6: at a scale of 1 it is 380 - 64 - 6 = 310
    // wide and ends at 330, and the toggle starts at 336.
    txtPassword->setGeometry(margin, y, inner - toggleW - ScaleForDpi(6), ScaleForDpi(26));
    lblPassword->setBuddy(txtPassword);
    btnShowPassword = new QPushButton(QStringLiteral("Show"), this);
    btnShowPassword->setCheckable(true);
    // Push buttons in a dialog are auto-default, so without this the toggle would take the Enter
    // key from Sign In while it has the focus.
    btnShowPassword->setAutoDefault(false);
    btnShowPassword->setToolTip(QStringLiteral("Show the password for 15 seconds"));
    btnShowPassword->setGeometry(margin + inner - toggleW, y, toggleW, ScaleForDpi(26));
    y += ScaleForDpi(30);
    chkKeepToken = new QCheckBox(QStringLiteral("Keep me signed in"), this);
    chkKeepToken->setChecked(true);
    chkKeepToken->setGeometry(margin, y, inner, ScaleForDpi(22));
    y += ScaleForDpi(30);

    lblLoginMessage = new QLabel(this);
    lblLoginMessage->setAlignment(Qt::AlignCenter);
    lblLoginMessage->setWordWrap(true);
    lblLoginMessage->setGeometry(margin, y, inner, ScaleForDpi(40));
    y += ScaleForDpi(44);
    lblURL = new QLabel(this);
    lblURL->setTextFormat(Qt::RichText);
    lblURL->setAlignment(Qt::AlignCenter);
    lblURL->setGeometry(margin, y, inner, ScaleForDpi(20));
    lblURL->setFocusPolicy(Qt::NoFocus);

    const int bw = ScaleForDpi(110), bh = ScaleForDpi(32);
    btnOK = new plat::Button(QStringLiteral("Sign In"), this);
    // The button does no work of its own: CloseQuery sees this result and runs the sign-in before
    // the dialog may close.
    btnOK->SetModalResult(plat::mrOk);
    btnOK->setDefault(true);
    btnOK->setGeometry(W / 2 - bw - ScaleForDpi(8), height() - bh - ScaleForDpi(12), bw, bh);
    btnCancel = new plat::Button(QStringLiteral("Cancel"), this);
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    btnCancel->setGeometry(W / 2 + ScaleForDpi(8), height() - bh - ScaleForDpi(12), bw, bh);

    setTabOrder(txtUsername, chkRememberMe);
    setTabOrder(chkRememberMe, txtPassword);
    setTabOrder(txtPassword, btnShowPassword);
    setTabOrder(btnShowPassword, chkKeepToken);
    setTabOrder(chkKeepToken, btnOK);
    setTabOrder(btnOK, btnCancel);

    tmrShowPassword = new QTimer(this);
    // The tooltip above names 15 seconds as plain text, so a change of ShowPasswordMs has to
    // change that text too.
    tmrShowPassword->setInterval(ShowPasswordMs);
    connect(btnShowPassword, &QPushButton::toggled, this, [this](bool on) { ShowPasswordToggled(on); });
    connect(tmrShowPassword, &QTimer::timeout, this, [this] { MaskPassword(); });
    // The link's own target is just "#" and is ignored; the address is asked for at the moment of
    // the click.
    connect(lblURL, &QLabel::linkActivated, this, [](const QString&) { plat::OpenDocument(GetWebsiteURL()); });

    // While the dialog exists, the caller's handlers are set aside: the empty AfterExecute keeps
    // the caller's own from running on a sign-in, and errors come to HandleLoginError.
    if (FLogin) {
        FSavedAfterExecute = FLogin->AfterExecute;
        FSavedOnError = FLogin->OnError;
        FLogin->AfterExecute = [](TLinkwareAPIBaseClass*) {};
        FLogin->OnError = [this](TLinkwareAPIBaseClass* r) { HandleLoginError(r); };
    }
}

TfrmLinkwareLogin::~TfrmLinkwareLogin()
{
    // The OnError lambda holds a pointer to this dialog, so leaving it in place would let a later
    // request call into a destroyed object.
    if (FLogin) {
        FLogin->AfterExecute = FSavedAfterExecute;
        FLogin->OnError = FSavedOnError;
    }
}

QString TfrmLinkwareLogin::UserID() const
{
    return FLogin ? FLogin->ActiveUserID() : QString();
}

QString TfrmLinkwareLogin::RememberToken() const
{
    return FLogin ? FLogin->ActiveRememberToken() : QString();
}

void TfrmLinkwareLogin::SetUsername(const QString& v)
{
    txtUsername->setText(v);
}

QString TfrmLinkwareLogin::GetUsername() const
{
    // The trimmed name is used for the request, the persona setting and the saved user name, so
    // the three agree.
    return txtUsername->text().trimmed();
}

void TfrmLinkwareLogin::SetRememberMe(bool v)
{
    chkRememberMe->setChecked(v);
}

bool TfrmLinkwareLogin::GetRememberMe() const
{
    return chkRememberMe->isChecked();
}

void TfrmLinkwareLogin::SetKeepToken(bool v)
{
    chkKeepToken->setChecked(v);
}

bool TfrmLinkwareLogin::GetKeepToken() const
{
    return chkKeepToken->isChecked();
}

void TfrmLinkwareLogin::DoShow()
{
    TBaseForm::DoShow();
    // Centring comes before the first-show check and so is repeated on each show. With the owner's
    // centre at (500, 400) and a size of 420 by 452, the corner goes to (290, 174).
    if (QWidget* owner = parentWidget(); owner && owner->isVisible()) {
        const QRect o = owner->frameGeometry();
        move(o.center() - QPoint(width() / 2, height() / 2));
    }
    if (FInitialised)
        return;
    FInitialised = true;
    imgHeader->setPixmap(LinkwareImage(QStringLiteral("LinkWareLive"), ScaleForDpi(32)));
    lblURL->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(plat::Format(QStringLiteral("Go to %s"), kServiceName).toHtmlEscaped()));
    setWindowTitle(ApplicationTitle());
    QPalette p = lblLoginMessage->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    lblLoginMessage->setPalette(p);
    txtPassword->clear();
    // A name filled in before the first show puts the cursor straight into the password box; this
    // is why ExecuteLinkwareLogin sets the name before ShowModal.
    if (!txtUsername->text().isEmpty())
        txtPassword->setFocus();
    else
        txtUsername->setFocus();
    lblInfo->setText(plat::Format(QStringLiteral("%s %s%s"), kServiceName, "v1", ""));
}

void TfrmLinkwareLogin::ShowPasswordToggled(bool on)
{
    btnShowPassword->setText(on ? QStringLiteral("Hide") : QStringLiteral("Show"));
    if (on) {
        txtPassword->setEchoMode(QLineEdit::Normal);
        // The timer limits how long the password stays readable; when it fires, MaskPassword hides
        // the text again.
        tmrShowPassword->start();
    } else {
        txtPassword->setEchoMode(QLineEdit::Password);
        tmrShowPassword->stop();
    }
}

void TfrmLinkwareLogin::MaskPassword()
{
    tmrShowPassword->stop();
    txtPassword->setEchoMode(QLineEdit::Password);
    // Unchecking fires toggled, which runs ShowPasswordToggled(false) and resets the caption. If
    // the button is already unchecked no signal comes, and the two lines above have done the
    // masking themselves.
    btnShowPassword->setChecked(false);
}

void TfrmLinkwareLogin::HandleLoginError(TLinkwareAPIBaseClass* r)
{
    // The answer's own code decides, so that the refusal the window words
    // itself (3000) brings no second message.
    const int status = r->StatusCode();
    // Both bounds are exclusive, so statuses 401 to 599 qualify: a 503 without a code shows the
    // message, while a 400, or a 0, does not.
    if (answerErrorCode(r) != 3000 && status > 400 && status < 600)
        ShowInfo(plat::Format(QStringLiteral("Error during login: %s (%d)"), r->StatusText(), status), kServiceName,
                 ApplicationTitle());
}

void TfrmLinkwareLogin::ShowLoginFailure()
{
    // A result code of 0 means there is no service message to show, so the HTTP status is shown
    // instead. Otherwise the count includes the failure just made, because CloseQuery raises it
    // before calling this. FLogin must not be null here.
    if (FLogin->ResultCode == 0)
        lblLoginMessage->setText(
            plat::Format(QStringLiteral("%s - %d"), FLogin->StatusText(), FLogin->StatusCode()));
    else
        lblLoginMessage->setText(plat::Format(QStringLiteral("%s (%d/%d failed attempts)"), FLogin->ResultMessage,
                                              FFailedAttempts, MaxFailedAttempts));
}

bool TfrmLinkwareLogin::CloseQuery()
{
    // Masking comes first so that the password is hidden on every way out, including when the
    // dialog stays open after a failure.
    MaskPassword();
    if (GetModalResult() != plat::mrOk)
        return true;
    // Without a login object Sign In cannot succeed, so the dialog stays open and can still be
    // cancelled.
    if (!FLogin)
        return false;
    if (LinkwareApiHost().trimmed().isEmpty()) {
        // Nothing to ask: a request would only fail without an answer.
        const QString text = plat::Format(QStringLiteral("The %s service address is not set"), kServiceName);
        lblLoginMessage->setText(text);
        ShowInfo(text + QStringLiteral("\r\nSet \"ApiHost\" under \"LinkWare\" in the settings, then sign in again."),
                 kServiceName, ApplicationTitle());
        return false;
    }
    // Sign In is off while the request runs. Both the catch block and the normal path have to turn
    // it on again, or the user could not retry.
    btnOK->setEnabled(false);
    bool ok = false;
    try {
        ok = FLogin->Login(GetUsername(), txtPassword->text().trimmed());
    } catch (const std::exception& e) {
        // An answer that cannot be read: say so and let the user try again.
        btnOK->setEnabled(true);
        lblLoginMessage->setText(plat::Format(QStringLiteral("%s - %d"), QString::fromStdString(e.what()), 0));
        return false;
    }
    btnOK->setEnabled(true);
    if (ok)
        return true;
    // Failures without a service result code, such as a request that got no answer, do not use up
    // an attempt; neither does an answer that threw above.
    if (FLogin->ResultCode != 0)
        ++FFailedAttempts;
    ShowLoginFailure();
    // This is the same as reaching the maximum: with a limit of 3, the third counted failure gives
    // 3 > 2 and ends the dialog.
    if (FFailedAttempts > MaxFailedAttempts - 1) {
        ShowInfo(QStringLiteral("Too many consecutive failed login attempts"), QStringLiteral("LinkwareLive Login"),
                 ApplicationTitle());
        // The result is still mrOk from the button, so it must be replaced before the dialog
        // closes, or the caller would take the lockout for a successful sign-in.
        OverrideModalResult(plat::mrNo);
        return true;
    }
    return false;
}

// Returns mrOk after a sign-in, mrNo after too many failed attempts, or the cancelling result. In
// the last two cases no setting is written and KeepToken stays as it was.
int ExecuteLinkwareLogin(QWidget* owner, TLinkwareAPILogin& login)
{
    TfrmLinkwareLogin dlg(owner, &login);
    dlg.SetUsername(LinkwareSavedUserName());
    dlg.SetKeepToken(true);
    dlg.SetRememberMe(true);
    const int result = dlg.ShowModal();
    if (result == plat::mrOk) {
        // The persona index is looked up by the name actually typed, which may differ from the
        // saved name the dialog opened with.
        login.SetActivePersonaIndex(LinkwarePersonaIndexSetting(dlg.GetUsername()));
        SaveLinkwareUserName(dlg.GetUsername(), dlg.GetRememberMe());
        login.KeepToken = dlg.GetKeepToken();
    }
    return result;
}
