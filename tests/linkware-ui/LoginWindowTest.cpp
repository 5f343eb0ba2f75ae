/*
 * Drives the sign-in dialog with simulated keys and clicks against the fixture's server, then
 * checks its messages, its modal result and the shared login object. Message boxes are answered
 * automatically and their texts collected, so no test waits for a user. While a dialog exists it
 * handles the login's events; the fixture's own error counter hears them again once the dialog is
 * destroyed. Most tests show the dialog without a modal loop and read the outcome directly, while
 * the last one goes through the blocking call and acts from a timer.
 */
#include "foundation/ui/Confirm.h"
#include "linkware/ui/frmLinkwareLogin1.h"
#include "platform/shell/Shell.h"
#include "tests/linkware/LinkwareTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

namespace {

using namespace lwdata;

const QString kService = QString::fromUtf8("Linkware\u2122 Live");

class LoginWindow : public LinkwareServerFixture {
protected:
    struct Box {
        QString prompt, header, caption;
    };
    std::vector<Box> boxes;
    // Counts errors that reach the login's own handler, which is expected only when no dialog has
    // taken over its events.
    int loginErrors = 0;
    TLinkwareAPILogin login{QString(), QString(), {}, [this](TLinkwareAPIBaseClass*) { ++loginErrors; }};

    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so its server is there for as long
        // as the dialog automation is installed.
        LinkwareServerFixture::SetUp();
        // Records what the box would have said and answers OK in its place.
        SetDialogAutomation([this](TfrmConfirm& d) {
            boxes.push_back({d.GetPrompt(), d.Header(), d.windowTitle()});
            return int(plat::mrOk);
        });
    }
    void TearDown() override
    {
        // The callback captures this fixture, so it must be gone before the fixture is destroyed.
        SetDialogAutomation(nullptr);
        LinkwareServerFixture::TearDown();
    }

