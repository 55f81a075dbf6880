/*
 * Runs a scene frame by frame: it advances the clock, calls systems and component updates, then
 * plays the timed work and removes what was destroyed. Nodes, components and systems put requests
 * into queues and lists held by the world, and step() drains these at fixed points. Starts,
 * destructions and live-list removals are deferred so that callbacks can change the scene during a
 * pass. An exception derived from std::exception that leaves a system, start or update is logged,
 * and the frame goes on.
 */
#include "platform/scene/world.h"

#include <algorithm>
#include <limits>

#include "platform/base/log.h"
#include "platform/scene/component.h"

namespace lk {

World::World() { set_root(std::make_shared<Node>("Scene")); }

// The tree is torn down in the body because members are destroyed only after it, so the scheduler,
// services and lists still exist for code that the teardown runs.
World::~World() {
    if (root_) root_->destroy_immediate();
    graveyard_.clear();
}

// `root` must not be null. The new tree gets its world before its active state is worked out, so
// components activated by that can reach the world.
void World::set_root(std::shared_ptr<Node> root) {
    if (root_) root_->destroy_immediate();
    root_ = std::move(root);
    root_->parent_ = nullptr;
    root_->set_world(this);
    root_->update_active_in_hierarchy();
    visible_change_ = true;
}

int World::add_system(SystemPhase phase, std::function<void(World&, float)> fn, std::function<double()> next_due) {
    systems_.push_back({next_system_id_, phase,
                        std::make_shared<const std::function<void(World&, float)>>(std::move(fn)),
                        std::move(next_due)});
    return next_system_id_++;
}

double World::next_systems_due() const {
    double best = std::numeric_limits<double>::infinity();
    for (const System& s : systems_)
        if (s.next_due) best = std::min(best, s.next_due());
    return best;
}

void World::remove_system(int id) {
    systems_.erase(std::remove_if(systems_.begin(), systems_.end(), [id](const System& s) { return s.id == id; }),
                   systems_.end());
}

void World::run_systems(SystemPhase phase, float dt) {
    // Indexed, with the size read again each turn, because a system may grow the vector and move
    // its elements. One added for this phase runs in the same pass.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase != phase) continue;
        const auto fn = systems_[i].fn;  // a system may add or remove systems
        try {
            (*fn)(*this, dt);
        } catch (const std::exception& e) {
            log_error(std::string("engine system failed: ") + e.what());
        }
    }
}

void World::queue_start(Component& c) {
    if (c.start_queued_) return;
    c.start_queued_ = true;
    pending_start_.push_back(c.weak_from_this());
}

void World::run_pending_starts() {
    // Components activated inside a start get theirs in the same pass.
    while (!pending_start_.empty()) {
        auto batch = std::move(pending_start_);
        pending_start_.clear();
        for (auto& w : batch) {
            auto c = w.lock();
            if (!c) continue;
            // Cleared before the start runs, so the component can be queued again from then on.
            c->start_queued_ = false;
            try {
                c->run_start();
            } catch (const std::exception& e) {
                log_error(c->type_name() + ".start failed: " + e.what());
            }
        }
    }
}

void World::add_live(Component& c) {
    if (c.in_update_list_) return;
    c.in_update_list_ = true;
    c.live_index_ = live_.size();
    live_.push_back(&c);
}

void World::remove_live(Component& c) {
    if (!c.in_update_list_) return;
    c.in_update_list_ = false;
    // Leave a hole; the list is compacted after the update pass.
    if (c.live_index_ < live_.size() && live_[c.live_index_] == &c) {
        live_[c.live_index_] = nullptr;
        ++live_holes_;
    }
}

std::size_t World::live_component_count() const { return live_.size() - live_holes_; }

void World::queue_destroy(Node& n) { destroy_nodes_.push_back(n.weak_from_this()); }
void World::queue_destroy(Component& c) { destroy_components_.push_back(c.weak_from_this()); }
// The delay counts from time_ at the call: 0.5 asked for at 2.2 is due at 2.7, and the node goes
// at the end of the first frame to reach that.
void World::queue_destroy_after(Node& n, double delay) {
    timed_destroys_.push_back({n.weak_from_this(), time_ + delay});
}

void World::flush_destroyed() {
    for (std::size_t i = 0; i < timed_destroys_.size();) {
        if (timed_destroys_[i].due <= time_ + 1e-9) {
            if (auto n = timed_destroys_[i].node.lock()) n->destroy();
            timed_destroys_.erase(timed_destroys_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Repeats until both queues are empty, since teardown code may queue further destructions.
    // Each batch is moved out first, so those additions don't disturb the loop over it.
    while (!destroy_nodes_.empty() || !destroy_components_.empty()) {
        auto nodes = std::move(destroy_nodes_);
        destroy_nodes_.clear();
        for (auto& w : nodes)
            if (auto n = w.lock()) n->destroy_immediate();
        auto comps = std::move(destroy_components_);
        destroy_components_.clear();
        for (auto& w : comps) {
            // This shared pointer keeps the component alive while it is erased from its owner's
            // list.
            auto c = w.lock();
            if (!c || !c->node_) continue;
            Node* owner = c->node_;
            c->run_destroy();
            auto& list = owner->components_;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
            visible_change_ = true;
        }
    }
    graveyard_.clear();
}

void World::run_timed(double from, double to) {
    // Something due at the current time (a tween of no length ending, calls
    // its callback made) takes a sub-step of no length; a few in a row at
    // most, so a chain of them cannot hold the frame.
    constexpr int kMaxInstantSteps = 16;
    int instant = 0;
    // step() has already set time_ to the end, so it is wound back here. From 2.0 to 2.5 with one
    // call due at 2.2, the sub-steps last 0.2 and 0.3.
    double at = from;
    for (;;) {
        time_ = at;  // the systems tell their due times from the time reached
        double next = std::min({to, scheduler_.next_due(frame_), next_systems_due()});
        if (next <= at) {
            next = at;
            // The 17th instant step goes straight to `to`, which ends the loop.
            if (++instant > kMaxInstantSteps) next = to;
        }
        time_ = next;
        run_systems(SystemPhase::after_update, static_cast<float>(next - at));
        scheduler_.run(next, frame_);
        at = next;
        if (at >= to) break;
    }
    time_ = to;
}

void World::step(float dt) {
    // A step that is not a length of time (a clock read wrong) passes none.
    if (!(dt >= 0)) dt = 0;
    if (dt > kMaxStep) dt = kMaxStep;
    const double from = time_;
    ++frame_;
    delta_ = dt;
    time_ += dt;

    run_systems(SystemPhase::news, dt);
    run_systems(SystemPhase::input, dt);
    run_pending_starts();

    // The count is fixed first, so components that go live during updates get their first update
    // next frame.
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!c || !c->started_ || !c->live_) continue;
        try {
            c->update(dt);
        } catch (const std::exception& e) {
            log_error(c->type_name() + ".update failed: " + e.what());
        }
    }
    // Compacting moves elements, so it waits until the update loop is over, and each live_index_
    // is renumbered for remove_live.
    if (live_holes_ > 0) {
        live_.erase(std::remove(live_.begin(), live_.end(), nullptr), live_.end());
        for (std::size_t i = 0; i < live_.size(); ++i) live_[i]->live_index_ = i;
        live_holes_ = 0;
    }

    run_timed(from, time_);
    run_pending_starts();
    flush_destroyed();
    run_systems(SystemPhase::end_of_frame, dt);
}

}  // namespace lk
