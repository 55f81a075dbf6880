/*
 * Bakes a TrueType font into one atlas picture and a table of glyph metrics, then serves both
 * read-only. load_file and cached lead to load_memory, which checks the tables, initialises
 * stb_truetype, measures the characters, packs them and copies the results into Glyph records. The
 * order matters: stb_truetype runs only on data check_truetype accepted, and the packer only after
 * the size test. Metrics are kept in baked pixels, while kerning is read from the font data on
 * demand and scaled to match. The scene field reader resolves a path under the asset root and goes
 * through cached.
 */
#include "platform/draw/font.h"

#include <filesystem>
#include <iterator>
#include <map>
#include <unordered_map>

#include "platform/base/files.h"
#include "platform/draw/truetype_check.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STBTT_STATIC
// Formats the baker does not know are refused before it runs (truetype_check).
#define STBTT_assert(x) ((void)0)
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace lk {

namespace {

// Characters beyond Latin-1 that ordinary prose uses.
const int kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC};

}  // namespace

// info points into data, and kerning reads data again later, so the bytes must stay in place and
// unmodified for as long as the font lives.
struct Font::Impl {
    std::vector<std::uint8_t> data;
    stbtt_fontinfo info{};
    TrueTypeTables tables;
    float scale = 1;
    std::unordered_map<char32_t, Glyph> glyphs;
};

// Defined here because the unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

// Judges the text of the path alone, without touching the disk. A ".." part is refused wherever it
// stands, so "a/../b.ttf" fails although it would resolve inside the folder; "a..b.ttf" passes, as
// only whole parts are compared.
bool path_stays_inside(const std::string& relative) {
    if (relative.empty()) return false;
    std::filesystem::path p(relative);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::shared_ptr<const Font> Font::load_file(const std::string& file, std::string* error) {
    FileResult<Bytes> data = read_whole_file(file, kFontFile);
    if (!data.value) {
        if (error) *error = data.error;
        return nullptr;
    }
    return load_memory(file, std::move(*data.value), error);
}

std::shared_ptr<const Font> Font::load_memory(std::string name, std::vector<std::uint8_t> data, std::string* error) {
    std::shared_ptr<Font> font(new Font());
    font->name_ = std::move(name);
    font->impl_ = std::make_unique<Impl>();
    Impl& im = *font->impl_;
    im.data = std::move(data);
    // The baker trusts every offset in the file: a damaged font is refused before it reads one.
    std::string why;
    if (!check_truetype(im.data.data(), im.data.size(), im.tables, &why)) {
        if (error) *error = "'" + font->name_ + "' is not a usable TrueType font: " + why;
        return nullptr;
    }
    if (!stbtt_InitFont(&im.info, im.data.data(), static_cast<int>(im.tables.font_start))) {
        if (error) *error = "'" + font->name_ + "' is not a TrueType font";
        return nullptr;
    }
    // Kerning is read by truetype_kerning, bounds-checked.
    im.info.kern = 0;
    im.info.gpos = 0;
    constexpr int kLastLatin1 = 255;
    // Each baked character maps to a glyph of the font whose picture fits the
    // smallest atlas: the packer places what it is given without measuring.
    const float bake_scale = stbtt_ScaleForPixelHeight(&im.info, kBakePixels);
    auto maps_inside = [&](int cp) {
        const int g = stbtt_FindGlyphIndex(&im.info, cp);
        // Glyph 0, which fonts use for missing characters, passes here, so a font is not refused
        // merely for lacking a character.
        if (g < 0 || static_cast<std::uint32_t>(g) >= im.tables.num_glyphs) return false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&im.info, g, bake_scale, bake_scale, &x0, &y0, &x1, &y1);
        // An empty box, as a space has, is accepted. The limit of 500 stays under the 512-pixel
        // side of the smallest atlas and leaves room for padding.
        return x0 <= x1 && y0 <= y1 && x1 - x0 < 500 && y1 - y0 < 500;
    };
    for (int cp = 32; cp <= kLastLatin1; ++cp)
        if (!maps_inside(cp)) {
            if (error)
                *error = "'" + font->name_ + "' is not a usable TrueType font: character " + std::to_string(cp) +
                         " maps to no glyph of the font, or to one beyond the atlas";
            return nullptr;
        }
    for (int cp : kExtraCodepoints)
        if (!maps_inside(cp)) {
            if (error)
                *error = "'" + font->name_ + "' is not a usable TrueType font: character " + std::to_string(cp) +
                         " maps to no glyph of the font, or to one beyond the atlas";
            return nullptr;
        }
    // Converts font units to baked pixels: ascent 1900 and descent -500 span 2400 units, so the
    // scale is 48 / 2400 = 0.02, which gives 38 and -10.
    im.scale = stbtt_ScaleForPixelHeight(&im.info, kBakePixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&im.info, &ascent, &descent, &gap);
    font->ascent_ = ascent * im.scale;
    font->descent_ = descent * im.scale;
    font->line_gap_ = gap * im.scale;

    // The two ranges are 32 to 126 and 160 to 255, so 95 and 96 characters; the control codes
    // between them are not baked.
    constexpr int kAscii = 127 - 32, kLatin = 256 - 160;
    constexpr int kExtra = static_cast<int>(sizeof kExtraCodepoints / sizeof kExtraCodepoints[0]);
    stbtt_packedchar ascii[kAscii], latin[kLatin], extra[kExtra];
    stbtt_pack_range ranges[3] = {};
    ranges[0].font_size = kBakePixels;
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = kAscii;
    ranges[0].chardata_for_range = ascii;
    ranges[1].font_size = kBakePixels;
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = kLatin;
    ranges[1].chardata_for_range = latin;
    ranges[2].font_size = kBakePixels;
    ranges[2].array_of_unicode_codepoints = const_cast<int*>(kExtraCodepoints);
    ranges[2].num_chars = kExtra;
    ranges[2].chardata_for_range = extra;

    // Grow the atlas until every glyph fits.
    const int sizes[][2] = {{512, 512}, {1024, 512}, {1024, 1024}, {2048, 1024}};
    int w = 0, h = 0;
    std::vector<unsigned char> alpha;
    bool packed = false;
    // Each try starts with a blank bitmap of the next size. w and h keep the size that worked, and
    // the texture coordinates below divide by it.
    for (const auto& s : sizes) {
        w = s[0];
        h = s[1];
        alpha.assign(static_cast<std::size_t>(w) * h, 0);
        stbtt_pack_context pc;
        // Stride 0 means tightly packed rows; the one pixel of padding keeps neighbouring glyphs
        // apart when the atlas is filtered.
        if (!stbtt_PackBegin(&pc, alpha.data(), w, h, 0, 1, nullptr)) continue;
        packed = stbtt_PackFontRanges(&pc, im.data.data(), 0, ranges, 3) != 0;
        stbtt_PackEnd(&pc);
        if (packed) break;
    }
    if (!packed) {
        if (error) *error = "'" + font->name_ + "': glyphs do not fit a 2048x1024 atlas";
        return nullptr;
    }

    // stb_truetype measures y downwards, so the signs flip and top and bottom swap: yoff -30 and
    // yoff2 2 become y1 30 and y0 -2. Atlas pixels are divided by the atlas size, so x0 = 128 in a
    // 512-wide atlas gives u0 = 0.25.
    auto add = [&](char32_t cp, const stbtt_packedchar& pc) {
        Glyph g;
        g.x0 = pc.xoff;
        g.x1 = pc.xoff2;
        g.y0 = -pc.yoff2;
        g.y1 = -pc.yoff;
        g.u0 = pc.x0 / static_cast<float>(w);
        g.v0 = pc.y0 / static_cast<float>(h);
        g.u1 = pc.x1 / static_cast<float>(w);
        g.v1 = pc.y1 / static_cast<float>(h);
        g.advance = pc.xadvance;
        im.glyphs[cp] = g;
    };
    // Each printable ASCII character gets an entry, even one the font lacks, so the '?' that
    // glyph() falls back on is present.
    for (int i = 0; i < kAscii; ++i) add(static_cast<char32_t>(32 + i), ascii[i]);
    for (int i = 0; i < kLatin; ++i) add(static_cast<char32_t>(160 + i), latin[i]);
    // Extras the font lacks get no entry, so has_glyph() is false for them and glyph() answers
    // with '?'.
    for (int i = 0; i < kExtra; ++i)
        if (stbtt_FindGlyphIndex(&im.info, kExtraCodepoints[i]) != 0)
            add(static_cast<char32_t>(kExtraCodepoints[i]), extra[i]);

    // White pixels carrying the coverage, so a tint colours the text.
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(alpha.size() * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        image.rgba[i * 4 + 0] = 255;
        image.rgba[i * 4 + 1] = 255;
        image.rgba[i * 4 + 2] = 255;
        image.rgba[i * 4 + 3] = alpha[i];
    }
    font->atlas_ = make_picture("font atlas: " + font->name_, std::move(image));
    return font;
}

