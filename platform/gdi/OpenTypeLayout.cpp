/*
 * Finds which of a caller's glyphs the GSUB and GPOS tables of a font could change or move. For
 * each table a Scan picks the features taken as applied, queues their lookups, and works through
 * the queue: contextual lookups queue further ones, the other kinds mark the glyphs in their
 * coverage. Both scans mark into one shared result. Doubt counts against the font: if a table is
 * malformed, unsupported or too long to walk, all glyphs are reported as affected.
 */
#include "platform/gdi/OpenTypeLayout.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat {

namespace {

// Features a shaper leaves off unless asked for; every other feature of the
// font counts as applied (unknown ones included).
bool optionalFeature(const char tag[4])
{
    // A tag missing here at worst marks more glyphs than needed; one listed wrongly would hide
    // glyphs that layout does change.
    static const char* const kOptional[] = {
        "aalt", "afrc", "c2pc", "c2sc", "case", "cpsp", "cswh", "dlig", "dnom", "expt", "falt", "fin2", "fin3",
        "fina", "frac", "fwid", "halt", "hist", "hlig", "hngl", "hojo", "hwid", "init", "isol", "ital", "jalt",
        "jp04", "jp78", "jp83", "jp90", "kern", "lfbd", "lnum", "med2", "medi", "mgrk", "nalt", "nlck", "numr",
        "onum", "opbd", "ordn", "ornm", "palt", "pcap", "pkna", "pnum", "pwid", "qwid", "rtbd", "ruby", "salt",
        "sinf", "size", "smcp", "smpl", "subs", "sups", "swsh", "titl", "tnam", "tnum", "trad", "twid", "unic",
        "valt", "vert", "vhal", "vkna", "vkrn", "vpal", "vrt2", "vrtr", "zero"};
    // Tags point into the table and have no terminating zero, so exactly four bytes are compared.
    for (const char* o : kOptional)
        if (std::memcmp(o, tag, 4) == 0)
            return true;
    // Stylistic sets and character variants.
    if ((tag[0] == 's' && tag[1] == 's') || (tag[0] == 'c' && tag[1] == 'v'))
        return tag[2] >= '0' && tag[2] <= '9' && tag[3] >= '0' && tag[3] <= '9';
    return false;
}

// Bounds-checked big-endian reads; any read outside the table fails the scan.
class TableReader {
public:
    // Keeps only a pointer into the array, which must outlive the reader unchanged.
    explicit TableReader(const QByteArray& t) : m_data(reinterpret_cast<const uint8_t*>(t.constData())), m_size(size_t(t.size())) {}
    bool ok() const { return m_ok; }
    uint16_t u16(size_t at)
    {
        // Failure is sticky and the read gives 0, so callers may make several reads and test ok()
        // afterwards.
        if (at + 2 > m_size) {
            m_ok = false;
            return 0;
        }
        return uint16_t(m_data[at] << 8 | m_data[at + 1]);
    }
    uint32_t u32(size_t at) { return uint32_t(u16(at)) << 16 | u16(at + 2); }
    const char* tag(size_t at)
    {
        static const char none[4] = {0, 0, 0, 0};
        if (at + 4 > m_size) {
            m_ok = false;
            return none;
        }
        return reinterpret_cast<const char*>(m_data + at);
    }
    size_t size() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    bool m_ok = true;
};

// The walk over one table. run() seeds the queue from the features, subtable() either marks glyphs
// or queues nested lookups; affected only ever gains marks, so the order of lookups does not
// matter.
struct Scan {
    TableReader r;
    bool gsub;
    // Glyphs of interest, sorted, with their position in the caller's list.
    const std::vector<std::pair<uint32_t, size_t>>& sorted;
    std::vector<bool>& affected;
    std::vector<uint16_t> pending;
    // Lookups queued at some time, by index; each enters pending once, so lookups that refer to
    // each other in a circle still come to an end.
    std::vector<bool> seen;
    int budget = 1 << 20; // steps; a hostile table cannot keep us busy

    // Once the budget is used up it stays so. Callers can therefore just return, and run() reports
    // the failure at its end.
    bool spend(int n = 1)
    {
        budget -= n;
        return budget > 0;
    }

