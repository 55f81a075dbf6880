// approach: a value easing towards a target by time, not by frame. Each
// second closes the same share of the gap at any frame rate, and once the
// gap is within `tolerance` (half a pixel, or the value's own) the value is
// the target, so a settled ease changes nothing and asks for no frame.
//
//   x = lk::approach(x, target, dt, 6.32f, 0.001f);  // ~10 % of the gap per 1/60 s
#pragma once

namespace lk {

// `rate`: the gap shrinks by exp(-rate * dt) over a frame of dt seconds.
float approach(float from, float to, float dt, float rate, float tolerance);

}  // namespace lk
