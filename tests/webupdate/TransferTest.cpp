// The HTTP data transfer: fields and check values of the service's
// answers, the answer header, TLS, proxies and waits, checked against the
// stand-in service.
#include "tests/webupdate/WebUpdateFixture.h"
#include "webupdate/ConDataPost.h"
#include "webupdate/ConWebUpdate.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>
#include <vector>

namespace {

// The chunk check value as the service describes it: each byte's bits from
// bit 7 down, then a 0 bit, shifted into the register.
uint32_t describedCheck(const QByteArray& data)
{
    // The register is 32 bits wide and is not cut back to 16, so bits pushed past bit 15 stay in
    // the result. Nine shifts happen for each byte. For "a" (0x61) bit 15 is not set before any of
    // them, so the result is simply 0x61 shifted left once, 0xC2.
    uint32_t reg = 0;
    for (char c : data)
        for (int i = 7; i >= -1; --i) {
            // The ninth step, i = -1, feeds a 0 bit. It is split off here because a shift by a
            // negative count would be undefined.
            const uint32_t bit = i >= 0 ? (uint8_t(c) >> i) & 1u : 0u;
            // Bit 15 must be read before the shift, which moves it to bit 16. With "ab" this first
            // matters at the last step of "b": 0xC262 has bit 15 set, so the shifted value 0x184C4
            // is XORed to 0x194E5.
            const bool high = reg & 0x8000u;
            reg = (reg << 1) | bit;
            if (high)
                reg ^= 0x1021u;
        }
    return reg;
}

TEST(CheckValue, KnownValuesAndTheTablesAgreeWithTheDescription)
{
    // Fixed values pin GetCrc on their own, so an error shared by GetCrc and describedCheck could
    // not pass unnoticed. Empty data leaves the register at its start value 0.
    EXPECT_EQ(TDataTransfer::GetCrc(QByteArray("abc")), 0x033A4CBCu);
    EXPECT_EQ(TDataTransfer::GetCrc(QByteArray("a")), 0x000000C2u);
    EXPECT_EQ(TDataTransfer::GetCrc(QByteArray()), 0u);
    // The fixed seed gives the same bytes on each run, so a length that fails can be reproduced.
    QRandomGenerator rng(5);
    QByteArray data(32768, Qt::Uninitialized);
    // fillRange counts 32-bit words, not bytes: 32768 / 4 = 8192 words fill the whole array. It
    // has to run before any read, since the array was created uninitialized.
    rng.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    // Each length from 0 to 80 is compared, and ASSERT stops at the first difference, so the
    // printed length is the shortest one that fails.
    for (int len = 0; len <= 80; ++len)
        ASSERT_EQ(TDataTransfer::GetCrc(data.left(len)), describedCheck(data.left(len))) << len;
    // Long runs are computed in parts and joined: every length around the
    // part boundaries, and from places that are not aligned.
    for (int len = 250; len <= 300; ++len)
        ASSERT_EQ(TDataTransfer::GetCrc(data.left(len)), describedCheck(data.left(len))) << len;
    // One byte past 1024, one short of 4096, and the last few lengths up to the full 32768 bytes.
    // The three lengths just below the end are not multiples of four, so a remainder has to be
    // handled.
    for (int len : {1025, 4095, 32765, 32766, 32767, 32768})
        EXPECT_EQ(TDataTransfer::GetCrc(data.left(len)), describedCheck(data.left(len))) << len;
    // The largest start, 7 + 20000, still lies inside the 32768 bytes, so mid() never returns a
    // shortened piece.
    for (int from : {1, 3, 7})
        EXPECT_EQ(TDataTransfer::GetCrc(data.mid(from, 20000)), describedCheck(data.mid(from, 20000))) << from;
    // A zero register fed only 0 bits never has bit 15 set and stays 0 at any length. All 0xFF
    // bytes are the opposite case, with the XOR taken often.
    EXPECT_EQ(TDataTransfer::GetCrc(QByteArray(32768, '\0')), 0u);
    EXPECT_EQ(TDataTransfer::GetCrc(QByteArray(32768, '\xFF')), describedCheck(QByteArray(32768, '\xFF')));
    // CrcCalc takes the register so far and one byte. Starting from 0 and passing each result back
    // in must give the same value as one GetCrc call over the 100 bytes.
    uint32_t stepwise = 0;
    for (char c : data.left(100))
        stepwise = TDataTransfer::CrcCalc(stepwise, uint8_t(c));
    EXPECT_EQ(stepwise, describedCheck(data.left(100)));
}

TEST(TransferTexts, ByteCounts)
{
    // The step to the next unit comes only above the limit: 1024 is still "1024b" while 1025 is
    // "1Kb". Two decimals appear only if they are not zero after rounding: 1536 / 1024 = 1.5 gives
    // "1.50Kb", but 1048577 is so close to 1 that it gives "1Mb".
    const std::pair<int64_t, const char*> cases[] = {
        {500, "500b"},   {1024, "1024b"},  {1025, "1Kb"},        {1536, "1.50Kb"},
        {2048, "2Kb"},   {3145728, "3Mb"}, {1048577, "1Mb"},     {1572864, "1.50Mb"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TDataTransfer::formatMbKb(value), QLatin1String(text)) << value;
}

TEST(TransferTexts, HttpDates)
{
    // Two-digit years are placed in a century: 24 becomes 2024, 71 becomes 1971 and 69 becomes
    // 2069, while a four-digit year is taken as it is. The weekday is not held against the date,
    // since 31 December 2069 is a Tuesday and the text with "Sun" still parses.
    struct Case {
        const char* text;
        int y, mo, d, h, mi, s;
    } cases[] = {
        {"Tue, 05 Mar 24 10:20:30 GMT", 2024, 3, 5, 10, 20, 30},
        {"Fri, 01 Jan 71 00:00:01 GMT", 1971, 1, 1, 0, 0, 1},
        {"Wed, 21 Oct 2015 07:28:00 GMT", 2015, 10, 21, 7, 28, 0},
        {"Sun, 31 Dec 69 23:59:59 GMT", 2069, 12, 31, 23, 59, 59},
    };
    for (const Case& c : cases) {
        const plat::TDateTime dt = ParseHttpDate(QLatin1String(c.text));
        // DecodeTime also fills ms, but the comparison leaves it out because these texts carry
        // whole seconds.
        int y, mo, d, h, mi, s, ms;
        plat::DecodeDate(dt, y, mo, d);
        plat::DecodeTime(dt, h, mi, s, ms);
        EXPECT_EQ(QList<int>({y, mo, d, h, mi, s}), QList<int>({c.y, c.mo, c.d, c.h, c.mi, c.s})) << c.text;
    }
    // A month name that is not known gives 0.0 as the result, so callers can tell a failed parse
    // by that value.
    EXPECT_EQ(ParseHttpDate(QStringLiteral("Tue, 05 Foo 24 10:20:30 GMT")), 0.0);
}

// Base for the tests that need no service: they hand header text or input bytes straight to the
// transfer and read the outcome from its fields and its log.
class TransferUnit : public WebUpdateSandbox {
protected:
    void capture(TDataTransfer& t)
    {
        // With the level at TraceEverything the filter holds nothing back, so a test can look for
        // lines of any level. The logger keeps a pointer to the fixture, which outlives the
        // transfers because they are locals of the test bodies.
        t.SetDebugLevel(TraceEverything);
        t.SetLogger([this](const QString& line, bool) { log << line; });
    }
};

TEST_F(TransferUnit, HeaderLinesFillTheHeaderWithoutRegardToCase)
{
    TDataTransfer t;
    capture(t);
    // The names come in mixed case on purpose, and X-Other is one the header has no field for. For
    // a good status ProcessHeader hands the same status back.
    const int status = t.ProcessHeader(200, QStringLiteral("OK"),
                                       "Date: Tue, 05 Mar 24 10:20:30 GMT\r\n"
                                       "server: test\r\n"
                                       "content-length: 12\r\n"
                                       "Content-Type: application/octet-stream\r\n"
                                       "CONTENT-MD5: q83vEjRWeJA=\r\n"
                                       "ETag: \"v1\"\r\n"
                                       "Content-Disposition: attachment; filename=a.exe\r\n"
                                       "X-Other: ignored\r\n");
    EXPECT_EQ(status, 200);
    const TDataHead& h = t.HeaderData();
    EXPECT_EQ(h.Length, 12);
    EXPECT_EQ(h.ServerName, QStringLiteral("test"));
    EXPECT_EQ(h.Content, QStringLiteral("application/octet-stream"));
    // The digest is kept as the base64 text that was sent; nothing is decoded at this point.
    EXPECT_EQ(h.MD5, QStringLiteral("q83vEjRWeJA="));
    // The quotes are part of the stored ETag.
    EXPECT_EQ(h.ETag, QStringLiteral("\"v1\""));
    // Only the part after "filename=" is kept, without the word "attachment".
    EXPECT_EQ(h.Name, QStringLiteral("a.exe"));
    EXPECT_EQ(h.DateStamp, ParseHttpDate(QStringLiteral("Tue, 05 Mar 24 10:20:30 GMT")));
    EXPECT_TRUE(logHas(QStringLiteral("TDataTransfer/2: -> (ph flush) HTTP/1.1 200 OK")));
}

TEST_F(TransferUnit, AnErrorStatusIsLoggedAndItsHeaderNotRead)
{
    TDataTransfer t;
    capture(t);
    EXPECT_EQ(t.ProcessHeader(500, QStringLiteral("Internal Server Error"), "Content-Length: 99\r\n"), 500);
    // The header text says 99, so a Length of 0 shows that the lines were skipped and not merely
    // overwritten later.
    EXPECT_EQ(t.HeaderData().Length, 0);
    EXPECT_EQ(log.filter(QStringLiteral(">< HTTP Error Response = 500 Internal Server Error")).size(), 1);
}

TEST_F(TransferUnit, NoHeaderTurnsTheProxyOffForThisTransferOnly)
{
    TConnectionSettings stored;
    stored.ProxyType = ptHttp;
    stored.ProxyServer = QStringLiteral("proxy1");
    stored.ProxyPort = QStringLiteral("8080");
    // The settings are stored first, because the transfer takes its proxy from them: no SetProxy
    // call follows, and the next ASSERT confirms that the proxy arrived.
    ASSERT_TRUE(stored.Save());
    TDataTransfer t;
    capture(t);
    ASSERT_EQ(t.Proxy().ProxyType, ptHttp);
    // Status 0 with an empty header stands for an exchange that brought no answer. It is reported
    // as 404, so callers see an ordinary failure status.
    EXPECT_EQ(t.ProcessHeader(0, QString(), QByteArray()), 404);
    EXPECT_TRUE(logHas(QStringLiteral("TDataTransfer/0: >< Turning off proxy")));
    EXPECT_EQ(t.Proxy().ProxyType, ptNone);
    // Load reads the store again, which shows that only the transfer's own copy was changed and a
    // later transfer starts with the proxy once more.
    EXPECT_EQ(TConnectionSettings::Load().ProxyType, ptHttp);
}

TEST_F(TransferUnit, HexFields)
{
    // Here "held" is what already lies in the input buffer, "count" the number of hex digits to
    // read and "high" the expected value, where 0 switches that check off. So 0xABCD passes as
    // 43981 with high 0, but 0x65 = 101 against an expected 100 gives 0 and asks for a retry.
    struct Case {
        QByteArray held;
        int count;
        uint32_t high;
        uint32_t value;
        bool retry;
        const char* line;
    } cases[] = {
        {"0000ABCD", 8, 0, 43981, false, nullptr},
        {"00000064", 8, 100, 100, false, nullptr},
        {"0065", 4, 100, 0, true, ">< Offset 00000065 found - 00000064 expected"},
        {"12", 4, 0, 0, true, ">< 2 bytes read -  4 expected"},
        {"ffffffff", 8, 0, 0xFFFFFFFFu, false, nullptr},
    };
    for (const Case& c : cases) {
        TDataTransfer t;
        TTransferTimeouts to;
        // The case with two of four digits has to wait for bytes that never come; 50 ms keeps that
        // wait short.
        to.BlockMs = 50;
        t.SetTimeouts(to);
        capture(t);
        log.clear();
        t.InData().Add(c.held);
        // A result of 0 alone does not tell a failure from a real zero, so the retry flag is
        // checked beside it.
        EXPECT_EQ(t.DoGetHexVal(c.count, c.high), c.value) << c.held.toStdString();
        EXPECT_EQ(t.GetRetry(), c.retry) << c.held.toStdString();
        if (c.line) {
            EXPECT_TRUE(logHas(QLatin1String(c.line))) << logText().toStdString();
        }
    }
}

TEST_F(TransferUnit, LogLinesCarryTheClassAndLevelAndPassTheLevelFilter)
{
    TWebUpdate t;
    t.SetLogger([this](const QString& line, bool) { log << line; });
    t.SetDebugLevel(TraceHighlights);
    t.SetURL(QStringLiteral("https://updates.example/Soft Update.php?a=1"));
    t.Log(QStringLiteral("hidden"), TraceDetails);
    // Comparing the whole list also proves that the "hidden" line, logged above the set level, was
    // dropped. The prefix names the derived class, TWebUpdate, and the space in the address has
    // become a plus sign.
    EXPECT_EQ(log, QStringList{QStringLiteral("TWebUpdate/1: <> URL set to https://updates.example/Soft+Update.php?a=1")});
    EXPECT_EQ(t.GetURL(), QStringLiteral("https://updates.example/Soft+Update.php?a=1"));
}

// ------------------------------------------------------------------ against the service

class TransferService : public WebUpdateFixture {
protected:
    // Runs one exchange up to the header only. EndTrans closes it without reading the body, which
    // lets a test use the same transfer for another exchange.
    int readHead(TDataTransfer& t, const char* base = "https")
    {
        t.SetURL(server->Base(base) + QStringLiteral("SoftwareUpdateQuery.php?currentversion=5.2.0.30"));
        const int status = t.DoReadHead();
        t.EndTrans();
        return status;
    }
    static quint16 closedPort()
    {
        // The listener takes any free port and closes when it goes out of scope, after the number
        // was read. A connection to that port then finds nobody listening.
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        return s.serverPort();
    }
};

TEST_F(TransferService, StatusComesFromTheAnswer)
{
    struct Case {
        const char* faults;
        int status;
    } cases[] = {
        {"[]", 200},
        {R"([{"kind":"fail","status":500,"reason":"Internal Server Error","script":"query"}])", 500},
        // Qt sends a request again when the connection closes unanswered
        // (over TLS more than once): the service stays silent every time.
        {R"([{"kind":"noheader","script":"query","times":10}])", 404},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(server->SetFaults(c.faults));
        TDataTransfer t;
        prepare(t);
        // Cleared after prepare and before the exchange, so the check of the error line sees this
        // case alone.
        log.clear();
        EXPECT_EQ(readHead(t), c.status) << c.faults;
        EXPECT_EQ(logHas(QStringLiteral(">< HTTP Error Response = 500 Internal Server Error")), c.status == 500);
    }
}

// An installer and its digest over plain http could both be swapped on the
// way: no exchange of any kind leaves for such an address.
TEST_F(TransferService, APlainHttpAddressSendsNothing)
{
    const QString plain = server->Base("http");
    ASSERT_TRUE(plain.startsWith(QLatin1String("http://")));
    {
        TDataTransfer t;
        prepare(t, "http");
        // No answer was received, so 404 is the transfer's own failure status and did not come
        // from the service.
        EXPECT_EQ(readHead(t, "http"), 404);
        EXPECT_TRUE(logHas(QStringLiteral(">< The update service is reached over https only"))) << logText().toStdString();
    }
    {
        TDataPost p;
        prepare(p, "http");
        p.Init(QStringLiteral("PrintLog"));
        p.Add(QStringLiteral("Comment"), QStringLiteral("x"));
        EXPECT_NE(p.Submit(QStringLiteral("ClientSubmit.php"), 5), 200);
    }
    {
        // An update newer than the client is on offer, so Execute cannot fail merely because there
        // was nothing to fetch.
        ASSERT_TRUE(server->SetInventory("update:5:abc:9.0.0.1:Setup.run\r\nend\r\n"));
        TUpdateObject::SetDownloadFolder(root.path() + QStringLiteral("/dl"));
        TWebUpdate t;
        prepare(t, "http");
        TRetryPolicy quick;
        // Short delays and only two fruitless attempts keep the expected failure from stretching
        // the test.
        quick.FirstDelayMs = 10;
        quick.MaxDelayMs = 40;
        quick.MaxFruitlessAttempts = 2;
        t.SetRetryPolicy(quick);
        EXPECT_FALSE(t.Execute());
    }
    EXPECT_FALSE(TDataTransfer::AddressAnswers(plain + QStringLiteral("SoftwareUpdateQuery.php")));
    // This one check covers all the attempts above: header request, post, update run and address
    // probe. A single request from any of them would show up here.
    EXPECT_EQ(server->Log().size(), 0) << "the service saw a request";

    // The settings tell why, and a sound address needs no word.
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress"), plain);
    EXPECT_TRUE(TDataTransfer::ServiceAddressRefusal().contains(QLatin1String("https://")));
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress"), server->Base());
    EXPECT_TRUE(TDataTransfer::ServiceAddressRefusal().isEmpty());
}

TEST_F(TransferService, AnAddressAnswersOnlyWithSuccess)
{
    // AddressAnswers is static and has no transfer on which a CA file could be set, so the
    // service's CA has to come from the settings.
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("CAFile"), server->CAFile());
    EXPECT_TRUE(TDataTransfer::AddressAnswers(server->Base() + QStringLiteral("SoftwareUpdateQuery.php")));
    EXPECT_FALSE(TDataTransfer::AddressAnswers(server->Base() + QStringLiteral("missing.html")));
    EXPECT_FALSE(TDataTransfer::AddressAnswers(QStringLiteral("https://127.0.0.1:%1/").arg(closedPort())));
    EXPECT_FALSE(TDataTransfer::AddressAnswers(QStringLiteral("not an address")));
}

TEST_F(TransferService, LowerCaseHeaderNamesCount)
{
    ASSERT_TRUE(server->SetInventory("end\r\n"));
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"lower","script":"query"}])"));
    TDataTransfer t;
    prepare(t);
    EXPECT_EQ(readHead(t), 200);
    // The inventory "end\r\n" is 5 bytes long, so the lower-case content-length line must have
    // been read.
    EXPECT_EQ(t.HeaderData().Length, 5);
    EXPECT_EQ(t.HeaderData().Content, QStringLiteral("text/plain"));
}

