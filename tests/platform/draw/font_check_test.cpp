// Damaged font files are refused with a reason before the glyph baker reads them.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

#include "platform/draw/font.h"

namespace {

// The two literals are joined by the compiler, so the macro has to expand to a string literal.
const std::filesystem::path kFuzz = LATCHKEY_SOURCE_DIR "/tests/fuzz";

// Reads the raw bytes, whitespace included. A file that cannot be opened gives an empty vector,
// not an error here.
std::vector<std::uint8_t> bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FontCheck, TheTinyFontLoadsAndEachDamagedCopyIsRefused) {
    std::string why;
    auto tiny = lk::Font::load_memory("tiny", bytes_of(kFuzz / "corpus/font/tiny.ttf"), &why);
    ASSERT_TRUE(tiny) << why;
    EXPECT_TRUE(tiny->has_glyph(U'A'));

    // Each damaged file is paired with the exact reason expected. Character 65 in the fourth one
    // is 'A', the glyph the intact font was just shown to have.
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"composite_of_itself.ttf", "composite glyph 2 refers to itself"},
        {"loca_beyond_glyf.ttf", "glyph 0 lies outside glyf"},
        {"no_long_metrics.ttf", "hhea: metrics count out of range"},
        {"character_beyond_glyphs.ttf", "character 65 maps to no glyph of the font, or to one beyond the atlas"},
        {"directory_cut_short.ttf", "table directory cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        why.clear();
        EXPECT_FALSE(lk::Font::load_memory(c.file, bytes_of(kFuzz / "regressions/font" / c.file), &why));
        // The whole message is compared, for example: 'loca_beyond_glyf.ttf' is not a usable
        // TrueType font: glyph 0 lies outside glyf.
        EXPECT_EQ(why, std::string("'") + c.file + "' is not a usable TrueType font: " + c.reason);
    }
}

TEST(FontCheck, RandomDamageIsRefusedOrLoadsNeverCrashes) {
    const auto good = bytes_of(kFuzz / "corpus/font/tiny.ttf");
    // A fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 rng(23);
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
        auto bytes = good;
        // Makes one to four byte writes. A write may land on an earlier one or store the value
        // already there, so some copies may still load, and the loop accepts that.
        for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k)
            bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
        std::string why;
        if (!lk::Font::load_memory("damaged", bytes, &why)) {
            ++refused;
            EXPECT_FALSE(why.empty());
        }
    }
    // Guards against a loader that accepts everything, which would pass the loop without testing a
    // single reason.
    EXPECT_GT(refused, 0);
}

TEST(FontCheck, TheSystemFontKeepsItsKerning) {
    const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The font belongs to the machine, not to the source tree, so its absence skips the test
    // instead of failing it.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
    std::string why;
    auto font = lk::Font::load_file(file, &why);
    ASSERT_TRUE(font) << why;
    EXPECT_LT(font->kerning(U'A', U'V'), 0.0f);  // "AV" sits closer than its advances
    // U+10FFFF is the last Unicode code point and the next value lies far beyond the range. Pairs
    // with such characters must give zero kerning rather than a bad lookup.
    EXPECT_EQ(font->kerning(U'A', U'\U0010FFFF'), 0.0f);
    EXPECT_EQ(font->kerning(U'A', static_cast<char32_t>(0xFFFFFFFF)), 0.0f);
}

}  // namespace
