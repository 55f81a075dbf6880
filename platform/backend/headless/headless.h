// Headless backend: a virtual clock and fixed frame steps, no window, no
// devices. Implements: deterministic frames for tests and scripted runs, at
// any frame rate, with long frames (hitches) mixed in from a seed; the clock
// stands still while an HTTP request or a picture decode is under way.
// Lacks: pixels, sound output, real input devices (input is scripted).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/platform_kind.h"
#include "platform/scene/world.h"

namespace lk {

class ComponentRegistry;
struct HeadlessServices;
struct HeadlessDeviceServices;

struct HeadlessOptions {
    PlatformKind platform = PlatformKind::desktop;
    std::uint64_t seed = 1;
    std::string data_dir;  // empty: no persistent data folder
    bool http = true;
    // Nothing draws this run: each picture file is decoded once when first
    // drawn, so that one that does not decode is reported as in a window.
    bool check_drawn_pictures = false;
    // Virtual frames a second.
    double frame_rate = 60;
    // Long frames of 0.1 to 0.5 s mixed in (about one frame in 30), the same
    // ones for the same seed: a machine that hitches.
    bool hitches = false;
    std::uint64_t hitch_seed = 0;
};

class HeadlessRunner {
public:
    explicit HeadlessRunner(PlatformKind platform = PlatformKind::desktop, std::uint64_t seed = 1);
    explicit HeadlessRunner(const HeadlessOptions& options);
    ~HeadlessRunner();

    // The recording services (audio, files, HTTP; ads, dialogs, page, device).
    HeadlessServices& services() { return *services_; }
    HeadlessDeviceServices& device_services() { return *device_services_; }

    World& world() { return world_; }
    // Throw SceneError on a bad scene.
    void load_folder(const std::string& folder);
    void load_text(const std::string& json_text, const std::string& asset_folder = ".");

    void frames(int n);
    // One frame of exactly `dt` seconds (a replay's recorded steps).
    void step(float dt) { step_one(dt); }
    // Steps whole frames until `seconds` of virtual time have passed (to the
    // nearest frame; the remainder is carried to the next call). A hitch
    // never runs past the time asked for.
    void advance(double seconds);
    // The length of a frame without a hitch.
    float frame_step() const { return frame_step_; }
    double time() const { return world_.time(); }

    // Called after every frame the runner steps (a window showing the run).
    void set_after_frame(std::function<void()> fn) { after_frame_ = std::move(fn); }

    // Node by path from the scene root ("inventory/Boxes"), or null.
    Node* find(const std::string& path) { return world_.root().find(path); }

private:
    World world_;
    std::unique_ptr<HeadlessServices> services_;
    HeadlessDeviceServices* device_services_ = nullptr;
    double owed_ = 0;
    float frame_step_ = 1.0f / 60.0f;
    bool hitches_ = false;
    std::uint64_t hitch_state_ = 0;
    std::function<void()> after_frame_;
    bool check_drawn_pictures_ = false;
    // The next frame's length: the frame step, or now and then a hitch.
    float next_step();
    // Waits in real time (bounded by the HTTP timeouts) until no request is
    // in flight and no picture decoding.
    void wait_for_http();
    void step_one(float dt);
};

}  // namespace lk
