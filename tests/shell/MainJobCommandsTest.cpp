// The main window's job commands: sending a job to a Vuvizerod user marks
// it with the sent-job marker of the settings.
#include "tests/shell/ShellTestSupport.h"

#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "foundation/regutils.h"
#include "shell/MainJobCommands.h"
#include "tests/support/TestSupport.h"
#include "webupdate/senddata/SendToSat.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

using namespace shelltest;

TEST_F(ShellTest, SentJobCarriesTheMarkerOfTheSettings)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("send/job to send.qzj")));
    InstallMainJobCommands(*main);
    const QString dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("send/out"));
    QDir().mkpath(dir);
    TfrmSendData::SetSaveDialog([&](const TSaveDialogRequest& r) { return QDir(dir).filePath(r.FileName); });
    for (const char* marker : {"", "ABCDE"}) {
        WriteRegString(0, QStringLiteral("settings"), QStringLiteral("SentJobMarker"), QLatin1String(marker));
        const QString expected = *marker ? QLatin1String(marker) : DefaultSentJobMarker();
        EXPECT_EQ(SentJobMarker(), expected);
        QFile::remove(QDir(dir).filePath(QStringLiteral("job to send.sje")));
        main->UpdateMenus();
        QAction* send = main->Action(QStringLiteral("actFileSendToSat"));
        if (send->isEnabled())
            send->trigger();
        else
            SendJobToVuvizerod(*main); // the command's rule depends on the edition
        const QString sent = QDir(dir).filePath(QStringLiteral("job to send.sje"));
        ASSERT_TRUE(QFileInfo::exists(sent)) << marker;
        TJobSet back(nullptr);
        ASSERT_TRUE(back.LoadFromFile(sent, false));
        EXPECT_EQ(back.JobInfo->FKey, expected);
    }
    TfrmSendData::SetSaveDialog({});
    TfrmSendToSat::SetJobFileHooks({});
    DeleteRegValue(0, QStringLiteral("settings"), QStringLiteral("SentJobMarker"));
    EXPECT_EQ(DefaultSentJobMarker().size(), 5);
    ASSERT_EQ(prompts.size(), 2);
    for (const QString& p : prompts)
        EXPECT_TRUE(p.startsWith(QStringLiteral("Your data has been saved to file as:"))) << p.toStdString();
}
