#pragma once
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QStringList>

// Connects the shell's shared windows to the earlier folders that ask for
// them through hooks: the import windows' please-wait calls go to the
// start-up's please-wait window, tile pictures come through the graphic
// pool, and the job loader reaches the template browser's catalogue. It
// also gives the start-up the please-wait window, the browser and the
// template-folder window, and the main window its catalogue load and the
// browser's folder. The start-up calls it once before it makes the windows
// (each hook does nothing while its window is missing).
void registerShellWindowHooks();

// Decodes the program's own tile pictures of these names ahead of their
// first showing (any thread; their resources must be registered).
void PreloadMenuPictures(const QStringList& names);

// Pictures decoded once for any thread: the start-up's worker decodes them
// ahead, and a caller finds one decoded or waits for the one in hand.
class TDecodedPictures {
public:
    template <class Decode>
    QImage Get(const QString& name, Decode&& decode)
    {
        const QMutexLocker locked(&FLock);
        if (auto it = FDecoded.constFind(name); it != FDecoded.constEnd())
            return it.value();
        const QImage image = decode(name);
        FDecoded.insert(name, image);
        return image;
    }

private:
    QMutex FLock;
    QHash<QString, QImage> FDecoded;
};