    static void show(TfrmLinkwareLogin& dlg)
    {
        dlg.show();
        dlg.activateWindow();
        // A failed ASSERT in these helpers returns from the helper alone; the calling test carries
        // on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    static void enter(QLineEdit* box, const QString& text)
    {
        // Typed keys are added to the existing text, so a second attempt would otherwise append to
        // the first password.
        box->clear();
        QTest::keyClicks(box, text);
    }
    // Fires the show-password timer as if its 15 seconds were up.
    static void fire(QTimer* timer)
    {
        ASSERT_TRUE(timer->isActive());
        // QTimer reacts only to an event carrying its own id, so the event is built from the
        // running timer, and its normal timeout handling follows.
        QTimerEvent e(timer->timerId());
        QCoreApplication::sendEvent(timer, &e);
    }
    static void shoot(QWidget& w, const QString& name)
    {
        const QString dir = QStringLiteral(QV_BIN_DIR "/linkware-shots");
        // Saving an image does not create missing folders.
        QDir().mkpath(dir);
        EXPECT_TRUE(w.grab().save(dir + '/' + name));
    }
    QString signInValue() const
    {
        // Takes the most recent sign-in request, since failed attempts are recorded too, and
        // undoes the Base64 in its "value" field to give "user:password". At least one request
        // must have been made, as constLast needs a non-empty list.
        const QJsonObject body = QJsonDocument::fromJson(
            requestsTo("/v1/users/login").constLast().value("body").toString().toUtf8()).object();
        return QString::fromUtf8(QByteArray::fromBase64(body.value("value").toString().toLatin1()));
    }
};

TEST_F(LoginWindow, FirstShowingPreparesTheDialog)
{
    {
        // The enclosing block destroys this dialog before a second one is attached to the same
        // login.
        TfrmLinkwareLogin dlg(nullptr, &login);
        dlg.SetUsername("alice");
        show(dlg);
        EXPECT_EQ(dlg.windowTitle(), ApplicationTitle());
        EXPECT_EQ(dlg.lblTitle->text(), QString::fromUtf8("Login to Linkware\u2122 Live"));
        EXPECT_EQ(dlg.lblInfo->text(), kService + " v1");
        EXPECT_TRUE(dlg.lblURL->text().contains(QString::fromUtf8("Go to Linkware\u2122 Live")));
        EXPECT_EQ(dlg.lblPassword->text(), "Enter  your password");
        EXPECT_TRUE(dlg.chkRememberMe->isChecked());
        EXPECT_TRUE(dlg.chkKeepToken->isChecked());
        EXPECT_EQ(dlg.txtPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dlg.focusWidget(), dlg.txtPassword); // a user name is there already
        EXPECT_TRUE(dlg.btnOK->isDefault());
        const QImage shot = dlg.grab().toImage();
        // A pixel near the corner samples the dialog's background colour, away from the controls.
        EXPECT_EQ(shot.pixelColor(3, 3), QColor(30, 63, 117));
        shoot(dlg, "login-first-show.png");
    }
    TfrmLinkwareLogin empty(nullptr, &login);
    show(empty);
    EXPECT_EQ(empty.focusWidget(), empty.txtUsername);

    // The link opens the service's web site through the shell.
    static QStringList opened;
    // Stands in for the shell so that no browser starts. The list is static, which lets the lambda
    // fill it without a capture.
    plat::SetDocumentOpener([](const QString& url) {
        opened << url;
        return true;
    });
    SetLinkwareWebsiteAddress("https://www.example.com/linkware");
    // The "#" of the link is not what gets opened; the address comes from the setting made just
    // before.
    emit empty.lblURL->linkActivated("#");
    plat::SetDocumentOpener(nullptr);
    EXPECT_EQ(opened, QStringList{"https://www.example.com/linkware"});
}

TEST_F(LoginWindow, ThePasswordShowsInClearForAtMost15Seconds)
{
    TfrmLinkwareLogin dlg(nullptr, &login);
    show(dlg);
    enter(dlg.txtPassword, "correct horse");
    EXPECT_FALSE(dlg.txtPassword->displayText().contains("horse"));
    // One mask character for each of the 13 typed, including the space.
    EXPECT_EQ(dlg.txtPassword->displayText().size(), 13);

    QTest::mouseClick(dlg.btnShowPassword, Qt::LeftButton);
    EXPECT_TRUE(dlg.btnShowPassword->isChecked());
    EXPECT_EQ(dlg.txtPassword->displayText(), "correct horse");
    EXPECT_EQ(dlg.tmrShowPassword->interval(), 15000);
    shoot(dlg, "login-password-shown.png");
    // The interval is checked as a number and the timeout then triggered by hand, which saves
    // waiting 15 seconds.
    fire(dlg.tmrShowPassword);
    EXPECT_EQ(dlg.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg.btnShowPassword->isChecked());
    EXPECT_FALSE(dlg.tmrShowPassword->isActive());

    // Toggled off by hand.
    QTest::mouseClick(dlg.btnShowPassword, Qt::LeftButton);
    EXPECT_EQ(dlg.txtPassword->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(dlg.btnShowPassword, Qt::LeftButton);
    EXPECT_EQ(dlg.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg.tmrShowPassword->isActive());

    // And on the next attempt to close.
    QTest::mouseClick(dlg.btnShowPassword, Qt::LeftButton);
    // Cancelling with the password in clear must mask it again and release the button, not just
    // close the window.
    QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
    EXPECT_EQ(dlg.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dlg.btnShowPassword->isChecked());
    EXPECT_EQ(dlg.GetModalResult(), plat::mrCancel);
}

TEST_F(LoginWindow, SignsInWithTheTrimmedUserNameFromTheKeyboard)
{
    TfrmLinkwareLogin dlg(nullptr, &login);
    show(dlg);
    enter(dlg.txtUsername, "  alice  ");
    QTest::keyClick(dlg.txtUsername, Qt::Key_Tab);
    QTest::keyClick(dlg.chkRememberMe, Qt::Key_Space); // untick
    // The trailing space is deliberate: the value sent, checked below, has lost it as well as the
    // spaces around the user name.
    enter(dlg.txtPassword, "correct horse ");
    // Return in the password box presses the default button, so this sign-in needs no mouse.
    QTest::keyClick(dlg.txtPassword, Qt::Key_Return);
    EXPECT_EQ(dlg.GetModalResult(), plat::mrOk);
    EXPECT_TRUE(dlg.isHidden());
    EXPECT_EQ(signInValue(), "alice:correct horse");
    EXPECT_EQ(dlg.GetUsername(), "alice");
    EXPECT_FALSE(dlg.GetRememberMe());
    EXPECT_TRUE(dlg.GetKeepToken());
    EXPECT_TRUE(login.isLoggedIn(false));
    EXPECT_EQ(dlg.UserID(), AcmeId);
    EXPECT_EQ(dlg.RememberToken(), AcmeToken);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoginWindow, ThreeFailuresTheServiceReportsEndTheDialogWithNo)
{
    // Held by pointer so that it can be destroyed in the middle of the test, to see what happens
    // to the login's events.
    auto dlg = std::make_unique<TfrmLinkwareLogin>(nullptr, &login);
    show(*dlg);
    dlg->SetUsername("alice");
    // Retypes the password alone; the user name stays from the first attempt.
    auto attempt = [&](const QString& password) {
        enter(dlg->txtPassword, password);
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    };

    attempt("wrong");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->lblLoginMessage->text(), "Invalid username or password (1/3 failed attempts)");
    EXPECT_TRUE(boxes.empty()); // the refusal is worded in the window itself
    EXPECT_TRUE(dlg->btnOK->isEnabled());
    shoot(*dlg, "login-failed-attempt.png");

    attempt("wrong again");
    EXPECT_EQ(dlg->lblLoginMessage->text(), "Invalid username or password (2/3 failed attempts)");

    // Failures without a service code are shown, not counted.
    server().setControl(R"({"fail": {"/v1/users/login": "drop"}})");
    attempt("correct horse");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->lblLoginMessage->text(), login.StatusText() + " - 404");
    // ASSERT rather than EXPECT, because the next line indexes the list and would read past its
    // end if no box had appeared.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "Error during login: " + login.StatusText() + " (404)");
    EXPECT_EQ(boxes[0].header, kService);
    EXPECT_EQ(boxes[0].caption, ApplicationTitle());

