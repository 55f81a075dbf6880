// Headless backend: a virtual clock and fixed frame steps, no window, no
// devices. Implements: deterministic frames for tests and scripted runs.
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
};

class HeadlessRunner {
public:
    static constexpr float kFrameStep = 1.0f / 60.0f;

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
    // Steps whole frames until at least `seconds` of virtual time have passed.
    void advance(double seconds);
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
    std::function<void()> after_frame_;
    bool check_drawn_pictures_ = false;
    void step_one();
};

}  // namespace lk
