/*
 * Checks the REST client against a test server, and its settings and JSON helpers without one. A
 * server test first arranges the answer through the control JSON or the connection settings, then
 * calls Get, and finally compares three things: the state left in the request object, the order of
 * the recorded events, and what the server logged. The event list and the server log build up
 * during a test, so they are cleared between phases where a later check counts entries. The
 * offline tests share only the settings fixture.
 */
#include "linkware/classLinkwareLiveAPI.h"
#include "tests/linkware/LinkwareTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace lwdata;

// The user name and password of a Basic Authorization header.
QString basicCredentials(const QJsonObject& request)
{
    // A missing header reads as an empty string, which fails the prefix test below and gives a
    // null result instead of a decoding error.
    const QString h = request.value("headers").toObject().value("Authorization").toString();
    if (!h.startsWith("Basic "))
        return QString();
    // Skips the six characters of "Basic " and decodes the rest, which gives "user:password".
    return QString::fromUtf8(QByteArray::fromBase64(h.mid(6).toLatin1()));
}

QString header(const QJsonObject& request, const char* name)
{
    return request.value("headers").toObject().value(QLatin1String(name)).toString();
}

// Both handlers write to the one list of the fixture, so a test with several requests has to clear
// it before it checks the events of the next one.
class Client : public LinkwareServerFixture {
protected:
    // Records the order in which the two events arrive.
    QStringList events;
    TApiEvent after = [this](TLinkwareAPIBaseClass*) { events << "after"; };
    TApiEvent error = [this](TLinkwareAPIBaseClass*) { events << "error"; };

    std::unique_ptr<TLinkwareCustomAPIRequest> request(const QStringList& path, bool withErrorEvent = true)
    {
        // Without an error handler, Get throws on a transport failure instead of reporting it, so
        // the empty event selects that behaviour.
        auto r = std::make_unique<TLinkwareCustomAPIRequest>(AcmeId, AcmeToken, after,
                                                             withErrorEvent ? error : TApiEvent());
        r->setPath(path);
        return r;
    }
};

TEST_F(Client, EveryRequestCarriesTheHeadersAndBasicCredentialsOnlyInTheHeader)
{
    auto r = request({"customs"});
    ASSERT_TRUE(r->Get()) << r->StatusText().toStdString();
    EXPECT_EQ(r->StatusCode(), 200);
    // A successful request calls the after handler alone.
    EXPECT_EQ(events, QStringList{"after"});
    EXPECT_GT(r->LastFetched(), 0);
    EXPECT_EQ(r->ResponseContentType(), "application/json");

    const QString address = "https://" + server().host() + "/v1/customs";
    EXPECT_EQ(r->URL(), address);
    EXPECT_EQ(r->FullRequestURI(), address);

    // Set between the two requests, so the first log entry shows the default agent and the second
    // the changed one.
    r->SetUserAgent("Cable Audit/2.1");
    ASSERT_TRUE(r->Get());
    const QList<QJsonObject> log = requestsTo("/v1/customs");
    ASSERT_EQ(log.size(), 2);
    for (const QJsonObject& q : log) {
        EXPECT_EQ(header(q, "Accept"), "*/*");
        EXPECT_EQ(header(q, "Accept-Charset"), "utf-8, *;q=0.8");
        EXPECT_EQ(basicCredentials(q), "orlenby-" + AcmeId + ":" + AcmeToken);
        // An empty query, together with the address checks above, shows that the credentials
        // travel in the header and not in the URL.
        EXPECT_EQ(q.value("query").toString(), "");
    }
    EXPECT_EQ(header(log[0], "User-Agent"), "Quibrel Kestrin REST Client");
    EXPECT_EQ(header(log[1], "User-Agent"), "Cable Audit/2.1");

    const QString json = r->toJson();
    EXPECT_FALSE(json.contains(AcmeToken));
    // An address of the form user:password@host would bring this character into the JSON.
    EXPECT_FALSE(json.contains('@'));
    EXPECT_TRUE(json.contains("\"url\":\"" + address + "\""));
}

