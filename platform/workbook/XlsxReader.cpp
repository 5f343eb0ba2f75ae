// XLSX: the workbook, its relationships, shared strings, styles, theme and
// worksheets, each part streamed from the zip straight into expat.
#include "platform/dynlib/SystemLibrary.h"
#include "platform/rtl/HugePages.h"
#include "platform/workbook/NumberFormat.h"
#include "platform/workbook/Workbook.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QMap>
#include <charconv>
#include <cstring>
#include <expat.h>
#include <memory>
#include <string_view>
#include <zip.h>

namespace plat {

// Named rather than anonymous: the streaming reader keeps an XlsxBook.
namespace xlsxread {

// Local name of an element or attribute ("uri|name" with namespaces on).
const char* localName(const char* name)
{
    // Searching for the last bar finds the separator even if the URI holds one. A name without a
    // namespace has no bar and is returned whole.
    const char* bar = std::strrchr(name, '|');
    return bar ? bar + 1 : name;
}

// Compares local names, so "id" finds r:id whatever prefix the file uses; the first match wins.
// The list is name and value pairs ending in null. The result belongs to expat and is good only
// during the handler call, so callers copy what they keep.
const char* attr(const char** atts, const char* name)
{
    for (int i = 0; atts[i]; i += 2)
        if (std::strcmp(localName(atts[i]), name) == 0)
            return atts[i + 1];
    return nullptr;
}

// Reads the leading digits and ignores what follows, so "12abc" is 12. A missing, empty,
// non-numeric or overflowing value gives def.
int toInt(const char* s, int def = 0)
{
    if (!s)
        return def;
    int v = def;
    const auto r = std::from_chars(s, s + std::strlen(s), v);
    return r.ec == std::errc() ? v : def;
}

// from_chars does not depend on the locale, unlike strtod, but it accepts neither leading blanks
// nor a plus sign, so both are skipped first. On failure v keeps its value, and text after the
// number is ignored.
bool toDouble(const char* b, const char* e, double& v)
{
    while (b < e && (*b == ' ' || *b == '\n' || *b == '\t' || *b == '\r'))
        ++b;
    if (b < e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, v);
    return r.ec == std::errc();
}

// OOXML writes characters XML cannot hold as _xHHHH_.
QString decodeEscapes(const std::string& s)
{
    if (s.find("_x") == std::string::npos)
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    QString q = QString::fromUtf8(s.data(), qsizetype(s.size()));
    QString out;
    out.reserve(q.size());
    for (qsizetype i = 0; i < q.size(); ++i) {
        // An escape takes 7 characters, so its closing underscore sits at i + 6. In "a_x000D_b"
        // the match at 1 yields a carriage return and the loop goes on at "b". Output is not
        // scanned again: "_x005F_x000D_" becomes the literal text "_x000D_", because the first
        // escape stands for the underscore itself.
        if (q[i] == QLatin1Char('_') && i + 6 < q.size() && q[i + 1] == QLatin1Char('x') && q[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = q.mid(i + 2, 4).toUInt(&ok, 16);
            // Four characters that are not hexadecimal are no escape and are copied as they stand.
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += q[i];
    }
    return out;
}

// libzip is opened on first use rather than linked: a program start then
// does not map it and the libraries it brings (libcrypto, bzip2).
struct ZipApi {
    // The types come from zip.h through decltype, which does not refer to the functions at link
    // time. The names drop the zip_ prefix that bindZip adds back.
    decltype(&::zip_error_init) error_init;
    decltype(&::zip_error_init_with_code) error_init_with_code;
    decltype(&::zip_open) open;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_source_buffer_create) source_buffer_create;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_open_from_source) open_from_source;
    decltype(&::zip_discard) discard;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_name_locate) name_locate;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_file_strerror) file_strerror;
};

void bindZip(plat::SystemLibrary& lib, ZipApi& a)
{
    lib.bind(a.error_init, "zip_error_init");
    lib.bind(a.error_init_with_code, "zip_error_init_with_code");
    lib.bind(a.open, "zip_open");
    lib.bind(a.error_fini, "zip_error_fini");
    lib.bind(a.error_strerror, "zip_error_strerror");
    lib.bind(a.source_buffer_create, "zip_source_buffer_create");
    lib.bind(a.source_free, "zip_source_free");
    lib.bind(a.open_from_source, "zip_open_from_source");
    lib.bind(a.discard, "zip_discard");
    lib.bind(a.stat_index, "zip_stat_index");
    lib.bind(a.name_locate, "zip_name_locate");
    lib.bind(a.fopen_index, "zip_fopen_index");
    lib.bind(a.fread, "zip_fread");
    lib.bind(a.fclose, "zip_fclose");
    lib.bind(a.strerror, "zip_strerror");
    lib.bind(a.file_strerror, "zip_file_strerror");
}

const ZipApi& zipApi()
{
    // The soname of the ABI the header describes.
    static const plat::LoadedLibrary<ZipApi> loaded = plat::OpenSystemLibrary<ZipApi>("libzip.so.4", bindZip);
    if (!loaded.error.isEmpty())
        throw WorkbookError(loaded.error);
    return loaded.api;
}

