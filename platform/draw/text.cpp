/*
 * Turns UTF-8 text into glyph quads and draws them for text labels. layout_text() decodes the
 * bytes, splits them into lines measured in the font's baked pixels, then scales and aligns the
 * glyphs in the node's local space. TextLabel keeps the last layout and rebuilds it on demand when
 * font, text or style differ, so its setters just store a value and mark the picture as changed. A
 * label without a font of its own uses default_font(), whose choice is remembered between calls.
 */
#include "platform/draw/text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Line {
    std::size_t begin = 0, end = 0;  // codepoint range, without the break
    float width = 0;                 // baked pixels
};

// Kerning is added only between two characters inside the range, never across its end.
// layout_text() moves its pen by the same rule, so measured and drawn widths agree.
float advance_of(const Font& font, const std::u32string& s, std::size_t begin, std::size_t end) {
    float w = 0;
    for (std::size_t i = begin; i < end; ++i) {
        w += font.glyph(s[i]).advance;
        if (i + 1 < end) w += font.kerning(s[i], s[i + 1]);
    }
    return w;
}

// Splits at line breaks and, when wrapping, at the last space that keeps a
// line inside `max_width` (a single word wider than that stays whole).
std::vector<Line> split_lines(const Font& font, const std::u32string& s, float max_width) {
    std::vector<Line> lines;
    std::size_t start = 0;
    // Runs one step past the last character so that the final line is closed too. Empty text
    // therefore gives one empty line, and layout_text() relies on there being at least one.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != U'\n') continue;
        std::size_t end = i;
        // Drops the carriage return of a CRLF break so it is neither measured nor drawn.
        if (end > start && s[end - 1] == U'\r') --end;
        if (max_width > 0) {
            std::size_t line_start = start;
            // Stays false for an empty paragraph, which then gets an empty line below so that
            // blank lines keep their height.
            bool any = false;
            while (line_start < end) {
                any = true;
                std::size_t best = std::u32string::npos;
                // Tries each space and the paragraph's end as a break and keeps the last that
                // fits. With a limit of 50, where "aa" is 20 wide, "aa bb" 45 and "aa bb cc" 70,
                // the line becomes "aa bb". The first candidate is taken even when too wide;
                // without that, an overlong word would never be placed.
                for (std::size_t j = line_start; j <= end; ++j) {
                    if (j != end && s[j] != U' ') continue;
                    if (advance_of(font, s, line_start, j) <= max_width || best == std::u32string::npos) best = j;
                    else break;
                }
                if (best == end || best == std::u32string::npos) {
                    lines.push_back({line_start, end, advance_of(font, s, line_start, end)});
                    break;
                }
                lines.push_back({line_start, best, advance_of(font, s, line_start, best)});
                // Skips the space at the break, which belongs to neither line.
                line_start = best + 1;
            }
            if (!any) lines.push_back({start, end, 0});
        } else {
            lines.push_back({start, end, advance_of(font, s, start, end)});
        }
        start = i + 1;
    }
    return lines;
}

}  // namespace

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        int len = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        // A length of 0 means the byte cannot start a character; the second test catches a
        // sequence cut off by the end of the text, before its bytes are read.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Moves on by one byte, not by the expected length, so a good character after a broken
            // one survives: C3 41 decodes to U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

