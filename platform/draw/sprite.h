// Pictures in the world: sprites, fillable images and the masks that cut
// sprites to a rectangle.
//
// A picture's quad is its size in units (pixels / pixels_per_unit, or the
// `size` override) placed around its pivot ((0,0) bottom-left, (1,1)
// top-right) and carried through the node's world matrix. A component's
// enabled flag switches its drawing on and off.
#pragma once

#include <vector>

#include "platform/base/assets.h"
#include "platform/base/math.h"
#include "platform/draw/draw_list.h"
#include "platform/draw/render_order.h"
#include "platform/scene/component.h"

namespace lk {

// A rectangle in a node's local space.
struct LocalRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Places a local rectangle in the world as a quad with the given texture window.
DrawItem make_quad(const Affine2& world, const LocalRect& r, const Picture& picture, Color color, float u0 = 0,
                   float v0 = 0, float u1 = 1, float v1 = 1);

// The rectangle of a picture of `size` units around its pivot (centre when
// there is no picture); a zero size takes the picture's own.
LocalRect picture_rect(const Picture& picture, Vec2 size);

// What sprites and fillable images share: a picture with a tint, a sorting
// order, mirroring and a mask interaction. Every setter marks the world's
// picture as changed when the value changes.
class PictureRenderer : public Component, public Drawable, public SortingOrderSource {
public:
    const Picture& picture() const { return picture_; }
    void set_picture(Picture p);
    Color color() const { return color_; }
    void set_color(Color c);
    float opacity() const { return color_.a; }
    void set_opacity(float a);
    int sorting_order() const override { return sorting_order_; }
    void set_sorting_order(int order);
    bool flip_x() const { return flip_x_; }
    void set_flip_x(bool f);
    bool flip_y() const { return flip_y_; }
    void set_flip_y(bool f);
    // Zero: the picture's own size in units.
    Vec2 size() const { return size_; }
    void set_size(Vec2 s);
    MaskInteraction mask_interaction() const override { return mask_interaction_; }
    void set_mask_interaction(MaskInteraction m);

    // The quad before any cut, in local space, and its texture window
    // (mirroring applied).
    LocalRect local_rect() const;
    void texture_window(float& u0, float& v0, float& u1, float& v1) const;
    void on_enable() override;

protected:
    template <class T>
    static void describe_common(Fields<T>& f) {
        f.field("picture", &PictureRenderer::picture_, "the picture file drawn (100 pixels per unit)");
        f.field("color", &PictureRenderer::color_, "tint multiplied into the picture; its alpha is the opacity");
        f.field("sorting_order", &PictureRenderer::sorting_order_,
                "drawing order: higher is drawn on top (then z, then tree order)");
        f.field("flip_x", &PictureRenderer::flip_x_, "mirrors the picture left to right");
        f.field("flip_y", &PictureRenderer::flip_y_, "mirrors the picture top to bottom");
        f.field("size", &PictureRenderer::size_, "drawn size in units; [0, 0] takes the picture's own size");
        f.enum_field("mask_interaction", &PictureRenderer::mask_interaction_,
                     {{"none", MaskInteraction::none},
                      {"visible_inside", MaskInteraction::visible_inside},
                      {"visible_outside", MaskInteraction::visible_outside}},
                     "whether sprite masks cut it: none, visible inside masks, or visible outside them");
    }
    void changed() const;