class Zip {
public:
    // Opens an archive over memory. The 0 tells libzip not to free the buffer, which it reads in
    // place, so bytes must outlive this object.
    explicit Zip(const QByteArray& bytes)
        : z(zipApi())
    {
        zip_error_t err;
        z.error_init(&err);
        m_src = z.source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
        if (m_src)
            m_zip = z.open_from_source(m_src, ZIP_RDONLY, &err);
        if (!m_zip) {
            // When opening from a source fails, the source still belongs to the caller; on success
            // the archive takes it over and it must not be freed here. The destructor does not run
            // after a throwing constructor, so everything is released at this point.
            if (m_src)
                z.source_free(m_src);
            m_src = nullptr;
            // The text belongs to err and has to be copied before error_fini releases it.
            const QString why = QString::fromUtf8(z.error_strerror(&err));
            z.error_fini(&err);
            throw WorkbookError(QStringLiteral("The workbook's zip container cannot be read (%1)").arg(why));
        }
        z.error_fini(&err);
    }
    // Read from the file as parts are inflated: the file is never held whole.
    explicit Zip(const QString& path)
        : z(zipApi())
    {
        int code = 0;
        m_zip = z.open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!m_zip) {
            // Opening by path reports a plain number, which is wrapped in an error object only to
            // get a message for it.
            zip_error_t err;
            z.error_init_with_code(&err, code);
            const QString why = QString::fromUtf8(z.error_strerror(&err));
            z.error_fini(&err);
            throw WorkbookError(QStringLiteral("The workbook's zip container cannot be read (%1)").arg(why));
        }
    }
    ~Zip()
    {
        // Discard closes the archive without writing anything back. Files opened from it must be
        // closed before.
        if (m_zip)
            z.discard(m_zip);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool has(const QString& name) const { return index(name) >= 0; }
    // Uncompressed size of a part (0 when unknown).
    uint64_t size(const QString& name) const
    {
        zip_stat_t st;
        const zip_int64_t i = index(name);
        // The size comes from the archive's directory without inflating the part. The valid bit
        // matters, because libzip fills in only the fields it knows.
        return i >= 0 && z.stat_index(m_zip, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    }

    using File = std::unique_ptr<zip_file_t, int (*)(zip_file_t*)>;
    // The open part, or a null file when the part is missing.
    File open(const QString& name) const
    {
        const zip_int64_t i = index(name);
        // A missing part is no error here, only one that exists but fails to open. The deleter is
        // not called for a null file.
        if (i < 0)
            return File(nullptr, z.fclose);
        File f(z.fopen_index(m_zip, zip_uint64_t(i), 0), z.fclose);
        if (!f)
            throw WorkbookError(QStringLiteral("The workbook part %1 cannot be opened (%2)").arg(name, QString::fromUtf8(z.strerror(m_zip))));
        return f;
    }
    // Reads up to len bytes of the part; 0 at its end.
    size_t read(zip_file_t* f, const QString& name, void* to, size_t len) const
    {
        // Fewer bytes than asked for is normal; only a negative result is a failure.
        const zip_int64_t n = z.fread(f, to, len);
        if (n < 0)
            throw WorkbookError(QStringLiteral("The workbook part %1 is damaged (%2)").arg(name, QString::fromUtf8(z.file_strerror(f))));
        return size_t(n);
    }

private:
    zip_int64_t index(const QString& name) const
    {
        // Part names may start with a slash while zip entries do not. The exact spelling is tried
        // first, so that two entries differing only in case are still told apart.
        QString n = name;
        while (n.startsWith(QLatin1Char('/')))
            n.remove(0, 1);
        const QByteArray u = n.toUtf8();
        zip_int64_t i = z.name_locate(m_zip, u.constData(), 0);
        if (i < 0)
            i = z.name_locate(m_zip, u.constData(), ZIP_FL_NOCASE);
        return i;
    }
    // Refers to the static table in zipApi(), which lasts until the program ends.
    const ZipApi& z;
    zip_source_t* m_src = nullptr;
    zip_t* m_zip = nullptr;
};

// An expat parser with namespace processing whose handlers are members of T.
template <class T>
void parsePart(const Zip& zip, const QString& part, T& handler)
{
    // With namespace processing expat hands over names as "uri|local", the form that localName()
    // takes apart. Handlers thus see local names for elements, but attributes still in the full
    // form, which is why they go through attr().
    XML_Parser p = XML_ParserCreateNS(nullptr, '|');
    if (!p)
        throw WorkbookError(QStringLiteral("Out of memory"));
    XML_SetUserData(p, &handler);
    XML_SetElementHandler(
        p, [](void* u, const char* n, const char** a) { static_cast<T*>(u)->start(localName(n), a); },
        [](void* u, const char* n) { static_cast<T*>(u)->end(localName(n)); });
    XML_SetCharacterDataHandler(p, [](void* u, const char* s, int len) { static_cast<T*>(u)->text(s, len); });
    try {
        // Closed on every way out: the handler throws on bad XML.
        const Zip::File f = zip.open(part);
        // For a missing part no handler is called and T keeps its initial values. Callers that
        // must have the part check for it beforehand.
        if (f) {
            // Inflated straight into expat's buffer: no copy of the part.
            constexpr int Chunk = 1 << 17;
            for (;;) {
                void* buf = XML_GetBuffer(p, Chunk);
                if (!buf)
                    throw WorkbookError(QStringLiteral("Out of memory"));
                const size_t n = zip.read(f.get(), part, buf, Chunk);
                // The read of 0 bytes is passed on as the final call. That is when expat notices a
                // document that was cut off, so the loop must not stop before it.
                if (XML_ParseBuffer(p, int(n), n == 0) == XML_STATUS_ERROR)
                    throw WorkbookError(QStringLiteral("The workbook part %1 is not valid XML (%2 at line %3)")
                                            .arg(part, QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(p))))
                                            .arg(XML_GetCurrentLineNumber(p)));
                if (n == 0)
                    break;
            }
        }
    } catch (...) {
        // Expat's parser is a C object without a destructor, so it is freed here before the
        // exception goes on.
        XML_ParserFree(p);
        throw;
    }
    XML_ParserFree(p);
}

// Turns a relationship target into a name inside the zip. From "xl", "worksheets/sheet1.xml" gives
// "xl/worksheets/sheet1.xml" and "../custom/a.xml" gives "custom/a.xml". A leading slash means the
// root of the archive, and ".." at the root is ignored.
QString resolvePath(const QString& baseDir, const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = baseDir.isEmpty() ? QStringList() : baseDir.split(QLatin1Char('/'));
    for (const QString& piece : target.split(QLatin1Char('/'))) {
        if (piece == QLatin1String(".."))
            { if (!parts.isEmpty()) parts.removeLast(); }
        else if (piece != QLatin1String(".") && !piece.isEmpty())
            parts.append(piece);
    }
    return parts.join(QLatin1Char('/'));
}

struct Rel {
    QString target, type;
};

