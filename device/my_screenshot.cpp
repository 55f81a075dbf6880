/*
 * Captures the room through the screenshot facility and shows the result. Capture registers an end
 * handler and starts a capture; OnCaptureEndDelegate then puts the picture on m_Texture, fits it
 * to the container's height and publishes the scale. OnSaveCallback separately writes the captures
 * to files under an unused name. They all depend on the facility looked up in start, and return at
 * once without it.
 */
#include "device/my_screenshot.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/class_state.h"
#include "core/global.h"
#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "platform/services/screenshots.h"

namespace {

const ProgramStartReset screenshot_reset(&MyScreenShot::reset_class_state);

// The height of a rectangle node as its parent lays it out: its picture's
// (or else its collider's) height times its own vertical scale.
float rect_height(const lk::Node& n) {
    // A sprite takes precedence over a collider, and a node with neither gives 0, which the caller
    // treats as a missing container. A mirrored node still has a positive height: 200 at scale
    // -0.5 gives 100.
    float h = 0;
    if (const auto* s = n.get<lk::Sprite>()) {
        const lk::LocalRect r = lk::picture_rect(s->picture(), s->size());
        h = r.y1 - r.y0;
    } else if (const auto* c = n.get<lk::BoxCollider2D>()) {
        h = c->size.y;
    }
    return h * std::fabs(n.local_scale().y);
}

}  // namespace

void MyScreenShot::describe(lk::Fields<MyScreenShot>& f) {
    f.field("m_Texture", &MyScreenShot::m_Texture, "picture of the latest capture, given to the close-up backdrop");
    f.field("m_ImageContainer", &MyScreenShot::m_ImageContainer, "rectangle whose height the capture is fitted to");
    f.method("Capture", &MyScreenShot::Capture, "captures the room picture");
    f.method("OnCaptureEndDelegate", &MyScreenShot::OnCaptureEndDelegate,
             "a capture has ended: takes its picture and scale");
    f.method("OnSaveCallback", &MyScreenShot::OnSaveCallback, "writes every capture to files");
    f.method("OnDiscardCallback", &MyScreenShot::OnDiscardCallback, "no effect");
}

void MyScreenShot::start() {
    Global = find_global(node());
    facility_ = world()->service<lk::Screenshots>();
    if (!facility_) lk::log_warning("MyScreenShot: no screenshot facility; the room picture is not captured");
}

void MyScreenShot::on_destroy() {
    // The facility can outlive this component, so a registration still pending is withdrawn here.
    if (facility_ && waiting_) facility_->remove_capture_ended_handler(waiting_);
    waiting_ = 0;
}

void MyScreenShot::Capture() {
    if (!facility_) return;
    if (!waiting_)
        waiting_ = facility_->add_capture_ended_handler(lk::while_alive(*this, [this] { OnCaptureEndDelegate(); }));
    // The handler has to be in place first, so that a capture ending within this call still
    // reaches it.
    facility_->capture();
}

void MyScreenShot::OnCaptureEndDelegate() {
    if (!facility_) return;
    // Done before the early returns below, so that an end without a usable picture still lets the
    // next Capture register again.
    if (waiting_) facility_->remove_capture_ended_handler(waiting_);
    waiting_ = 0;
    const lk::Picture pic = facility_->picture();
    lk::Sprite* texture = m_Texture.get();
    lk::Node* container = m_ImageContainer.get();
    if (!pic || !pic->image || pic->image->height <= 0) return;
    const float container_h = container ? rect_height(*container) : 0;
    // Written as a negation so that a NaN height is refused too. The warning comes once, since
    // captures may be requested every frame.
    if (!texture || !(container_h > 0)) {
        if (!warned_) {
            warned_ = true;
            lk::log_warning(
                "MyScreenShot: m_Texture or m_ImageContainer (with a picture or collider) is missing; "
                "the capture is not shown");
        }
        return;
    }
    texture->set_picture(pic);
    // One factor for all axes keeps the proportions: a container 360 high and a capture of 720
    // rows give 0.5. The height was checked above, so this never divides by zero.
    const float s = container_h / static_cast<float>(pic->image->height);
    texture->node().set_local_scale({s, s, s});
    ::Global::ss_scale = s;
}

void MyScreenShot::OnSaveCallback() {
    if (!facility_) return;
    // A new name for each save, so earlier pictures are kept.
    const auto& res = facility_->resolutions();
    std::string base;
    // A number is free only if no listed resolution has a file under it: if 1280x720 is listed and
    // room1_1280x720.png exists, the next base is room2. The names built here must match those
    // write_captures produces, or existing files go unnoticed.
    for (int n = 1;; ++n) {
        base = "room" + std::to_string(n);
        bool taken = false;
        // A folder that cannot be looked into counts as free: the write then reports why.
        std::error_code ec;
        for (const auto& r : res)
            if (std::filesystem::exists(
                    std::filesystem::path(facility_->folder()) /
                        (base + "_" + std::to_string(r.width) + "x" + std::to_string(r.height) + ".png"),
                    ec))
                taken = true;
        if (!taken) break;
    }
    const auto files = facility_->write_captures(base);
    if (files.empty()) lk::log_warning("OnSaveCallback: no capture to write yet");
    for (const auto& f : files) lk::log_info("screenshot saved: " + f);
}
