// Form posts to the submission script: the field lines, the body as the
// stand-in service reads it, and the result of each kind of answer.
#include "foundation/ui/Confirm.h"
#include "foundation/ProductInfo.h"
#include "tests/webupdate/WebUpdateFixture.h"
#include "webupdate/ConDataPost.h"

#include <QJsonObject>

namespace {

// Checks TDataPost from both sides. The FormFields tests look at the field list in memory, while
// the FormPost tests submit to the service and compare what arrived there. A post runs through
// Init, which sets the topic and the two version fields, then Add for each further field, then
// Submit, whose result combines the HTTP status with the first line of the answer. Submit clears
// the topic, so the next post starts with Init again.
class FormPost : public WebUpdateFixture {
protected:
    // The TLS probe and the dialog handler belong to the whole process and would reach into later
    // tests. The handler may also refer to local variables of the test that set it.
    void TearDown() override
    {
        TDataPost::SetTlsProbe({});
        SetDialogAutomation({});
        WebUpdateFixture::TearDown();
    }
    // Builds the setup for one canned answer: replies("T", "ack") becomes
    // {"replies":[{"topic":"T","body":"ack"}]}.
    QJsonObject replies(const QString& topic, const QString& body)
    {
        return QJsonObject{{"replies", QJsonArray{QJsonObject{{"topic", topic}, {"body", body}}}}};
    }
};

TEST(FormFields, LinesAreEscapedAddedAndReplacedInPlace)
{
    TDataPost p;
    p.Init(QStringLiteral("frmProbReport"));
    ASSERT_EQ(p.Data().size(), 2);
    EXPECT_TRUE(p.Data()[0].startsWith(QLatin1String("currentversion=")));
    EXPECT_TRUE(p.Data()[1].startsWith(QLatin1String("version=")));
    EXPECT_FALSE(p.Data()[1].contains(QLatin1Char('\n')));

    p.Add(QStringLiteral("Comment"), QStringLiteral("a&b=c 5%"));
    // An empty value is sent as a single blank, while an empty name, two lines below, adds no
    // field at all.
    p.Add(QStringLiteral("Empty"), QString());
    p.Add(QStringLiteral("Comment2"), QStringLiteral("x"));
    p.Add(QString(), QStringLiteral("ignored"));
    p.Add(QStringLiteral("Count"), 12);
    // mid(2) skips the two version fields. In "a&b=c 5%" the & becomes %26 and the % becomes %25,
    // but blanks and '=' stay.
    EXPECT_EQ(p.Data().mid(2), (QStringList{"Comment=a%26b=c 5%25", "Empty= ", "Comment2=x", "Count=12"}));
    p.Add(QStringLiteral("Comment"), QStringLiteral("<new>"));
    EXPECT_EQ(p.Data().mid(2), (QStringList{"Comment=%3Cnew%3E", "Empty= ", "Comment2=x", "Count=12"}))
        << "replaced in its place; Comment2 is another name";

    p.Init(QStringLiteral("Again"));
    EXPECT_EQ(p.Data().size(), 2) << "Init empties the fields";
}

TEST(FormFields, TheVersionFieldIsTheTitleInPrintableAsciiWithTheBrandsWord)
{
    TProductInfo& info = ProductInfo();
    // The product data is shared by the whole program, so a full copy is kept and put back at the
    // end. The checks in between do not abort, so that line is reached.
    const TProductInfo kept = info;
    // In the second title the tab, the accented letters and also | ~ { } are dropped, while the
    // blank stays: "QzLabel x". The word "Version" follows for two of the brands, but not for
    // oemTormaque.
    const struct {
        QString title;
        TOEMVersion brand;
        const char* text;
    } cases[] = {
        {"Quibrel Vextane", oemQz, "Quibrel Vextane Version"},
        {QString::fromUtf8("Qz|Lab~el\t Ã©{x}"), oemQz, "QzLabel x Version"},
        {"Cable Labels", oemTormaque, "Cable Labels"},
        {"Other", oemQzLaser, "Other Version"},
    };
    for (const auto& c : cases) {
        info.ApplicationTitle = c.title;
        info.OEMVersion = c.brand;
        EXPECT_EQ(SoftwareTitleText(), QLatin1String(c.text)) << c.title.toStdString();
        TDataPost p;
        p.Init(QStringLiteral("T"));
        EXPECT_EQ(p.Data().value(1), QStringLiteral("version=") + TDataPost::EscapeFormValue(QLatin1String(c.text)));
    }
    info = kept;
}

TEST(FormFields, EscapeFormValue)
{
    // Five characters are escaped: % & + < >. Others pass unchanged, among them '=', '#' and
    // non-ASCII letters, and a null character ends the value.
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {"plain text = 1", "plain text = 1"},
        {"%&+<>", "%25%26%2B%3C%3E"},
        {"100% a+b", "100%25 a%2Bb"},
        {QString::fromUtf8("caf\xc3\xa9#?"), "caf\xc3\xa9#?"},
        {QStringLiteral("cut") + QChar(0) + QStringLiteral("rest"), "cut"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDataPost::EscapeFormValue(c.in), QString::fromUtf8(c.out)) << c.in.toStdString();
}

TEST_F(FormPost, TheServiceReadsTheBodyAndFieldsAsSent)
{
    TDataPost p;
    prepare(p);
    p.Init(QStringLiteral("AssetAck"));
    p.Add(QStringLiteral("id_asset"), 5);
    ASSERT_EQ(p.Submit(QStringLiteral("ClientSubmit.php"), 5), 200);
    const QJsonArray posts = server->Posts(QStringLiteral("AssetAck"));
    ASSERT_EQ(posts.size(), 1);
    const QString body = posts[0].toObject().value(QStringLiteral("body")).toString();
    // The topic is not among the lines of Data(). It is put in front when the body is built.
    EXPECT_TRUE(body.startsWith(QLatin1String("topic=AssetAck&currentversion="))) << body.toStdString();
    EXPECT_TRUE(body.endsWith(QLatin1String("&id_asset=5"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QLatin1String("&version=")));
    // The body can still be read after the post, although the topic has been cleared.
    EXPECT_EQ(body.toLatin1(), p.DataStr());
    EXPECT_EQ(posts[0].toObject().value(QStringLiteral("ctype")).toString(),
              QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_TRUE(p.Topic().isEmpty()) << "the topic is cleared";
    EXPECT_FALSE(p.InProgress());

    // Values come back as they were, whatever they hold.
    p.Init(QStringLiteral("PrintLog"));
    const QString tricky = QString::fromUtf8("a&b=c 5% <x> +1 \xc3\xa9");
    p.Add(QStringLiteral("Comment"), tricky);
    p.Add(QStringLiteral("Empty"), QString());
    ASSERT_EQ(p.Submit(QStringLiteral("ClientSubmit.php"), 5), 200);
    const auto fields = qvtest::TestUpdateServer::Fields(server->Posts(QStringLiteral("PrintLog")).at(0));
    // topic, currentversion and version come first, so the two added fields have the indexes 3 and
    // 4.
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[3], qMakePair(QStringLiteral("Comment"), tricky));
    EXPECT_EQ(fields[4], qMakePair(QStringLiteral("Empty"), QStringLiteral(" ")));
}

TEST_F(FormPost, TheAnswerDecidesTheResult)
{
    // An "ERROR" line or an empty body turns even status 200 into 422, and a bodiless 500 gives
    // 422 as well. 404 stands for an answer without a header. A first line that is neither leaves
    // the status as it was.
    const struct {
        const char* name;
        QJsonObject setup;
        const char* faults;
        int result;
        const char* rest; // what the caller finds after the first line
    } cases[] = {
        {"ack", replies("T", "ack\r\n"), "[]", 200, ""},
        {"ack and more lines", replies("T", "ack\r\nline two\r\nend\r\n"), "[]", 200, "line two"},
        {"noreg", replies("T", "noreg\r\n"), "[]", 200, ""},
        {"refused", replies("T", "ERROR not registered\r\n"), "[]", 422, ""},
        {"another line keeps the status", replies("T", "OK\r\n"), "[]", 200, ""},
        {"an empty answer", replies("T", ""), "[]", 422, ""},
        {"a failure without body", {}, R"([{"kind":"fail","status":500,"script":"submit"}])", 422, ""},
        {"no header", {}, R"([{"kind":"noheader","script":"submit","times":10}])", 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults and replies of the case before would otherwise still apply.
        ASSERT_TRUE(server->Reset());
        ASSERT_TRUE(server->SetSubmit(c.setup));
        ASSERT_TRUE(server->SetFaults(c.faults));
        TDataPost p;
        prepare(p);
        p.Init(QStringLiteral("T"));
        EXPECT_EQ(p.Submit(QStringLiteral("ClientSubmit.php"), 5), c.result);
        // Submit has already taken the first line, so "ack", "line two", "end" leaves "line two"
        // as the next one.
        EXPECT_EQ(QString::fromLatin1(p.InData().NextLine()).trimmed(), QLatin1String(c.rest));
    }
}

TEST_F(FormPost, NothingIsSentWithoutFieldsTopicOrWhenStopped)
{
    // No Init here, so both topic and fields are missing. Setting the topic alone still does not
    // allow a post.
    TDataPost noTopic;
    prepare(noTopic);
    EXPECT_EQ(noTopic.Submit(QStringLiteral("ClientSubmit.php"), 5), 404);
    noTopic.SetTopic(QStringLiteral("T"));
    EXPECT_EQ(noTopic.Submit(QStringLiteral("ClientSubmit.php"), 5), 404) << "no field";

    TDataPost stopped;
    prepare(stopped);
    stopped.Init(QStringLiteral("T"));
    stopped.Stop();
    EXPECT_EQ(stopped.Submit(QStringLiteral("ClientSubmit.php"), 5), 404);
    EXPECT_TRUE(stopped.GetAbort()) << "a stopped transfer stays stopped";
    // Init starts a new form but does not lift the stop, so this object cannot post any more.
    stopped.Init(QStringLiteral("T"));
    EXPECT_EQ(stopped.Submit(QStringLiteral("ClientSubmit.php"), 5), 404);
    EXPECT_TRUE(server->Posts().isEmpty());
}

TEST_F(FormPost, WithoutTlsThePostFailsWithAMessageAndTheProgramGoesOn)
{
    QStringList shown;
    // Answers the message in place of a user, who would otherwise have to close it, and records
    // its header, text and title.
    SetDialogAutomation([&](TfrmConfirm& d) {
        shown << d.Header() + QLatin1Char('|') + d.GetPrompt() + QLatin1Char('|') + d.windowTitle();
        return int(plat::mrOk);
    });
    // Has to be in place before prepare(), because the message is counted right after that call
    // and before any Submit.
    TDataPost::SetTlsProbe([] { return false; });
    TDataPost p;
    prepare(p);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("SSL Libraries not present|Unable to run this software. Please reinstall|Fatal Error"));
    p.Init(QStringLiteral("PrintLog"));
    EXPECT_EQ(p.Submit(QStringLiteral("ClientSubmit.php"), 5), 404);
    EXPECT_TRUE(server->Posts().isEmpty());
    EXPECT_TRUE(logHas(QStringLiteral("SSL Libraries not present")));
}

} // namespace
