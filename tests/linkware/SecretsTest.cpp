/*
 * Runs a login and a row of project, labelset, label, asset and custom requests against the
 * fixture's test server with the dump switch on, and gathers the text they leave behind. The
 * successful calls come first, then three that must fail, so the error log holds both kinds. Five
 * bodies of text are then searched for seven secret strings. Before that search, asserts prove
 * that the log, the cache and the address list really have content, since an empty text would
 * pass.
 */
#include "foundation/dump.h"
#include "linkware/classLinkwareImport.h"
#include "linkware/classLinkwareLiveAPI.h"
#include "tests/linkware/LinkwareTestSupport.h"

#include <QJsonObject>

namespace {

using namespace lwdata;

class Secrets : public LinkwareServerFixture {
protected:
    void SetUp() override
    {
        LinkwareServerFixture::SetUp();
        SetDumpSwitchQuery([] { return true; });
    }
    void TearDown() override
    {
        // The query is set through a free function, so it is cleared here to keep the lambda from
        // staying in force for later tests.
        SetDumpSwitchQuery(nullptr);
        LinkwareServerFixture::TearDown();
    }
};

// Everything the client writes while it works: no remember token, no
// password and no Basic credentials may appear in any of it.
TEST_F(Secrets, NoTokenInLogsDumpsJsonCacheOrAddresses)
{
    QStringList texts;   // every JSON form the objects give
    QStringList clientAddresses;
    // Takes the base class, so requests and the items they return go through the same check. It
    // records the state at the moment of the call, hence after the Get.
    auto keep = [&](const TLinkwareAPIBaseClass& o) {
        texts << o.toJson();
        clientAddresses << o.URL() << o.FullRequestURI();
    };
    TApiEvent quiet = [](TLinkwareAPIBaseClass*) {};

    TLinkwareAPILogin login(QString(), QString(), {}, quiet);
    ASSERT_TRUE(login.Login(AliceUser, AlicePassword));
    ASSERT_TRUE(login.isLoggedIn(true));
    keep(login);
    for (int i = 0; i < login.PersonaCount(); ++i)
        keep(*login.getPersona(i));

    TLinkwareProjects projects(login.ActiveUserID(), login.ActiveRememberToken(), {}, quiet);
    ASSERT_TRUE(projects.Get());
    // Three fetches with different settings; keep sees the object after the last one.
    projects.PageIndex = 1;
    ASSERT_TRUE(projects.Get());
    projects.SetSearchString("fit-out");
    ASSERT_TRUE(projects.Get());
    keep(projects);
    for (int i = 0; i < projects.GetCount(); ++i)
        keep(*projects.GetItem(i));
    TLinkwareCache::SetProjectsJson(0, projects.toJson());
    TLinkwareCache::SetProjectsJson(1, projects.toJson());

    TLinkwareLabelsets sets(AcmeId, AcmeToken, {}, quiet);
    sets.ProjectID = "org-1-prj-01";
    ASSERT_TRUE(sets.Get());
    keep(sets);
    for (bool expanded : {false, true}) {
        TLinkwareLabels labels(AcmeId, AcmeToken, {}, quiet);
        labels.LabelsetID = "ls-1";
        labels.Expanded = expanded;
        ASSERT_TRUE(labels.Get());
        keep(labels);
        keep(*labels.GetLabel(0));
    }
    TLinkwareAssets assets(AcmeId, AcmeToken, {}, quiet);
    ASSERT_TRUE(assets.Get());
    keep(assets);

    // Failures write to the error log.
    TLinkwareCustomAPIRequest away(AcmeId, AcmeToken, {}, quiet);
    away.setPath({"redirect", "plain"});
    EXPECT_FALSE(away.Get());
    keep(away);
    // Must follow the successful assets.Get above, because the same call has to fail from here on.
    server().setControl(R"({"fail": {"/v1/equipment": "drop"}, "revoked": ["tok-BETA-2d8e4f6a0c"]})");
    EXPECT_FALSE(assets.Get());
    keep(assets);
    TLinkwareCustomAPIRequest revoked(BetaId, BetaToken, {}, quiet);
    revoked.setPath({"customs"});
    EXPECT_FALSE(revoked.Get());
    keep(revoked);
    // Comes before errorLog is read, as the dump is searched as part of that text.
    Dumper().Perform();

    const QString log = errorLog();
    ASSERT_TRUE(log.contains("LinkWare Live GET https://" + server().host() + "/v1/projects")) << log.toStdString();
    ASSERT_TRUE(log.contains("LinkWare Live request failed")) << log.toStdString();
    const QString store = TLinkwareCache::Slots().join('\n');
    ASSERT_TRUE(store.contains("org-1-prj-07"));
    QString addresses;
    for (const QJsonObject& r : server().requests())
        addresses += r.value("path").toString() + '?' + r.value("query").toString() + '\n';
    // The calls above are eight that succeed and three that fail, 11 in all.
    ASSERT_GT(addresses.count('\n'), 10);

    // Basic credentials are the Base64 of "user:password", in which the plain strings cannot be
    // found, so the encoded forms are listed as well.
    const QStringList secrets = {
        UserToken, AcmeToken, BetaToken, AlicePassword,
        QString::fromLatin1(QByteArray("orlenby-p-100:" + AcmeToken.toUtf8()).toBase64()),
        QString::fromLatin1(QByteArray("alice:correct horse").toBase64()),
        QString::fromLatin1(LinkwareTestServer::AccountPassword)};
    const std::pair<const char*, QString> places[] = {
        {"error log and dump", log},   {"JSON forms", texts.join('\n')},
        {"project cache", store},      {"client's addresses", clientAddresses.join('\n')},
        {"server's logged addresses", addresses}};
    for (const auto& [where, text] : places)
        for (const QString& secret : secrets)
            EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << " in " << where;
    // No address carries user information.
    EXPECT_FALSE(clientAddresses.join('\n').contains('@'));
    // In a URL an @ ends the user information before the host. The check rejects an @ in a path or
    // query too, so the test data must do without one.
    EXPECT_FALSE(addresses.contains('@'));
}

} // namespace
