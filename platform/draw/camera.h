// The orthographic camera: which world rectangle the window shows, and the
// conversions between screen pixels (origin top-left, y down) and world
// units (y up).
//
// The main camera is the first live `Camera` in tree order; without one the
// service's default view applies (centre (0, 0), half-height 3.6: the 720
// reference pixels at 100 pixels per unit). Backends set the window size;
// the canvas scaling may change the default view or a Camera's half-height
// and aspect to fit the reference rectangle to the window.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/draw/draw_list.h"
#include "platform/scene/component.h"

namespace lk {

class World;

// Pixel <-> world mapping of `view` over a screen of `screen_size` pixels.
// The view's width is half_height * aspect * 2; an aspect unlike the
// screen's stretches one axis (the canvas scaling avoids that).
Vec2 screen_to_world(const CameraView& view, Vec2 screen_size, Vec2 screen);
Vec2 world_to_screen(const CameraView& view, Vec2 screen_size, Vec2 world);

class Camera : public Component {
    LK_COMPONENT(Camera)
public:
    static constexpr float kDefaultHalfHeight = 3.6f;

    float half_height = kDefaultHalfHeight;
    // Width / height of the view; 0 follows the window's shape.
    float aspect = 0;

    // Centred on the node's world position.
    CameraView view(Vec2 screen_size) const;

    static void describe(Fields<Camera>& f) {
        f.field("half_height", &Camera::half_height,
                "half the height the camera shows, in world units (3.6 for 720 reference pixels)");
        f.field("aspect", &Camera::aspect, "width / height of the view; 0 follows the window");
    }

protected:
    void on_enable() override;
    void on_disable() override;
};

class CameraService {
public:
    // Window size in pixels (1280 x 720 until a backend says otherwise).
    void set_screen_size(float width, float height);
    Vec2 screen_size() const { return screen_size_; }

    // The view used when the scene has no live Camera (aspect 0 follows the window).
    void set_default_view(Vec2 center, float half_height, float aspect = 0);
    CameraView default_view() const;

    // First live Camera in tree order, or null.
    Camera* main_camera() const;
    CameraView main_view() const;
    Vec2 screen_to_world(Vec2 screen) const { return lk::screen_to_world(main_view(), screen_size_, screen); }
    Vec2 world_to_screen(Vec2 world) const { return lk::world_to_screen(main_view(), screen_size_, world); }

    // Camera components report here while live.
    void add_camera(Camera& c);
    void remove_camera(Camera& c);

private:
    Vec2 screen_size_{1280, 720};
    Vec2 default_center_{0, 0};
    float default_half_height_ = Camera::kDefaultHalfHeight;
    float default_aspect_ = 0;
    std::vector<Camera*> cameras_;  // live ones only: each leaves on on_disable
};

// The world's camera service, or null when the engine is not installed.
CameraService* camera_service(World& world);

}  // namespace lk
