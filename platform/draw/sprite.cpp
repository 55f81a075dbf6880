/*
 * Turns a node's picture, size and mirroring into world-space quads for the draw list, and into
 * the shapes that masks cut with. Drawing runs from picture_rect, which places a rectangle around
 * the pivot, through local_rect and texture_window, which apply mirroring, to make_quad, which
 * carries the corners through the node's matrix. No quad is kept between calls: each append reads
 * the current fields, and the setters return early on an equal value.
 */
#include "platform/draw/sprite.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace lk {

DrawItem make_quad(const Affine2& world, const LocalRect& r, const Picture& picture, Color color, float u0, float v0,
                   float u1, float v1) {
    DrawItem item;
    item.picture = picture;
    // The corners run around the rectangle from its x0, y0 corner. All four go through the matrix,
    // so a rotated node gives a rotated quad, not its bounding box.
    item.corners[0] = world.apply({r.x0, r.y0});
    item.corners[1] = world.apply({r.x1, r.y0});
    item.corners[2] = world.apply({r.x1, r.y1});
    item.corners[3] = world.apply({r.x0, r.y1});
    item.u0 = u0;
    item.v0 = v0;
    item.u1 = u1;
    item.v1 = v1;
    item.color = color;
    return item;
}

LocalRect picture_rect(const Picture& picture, Vec2 size) {
    Vec2 s = size;
    // Only a size with both parts zero takes the picture's own; {2, 0} stays a flat rectangle.
    // With size {2, 1} and pivot {0.5, 0} the result is {-1, 0, 1, 1}.
    if (s.x == 0 && s.y == 0 && picture) s = picture->size_in_units();
    const Vec2 pivot = picture ? picture->pivot : Vec2{0.5f, 0.5f};
    return {-pivot.x * s.x, -pivot.y * s.y, (1 - pivot.x) * s.x, (1 - pivot.y) * s.y};
}

// A component may be changed while it has no world; there is nothing to mark then.
void PictureRenderer::changed() const {
    if (World* w = world()) w->mark_visible_change();
}

void PictureRenderer::set_picture(Picture p) {
    if (p == picture_) return;
    picture_ = std::move(p);
    // An inactive component does not prefetch here; on_enable does it once the component is
    // switched on.
    if (picture_ && is_active_and_enabled()) picture_->prefetch();
    changed();
}

void PictureRenderer::on_enable() {
    // About to be drawn: its pixels can be decoded meanwhile.
    if (picture_) picture_->prefetch();
}

void PictureRenderer::set_color(Color c) {
    if (c == color_) return;
    color_ = c;
    changed();
}

void PictureRenderer::set_opacity(float a) {
    // Only non-finite values are refused; a finite one outside 0..1 is passed on as given. The
    // node's path is asked for only when there is a world.
    if (!std::isfinite(a)) {
        log_warning("opacity " + std::to_string(a) + " ignored on '" + (world() ? node().path() : "") + "'");
        return;
    }
    Color c = color_;
    c.a = a;
    set_color(c);
}

void PictureRenderer::set_sorting_order(int order) {
    if (order == sorting_order_) return;
    sorting_order_ = order;
    changed();
}

void PictureRenderer::set_flip_x(bool f) {
    if (f == flip_x_) return;
    flip_x_ = f;
    changed();
}

void PictureRenderer::set_flip_y(bool f) {
    if (f == flip_y_) return;
    flip_y_ = f;
    changed();
}

void PictureRenderer::set_size(Vec2 s) {
    if (s == size_) return;
    size_ = s;
    changed();
}

void PictureRenderer::set_mask_interaction(MaskInteraction m) {
    if (m == mask_interaction_) return;
    mask_interaction_ = m;
    changed();
}

LocalRect PictureRenderer::local_rect() const {
    LocalRect r = picture_rect(picture_, size_);
    // Mirroring turns the quad about the node's origin, as a negative scale would.
    if (flip_x_) r = {-r.x1, r.y0, -r.x0, r.y1};
    // The edges change places as well as sign, so y0 stays below y1: -1..3 becomes -3..1. This
    // only moves the quad; texture_window mirrors the content, so drawing needs both.
    if (flip_y_) r = {r.x0, -r.y1, r.x1, -r.y0};
    return r;
}

void PictureRenderer::texture_window(float& u0, float& v0, float& u1, float& v1) const {
    u0 = 0;
    v0 = 0;
    u1 = 1;
    v1 = 1;
    if (flip_x_) std::swap(u0, u1);
    if (flip_y_) std::swap(v0, v1);
}

void Sprite::append_draw_items(std::vector<DrawItem>& out) const {
    const bool drawable_picture = picture_ && picture_->drawable();
    // A picture that is set but not drawable gives no quad at all, rather than a solid one in its
    // place.
    if (!drawable_picture && (picture_ || (size_.x == 0 && size_.y == 0))) return;
    const LocalRect r = local_rect();
    float u0, v0, u1, v1;
    texture_window(u0, v0, u1, v1);
    out.push_back(make_quad(node().world_matrix(), r, picture_, color_, u0, v0, u1, v1));
}

