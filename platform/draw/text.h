// Text labels: UTF-8 text laid out into glyph quads on a font's atlas.
//
// Sizes are in the label node's local units: under the canvas (scale 0.01)
// a font_size of 32 is 32 reference pixels; under a world-unit node it would
// be 32 units. font_size is the height from the lowest descender to the
// highest ascender of a line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/draw_list.h"
#include "platform/draw/font.h"
#include "platform/draw/render_order.h"
#include "platform/draw/sprite.h"
#include "platform/scene/component.h"

namespace lk {

enum class TextAlign { left, center, right };
enum class TextVAlign { top, middle, bottom };

struct TextStyle {
    float size = 32;
    TextAlign align = TextAlign::left;
    TextVAlign valign = TextVAlign::top;
    // A box of this size centred on the origin that the text is aligned in;
    // with a zero size the text is aligned on the origin itself (left: starts
    // there, top: the first line hangs from it).
    Vec2 box{0, 0};
    bool wrap = false;  // break lines at spaces to fit the box width
    float line_spacing = 1;
    friend bool operator==(const TextStyle& a, const TextStyle& b) {
        return a.size == b.size && a.align == b.align && a.valign == b.valign && a.box == b.box && a.wrap == b.wrap &&
               a.line_spacing == b.line_spacing;
    }
};

struct GlyphQuad {
    LocalRect rect;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;  // only glyphs with pixels; spaces have none
    Vec2 size{0, 0};               // widest line, height of the line block
    int lines = 0;
};

// Decodes UTF-8; a malformed byte becomes U+FFFD.
std::u32string decode_utf8(std::string_view text);
TextLayout layout_text(const Font& font, std::string_view utf8, const TextStyle& style);
Vec2 measure_text(const Font& font, std::string_view utf8, float size);

class TextLabel : public Component, public Drawable, public SortingOrderSource {
    LK_COMPONENT(TextLabel)
public:
    static void describe(Fields<TextLabel>& f) {
        f.field("text", &TextLabel::text_, "the text shown; \n breaks a line");
        f.field("font", &TextLabel::font_, "a font file in the scene folder; none: the built-in font");
        f.field("font_size", &TextLabel::font_size_,
                "height of a line in the node's own units (32 under the canvas = 32 reference pixels)");
        f.field("color", &TextLabel::color_, "colour of the text");
        f.field("sorting_order", &TextLabel::sorting_order_, "drawing order: higher is drawn on top");
        f.field("box", &TextLabel::box_, "width and height of the text box; [0, 0]: no box");
        f.field("wrap", &TextLabel::wrap_, "wraps lines at the box's width");
        f.field("line_spacing", &TextLabel::line_spacing_, "factor on the distance between lines");
        f.enum_field("align", &TextLabel::align_,
                     {{"left", TextAlign::left}, {"center", TextAlign::center}, {"right", TextAlign::right}},
                     "horizontal placement: left, center or right of the node (or the box)");
        f.enum_field("valign", &TextLabel::valign_,
                     {{"top", TextVAlign::top}, {"middle", TextVAlign::middle}, {"bottom", TextVAlign::bottom}},
                     "vertical placement: top (the first line hangs from the node), middle or bottom");
        f.enum_field("mask_interaction", &TextLabel::mask_interaction_,
                     {{"none", MaskInteraction::none},
                      {"visible_inside", MaskInteraction::visible_inside},
                      {"visible_outside", MaskInteraction::visible_outside}},
                     "whether sprite masks cut the text");
    }

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    // Null: the world's default font.
    const FontRef& font() const { return font_; }
    void set_font(FontRef font);
    float font_size() const { return font_size_; }
    void set_font_size(float size);
    Color color() const { return color_; }
    void set_color(Color c);
    float opacity() const { return color_.a; }
    void set_opacity(float a);
    TextStyle style() const;
    void set_alignment(TextAlign align, TextVAlign valign);
    void set_box(Vec2 box, bool wrap);
    int sorting_order() const override { return sorting_order_; }
    void set_sorting_order(int order);
    MaskInteraction mask_interaction() const override { return mask_interaction_; }
    void set_mask_interaction(MaskInteraction m);

    // The font that draws (own or default); null when none can be had.
    FontRef effective_font() const;
    // The laid-out text's size in local units; zero without a font.
    Vec2 preferred_size() const;
    // The local box around the glyphs that draw; nullopt when none do.
    std::optional<LocalRect> drawn_rect() const;
    void append_draw_items(std::vector<DrawItem>& out) const override;

private:
    void changed();
    const TextLayout* layout() const;

    std::string text_;
    FontRef font_;
    float font_size_ = 32;
    TextAlign align_ = TextAlign::left;
    TextVAlign valign_ = TextVAlign::top;
    Vec2 box_{0, 0};
    bool wrap_ = false;
    float line_spacing_ = 1;
    Color color_;
    int sorting_order_ = 0;
    MaskInteraction mask_interaction_ = MaskInteraction::none;

    // Layout is redone only when what it depends on changes.
    mutable TextLayout layout_;
    mutable FontRef layout_font_;
    mutable std::string layout_text_;
    mutable TextStyle layout_style_;
};

}  // namespace lk

namespace lk {

class World;

// The font of labels that name none: the file in the setting "default_font"
// (relative paths inside the scene folder), else the system's DejaVu Sans.
// Null, with one warning for the program's life, when neither can be read.
FontRef default_font(World& world);

}  // namespace lk
