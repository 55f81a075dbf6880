// The font check and the glyph baker on any bytes: refused, or baked and measured.
#include "platform/draw/font.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    auto font = lk::Font::load_memory("fuzz.ttf", std::vector<std::uint8_t>(data, data + size), &why);
    if (!font) return 0;
    for (char32_t a : {U'A', U'V', U'?', U'\u00e9', U'\u20ac', U'\U0001F600'}) {
        font->glyph(a);
        font->kerning(a, U'V');
        font->kerning(U'T', a);
    }
    return 0;
}