// Collects the relationships of one part by id, with targets already resolved against dir, which
// must be set before parsing.
struct RelsHandler {
    QMap<QString, Rel> rels;
    QString dir;
    void start(const char* n, const char** a)
    {
        if (std::strcmp(n, "Relationship") != 0)
            return;
        const char* id = attr(a, "Id");
        const char* target = attr(a, "Target");
        const char* type = attr(a, "Type");
        const char* mode = attr(a, "TargetMode");
        // External targets are addresses outside the archive and name no part, so they are left
        // out. A repeated id replaces the earlier entry.
        if (id && target && !(mode && std::strcmp(mode, "External") == 0))
            rels.insert(QString::fromUtf8(id), {resolvePath(dir, QString::fromUtf8(target)), QString::fromUtf8(type ? type : "")});
    }
    void end(const char*) {}
    void text(const char*, int) {}
};

QMap<QString, Rel> readRels(const Zip& zip, const QString& part, const QString& dir)
{
    RelsHandler h;
    h.dir = dir;
    // A relationship part is optional; without one the map is empty and the callers fall back on
    // their defaults.
    if (zip.has(part))
        parsePart(zip, part, h);
    return h.rels;
}

// Takes the date system and the sheet list from the workbook part. Sheets keep the order of the
// file, which is the order they are numbered in.
struct WorkbookHandler {
    struct SheetRef {
        QString name, rid;
    };
    std::vector<SheetRef> sheets;
    bool date1904 = false;
    void start(const char* n, const char** a)
    {
        if (std::strcmp(n, "workbookPr") == 0) {
            const char* d = attr(a, "date1904");
            date1904 = d && (std::strcmp(d, "1") == 0 || std::strcmp(d, "true") == 0);
        } else if (std::strcmp(n, "sheet") == 0) {
            const char* name = attr(a, "name");
            // By local name this is the relationship id (r:id); the element's other number is
            // called sheetId and does not match.
            const char* rid = attr(a, "id");
            // A sheet without a name or id is kept with empty strings, so that those after it do
            // not move up a place.
            sheets.push_back({QString::fromUtf8(name ? name : ""), QString::fromUtf8(rid ? rid : "")});
        }
    }
    void end(const char*) {}
    void text(const char*, int) {}
};

// The UTF-8 of a text with OOXML's _xHHHH_ escapes decoded: the text
// itself when it holds none, else a copy in scratch.
QByteArrayView unescaped(const std::string& raw, QByteArray& scratch)
{
    if (raw.find("_x") == std::string::npos)
        return QByteArrayView(raw.data(), qsizetype(raw.size()));
    scratch = decodeEscapes(raw).toUtf8();
    return scratch;
}

// Packs the shared string table: bytes gets the UTF-8 texts, at one position per <si>. Cells refer
// to entries by number, so each <si> must add exactly one, even when it is empty. Both vectors
// belong to the caller and have to be set before parsing.
struct SharedStringsHandler {
    std::vector<char>* bytes = nullptr;
    std::vector<uint32_t>* at = nullptr;
    std::string cur;
    QByteArray scratch;
    int depthT = 0;
    int phonetic = 0;
    bool inSi = false;
    void start(const char* n, const char** a)
    {
        if (std::strcmp(n, "si") == 0) {
            inSi = true;
            cur.clear();
        } else if (std::strcmp(n, "rPh") == 0) {
            // Phonetic guides hold <t> elements of their own. While one is open its characters are
            // kept out of the text.
            ++phonetic;
        } else if (std::strcmp(n, "t") == 0) {
            // A rich text has one <t> per run. All of them are appended to cur, which is emptied
            // only at the next <si>.
            ++depthT;
        } else if (std::strcmp(n, "sst") == 0 && at->empty()) {
            // Room for the table's entries (bounded: the count is the file's word).
            at->reserve(size_t(std::clamp(toInt(attr(a, "uniqueCount")), 0, 1 << 20)));
        }
    }
    void end(const char* n)
    {
        if (std::strcmp(n, "si") == 0) {
            at->push_back(AppendPackedText(*bytes, unescaped(cur, scratch)));
            inSi = false;
        } else if (std::strcmp(n, "rPh") == 0) {
            --phonetic;
        } else if (std::strcmp(n, "t") == 0) {
            --depthT;
        }
    }
    void text(const char* s, int len)
    {
        // Expat may deliver one text in several pieces, so they are appended. Blanks between the
        // elements fall outside <t> and are dropped.
        if (inSi && depthT > 0 && phonetic == 0)
            cur.append(s, size_t(len));
    }
};

// Gathers the 12 scheme colours by position. A theme number in a style is an index into this list,
// so a colour without a value still takes its place, as black.
struct ThemeHandler {
    std::vector<uint32_t> colors; // clrScheme order: dk1 lt1 dk2 lt2 accent1-6 hlink folHlink
    int inScheme = 0;
    void start(const char* n, const char** a)
    {
        if (std::strcmp(n, "clrScheme") == 0)
            ++inScheme;
        else if (inScheme && colors.size() < 12) {
            if (std::strcmp(n, "srgbClr") == 0) {
                const char* v = attr(a, "val");
                colors.push_back(v ? uint32_t(std::strtoul(v, nullptr, 16)) & 0xFFFFFF : 0);
            } else if (std::strcmp(n, "sysClr") == 0) {
                // A system colour names a setting of the desktop; lastClr is the concrete colour
                // stored with it by the program that saved the file.
                const char* v = attr(a, "lastClr");
                colors.push_back(v ? uint32_t(std::strtoul(v, nullptr, 16)) & 0xFFFFFF : 0);
            }
        }
    }
    void end(const char* n)
    {
        if (std::strcmp(n, "clrScheme") == 0)
            --inScheme;
    }
    void text(const char*, int) {}
};

// A colour as the styles part writes it. What value means depends on kind: 24-bit RGB, a palette
// number or a theme number. It can be turned into RGB only when theme and custom palette are both
// read, which resolve in readParts does.
struct ColorSpec {
    enum { Auto, Rgb, Indexed, Theme } kind = Auto;
    uint32_t value = 0;
    double tint = 0;
};

