/*
 * Walks a font file's tables before they are used for baking, and looks up kerning between two
 * glyphs. check_truetype finds the tables through the directory, tests their sizes and header
 * values, then has check_glyph follow each outline and check_cmap test the character map; the
 * first failure refuses the font with a message. On success it fills a TrueTypeTables, which
 * truetype_kerning later takes together with the same file bytes. Reads mostly go through Reader,
 * whose ok flag lets a run of reads be tested once at the end. Table offsets count from the start
 * of the file, while offsets inside a table count from that table or from one of its parts.
 */
#include "platform/draw/truetype_check.h"

#include <vector>

namespace lk {

namespace {

// Big-endian reads inside [begin, end) of the file; `ok` turns false on the
// first read that would leave it, and every later read answers 0.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Positions stay absolute in the file even when the reader covers one table, so callers add
    // the table's offset themselves. A begin past the end means the 64-bit sum wrapped round.
    Reader(const std::uint8_t* data, std::size_t size, std::uint64_t begin, std::uint64_t length)
        : data_(data), size_(size), begin_(begin), end_(begin + length) {
        if (end_ > size_ || begin_ > end_) ok = false;
    }

    // Nothing sets this back to true, so one test after several reads covers them all.
    bool ok = true;

    // Compares n with the room left instead of adding it to `at`, so a huge count cannot wrap
    // round and appear to fit. Zero bytes at exactly end_ are accepted.
    bool has(std::uint64_t at, std::uint64_t n) const { return at >= begin_ && at <= end_ && n <= end_ - at; }
    std::uint32_t u8(std::uint64_t at) { return has(at, 1) ? data_[at] : fail(); }
    std::uint32_t u16(std::uint64_t at) { return has(at, 2) ? (data_[at] << 8) | data_[at + 1] : fail(); }
    // The cast to 16 bits restores the sign: 0xFFFE becomes -2, not 65534.
    std::int32_t s16(std::uint64_t at) { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::uint64_t at) {
        // The top byte is widened before the shift because a plain int would be shifted into its
        // sign bit for values from 0x80 up.
        return has(at, 4)
                   ? (std::uint32_t{data_[at]} << 24) | (data_[at + 1] << 16) | (data_[at + 2] << 8) | data_[at + 3]
                   : fail();
    }
    std::uint64_t begin() const { return begin_; }
    std::uint64_t end() const { return end_; }

private:
    std::uint32_t fail() {
        ok = false;
        return 0;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::uint64_t begin_ = 0;
    std::uint64_t end_ = size_;
};

// Carries the file and the error message through the recursive checks. fail() returns false so a
// check can report and leave in one statement, and it keeps the earliest message.
struct Checker {
    const std::uint8_t* data;
    std::size_t size;
    std::string error;

