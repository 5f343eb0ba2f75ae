#pragma once
// The browser's two picture folders listed once, answering as
// GetBrowserImageURL (regutils.h) did when they were listed: a catalogue
// build names hundreds of pictures, and each look-up asked the disk twice.
// Names with a folder part are looked up on the disk.
#include <QSet>
#include <QString>

class TBrowserImageFolders {
public:
    TBrowserImageFolders();
    QString URL(const QString& name) const;

private:
    QString FBase;
    QSet<QString> FProduct, FCategory;
};