// Takes the first of rgb, indexed and theme that is present; with none of them the colour stays
// Auto.
ColorSpec readColor(const char** a)
{
    ColorSpec c;
    if (const char* rgb = attr(a, "rgb")) {
        c.kind = ColorSpec::Rgb;
        // The attribute is usually ARGB, and the mask drops the alpha: FF112233 becomes 0x112233.
        c.value = uint32_t(std::strtoul(rgb, nullptr, 16)) & 0xFFFFFF;
    } else if (const char* idx = attr(a, "indexed")) {
        c.kind = ColorSpec::Indexed;
        c.value = uint32_t(toInt(idx));
    } else if (const char* th = attr(a, "theme")) {
        c.kind = ColorSpec::Theme;
        c.value = uint32_t(toInt(th));
    }
    if (const char* t = attr(a, "tint"))
        if (!toDouble(t, t + std::strlen(t), c.tint))
            c.tint = 0;
    return c;
}

// The position in the list is the BorderLine value, so the two must keep the same order. They are
// also the style numbers 0 to 13 that the XLS reader casts. Missing or unknown names give no line.
BorderLine lineFromName(const char* s)
{
    static const char* const names[] = {"none", "thin", "medium", "dashed", "dotted", "thick", "double", "hair",
                                        "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot",
                                        "mediumDashDotDot", "slantDashDot"};
    if (s)
        for (int i = 0; i < 14; ++i)
            if (std::strcmp(s, names[i]) == 0)
                return BorderLine(i);
    return BorderLine::None;
}

// Collects the raw tables of the styles part. The same element names occur in several places
// there, so section records which table is open and elements elsewhere are mostly passed over: an
// <xf> under cellStyleXfs, for one, is not a cell format and would shift the numbers that cells
// use.
struct StylesHandler {
    QHash<int, QString> numFmts;
    struct Edge {
        BorderLine line = BorderLine::None;
        ColorSpec color;
    };
    struct Border {
        Edge left, right, top, bottom;
    };
    std::vector<Border> borders;
    struct Xf {
        int numFmtId = 0, borderId = 0;
        HorzAlign align = HorzAlign::General;
    };
    std::vector<Xf> xfs;
    std::vector<uint32_t> indexed;
    int section = 0; // 1 borders, 2 cellXfs, 3 indexedColors
    // The side of the last border now open, so that a <color> inside it finds its owner. It points
    // into borders and must be null again before another border is added.
    Edge* edge = nullptr;

    void start(const char* n, const char** a)
    {
        if (std::strcmp(n, "numFmt") == 0) {
            const char* id = attr(a, "numFmtId");
            const char* code = attr(a, "formatCode");
            if (id && code)
                numFmts.insert(toInt(id), QString::fromUtf8(code));
        } else if (std::strcmp(n, "borders") == 0) {
            section = 1;
        } else if (std::strcmp(n, "cellXfs") == 0) {
            section = 2;
        } else if (std::strcmp(n, "indexedColors") == 0) {
            section = 3;
        } else if (section == 1 && std::strcmp(n, "border") == 0) {
            borders.emplace_back();
        } else if (section == 1 && !borders.empty() && edge == nullptr) {
            Border& b = borders.back();
            edge = std::strcmp(n, "left") == 0 || std::strcmp(n, "start") == 0 ? &b.left
                 : std::strcmp(n, "right") == 0 || std::strcmp(n, "end") == 0 ? &b.right
                 : std::strcmp(n, "top") == 0 ? &b.top : std::strcmp(n, "bottom") == 0 ? &b.bottom : nullptr;
            if (edge)
                edge->line = lineFromName(attr(a, "style"));
        } else if (section == 1 && edge && std::strcmp(n, "color") == 0) {
            edge->color = readColor(a);
        } else if (section == 2 && std::strcmp(n, "xf") == 0) {
            Xf x;
            x.numFmtId = toInt(attr(a, "numFmtId"));
            x.borderId = toInt(attr(a, "borderId"));
            xfs.push_back(x);
        } else if (section == 2 && std::strcmp(n, "alignment") == 0 && !xfs.empty()) {
            const char* h = attr(a, "horizontal");
            // Listed in the order of HorzAlign, since the index is cast to it.
            static const char* const names[] = {"general", "left", "center", "right", "fill", "justify",
                                                "centerContinuous", "distributed"};
            if (h)
                for (int i = 0; i < 8; ++i)
                    if (std::strcmp(h, names[i]) == 0)
                        xfs.back().align = HorzAlign(i);
        } else if (section == 3 && std::strcmp(n, "rgbColor") == 0) {
            const char* rgb = attr(a, "rgb");
            // An entry without a colour is stored as black to keep the numbers of those after it.
            indexed.push_back(rgb ? uint32_t(std::strtoul(rgb, nullptr, 16)) & 0xFFFFFF : 0);
        }
    }
    void end(const char* n)
    {
        if (std::strcmp(n, "borders") == 0 || std::strcmp(n, "cellXfs") == 0 || std::strcmp(n, "indexedColors") == 0)
            section = 0;
        else if (edge && (std::strcmp(n, "left") == 0 || std::strcmp(n, "right") == 0 || std::strcmp(n, "top") == 0
                          || std::strcmp(n, "bottom") == 0 || std::strcmp(n, "start") == 0 || std::strcmp(n, "end") == 0))
            edge = nullptr;
    }
    void text(const char*, int) {}
};

// Lightens or darkens a colour through its HSL lightness. A negative tint scales towards black, a
// positive one moves towards white: white with -0.25 gets lightness 0.75, and black with 0.5 gets
// 0 * 0.5 + 0.5 = 0.5.
uint32_t applyTint(uint32_t rgb, double tint)
{
    // Returning early keeps an untinted colour exact, free of rounding on the way to HSL and back.
    if (tint == 0)
        return rgb;
    QColor c = QColor::fromRgb(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
    float h = 0, s = 0, l = 0;
    c.getHslF(&h, &s, &l);
    double lum = l;
    lum = tint < 0 ? lum * (1.0 + tint) : lum * (1.0 - tint) + tint;
    // The clamp is for tints outside -1 to 1, which would leave the range that setHslF accepts.
    c.setHslF(h, s, float(std::clamp(lum, 0.0, 1.0)));
    return uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue());
}

