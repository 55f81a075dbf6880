// TrueType fonts baked once into a glyph atlas picture, so text draws as
// ordinary textured quads.
//
// Each font is baked at one pixel height (kBakePixels) for printable ASCII
// and Latin-1; layout scales the baked metrics to any size. Characters
// outside the baked set draw as '?'.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/assets.h"
#include "platform/scene/fields.h"

namespace lk {

struct Glyph {
    // Box relative to the pen on the baseline, in baked pixels, y up.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Window on the atlas (0,0 top-left).
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;  // baked pixels
};

class Font {
public:
    static constexpr float kBakePixels = 48.0f;

    // Null with `error` filled when the file is unreadable or not a font.
    static std::shared_ptr<const Font> load_file(const std::string& file, std::string* error);
    static std::shared_ptr<const Font> load_memory(std::string name, std::vector<std::uint8_t> data,
                                                   std::string* error);
    // One shared font per file across the program (fonts are large and immutable).
    static std::shared_ptr<const Font> cached(const std::string& file, std::string* error);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    const Picture& atlas() const { return atlas_; }
    // Baked-pixel metrics: ascent above the baseline, descent below (negative).
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float line_gap() const { return line_gap_; }
    float line_height() const { return ascent_ - descent_ + line_gap_; }
    // The glyph of `codepoint`, or of '?' when it was not baked.
    const Glyph& glyph(char32_t codepoint) const;
    bool has_glyph(char32_t codepoint) const;
    // Extra advance between two characters, in baked pixels.
    float kerning(char32_t a, char32_t b) const;

private:
    Font() = default;
    struct Impl;
    std::string name_;
    Picture atlas_;
    float ascent_ = 0, descent_ = 0, line_gap_ = 0;
    std::unique_ptr<Impl> impl_;
};

using FontRef = std::shared_ptr<const Font>;

// True when `relative` names a file inside its folder (not absolute, no "..").
bool path_stays_inside(const std::string& relative);

// A scene names a font by its file inside the scene folder; null for the default.
template <>
struct FieldCodec<FontRef> {
    static std::string type_text() { return "font"; }
    static void read(const JsonValue& j, FontRef& v, LoadContext& ctx);
    static void copy(const FontRef& a, FontRef& b, const CloneMap&) { b = a; }
};

}  // namespace lk