TextLayout layout_text(const Font& font, std::string_view utf8, const TextStyle& style) {
    TextLayout out;
    // A size of zero, below zero, NaN or infinity gives an empty layout, which also keeps the
    // division by `k` below valid.
    if (!(style.size > 0) || !std::isfinite(style.size)) return out;
    const std::u32string s = decode_utf8(utf8);
    const float k = style.size / Font::kBakePixels;
    const bool has_box = style.box.x > 0 || style.box.y > 0;
    // The box is in units but lines are measured in baked pixels, so the width is converted. Zero
    // tells split_lines() not to wrap.
    const float wrap_width = style.wrap && style.box.x > 0 ? style.box.x / k : 0;
    const std::vector<Line> lines = split_lines(font, s, wrap_width);

    const float line_step = font.line_height() * k * style.line_spacing;
    // One line's height from ascent to descent plus a step for each further line: three lines with
    // a height of 1 and a step of 1.2 make 3.4.
    const float block = (lines.size() - 1) * line_step + (font.ascent() - font.descent()) * k;
    float top = 0;
    // The box is centred on the node's origin and y points up. In a box 4 high, a block 1 high has
    // its top at 2, 0.5 or -1. Without a box, top-aligned text hangs below the origin and
    // bottom-aligned text stands on it.
    switch (style.valign) {
        case TextVAlign::top: top = has_box ? style.box.y * 0.5f : 0; break;
        case TextVAlign::middle: top = block * 0.5f; break;
        case TextVAlign::bottom: top = has_box ? -style.box.y * 0.5f + block : block; break;
    }
    out.lines = static_cast<int>(lines.size());
    float widest = 0;
    float baseline = top - font.ascent() * k;
    for (const Line& line : lines) {
        const float w = line.width * k;
        widest = std::max(widest, w);
        float x = 0;
        switch (style.align) {
            case TextAlign::left: x = has_box ? -style.box.x * 0.5f : 0; break;
            case TextAlign::center: x = -w * 0.5f; break;
            case TextAlign::right: x = has_box ? style.box.x * 0.5f - w : -w; break;
        }
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = font.glyph(s[i]);
            // Glyphs without an area, such as a space, get no quad but still move the pen.
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                GlyphQuad q;
                q.rect = {x + g.x0 * k, baseline + g.y0 * k, x + g.x1 * k, baseline + g.y1 * k};
                q.u0 = g.u0;
                q.v0 = g.v0;
                q.u1 = g.u1;
                q.v1 = g.v1;
                out.quads.push_back(q);
            }
            x += g.advance * k;
            if (i + 1 < line.end) x += font.kerning(s[i], s[i + 1]) * k;
        }
        baseline -= line_step;
    }
    out.size = {widest, block};
    return out;
}

Vec2 measure_text(const Font& font, std::string_view utf8, float size) {
    TextStyle style;
    style.size = size;
    return layout_text(font, utf8, style).size;
}

static FontRef choose_default_font(World& world, const std::string& configured);

FontRef default_font(World& world) {
    // Asked by every label's layout: the choice is worked out again only
    // when the setting or the scene folder changes.
    struct Choice {
        std::string configured, folder;
        FontRef font;
        // Marks the choice as made even when no font was found, so a failed search is remembered
        // instead of repeated for every label.
        bool made = false;
    };
    // Shared by all worlds; setting and folder are compared by value, so worlds that differ in
    // either replace each other's choice.
    static Choice last;
    static const std::string kKey = "default_font";
    static const std::string kNone;
    const std::string* setting = world.settings().find(kKey);
    const std::string& configured = setting ? *setting : kNone;
    if (last.made && last.configured == configured && last.folder == world.scene_folder()) return last.font;
    last.configured = configured;
    last.folder = world.scene_folder();
    last.font = choose_default_font(world, configured);
    last.made = true;
    return last.font;
}

// An absolute path is used as it is, and a relative one is taken from the scene folder if it stays
// inside. A file that fails to load falls back to the system font; the result is null when that
// fails as well.
static FontRef choose_default_font(World& world, const std::string& configured) {
    std::string file = kSystemFont;
    if (!configured.empty()) {
        if (std::filesystem::path(configured).is_absolute()) file = configured;
        else if (path_stays_inside(configured))
            file = (std::filesystem::path(world.scene_folder()) / configured).string();
        else log_warning("default_font '" + configured + "' leaves the scene folder; using " + kSystemFont);
    }
    std::string why;
    FontRef f = Font::cached(file, &why);
    if (!f && file != kSystemFont) {
        log_warning("default font: " + why + "; using " + kSystemFont);
        f = Font::cached(kSystemFont, &why);
    }
    // Limits this warning to once per process, whatever later choices bring.
    static bool warned = false;
    if (!f && !warned) {
        warned = true;
        log_warning("no font for text labels (" + why + "); text without a font is not drawn");
    }
    return f;
}