// Splits a reference such as "AB12": A is 1, then 1 * 26 + 2 = 28 for the column, and the row is
// 12. Without letters the column is 0, and without a usable row number row is 0; the caller then
// goes by the position of the previous cell.
int cellColumn(const char* ref, int& row)
{
    int col = 0;
    const char* p = ref;
    while (*p >= 'A' && *p <= 'Z') {
        col = col * 26 + (*p - 'A' + 1);
        // Stops long before the multiplication could overflow an int. The caller treats -1 like a
        // missing column.
        if (col > 1 << 20)
            return -1;
        ++p;
    }
    while (*p >= 'a' && *p <= 'z') {
        col = col * 26 + (*p - 'a' + 1);
        if (col > 1 << 20)
            return -1;
        ++p;
    }
    int r = 0;
    const auto res = std::from_chars(p, p + std::strlen(p), r);
    row = res.ec == std::errc() && r > 0 ? r : 0;
    return col;
}

// Rows and columns beyond Excel's grid are refused: they can only come from a damaged file.
constexpr int XlsxMaxRows = 1048576;
// Both limits are one-based and included: column XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last
// one allowed.
constexpr int XlsxMaxCols = 16384;

// Turns the events of a worksheet into StreamedCells and hands each to sink at its closing tag, so
// no more than one cell is held. Its first four fields are set by readSheet before parsing. It
// runs for each element of what is often the largest part, hence the switch on the first letter
// and the buffers that are cleared and used again.
struct SheetHandler {
    SheetCellSink* sink = nullptr;
    size_t sharedCount = 0;
    size_t styleCount = 1;
    bool date1904 = false;
    // One-based position of the last row and cell seen. Both the r attributes are optional, and
    // what is missing is counted on from here.
    int row = 0, col = 0;
    // Where character data goes at the moment. Outside <v> and an inline <t> it is None, so
    // formula text and blanks between elements are dropped.
    enum { None, Value, Inline } capture = None;
    int depthIs = 0;
    int phonetic = 0;
    bool inCell = false;
    bool hasValue = false;
    char type = 'n';
    std::string typeText;
    uint32_t style = 0;
    std::string buf;
    std::string inlineBuf;
    QByteArray scratch;

    void start(const char* n, const char** a)
    {
        switch (n[0]) {
        case 'r':
            if (n[1] == 'o' && std::strcmp(n, "row") == 0) {
                // A row without a usable number follows the one before it. The column returns to 0
                // so that a first cell without a reference lands in column 1.
                const int r = toInt(attr(a, "r"), row + 1);
                row = r > 0 ? r : row + 1;
                col = 0;
            } else if (std::strcmp(n, "rPh") == 0) {
                ++phonetic;
            }
            return;
        case 'c':
            // Lets only <c> through; <cols> and <col> start with the same letter.
            if (n[1] != 0)
                return;
            {
                // All per-cell state is reset here, since the same handler object serves every
                // cell of the sheet.
                inCell = true;
                hasValue = false;
                buf.clear();
                inlineBuf.clear();
                type = 'n';
                style = 0;
                int r = 0;
                const char* ref = nullptr;
                // One pass over the attributes picks up all three, where attr() would search the
                // list anew for each.
                for (int i = 0; a[i]; i += 2) {
                    const char* an = localName(a[i]);
                    if (an[0] == 'r' && an[1] == 0)
                        ref = a[i + 1];
                    else if (an[0] == 's' && an[1] == 0)
                        style = uint32_t(toInt(a[i + 1]));
                    else if (an[0] == 't' && an[1] == 0) {
                        typeText = a[i + 1];
                        // Types "str" and "s" differ: the first carries the text itself, the
                        // second an index into the shared strings. An unknown type is read as a
                        // number.
                        type = typeText == "s" ? 's' : typeText == "str" ? 'S' : typeText == "inlineStr" ? 'i'
                             : typeText == "b" ? 'b' : typeText == "e" ? 'e' : typeText == "d" ? 'd' : 'n';
                    }
                }
                int c = ref ? cellColumn(ref, r) : 0;
                // After a cell in B2, one without a reference becomes C2. A row in the reference
                // overrides the one from <row>.
                if (c <= 0)
                    c = col + 1;
                if (r > 0)
                    row = r;
                col = c;
            }
            return;
        case 'v':
            if (inCell && n[1] == 0) {
                capture = Value;
                // Set by the tag and not by its text, so an empty <v> in a text cell gives an
                // empty string, not a blank.
                hasValue = true;
            }
            return;
        case 'i':
            if (inCell && std::strcmp(n, "is") == 0)
                ++depthIs;
            return;
        case 't':
            // Only a <t> inside <is> is the cell's text.
            if (depthIs > 0 && n[1] == 0) {
                capture = Inline;
                hasValue = true;
            }
            return;
        default:
            return;
        }
    }

    void end(const char* n)
    {
        if (n[0] == 'v' && n[1] == 0) {
            capture = None;
        } else if (n[0] == 't' && n[1] == 0) {
            capture = None;
        } else if (std::strcmp(n, "is") == 0) {
            --depthIs;
        } else if (std::strcmp(n, "rPh") == 0) {
            --phonetic;
        } else if (n[0] == 'c' && n[1] == 0 && inCell) {
            // The cell is complete at its closing tag, when value and inline text have both been
            // gathered in whatever pieces they came.
            inCell = false;
            finishCell();
        }
    }

    void text(const char* s, int len)
    {
        if (capture == Value)
            buf.append(s, size_t(len));
        else if (capture == Inline && phonetic == 0)
            inlineBuf.append(s, size_t(len));
    }

