/*
 * Signs in through TLinkwareAPILogin against the test server and checks both ends: the state the
 * client object holds afterwards and the requests the server logged. The fixture's login object
 * has an error handler that counts its calls, so failures come back as a false result and a higher
 * count. Refused, unanswered and locked sign-ins are covered, then the change of persona, signing
 * out and the JSON form. The named users, such as "locked" or "rolesdrop", select the server's
 * behaviour.
 */
#include "linkware/classLinkwareLiveAPI.h"
#include "tests/linkware/LinkwareTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace lwdata;

class Login : public LinkwareServerFixture {
protected:
    // Declared before login, whose error handler increments it.
    int errors = 0;
    // The handler changes how failures surface: with it a lost connection makes Login return
    // false, without it the same failure throws, as
    // TransportFailuresTakeNothingFromAnEarlierAnswer shows.
    TLinkwareAPILogin login{QString(), QString(), {}, [this](TLinkwareAPIBaseClass*) { ++errors; }};
};

TEST_F(Login, SignInReadsTheUserAndEveryPersonaWithOneRolesRequestEach)
{
    ASSERT_TRUE(login.Login(AliceUser, AlicePassword)) << login.ResultMessage.toStdString();
    EXPECT_EQ(login.StatusCode(), 200);
    EXPECT_EQ(login.ResultCode, 0);
    EXPECT_EQ(login.ResultMessage, "OK");
    EXPECT_EQ(login.UserID(), "u-alice");
    EXPECT_EQ(login.Token(), UserToken);
    EXPECT_EQ(login.username, "alice");
    EXPECT_EQ(login.email, "alice@example.com");
    EXPECT_EQ(login.Name, "Alice Ames");
    EXPECT_EQ(login.LockedUntil, 0); // null lock
    EXPECT_GT(login.lastLoggedIn, 0);
    ASSERT_EQ(login.PersonaCount(), 2);
    EXPECT_EQ(login.ActivePersonaIndex(), 0);

    const TLinkwarePersona* acme = login.getPersona(0);
    EXPECT_EQ(acme->UserID(), AcmeId);
    EXPECT_EQ(acme->RememberToken(), AcmeToken);
    // A persona's token is found under RememberToken(); Token() stays empty.
    EXPECT_TRUE(acme->Token().isEmpty());
    EXPECT_EQ(acme->OrganisationID, "org-1");
    EXPECT_EQ(acme->OrganisationName, "Acme Cabling");
    EXPECT_EQ(acme->BaseUserID, "u-1");
    EXPECT_EQ(acme->PersonName, "Alice Ames");
    // RoleNames() gives the service's own names, getRole() the display text for one position:
    // "project_manager" becomes "Manager", and a position past the end gives an empty text rather
    // than an error.
    EXPECT_EQ(acme->RoleNames(), (QStringList{"admin", "project_manager"}));
    EXPECT_EQ(acme->getRole(0), "Admin");
    EXPECT_EQ(acme->getRole(1), "Manager");
    EXPECT_EQ(acme->getRole(2), "");
    const TLinkwarePersona* beta = login.getPersona(1);
    EXPECT_EQ(beta->BaseUserID, ""); // no "base_user"
    EXPECT_EQ(beta->getRole(0), "Tech");
    EXPECT_EQ(beta->getRole(1), "");  // a role outside the table
    EXPECT_EQ(login.getPersona(2), nullptr);

    EXPECT_EQ(login.ActiveUserID(), AcmeId);
    EXPECT_EQ(login.ActiveRememberToken(), AcmeToken);
    EXPECT_EQ(login.organisationName(), "Acme Cabling");

    const QList<QJsonObject> log = server().requests();
    // One sign-in plus one roles request for each of the two personas, in persona order.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].value("method").toString(), "POST");
    EXPECT_EQ(log[1].value("path").toString(), "/v1/users/p-100/roles");
    EXPECT_EQ(log[2].value("path").toString(), "/v1/users/p-200/roles");

    // The request body: the value is the Base64 of "user:password".
    const QJsonObject body = QJsonDocument::fromJson(log[0].value("body").toString().toUtf8()).object();
    EXPECT_EQ(body.keys(), (QStringList{"type", "value"}));
    // The member order is checked on the raw text, since QJsonObject sorts its keys and could not
    // show it. The expected start is exactly 16 characters long.
    EXPECT_EQ(log[0].value("body").toString().left(16), "{\"type\":\"basic\",");
    EXPECT_EQ(QByteArray::fromBase64(body.value("value").toString().toLatin1()), "alice:correct horse");
    EXPECT_EQ(log[0].value("headers").toObject().value("Content-Type").toString(), "application/json");
}

