// The running scene: its root node, clock, scheduler, services and the frame.
//
// One frame (step of dt seconds, from time t to t + dt):
//   1. news and input systems (service answers, pointer events, trigger contacts)
//   2. pending starts, then update of every live component (time() reads t + dt)
//   3. the timed part, in sub-steps that end at each due time inside the
//      step: the after-update systems (tweens, animations, particles) are
//      stepped up to it, then the delayed calls and routines due at it run.
//      So what falls due inside one frame happens in the order of its due
//      time, and a long frame plays out as the short ones it stands for.
//   4. pending starts of components activated during this frame
//   5. end of frame: deferred destruction, then late systems (draw list)
// docs/architecture.md ("Time inside a frame") states the guarantee and the cap.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/base/platform_kind.h"
#include "platform/base/random.h"
#include "platform/base/settings.h"
#include "platform/base/stop_signal.h"
#include "platform/scene/node.h"
#include "platform/scene/scheduler.h"

namespace lk {

class Component;

// A frame runs its systems in this order: what came from outside the program
// since the last frame (service answers, page messages, HTTP transfers), so
// that the player's input of the frame meets it; then input; then, after
// the components' updates, after_update and end_of_frame.
enum class SystemPhase { news, input, after_update, end_of_frame };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The scene root. A new world has an empty root named "Scene".
    Node& root() { return *root_; }
    // Replaces the scene: destroys the old tree, then activates the new one
    // (awake and on_enable of every active component, in tree order).
    void set_root(std::shared_ptr<Node> root);

    double time() const { return time_; }
    std::uint64_t frame() const { return frame_; }
    float delta_time() const { return delta_; }

    // Longest step a frame takes: a longer dt (a machine that slept, a tab
    // that was hidden) counts as this much, so the game stands still for the
    // rest instead of replaying it; nothing due is lost, only later.
    static constexpr float kMaxStep = 0.5f;

    // Runs one frame of `dt` seconds (at most kMaxStep; none when dt is
    // negative or not a number).
    void step(float dt);

    Scheduler& scheduler() { return scheduler_; }
    Random& random() { return random_; }
    Settings& settings() { return settings_; }
    PlatformKind platform() const { return platform_; }
    void set_platform(PlatformKind p) { platform_ = p; }
    // Asset folder of the loaded scene (pictures and sounds resolve there).
    const std::string& scene_folder() const { return scene_folder_; }
    void set_scene_folder(std::string f) { scene_folder_ = std::move(f); }

    // Engine parts register per-frame work here. An after-update system that
    // holds timed events (a tween's end) gives `next_due`: the time of its
    // earliest one, infinity when none; the frame ends a sub-step there.
    int add_system(SystemPhase phase, std::function<void(World&, float)> fn,
                   std::function<double()> next_due = nullptr);
    void remove_system(int id);

    // Services (audio, HTTP, ads, ...) by interface type; null when absent.
    template <class S>
    S* service() const {
        auto it = services_.find(std::type_index(typeid(S)));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
    }
    template <class S>
    void set_service(std::shared_ptr<S> s) {
        services_[std::type_index(typeid(S))] = std::shared_ptr<void>(s, s.get());
    }

    // Something visible changed since the last clear (backends skip a redraw otherwise).
    bool visible_change() const { return visible_change_; }
    void mark_visible_change() { visible_change_ = true; }
    void clear_visible_change() { visible_change_ = false; }

    // Asked to quit (by the game or the window).
    // Asked for by the game, the window or a stop signal (SIGINT, SIGTERM).
    bool quit_requested() const { return quit_requested_ || stop_signal() != 0; }
    void request_quit() { quit_requested_ = true; }

    // Counts activations of components: each one that becomes live takes the
    // next value, so comparing with a value read earlier tells whether an
    // event (a pointer press) came before or after that activation, even
    // within one frame.
    std::uint64_t activation_clock() const { return activation_clock_; }
    std::uint64_t tick_activation_clock() { return ++activation_clock_; }

    // Lifecycle bookkeeping, called by Node and Component.
    void queue_start(Component& c);
    void add_live(Component& c);
    void remove_live(Component& c);
    void queue_destroy(Node& n);
    void queue_destroy(Component& c);
    void queue_destroy_after(Node& n, double delay);
    // Holds a destroyed node's memory until the frame ends, so code still
    // running on it (a component destroying its own node) stays valid.
    void keep_until_end_of_frame(std::shared_ptr<Node> n) { graveyard_.push_back(std::move(n)); }
    void run_pending_starts();

    std::size_t live_component_count() const;

private:
    void flush_destroyed();
    void run_systems(SystemPhase phase, float dt);
    // The timed part of a frame, from `from` to `to`.
    void run_timed(double from, double to);
    double next_systems_due() const;

    std::shared_ptr<Node> root_;
    double time_ = 0;
    std::uint64_t frame_ = 0;
    float delta_ = 0;
    Scheduler scheduler_;
    Random random_;
    Settings settings_;
    PlatformKind platform_ = PlatformKind::desktop;
    std::string scene_folder_ = ".";
    bool visible_change_ = true;
    bool quit_requested_ = false;
    std::uint64_t activation_clock_ = 0;

    std::vector<std::weak_ptr<Component>> pending_start_;
    std::vector<Component*> live_;
    std::size_t live_holes_ = 0;
    std::vector<std::weak_ptr<Node>> destroy_nodes_;
    std::vector<std::weak_ptr<Component>> destroy_components_;
    struct TimedDestroy {
        std::weak_ptr<Node> node;
        double due;
    };
    std::vector<TimedDestroy> timed_destroys_;
    std::vector<std::shared_ptr<Node>> graveyard_;

    struct System {
        int id;
        SystemPhase phase;
        // Shared, so a system that adds or removes systems keeps itself alive
        // without a copy of the function every frame.
        std::shared_ptr<const std::function<void(World&, float)>> fn;
        std::function<double()> next_due;
    };
    std::vector<System> systems_;
    int next_system_id_ = 1;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace lk