    // Converts the gathered text by type and passes the cell on. The text in StreamedCell is a
    // view into buf, inlineBuf or scratch, which the next cell overwrites, so a sink has to copy
    // what it keeps.
    void finishCell()
    {
        if (row <= 0 || row > XlsxMaxRows || col > XlsxMaxCols)
            throw WorkbookError(QStringLiteral("A cell lies outside the sheet (row %1, column %2)").arg(row).arg(col));
        StreamedCell c;
        c.row = row;
        c.col = col;
        // Style 0 stands in for a number beyond the table, so a sink can index the styles
        // unchecked.
        c.style = style < styleCount ? style : 0;
        if (!hasValue) {
            c.kind = WorkbookCell::Blank;
        } else {
            switch (type) {
            case 's': {
                const int idx = toInt(buf.c_str(), -1);
                c.kind = WorkbookCell::String;
                // An index that is unreadable, negative or past the table becomes -1, which leaves
                // a string cell without text.
                c.str = idx >= 0 && size_t(idx) < sharedCount ? idx : -1;
                break;
            }
            case 'S':
            case 'i':
                c.kind = WorkbookCell::String;
                c.text = unescaped(type == 'i' ? inlineBuf : buf, scratch);
                break;
            case 'b':
                c.kind = WorkbookCell::Boolean;
                c.number = toInt(buf.c_str()) != 0 ? 1 : 0;
                break;
            case 'e':
                c.kind = WorkbookCell::Error;
                c.text = QByteArrayView(buf.data(), qsizetype(buf.size()));
                break;
            case 'd': {
                double v = 0;
                // ISO dates become serial numbers in the workbook's own date system. What cannot
                // be read as a date is kept as text, so nothing the file shows is lost.
                if (IsoToSerial(QString::fromUtf8(buf.data(), qsizetype(buf.size())).trimmed(), date1904, v)) {
                    c.kind = WorkbookCell::Number;
                    c.number = v;
                } else {
                    c.kind = WorkbookCell::String;
                    c.text = QByteArrayView(buf.data(), qsizetype(buf.size()));
                }
                break;
            }
            default: {
                double v = 0;
                if (toDouble(buf.data(), buf.data() + buf.size(), v)) {
                    c.kind = WorkbookCell::Number;
                    c.number = v;
                } else {
                    // An empty or unreadable number counts as a blank cell, not as 0.
                    c.kind = WorkbookCell::Blank;
                }
            }
            }
        }
        sink->cell(c);
    }
};

// An XLSX file opened: its workbook part, styles and sheet list read, the
// shared strings and each sheet's cells read when asked for.
class XlsxBook {
public:
    // Source is a QByteArray or a file path and picks the matching Zip constructor. With a
    // QByteArray the book reads from the caller's buffer for as long as it lives.
    template <class Source>
    XlsxBook(const Source& source, Workbook& wb)
        : zip(source)
    {
        readParts(wb);
    }

    // The shared strings, packed.
    void readSharedStrings(std::vector<char>& bytes, std::vector<uint32_t>& at) const
    {
        // Adds to the vectors without clearing them. Cell indexes count from the first entry, so
        // callers have to pass them empty. A workbook without a table leaves them untouched.
        SharedStringsHandler sh;
        sh.bytes = &bytes;
        sh.at = &at;
        if (!sstPart.isEmpty() && zip.has(sstPart))
            parsePart(zip, sstPart, sh);
    }
    uint64_t sharedStringsSize() const { return sstPart.isEmpty() ? 0 : zip.size(sstPart); }
    // Uncompressed size of sheet i's part (0-based); 0 for a sheet without one.
    uint64_t sheetSize(size_t i) const { return i < sheetParts.size() && !sheetParts[i].isEmpty() ? zip.size(sheetParts[i]) : 0; }
    void readSheet(size_t i, size_t sharedCount, size_t styleCount, bool date1904, SheetCellSink& sink) const
    {
        // A chart sheet or a missing part simply delivers no cells. Each call opens and parses the
        // part anew, so sheets can be read in any order and more than once.
        if (i >= sheetParts.size() || sheetParts[i].isEmpty())
            return;
        SheetHandler h;
        h.sink = &sink;
        h.sharedCount = sharedCount;
        h.styleCount = styleCount;
        h.date1904 = date1904;
        parsePart(zip, sheetParts[i], h);
    }

private:
    void readParts(Workbook& wb);

    // Declared before the part names and built first, since readParts in the constructor body
    // already reads from it.
    Zip zip;
    QString sstPart;
    std::vector<QString> sheetParts; // per sheet of the workbook part; empty when it has no worksheet
};

