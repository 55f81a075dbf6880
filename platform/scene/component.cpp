/*
 * Drives a component through its lifecycle and hands its timed work to the world's scheduler. Each
 * step is guarded by flags set before the matching hook runs, so a hook that re-enters the
 * lifecycle finds the new state and a repeated call does nothing. Becoming live enters the
 * component in the world's live list and queues its start; becoming dead takes it out again. Named
 * calls are looked up in the class's method table, then either run at once or are scheduled with
 * the world's current time and frame.
 */
#include "platform/scene/component.h"

#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace lk {

Component* component_named(const Node& node, std::string_view type_name) {
    for (const auto& c : node.components())
        if (!c->destroyed() && c->type_name() == type_name) return c.get();
    return nullptr;
}

const std::string& Component::type_name() const { return component_class().name; }

void Component::check_scene(SceneFindings& findings) const {
    std::vector<std::string> warnings;
    check_authoring(warnings);
    for (std::string& w : warnings) findings.warning("", std::move(w));
}

// The switch is stored even when there is no node or the node is inactive, where enabling runs no
// hooks. Awake comes before become_live, so on_enable can rely on it.
void Component::set_enabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!node_ || destroyed_) return;
    if (enabled_ && node_->active_in_hierarchy()) {
        run_awake();
        become_live();
    } else if (!enabled_) {
        become_dead();
    }
    if (World* w = world()) w->mark_visible_change();
}

void Component::run_awake() {
    if (awoken_ || destroyed_) return;
    awoken_ = true;
    awake();
}

void Component::become_live() {
    if (live_ || destroyed_) return;
    live_ = true;
    World* w = world();
    if (w) {
        live_since_ = w->tick_activation_clock();
        w->add_live(*this);
    }
    on_enable();
    // on_enable may have disabled or destroyed this component, so live_ is tested again before a
    // start is queued.
    if (w && live_ && !started_) w->queue_start(*this);
}

// Scheduled calls are left alone here, which is how they outlast a deactivation.
void Component::become_dead() {
    if (!live_) return;
    live_ = false;
    if (World* w = world()) w->remove_live(*this);
    on_disable();
}

// A start that comes up while the component is not live is dropped with started_ still false, so
// the next become_live queues it again.
void Component::run_start() {
    if (started_ || !live_ || destroyed_) return;
    started_ = true;
    start();
}

// on_disable runs before destroyed_ is set, and cancel_all follows it, so calls scheduled by
// on_disable are dropped too. Once the flag is set, invoke, after and start_routine return early,
// so on_destroy cannot schedule through them. A component that never awoke gets no on_destroy.
void Component::run_destroy() {
    if (destroyed_) return;
    become_dead();
    destroyed_ = true;
    if (World* w = world()) w->scheduler().cancel_all(*this);
    if (awoken_) on_destroy();
}

void Component::invoke(std::string_view method, double delay) {
    World* w = world();
    if (!w || destroyed_) return;
    const MethodInfo* m = component_class().method(method);
    if (!m) {
        log_error("invoke: " + type_name() + " has no method '" + std::string(method) + "'");
        return;
    }
    if (!m->call) {
        log_error("invoke: " + type_name() + "." + std::string(method) + " takes a node");
        return;
    }
    // The scheduled lambda holds a bare `this`; run_destroy's cancel_all is what drops it when the
    // component ends.
    auto call = m->call;
    w->scheduler().schedule(
        *this, std::string(method), [this, call] { call(*this); }, delay, -1, w->time(), w->frame());
}

void Component::invoke_repeating(std::string_view method, double delay, double interval) {
    World* w = world();
    if (!w || destroyed_) return;
    const MethodInfo* m = component_class().method(method);
    if (!m) {
        log_error("invoke_repeating: " + type_name() + " has no method '" + std::string(method) + "'");
        return;
    }
    if (!m->call) {
        log_error("invoke_repeating: " + type_name() + "." + std::string(method) + " takes a node");
        return;
    }
    auto call = m->call;
    // A negative interval is raised to 0, because invoke passes -1 in this place for a single
    // call: -0.5 becomes 0, while 2 stays 2.
    w->scheduler().schedule(
        *this, std::string(method), [this, call] { call(*this); }, delay, interval < 0 ? 0 : interval, w->time(),
        w->frame());
}

void Component::cancel_invoke(std::string_view method) {
    if (World* w = world()) w->scheduler().cancel(*this, method);
}

void Component::cancel_invoke() {
    World* w = world();
    if (!w) return;
    // Routines are not delayed calls: keep them.
    w->scheduler().cancel_calls(*this);
}

bool Component::is_invoking(std::string_view method) const {
    World* w = world();
    return w && w->scheduler().pending(*this, method);
}

void Component::after(double delay, std::function<void()> fn) {
    World* w = world();
    if (!w || destroyed_) return;
    w->scheduler().schedule(*this, std::string(), std::move(fn), delay, -1, w->time(), w->frame());
}

void Component::start_routine(Routine routine) {
    World* w = world();
    if (!w || destroyed_) return;
    w->scheduler().start_routine(*this, std::move(routine), w->time(), w->frame());
}

bool Component::call_method(std::string_view method) {
    const MethodInfo* m = component_class().method(method);
    if (!m) {
        log_error(type_name() + " has no method '" + std::string(method) + "'");
        return false;
    }
    if (!m->call) {
        log_error(type_name() + "." + std::string(method) + " takes a node");
        return false;
    }
    m->call(*this);
    return true;
}

bool Component::call_method(std::string_view method, Node& argument) {
    const MethodInfo* m = component_class().method(method);
    if (!m) {
        log_error(type_name() + " has no method '" + std::string(method) + "'");
        return false;
    }
    if (!m->call_with_node) {
        log_error(type_name() + "." + std::string(method) + " takes no argument");
        return false;
    }
    m->call_with_node(*this, argument);
    return true;
}

void Component::destroy() {
    if (destroyed_) return;
    // With a world, the component stays undestroyed until the queue is handled; without one, the
    // teardown runs before this returns.
    if (World* w = world()) w->queue_destroy(*this);
    else run_destroy();
}

}  // namespace lk
