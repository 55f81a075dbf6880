// Fits the reference rectangle (the canvas's authored size in reference
// pixels) to the window by setting the camera's half-height.
//
// match 0 keeps the reference width visible, 1 the reference height; values
// between blend the two on a logarithmic scale so that halfway means an equal
// share of stretch either way. At 100 reference pixels per unit the view's
// half-height is ref_w / aspect / 200 (match 0) or ref_h / 200 (match 1).
//
// The first live scaler in tree order drives the main camera (or the camera
// service's default view when the scene has no Camera); the draw model
// applies it every frame, so window resizes follow.
#pragma once

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace lk {

// Half-height in units showing `reference` pixels on a screen of `screen` pixels.
float fitted_half_height(Vec2 reference, float match, Vec2 screen);
// The same, never cutting the reference rectangle: at least the half-height
// that shows all of it (bands beside or around it where the window's shape
// differs), otherwise the match's own fit.
float uncut_half_height(Vec2 reference, float match, Vec2 screen);

class CanvasScaler : public Component {
    LK_COMPONENT(CanvasScaler)
public:
    static constexpr float kPixelsPerUnit = 100.0f;

    static void describe(Fields<CanvasScaler>& f) {
        f.field("reference_resolution", &CanvasScaler::reference_resolution_,
                "the layout size in reference pixels the canvas is authored in");
        f.field("match", &CanvasScaler::match_, "0 fits the width, 1 the height (the game sets it at start by build)");
    }

    Vec2 reference_resolution() const { return reference_resolution_; }
    void set_reference_resolution(Vec2 r);
    float match() const { return match_; }
    // Clamped to 0..1: 0 matches the width, 1 the height.
    void set_match(float m);
    float half_height(Vec2 screen) const { return fitted_half_height(reference_resolution_, match_, screen); }

protected:
    void on_enable() override;
    void on_disable() override;

private:
    void changed();

    Vec2 reference_resolution_{1280, 720};
    float match_ = 0;
};

}  // namespace lk