// Finds the parts by following relationships, then fills wb with the date system, formats, styles
// and sheet names. Cells and shared strings are left for later. Only the workbook part is
// required; without theme or styles the defaults apply.
void XlsxBook::readParts(Workbook& wb)
{
    QString wbPart = QStringLiteral("xl/workbook.xml");
    for (const Rel& r : readRels(zip, QStringLiteral("_rels/.rels"), QString()))
        if (r.type.endsWith(QLatin1String("/officeDocument")))
            wbPart = r.target;
    if (!zip.has(wbPart))
        throw WorkbookError(QStringLiteral("The file holds no workbook part"));
    const int slash = int(wbPart.lastIndexOf(QLatin1Char('/')));
    const QString dir = slash < 0 ? QString() : wbPart.left(slash);
    // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels", and their
    // targets are relative to "xl".
    const QString relsPart = (dir.isEmpty() ? QString() : dir + QLatin1Char('/')) + QStringLiteral("_rels/")
                             + wbPart.mid(slash + 1) + QStringLiteral(".rels");
    const QMap<QString, Rel> rels = readRels(zip, relsPart, dir);

    WorkbookHandler wh;
    parsePart(zip, wbPart, wh);
    wb.m_date1904 = wh.date1904;

    QString stylesPart, themePart;
    for (const Rel& r : rels) {
        if (r.type.endsWith(QLatin1String("/sharedStrings"))) sstPart = r.target;
        else if (r.type.endsWith(QLatin1String("/styles"))) stylesPart = r.target;
        else if (r.type.endsWith(QLatin1String("/theme")) && themePart.isEmpty()) themePart = r.target;
    }

    ThemeHandler th;
    if (!themePart.isEmpty() && zip.has(themePart))
        parsePart(zip, themePart, th);
    StylesHandler st;
    if (!stylesPart.isEmpty() && zip.has(stylesPart))
        parsePart(zip, stylesPart, st);

    // Runs only after both theme and styles are parsed, as it looks into both.
    auto resolve = [&](const ColorSpec& c) -> uint32_t {
        switch (c.kind) {
        case ColorSpec::Rgb: return applyTint(c.value, c.tint);
        case ColorSpec::Indexed:
            // A custom palette replaces the default one entry by entry from 0; numbers past its
            // end still use the default.
            if (c.value < st.indexed.size())
                return applyTint(st.indexed[c.value], c.tint);
            return applyTint(DefaultPaletteColor(int(c.value)), c.tint);
        case ColorSpec::Theme: {
            // Excel swaps the first two pairs: 0 is lt1, 1 dk1, 2 lt2, 3 dk2.
            static const int order[] = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};
            const size_t i = c.value < 12 ? size_t(order[c.value]) : c.value;
            // A number the theme does not have, or any number when there is no theme part, gives
            // black.
            return applyTint(i < th.colors.size() ? th.colors[i] : 0, c.tint);
        }
        case ColorSpec::Auto: return 0;
        }
        return 0;
    };
    QHash<int, int> formatIndex;
    // One entry in m_formats per format id in use. For an id the file does not define, a null
    // string goes to FormatCodeForId.
    auto formatFor = [&](int id) {
        const auto it = formatIndex.constFind(id);
        if (it != formatIndex.constEnd())
            return it.value();
        wb.m_formats.emplace_back(FormatCodeForId(id, st.numFmts.value(id)));
        const int i = int(wb.m_formats.size()) - 1;
        formatIndex.insert(id, i);
        return i;
    };
    // Puts id 0 first, so a format exists even if the file has no styles part.
    formatFor(0);
    for (const StylesHandler::Xf& x : st.xfs) {
        CellStyle cs;
        cs.align = x.align;
        cs.numFmt = formatFor(x.numFmtId);
        // A border number outside the table leaves the style with its default edges.
        if (x.borderId >= 0 && size_t(x.borderId) < st.borders.size()) {
            const StylesHandler::Border& b = st.borders[size_t(x.borderId)];
            auto edge = [&](const StylesHandler::Edge& e) {
                BorderEdge out;
                out.line = e.line;
                out.rgb = e.line == BorderLine::None ? 0 : resolve(e.color);
                return out;
            };
            cs.left = edge(b.left);
            cs.right = edge(b.right);
            cs.top = edge(b.top);
            cs.bottom = edge(b.bottom);
        }
        // One style per <xf> and in the same order, so the s attribute of a cell is directly an
        // index into m_styles.
        wb.m_styles.push_back(cs);
    }
    // Style 0 is the fallback for bad numbers and must therefore exist.
    if (wb.m_styles.empty())
        wb.m_styles.emplace_back();

    for (const WorkbookHandler::SheetRef& ref : wh.sheets) {
        WorkbookSheet sheet;
        sheet.name = ref.name;
        wb.m_sheets.push_back(std::move(sheet));
        const auto rel = rels.constFind(ref.rid);
        // Chart sheets and sheets whose part is missing get an empty part name but still a place
        // in both lists, which keeps the sheet numbers of the workbook.
        const bool worksheet = rel != rels.constEnd() && rel->type.endsWith(QLatin1String("/worksheet")) && zip.has(rel->target);
        sheetParts.push_back(worksheet ? rel->target : QString());
    }
}

// The cells of a sheet kept in a Workbook: inline and formula texts join
// its texts, a repeat of a recent one sharing its index and its QString
// (a column of a few names, "Yes" and "No").
struct WorkbookSheetSink : SheetCellSink {
    WorkbookSheet* sheet = nullptr;
    std::vector<QString>* texts = nullptr;
    struct Recent {
        QByteArray raw;
        int32_t index = -1;
    };
    // A small cache with one slot per hash value. The mask in text() works only while the size is
    // a power of two.
    std::vector<Recent> recent = std::vector<Recent>(1024);

    int32_t text(QByteArrayView raw, bool share)
    {
        // Texts not to be shared get an entry of their own each time; cell() asks for that with
        // error values.
        if (!share) {
            texts->push_back(QString::fromUtf8(raw));
            return int32_t(texts->size() - 1);
        }
        Recent& r = recent[std::hash<std::string_view>()(std::string_view(raw.data(), size_t(raw.size()))) & (recent.size() - 1)];
        // The index test is needed for the empty text: it equals the raw of an unused slot, whose
        // index is -1. Different texts with the same slot are told apart by the comparison.
        if (r.index >= 0 && r.raw == raw)
            return r.index;
        // A newcomer takes over the slot. The text pushed out stays valid in texts and is merely
        // stored again if it returns.
        r.raw = raw.toByteArray();
        r.index = int32_t(texts->size());
        texts->push_back(QString::fromUtf8(raw));
        return r.index;
    }
    void cell(const StreamedCell& s) override
    {
        WorkbookCell c;
        c.row = s.row;
        c.col = s.col;
        c.kind = s.kind;
        c.style = s.style;
        c.number = s.number;
        c.str = s.str;
        // A shared string arrives with its index and needs no text. One with a bad index arrives
        // as -1 and is given its empty text here.
        if (s.str < 0 && (s.kind == WorkbookCell::String || s.kind == WorkbookCell::Error))
            c.str = text(s.text, s.kind == WorkbookCell::String);
        sheet->cells.push_back(c);
    }
};

} // namespace xlsxread

// Reads the whole workbook. The shared strings have to go into m_texts first and into an empty
// list: only then is a cell's shared index also its index in m_texts, with inline texts following
// behind.
void ReadXlsx(const QByteArray& bytes, Workbook& wb)
{
    const xlsxread::XlsxBook book(bytes, wb);
    std::vector<char> packed;
    std::vector<uint32_t> at;
    book.readSharedStrings(packed, at);
    wb.reserveTexts(at.size());
    for (const uint32_t i : at)
        wb.m_texts.push_back(QString::fromUtf8(PackedText(packed.data(), i)));
    packed = {};
    at = {};
    // Taken before any sheet is read. Later the list also holds inline texts, and a damaged index
    // could point at one of them.
    const size_t sharedCount = wb.m_texts.size();
    for (size_t i = 0; i < wb.m_sheets.size(); ++i) {
        WorkbookSheet& sheet = wb.m_sheets[i];
        const size_t most = size_t(book.sheetSize(i) / 16); // a cell takes at least 16 bytes of XML
        // A bound from the part's size, so the vector seldom has to move: 1600000 bytes of XML
        // reserve 100000 cells.
        sheet.reserveCells(most);
        wb.reserveTexts(most / 2); // an inline text cell takes twice that
        // Made anew for each sheet, so a text is shared within a sheet but stored again for the
        // next one.
        xlsxread::WorkbookSheetSink sink;
        sink.sheet = &sheet;
        sink.texts = &wb.m_texts;
        book.readSheet(i, sharedCount, wb.m_styles.size(), wb.m_date1904, sink);
        sheet.finish();
    }
}