    // Format 1 lists single glyphs of 2 bytes; format 2 lists 6-byte ranges of first glyph, last
    // glyph and a coverage index that is not needed here.
    void markCoverage(size_t at)
    {
        const uint16_t format = r.u16(at);
        if (format == 1) {
            const uint16_t n = r.u16(at + 2);
            if (!spend(n))
                return;
            for (uint16_t i = 0; i < n && r.ok(); ++i)
                markRange(r.u16(at + 4 + 2 * size_t(i)), r.u16(at + 4 + 2 * size_t(i)));
        } else if (format == 2) {
            const uint16_t n = r.u16(at + 2);
            if (!spend(n))
                return;
            for (uint16_t i = 0; i < n && r.ok(); ++i)
                markRange(r.u16(at + 4 + 6 * size_t(i)), r.u16(at + 6 + 6 * size_t(i)));
        } else {
            fail();
        }
    }
    void markRange(uint32_t first, uint32_t last)
    {
        // Position 0 makes the search stop at the first entry for that glyph, so duplicates are
        // all marked. Glyphs {7,3,7} sort to (3,1),(7,0),(7,2), and range 5 to 7 marks positions 0
        // and 2.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair<uint32_t, size_t>(first, 0));
        for (; it != sorted.end() && it->first <= last; ++it)
            affected[it->second] = true;
    }
    void fail() { r.u16(r.size()); } // forces the reader's failure state

    void queue(uint16_t lookup)
    {
        if (lookup < seen.size() && !seen[lookup]) {
            seen[lookup] = true;
            pending.push_back(lookup);
        } else if (lookup >= seen.size()) {
            fail();
        }
    }
    // Nested lookups of a substitution/positioning record list.
    void queueRecords(size_t at, uint16_t count)
    {
        if (!spend(count))
            return;
        // A record is 4 bytes: the position in the sequence, then the lookup index. The position
        // is ignored, so the nested lookup counts for all glyphs it covers, whatever the context.
        for (uint16_t i = 0; i < count && r.ok(); ++i)
            queue(r.u16(at + 4 * size_t(i) + 2));
    }
    // Rule sets of context format 1/2: offsets at setsAt, relative to base.
    void contextRuleSets(size_t base, size_t setsAt, uint16_t sets, bool chained)
    {
        if (!spend(sets))
            return;
        for (uint16_t s = 0; s < sets && r.ok(); ++s) {
            const uint16_t off = r.u16(setsAt + 2 * size_t(s));
            // A zero offset means that no rules start with this glyph or class.
            if (off == 0)
                continue;
            const size_t set = base + off;
            const uint16_t rules = r.u16(set);
            if (!spend(rules))
                return;
            for (uint16_t k = 0; k < rules && r.ok(); ++k) {
                size_t rule = set + r.u16(set + 2 + 2 * size_t(k));
                // Input counts include the first glyph, which the rule does not store, hence the
                // minus one. A chained rule at 100 with 2 back, 3 input and 1 ahead has its input
                // count at 106, its ahead count at 112, its record count at 116 and its records
                // from 118.
                if (chained) {
                    const uint16_t back = r.u16(rule);
                    rule += 2 + 2 * size_t(back);
                    const uint16_t input = r.u16(rule);
                    rule += 2 + 2 * size_t(input ? input - 1 : 0);
                    const uint16_t ahead = r.u16(rule);
                    rule += 2 + 2 * size_t(ahead);
                    const uint16_t records = r.u16(rule);
                    queueRecords(rule + 2, records);
                } else {
                    // Here both counts come before the glyphs: a rule at 100 with 3 input glyphs
                    // has its records from 108.
                    const uint16_t input = r.u16(rule);
                    const uint16_t records = r.u16(rule + 2);
                    queueRecords(rule + 4 + 2 * size_t(input ? input - 1 : 0), records);
                }
            }
        }
    }

    void subtable(size_t at, uint16_t type, int depth)
    {
        // The two tables number the same kinds differently: 5, 6 and 7 in GSUB are 7, 8 and 9 in
        // GPOS.
        const bool context = gsub ? type == 5 : type == 7;
        const bool chained = gsub ? type == 6 : type == 8;
        const bool extension = gsub ? type == 7 : type == 9;
        if (extension) {
            // An extension may not lead to another one, which also bounds the recursion.
            if (depth > 0 || r.u16(at) != 1) {
                fail();
                return;
            }
            // The extension holds the real type and a 32-bit offset counted from its own start.
            subtable(at + r.u32(at + 4), r.u16(at + 2), depth + 1);
            return;
        }
        const uint16_t format = r.u16(at);
        // A context changes nothing by itself, so its coverage is not marked; only the lookups it
        // calls matter. Format 2 has a class table offset more than format 1, which moves the
        // count and the sets by 2 bytes.
        if (context) {
            if (format == 1)
                contextRuleSets(at, at + 6, r.u16(at + 4), false);
            else if (format == 2)
                contextRuleSets(at, at + 8, r.u16(at + 6), false);
            else if (format == 3)
                queueRecords(at + 6 + 2 * size_t(r.u16(at + 2)), r.u16(at + 4));
            else
                fail();
            return;
        }
        if (chained) {
            if (format == 1) {
                contextRuleSets(at, at + 6, r.u16(at + 4), true);
            } else if (format == 2) {
                // Three class table offsets precede the count here, for backtrack, input and
                // lookahead.
                contextRuleSets(at, at + 12, r.u16(at + 10), true);
            } else if (format == 3) {
                // Each step skips a count and its 2-byte offsets. With at 0 and counts 1, 2 and 0,
                // p goes 2, 6, 12, 14, and the records start at 16.
                size_t p = at + 2;
                p += 2 + 2 * size_t(r.u16(p)); // backtrack coverages
                p += 2 + 2 * size_t(r.u16(p)); // input coverages
                p += 2 + 2 * size_t(r.u16(p)); // lookahead coverages
                queueRecords(p + 2, r.u16(p));
            } else {
                fail();
            }
            return;
        }
        const uint16_t maxType = gsub ? 8 : 6;
        if (type == 0 || type > maxType) {
            fail();
            return;
        }
        // Every other kind names the glyphs it changes (or the first glyph
        // of the sequence it changes) in its first coverage table.
        markCoverage(at + r.u16(at + 2));
    }

