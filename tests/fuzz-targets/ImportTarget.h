#pragma once
// Set-up shared by the import targets (workbooks, CSV, import macros).
#include "FuzzSupport.h"

#include "foundation/Confirm.h"
#include "foundation/FoundationClasses.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace qvfuzz {

inline void StartImport(int* argc, char*** argv)
{
    Start(argc, argv);
    registerFoundationClasses();
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
}

// Runs a writer program of the tests; false when it failed.
inline bool RunWriter(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The workbooks of the tests' writers: openpyxl's XLSX, and LibreOffice's
// XLSX and XLS of a CSV file (dates, numbers with formats, texts).
struct SeedBooks {
    QByteArray openpyxl, lbXlsx, lbXls, lbXlsFromXlsx;
};
inline SeedBooks WriteSeedBooks()
{
    const QString dir = Sandbox() + QStringLiteral("/books");
    QDir().mkpath(dir);
    SeedBooks b;
    if (RunWriter(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QV_SOURCE_DIR "/tests/import/write_import_book.py"),
                                              dir + QStringLiteral("/openpyxl.xlsx")}))
        b.openpyxl = FileBytes(dir + QStringLiteral("/openpyxl.xlsx"));
    QFile csv(dir + QStringLiteral("/office.csv"));
    csv.open(QIODevice::WriteOnly);
    csv.write("Name,Count,Date,Price,Note\nA-1,3,2024-02-29,12.5,\"x, y\"\nB-2,-7,1899-12-31,0.001,caf\xC3\xA9\n"
              "C-3,1e10,2024-01-01 12:30,\"1,234.50\",=1+2\n");
    csv.close();
    const QStringList office{QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + dir +
                                                               QStringLiteral("/lo-profile"),
                             QStringLiteral("--convert-to")};
    if (RunWriter(QStringLiteral("soffice"), office + QStringList{QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir,
                                                                  dir + QStringLiteral("/office.csv")}))
        b.lbXlsx = FileBytes(dir + QStringLiteral("/office.xlsx"));
    if (RunWriter(QStringLiteral("soffice"), office + QStringList{QStringLiteral("xls"), QStringLiteral("--outdir"), dir,
                                                                  dir + QStringLiteral("/office.csv")}))
        b.lbXls = FileBytes(dir + QStringLiteral("/office.xls"));
    if (QFile::copy(dir + QStringLiteral("/openpyxl.xlsx"), dir + QStringLiteral("/book.xlsx")) &&
        RunWriter(QStringLiteral("soffice"), office + QStringList{QStringLiteral("xls"), QStringLiteral("--outdir"), dir,
                                                                  dir + QStringLiteral("/book.xlsx")}))
        b.lbXlsFromXlsx = FileBytes(dir + QStringLiteral("/book.xls"));
    return b;
}

} // namespace qvfuzz
