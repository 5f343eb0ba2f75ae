// Module and asset updates against the stand-in service: the feature list,
// asset downloads with their name line, acknowledgements, deployment into
// the program's folders and bounded repeats.
#include "foundation/Features.h"
#include "foundation/Utils.h"
#include "tests/webupdate/WebUpdateFixture.h"
#include "webupdate/ConModUpdate.h"

#include <QJsonObject>

namespace {

class ModuleUpdate : public WebUpdateFixture {
protected:
    // Every new TModUpdate goes through here before use. Under this policy an asset that keeps
    // failing is grabbed 3 times in all, the number the retry cases at the end expect.
    void quick(TModUpdate& t)
    {
        prepare(t);
        t.SetRetryPolicy({3, 10, 40});
    }
    // A served file and its inventory line.
    QString asset(const char* mode, const QString& name, const QString& id, qint64 size, quint32 seed = 1)
    {
        // Size and digest in the line come from the very content served, so an undisturbed
        // download matches them. For "addon", "Rack.qzt", "11" and 70000 the line reads
        // addon:70000:, the digest, then :11:Rack.qzt.
        const QByteArray content = makeServedFile(name, size, seed);
        served[name] = content;
        return QStringLiteral("%1:%2:%3:%4:%5").arg(QLatin1String(mode)).arg(size).arg(md5Hex(content), id, name);
    }
    // The service's side of the inventory: which served file answers the grab of an id. The ids
    // must be those of the inventory lines, since a grab is posted with id_asset.
    QJsonObject assets(std::initializer_list<std::pair<QString, QString>> idFile)
    {
        QJsonObject o;
        for (const auto& [id, file] : idFile)
            o[id] = QJsonObject{{"file", file}};
        return o;
    }
    // Ids come in the order of the posts, so comparing the list checks the number and the order of
    // the requests at once.
    QStringList postedIds(const char* topic)
    {
        QStringList out;
        for (const QJsonValue& p : server->Posts(QLatin1String(topic)))
            for (const auto& f : qvtest::TestUpdateServer::Fields(p))
                if (f.first == QLatin1String("id_asset"))
                    out << f.second;
        return out;
    }
    QMap<QString, QByteArray> served;
};

TEST_F(ModuleUpdate, TheFeatureListNamesTheAssetsOffered)
{
    const QString tpl = QStringLiteral("addon:10:abc:7:Rack.qzt");
    // The result tells whether something was listed, not whether the answer was flawless: an ERROR
    // line behind a good asset still gives true and only drops what follows it. Skipped lines use
    // up no index, so Rack.qzt is #0 behind three of them. A command has empty size and digest
    // fields and shows its feature, RFID, as the file name.
    const struct {
        const char* name;
        QString features;
        bool result;
        QStringList listed;
    } cases[] = {
        {"nothing offered", "ack\r\nend\r\n", false, {}},
        {"refused", "ERROR not registered\r\n", false, {}},
        {"an empty answer", "", false, {}},
        {"assets in order", "ack\r\n" + tpl + "\r\nnews:5:abc:8:Startup.mp4:https://x.test/v:12\r\nEND\r\n", true,
         {"Rack.qzt 7 #0", "Startup.mp4 8 #1"}},
        {"a command", "ack\r\ncommand:::9:toggle:RFID:on\r\nend\r\n", true, {"RFID 9 #0"}},
        {"an ERROR line ends the list", "ack\r\n" + tpl + "\r\nERROR later\r\naddon:3:abc:9:B.qzt\r\nend\r\n", true,
         {"Rack.qzt 7 #0"}},
        {"bad lines and software are skipped",
         "ack\r\naddon:3:abc:9:../B.qzt\r\nupdate:3:abc:9:Setup.run\r\nnonsense\r\n" + tpl + "\r\nend\r\n", true,
         {"Rack.qzt 7 #0"}},
        {"a second line of the same file replaces the first", "ack\r\n" + tpl + "\r\naddon:12:abc:8:Rack.qzt\r\nend\r\n",
         true, {"Rack.qzt 8 #0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->SetSubmit(QJsonObject{{"features", c.features}}));
        TModUpdate m;
        quick(m);
        EXPECT_EQ(m.FeatureQuery(), c.result);
        QStringList listed;
        // GetUpd gives null past the last entry, which ends the loop.
        for (int i = 0; m.GetUpd(i); ++i)
            listed << QStringLiteral("%1 %2 #%3").arg(m.GetUpd(i)->FileName(), m.GetUpd(i)->IDCode()).arg(m.GetUpd(i)->Idx());
        EXPECT_EQ(listed, c.listed);
    }
    // Replaces the answer of the last case, which offered Rack.qzt. With nothing offered, Execute
    // must report false and post no grab.
    ASSERT_TRUE(server->SetSubmit(QJsonObject{{"features", "ack\r\nend\r\n"}}));
    TModUpdate m;
    quick(m);
    EXPECT_FALSE(m.Execute());
    EXPECT_TRUE(server->Posts(QStringLiteral("AssetGrab")).isEmpty());
}

TEST_F(ModuleUpdate, AssetsDeployIntoTheirFoldersAndCommandsApply)
{
    // The feature set is shared beyond this test. It is emptied so that swRFID, when found below,
    // can only come from the command, and put back at the end for the tests that follow.
    const TFeatureSet before = CurrentFeatures();
    ReplaceFeatures(TFeatureSet());
    QStringList features{"ack"};
    // The + binds tighter than <<, so the address and the number become the tail of the news line
    // and not an entry of their own.
    features << asset("addon", "Rack.qzt", "11", 70000, 1) << asset("addon", "Patch.jpg", "12", 3000, 2)
             << asset("news", "Startup.mp4", "13", 40000, 3) + ":https://x.test/v:12"
             << "command:::14:toggle:RFID:on" << "end";
    ASSERT_TRUE(server->SetSubmit(QJsonObject{
        {"features", features.join("\r\n") + "\r\n"},
        {"assets", assets({{"11", "Rack.qzt"}, {"12", "Patch.jpg"}, {"13", "Startup.mp4"}})}}));
    TModUpdate m;
    quick(m);
    EXPECT_TRUE(m.Execute()) << logText().toStdString();
    // Rack.qzt and Patch.jpg are both listed as addon yet land in different folders: the mode
    // alone does not choose the place.
    EXPECT_EQ(readAll(GetUserDataFolder() + "User Templates/Rack.qzt"), served["Rack.qzt"]);
    EXPECT_EQ(readAll(GetDataFolder() + "Browser/Category/Patch.jpg"), served["Patch.jpg"]);
    EXPECT_EQ(readAll(TUpdateObject::NewsFolder() + "/Startup.mp4"), served["Startup.mp4"]);
    EXPECT_FALSE(QFileInfo::exists(TUpdateObject::DownloadFolder() + "/Rack.qzt")) << "moved, not copied";
    EXPECT_TRUE(HasFeature(swRFID));
    EXPECT_TRUE(m.ReloadTemplates());
    EXPECT_TRUE(m.UpdateObject()->SettingsUpdated());
    EXPECT_EQ(postedIds("AssetGrab"), (QStringList{"11", "12", "13"})) << "no download for the command";
    // Longer than the list of grabs by id 14: a command has nothing to fetch but is acknowledged
    // all the same. Both lists keep the order of the features.
    EXPECT_EQ(postedIds("AssetAck"), (QStringList{"11", "12", "13", "14"}));
    EXPECT_EQ(m.FileCount(), 0);
    ReplaceFeatures(before);
}

TEST_F(ModuleUpdate, AnAssetAlreadyDownloadedIsFetchedAgain)
{
    // Every run starts with an empty list: a complete file in the download
    // folder does not stand for the asset.
    const QString line = asset("addon", "Again.qzt", "41", 5000, 6);
    // These are exactly the served bytes, so a look at size and digest would accept the file; the
    // grab of 41 shows that it is fetched nonetheless.
    ASSERT_TRUE(writeFile(TUpdateObject::DownloadFolder() + "/Again.qzt", served["Again.qzt"]));
    ASSERT_TRUE(server->SetSubmit(QJsonObject{{"features", "ack\r\n" + line + "\r\nend\r\n"},
                                              {"assets", assets({{"41", "Again.qzt"}})}}));
    TModUpdate m;
    quick(m);
    EXPECT_TRUE(m.Execute());
    EXPECT_EQ(postedIds("AssetGrab"), QStringList{"41"});
    EXPECT_EQ(postedIds("AssetAck"), QStringList{"41"});
    EXPECT_EQ(readAll(GetUserDataFolder() + "User Templates/Again.qzt"), served["Again.qzt"]);
}

TEST_F(ModuleUpdate, AVideoListedWithoutSizeIsWithdrawnWithoutADownload)
{
    // Lays out both traces of an earlier video, the file and its key, so that their absence after
    // the run proves the withdrawal.
    ASSERT_TRUE(writeFile(TUpdateObject::NewsFolder() + "/Promo.mp4", "old video"));
    WriteRegString(0, "WebUpdate\\" + TUpdateObject::NewsKeyName("Promo.mp4"), "Link", "x");
    // The 0 in the size field is what makes this a withdrawal. The service is given no file for id
    // 51, as none may be asked for.
    ASSERT_TRUE(server->SetSubmit(QJsonObject{{"features", "ack\r\nadvert:0:abc:51:Promo.mp4\r\nend\r\n"}}));
    TModUpdate m;
    quick(m);
    m.Execute();
    EXPECT_FALSE(QFileInfo::exists(TUpdateObject::NewsFolder() + "/Promo.mp4"));
    EXPECT_TRUE(ReadRegString(0, "WebUpdate\\" + TUpdateObject::NewsKeyName("Promo.mp4"), "Link").isEmpty());
    EXPECT_TRUE(server->Posts(QStringLiteral("AssetGrab")).isEmpty());
    // A withdrawal is acknowledged like a deployment, although no grab came before it.
    EXPECT_EQ(postedIds("AssetAck"), QStringList{"51"});
}

TEST_F(ModuleUpdate, SettingsChangesOfAnEarlierCommandAreReported)
{
    const TFeatureSet before = CurrentFeatures();
    // Without RFID at the start, switching it on is a real change of the settings.
    ReplaceFeatures(TFeatureSet());
    const QString tpl = asset("addon", "Last.qzt", "21", 100);
    ASSERT_TRUE(server->SetSubmit(QJsonObject{{"features", "ack\r\ncommand:::20:toggle:RFID:on\r\n" + tpl + "\r\nend\r\n"},
                                              {"assets", assets({{"21", "Last.qzt"}})}}));
    TModUpdate m;
    quick(m);
    EXPECT_TRUE(m.Execute());
    // The current object is now the asset, which changes no settings itself, so the flag has to be
    // carried over from command 20 before it. With the command last in the list this would not
    // show.
    EXPECT_EQ(m.UpdateObject()->FileName(), QStringLiteral("Last.qzt"));
    EXPECT_TRUE(m.UpdateObject()->SettingsUpdated());
    ReplaceFeatures(before);
}

TEST_F(ModuleUpdate, RefusedAndBrokenAssetsAreRetriedABoundedNumberOfTimes)
{
    // With "after" at 1 the feature query goes through and the fault meets the first grab. One
    // broken chunk then costs one more grab, 2 in all; two missing answers use up two attempts and
    // the third brings the file. In the first two cases a repeat changes nothing, as the service
    // names Other.qzt or has no file each time, so the grabs stop at 3.
    const struct {
        const char* name;
        QJsonObject asset;
        const char* faults;
        int grabs;
        bool deployed;
    } cases[] = {
        {"another file named", QJsonObject{{"file", "Wide.qzt"}, {"name", "Other.qzt"}}, "[]", 3, false},
        {"unknown to the service", QJsonObject{{"file", "Missing.qzt"}}, "[]", 3, false},
        {"a broken chunk once", QJsonObject{{"file", "Wide.qzt"}}, R"([{"kind":"corrupt","chunk":1,"script":"submit","after":1}])",
         2, true},
        {"no answer twice", QJsonObject{{"file", "Wide.qzt"}}, R"([{"kind":"noheader","script":"submit","after":1,"times":2}])",
         3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the requests of the previous case, since the grabs are counted for each case
        // alone; the answers and faults are set after it.
        ASSERT_TRUE(server->Reset());
        const QString line = asset("addon", "Wide.qzt", "31", 70000, 4);
        ASSERT_TRUE(server->SetSubmit(QJsonObject{{"features", "ack\r\n" + line + "\r\nend\r\n"},
                                                  {"assets", QJsonObject{{"31", c.asset}}}}));
        ASSERT_TRUE(server->SetFaults(c.faults));
        // Without this a file from an earlier case could pass for one deployed now: the third case
        // leaves Wide.qzt in place for the fourth.
        QFile::remove(GetUserDataFolder() + "User Templates/Wide.qzt");
        TModUpdate m;
        quick(m);
        EXPECT_EQ(m.Execute(), c.deployed);
        EXPECT_EQ(server->Posts(QStringLiteral("AssetGrab")).size(), c.grabs);
        // Only a deployed asset is acknowledged; one given up after its last attempt is not.
        EXPECT_EQ(server->Posts(QStringLiteral("AssetAck")).size(), c.deployed ? 1 : 0);
        // A missing file reads as an empty array, so this also checks that a failed asset leaves
        // no partial file among the templates.
        EXPECT_EQ(readAll(GetUserDataFolder() + "User Templates/Wide.qzt"), c.deployed ? served["Wide.qzt"] : QByteArray());
    }
}

} // namespace
