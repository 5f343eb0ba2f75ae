#pragma once
// The developers' job text dump: the structure of a job (paper, job
// information, definitions and fields, builds, counters, templates) as an
// indented text file, one node per line, so that two states of a job can be
// compared. Only development builds write it (IsDevelopmentBuild).
#include <QString>

class TJobSet;
class TLabelDefinition;

enum TSCJobDumpFlag : unsigned {
    sjdLabelSet = 1,
    sjdCounters = 2,
    sjdTemplates = 4,
    sjdBrickLinks = 8, // the back links of label definitions to their bricks
};

class TSCJobUtils {
public:
    TSCJobUtils() = delete;

    // Writes the dump of aJob to aFileName (newFile: an empty UTF-8 file
    // first); the number of nodes that could not be described.
    static int Dump(TJobSet* aJob, const QString& aFileName, unsigned flags, bool newFile);
    // The same into a new file of the dumps folder named from the current
    // time and aJobIdent.
    static int DumpToNewFile(TJobSet* aJob, const QString& aJobIdent, unsigned flags, bool newFile);
    // Appends one line to the current dump file when that file exists.
    static void Dump(const QString& aLine);

    // "YYYY-MM-DDTHHNNSS[_ident].txt" in the dumps folder.
    static QString DumpFileName(const QString& aJobIdent);
    // The file the last dump wrote (empty before any).
    static QString CurrentFileName();
};