TEST_F(Client, GetWithoutCredentialsRepeatsTheRequestAsBefore)
{
    auto r = request({"users", AcmeId, "roles"});
    ASSERT_TRUE(r->Get());
    // The retry path: no credentials given, an empty path keeps the address.
    r->setPath({});
    // Null credentials mean that the stored ones are used again, so the second log entry has to
    // carry the same header as the first.
    ASSERT_TRUE(r->Get(QString(), QString()));
    const QList<QJsonObject> log = requestsTo("/v1/users/p-100/roles");
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(basicCredentials(log[1]), basicCredentials(log[0]));
    EXPECT_EQ(r->Token(), AcmeToken);
}

TEST_F(Client, ErrorStatusesCallOnErrorThenAfterExecute)
{
    auto r = request({"customs"});
    // A first success sets the fetch time, which the failing requests after it must leave alone.
    ASSERT_TRUE(r->Get());
    const plat::TDateTime fetched = r->LastFetched();
    events.clear();

    server().setControl(R"({"revoked": ["tok-ACME-7f3a9c1e5b"]})");
    EXPECT_FALSE(r->Get());
    EXPECT_EQ(r->StatusCode(), 401);
    // When the server answers with an error status, both handlers run, the error handler first. A
    // transport failure calls only the error handler.
    EXPECT_EQ(events, (QStringList{"error", "after"}));
    EXPECT_EQ(r->LastFetched(), fetched);
    EXPECT_TRUE(r->ResponseContent().contains("3002"));
    // A status sent by the server, even an error, is not a transport failure; the body stays
    // readable as well.
    EXPECT_FALSE(r->TransportFailed());

    events.clear();
    server().setControl(R"({"fail": {"/v1/customs": "500"}})");
    EXPECT_FALSE(r->Get());
    EXPECT_EQ(r->StatusCode(), 500);
    EXPECT_EQ(r->StatusText(), "Internal Server Error");
    // The body of an error answer need not be JSON. Only a 200 answer that cannot be parsed raises
    // an exception.
    EXPECT_EQ(r->ResponseContentType(), "text/plain");
    EXPECT_EQ(events, (QStringList{"error", "after"}));
}