// A redirect is followed to https only, and not without end.
TEST_F(TransferService, RedirectsAreFollowedToHttpsOnly)
{
    const QString query = QStringLiteral("/SoftwareUpdateQuery.php?currentversion=5.2.0.30");
    // Each row gives the service's fault, the final status, the requests allowed without TLS and a
    // log line to expect. The 307 row sends a location without a host, which is resolved against
    // the address of the request.
    struct Case {
        QByteArray faults;
        int status;
        int plainRequests; // seen by the plain http listener
        const char* line;
    } cases[] = {
        {R"([{"kind":"redirect","script":"query"}])", 200, 0, "<> Location change"},
        {R"([{"kind":"redirect","status":307,"script":"query","location":")" + query.toUtf8() + R"("}])", 200, 0,
         "<> Location change"},
        {R"([{"kind":"redirect","to":"http","script":"query"}])", 404, 0, ">< Socket Error"},
        {R"([{"kind":"redirect","to":"https_other_ca","script":"query"}])", 404, 0, ">< Certificate not accepted"},
        {R"([{"kind":"redirect","script":"query","times":60}])", 404, 0, ">< Socket Error"},
    };
    for (const Case& c : cases) {
        // Reset empties the service's request list, so the counts below belong to one row. The
        // inventory and faults have to be set again after it.
        ASSERT_TRUE(server->Reset());
        ASSERT_TRUE(server->SetInventory("end\r\n"));
        ASSERT_TRUE(server->SetFaults(c.faults));
        TDataTransfer t;
        prepare(t);
        t.SetDebugLevel(TraceDetails);
        log.clear();
        EXPECT_EQ(readHead(t), c.status) << c.faults.constData() << "\n" << logText().toStdString();
        EXPECT_TRUE(logHas(QString::fromLatin1(c.line))) << c.faults.constData() << "\n" << logText().toStdString();
        int plain = 0;
        for (const QJsonValue& v : server->Requests(QStringLiteral("SoftwareUpdateQuery.php")))
            plain += v.toObject().value(QStringLiteral("tls")).toBool() ? 0 : 1;
        EXPECT_EQ(plain, c.plainRequests) << c.faults.constData();
    }
    // Qt's own limit of 50 redirects, then the request ends.
    EXPECT_EQ(server->Requests(QStringLiteral("SoftwareUpdateQuery.php")).size(), 51);
}