// ---- streaming -----------------------------------------------------------------

struct WorkbookStream::Impl {
    Workbook wb;
    std::unique_ptr<xlsxread::XlsxBook> xlsx;
};

WorkbookStream::WorkbookStream()
    : d(std::make_unique<Impl>())
{
}

// Defaulted here, where Impl is complete, since its unique_ptr must see the whole type to delete
// it.
WorkbookStream::~WorkbookStream() = default;

std::unique_ptr<WorkbookStream> WorkbookStream::open(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("Unable to read %1: %2").arg(path, f.errorString()));
    // The first 8 bytes are enough to tell the formats apart. The file is closed again because
    // both ways below open it by path.
    const QByteArray head = f.read(8);
    f.close();
    std::unique_ptr<WorkbookStream> s(new WorkbookStream);
    if (DetectWorkbookFormat(head) != WorkbookFormat::Xlsx) {
        // Formats other than XLSX are not streamed: the whole workbook is read here, and its own
        // errors pass through unchanged.
        s->d->wb = std::move(*Workbook::open(path));
        return s;
    }
    try {
        Workbook& wb = s->d->wb;
        wb.m_format = WorkbookFormat::Xlsx;
        s->d->xlsx = std::make_unique<xlsxread::XlsxBook>(path, wb);
        if (wb.m_sheets.empty())
            throw WorkbookError(QStringLiteral("The workbook holds no worksheet"));
    } catch (const WorkbookError& e) {
        // Adds the path, which the messages from the readers inside do not contain.
        throw WorkbookError(QStringLiteral("%1: %2").arg(path, e.Message()));
    }
    return s;
}

const Workbook& WorkbookStream::workbook() const
{
    return d->wb;
}

// Sheet numbers in this interface start at 1. The methods below call this before they subtract 1
// for the index, so 0 cannot wrap round.
void WorkbookStream::checkSheet(int sheet1) const
{
    if (sheet1 < 1 || sheet1 > d->wb.sheetCount())
        throw WorkbookError(QStringLiteral("The workbook has no sheet %1 (it has %2)").arg(sheet1).arg(d->wb.sheetCount()));
}

size_t WorkbookStream::textSizeHint(int sheet1) const
{
    checkSheet(sheet1);
    if (!d->xlsx) {
        size_t n = 0;
        // One UTF-16 unit takes at most 3 bytes in UTF-8 (a surrogate pair takes 4 for its two),
        // and 4 bytes are added per text. "Yes" counts as 4 + 9 = 13.
        for (const QString& t : d->wb.m_texts)
            n += 4 + size_t(t.size()) * 3;
        return n;
    }
    // An estimate from the sizes in the zip directory, without inflating anything: the whole
    // shared string part plus half the sheet for inline texts. An unknown size counts as 0, so
    // callers must be able to grow.
    return size_t(d->xlsx->sharedStringsSize() + d->xlsx->sheetSize(size_t(sheet1 - 1)) / 2);
}

size_t WorkbookStream::cellCountHint(int sheet1) const
{
    checkSheet(sheet1);
    // Exact for a workbook already read; for a streamed one it is only an estimate from the part's
    // size.
    if (!d->xlsx)
        return d->wb.m_sheets[size_t(sheet1 - 1)].cells.size();
    return size_t(d->xlsx->sheetSize(size_t(sheet1 - 1)) / 16); // a cell takes at least 16 bytes of XML
}

// Has to run before readSheet, which checks text indexes against the count stored here; indexes
// beyond it reach the sink as -1. The vectors should be empty at the call, since the count is
// their final size and the indexes start at their first entry.
void WorkbookStream::readTexts(std::vector<char>& bytes, std::vector<uint32_t>& at)
{
    if (d->xlsx) {
        d->xlsx->readSharedStrings(bytes, at);
        m_sharedCount = at.size();
        return;
    }
    at.reserve(d->wb.m_texts.size());
    // Packed in list order, so the indexes already stored in the cells remain right.
    for (const QString& t : d->wb.m_texts)
        at.push_back(AppendPackedText(bytes, t.toUtf8()));
    m_sharedCount = at.size();
}

// Delivers the cells of one sheet in either state, in the same form: shared texts as an index into
// what readTexts returned. Only streamed cells carry inline text, as a view that ends with the
// call to the sink.
void WorkbookStream::readSheet(int sheet1, SheetCellSink& sink)
{
    checkSheet(sheet1);
    if (d->xlsx) {
        d->xlsx->readSheet(size_t(sheet1 - 1), m_sharedCount, d->wb.m_styles.size(), d->wb.m_date1904, sink);
        return;
    }
    // Read whole already: the stored cells, their texts by index.
    const WorkbookSheet& sheet = d->wb.m_sheets[size_t(sheet1 - 1)];
    for (const WorkbookCell& c : sheet.cells) {
        StreamedCell s;
        s.row = c.row;
        s.col = c.col;
        s.kind = c.kind;
        s.style = c.style;
        s.number = c.number;
        // Gives stored cells the same guarantee as streamed ones: an index is either within the
        // table or -1.
        s.str = c.str >= 0 && size_t(c.str) < m_sharedCount ? c.str : -1;
        // An error cell must show something, so one without a usable text becomes #N/A.
        if (s.kind == WorkbookCell::Error && s.str < 0)
            s.text = "#N/A";
        sink.cell(s);
    }
}

} // namespace plat