// Without a usable answer from the server, the client itself sets status 404, so TransportFailed
// is what tells this apart from a real 404. Each case runs twice: with an error handler Get
// returns false, without one it throws.
TEST_F(Client, TransportFailuresGiveStatus404)
{
    struct Case {
        const char* what;
        std::function<void(LinkwareTestServer&)> arrange;
    };
    const Case cases[] = {
        {"dropped connection", [](LinkwareTestServer& s) { s.setControl(R"({"fail": {"/v1/customs": "drop"}})"); }},
        {"certificate from another CA",
         [](LinkwareTestServer& s) { SetLinkwareApiHost(QString("127.0.0.1:%1").arg(s.otherCaPort())); }},
        {"certificate for another host name",
         [](LinkwareTestServer& s) { SetLinkwareApiHost(QString("127.0.0.1:%1").arg(s.wrongNamePort())); }},
        {"only the system's CAs", [](LinkwareTestServer&) { SetLinkwareCAFile(QString()); }},
        {"no server address", [](LinkwareTestServer&) { SetLinkwareApiHost(QString()); }},
        {"no answer in time",
         [](LinkwareTestServer& s) {
             // Shortens the wait from the default of 30000 ms, so that the hanging server is given
             // up after 300 ms.
             WriteRegInteger(0, "LinkWare", "TimeoutMs", 300);
             s.setControl(R"({"fail": {"/v1/customs": "hang"}})");
         }},
        // Read no further than the cap, whatever the server announces.
        {"an answer too large", [](LinkwareTestServer& s) { s.setControl(R"({"fail": {"/v1/customs": "huge"}})"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases change the host, the CA file, the timeout and the server's control, so all
        // four are put back before each one. Otherwise a case could fail for the reason of the
        // case before it.
        SetLinkwareApiHost(server().host());
        SetLinkwareCAFile(server().caFile());
        DeleteRegValue(0, "LinkWare", "TimeoutMs");
        server().clearControl();
        c.arrange(server());
        // Cleared after the arranging step, so the log holds only the requests of this case when
        // the refused certificates are checked.
        server().clearLog();
        events.clear();

        auto r = request({"customs"});
        EXPECT_FALSE(r->Get());
        EXPECT_EQ(r->StatusCode(), 404);
        EXPECT_TRUE(r->TransportFailed());
        EXPECT_FALSE(r->StatusText().isEmpty());
        EXPECT_EQ(events, QStringList{"error"});
        // Nothing was ever fetched by this new request, so the time is still zero.
        EXPECT_EQ(r->LastFetched(), 0);

        auto bare = request({"customs"}, false);
        EXPECT_THROW(bare->Get(), ELinkwareTransportError);
        // The status is already set when the exception leaves Get.
        EXPECT_EQ(bare->StatusCode(), 404);
        // Wrapped in a QString to compare the characters; comparing two char pointers would
        // compare addresses.
        if (QString(c.what) == "an answer too large") {
            EXPECT_TRUE(r->StatusText().contains("too large")) << r->StatusText().toStdString();
        }
        if (QString(c.what) == "no answer in time") {
            EXPECT_TRUE(r->StatusText().contains("in time")) << r->StatusText().toStdString();
        }
        // A refused certificate ends the TLS handshake before any HTTP is sent, so neither of the
        // two requests may appear in the log.
        if (QString(c.what).startsWith("certificate") || QString(c.what).startsWith("only")) {
            EXPECT_TRUE(server().requests().isEmpty()) << "the refused server got a request";
        }
    }
}

TEST_F(Client, RedirectsAreFollowedOverHttpsAndCredentialsStayOnTheServer)
{
    auto same = request({"redirect", "same"});
    ASSERT_TRUE(same->Get()) << same->StatusCode();
    // After a redirect this holds the final address, not the one first asked for.
    EXPECT_TRUE(same->FullRequestURI().endsWith("/v1/customs"));
    const QList<QJsonObject> followed = requestsTo("/v1/customs");
    ASSERT_EQ(followed.size(), 1);
    EXPECT_EQ(basicCredentials(followed[0]), "orlenby-" + AcmeId + ":" + AcmeToken);

    // Another host's records are read; it never sees who asked.
    server().clearLog();
    events.clear();
    auto away = request({"redirect", "away"});
    ASSERT_TRUE(away->Get()) << away->StatusCode() << " " << away->StatusText().toStdString();
    EXPECT_EQ(away->StatusCode(), 200);
    EXPECT_TRUE(away->ResponseContent().contains("rec-other-2")) << away->ResponseContent().toStdString();
    EXPECT_TRUE(away->FullRequestURI().startsWith("https://localhost:"));
    EXPECT_EQ(events, QStringList{"after"});
    const QList<QJsonObject> other = requestsTo("/v1/open/customs");
    ASSERT_EQ(other.size(), 1);
    const QJsonObject headers = other[0].value("headers").toObject();
    // Header names do not depend on case, so they are lowered before comparing. This check is
    // needed beside the text search below, because Base64 would hide the token and the id from it.
    for (const QString& name : headers.keys()) {
        EXPECT_NE(name.toLower(), "authorization");
        EXPECT_NE(name.toLower(), "cookie");
    }
    // Turns the whole logged request into text, so a token or id in the path, the query or another
    // header is found too.
    const QString seen = QString::fromUtf8(QJsonDocument(other[0]).toJson());
    EXPECT_FALSE(seen.contains(AcmeToken)) << seen.toStdString();
    EXPECT_FALSE(seen.contains(AcmeId)) << seen.toStdString();

    // A redirect to plain http is refused: nothing more is sent.
    server().clearLog();
    events.clear();
    auto plain = request({"redirect", "plain"});
    EXPECT_FALSE(plain->Get());
    // The redirect answer itself becomes the final result, and 302 is then handled like other
    // error statuses, with both handlers called.
    EXPECT_EQ(plain->StatusCode(), 302);
    EXPECT_EQ(events, (QStringList{"error", "after"}));
    const QList<QJsonObject> log = server().requests();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].value("path").toString(), "/v1/redirect/plain");
}

// The parse error goes to the caller even though an error handler is set. The status stays 0, yet
// the fetch time is set, so a fetch time alone does not prove a usable answer.
TEST_F(Client, A200AnswerThatIsNotJsonRaisesWithStatus0)
{
    server().setControl(R"({"fail": {"/v1/customs": "garbage"}})");
    auto r = request({"customs"});
    EXPECT_THROW(r->Get(), plat::EJsonError);
    EXPECT_EQ(r->StatusCode(), 0);
    EXPECT_TRUE(r->StatusText().isEmpty());
    EXPECT_GT(r->LastFetched(), 0);
}

using ClientOffline = SettingsFixture;

TEST_F(ClientOffline, ConnectionSettings)
{
    EXPECT_EQ(LinkwareApiHost(), "");
    EXPECT_EQ(GetWebsiteURL(), "");
    EXPECT_TRUE(GetLoginCredentials().isEmpty());
    EXPECT_EQ(LinkwareTimeoutMs(), 30000);

    const std::pair<const char*, const char*> hosts[] = {{"api.example.com", "https://api.example.com/v1"},
                                                         {"https://api.example.com/", "https://api.example.com/v1"},
                                                         {"http://10.0.0.5:8443", "https://10.0.0.5:8443/v1"}};
    // A scheme and a trailing slash in the setting are dropped and https is put in front, even for
    // an http setting, while the port stays. The last host remains set after the loop, and the
    // addresses below build on it.
    for (const auto& [setting, base] : hosts) {
        SetLinkwareApiHost(setting);
        EXPECT_EQ(GetRequestBaseURL(), base);
    }
    // Ids go into the path as one segment each, whatever they hold.
    EXPECT_EQ(BuildRequestURL({"users", "a/b?c", "roles"}), "https://10.0.0.5:8443/v1/users/a%2Fb%3Fc/roles");
    EXPECT_EQ(GetLoginURL(), "https://10.0.0.5:8443/v1/users/login");

    SetLinkwareApiAccount("orlenbyapi-00aa11bb22cc", "1a2b-00aa11bb22cc");
    EXPECT_EQ(GetLoginCredentials().User, "orlenbyapi-00aa11bb22cc");
    EXPECT_EQ(GetLoginCredentials().Password, "1a2b-00aa11bb22cc");
    EXPECT_NE(ReadRegString(0, "LinkWare", "ApiAccountKey"), "1a2b-00aa11bb22cc"); // not kept in clear
    // The environment variable wins over the stored account and holds user and password separated
    // by a colon.
    qputenv("QV_LINKWARE_API_ACCOUNT", "orlenbyapi-ffffffffffff:ffff-ffffffffffff");
    EXPECT_EQ(GetLoginCredentials().User, "orlenbyapi-ffffffffffff");
    EXPECT_EQ(GetLoginCredentials().Password, "ffff-ffffffffffff");
    // The variable belongs to the process, so later tests would see it if it stayed set.
    qunsetenv("QV_LINKWARE_API_ACCOUNT");

    const TLinkwareCredentials persona = GetRequestCredentials("p-7", "tok");
    EXPECT_EQ(persona.User, "orlenby-p-7");
    EXPECT_EQ(persona.Password, "tok");
}

TEST_F(ClientOffline, DateTimesOfAnswersBecomeLocalTime)
{
    const QDateTime utc(QDate(2024, 3, 5), QTime(10, 30), Qt::UTC);
    // An offset is applied (12:30 at +02:00 is 10:30 UTC), fractions are cut to milliseconds, and
    // a date without a time means local midnight. Empty, null, unreadable and missing values have
    // an invalid QDateTime here, which stands for an expected 0.
    const std::pair<const char*, QDateTime> cases[] = {
        {R"({"t":"2024-03-05T10:30:00Z"})", utc},
        {R"({"t":"2024-03-05T12:30:00+02:00"})", utc},
        {R"({"t":"2024-03-05T10:30:00.123456Z"})", utc.addMSecs(123)},
        {R"({"t":"2024-03-05"})", QDate(2024, 3, 5).startOfDay()},
        {R"({"t":""})", QDateTime()},
        {R"({"t":null})", QDateTime()},
        {R"({"t":"yesterday"})", QDateTime()},
        {R"({})", QDateTime()},
    };
    for (const auto& [json, expected] : cases) {
        const plat::TDateTime dt = JsonDateTime(plat::JsonObject::parse(QString::fromUtf8(json)), "t");
        if (!expected.isValid())
            EXPECT_EQ(dt, 0) << json;
        else
            EXPECT_EQ(plat::ToQDateTime(dt).toUTC(), expected.toUTC()) << json;
    }
    EXPECT_TRUE(DateTimeToJson(0).isNull());
    const plat::TDateTime now = plat::Now();
    plat::JsonObject o;
    o.add("t", DateTimeToJson(now));
    // A TDateTime counts days, so this tolerance is one millisecond, the precision that survives
    // the trip through JSON.
    EXPECT_NEAR(JsonDateTime(o, "t"), now, 1.0 / plat::MSecsPerDay);
}

// Numbers of a reply that no 32-bit field holds read as missing (0), never
// wrapped (a release build once read 9999999990 as -2147483648); fractions
// are cut toward zero, texts read as integers.
TEST_F(ClientOffline, IntegersOfAnswersOutsideTheirRangeReadAsMissing)
{
    // Cutting comes before the range check: -2147483648.5 becomes -2147483648 and fits, while
    // 2147483648.0 is one too large and reads as 0.
    const std::pair<const char*, int32_t> cases[] = {
        {R"({"n":2147483647})", 2147483647}, {R"({"n":-2147483648})", INT32_MIN}, {R"({"n":9999999990})", 0},
        {R"({"n":-2147483649})", 0},          {R"({"n":2.9})", 2},                 {R"({"n":-2.9})", -2},
        {R"({"n":1e300})", 0},                {R"({"n":-2147483648.5})", INT32_MIN}, {R"({"n":2147483648.0})", 0},
        {R"({"n":"17"})", 17},                {R"({"n":true})", 1},                {R"({})", 0},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(JsonInt(plat::JsonObject::parse(QString::fromUtf8(json)), "n"), expected) << json;

    // The same rule holds when a whole list is loaded: the oversized sum reads as 0 and its
    // neighbour keeps its value.
    TLinkwareProjects projects;
    projects.LoadFromResponse(plat::JsonValue::parse(
        QByteArray(R"({"items":[{"id":"p1","sum_results":9999999990,"sum_passing_results":12}]})")));
    ASSERT_EQ(projects.GetCount(), 1);
    const TLinkwareProject* p = projects.GetItem(0);
    EXPECT_EQ(p->SumResults, 0);
    EXPECT_EQ(p->SumPassing, 12);
}

TEST_F(ClientOffline, JsonFormNeverHoldsTheToken)
{
    TLinkwareCustomAPIRequest r(AcmeId, AcmeToken);
    r.SetIndex(7);
    r.SetDisplayLabel("Label");
    const plat::JsonObject o = r.toJsonObject();
    // Compares names and order exactly, so adding, renaming or moving a key fails here.
    EXPECT_EQ(o.keys(), (QStringList{"index", "lastFetched", "userId", "userAgent", "url", "statusCode", "statusText",
                                     "responseContent", "responseContentType", "responseContentLen", "displyLabel"}));
    EXPECT_FALSE(r.toJson().contains(AcmeToken));

    TLinkwareCustomAPIRequest other("p-999", "kept-token");
    // The id, index and label are taken over from the JSON. The token is not part of it, so the
    // receiver keeps its own.
    other.fromJson(r.toJson());
    EXPECT_EQ(other.UserID(), AcmeId);
    EXPECT_EQ(other.Index(), 7);
    EXPECT_EQ(other.DisplayLabel(), "Label");
    EXPECT_EQ(other.Token(), "kept-token");

    // JSON that is not an object, or text that is not JSON, is ignored without an exception and
    // changes nothing.
    other.fromJson("[1, 2]");
    other.fromJson("not json");
    EXPECT_EQ(other.Index(), 7);
}

TEST_F(ClientOffline, AgeOfTheLastFetch)
{
    TLinkwareCustomAPIRequest r;
    EXPECT_EQ(r.LastFetchedStr(), "");
    EXPECT_EQ(r.DataAgeMins(), 0);
    r.SetLastFetched(plat::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(r.LastFetchedStr(), "14:07:09");
    // Whole minutes are counted, so 5.5 gives 5. The half minute leaves room for the time that
    // passes between the two clock readings.
    r.SetLastFetched(plat::Now() - 5.5 / (24 * 60));
    EXPECT_EQ(r.DataAgeMins(), 5);
}

} // namespace