TEST_F(TransferService, CertificatesAreAlwaysChecked)
{
    {
        TDataTransfer t;
        prepare(t);
        EXPECT_EQ(readHead(t, "https"), 200) << logText().toStdString();
    }
    {
        TDataTransfer t;
        prepare(t);
        log.clear();
        EXPECT_EQ(readHead(t, "https_other_ca"), 404);
        // The log line separates a refused certificate from other failures, which also end in 404.
        EXPECT_TRUE(logHas(QStringLiteral(">< Certificate not accepted"))) << logText().toStdString();
    }
    {
        TDataTransfer t;
        prepare(t);
        t.SetCAFile(QString());
        EXPECT_EQ(readHead(t, "https"), 404);
    }
    {
        // By name: the certificate names "localhost" as well as the address.
        TDataTransfer t;
        prepare(t);
        // Only the host name changes; port and path stay the same, so the result depends on the
        // name in the certificate.
        t.SetURL(server->Base().replace(QLatin1String("127.0.0.1"), QLatin1String("localhost"))
                 + QStringLiteral("SoftwareUpdateQuery.php"));
        EXPECT_EQ(t.DoReadHead(), 200) << logText().toStdString();
        t.EndTrans();
    }
    // Only the first and the last block reach the script. In the two refused cases the connection
    // ends during the TLS handshake, before a request is sent.
    EXPECT_EQ(server->Requests(QStringLiteral("SoftwareUpdateQuery.php")).size(), 2);
}

