#pragma once
// Routines of the workshop's design export to the separate designer
// program: a file name from a part number, copying files by mask, and the
// export folder of a developer's machine.
#include <QString>
#include <QStringList>

class TPardelleFunc {
public:
    TPardelleFunc() = delete;
    // The name without " * / : < > ? \ | and control characters, trimmed;
    // a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, case
    // ignored) gets "_" appended; at most 255 characters.
    static QString MakeValidFileName(const QString& fileName);
    // Copies the files of sourceFolder (not its sub-folders) that match the
    // wildcard mask into destFolder, made when missing, replacing files of
    // the same name; each file that fails is listed in errorFiles (emptied
    // first) and the rest still copy. The number of files copied.
    static int CopyFilesWithMask(const QString& sourceFolder, const QString& destFolder, const QString& fileMask,
                                 QStringList& errorFiles);
};

// The first folder of the design export dialog: the setting "Designer" /
// "ArtworkMastersFolder" (empty by default, so user machines get an empty
// text). An existing folder is returned as it is; a missing one is made when
// its parent exists, otherwise its path is returned and the dialog starts in
// its default folder.
QString GetArtworkMastersFolder();
