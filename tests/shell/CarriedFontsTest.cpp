// The fonts the program carries: the main window loads them for its life,
// so OCR-B digits and the symbol font are there on a machine that has no
// copy of its own. Checked in a second process whose font configuration
// sees only DejaVu.
#include "shell/Main.h"
#include "shell/Startup.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool hasFamily(const QString& family)
{
    for (const QString& f : QFontDatabase::families())
        if (f.startsWith(family, Qt::CaseInsensitive))
            return true;
    return false;
}

// The exact family, not a substitute.
bool drawsIn(const QString& family) { return QFontInfo(QFont(family, 20)).family().startsWith(family, Qt::CaseInsensitive); }

} // namespace

QV_CHILD_ENTRY(CarriedFonts, "Shell.CarriedFonts")
{
    if (hasFamily(QStringLiteral("OCR B")) || hasFamily(QStringLiteral("Material Design Icons")))
        return 10; // the sandbox leaks the system's copies
    InitDefaultFont();
    RegisterProgramClasses();
    int rc = 0;
    {
        TformMain main;
        main.QuitOnClose = false;
        if (!drawsIn(QStringLiteral("OCR B")))
            rc = 11;
        else if (!hasFamily(QStringLiteral("Material Design Icons")))
            rc = 12;
    }
    if (rc == 0 && hasFamily(QStringLiteral("OCR B")))
        rc = 13; // still there after the window went
    return rc;
}

TEST(CarriedFonts, TheMainWindowLoadsThemWhereTheSystemHasNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (!QDir(QStringLiteral("/usr/share/fonts/truetype/dejavu")).exists())
        QV_SKIP_UNLESS_CI("DejaVu fonts not installed");
    const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                           "<dir>/usr/share/fonts/truetype/dejavu</dir>\n<cachedir>%1</cachedir>\n</fontconfig>\n")
                .arg(dir.filePath(QStringLiteral("cache")))
                .toUtf8());
    f.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), qvtest::ChildArguments(QStringLiteral("Shell.CarriedFonts")));
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "10: system fonts seen, 11: OCR B missing, 12: symbol font missing, 13: left loaded";
}
