// Making tweens and sequences of nodes, and the per-world system.
#include <cmath>
#include <memory>
#include <string>

#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_math.h"

namespace lk {

using tween_math::finite;

namespace {

// Gate that the node-based makers and tween_float pass through before touching the pool. A null
// result has already been logged here, so callers just return an empty handle, whose `system` of 0
// means none. `what` only words the warning.
TweenSystem* system_for(const Node& node, const char* what) {
    if (node.destroyed()) {
        log_warning(std::string("tween: ") + what + " of a destroyed node '" + node.name() + "' ignored");
        return nullptr;
    }
    // A node may have no world, so the pointer is tested before it is dereferenced for the lookup.
    // Both a missing world and a world without a tween system end in the same warning.
    World* w = node.world();
    TweenSystem* s = w ? TweenSystem::of(*w) : nullptr;
    if (!s) log_warning(std::string("tween: ") + what + " of '" + node.name() + "' ignored: no tween system");
    return s;
}

// Works on the caller's variable in place: -0.5 or infinity becomes 0 and the call still succeeds,
// so the tween is made and lands on its end value at once. Only NaN makes it return false.
bool checked_duration(float& duration, const char* what) {
    // NaN has to be caught first: `duration < 0` is false for it and isinf does not match it, so
    // it would otherwise pass as a usable duration.
    if (std::isnan(duration)) {
        log_warning(std::string("tween: ") + what + " with a duration that is not a number ignored");
        return false;
    }
    if (duration < 0 || std::isinf(duration)) {
        log_warning(std::string("tween: ") + what + " duration " + std::to_string(duration) + " taken as 0");
        duration = 0;
    }
    return true;
}

// Shared path of the node tweens. `mask` has one bit per axis, 1 for x, 2 for y and 4 for z, so 7
// drives all three.
Tween make(TweenSystem::Kind kind, Node& node, Vec3 to, std::uint8_t mask, float duration, const char* what) {
    TweenSystem* s = system_for(node, what);
    // The order matters: without a system the duration is not looked at, so a bad call logs one
    // warning. The clamped duration is the local copy that goes on to create().
    if (!s || !checked_duration(duration, what)) return {};
    // All three axes are tested whatever the mask, so single-axis callers must fill the unused
    // ones with finite numbers; they pass 0.
    if (!finite(to)) {
        log_warning(std::string("tween: ") + what + " of '" + node.name() +
                    "' to a value that is not a number ignored");
        return {};
    }
    return Tween(s->create(kind, &node, to, mask, duration));
}

}  // namespace

Tween tween_local_position(Node& node, Vec3 to, float duration) {
    return make(TweenSystem::Kind::local_position, node, to, 7, duration, "local position");
}
Tween tween_local_x(Node& node, float x, float duration) {
    return make(TweenSystem::Kind::local_position, node, {x, 0, 0}, 1, duration, "local x");
}
Tween tween_local_y(Node& node, float y, float duration) {
    return make(TweenSystem::Kind::local_position, node, {0, y, 0}, 2, duration, "local y");
}
Tween tween_position(Node& node, Vec3 to, float duration) {
    return make(TweenSystem::Kind::position, node, to, 7, duration, "position");
}
Tween tween_x(Node& node, float x, float duration) {
    return make(TweenSystem::Kind::position, node, {x, 0, 0}, 1, duration, "x");
}
Tween tween_y(Node& node, float y, float duration) {
    return make(TweenSystem::Kind::position, node, {0, y, 0}, 2, duration, "y");
}
Tween tween_local_scale(Node& node, Vec3 to, float duration) {
    return make(TweenSystem::Kind::local_scale, node, to, 7, duration, "scale");
}
Tween tween_local_scale(Node& node, float uniform, float duration) {
    // z is scaled too: 0.8 gives {0.8, 0.8, 0.8}. Use the Vec3 form to keep z at 1.
    return make(TweenSystem::Kind::local_scale, node, {uniform, uniform, uniform}, 7, duration, "scale");
}
Tween tween_local_rotation(Node& node, Vec3 to_degrees, float duration) {
    return make(TweenSystem::Kind::local_rotation, node, to_degrees, 7, duration, "rotation");
}
Tween tween_local_rotation(Node& node, float z_degrees, float duration) {
    return make(TweenSystem::Kind::local_rotation, node, {0, 0, z_degrees}, 4, duration, "rotation");
}

Tween tween_float(Component& target, float from, float to, float duration, std::function<void(float)> apply) {
    // Tested apart from the node, since a component can be destroyed while its node lives on;
    // system_for then checks the node itself.
    if (target.destroyed()) {
        log_warning("tween: value tween of a destroyed component ignored");
        return {};
    }
    TweenSystem* s = system_for(target.node(), "value tween");
    if (!s || !checked_duration(duration, "value tween")) return {};
    // `from` is checked as well because the caller supplies it, whereas node tweens read their
    // start from the node.
    if (!std::isfinite(from) || !std::isfinite(to)) {
        log_warning("tween: value tween of '" + target.node().name() + "' with a value that is not a number ignored");
        return {};
    }
    return Tween(s->create_value(target, from, to, duration, std::move(apply)));
}

Tween shake_position(Node& node, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                     bool fade_out) {
    TweenSystem* s = system_for(node, "shake");
    if (!s || !checked_duration(duration, "shake")) return {};
    // Only finiteness is checked here; `vibrato` and the range of `randomness` are handed on as
    // given.
    if (!finite(strength) || !std::isfinite(randomness)) {
        log_warning("tween: shake of '" + node.name() + "' with a strength that is not a number ignored");
        return {};
    }
    return Tween(s->create_shake(node, duration, strength, vibrato, randomness, snapping, fade_out));
}

Sequence make_sequence(World& world) {
    TweenSystem* s = TweenSystem::of(world);
    if (!s) {
        log_warning("tween: sequence ignored: no tween system");
        return {};
    }
    return Sequence(s->create_sequence());
}

Sequence make_sequence(Component& owner) {
    World* w = owner.world();
    if (!w || owner.destroyed()) {
        log_warning("tween: sequence of a component that is not in a world ignored");
        return {};
    }
    Sequence s = make_sequence(*w);
    // The link is stored on the pooled record, not in the handle, so the returned copy carries it.
    // If no system was found, `s` is empty and this call is ignored.
    s.link(owner);
    return s;
}

void install_tweens(World& world) {
    // Makes a repeated install harmless: a second system would replace the service while the first
    // one's step stayed registered.
    if (TweenSystem::of(world)) return;
    auto system = std::make_shared<TweenSystem>(world);
    TweenSystem* raw = system.get();
    // The service holds the shared ownership once `system` goes out of scope, so it must stay set
    // for as long as the callbacks below, which use `raw`, can run.
    world.set_service<TweenSystem>(system);
    // A raw pointer keeps the system's std::function free of allocation when
    // the world copies it each frame; the world owns both.
    world.add_system(
        SystemPhase::after_update, [raw](World&, float dt) { raw->step(dt); }, [raw] { return raw->next_due(); });
}

// Unlike the makers, a node without a world or tween system is no cause for a warning: nothing can
// be running on it, so the count is 0.
int kill_tweens(Node& node, bool complete) {
    World* w = node.world();
    TweenSystem* s = w ? TweenSystem::of(*w) : nullptr;
    return s ? s->kill_target(node, complete) : 0;
}

bool is_tweening(const Node& node) {
    World* w = node.world();
    TweenSystem* s = w ? TweenSystem::of(*w) : nullptr;
    return s && s->target_tweening(node);
}

}  // namespace lk