// Keyed by the exact file string, so two spellings of one path load two fonts. The static map
// holds a reference, which keeps a font alive until the program ends; a failed load is not stored,
// and the next call tries again.
std::shared_ptr<const Font> Font::cached(const std::string& file, std::string* error) {
    static std::map<std::string, FontRef> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    FontRef f = load_file(file, error);
    if (f) cache[file] = f;
    return f;
}

bool Font::has_glyph(char32_t codepoint) const { return impl_->glyphs.count(codepoint) > 0; }

const Glyph& Font::glyph(char32_t codepoint) const {
    auto it = impl_->glyphs.find(codepoint);
    if (it != impl_->glyphs.end()) return it->second;
    return impl_->glyphs.at(U'?');
}

float Font::kerning(char32_t a, char32_t b) const {
    if (impl_->tables.kern.length == 0 && impl_->tables.gpos.length == 0) return 0;
    auto glyph_of = [this](char32_t c) {
        // Values past the last Unicode code point become glyph 0 instead of being cast to int,
        // where large ones would turn negative.
        return c > 0x10FFFF ? 0 : stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c));
    };
    return truetype_kerning(impl_->data.data(), impl_->data.size(), impl_->tables, glyph_of(a), glyph_of(b)) *
           impl_->scale;
}

void FieldCodec<FontRef>::read(const JsonValue& j, FontRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) detail::wrong_type(ctx, "font file", j);
    const std::string rel = j.as_string();
    if (!path_stays_inside(rel)) ctx.fail("font path '" + rel + "' leaves the scene folder");
    // The check above has to come first: joining an absolute path with operator/ would discard the
    // asset root.
    const std::string file = (std::filesystem::path(ctx.asset_root()) / rel).string();
    if (std::string why; !regular_file_at(file, &why)) ctx.fail("font file '" + rel + "' " + why);
    std::string why;
    v = Font::cached(file, &why);
    if (!v) ctx.fail(why);
}

}  // namespace lk
