/*
 * Turns the scene into one draw list at the end of a frame in which something visible changed.
 * end_of_frame first fits the camera to the canvas scaler, then compares the view and cursor
 * revision with those the last rebuild stored. A rebuild walks the tree into entries and masks,
 * sorts the entries, lets each append its quads, assigns clips, and then adds view, overlay and
 * cursor. These steps share the scratch vectors, so collecting has to precede filtering the masks,
 * and filtering has to precede clip_for. Without a camera service the model uses its own screen
 * size and half-height.
 */
#include "platform/draw/draw_model.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/base/log.h"
#include "platform/draw/camera.h"
#include "platform/draw/canvas_scaler.h"
#include "platform/draw/cursor.h"
#include "platform/draw/drawn_order.h"
#include "platform/draw/screen_overlay.h"
#include "platform/draw/sprite.h"
#include "platform/scene/component.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

bool same_view(const CameraView& a, const CameraView& b) {
    return a.center == b.center && a.half_height == b.half_height && a.aspect == b.aspect;
}

}  // namespace

Vec2 DrawModel::screen_size() const {
    if (const CameraService* cam = world_.service<CameraService>()) return cam->screen_size();
    return own_screen_size_;
}

void DrawModel::set_screen_size(Vec2 pixels) {
    // Negated comparisons refuse NaN along with zero and negative sizes; current_view divides by
    // the stored height.
    if (!(pixels.x > 0) || !(pixels.y > 0)) {
        log_warning("draw model: ignoring screen size " + std::to_string(pixels.x) + " x " + std::to_string(pixels.y));
        return;
    }
    if (CameraService* cam = world_.service<CameraService>()) cam->set_screen_size(pixels.x, pixels.y);
    own_screen_size_ = pixels;
    apply_canvas_scaling();
}

CameraView DrawModel::current_view() const {
    if (const CameraService* cam = world_.service<CameraService>()) return cam->main_view();
    CameraView v;
    v.half_height = own_half_height_;
    v.aspect = own_screen_size_.x / own_screen_size_.y;
    return v;
}

// The list holds bare pointers that scaling dereferences, so a scaler has to be removed before it
// is destroyed. Adding one twice has no effect.
void DrawModel::add_scaler(CanvasScaler& s) {
    if (std::find(scalers_.begin(), scalers_.end(), &s) == scalers_.end()) scalers_.push_back(&s);
}

void DrawModel::remove_scaler(CanvasScaler& s) {
    scalers_.erase(std::remove(scalers_.begin(), scalers_.end(), &s), scalers_.end());
}

void DrawModel::apply_canvas_scaling() {
    const CanvasScaler* first = driving_scaler();
    if (!first) return;
    const float hh = keep_reference_on_screen_
                         ? uncut_half_height(first->reference_resolution(), first->match(), screen_size())
                         : first->half_height(screen_size());
    // An unusable fit, such as NaN or infinity, leaves the previous half-height in force.
    if (!(hh > 0) || !std::isfinite(hh)) return;
    CameraService* cam = world_.service<CameraService>();
    if (!cam) {
        own_half_height_ = hh;
        return;
    }
    // A main camera takes the fit itself; without one it goes into the service's default view,
    // whose centre is kept.
    if (Camera* c = cam->main_camera()) {
        c->half_height = hh;
        c->aspect = 0;  // follow the window, so the fit is not stretched
        return;
    }
    const CameraView dv = cam->default_view();
    cam->set_default_view(dv.center, hh, 0);
}

// Picks by tree order, not by order of registration, so adding the scalers in another sequence
// does not change which one drives the camera.
const CanvasScaler* DrawModel::driving_scaler() const {
    const CanvasScaler* first = nullptr;
    for (const CanvasScaler* s : scalers_)
        if (!first || tree_order_before(s->node(), first->node())) first = s;
    return first;
}

