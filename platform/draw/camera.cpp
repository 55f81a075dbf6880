/*
 * Works out which world rectangle is shown and converts points between screen pixels and world
 * units. Cameras join the service's list when enabled and leave it when disabled. main_view()
 * picks one of them, or the default view, at each call, so conversions follow camera and window
 * changes at once.
 */
#include "platform/draw/camera.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/draw/drawn_order.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

// A positive aspect wins, then the screen's own shape; 16:9 is the fallback that keeps later
// divisions away from a zero height.
float effective_aspect(float aspect, Vec2 screen_size) {
    if (aspect > 0) return aspect;
    if (screen_size.x > 0 && screen_size.y > 0) return screen_size.x / screen_size.y;
    return 16.0f / 9.0f;
}

}  // namespace

// On a 1280 x 720 screen with half-height 3.6 and aspect 16:9, pixel (1280, 0) gives u = 1 and v =
// 1, so the point is 6.4 right of and 3.6 above the centre.
Vec2 screen_to_world(const CameraView& view, Vec2 screen_size, Vec2 screen) {
    if (screen_size.x <= 0 || screen_size.y <= 0) return view.center;
    const float half_w = view.half_height * view.aspect;
    const float u = screen.x / screen_size.x * 2.0f - 1.0f;  // -1 left .. 1 right
    const float v = 1.0f - screen.y / screen_size.y * 2.0f;  // -1 bottom .. 1 top
    return {view.center.x + u * half_w, view.center.y + v * view.half_height};
}

Vec2 world_to_screen(const CameraView& view, Vec2 screen_size, Vec2 world) {
    const float half_w = view.half_height * view.aspect;
    // A view with no extent has no scale to divide by, so every point maps to the middle of the
    // screen.
    if (half_w == 0 || view.half_height == 0) return {screen_size.x * 0.5f, screen_size.y * 0.5f};
    const float u = (world.x - view.center.x) / half_w;
    const float v = (world.y - view.center.y) / view.half_height;
    return {(u + 1.0f) * 0.5f * screen_size.x, (1.0f - v) * 0.5f * screen_size.y};
}

CameraView Camera::view(Vec2 screen_size) const {
    CameraView v;
    v.center = node().position().xy();
    v.half_height = half_height;
    v.aspect = effective_aspect(aspect, screen_size);
    return v;
}

void Camera::on_enable() {
    if (World* w = world())
        if (CameraService* s = camera_service(*w)) s->add_camera(*this);
}

void Camera::on_disable() {
    if (World* w = world())
        if (CameraService* s = camera_service(*w)) s->remove_camera(*this);
}

void CameraService::set_screen_size(float width, float height) {
    // Negated so that NaN is refused too; the previous size stays.
    if (!(width > 0) || !(height > 0)) {
        log_warning("camera: ignoring screen size " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    screen_size_ = {width, height};
}

void CameraService::set_default_view(Vec2 center, float half_height, float aspect) {
    default_center_ = center;
    default_half_height_ = half_height;
    default_aspect_ = aspect;
}

CameraView CameraService::default_view() const {
    CameraView v;
    v.center = default_center_;
    v.half_height = default_half_height_;
    v.aspect = effective_aspect(default_aspect_, screen_size_);
    return v;
}

// Searches anew on each call, so moving nodes in the tree can change the main camera without any
// notice to the service.
Camera* CameraService::main_camera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_)
        if (!best || tree_order_before(c->node(), best->node())) best = c;
    return best;
}

CameraView CameraService::main_view() const {
    if (const Camera* c = main_camera()) return c->view(screen_size_);
    return default_view();
}

void CameraService::add_camera(Camera& c) {
    // Adding the same camera twice has no effect.
    if (std::find(cameras_.begin(), cameras_.end(), &c) == cameras_.end()) cameras_.push_back(&c);
}

void CameraService::remove_camera(Camera& c) {
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), &c), cameras_.end());
}

CameraService* camera_service(World& world) { return world.service<CameraService>(); }

}  // namespace lk
