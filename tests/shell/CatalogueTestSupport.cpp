/*
 * Gives each catalogue test its own pair of folders and points the program at them through two
 * environment variables. The variables, the folder cache, the feature set and the dialog
 * automation are shared by the whole process, so SetUp and TearDown must stay mirror images or one
 * test's state reaches the next. The writers build on the paths SetUp made and work only after it.
 * The free functions at the end need no fixture.
 */
#include "tests/shell/CatalogueTestSupport.h"

#include "barcodes/BarCodes.h"
#include "document/DocumentClasses.h"
#include "document/DocumentHooks.h"
#include "document/TmpSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/FileUtil.h"
#include "foundation/FoundationClasses.h"
#include "foundation/regutils.h"
#include "foundation/ui/ImageMenu.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace shelltest {

void CatalogueTest::SetUpTestSuite()
{
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
}

void CatalogueTest::SetUp()
{
    // The counter restarts at 1 in a new process, so shell-catalogue-1 may still hold files of an
    // earlier run; it is emptied before use.
    static int n = 0;
    const QString root = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("shell-catalogue-%1").arg(++n));
    QDir(root).removeRecursively();
    m_user = root + QStringLiteral("/user/");
    m_shared = root + QStringLiteral("/shared/");
    QDir().mkpath(templatesDir());
    QDir().mkpath(m_shared + QStringLiteral("Browser/Category"));
    qputenv("QV_USER_DIR", m_user.toLocal8Bit());
    qputenv("QV_SHARED_DATA_DIR", m_shared.toLocal8Bit());
    // Reset only after both variables are set, so that folders remembered from before are not used
    // again.
    ResetDataFolderCache();
    m_features = CurrentFeatures();
    SetDialogAutomation([this](TfrmConfirm& d) {
        prompts << d.GetPrompt().simplified();
        headers << d.Header();
        return DefaultButtonResult(d);
    });
}

void CatalogueTest::TearDown()
{
    // The automation holds this fixture's address and must be gone before the fixture is.
    SetDialogAutomation(nullptr);
    ReplaceFeatures(m_features);
    ResetDocumentHooks();
    qunsetenv("QV_USER_DIR");
    qunsetenv("QV_SHARED_DATA_DIR");
    ResetDataFolderCache();
}

QString CatalogueTest::WriteTemplate(const QString& fileName, const QString& app, const QString& typ, const QString& part)
{
    TTemplateSet ts(nullptr);
    ts.SetPaperMuWidth(210000);
    ts.SetPaperMuHeight(297000);
    ts.SetApplication(app);
    ts.SetTemplateName(typ);
    ts.SetQzPartNum(part);
    ts.MakeCutTemplate(10000, 10000, 50000, 30000);
    ts.MakeUserTemplate(10000, 10000, 50000, 30000, 0, QStringLiteral("List1"));
    const QString path = templatesDir() + fileName;
    // EXPECT, because an ASSERT cannot be used in a function that returns a value; the path comes
    // back even when saving failed.
    EXPECT_TRUE(ts.Save(path)) << path.toStdString();
    return path;
}

void CatalogueTest::WriteXml(const QString& name, const QString& xml, bool container)
{
    const QString path = m_user + name;
    if (container) {
        TLockedStream s;
        s.write(xml.toUtf8());
        ASSERT_TRUE(s.SaveToFile(path, DataFileKey()));
        // An ASSERT that fails here leaves only this helper; the calling test runs on.
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml.toUtf8());
}

void CatalogueTest::WritePicture(const QString& name, const QColor& colour)
{
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(m_shared + QStringLiteral("Browser/Category/") + name));
}

void CatalogueTest::SetFeature(int n, bool on) { SetFeatures(TFeatureSet{n}, on ? fmAdd : fmRemove); }

QImage TestTilePicture(const QString& name, bool& fromPool)
{
    fromPool = true;
    QImage img(160, 120, QImage::Format_RGB32);
    // The remainder keeps the hue within 0 to 359: a hash of 725 gives 5.
    img.fill(QColor::fromHsv(int(qHash(name) % 360), 90, 235));
    QPainter p(&img);
    p.setPen(Qt::darkBlue);
    p.drawText(img.rect(), Qt::AlignCenter, name);
    return img;
}

// Recurses into submenus; a null level gives an empty string. An entry A with action x, then B
// holding C, reads "A[x], B{C}".
QString TileTree(const TImageMenuItem* level)
{
    QStringList parts;
    for (const TImageMenuItem* e = level ? level->First() : nullptr; e; e = e->Next()) {
        QString s = e->Caption();
        if (!e->Action().isEmpty())
            s += QLatin1Char('[') + e->Action() + QLatin1Char(']');
        if (e->SubMenu())
            s += QLatin1Char('{') + TileTree(e->SubMenu()) + QLatin1Char('}');
        parts << s;
    }
    return parts.join(QStringLiteral(", "));
}

void SaveShot(QWidget& w, const QString& name)
{
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    ASSERT_TRUE(img.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(name))) << name.toStdString();
}

} // namespace shelltest
