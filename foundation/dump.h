#pragma once
// The diagnostic dump: one process-wide logger that builds indented,
// time-stamped lines and writes them into the per-product folder (by
// default into "Error.log" beside the error lines). Nothing is written
// unless the diagnostic switch is on; the switch query is a hook that the
// feature-switch set installs (SetDumpSwitchQuery).
#include "platform/rtl/DateTime.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// The diagnostic switch (feature switch 5); off until a query is installed.
void SetDumpSwitchQuery(std::function<bool()> query);
bool DumpSwitchOn();

class TDumpableObj {
public:
    TDumpableObj() = default;
    virtual ~TDumpableObj() = default;

    bool FDumped = false;

    // Class name as written in dump lines.
    virtual QString ClassName() const { return QStringLiteral("TDumpableObj"); }
    // With the switch on: the line class name + " " + caption.
    virtual void Dump(const QString& caption, bool bPerform = true);
    virtual void UnDump() { FDumped = false; }
};

// Pen styles as the dump names them. A fixed underlying type: a value read
// from elsewhere that names no style is then a valid value, printed as unknown
// (without it, 42 is outside the enum's range: undefined behaviour).
enum TDumpPenStyle : int { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };

class TDump {
public:
    TDump();

    int Level() const { return FDeep; }
    const QString& DumpName() const { return FDumpName; }
    // An empty name sets "Error.log"; another new name deletes that file first.
    void SetDumpName(const QString& Value);
    const QString& PendingText() const { return FText; }

    void Push();
    void Pop(); // raises plat::Exception "Dump underflow" at level 0
    void Perform();

    // Value pieces; each returns the piece it added.
    QString Dump(const QString& caption, const QString& text, bool bPerform = true);
    QString Dump(const QString& caption, const char* text, bool bPerform = true);
    QString Dump(const QString& caption, int32_t value, bool bPerform = true);
    QString Dump(const QString& caption, int64_t value, bool bPerform = true);
    QString Dump(const QString& caption, bool value, bool bPerform = true);
    QString Dump(const QString& caption, double value, bool bPerform = true);
    QString DumpAnsi(const QString& caption, const QByteArray& text, bool bPerform = true);
    QString Dump(const QString& caption, TDumpPenStyle style, bool bPerform = true);
    // A GDI rectangle: right and bottom are exclusive (x + width, y + height).
    QString Dump(const QString& caption, const QRect& rect, bool bPerform = true);
    QString Dump(const QString& caption, const QPoint& point, bool bPerform = true);
    QString DumpDateTime(const QString& caption, plat::TDateTime value, bool bPerform = true);
    QString DumpHex(const QString& caption, uint64_t value, int digits, bool bPerform = true);
    QString DumpHex(const QString& caption, const void* pointer, bool bPerform = true);

    void Dump(const QString& caption, const QStringList& list);
    void DumpStr(const QString& caption, const QString& text, bool bPerform = true);
    void DumpDump(const QString& caption, const QString& text, bool bPerform = true);
    void DumpBlock(const QString& caption, const void* pData, int lData, bool bPerform = true);

    // For objects reached more than once in a graph: writes dumpname +
    // objtype + " " + objName, with " (See above)" when the object was
    // already written. False means "dump the details now". With the switch
    // off the result is true.
    bool Dumped(const QString& dumpname, const QString& objtype, bool& dumpedFlag, const QString& objName);
    bool Dumped(const QString& dumpname, const QString& objtype, TDumpableObj* obj);

    // The time prefix of a line: short date, long time (the time left out
    // at midnight), time separator, milliseconds and a blank.
    static QString TimePrefix(plat::TDateTime now);

private:
    QString AddPiece(const QString& piece, bool bPerform);
    void WriteLine(const QString& line);

    QString FText;
    int FDeep = 0;
    QString FDumpName;
};

// The one logger of the process.
TDump& Dumper();
