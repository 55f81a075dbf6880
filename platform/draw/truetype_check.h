// Checks a TrueType font before the glyph baker reads it.
//
// The baker reads tables at the offsets the file declares and trusts every
// count and offset inside them. This check walks the same tables with every
// read bounded by the file (the table directory, head, hhea, maxp, hmtx,
// loca, every glyph's outline and its composite parts, the character map),
// so a font that passes cannot make the baker read outside it. Kerning is
// read here too, bounds-checked, and never by the baker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lk {

struct TrueTypeTables {
    std::uint32_t font_start = 0;
    std::uint32_t num_glyphs = 0;
    // Offset and length of each table the font is read with; 0 length: absent.
    struct Table {
        std::uint32_t offset = 0, length = 0;
    };
    Table kern, gpos;
};

// True when the font's tables are sound for the baker; else false with
// `error` saying what is wrong. Only outlines in "glyf" are accepted.
bool check_truetype(const std::uint8_t* data, std::size_t size, TrueTypeTables& out, std::string* error);

// The horizontal kerning between two glyphs, in font units: GPOS pair
// adjustments when the font has them, else the first kern subtable. Reads
// outside a table give 0.
int truetype_kerning(const std::uint8_t* data, std::size_t size, const TrueTypeTables& tables, int glyph1, int glyph2);

}  // namespace lk