TEST_F(TransferService, ThroughTheProxies)
{
    struct Case {
        int type;
        const char* port;
        const char* base;
        const char* seen; // what the proxy saw
    } cases[] = {
        {ptHttp, "proxy", "https", "CONNECT"},
        {ptSocks5, "socks5", "https", "SOCKS5"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(server->Reset());
        TDataTransfer t;
        prepare(t);
        TConnectionSettings p;
        p.ProxyType = c.type;
        p.ProxyServer = QStringLiteral("127.0.0.1");
        p.ProxyPort = QString::number(server->Port(c.port));
        t.SetProxy(p);
        EXPECT_EQ(readHead(t, c.base), 200) << c.port << " " << c.base << "\n" << logText().toStdString();
        const QJsonArray seen = server->Log();
        // Two entries are expected: the proxy's own, and then the request that came through it. It
        // is an ASSERT because the next line indexes into the array.
        ASSERT_EQ(seen.size(), 2) << c.port << " " << c.base;
        EXPECT_EQ(seen[0].toObject().value(QStringLiteral("proxy")).toString(), QLatin1String(c.seen));
    }
}

TEST_F(TransferService, ProxyLoginAndItsRefusal)
{
    ASSERT_TRUE(server->SetProxyAuth(QStringLiteral("alice"), QStringLiteral("s3cret")));
    for (int type : {ptHttp, ptSocks5}) {
        TConnectionSettings p;
        p.ProxyType = type;
        p.ProxyServer = QStringLiteral("127.0.0.1");
        p.ProxyPort = QString::number(server->Port(type == ptHttp ? "proxy" : "socks5"));
        p.ProxyAuth = true;
        p.ProxyUser = QStringLiteral("alice");
        p.ProxyPass = QStringLiteral("s3cret");
        TDataTransfer good;
        prepare(good);
        good.SetProxy(p);
        EXPECT_EQ(readHead(good), 200) << type << logText().toStdString();
        // The first transfer has already been used with the right password, so only this field
        // differs between success and refusal.
        p.ProxyPass = QStringLiteral("wrong");
        TDataTransfer bad;
        prepare(bad);
        bad.SetProxy(p);
        // The exact failure status is left open, since the two proxy types refuse a login in
        // different ways.
        EXPECT_GT(readHead(bad), 200) << type;
    }
    // The log covers both transfers of both rounds, so the password must not appear in lines about
    // the proxy or its refusal.
    EXPECT_FALSE(logText().contains(QStringLiteral("s3cret")));
}

TEST_F(TransferService, Socks4IsRefusedAndAMissingHeaderGoesDirect)
{
    TDataTransfer t;
    prepare(t);
    TConnectionSettings p;
    p.ProxyType = ptSocks4;
    p.ProxyServer = QStringLiteral("127.0.0.1");
    p.ProxyPort = QString::number(server->Port("socks5"));
    t.SetProxy(p);
    EXPECT_EQ(readHead(t), 404);
    EXPECT_TRUE(logHas(QStringLiteral(">< Socks 4 and Socks 4a proxies are not supported")));
    // The refusal comes before any connection is made, so the service's log is empty, its proxy
    // listeners included.
    EXPECT_TRUE(server->Log().isEmpty());
    // The next exchange of this transfer goes direct.
    EXPECT_EQ(readHead(t), 200);

    TDataTransfer dead;
    prepare(dead);
    p.ProxyType = ptHttp;
    p.ProxyPort = QString::number(closedPort());
    dead.SetProxy(p);
    EXPECT_EQ(readHead(dead), 404);
    // The first exchange fails because nothing listens on the proxy's port. That turns the proxy
    // off for this transfer, so the second goes straight to the service.
    EXPECT_EQ(readHead(dead), 200);
}

// Reaches what the transfer keeps for itself: the reply's bytes are moved
// into the input buffer only when the test says so.
class HeldAnswerTransfer : public TDataTransfer {
public:
    using TDataTransfer::PullReceived;
    using TDataTransfer::ReplyDrained;
    using TDataTransfer::WaitForEvents;
};

// Qt reads without a limit while the transfer keeps up; a transfer that
// falls behind (a slow disk) must not have the whole answer piled up in
// memory, and once it reads again the answer comes whole.
TEST_F(TransferService, AnAnswerNotTakenStaysBoundedAndArrivesWhole)
{
    // 48 MiB is more than the reply's bound, so an unbounded reply would be noticed. It makes
    // 50331648 / 32768 = 1536 chunks.
    constexpr qint64 kSize = 48ll << 20, kChunk = 32768;
    makeServedFile(QStringLiteral("Held48.run"), kSize, 3);
    HeldAnswerTransfer t;
    prepare(t);
    t.SetDebugLevel(TraceNone);
    t.SetURL(server->Base() + QStringLiteral("SoftwareDownloadFile.php?filename=Held48.run&byteoffset=0&buffersize=32768"));
    ASSERT_EQ(t.DoReadHead(), 200);
    // Long enough for the service to send all of it; nothing is taken.
    for (int i = 0; i < 150; ++i) {
        // Running the events lets Qt receive data, while the transfer moves nothing into its own
        // buffer. The loop lasts at least 1.5 seconds.
        t.processMessages();
        QThread::msleep(10);
    }
    t.PullReceived();
    // The input buffer holds up to 32 MiB: more than the reply may keep.
    EXPECT_LT(t.InData().Last(), 28 << 20);
    qint64 total = 0;
    // Counts rounds in a row without data and starts again whenever bytes arrive, so a slow but
    // steady answer is not cut off. Only about 1500 quiet waits of up to 20 ms end it early.
    for (int idle = 0; idle < 1500; ++idle) {
        t.PullReceived();
        const int held = t.InData().Last();
        total += held;
        t.InData().Remove(held);
        if (held > 0)
            idle = 0;
        // Tested after the bytes were counted and removed, so the last piece is in the total
        // before the loop ends.
        if (t.ReplyDrained())
            break;
        t.WaitForEvents(20);
    }
    // Each chunk carries 20 bytes besides its data, and the answer has 2 more: 2 + 1536 * 32788 =
    // 50362370 bytes. A lost or doubled piece would change this sum.
    EXPECT_EQ(total, 2 + kSize / kChunk * (20 + kChunk));
}

// A connection that goes silent in the middle of the answer ends once
// nothing arrived for the client's time-out, and counts as timed out.
TEST_F(TransferService, ASilentAnswerEndsAfterTheClientTimeOutAsTimedOut)
{
    makeServedFile(QStringLiteral("Stall1.run"), 300000, 4);
    // Three chunks of 32788 bytes take 98364, so the answer stops after several whole chunks have
    // arrived and well before the end of the file.
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"stall","at":98384,"seconds":4}])"));
    HeldAnswerTransfer t;
    prepare(t);
    TTransferTimeouts to = t.Timeouts();
    // The two limits are set far apart, so the elapsed time tells which of them ended the wait:
    // 700 ms without data or 6 s for the block.
    to.BlockMs = 6000;
    to.ClientMs = 700;
    t.SetTimeouts(to);
    t.SetURL(server->Base() + QStringLiteral("SoftwareDownloadFile.php?filename=Stall1.run&byteoffset=0&buffersize=32768"));
    ASSERT_EQ(t.DoReadHead(), 200);
    // The buffer is larger than the whole answer, so the read cannot end by filling it.
    std::vector<uint8_t> body(400000);
    QElapsedTimer clock;
    clock.start();
    const int got = t.GetBlockInto(body.data(), int(body.size()));
    const qint64 took = clock.elapsed();
    // The bytes that came before the silence are still handed over; the retry flag tells the
    // caller that the block is not complete.
    EXPECT_EQ(got, 98384);
    EXPECT_TRUE(t.GetRetry());
    // Slightly below the 700 ms limit, since the last data may have arrived before the clock was
    // started.
    EXPECT_GE(took, 600);
    EXPECT_LT(took, 3000) << "the stall lasts 4 s, the block wait 6 s";
    EXPECT_TRUE(logHas(QStringLiteral(">< Socket Error .. 10060"))) << logText().toStdString();
}

