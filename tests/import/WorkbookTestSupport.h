/*
 * Builds test workbooks in memory and puts files on disk. xlsxBytes wraps the caller's sheet XML
 * in the parts of a package, lets libzip pack them into a memory source and reads that source back
 * as a QByteArray. writeFile stores bytes under the name that tempPath resolves and returns the
 * full path. The XML passed in goes into the parts as it stands, so the caller must supply
 * well-formed, escaped markup.
 */
#pragma once
// Small workbooks written byte by byte for the import tests: an XLSX zip of
// the given sheet XML, and files in the test's private folder.
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <zip.h>

namespace wbtest {

inline QString tempPath(const QString& name)
{
    const QString dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workbooks"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// An older file of the same name is replaced. f closes, and so flushes, when it goes out of scope,
// before the caller gets the path.
inline QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = tempPath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// The bytes of an XLSX with one sheet holding sheetData rows, inline strings
// or numbers, an optional styles part and optional shared strings (the <si>
// elements).
inline QByteArray xlsxBytes(const QByteArray& sheetData, const QByteArray& styles = QByteArray(), bool date1904 = false,
                            const QByteArray& sharedStrings = QByteArray())
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The sheet's r:id in workbook.xml is looked up in workbook.xml.rels, which leads to
    // sheet1.xml, so an id or a path must change at both ends together.
    QList<QPair<QByteArray, QByteArray>> parts = {
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel + "\"><workbookPr date1904=\"" + (date1904 ? "1" : "0")
                                + "\"/><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    if (!styles.isEmpty())
        parts.append({"xl/styles.xml", "<styleSheet " + ns + ">" + styles + "</styleSheet>"});
    if (!sharedStrings.isEmpty())
        parts.append({"xl/sharedStrings.xml", "<sst " + ns + ">" + sharedStrings + "</sst>"});
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    // zip_close gives up the archive's reference to src. The extra one taken here keeps the source
    // alive for reading, and zip_source_free drops it at the end.
    zip_source_keep(src);
    for (const auto& p : parts) {
        // libzip reads the data as late as zip_close and then releases it with free(), as the last
        // argument 1 asks, so each part gets its own malloc copy.
        char* copy = static_cast<char*>(malloc(size_t(p.second.size())));
        memcpy(copy, p.second.constData(), size_t(p.second.size()));
        zip_file_add(z, p.first.constData(), zip_source_buffer(z, copy, zip_uint64_t(p.second.size()), 1), 0);
    }
    // The archive is written into src here, so the size and the bytes can be read only after this
    // call.
    zip_close(z);
    zip_source_open(src);
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    QByteArray out(qsizetype(size), '\0');
    zip_source_read(src, out.data(), zip_uint64_t(size));
    zip_source_close(src);
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
}

} // namespace wbtest
