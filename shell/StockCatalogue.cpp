/*
 * Copies the stock files into the data folders when the per-product folder has no catalogue yet,
 * and puts the catalogue file there last. Pictures go to the shared folder and the rest to the
 * per-product folder, each under its path relative to the stock root. A failed copy ends the run
 * before the catalogue file is in place, so the next call starts again and passes over what is
 * already there.
 */
#include "shell/StockCatalogue.h"

#include "foundation/FieldDefs.h"
#include "foundation/FileUtil.h"
#include "foundation/regutils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kCatalogue = QStringLiteral("Templates.xml");
const QString kPictures = QStringLiteral("Browser");

// Copies through a temporary file in the target's folder, on disk before it
// is renamed: an interrupted copy, or a crash after it, leaves no file that
// would count as installed.
bool copyNew(const QString& from, const QString& to, QString& error)
{
    if (QFileInfo::exists(to))
        return true;
    if (!QDir().mkpath(QFileInfo(to).absolutePath())) {
        error = QStringLiteral("cannot make the folder of ") + to;
        return false;
    }
    if (!CopyFileAtomically(from, to)) {
        error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
        return false;
    }
    return true;
}

} // namespace

QString StockCatalogueFolder() { return GetProgramDataFolder() + QStringLiteral("Stock/"); }

TStockInstall InstallStockCatalogue(const QString& stockFolder)
{
    TStockInstall result;
    const QDir stock(stockFolder.isEmpty() ? StockCatalogueFolder() : stockFolder);
    // This path and the shared one are joined to names by plain concatenation, so both must end
    // with a separator.
    const QString user = GetUserDataFolder();
    if (!QFileInfo(stock.filePath(kCatalogue)).isFile() || QFileInfo::exists(user + kCatalogue))
        return result;
    const QString shared = GetDataFolder();
    const QString root = QDir::cleanPath(stock.absolutePath());
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    auto fail = [&result](const QString& error) {
        result.Error = error;
        LogError(0, QStringLiteral("Stock catalogue: ") + error);
        return result;
    };
    for (const QString& file : files) {
        // With the root "/app/Stock" the file "/app/Stock/Browser/a.png" becomes "Browser/a.png";
        // the extra character skipped is the slash.
        const QString relative = file.mid(root.size() + 1);
        if (relative == kCatalogue)
            continue; // last, once everything it names is there
        const bool picture = relative.startsWith(kPictures + QLatin1Char('/'));
        QString error;
        const QString target = (picture ? shared : user) + relative;
        // copyNew also succeeds for a file that is already there, so whether it counts as copied
        // is settled before the call.
        const bool existed = QFileInfo::exists(target);
        if (!copyNew(file, target, error))
            return fail(error);
        result.Files += existed ? 0 : 1;
    }
    QString error;
    if (!copyNew(stock.filePath(kCatalogue), user + kCatalogue, error))
        return fail(error);
    result.Installed = true;
    ++result.Files;
    return result;
}