void TextLabel::changed() {
    if (World* w = world()) w->mark_visible_change();
}

// As in the other setters, an unchanged value returns early, so assigning the same text each frame
// does not mark the picture as changed.
void TextLabel::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    changed();
}

void TextLabel::set_font(FontRef font) {
    if (font == font_) return;
    font_ = std::move(font);
    changed();
}

void TextLabel::set_font_size(float size) {
    if (!std::isfinite(size) || size < 0) {
        log_warning("font size " + std::to_string(size) + " ignored on '" + (world() ? node().path() : "") + "'");
        return;
    }
    if (size == font_size_) return;
    font_size_ = size;
    changed();
}

void TextLabel::set_color(Color c) {
    if (c == color_) return;
    color_ = c;
    changed();
}

void TextLabel::set_opacity(float a) {
    if (!std::isfinite(a)) return;
    Color c = color_;
    c.a = a;
    set_color(c);
}

// The result is also part of the key for the cached layout, so a new property that affects layout
// must be copied here or changing it would leave old quads in use.
TextStyle TextLabel::style() const {
    TextStyle s;
    s.size = font_size_;
    s.align = align_;
    s.valign = valign_;
    s.box = box_;
    s.wrap = wrap_;
    s.line_spacing = line_spacing_;
    return s;
}

void TextLabel::set_alignment(TextAlign align, TextVAlign valign) {
    if (align == align_ && valign == valign_) return;
    align_ = align;
    valign_ = valign;
    changed();
}

void TextLabel::set_box(Vec2 box, bool wrap) {
    if (box == box_ && wrap == wrap_) return;
    box_ = box;
    wrap_ = wrap;
    changed();
}

void TextLabel::set_sorting_order(int order) {
    if (order == sorting_order_) return;
    sorting_order_ = order;
    changed();
}

void TextLabel::set_mask_interaction(MaskInteraction m) {
    if (m == mask_interaction_) return;
    mask_interaction_ = m;
    changed();
}

FontRef TextLabel::effective_font() const {
    if (font_) return font_;
    World* w = world();
    return w ? default_font(*w) : nullptr;
}

const TextLayout* TextLabel::layout() const {
    const FontRef font = effective_font();
    if (!font) return nullptr;
    const TextStyle s = style();
    // Comparing the actual inputs also catches a change of the default font, which passes through
    // no setter. Colour and sorting order are left out because they do not move any quad. The
    // returned pointer refers to the cached member, whose contents the next rebuild replaces.
    if (font != layout_font_ || text_ != layout_text_ || !(s == layout_style_)) {
        layout_ = layout_text(*font, text_, s);
        layout_font_ = font;
        layout_text_ = text_;
        layout_style_ = s;
    }
    return &layout_;
}

Vec2 TextLabel::preferred_size() const {
    const TextLayout* l = layout();
    return l ? l->size : Vec2{};
}

// Bounds the visible glyph quads, whereas preferred_size() uses advances and line heights. Text
// made of spaces has a preferred size but no drawn rectangle.
std::optional<LocalRect> TextLabel::drawn_rect() const {
    const TextLayout* l = layout();
    if (!l || l->quads.empty()) return std::nullopt;
    LocalRect r = l->quads.front().rect;
    for (const GlyphQuad& q : l->quads) {
        r.x0 = std::min(r.x0, q.rect.x0);
        r.y0 = std::min(r.y0, q.rect.y0);
        r.x1 = std::max(r.x1, q.rect.x1);
        r.y1 = std::max(r.y1, q.rect.y1);
    }
    return r;
}

void TextLabel::append_draw_items(std::vector<DrawItem>& out) const {
    const TextLayout* l = layout();
    if (!l || l->quads.empty()) return;
    // Needs no null check: layout() returns null when there is no font, and that case has already
    // left.
    const Picture& atlas = effective_font()->atlas();
    const Affine2 m = node().world_matrix();
    for (const GlyphQuad& q : l->quads) out.push_back(make_quad(m, q.rect, atlas, color_, q.u0, q.v0, q.u1, q.v1));
}

}  // namespace lk
