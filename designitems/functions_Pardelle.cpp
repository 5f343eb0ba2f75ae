/*
 * Cleans file names, copies files by mask and finds the artwork export folder. CopyFilesWithMask
 * passes each match to copyReplacing and collects the paths of those that fail. The folder lookup
 * reads a setting and may create the last level of that path.
 */
#include "designitems/functions_Pardelle.h"

#include "foundation/regutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace {

bool isReservedDeviceName(const QString& name)
{
    static const std::array<const char*, 4> plain{"CON", "PRN", "AUX", "NUL"};
    for (const char* r : plain)
        if (name.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    // The length test comes first so that name[3] exists; COM1 matches, COM0 does not.
    if (name.size() != 4 || name[3] < QLatin1Char('1') || name[3] > QLatin1Char('9'))
        return false;
    const QString stem = name.left(3);
    return stem.compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0 ||
           stem.compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0;
}

// Written beside the target and renamed: a failed copy never leaves half a file.
bool copyReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // An empty chunk alone does not prove failure, so the error state decides. Leaving without
        // commit discards the temporary file and keeps the old target.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}

} // namespace

QString TPardelleFunc::MakeValidFileName(const QString& fileName)
{
    static const QString invalid = QStringLiteral("\"*/:<>?\\|");
    QString r;
    r.reserve(fileName.size());
    for (QChar c : fileName)
        if (!invalid.contains(c) && c.category() != QChar::Other_Control)
            r += c;
    qsizetype from = 0, to = r.size();
    while (from < to && r[from] == QLatin1Char(' '))
        ++from;
    while (to > from && r[to - 1] == QLatin1Char(' '))
        --to;
    r = r.mid(from, to - from);
    // Tested after trimming, so " con " becomes "con" and then "con_". A name with no permitted
    // characters stays empty.
    if (isReservedDeviceName(r))
        r += QLatin1Char('_');
    if (r.size() >= 256)
        r.truncate(255);
    return r;
}

int TPardelleFunc::CopyFilesWithMask(const QString& sourceFolder, const QString& destFolder,
                                     const QString& fileMask, QStringList& errorFiles)
{
    errorFiles.clear();
    QDir dest(destFolder);
    // A target folder that cannot be made gives 0 with errorFiles empty, the same result as when
    // nothing matches.
    if (!dest.exists() && !QDir().mkpath(destFolder))
        return 0;
    int copied = 0;
    const QFileInfoList files =
        QDir(sourceFolder).entryInfoList({fileMask}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& f : files) {
        if (copyReplacing(f.absoluteFilePath(), dest.filePath(f.fileName())))
            ++copied;
        else
            errorFiles << f.absoluteFilePath();
    }
    return copied;
}

QString GetArtworkMastersFolder()
{
    const QString folder = ReadRegString(0, QStringLiteral("Designer"), QStringLiteral("ArtworkMastersFolder"));
    if (folder.isEmpty() || QDir(folder).exists())
        return folder;
    const QFileInfo info(folder);
    // mkpath would build missing parents too; this test limits it to the last level.
    if (info.dir().exists())
        QDir().mkpath(folder);
    return folder;
}
