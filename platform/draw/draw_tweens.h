// Tweens of drawing values, on top of the generic float tween: opacity of
// sprites, fillable images and text labels, tint colours and fill amounts.
// Each starts from the value the component has when the tween is made.
#pragma once

#include "platform/base/math.h"
#include "platform/tween/tween.h"

namespace lk {

class PictureRenderer;
class FillImage;
class TextLabel;

Tween tween_opacity(PictureRenderer& renderer, float to, float duration);
Tween tween_opacity(TextLabel& label, float to, float duration);
Tween tween_color(PictureRenderer& renderer, Color to, float duration);
Tween tween_fill(FillImage& image, float to, float duration);

}  // namespace lk
