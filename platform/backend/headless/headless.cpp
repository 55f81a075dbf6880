#include "platform/backend/headless/headless.h"

#include <algorithm>

#include "platform/backend/headless/headless_device_services.h"
#include "platform/backend/headless/headless_services.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/drawn_pictures.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"

namespace lk {

HeadlessRunner::HeadlessRunner(PlatformKind platform, std::uint64_t seed)
    : HeadlessRunner(HeadlessOptions{platform, seed, "", true}) {}

HeadlessRunner::HeadlessRunner(const HeadlessOptions& options)
    : frame_step_(static_cast<float>(1.0 / options.frame_rate)),
      hitches_(options.hitches),
      hitch_state_(options.hitch_seed),
      check_drawn_pictures_(options.check_drawn_pictures) {
    world_.set_platform(options.platform);
    world_.random().seed(options.seed);
    install_engine(world_);
    HeadlessServiceOptions svc;
    svc.data_folder = options.data_dir;
    svc.http = options.http;
    services_ = std::make_unique<HeadlessServices>(install_headless_services(world_, svc));
    device_services_ = &install_headless_device_services(world_);
    // Screenshots belong with the game's other files, never in whatever
    // folder the program was started from.
    if (!options.data_dir.empty() && device_services_->screenshots)
        device_services_->screenshots->set_folder(options.data_dir + "/screenshots");
}

HeadlessRunner::~HeadlessRunner() = default;

void HeadlessRunner::load_folder(const std::string& folder) { load_scene_folder(world_, folder, component_registry()); }

void HeadlessRunner::load_text(const std::string& json_text, const std::string& asset_folder) {
    load_scene_text(world_, json_text, component_registry(), asset_folder);
}

float HeadlessRunner::next_step() {
    if (!hitches_) return frame_step_;
    // splitmix64: the same hitches for a seed on every machine.
    hitch_state_ += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = hitch_state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    if (z % 30 != 0) return frame_step_;
    const double unit = static_cast<double>(z >> 11) / 9007199254740992.0;
    return static_cast<float>(0.1 + 0.4 * unit);
}

void HeadlessRunner::step_one(float dt) {
    world_.step(dt);
    if (check_drawn_pictures_)
        if (const DrawModel* d = draw_model(world_); d && d->frame_changed()) verify_drawn_pictures(d->draw_list());
    if (after_frame_) after_frame_();
}

void HeadlessRunner::frames(int n) {
    for (int i = 0; i < n && !world_.quit_requested(); ++i) step_one(next_step());
}

void HeadlessRunner::advance(double seconds) {
    // Carry the remainder so that many small advances add up exactly.
    owed_ += seconds;
    while (owed_ > frame_step_ * 0.5 && !world_.quit_requested()) {
        const float dt = std::max(frame_step_, std::min(next_step(), static_cast<float>(owed_)));
        step_one(dt);
        owed_ -= dt;
    }
}

}  // namespace lk