    Picture picture_;
    Color color_;
    int sorting_order_ = 0;
    bool flip_x_ = false;
    bool flip_y_ = false;
    Vec2 size_{0, 0};
    MaskInteraction mask_interaction_ = MaskInteraction::none;
};

class Sprite : public PictureRenderer {
    LK_COMPONENT(Sprite)
public:
    static void describe(Fields<Sprite>& f) { describe_common(f); }
    // No picture and no size: nothing. No picture with a size: a solid quad of `color`.
    void append_draw_items(std::vector<DrawItem>& out) const override;
};

// radial_360: a full turn about the picture's centre, from the top clockwise
// (a circle drawing itself in); the origin does not apply to it.
enum class FillMethod { horizontal, vertical, radial_360 };
// Where the filled part starts: left or bottom (start), right or top (end).
enum class FillOrigin { start, end };

// A picture shown in part: the quad and its texture window are cut to
// `fill_amount` (0..1) of the width or height, or the renderer draws that
// share of a turn (radial).
class FillImage : public PictureRenderer {
    LK_COMPONENT(FillImage)
public:
    static void describe(Fields<FillImage>& f) {
        describe_common(f);
        f.field("fill_amount", &FillImage::fill_amount_, "share of the picture shown, 0 to 1");
        f.enum_field("fill_method", &FillImage::fill_method_,
                     {{"horizontal", FillMethod::horizontal},
                      {"vertical", FillMethod::vertical},
                      {"radial_360", FillMethod::radial_360}},
                     "how it fills: horizontal, vertical, or radial_360 (a turn from the top, clockwise)");
        f.enum_field("fill_origin", &FillImage::fill_origin_,
                     {{"left", FillOrigin::start},
                      {"bottom", FillOrigin::start},
                      {"right", FillOrigin::end},
                      {"top", FillOrigin::end}},
                     "where the filled part starts: left or bottom, right or top");
    }
    float fill_amount() const { return fill_amount_; }
    // Clamped to 0..1; a value that is not a number is logged and ignored.
    void set_fill_amount(float amount);
    FillMethod fill_method() const { return fill_method_; }
    void set_fill_method(FillMethod m);
    FillOrigin fill_origin() const { return fill_origin_; }
    void set_fill_origin(FillOrigin o);
    void append_draw_items(std::vector<DrawItem>& out) const override;

private:
    float fill_amount_ = 1;
    FillMethod fill_method_ = FillMethod::horizontal;
    FillOrigin fill_origin_ = FillOrigin::start;
};

// Cuts the drawables that are visible inside masks to the mask's shape:
// the opaque part of its picture's quad (a solid rectangle of `size` when
// it has no picture). With `custom_range` it acts only on sorting orders in
// (back_sorting_order, front_sorting_order].
class SpriteMask : public Component {
    LK_COMPONENT(SpriteMask)
public:
    static void describe(Fields<SpriteMask>& f) {
        f.field("picture", &SpriteMask::picture_, "the picture file drawn (100 pixels per unit)");
        f.field("size", &SpriteMask::size_, "drawn size in units; [0, 0] takes the picture's own size");
        f.field("custom_range", &SpriteMask::custom_range_,
                "act only on sorting orders in (back_sorting_order, front_sorting_order]");
        f.field("front_sorting_order", &SpriteMask::front_sorting_order_,
                "top of the sorting orders the mask acts on (with custom_range)");
        f.field("back_sorting_order", &SpriteMask::back_sorting_order_,
                "bottom of the sorting orders the mask acts on, exclusive (with custom_range)");
    }
    const Picture& picture() const { return picture_; }
    void set_picture(Picture p);
    Vec2 size() const { return size_; }
    void set_size(Vec2 s);
    bool custom_range() const { return custom_range_; }
    int front_sorting_order() const { return front_sorting_order_; }
    int back_sorting_order() const { return back_sorting_order_; }
    // Turns the range on.
    void set_range(int back, int front);
    void clear_range();

    bool affects(int sorting_order) const {
        return !custom_range_ || (sorting_order > back_sorting_order_ && sorting_order <= front_sorting_order_);
    }
    // False when the mask has neither a picture nor a size.
    bool world_rect(ClipRect& out) const;
    // Its shape in the world: the picture's quad (or a solid one of `size`).
    bool world_shape(DrawItem& out) const;

private:
    void changed() const;

    Picture picture_;
    Vec2 size_{0, 0};
    bool custom_range_ = false;
    int front_sorting_order_ = 0;
    int back_sorting_order_ = 0;
};

}  // namespace lk
