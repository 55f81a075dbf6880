/*
 * Turns a reference size and a match value into a camera half-height, and asks the draw model to
 * apply the scaling again when a live scaler changes. The setters drop bad or unchanged values
 * before that.
 */
#include "platform/draw/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/draw/draw_model.h"
#include "platform/scene/world.h"

namespace lk {

float fitted_half_height(Vec2 reference, float match, Vec2 screen) {
    // 0 means no fit could be worked out, for sizes that are zero, negative or NaN; callers must
    // test for it.
    if (!(reference.x > 0) || !(reference.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 0;
    const float aspect = screen.x / screen.y;
    const float by_width = reference.x / aspect / (2 * CanvasScaler::kPixelsPerUnit);
    const float by_height = reference.y / (2 * CanvasScaler::kPixelsPerUnit);
    const float m = std::clamp(std::isfinite(match) ? match : 0.0f, 0.0f, 1.0f);
    if (m == 0) return by_width;
    if (m == 1) return by_height;
    // Reference 1280 x 720 on a square screen gives 6.4 by width and 3.6 by height; match 0.5
    // yields their geometric mean, 4.8.
    return std::exp(std::log(by_width) * (1 - m) + std::log(by_height) * m);
}

float uncut_half_height(Vec2 reference, float match, Vec2 screen) {
    const float fitted = fitted_half_height(reference, match, screen);
    if (!(fitted > 0)) return fitted;
    // A larger half-height shows more, so the largest fit cuts nothing: 6.4 in that square case.
    return std::max({fitted, fitted_half_height(reference, 0, screen), fitted_half_height(reference, 1, screen)});
}

void CanvasScaler::changed() {
    World* w = world();
    if (!w) return;
    // A disabled scaler keeps its new value, which on_enable() applies later.
    if (DrawModel* d = draw_model(*w); d && is_active_and_enabled()) d->apply_canvas_scaling();
    w->mark_visible_change();
}

void CanvasScaler::set_reference_resolution(Vec2 r) {
    if (!(r.x > 0) || !(r.y > 0)) {
        log_warning("canvas scaler: reference resolution " + std::to_string(r.x) + " x " + std::to_string(r.y) +
                    " ignored");
        return;
    }
    if (r == reference_resolution_) return;
    reference_resolution_ = r;
    changed();
}

void CanvasScaler::set_match(float m) {
    if (!std::isfinite(m)) {
        log_warning("canvas scaler: match value is not a number; ignored");
        return;
    }
    m = std::clamp(m, 0.0f, 1.0f);
    if (m == match_) return;
    match_ = m;
    changed();
}

void CanvasScaler::on_enable() {
    if (World* w = world())
        if (DrawModel* d = draw_model(*w)) {
            // Added first so that the scaling pass on the next line can already take this scaler
            // into account.
            d->add_scaler(*this);
            d->apply_canvas_scaling();
        }
}

void CanvasScaler::on_disable() {
    if (World* w = world())
        if (DrawModel* d = draw_model(*w)) d->remove_scaler(*this);
}

}  // namespace lk