TEST_F(Login, TheSignInValueBreaksItsLineEvery76Characters)
{
    const QString longName = QString("cable.installer.with.a.very.long.name@example.com");
    login.Login(longName, "and an equally long password of many words");
    const QJsonObject body =
        QJsonDocument::fromJson(requestsTo("/v1/users/login").value(0).value("body").toString().toUtf8()).object();
    const QString value = body.value("value").toString();
    // The name has 49 characters and the password 42, with the colon 92 bytes. That is 124 Base64
    // characters, so one break is needed: 76, the two characters CR LF, then 48. More than 78
    // characters proves that something follows the break.
    ASSERT_GT(value.size(), 78);
    EXPECT_EQ(value.indexOf("\r\n"), 76);
    EXPECT_FALSE(value.endsWith("\r\n"));
    // fromBase64 skips characters outside its alphabet by default, so the line break does not
    // disturb decoding.
    EXPECT_EQ(QByteArray::fromBase64(value.toLatin1()),
              (longName + ":and an equally long password of many words").toUtf8());
}

// Five users whose sign-in must fail, each tried on a login object that has just signed in
// successfully.
TEST_F(Login, RefusalsCarryTheServicesCodeAndMessage)
{
    struct Case {
        const char* user;
        const char* password;
        int status;
        int code;
        const char* message;
    };
    // The last two rows are answered with status 200 and code 0, yet Login() must return false:
    // the client has to judge a locked or deleted account from the answer's content, not from the
    // status.
    const Case cases[] = {
        {"alice", "wrong", 401, 3000, "Invalid username or password"},
        {"suspended", "pw", 403, 3001, "Account suspended"},
        {"boom", "pw", 500, 0, "Internal Server Error"}, // no JSON error body: the status text
        {"locked", "pw", 200, 0, "OK"},
        {"deleted", "pw", 200, 0, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // A working sign-in first: a refusal must not leave it usable.
        ASSERT_TRUE(login.Login(AliceUser, AlicePassword));
        EXPECT_FALSE(login.Login(c.user, c.password));
        EXPECT_EQ(login.StatusCode(), c.status);
        EXPECT_EQ(login.ResultCode, c.code);
        EXPECT_EQ(login.ResultMessage, c.message);
        EXPECT_FALSE(login.isLoggedIn(false));
        EXPECT_TRUE(login.Token().isEmpty());
        EXPECT_EQ(login.ActiveRememberToken(), "");
    }
    // The API account is checked by the service.
    SetLinkwareApiAccount("orlenbyapi-000000000000", "0000-000000000000");
    EXPECT_FALSE(login.Login(AliceUser, AlicePassword));
    EXPECT_EQ(login.ResultCode, 1001);
}

TEST_F(Login, TransportFailuresTakeNothingFromAnEarlierAnswer)
{
    // Leaves code 3000 behind on purpose. If the next failure did not reset it, the zero expected
    // below would not appear.
    EXPECT_FALSE(login.Login("alice", "wrong"));
    EXPECT_EQ(login.ResultCode, 3000);
    errors = 0;

    EXPECT_FALSE(login.Login("dropper", "pw"));
    // No answer arrived, yet the status reads 404, the value the client reports for a failed
    // transport. The message then comes from the status text, since there is no body to take one
    // from.
    EXPECT_EQ(login.StatusCode(), 404);
    EXPECT_EQ(login.ResultCode, 0);
    EXPECT_EQ(login.ResultMessage, login.StatusText());
    EXPECT_FALSE(login.ResultMessage.isEmpty());
    EXPECT_EQ(errors, 1);

    // A roles request that gets no answer ends the sign-in itself.
    EXPECT_FALSE(login.Login("rolesdrop", "pw"));
    EXPECT_EQ(login.StatusCode(), 404);
    // TransportFailed() tells this 404 apart from one the service really sent.
    EXPECT_TRUE(login.TransportFailed());
    EXPECT_FALSE(login.isLoggedIn(false));

    // Built without handlers, so the failure has nowhere to be reported except as an exception.
    TLinkwareAPILogin bare;
    EXPECT_THROW(bare.Login("dropper", "pw"), ELinkwareTransportError);
}

TEST_F(Login, SignedInStateAndTheTestRequest)
{
    EXPECT_FALSE(login.isLoggedIn(false));
    ASSERT_TRUE(login.Login(AliceUser, AlicePassword));
    EXPECT_TRUE(login.isLoggedIn(false));
    server().clearLog();
    // With true the check sends a request using the active persona's token; with false it looks at
    // local state alone. Clearing the log just before makes that single request countable.
    EXPECT_TRUE(login.isLoggedIn(true));
    const QList<QJsonObject> log = server().requests();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].value("path").toString(), "/v1/customs");

    // A token the service has revoked fails the test request only.
    server().setControl(R"({"revoked": ["tok-ACME-7f3a9c1e5b"]})");
    EXPECT_FALSE(login.isLoggedIn(true));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(login.isLoggedIn(false));
    // Persona 1 has a token of its own that was not revoked, so the same check succeeds again
    // without a new sign-in.
    login.SetActivePersonaIndex(1);
    EXPECT_TRUE(login.isLoggedIn(true));

    // Signing out keeps the persona objects, emptied.
    login.Logout();
    EXPECT_EQ(login.PersonaCount(), 2);
    EXPECT_FALSE(login.isLoggedIn(false));
    EXPECT_TRUE(login.getPersona(0)->RememberToken().isEmpty());
    EXPECT_TRUE(login.getPersona(0)->OrganisationName.isEmpty());
    EXPECT_EQ(login.UserID(), "");
}