    bool run()
    {
        // A font without this table has nothing in it that could change a glyph.
        if (r.size() == 0)
            return true;
        const uint16_t major = r.u16(0);
        const uint16_t minor = r.u16(2);
        if (major != 1)
            return false;
        if (minor >= 1 && r.u32(10) != 0)
            return false; // feature variations swap lookups under conditions: not analysed
        const size_t scripts = r.u16(4), features = r.u16(6), lookups = r.u16(8);
        const uint16_t featureCount = r.u16(features);
        const uint16_t lookupCount = r.u16(lookups);
        if (!r.ok())
            return false;
        std::vector<bool> applied(featureCount, false);
        for (uint16_t i = 0; i < featureCount; ++i)
            applied[i] = !optionalFeature(r.tag(features + 2 + 6 * size_t(i)));
        // Required features of every language system apply whatever their tag.
        const uint16_t scriptCount = r.u16(scripts);
        for (uint16_t s = 0; s < scriptCount && r.ok(); ++s) {
            const size_t script = scripts + r.u16(scripts + 2 + 6 * size_t(s) + 4);
            std::vector<size_t> langSys;
            // Offset 0 means that the script has no default language system.
            if (const uint16_t def = r.u16(script))
                langSys.push_back(script + def);
            const uint16_t langCount = r.u16(script + 2);
            if (!spend(langCount))
                return false;
            for (uint16_t l = 0; l < langCount && r.ok(); ++l)
                langSys.push_back(script + r.u16(script + 4 + 6 * size_t(l) + 4));
            for (size_t ls : langSys) {
                const uint16_t req = r.u16(ls + 2);
                // 0xFFFF stands for no required feature.
                if (req != 0xFFFF) {
                    if (req >= featureCount)
                        return false;
                    applied[req] = true;
                }
            }
        }
        seen.assign(lookupCount, false);
        for (uint16_t i = 0; i < featureCount && r.ok(); ++i) {
            if (!applied[i])
                continue;
            const size_t feature = features + r.u16(features + 2 + 6 * size_t(i) + 4);
            const uint16_t n = r.u16(feature + 2);
            if (!spend(n))
                return false;
            for (uint16_t k = 0; k < n && r.ok(); ++k)
                queue(r.u16(feature + 4 + 2 * size_t(k)));
        }
        // Subtables may add to pending while this runs. Stopping early on a failed read or a spent
        // budget leaves lookups unread, which the return below turns into failure.
        while (!pending.empty() && r.ok() && spend()) {
            const uint16_t index = pending.back();
            pending.pop_back();
            const size_t lookup = lookups + r.u16(lookups + 2 + 2 * size_t(index));
            const uint16_t type = r.u16(lookup);
            const uint16_t subCount = r.u16(lookup + 4);
            if (!spend(subCount))
                return false;
            for (uint16_t k = 0; k < subCount && r.ok(); ++k)
                subtable(lookup + r.u16(lookup + 6 + 2 * size_t(k)), type, 0);
        }
        return r.ok() && budget > 0;
    }
};

} // namespace

// On success affected matches glyphs by position. On failure it is all true, so a caller that
// ignores the result still treats no glyph as unaffected.
bool FindShapedGlyphs(const QByteArray& gsub, const QByteArray& gpos, std::span<const uint32_t> glyphs,
                      std::vector<bool>& affected)
{
    affected.assign(glyphs.size(), false);
    std::vector<std::pair<uint32_t, size_t>> sorted;
    sorted.reserve(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i)
        sorted.emplace_back(glyphs[i], i);
    std::sort(sorted.begin(), sorted.end());
    for (const QByteArray* table : {&gsub, &gpos}) {
        // The address tells which numbering of lookup kinds applies. Each table gets a fresh
        // budget, while marks from GSUB stay when GPOS is scanned.
        Scan scan{TableReader(*table), table == &gsub, sorted, affected, {}, {}};
        if (!scan.run()) {
            affected.assign(glyphs.size(), true);
            return false;
        }
    }
    return true;
}

} // namespace plat