    bool fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
};

// Scans the directory of 16-byte records that follows the 12-byte font header; the first record
// with the tag wins. An offset of 0 counts as not found, which also lets check_cmap use 0 to mean
// that no subtable was chosen.
bool find_table(const std::uint8_t* data, std::size_t size, std::uint32_t start, const char* tag,
                TrueTypeTables::Table& out) {
    Reader r(data, size);
    const std::uint32_t n = r.u16(start + 4);
    for (std::uint32_t i = 0; i < n && r.ok; ++i) {
        const std::uint64_t rec = start + 12 + 16ull * i;
        // The whole record is tested first because the tag bytes are then read straight from data,
        // not through the reader.
        if (!r.has(rec, 16)) return false;
        if (data[rec] == tag[0] && data[rec + 1] == tag[1] && data[rec + 2] == tag[2] && data[rec + 3] == tag[3]) {
            out.offset = r.u32(rec + 8);
            out.length = r.u32(rec + 12);
            return out.offset != 0;
        }
    }
    return false;
}

// One glyph's outline inside [begin, end) of glyf; composite parts are
// followed (each at most `depth` deep, so a part naming its own glyph fails).
bool check_glyph(Checker& c, Reader& loca_r, const TrueTypeTables::Table& loca, const TrueTypeTables::Table& glyf,
                 bool long_loca, std::uint32_t num_glyphs, std::uint32_t glyph, int depth,
                 std::vector<std::uint8_t>& state) {
    // State is 0 for a glyph not yet seen, 1 for a composite whose parts are being followed and 2
    // for one that is finished. Finished glyphs return at once, so a part shared by many
    // composites is walked once; meeting a 1 means the parts form a loop.
    if (state[glyph] == 2) return true;
    if (depth > 16 || state[glyph] == 1)
        return c.fail("composite glyph " + std::to_string(glyph) + " refers to itself");
    // Short loca entries hold half the byte offset, so a stored 50 means byte 100. The glyph's
    // data ends where the next entry starts, hence the second read one entry further on.
    const std::uint64_t g1 =
        long_loca ? loca_r.u32(loca.offset + 4ull * glyph) : 2ull * loca_r.u16(loca.offset + 2ull * glyph);
    const std::uint64_t g2 =
        long_loca ? loca_r.u32(loca.offset + 4ull * glyph + 4) : 2ull * loca_r.u16(loca.offset + 2ull * glyph + 2);
    if (!loca_r.ok) return c.fail("loca is shorter than the glyph count");
    if (g1 > g2 || g2 > glyf.length) return c.fail("glyph " + std::to_string(glyph) + " lies outside glyf");
    // Marked finished early, which suits empty and simple glyphs; a composite sets it back to 1
    // below while its parts are followed. A failure after this point ends the whole check, so the
    // early mark is not relied on again.
    state[glyph] = 2;
    if (g1 == g2) return true;  // no outline
    Reader r(c.data, c.size, std::uint64_t{glyf.offset} + g1, g2 - g1);
    const std::uint64_t g = r.begin();
    const std::int32_t contours = r.s16(g);
    // These are the last two bytes of the 10-byte header, so reading them proves that the header
    // is complete.
    r.u16(g + 8);  // the box
    if (!r.ok) return c.fail("glyph " + std::to_string(glyph) + " is shorter than its header");
    if (contours > 0) {
        std::uint32_t last = 0;
        for (std::int32_t k = 0; k < contours; ++k) {
            const std::uint32_t end_pt = r.u16(g + 10 + 2ull * k);
            // Points of each contour follow the last one's: the baker counts contours by them.
            if (k > 0 && end_pt <= last) return c.fail("glyph " + std::to_string(glyph) + " has contours out of order");
            last = end_pt;
        }
        // End points are indices, so the last one plus one is the point count: contours ending at
        // 3 and 7 have 8 points.
        const std::uint32_t points = last + 1;
        const std::uint32_t ins = r.u16(g + 10 + 2ull * contours);
        std::uint64_t p = g + 10 + 2ull * contours + 2 + ins;
        std::vector<std::uint8_t> flags(points);
        // One flag byte can stand for several points: with bit 8 set, the next byte says how many
        // more points share it. A repeat that runs past the point count is cut off, which keeps
        // the writes inside flags.
        for (std::uint32_t i = 0; i < points && r.ok;) {
            const std::uint8_t f = static_cast<std::uint8_t>(r.u8(p++));
            std::uint32_t repeat = (f & 8) ? r.u8(p++) : 0;
            flags[i++] = f;
            for (; repeat > 0 && i < points; --repeat) flags[i++] = f;
        }
        // Adds up the coordinate bytes without reading them, all x values first and then all y
        // values. A short coordinate takes one byte, an unchanged one none and any other two. A
        // flag of 0x01 therefore needs 2 + 2 bytes, and 0x37 needs 1 + 1.
        for (std::uint8_t f : flags) p += (f & 2) ? 1 : (f & 16) ? 0 : 2;
        for (std::uint8_t f : flags) p += (f & 4) ? 1 : (f & 32) ? 0 : 2;
        if (!r.ok || p > r.end()) return c.fail("glyph " + std::to_string(glyph) + " has points beyond its data");
        // A last contour of one point off the curve makes the baker look one point past the end.
        const std::uint32_t before_last = contours > 1 ? r.u16(g + 10 + 2ull * (contours - 2)) + 1 : 0;
        if (points - before_last == 1 && !(flags[points - 1] & 1))
            return c.fail("glyph " + std::to_string(glyph) + " ends with a contour of one off-curve point");
    } else if (contours < 0) {
        // Stays at 1 until every part has passed, so a part that leads back here is caught by the
        // test at the top.
        state[glyph] = 1;
        std::uint64_t p = g + 10;
        for (bool more = true; more;) {
            const std::uint32_t f = r.u16(p);
            const std::uint32_t part = r.u16(p + 2);
            p += 4;
            if (!(f & 2)) return c.fail("glyph " + std::to_string(glyph) + " places a part by points (not supported)");
            // Steps over the two placement values, 4 bytes as words or 2 as single bytes, then
            // over an optional transform: one scale (2 bytes), separate x and y scales (4) or a
            // 2x2 matrix (8).
            p += (f & 1) ? 4 : 2;
            if (f & 8) p += 2;
            else if (f & 64) p += 4;
            else if (f & 128) p += 8;
            if (!r.ok || p > r.end()) return c.fail("glyph " + std::to_string(glyph) + " has parts beyond its data");
            // Must come before the recursive call, which uses the part number as an index into
            // state. Numbers from 0x8000 up are refused as well, since they turn negative in a
            // signed 16-bit value.
            if (part >= num_glyphs || part >= 0x8000)
                return c.fail("glyph " + std::to_string(glyph) + " has a part of no glyph");
            if (!check_glyph(c, loca_r, loca, glyf, long_loca, num_glyphs, part, depth + 1, state)) return false;
            more = (f & 32) != 0;
        }
        state[glyph] = 2;
    }
    return true;
}

// The character map subtable the baker picks, as it picks it.
bool check_cmap(Checker& c, const TrueTypeTables::Table& cmap) {
    Reader r(c.data, c.size, cmap.offset, cmap.length);
    const std::uint32_t n = r.u16(cmap.offset + 2);
    std::uint64_t chosen = 0;
    for (std::uint32_t i = 0; i < n && r.ok; ++i) {
        const std::uint64_t rec = cmap.offset + 4 + 8ull * i;
        const std::uint32_t platform = r.u16(rec), encoding = r.u16(rec + 2);
        // There is no break, so when several records qualify the last one is used. Platform 0
        // qualifies with any encoding, platform 3 only with 1 or 10.
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            chosen = cmap.offset + std::uint64_t{r.u32(rec + 4)};
    }
    if (!r.ok) return c.fail("cmap is shorter than its encoding list");
    if (chosen == 0) return c.fail("no Unicode character map");
    // The subtable must lie inside cmap.
    Reader s(c.data, c.size, cmap.offset, cmap.length);
    const std::uint32_t format = s.u16(chosen);
    switch (format) {
        case 0: {
            const std::uint32_t length = s.u16(chosen + 2);
            if (length < 6 || !s.has(chosen, length)) return c.fail("cmap format 0 is cut short");
            break;
        }
        case 6: {
            const std::uint32_t count = s.u16(chosen + 8);
            // A 10-byte header and 2 bytes for each glyph. A failed count read gives 0, and the
            // header then fails this same test.
            if (!s.has(chosen, 10 + 2ull * count)) return c.fail("cmap format 6 is cut short");
            break;
        }
        case 12:
        case 13: {
            const std::uint32_t groups = s.u32(chosen + 12);
            // A 16-byte header and 12 bytes per group, multiplied in 64 bits so that a large group
            // count cannot wrap to a small size.
            if (!s.ok || !s.has(chosen, 16 + 12ull * groups)) return c.fail("cmap format 12 is cut short");
            break;
        }
        case 4: {
            // The file stores twice the segment count, so an odd value cannot be valid.
            const std::uint32_t seg2 = s.u16(chosen + 6);
            const std::uint32_t seg = seg2 / 2;
            if (!s.ok || seg == 0 || seg2 % 2 != 0) return c.fail("cmap format 4 has no segments");
            // The binary search follows these three: they must be the ones the segment count implies.
            std::uint32_t range = 1, selector = 0;
            // Finds the largest power of two not above seg, and its exponent. For 39 segments that
            // is 32 and 5, so the stored fields must be 64, 5 and 14.
            while (range * 2 <= seg) {
                range *= 2;
                ++selector;
            }
            if (s.u16(chosen + 8) != 2 * range || s.u16(chosen + 10) != selector ||
                s.u16(chosen + 12) != 2 * (seg - range))
                return c.fail("cmap format 4 has a wrong search range");
            // Four arrays of seg words follow the 14-byte header: ends, starts, deltas and range
            // offsets, with one padding word after the ends. That makes 16 + 8 * seg bytes in
            // total.
            const std::uint64_t ends = chosen + 14, starts = ends + 2ull * seg + 2, range_offsets = starts + 4ull * seg;
            if (!s.has(chosen, 16 + 8ull * seg)) return c.fail("cmap format 4 is cut short");
            for (std::uint32_t i = 0; i < seg; ++i) {
                const std::uint32_t end = s.u16(ends + 2ull * i), start = s.u16(starts + 2ull * i);
                const std::uint32_t offset = s.u16(range_offsets + 2ull * i);
                // A zero offset means the segment uses no glyph list, and a start above the end
                // means it covers no characters; neither leads to a list read.
                if (offset == 0 || start > end) continue;
                // The offset counts from the position of its own word. With offset 4 and
                // characters 65 to 67, the last entry lies 4 + 2 * 2 = 8 bytes after that word.
                // Entries rise with the character, so testing the last one covers the segment.
                const std::uint64_t last = range_offsets + 2ull * i + offset + 2ull * (end - start);
                if (!s.has(last, 2)) return c.fail("cmap format 4 maps beyond its glyph list");
            }
            break;
        }
        default: return c.fail("cmap format " + std::to_string(format) + " is not supported");
    }
    return s.ok || c.fail("cmap is cut short");
}

}  // namespace

// `out` is written only once all checks have passed, so a refused font leaves it as it was.
// `error` may be null.
bool check_truetype(const std::uint8_t* data, std::size_t size, TrueTypeTables& out, std::string* error) {
    Checker c{data, size, {}};
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    Reader file(data, size);
    std::uint32_t start = 0;
    if (size >= 4 && data[0] == 't' && data[1] == 't' && data[2] == 'c' && data[3] == 'f') {
        start = file.u32(12);  // the first font of a collection
        if (!file.ok) return refuse("font collection cut short");
    }
    const std::uint32_t version = file.u32(start);
    if (!file.ok || (version != 0x00010000 && version != 0x74727565 /* "true" */))
        return refuse(version == 0x4f54544f /* "OTTO" */ ? "only TrueType outlines are supported (this font has CFF)"
                                                         : "not a TrueType font");
    const std::uint32_t tables = file.u16(start + 4);
    if (!file.ok || !file.has(start + 12, 16ull * tables)) return refuse("table directory cut short");
    TrueTypeTables::Table cmap, head, hhea, hmtx, maxp, loca, glyf;
    // The minimum lengths cover the fixed header fields read below, such as the word at 50 in head
    // and at 34 in hhea, so those reads need no test of their own. glyf may be empty, as in a font
    // whose glyphs have no outlines.
    struct Need {
        const char* tag;
        TrueTypeTables::Table* table;
        std::uint32_t min_length;
    } needs[] = {{"cmap", &cmap, 4}, {"head", &head, 54}, {"hhea", &hhea, 36}, {"hmtx", &hmtx, 4},
                 {"maxp", &maxp, 6}, {"loca", &loca, 4},  {"glyf", &glyf, 0}};
    for (const Need& n : needs) {
        if (!find_table(data, size, start, n.tag, *n.table)) {
            if (std::string(n.tag) == "glyf") return refuse("only TrueType outlines are supported (no glyf table)");
            return refuse(std::string("no ") + n.tag + " table");
        }
        if (!file.has(n.table->offset, n.table->length) || n.table->length < n.min_length)
            return refuse(std::string(n.tag) + " table lies outside the file or is too short");
    }
    // The baker reads "kern" and "GPOS" by offset alone; kerning is read here.
    TrueTypeTables::Table kern, gpos;
    // A kerning table that is found but runs past the file does not refuse the font. It is reset
    // to length 0, which truetype_kerning treats as absent.
    if (find_table(data, size, start, "kern", kern) && !file.has(kern.offset, kern.length)) kern = {};
    if (find_table(data, size, start, "GPOS", gpos) && !file.has(gpos.offset, gpos.length)) gpos = {};

    Reader r(data, size);
    const std::uint32_t units = r.u16(head.offset + 18);
    const std::uint32_t loca_format = r.u16(head.offset + 50);
    const std::int32_t ascent = r.s16(hhea.offset + 4), descent = r.s16(hhea.offset + 6);
    const std::uint32_t long_metrics = r.u16(hhea.offset + 34);
    const std::uint32_t glyphs = r.u16(maxp.offset + 4);
    if (units < 16 || units > 16384) return refuse("head: units per em out of range");
    if (loca_format > 1) return refuse("head: unknown loca format");
    // Descent is normally negative: 1900 and -500 give a height of 2400. Zero or less would leave
    // no line height to scale by.
    if (ascent - descent <= 0) return refuse("hhea: ascent is not above descent");
    if (glyphs == 0) return refuse("maxp: no glyphs");
    if (long_metrics == 0 || long_metrics > glyphs) return refuse("hhea: metrics count out of range");
    // The first long_metrics glyphs take 4 bytes each and the rest only 2. With 100 glyphs and 98
    // long entries the table needs 392 + 4 = 396 bytes.
    if (hmtx.length < 4ull * long_metrics + 2ull * (glyphs - long_metrics))
        return refuse("hmtx is shorter than the glyph count");
    const bool long_loca = loca_format == 1;
    // One entry more than there are glyphs, since the last glyph's end is read from it: 100 glyphs
    // need 202 bytes in the short format.
    if (loca.length < (glyphs + 1ull) * (long_loca ? 4 : 2)) return refuse("loca is shorter than the glyph count");

    Reader loca_r(data, size, loca.offset, loca.length);
    // Shared by all the calls below, so a glyph already followed as a part of another is not
    // walked again.
    std::vector<std::uint8_t> state(glyphs, 0);
    for (std::uint32_t g = 0; g < glyphs; ++g)
        if (!check_glyph(c, loca_r, loca, glyf, long_loca, glyphs, g, 0, state)) return refuse(c.error);
    if (!check_cmap(c, cmap)) return refuse(c.error);

    out.font_start = start;
    out.num_glyphs = glyphs;
    out.kern = kern;
    out.gpos = gpos;
    return true;
}

namespace {

// Gives the glyph's position among the covered glyphs, or -1 if it is not covered. Format 1 is a
// sorted list of glyphs, format 2 sorted ranges that each hold the index of their first glyph: in
// a range from 40 to 50 starting at index 7, glyph 43 gives 10. An empty list makes hi -1 and
// skips the search.
int coverage_index(Reader& r, std::uint64_t table, int glyph) {
    const std::uint32_t format = r.u16(table);
    if (format == 1) {
        int lo = 0, hi = static_cast<int>(r.u16(table + 2)) - 1;
        while (lo <= hi && r.ok) {
            const int mid = (lo + hi) / 2;
            const int id = static_cast<int>(r.u16(table + 4 + 2ull * mid));
            if (glyph < id) hi = mid - 1;
            else if (glyph > id) lo = mid + 1;
            else return mid;
        }
    } else if (format == 2) {
        int lo = 0, hi = static_cast<int>(r.u16(table + 2)) - 1;
        while (lo <= hi && r.ok) {
            const int mid = (lo + hi) / 2;
            const std::uint64_t rec = table + 4 + 6ull * mid;
            const int first = static_cast<int>(r.u16(rec)), last = static_cast<int>(r.u16(rec + 2));
            if (glyph < first) hi = mid - 1;
            else if (glyph > last) lo = mid + 1;
            else return static_cast<int>(r.u16(rec + 4)) + glyph - first;
        }
    }
    return -1;
}

// A glyph that is not listed belongs to class 0, which is a real class with its own kerning
// values. Only an unknown format gives -1, and the caller turns that into no kerning.
int glyph_class(Reader& r, std::uint64_t table, int glyph) {
    const std::uint32_t format = r.u16(table);
    if (format == 1) {
        const int first = static_cast<int>(r.u16(table + 2)), count = static_cast<int>(r.u16(table + 4));
        if (glyph >= first && glyph < first + count) return static_cast<int>(r.u16(table + 6 + 2ull * (glyph - first)));
        return 0;
    }
    if (format == 2) {
        int lo = 0, hi = static_cast<int>(r.u16(table + 2)) - 1;
        while (lo <= hi && r.ok) {
            const int mid = (lo + hi) / 2;
            const std::uint64_t rec = table + 4 + 6ull * mid;
            const int first = static_cast<int>(r.u16(rec)), last = static_cast<int>(r.u16(rec + 2));
            if (glyph < first) hi = mid - 1;
            else if (glyph > last) lo = mid + 1;
            else return static_cast<int>(r.u16(rec + 4));
        }
        return 0;
    }
    return -1;
}

int gpos_kerning(Reader& r, std::uint64_t gpos, int g1, int g2) {
    if (r.u16(gpos) != 1 || r.u16(gpos + 2) != 0) return 0;
    const std::uint64_t list = gpos + r.u16(gpos + 8);
    const std::uint32_t lookups = r.u16(list);
    for (std::uint32_t i = 0; i < lookups && r.ok; ++i) {
        const std::uint64_t lookup = list + r.u16(list + 2 + 2ull * i);
        if (r.u16(lookup) != 2) continue;  // pair adjustment only
        const std::uint32_t subtables = r.u16(lookup + 4);
        for (std::uint32_t k = 0; k < subtables && r.ok; ++k) {
            const std::uint64_t t = lookup + r.u16(lookup + 6 + 2ull * k);
            const std::uint32_t format = r.u16(t);
            const int cover = coverage_index(r, t + r.u16(t + 2), g1);
            // Not covered here, so a later subtable may still hold the pair. The same goes for a
            // format 1 subtable that covers the first glyph but lacks the second; a format 2
            // subtable that covers it settles the result, even with 0.
            if (cover < 0) continue;
            // This layout fixes the record sizes used below: 4 bytes per pair in format 1 and 2
            // bytes per class pair in format 2.
            if (r.u16(t + 4) != 4 || r.u16(t + 6) != 0) return 0;  // x advance of the first glyph only
            if (format == 1) {
                if (cover >= static_cast<int>(r.u16(t + 8))) return 0;
                const std::uint64_t set = t + r.u16(t + 10 + 2ull * cover);
                int lo = 0, hi = static_cast<int>(r.u16(set)) - 1;
                while (lo <= hi && r.ok) {
                    const int mid = (lo + hi) / 2;
                    const std::uint64_t pair = set + 2 + 4ull * mid;
                    const int second = static_cast<int>(r.u16(pair));
                    if (g2 < second) hi = mid - 1;
                    else if (g2 > second) lo = mid + 1;
                    else return r.s16(pair + 2);
                }
            } else if (format == 2) {
                const int c1 = glyph_class(r, t + r.u16(t + 8), g1), c2 = glyph_class(r, t + r.u16(t + 10), g2);
                const int n1 = static_cast<int>(r.u16(t + 12)), n2 = static_cast<int>(r.u16(t + 14));
                if (c1 < 0 || c1 >= n1 || c2 < 0 || c2 >= n2) return 0;
                // The values form a table with a row for each first class and n2 columns. Classes
                // 2 and 3 with n2 = 10 give entry 23, at byte 16 + 46 = 62 of the subtable.
                return r.s16(t + 16 + 2ull * (static_cast<std::uint64_t>(c1) * n2 + c2));
            } else {
                return 0;
            }
        }
    }
    return 0;
}

int kern_table_kerning(Reader& r, std::uint64_t kern, int g1, int g2) {
    if (r.u16(kern + 2) < 1 || r.u16(kern + 8) != 1) return 0;
    // Packs both glyphs into one number in the order the pairs are sorted by, so a single
    // comparison covers both: glyphs 36 and 57 become 0x00240039.
    const std::uint32_t needle = (static_cast<std::uint32_t>(g1) << 16) | static_cast<std::uint32_t>(g2);
    int lo = 0, hi = static_cast<int>(r.u16(kern + 10)) - 1;
    while (lo <= hi && r.ok) {
        const int mid = (lo + hi) / 2;
        // Pair records are 6 bytes, two glyph numbers and then the value. Record 2 starts at 18 +
        // 12 = 30 and its value is at 34.
        const std::uint32_t straw = r.u32(kern + 18 + 6ull * mid);
        if (needle < straw) hi = mid - 1;
        else if (needle > straw) lo = mid + 1;
        else return r.s16(kern + 22 + 6ull * mid);
    }
    return 0;
}

}  // namespace

int truetype_kerning(const std::uint8_t* data, std::size_t size, const TrueTypeTables& tables, int glyph1, int glyph2) {
    // When GPOS is present its answer is final: a pair it does not kern gives 0 and the kern table
    // is not consulted.
    if (tables.gpos.length > 0) {
        Reader r(data, size, tables.gpos.offset, tables.gpos.length);
        const int v = gpos_kerning(r, tables.gpos.offset, glyph1, glyph2);
        // A value found after a failed read may rest on a zero that stood in for missing data, so
        // it is dropped.
        return r.ok ? v : 0;
    }
    if (tables.kern.length > 0) {
        Reader r(data, size, tables.kern.offset, tables.kern.length);
        const int v = kern_table_kerning(r, tables.kern.offset, glyph1, glyph2);
        return r.ok ? v : 0;
    }
    return 0;
}

}  // namespace lk
