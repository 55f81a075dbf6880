/*
 * Wraps component setters as tweens driven by one float: each function reads the current value,
 * then hands tween_float a callback that writes each new value through a captured pointer. That
 * pointer does not own the component.
 */
#include "platform/draw/draw_tweens.h"

#include "platform/draw/sprite.h"
#include "platform/draw/text.h"

namespace lk {

Tween tween_opacity(PictureRenderer& renderer, float to, float duration) {
    PictureRenderer* r = &renderer;
    return tween_float(renderer, renderer.opacity(), to, duration, [r](float v) { r->set_opacity(v); });
}

Tween tween_opacity(TextLabel& label, float to, float duration) {
    TextLabel* l = &label;
    return tween_float(label, label.opacity(), to, duration, [l](float v) { l->set_opacity(v); });
}

Tween tween_color(PictureRenderer& renderer, Color to, float duration) {
    PictureRenderer* r = &renderer;
    // Copied when the tween is made, because the callback overwrites the colour it would otherwise
    // read back.
    const Color from = renderer.color();
    // One float drives all four channels, so the colour moves in a straight line.
    return tween_float(renderer, 0, 1, duration, [r, from, to](float t) {
        // With from.r = 0.2 and to.r = 1.0, t = 0.5 gives 0.6.
        r->set_color({from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                      from.a + (to.a - from.a) * t});
    });
}

Tween tween_fill(FillImage& image, float to, float duration) {
    FillImage* f = &image;
    return tween_float(image, image.fill_amount(), to, duration, [f](float v) { f->set_fill_amount(v); });
}

}  // namespace lk