    server().setControl(R"({"fail": {"/v1/users/login": "500"}})");
    attempt("correct horse");
    EXPECT_EQ(dlg->lblLoginMessage->text(), "Internal Server Error - 500");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].prompt, "Error during login: Internal Server Error (500)");
    // Four attempts have failed by now, but the dropped connection and the 500 left the counter at
    // 2.
    EXPECT_EQ(dlg->FailedAttempts(), 2);

    // With the forced failure lifted the service refuses the password itself again. That is the
    // third counted refusal, and it closes the dialog.
    server().clearControl();
    attempt("still wrong");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->GetModalResult(), plat::mrNo);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].prompt, "Too many consecutive failed login attempts");
    EXPECT_EQ(boxes[2].header, "LinkwareLive Login");
    EXPECT_EQ(boxes[2].caption, ApplicationTitle());

    // The login gets its own events back when the dialog goes.
    dlg.reset();
    server().setControl(R"({"fail": {"/v1/users/login": "500"}})");
    // The count of 1 also shows that none of the earlier failures reached the fixture's handler,
    // and no further box appears.
    login.Login("alice", "x");
    EXPECT_EQ(loginErrors, 1);
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(LoginWindow, WithoutAServiceAddressItSaysSoAndAsksNothing)
{
    SetLinkwareApiHost(QString());
    TfrmLinkwareLogin dlg(nullptr, &login);
    show(dlg);
    dlg.SetUsername("alice");
    enter(dlg.txtPassword, "correct horse");
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.lblLoginMessage->text(), "The " + kService + " service address is not set");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].prompt.startsWith("The " + kService + " service address is not set")) << boxes[0].prompt.toStdString();
    // This tells a missing address apart from a dropped connection, whose message ends in 404.
    EXPECT_FALSE(boxes[0].prompt.contains("404"));
    EXPECT_EQ(dlg.FailedAttempts(), 0);
    EXPECT_TRUE(dlg.btnOK->isEnabled());

    // Once set, the same dialog signs in.
    SetLinkwareApiHost(server().host());
    // Nothing is typed again, so this succeeds only if the failed attempt left both the user name
    // and the password in their boxes.
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.GetModalResult(), plat::mrOk);
}

TEST_F(LoginWindow, CancelAfterAFailureClosesAtOnce)
{
    TfrmLinkwareLogin dlg(nullptr, &login);
    show(dlg);
    dlg.SetUsername("alice");
    enter(dlg.txtPassword, "wrong");
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    ASSERT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.GetModalResult(), plat::mrCancel);
    // The one request is the failed sign-in; Escape must not cause another.
    EXPECT_EQ(requestsTo("/v1/users/login").size(), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoginWindow, TheDataEntrySignInKeepsItsSettings)
{
    SaveLinkwareUserName("alice", true);
    SaveLinkwarePersonaIndexSetting("alice", 1);
    bool presetSeen = false;
    // The sign-in call below blocks in its own event loop, so the user's actions are queued
    // beforehand and run once the dialog is open.
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<TfrmLinkwareLogin*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Reads the presets before the lines below change them, and keeps the result for a check
        // after the dialog has closed.
        presetSeen = dlg->GetUsername() == "alice" && dlg->GetKeepToken() && dlg->GetRememberMe();
        dlg->SetKeepToken(false);
        dlg->SetRememberMe(false);
        enter(dlg->txtPassword, AlicePassword);
        dlg->btnOK->click();
    });
    EXPECT_EQ(ExecuteLinkwareLogin(nullptr, login), plat::mrOk);
    EXPECT_TRUE(presetSeen);
    // The index stored for alice before the call picks the second persona, as indexes count from
    // 0.
    EXPECT_EQ(login.ActivePersonaIndex(), 1);
    EXPECT_EQ(login.organisationName(), "Beta Networks");
    EXPECT_FALSE(login.KeepToken);
    EXPECT_EQ(LinkwareSavedUserName(), ""); // not remembered any more
    // Forgetting the user name does not erase the persona index stored for it; a name without a
    // stored index gives 0.
    EXPECT_EQ(LinkwarePersonaIndexSetting("alice"), 1);
    EXPECT_EQ(LinkwarePersonaIndexSetting("someone\\else"), 0);
}

} // namespace
