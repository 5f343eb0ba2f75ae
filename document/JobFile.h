#pragma once
// Pieces of the job file besides the parts' own records: the key record a
// locked job carries after its job information, the writing version of a
// file, and the old material entry some files still carry near their start.
// TJobSet's file operations (JobSet.h) are built on these.
#include "foundation/Version.h"
#include "platform/vcl/Component.h"

#include <QByteArray>
#include <QString>

class TJobKey : public plat::Component {
    PLAT_CLASS(TJobKey, plat::Component)
public:
    explicit TJobKey(plat::Component* AOwner = nullptr) : plat::Component(AOwner) {}
    QString FKey, FVersion;

protected:
    void loaded() override { setName(QString()); }
};

// The version that wrote a file from its `VHS` text: a file without one
// counts as 1.1.0.0.
TVersionNumber WritingVersion(const QString& vhs);
// The version whose records and upgrades a file is read with.
TVersionNumber RecordsVersion(const QString& vhs);
// The running program's version in the 16-digit hexadecimal form.
QString RunningVersionHex();

// The content without the job information's old "Material.Strings" entry,
// when that entry lies within its first 1023 bytes; otherwise unchanged.
QByteArray StripMaterialStrings(const QByteArray& content);

// The class name in the record that starts at pos (empty when there is no
// record there).
QString RecordClassName(const QByteArray& content, qsizetype pos);

// Registers TJobKey (registerDocumentClasses calls it).
void registerJobFileClasses();
