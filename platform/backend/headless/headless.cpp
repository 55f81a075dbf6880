#include "platform/backend/headless/headless.h"

#include <algorithm>
#include <chrono>

#include "platform/backend/headless/headless_device_services.h"
#include "platform/backend/headless/headless_services.h"
#include "platform/base/log.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/drawn_pictures.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/http.h"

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

void HeadlessRunner::wait_for_http() {
    HttpClient* http = world_.service<HttpClient>();
    if (!http || (http->pending() == 0 && http->pictures_pending() == 0)) return;
    // A transfer ends by the client's own timeouts; the wait is held to the
    // longest of them in case one never does.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(http->options().total_timeout_seconds));
    if (services_->http && http == services_->http.get() && !services_->http->wait_for_transfers(deadline))
        log_warning("headless: HTTP requests still in flight after the wait for them");
    if (!http->wait_for_decodes(deadline)) log_warning("headless: pictures still decoding after the wait for them");
}

void HeadlessRunner::step_one(float dt) {
    // The virtual clock stands still while a request or a picture decode is
    // under way, so that what a feed brings arrives in the same frame
    // however long the network takes.
    wait_for_http();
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