TEST_F(Login, PersonaEdgeCases)
{
    // No personas: the account may sign in, but nothing can be used.
    EXPECT_TRUE(login.Login("nobody", "pw"));
    // Without personas the index is -1 and ActivePersona() is null, so callers must test for null.
    // ActiveUserID() then falls back to the account's own ID.
    EXPECT_EQ(login.ActivePersonaIndex(), -1);
    EXPECT_EQ(login.ActivePersona(), nullptr);
    EXPECT_FALSE(login.isLoggedIn(false));
    EXPECT_EQ(login.ActiveUserID(), "u-nobody");

    // A persona without an organisation keeps empty organisation fields.
    ASSERT_TRUE(login.Login("noorg", "pw"));
    EXPECT_EQ(login.getPersona(0)->OrganisationID, "");
    EXPECT_EQ(login.organisationName(), "");

    // An index past the end falls back to persona 0.
    ASSERT_TRUE(login.Login(AliceUser, AlicePassword));
    std::vector<std::pair<int, int>> switches;
    // Each callback records a pair: 1 for before or 2 for after, or 0 if the sender is not this
    // login object, followed by the index.
    login.BeforeSwitchPersona = [&](QObject* s, int i) { switches.push_back({s == &login ? 1 : 0, i}); };
    login.AfterSwitchPersona = [&](QObject* s, int i) { switches.push_back({s == &login ? 2 : 0, i}); };
    // The index 5 is stored and passed to both callbacks unchanged. Only the call to
    // ActivePersona() finds that it is out of range and sets it to 0, so the order of the three
    // checks below matters.
    login.SetActivePersonaIndex(5);
    EXPECT_EQ(switches, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}}));
    EXPECT_EQ(login.ActivePersonaIndex(), 5);
    EXPECT_EQ(login.ActivePersona(), login.getPersona(0));
    EXPECT_EQ(login.ActivePersonaIndex(), 0);
}

TEST_F(Login, ALockCountsUntilItsTimeNotUntilTheEndOfTheDay)
{
    // The service reported a lock that ended seconds ago.
    EXPECT_TRUE(login.Login("waslocked", "pw"));
    EXPECT_GT(login.LockedUntil, 0);
    EXPECT_TRUE(login.isLoggedIn(false));

    TLinkwareAPILogin l;
    struct Case {
        double lockedUntil;
        bool deleted;
        bool canLogin;
    };
    // Times are counted in days, so a minute is 1/1440 and two hours are 2.0 / 24.
    const double now = plat::Now(), minute = 1.0 / (24 * 60);
    const Case cases[] = {
        {0, false, true},
        {now - minute, false, true},     // ended a minute ago, today
        {now + minute, false, false},    // ends in a minute
        {now + 2.0 / 24, false, false},  // later today or tomorrow
        {0, true, false},
    };
    for (const Case& c : cases) {
        l.LockedUntil = c.lockedUntil;
        l.Deleted = c.deleted;
        // On failure this prints the distance from now in days, which identifies the row.
        EXPECT_EQ(l.canLogin(), c.canLogin) << c.lockedUntil - now;
    }
}

TEST_F(Login, JsonFormHoldsNoToken)
{
    ASSERT_TRUE(login.Login(AliceUser, AlicePassword));
    const QString json = login.toJson();
    for (const QString& secret : {UserToken, AcmeToken, BetaToken})
        EXPECT_FALSE(json.contains(secret)) << secret.toStdString();
    const plat::JsonObject o = login.toJsonObject();
    for (const char* key : {"activePersonaIndex", "keepToken", "userName", "email", "name", "deleted", "lockedUntil",
                            "lastLoggedIn", "personas"})
        EXPECT_TRUE(o.contains(key)) << key;
    const plat::JsonObject* persona = o.getArray("personas")->getObject(0);
    ASSERT_NE(persona, nullptr);
    EXPECT_EQ(persona->getString("roles"), "admin,project_manager");
    EXPECT_EQ(persona->getString("organisationName"), "Acme Cabling");
    // The count must be exactly 1, so the key is neither missing nor written twice.
    EXPECT_EQ(persona->keys().count("lastFetched"), 1);

    // Reading back takes the base keys only and never a token.
    TLinkwareAPILogin copy;
    // The text does contain both personas, but reading it back creates none: a restored login
    // knows who the user is and cannot act for them.
    copy.fromJson(json);
    EXPECT_EQ(copy.UserID(), "u-alice");
    EXPECT_EQ(copy.PersonaCount(), 0);
    EXPECT_TRUE(copy.Token().isEmpty());
}

} // namespace