// The window beyond the reference rectangle shows the clear colour, not
// what the scene parks outside it (a closed menu, a popup waiting above).
void DrawModel::add_bands() {
    const CanvasScaler* scaler = driving_scaler();
    const Vec2 screen = screen_size();
    const CameraView& v = list_.view;
    if (!scaler || !(v.half_height > 0) || !(screen.x > 0) || !(screen.y > 0)) return;
    const float hw = v.half_height * (v.aspect > 0 ? v.aspect : screen.x / screen.y);
    const Affine2 m = scaler->node().world_matrix();
    const Vec2 half = scaler->reference_resolution() * 0.5f;
    const Vec2 a = m.apply({-half.x, -half.y}), b = m.apply({half.x, half.y});
    // Both lambdas map world units to screen pixels, clamped to the window. With centre 0,
    // half-height 3.6 and a 1280 x 720 screen at 16:9, hw is 6.4, so x = -3.2 gives 3.2 * 1280 /
    // 12.8 = 320. sy counts down from the top edge, so y = 1.8 gives 180.
    const auto sx = [&](float x) { return std::clamp((x - (v.center.x - hw)) * screen.x / (2 * hw), 0.0f, screen.x); };
    const auto sy = [&](float y) {
        return std::clamp((v.center.y + v.half_height - y) * screen.y / (2 * v.half_height), 0.0f, screen.y);
    };
    const float x0 = sx(std::min(a.x, b.x)), x1 = sx(std::max(a.x, b.x));
    const float y0 = sy(std::max(a.y, b.y)), y1 = sy(std::min(a.y, b.y));
    const auto band = [&](float l, float t, float r, float btm) {
        // Drops bands under half a pixel, including the empty ones where the reference fills the
        // window along that axis.
        if (r - l < 0.5f || btm - t < 0.5f) return;
        DrawItem item;
        item.corners[0] = {l, btm};
        item.corners[1] = {r, btm};
        item.corners[2] = {r, t};
        item.corners[3] = {l, t};
        item.color = list_.clear_color;
        list_.overlay.push_back(item);
    };
    // The side bands take the full height and the other two only the span between them, so no area
    // is covered twice. A reference reaching from x = 160 to 1120 on a 1280-wide screen leaves
    // side bands 0 to 160 and 1120 to 1280.
    band(0, 0, x0, screen.y);
    band(x1, 0, screen.x, screen.y);
    band(x0, 0, x1, y0);
    band(x0, y1, x1, screen.y);
}

void DrawModel::set_keep_reference_on_screen(bool on) {
    if (on == keep_reference_on_screen_) return;
    keep_reference_on_screen_ = on;
    apply_canvas_scaling();
}

void DrawModel::end_of_frame() {
    // Comes before the view is compared, so a new fit counts as a change in this same frame.
    apply_canvas_scaling();
    const CursorService* cursor = world_.service<CursorService>();
    const bool cursor_changed = cursor && cursor->state().revision != cursor_revision_;
    const bool view_changed = !same_view(current_view(), list_.view);
    frame_changed_ = world_.visible_change() || requested_ || cursor_changed || view_changed;
    if (frame_changed_) rebuild();
    world_.clear_visible_change();
}

// Recurses depth first and gives each drawable the next index, which records tree order for ties.
// z is the sum of local z values down the path: a child at -0.5 under a parent at 2 gets 1.5. An
// inactive node drops its whole subtree.
void DrawModel::collect(const Node& node, float parent_z) {
    if (!node.active_in_hierarchy()) return;
    const float z = parent_z + node.local_position().z;
    for (const auto& c : node.components()) {
        if (!c->is_active_and_enabled() || c->destroyed()) continue;
        if (const auto* d = dynamic_cast<const Drawable*>(c.get())) {
            entries_.push_back({{d->sorting_order(), z, next_index_++}, d, c.get()});
        } else if (const auto* m = dynamic_cast<const SpriteMask*>(c.get())) {
            masks_.push_back(m);
        }
    }
    for (const auto& child : node.children()) collect(*child, z);
}

// Returns an index into list_.clips, or -1 when no mask covers the order. Mask indices are
// gathered in ascending order, so comparing two runs element by element tells whether the sets are
// equal: if orders 5 and 7 are both covered by masks 0 and 2, the second call reuses the first
// clip.
int DrawModel::clip_for(int sorting_order) {
    covering_.clear();
    for (std::size_t i = 0; i < masks_.size(); ++i)
        if (masks_[i]->affects(sorting_order)) covering_.push_back(static_cast<int>(i));
    if (covering_.empty()) return -1;
    // clip_ranges_ grows in step with list_.clips, so the position found here is the clip's index
    // as well.
    for (std::size_t c = 0; c < clip_ranges_.size(); ++c) {
        const ClipShapes& r = clip_ranges_[c];
        if (r.count == static_cast<int>(covering_.size()) &&
            std::equal(covering_.begin(), covering_.end(), clip_masks_.begin() + r.first))
            return static_cast<int>(c);
    }
    // Seeded with a real rectangle, because a zero one would pull the origin into the box.
    // Rectangles (2,1,4,3) and (6,0,7,2) give (2,0,7,3).
    ClipRect u = mask_rects_[static_cast<std::size_t>(covering_.front())];
    // Both start offsets have to be read before the loop appends to the vectors they index.
    const ClipShapes shapes{static_cast<int>(list_.mask_shapes.size()), static_cast<int>(covering_.size())};
    clip_ranges_.push_back({static_cast<int>(clip_masks_.size()), static_cast<int>(covering_.size())});
    for (const int i : covering_) {
        const ClipRect& r = mask_rects_[static_cast<std::size_t>(i)];
        u = {std::min(u.x0, r.x0), std::min(u.y0, r.y0), std::max(u.x1, r.x1), std::max(u.y1, r.y1)};
        clip_masks_.push_back(i);
        list_.mask_shapes.push_back(mask_shapes_[static_cast<std::size_t>(i)]);
    }
    list_.clips.push_back(u);
    list_.clip_shapes.push_back(shapes);
    return static_cast<int>(list_.clips.size() - 1);
}