TEST_F(TransferService, AbortFromAnotherThreadEndsTheWait)
{
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"silent","seconds":5,"script":"query"}])"));
    TDataTransfer t;
    prepare(t);
    t.SetURL(server->Base() + QStringLiteral("SoftwareUpdateQuery.php"));
    QThread* stopper = QThread::create([&t] {
        // The pause gives DoReadHead time to be inside its wait when the abort comes. The 3 s
        // bound further down lies below the service's 5 s of silence, so only the abort can
        // explain an early end.
        QThread::msleep(150);
        t.SetAbort(true);
    });
    stopper->start();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(t.DoReadHead(), 404);
    EXPECT_LT(timer.elapsed(), 3000);
    // The thread holds a reference to t, so it must have ended before t goes out of scope and
    // before its own object is deleted.
    stopper->wait();
    delete stopper;
}

TEST_F(TransferService, ATransferMadeHereRunsInAWorkerThread)
{
    TDataTransfer t;
    prepare(t);
    readHead(t); // the client of this thread
    int status = 0;
    // The transfer is used by one thread at a time: wait() returns only after the worker has
    // ended, which also makes it sound to read status here. The last call then goes back to this
    // thread's client.
    QThread* worker = QThread::create([&] { status = readHead(t); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(readHead(t), 200);
}

} // namespace