void FillImage::set_fill_amount(float amount) {
    if (!std::isfinite(amount)) {
        log_warning("fill amount " + std::to_string(amount) + " ignored on '" + (world() ? node().path() : "") + "'");
        return;
    }
    // Clamping comes before the comparison, so setting 1.5 on a full image counts as no change.
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount == fill_amount_) return;
    fill_amount_ = amount;
    changed();
}

void FillImage::set_fill_method(FillMethod m) {
    if (m == fill_method_) return;
    fill_method_ = m;
    changed();
}

void FillImage::set_fill_origin(FillOrigin o) {
    if (o == fill_origin_) return;
    fill_origin_ = o;
    changed();
}

void FillImage::append_draw_items(std::vector<DrawItem>& out) const {
    if (!picture_ || !picture_->drawable()) return;
    // The described field is the raw member, so the range is enforced again here; a non-finite
    // amount shows the whole picture.
    const float f = std::isfinite(fill_amount_) ? std::clamp(fill_amount_, 0.0f, 1.0f) : 1.0f;
    if (f <= 0) return;
    LocalRect r = local_rect();
    float u0, v0, u1, v1;
    texture_window(u0, v0, u1, v1);
    if (fill_method_ == FillMethod::radial_360) {
        DrawItem item = make_quad(node().world_matrix(), r, picture_, color_, u0, v0, u1, v1);
        item.sweep = f;
        out.push_back(std::move(item));
        return;
    }
    // The cut follows the quad as drawn (after mirroring), and the texture
    // window shrinks with it so the picture is cut, not squeezed.
    if (fill_method_ == FillMethod::horizontal) {
        if (fill_origin_ == FillOrigin::start) {
            // With x from -2 to 2, u from 0 to 1 and f = 0.25, the quad becomes -2..-1 and u
            // becomes 0..0.25. When mirrored, u runs from 1 to 0.75 instead.
            r.x1 = r.x0 + (r.x1 - r.x0) * f;
            u1 = u0 + (u1 - u0) * f;
        } else {
            r.x0 = r.x1 - (r.x1 - r.x0) * f;
            u0 = u1 - (u1 - u0) * f;
        }
    } else {
        // v0 is the top of the picture, v1 its bottom.
        if (fill_origin_ == FillOrigin::start) {
            // Filling from the bottom keeps y0 and v1 and moves the other two: at f = 0.25, y
            // -2..2 becomes -2..-1 and v 0..1 becomes 0.75..1.
            r.y1 = r.y0 + (r.y1 - r.y0) * f;
            v0 = v1 - (v1 - v0) * f;
        } else {
            r.y0 = r.y1 - (r.y1 - r.y0) * f;
            v1 = v0 + (v1 - v0) * f;
        }
    }
    out.push_back(make_quad(node().world_matrix(), r, picture_, color_, u0, v0, u1, v1));
}

void SpriteMask::changed() const {
    if (World* w = world()) w->mark_visible_change();
}

void SpriteMask::set_picture(Picture p) {
    if (p == picture_) return;
    picture_ = std::move(p);
    changed();
}

void SpriteMask::set_size(Vec2 s) {
    if (s == size_) return;
    size_ = s;
    changed();
}

void SpriteMask::set_range(int back, int front) {
    // The flag is part of the test, so passing the numbers already stored still turns on a range
    // that was off.
    if (custom_range_ && back == back_sorting_order_ && front == front_sorting_order_) return;
    custom_range_ = true;
    back_sorting_order_ = back;
    front_sorting_order_ = front;
    changed();
}

void SpriteMask::clear_range() {
    if (!custom_range_) return;
    // The two bounds keep their values; affects() ignores them while the flag is off.
    custom_range_ = false;
    changed();
}

bool SpriteMask::world_shape(DrawItem& out) const {
    if (!picture_ && size_.x == 0 && size_.y == 0) return false;
    out = make_quad(node().world_matrix(), picture_rect(picture_, size_), picture_, Color{});
    return true;
}

bool SpriteMask::world_rect(ClipRect& out) const {
    if (!picture_ && size_.x == 0 && size_.y == 0) return false;
    const LocalRect r = picture_rect(picture_, size_);
    const Affine2 m = node().world_matrix();
    const Vec2 c[4] = {m.apply({r.x0, r.y0}), m.apply({r.x1, r.y0}), m.apply({r.x1, r.y1}), m.apply({r.x0, r.y1})};
    // Starts from a real corner, not from zero, so the box does not stretch to the world's origin.
    // It encloses the mask: a 2 by 2 square turned 45 degrees gives a box about 2.83 wide, while
    // world_shape keeps the exact quad.
    out = {c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vec2& p : c) {
        out.x0 = std::min(out.x0, p.x);
        out.y0 = std::min(out.y0, p.y);
        out.x1 = std::max(out.x1, p.x);
        out.y1 = std::max(out.y1, p.y);
    }
    return true;
}

}  // namespace lk
