/*
 * Maps a time fraction t to an eased progress value by closed-form curves, one per Ease case,
 * keeping no state between calls. The endpoints are settled before the switch, so every curve
 * starts at exactly 0 and ends at exactly 1, while the back and elastic curves leave that range in
 * between.
 */
#include <cmath>

#include "platform/tween/tween.h"
#include "platform/tween/tween_math.h"

namespace lk {

namespace {

using tween_math::kPi;

// Four parabolas that meet at height 1. At t = 1/2.75 the first gives 7.5625 / 7.5625 = 1, and the
// second starts at 0.25 + 0.75 = 1, so the curve has no jump.
float bounce_out(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

}  // namespace

float ease_value(Ease ease, float t) {
    // Written as a negated test so that NaN also yields 0.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3;
    switch (ease) {
        case Ease::linear: return t;
        case Ease::in_quad: return t * t;
        case Ease::out_quad: return t * (2 - t);
        case Ease::in_out_quad: return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Ease::in_cubic: return t * t * t;
        case Ease::out_cubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::in_out_cubic: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = -2 * t + 2;
            return 1 - u * u * u / 2;
        }
        case Ease::in_sine: return 1 - std::cos(t * kPi / 2);
        case Ease::out_sine: return std::sin(t * kPi / 2);
        case Ease::in_out_sine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::in_back: return c3 * t * t * t - c1 * t * t;
        case Ease::out_back: {
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::in_out_back: {
            if (t < 0.5f) return (2 * t) * (2 * t) * ((c2 + 1) * 2 * t - c2) / 2;
            const float u = 2 * t - 2;
            return (u * u * ((c2 + 1) * u + c2) + 2) / 2;
        }
        case Ease::in_elastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * c4);
        case Ease::out_elastic: return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * c4) + 1;
        case Ease::out_bounce: return bounce_out(t);
    }
    return t;
}

}  // namespace lk