void DrawModel::rebuild() {
    list_.clear();
    entries_.clear();
    masks_.clear();
    mask_rects_.clear();
    mask_shapes_.clear();
    clip_masks_.clear();
    clip_ranges_.clear();
    next_index_ = 0;
    collect(world_.root(), 0);

    // Masks without a shape cut nothing; they are dropped here so clip_for
    // only sees usable rectangles.
    std::size_t kept = 0;
    // Compacts masks_ in place while filling mask_rects_ and mask_shapes_, so one index addresses
    // all three; clip_for relies on that.
    for (const SpriteMask* m : masks_) {
        ClipRect r;
        DrawItem shape;
        if (!m->world_rect(r) || !m->world_shape(shape)) continue;
        masks_[kept++] = m;
        mask_rects_.push_back(r);
        mask_shapes_.push_back(std::move(shape));
    }
    masks_.resize(kept);

    // std::sort does not preserve the order of equal entries, which is why the key carries the
    // tree index.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return drawn_before(a.key, b.key); });

    for (const Entry& e : entries_) {
        // Marks where this drawable's quads begin, so the code below can clip or remove just
        // those.
        const std::size_t before = list_.items.size();
        try {
            e.drawable->append_draw_items(list_.items);
        } catch (const std::exception& ex) {
            log_error(e.component->type_name() + " on '" + e.component->node().path() +
                      "' failed to draw: " + ex.what());
            list_.items.resize(before);
            continue;
        }
        switch (e.drawable->mask_interaction()) {
            case MaskInteraction::none: break;
            case MaskInteraction::visible_inside: {
                const int clip = clip_for(e.key.sorting_order);
                if (clip < 0) {
                    list_.items.resize(before);
                    break;
                }
                for (std::size_t i = before; i < list_.items.size(); ++i) list_.items[i].clip = clip;
                break;
            }
            case MaskInteraction::visible_outside:
                if (!warned_outside_) {
                    // Warns once per draw model, since this branch can run again on every rebuild.
                    warned_outside_ = true;
                    log_warning(e.component->type_name() + " on '" + e.component->node().path() +
                                "': visible outside masks is drawn uncut");
                }
                break;
        }
    }

    // Set before add_bands, which projects the reference rectangle through list_.view.
    list_.view = current_view();
    list_.overlay.clear();
    if (keep_reference_on_screen_) add_bands();
    if (const ScreenOverlay* overlay = world_.service<ScreenOverlay>()) {
        const auto& items = overlay->items();
        list_.overlay.insert(list_.overlay.end(), items.begin(), items.end());
    }
    if (const CursorService* cursor = world_.service<CursorService>()) {
        list_.cursor = cursor->state();
        // Remembering the revision keeps the next end_of_frame from taking the same cursor change
        // for a new one.
        cursor_revision_ = cursor->state().revision;
    }
    requested_ = false;
    ++rebuilds_;
}

DrawModel* draw_model(World& world) { return world.service<DrawModel>(); }

// A second call returns at once and so does not register the system twice. Cursor and overlay
// services that already exist are kept.
void install_draw_model(World& world) {
    if (world.service<DrawModel>()) return;
    world.set_service(std::make_shared<DrawModel>(world));
    if (!world.service<CursorService>()) world.set_service(std::make_shared<CursorService>(&world));
    if (!world.service<ScreenOverlay>()) world.set_service(std::make_shared<ScreenOverlay>(&world));
    // Looks the model up on each run instead of capturing a pointer that could outlive the
    // service.
    world.add_system(SystemPhase::end_of_frame, [](World& w, float) {
        if (DrawModel* d = w.service<DrawModel>()) d->end_of_frame();
    });
}

}  // namespace lk
