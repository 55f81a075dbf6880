/*
 * Moves node positions, scales, rotations and plain float values over time, alone or arranged in
 * sequences. Once per frame step gives the frame time to each top-level record; advance turns it
 * into a position in time, render resolves delay and loops, and write puts the eased value on the
 * node, with render_span recursing into the children of a sequence. Handles name a record by
 * system serial, index and generation, so a handle to a killed tween finds nothing. While busy_ is
 * above zero killed records are only marked, and drain frees them once the outermost pass ends.
 * Items must be added to a sequence before it starts.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

// Slack for comparing times. Elapsed time is a sum of float frame times, so a tween that lands a
// hair short of its end counts as having reached it instead of waiting for one more frame.
constexpr double kEps = 1e-7;
constexpr float kPi = 3.14159265358979f;

// Ties the serial stored in handles to a living system, so a handle never has to hold a pointer
// that could dangle.
struct SystemEntry {
    std::uint32_t serial;
    TweenSystem* system;
};

// A function-local static, built on first use, so it does not depend on the initialization order
// of other globals.
std::vector<SystemEntry>& systems() {
    static std::vector<SystemEntry> list;
    return list;
}

// Starts at 1 because by_serial takes 0 to mean no system.
std::uint32_t next_serial = 1;

// Each branch shifts t to the middle of its arc, so the added constant is the lowest point of that
// bounce: 0.75, then 0.9375, then 0.984375.
float bounce_out(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Bits 1, 2 and 4 of the mask select x, y and z. With mask 2, current (5, 6, 7) and v (0, 9, 0)
// give (5, 9, 7), which is how a tween of y alone leaves the other axes as they were.
Vec3 merge(Vec3 current, Vec3 v, std::uint8_t mask) {
    if (mask & 1) current.x = v.x;
    if (mask & 2) current.y = v.y;
    if (mask & 4) current.z = v.z;
    return current;
}

// Signed turn in (-180, 180] from `from` to `to`.
float shortest_turn(float from, float to) {
    // From 350 to 10 the difference -340 wraps to 20. From 10 to 350 it is 340, which becomes -20,
    // so the turn goes the short way in both cases.
    float d = normalize_degrees(to - from);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// Scrambles the bits without keeping any state. Equal input must give equal output, because
// shake_offset computes the same waypoint again on each frame that needs it.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Uniform in [-1, 1] from the top 24 bits.
float signed_unit(std::uint64_t bits) { return static_cast<float>(bits >> 40) / 8388607.5f - 1.0f; }

// Splits the time since the delay into a loop index and a time within that loop. With d = 2, three
// yoyo loops and body = 2.5, iter is 1 and the time within it is 0.5, which yoyo mirrors to 1.5. A
// negative loop count means endless.
void locate(double body, double d, int loops, LoopType type, long long& iter, double& local) {
    if (d <= 0) {
        iter = 0;
        local = 0;
        return;
    }
    // With a single loop there is nothing to mirror, so the time is only clamped to 0..d.
    if (loops == 1) {
        iter = 0;
        local = body >= d - kEps ? d : (body < 0 ? 0 : body);
        return;
    }
    // The end belongs to the last loop. With d = 2 and three loops, body = 6 gives iter 2 at local
    // 2; the division below would give iter 3 at local 0 and throw the target back to its start.
    if (loops > 0 && body >= d * loops - kEps) {
        iter = loops - 1;
        local = d;
    } else {
        iter = static_cast<long long>(std::floor(body / d));
        local = body - static_cast<double>(iter) * d;
        // Guards against rounding in the subtraction above pushing the time slightly outside the
        // loop.
        if (local < 0) local = 0;
        if (local > d) local = d;
    }
    // Odd yoyo loops run backward, so an even number of loops ends at the start value.
    if (type == LoopType::yoyo && (iter % 2) == 1) local = d - local;
}

}  // namespace

// Takes the fraction of the current loop, which write passes in. Shakes use the result as progress
// along their waypoints, other kinds as the share of the way from start to end.
float ease_value(Ease ease, float t) {
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1, c4 = 2 * kPi / 3;
    switch (ease) {
        case Ease::linear: return t;
        case Ease::in_quad: return t * t;
        case Ease::out_quad: return t * (2 - t);
        case Ease::in_out_quad: return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Ease::in_cubic: return t * t * t;
        case Ease::out_cubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::in_out_cubic: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = -2 * t + 2;
            return 1 - u * u * u / 2;
        }
        case Ease::in_sine: return 1 - std::cos(t * kPi / 2);
        case Ease::out_sine: return std::sin(t * kPi / 2);
        case Ease::in_out_sine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::in_back: return c3 * t * t * t - c1 * t * t;
        case Ease::out_back: {
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::in_out_back: {
            if (t < 0.5f) return (2 * t) * (2 * t) * ((c2 + 1) * 2 * t - c2) / 2;
            const float u = 2 * t - 2;
            return (u * u * ((c2 + 1) * u + c2) + 2) / 2;
        }
        // The sine's phase is chosen to fit the ends: near t = 1 it is sin(-pi/2) = -1 and the
        // power is 1, so the value arrives at 1 without a jump.
        case Ease::in_elastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * c4);
        // Near t = 0 the power is 1 and the sine is -1, which gives 0. The curve first crosses 1
        // at t = 0.075, where the sine is zero, and then swings around 1 with shrinking amplitude.
        case Ease::out_elastic: return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * c4) + 1;
        case Ease::out_bounce: return bounce_out(t);
    }
    // Reached only by an Ease value without a case above, which then behaves as linear.
    return t;
}

// ---------------------------------------------------------------------------
// TweenSystem

TweenSystem::TweenSystem(World& world) : world_(world), serial_(next_serial++) { systems().push_back({serial_, this}); }

// Taking the system off the list makes by_serial return null for its serial, so handles that
// outlive the system simply find no record.
TweenSystem::~TweenSystem() {
    auto& list = systems();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const SystemEntry& e) { return e.system == this; }),
               list.end());
}

TweenSystem* TweenSystem::of(World& world) { return world.service<TweenSystem>(); }

TweenSystem* TweenSystem::by_serial(std::uint32_t serial) {
    if (serial == 0) return nullptr;
    for (const auto& e : systems())
        if (e.serial == serial) return e.system;
    return nullptr;
}

// The one gate from a handle to its record. The serial rejects handles of another system, and the
// generation rejects handles whose slot has been killed or reused since. A killed record that
// still waits to be freed is rejected too.
TweenSystem::Record* TweenSystem::get(TweenId id) {
    if (id.system != serial_ || id.index >= records_.size()) return nullptr;
    Record& r = records_[id.index];
    return (r.alive && !r.dead && r.generation == id.generation) ? &r : nullptr;
}

const TweenSystem::Record* TweenSystem::get(TweenId id) const { return const_cast<TweenSystem*>(this)->get(id); }

// Takes the most recently freed slot, or adds one when none is free.
std::uint32_t TweenSystem::alloc(Kind kind) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        records_.emplace_back();
        index = static_cast<std::uint32_t>(records_.size() - 1);
    }
    Record& r = records_[index];
    // Reset everything but the generation and the children's storage, which
    // is what keeps a reused slot free of allocation.
    const std::uint32_t generation = r.generation;
    // Moved out first because the assignment below would drop the vector's storage. free_record
    // has already emptied it, so only its capacity is carried over.
    std::vector<Child> children = std::move(r.children);
    r = Record{};
    // Must survive the reset, or an old handle could match the new tenant of this slot.
    r.generation = generation;
    r.children = std::move(children);
    r.alive = true;
    r.kind = kind;
    // Gives a shake even pacing from waypoint to waypoint unless set_ease changes it later.
    if (kind == Kind::shake) r.ease = Ease::linear;
    // Tells step that another pass is needed, so the new tween gets its share of this frame.
    if (in_step_) created_in_step_ = true;
    return index;
}

// Returns a record and its whole subtree to the free list. Clearing the callbacks and the target
// releases whatever they hold now, not when the slot is next used.
void TweenSystem::free_record(std::uint32_t index) {
    Record& r = records_[index];
    // A record that is already free must not enter the free list twice, or two tweens would share
    // one slot.
    if (!r.alive) return;
    for (auto& c : r.children)
        if (!c.is_callback) free_record(c.index);
    r.children.clear();
    r.apply = nullptr;
    r.on_complete = nullptr;
    r.target = NodeRef();
    r.link.reset();
    r.alive = false;
    r.dead = false;
    free_.push_back(index);
}

// Killing has two stages: the tree is marked dead and its handles go stale at once, then the
// storage is released either now or in drain. Killing a dead record does nothing.
void TweenSystem::kill_record(std::uint32_t index) {
    Record& r = records_[index];
    if (!r.alive || r.dead) return;
    // Children die with their sequence; their handles go stale at once.
    struct Mark {
        static void run(TweenSystem& s, std::uint32_t i) {
            Record& rec = s.records_[i];
            rec.dead = true;
            // Raising the generation is what invalidates handles and what root_gone looks for.
            // Zero is skipped when the counter wraps.
            if (++rec.generation == 0) rec.generation = 1;
            for (auto& c : rec.children)
                if (!c.is_callback) run(s, c.index);
        }
    };
    Mark::run(*this, index);
    // Records stay in place while callbacks may still be running on them.
    if (busy_ > 0) pending_free_.push_back(index);
    else free_record(index);
}

// Called after each decrease of busy_, but works only when the outermost pass has ended, since an
// inner one may return into code that still uses these records.
void TweenSystem::drain() {
    if (busy_ > 0) return;
    while (!pending_free_.empty()) {
        const std::uint32_t i = pending_free_.back();
        pending_free_.pop_back();
        records_[i].dead = true;
        free_record(i);
    }
}

// Total time including the delay, which counts once and not per loop: delay 1, duration 2 and 3
// loops give 7. An endless tween gets infinity, so advance never sees it reach its end.
double TweenSystem::span_of(const Record& r) const {
    if (r.duration <= 0) return r.delay;
    if (r.loops < 0) return std::numeric_limits<double>::infinity();
    return r.delay + r.duration * r.loops;
}

// Returns null when the linked component is gone, even if the node itself still exists, so the
// tween stops with whichever goes first.
Node* TweenSystem::live_target(const Record& r) const {
    if (r.has_link) {
        auto c = r.link.lock();
        if (!c || c->destroyed()) return nullptr;
    }
    return r.target.get();
}

// A sequence counts as alive only while every tween inside it still has its node and its link. One
// lost target therefore ends the whole sequence. Callback items have no target and are passed
// over.
bool TweenSystem::tree_alive(std::uint32_t index) {
    const Record& r = records_[index];
    if (r.has_link) {
        auto c = r.link.lock();
        if (!c || c->destroyed()) return false;
    }
    if (r.kind != Kind::sequence) return static_cast<bool>(r.target);
    for (const auto& c : r.children)
        if (!c.is_callback && !tree_alive(c.index)) return false;
    return true;
}

// A sequence has no target of its own here; it matches when a tween at any depth inside it moves
// the node.
bool TweenSystem::tree_targets(std::uint32_t index, const Node& node) const {
    const Record& r = records_[index];
    if (r.kind != Kind::sequence) return r.target.get() == &node;
    for (const auto& c : r.children)
        if (!c.is_callback && tree_targets(c.index, node)) return true;
    return false;
}

// Fixes start, end and delta when the tween first renders, not when it is created. A delayed or
// queued tween therefore starts from wherever the node is by then. Returns false when the node is
// gone.
bool TweenSystem::capture(Record& r, Node* n) {
    if (!n) n = r.target.get();
    if (!n) return false;
    Vec3 cur{};
    switch (r.kind) {
        case Kind::local_position:
        case Kind::shake: cur = n->local_position(); break;
        case Kind::position: cur = n->position(); break;
        case Kind::local_scale: cur = n->local_scale(); break;
        case Kind::local_rotation: cur = n->local_rotation(); break;
        case Kind::value: cur = r.from; break;
        case Kind::sequence: return true;
    }
    // A given start value replaces only the axes this tween drives; the others keep what the node
    // has.
    if (r.has_from) cur = merge(cur, r.from, r.mask);
    r.start = cur;
    r.end = r.relative ? cur + r.to : r.to;
    // On axes outside the mask this delta is meaningless, as their target is a filler 0, but write
    // discards those axes.
    r.delta = r.end - r.start;
    // An absolute rotation takes the short way: from 350 to 10 the delta is 20 and the end becomes
    // 370, so interpolation does not run back through 180. A relative rotation keeps its amount as
    // given, so 720 makes two full turns.
    if (r.kind == Kind::local_rotation) {
        r.start = {normalize_degrees(cur.x), normalize_degrees(cur.y), normalize_degrees(cur.z)};
        if (!r.relative) {
            r.delta = {shortest_turn(r.start.x, r.end.x), shortest_turn(r.start.y, r.end.y),
                       shortest_turn(r.start.z, r.end.z)};
        } else {
            r.delta = r.to;
        }
        r.end = r.start + r.delta;
    }
    r.started = true;
    return true;
}

// Splits the shake into n straight segments and interpolates within the current one. With vibrato
// 10 and duration 0.5, n is 5, and frac 0.5 gives x = 2.5, halfway between waypoints 2 and 3. At
// least two segments are needed for one waypoint to lie away from the centre.
Vec3 TweenSystem::shake_offset(const Record& r, float frac) const {
    const int n = std::max(2, static_cast<int>(std::lround(static_cast<double>(r.vibrato) * r.duration)));
    const float x = frac * static_cast<float>(n);
    const int seg = std::clamp(static_cast<int>(x), 0, n - 1);
    const float u = std::clamp(x - static_cast<float>(seg), 0.0f, 1.0f);
    // Waypoints are derived from the shake's seed, so any point of the shake
    // can be evaluated without storing them.
    auto waypoint = [&](int k) -> Vec3 {
        // The first and last waypoints are zero, so the shake begins and ends exactly at the
        // captured position.
        if (k <= 0 || k >= n) return {};
        const std::uint64_t h1 = mix(r.seed ^ (static_cast<std::uint64_t>(k) * 0x2545f4914f6cdd1dull));
        const std::uint64_t h2 = mix(h1);
        const float base = static_cast<float>(r.seed >> 40) / 16777216.0f * 360.0f;
        // Adding half a turn per waypoint throws the node to the opposite side each time;
        // randomness bends that angle by at most its own number of degrees either way.
        const float degrees = base + 180.0f * static_cast<float>(k) + signed_unit(h1) * r.randomness;
        // Fading shrinks the waypoints linearly: with n = 5, waypoint 2 has 3/5 of the strength.
        const float f = r.fade_out ? static_cast<float>(n - k) / static_cast<float>(n) : 1.0f;
        const float rad = degrees * kPi / 180.0f;
        return {std::cos(rad) * r.strength.x * f, std::sin(rad) * r.strength.y * f, signed_unit(h2) * r.strength.z * f};
    };
    const Vec3 a = waypoint(seg), b = waypoint(seg + 1);
    return a + (b - a) * u;
}

// Puts the value for a loop fraction on the target. A caller that has just looked up the node
// passes it to save a second lookup. False means the target or its link is gone, which render
// answers by killing the root.
bool TweenSystem::write(Record& r, float frac, Node* n) {
    if (!n) n = r.target.get();
    if (!n) return false;
    if (r.has_link) {
        auto c = r.link.lock();
        if (!c || c->destroyed()) return false;
    }
    const float e = ease_value(r.ease, frac);
    // Lets step report a visible change only in frames where some tween wrote something.
    wrote_ = true;
    if (r.kind == Kind::value) {
        if (r.apply) r.apply(e >= 1 ? r.end.x : r.start.x + r.delta.x * e);
        return true;
    }
    if (r.kind == Kind::shake) {
        Vec3 v = r.start + shake_offset(r, e);
        // Rounds the final position, not the offset, so a node that starts between whole units is
        // moved onto them while shaking.
        if (r.snapping) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
        n->set_local_position(v);
        return true;
    }
    const Vec3 v = e >= 1 ? r.end : r.start + r.delta * e;
    switch (r.kind) {
        case Kind::local_position:
            // Undriven axes are read from the node at this moment, not from the captured start.
            // Separate x and y tweens can thus run on one node without undoing each other.
            n->set_local_position(r.mask == 7 ? v : merge(n->local_position(), v, r.mask));
            break;
        case Kind::position: n->set_position(r.mask == 7 ? v : merge(n->position(), v, r.mask)); break;
        case Kind::local_scale: n->set_local_scale(r.mask == 7 ? v : merge(n->local_scale(), v, r.mask)); break;
        case Kind::local_rotation:
            n->set_local_rotation(r.mask == 7 ? v : merge(n->local_rotation(), v, r.mask));
            break;
        default: break;
    }
    return true;
}

// Puts the target back to its captured start; a tween that has captured nothing has nothing to
// undo.
void TweenSystem::write_start(Record& r) {
    if (r.started) write(r, 0);
}

// Repeats a zero-length tween after its start or relative setting changed. The first result must
// be undone before capturing again: a node at 3 sent to 5 and then made relative goes back to 3
// and ends at 8, where capturing from 5 would give 10.
void TweenSystem::reapply_zero(Record& r) {
    write_start(r);
    r.started = false;
    if (capture(r)) write(r, 1);
}

// A kill raises the generation, so a mismatch means the callback that just ran has killed the tree
// being rendered, and the pass must stop.
bool TweenSystem::root_gone() const {
    return current_root_ == kNone || records_[current_root_].generation != current_root_generation_;
}

// Runs a callback with busy_ raised, so records it kills are not freed underneath the caller. A
// std::exception is logged and the pass goes on; an empty function ends up here as well, since
// calling one throws std::bad_function_call.
void TweenSystem::call(std::function<void()>& slot, std::uint32_t owner_index) {
    // Moved out for the call, so the callback may replace or drop its own slot.
    std::function<void()> fn = std::move(slot);
    slot = nullptr;
    const std::uint32_t generation = records_[owner_index].generation;
    ++busy_;
    try {
        fn();
    } catch (const std::exception& e) {
        log_error(std::string("tween callback failed: ") + e.what());
    }
    --busy_;
    // Put back so that a later loop or a restart can fire it again, unless the callback killed its
    // owner or installed a replacement.
    if (records_[owner_index].generation == generation && !slot) slot = std::move(fn);
}

// Clears the fired marks through all nested sequences, so that callbacks and completions can fire
// again in the next loop.
void TweenSystem::reset_iteration(Record& r) {
    for (auto& c : r.children) {
        c.fired = false;
        if (c.is_callback) continue;
        Record& cr = records_[c.index];
        cr.complete_fired = false;
        if (cr.kind == Kind::sequence) reset_iteration(cr);
    }
}

// Places a record at time t, counted from its own beginning with the delay included. Returns false
// once the root is dead, and callers must then unwind without touching the tree further.
bool TweenSystem::render(std::uint32_t index, double t, bool backward, Node* known) {
    Record& r = records_[index];
    // Already placed here. Records not yet rendered have to hold a negative position, or their
    // first render at 0 would be skipped.
    if (t == r.position) return true;
    double body;
    if (t < r.delay) {
        // Inside the delay there is nothing to show, except when winding back a tween that had
        // started: then it must return to its start value.
        if (!r.started || !backward) return true;
        body = 0;
    } else {
        body = t - r.delay;
    }
    r.position = t;

    if (r.kind != Kind::sequence) {
        if (!r.started && !capture(r, known)) {
            // The root is killed, not just this child, because a sequence does not go on with a
            // missing part.
            kill_record(current_root_);
            return false;
        }
        long long iter;
        double local;
        locate(body, r.duration, r.loops < 0 ? -1 : std::max(r.loops, 1), r.loop_type, iter, local);
        // A tween without length is at its end as soon as it renders.
        const float frac = r.duration <= 0 ? 1.0f : static_cast<float>(local / r.duration);
        if (!write(r, frac, known)) {
            kill_record(current_root_);
            return false;
        }
        return true;
    }

    // From here on the sequence takes no more items.
    r.started = true;
    const double d = r.duration;
    long long iter;
    double local;
    locate(body, d, r.loops < 0 ? -1 : std::max(r.loops, 1), r.loop_type, iter, local);
    if (iter == r.prev_iter) {
        if (!render_span(index, r.prev_local, local, backward)) return false;
    } else if (iter > r.prev_iter) {
        // A loop boundary was crossed, so the old loop is played to its end first. That end is
        // time 0 when the old loop was a backward yoyo one, otherwise d.
        const bool was_back = r.loop_type == LoopType::yoyo && (r.prev_iter % 2) == 1;
        const double boundary = was_back ? 0 : d;
        if (!render_span(index, r.prev_local, boundary, backward)) return false;
        reset_iteration(records_[index]);
        double from = boundary;
        // With d = 2, a step from 1.5 to 2.5 renders 1.5 to 2, winds the children from 2 to 0
        // without firing anything, then renders 0 to 0.5. A yoyo loop needs no winding and goes on
        // from the boundary.
        if (records_[index].loop_type == LoopType::restart) {
            if (!render_span(index, d, 0, true)) return false;
            from = 0;
        }
        if (!render_span(index, from, local, backward)) return false;
    } else {
        // Going back to an earlier loop, as a rewind does: the children are wound to 0 and then
        // placed at the wanted time, with nothing fired on the way.
        if (!render_span(index, records_[index].prev_local, 0, true)) return false;
        reset_iteration(records_[index]);
        if (!render_span(index, 0, local, backward)) return false;
    }
    Record& after = records_[index];
    after.prev_iter = static_cast<int>(iter);
    after.prev_local = local;
    return true;
}

// Brings the children from local time a to b. Callbacks and completions fire only when time runs
// up and the pass is not a backward one, so yoyo returns and rewinds are silent.
bool TweenSystem::render_span(std::uint32_t index, double a, double b, bool backward) {
    const bool up = b >= a;
    const bool fire = up && !backward;
    const std::size_t n = records_[index].children.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Going down, later children are undone first. If one tween moves x from 0 to 5 and the
        // next from 5 to 9, the reverse order writes 5 and then 0, leaving the true start.
        Child& c = records_[index].children[up ? k : n - 1 - k];
        if (c.is_callback) {
            // The mark limits a callback to one firing per loop, even if later frames still lie
            // beyond its start.
            if (fire && !c.fired && b >= c.start - kEps) {
                c.fired = true;
                call(c.fn, index);
                if (root_gone()) return false;
            }
            continue;
        }
        const std::uint32_t ci = c.index;
        // A child whose turn has not come stays untouched, so it captures its start only when
        // reached and picks up where an earlier tween left the node.
        if (b < c.start && records_[ci].position < 0) continue;
        // Time is held within the child's span. A frame that jumps past a short child still
        // renders it at its end.
        double ct = b - c.start;
        if (ct < 0) ct = 0;
        if (ct >= c.span - kEps) ct = c.span;
        const double span = c.span;
        if (!render(ci, ct, !up || backward)) return false;
        Record& cr = records_[ci];
        // Children do not pass through finish, so their completion is reported here, once per loop
        // of the sequence.
        if (fire && ct >= span && !cr.complete_fired) {
            cr.complete_fired = true;
            if (cr.on_complete) {
                call(cr.on_complete, ci);
                if (root_gone()) return false;
            }
        }
    }
    return true;
}

// Adds frame time to one top-level tween and renders it. Paused and completed tweens are left
// alone, and one that has lost its target is killed without its completion callback.
void TweenSystem::advance(std::uint32_t index, float dt) {
    Record& r = records_[index];
    if (!r.playing || r.completed) return;
    // A lone tween runs no callback before it writes, so the node found alive
    // here is still alive when written; a sequence re-checks each write.
    Node* known = nullptr;
    if (r.kind == Kind::sequence ? !tree_alive(index) : !(known = live_target(r))) {
        kill_record(index);
        return;
    }
    const std::uint32_t generation = r.generation;
    r.elapsed += dt;
    const double full = span_of(r);
    // Snaps to the exact end, so the last render is not a fraction short.
    const double t = r.elapsed >= full - kEps ? full : r.elapsed;
    // Saved and restored because a callback may complete or rewind another tween, which renders in
    // the middle of this pass.
    const std::uint32_t saved_root = current_root_, saved_generation = current_root_generation_;
    current_root_ = index;
    current_root_generation_ = generation;
    r.rendering = true;
    const bool ok = render(index, t, false, known);
    records_[index].rendering = false;
    current_root_ = saved_root;
    current_root_generation_ = saved_generation;
    // A changed generation means the tween was killed during its own render, so it must not be
    // finished as well.
    if (!ok || records_[index].generation != generation) return;
    if (t >= full) finish(index);
}

// Marks the tween complete before its callback runs, so that the callback can restart it: a
// restart clears the mark, and the check below then spares the record. Otherwise it is killed
// unless it is to be kept.
void TweenSystem::finish(std::uint32_t index) {
    Record& r = records_[index];
    const std::uint32_t generation = r.generation;
    r.completed = true;
    r.playing = false;
    if (!r.complete_fired) {
        r.complete_fired = true;
        if (r.on_complete) call(r.on_complete, index);
    }
    Record& after = records_[index];
    if (after.generation != generation) return;
    if (after.completed && !after.keep) kill_record(index);
}

// Jumps to the end and finishes, firing the callbacks passed on the way. This works on a paused
// tween too. A tween whose target is gone is killed instead.
void TweenSystem::complete_now(std::uint32_t index) {
    Record& r = records_[index];
    if (r.completed) return;
    ++busy_;
    if (!tree_alive(index)) {
        kill_record(index);
    } else {
        if (r.loops < 0) {
            // An endless tween ends with the loop it is in.
            long long iter = 0;
            if (r.duration > 0)
                iter = static_cast<long long>(std::floor(std::max(0.0, r.elapsed - r.delay) / r.duration));
            // With duration 2, no delay and 5 elapsed, iter is 2, so the loop count becomes 3 and
            // the end lies at 6.
            r.loops = static_cast<int>(std::min<long long>(iter + 1, std::numeric_limits<int>::max()));
        }
        const std::uint32_t generation = r.generation;
        const double full = span_of(r);
        r.elapsed = full;
        r.playing = true;
        const std::uint32_t saved_root = current_root_, saved_generation = current_root_generation_;
        current_root_ = index;
        current_root_generation_ = generation;
        r.rendering = true;
        const bool ok = render(index, full, false);
        records_[index].rendering = false;
        current_root_ = saved_root;
        current_root_generation_ = saved_generation;
        if (ok && records_[index].generation == generation) finish(index);
    }
    --busy_;
    drain();
}

// Winds the target back to its start value without firing callbacks, then clears the progress. The
// captured start is kept, so a replay begins from the first start and not from where the node is
// now. If a target is gone the winding is skipped.
void TweenSystem::rewind_record(std::uint32_t index) {
    Record& r = records_[index];
    ++busy_;
    if (tree_alive(index)) {
        const std::uint32_t saved_root = current_root_, saved_generation = current_root_generation_;
        current_root_ = index;
        current_root_generation_ = r.generation;
        r.rendering = true;
        if (r.started) render(index, 0, true);
        records_[index].rendering = false;
        current_root_ = saved_root;
        current_root_generation_ = saved_generation;
    }
    // Read again because the render may have killed the tween.
    Record& after = records_[index];
    if (after.alive && !after.dead) {
        after.elapsed = 0;
        after.completed = false;
        after.complete_fired = false;
        reset_iteration(after);
    }
    --busy_;
    drain();
}

// The per-frame entry point. Roots advance in slot order; with busy_ raised, a callback may kill
// any tween while the loops below are still walking the records.
void TweenSystem::step(float dt) {
    // The negated comparison refuses NaN together with negative times.
    if (!(dt >= 0) || !std::isfinite(dt)) {
        log_warning("tween: frame time " + std::to_string(dt) + " ignored");
        return;
    }
    // Stamped on each record it advances, so the repeated passes below do not give a tween the
    // same frame twice.
    ++step_serial_;
    ++busy_;
    in_step_ = true;
    wrote_ = false;
    // Tweens made by callbacks during this pass get this frame's time too;
    // a few passes at most, so endless chains of instant tweens cannot hang a frame.
    for (int pass = 0; pass < 8; ++pass) {
        created_in_step_ = false;
        // The count is fixed for the pass; slots added meanwhile are picked up by the next one.
        const std::size_t n = records_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Record& r = records_[i];
            // Tweens inside a sequence are skipped, as their time comes from the sequence.
            if (!r.alive || r.dead || r.parent != kNone || r.stepped == step_serial_) continue;
            r.stepped = step_serial_;
            advance(static_cast<std::uint32_t>(i), dt);
        }
        if (!created_in_step_) break;
    }
    in_step_ = false;
    --busy_;
    drain();
    if (wrote_) world_.mark_visible_change();
}

// Kills the top-level records, whose children go with them. No completion callbacks run.
void TweenSystem::kill_all() {
    ++busy_;
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i].alive && records_[i].parent == kNone) kill_record(static_cast<std::uint32_t>(i));
    --busy_;
    drain();
}

// Kills whole top-level tweens, so a sequence that moves this node in just one of its parts goes
// entirely. The return value counts those top-level tweens.
int TweenSystem::kill_target(const Node& node, bool complete) {
    int count = 0;
    ++busy_;
    // Fixed up front, so tweens that completion callbacks append to the end are not swept up in
    // the same call.
    const std::size_t n = records_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto index = static_cast<std::uint32_t>(i);
        Record& r = records_[i];
        if (!r.alive || r.dead || r.parent != kNone || !tree_targets(index, node)) continue;
        const std::uint32_t generation = r.generation;
        // An endless tween has no end to jump to and is killed where it stands.
        if (complete && r.loops >= 0) complete_now(index);
        // Completing usually kills the record already; an unchanged generation means it still has
        // to be killed, for example when it was set to be kept.
        if (records_[i].generation == generation) kill_record(index);
        ++count;
    }
    --busy_;
    drain();
    return count;
}

// Paused and completed tweens do not count, while one still waiting out its delay does.
bool TweenSystem::target_tweening(const Node& node) const {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.alive && !r.dead && r.parent == kNone && r.playing && !r.completed &&
            tree_targets(static_cast<std::uint32_t>(i), node))
            return true;
    }
    return false;
}

// Expects input already checked by the functions at the end of the file.
TweenId TweenSystem::create(Kind kind, Node* target, Vec3 to, std::uint8_t mask, float duration) {
    const std::uint32_t i = alloc(kind);
    Record& r = records_[i];
    r.target = NodeRef(target);
    r.to = to;
    r.mask = mask;
    r.duration = duration;
    // A tween without length takes effect before create returns. It still lives until the next
    // step, which leaves time to attach settings and a completion callback. Position 0 keeps that
    // step from writing the same value again.
    if (duration <= 0) {
        ++busy_;
        if (capture(r)) write(r, 1);
        r.zero_applied = true;
        r.position = 0;
        --busy_;
        drain();
    }
    return id_of(i);
}

// Stores the number in the x axis of the vector fields, hence mask 1, so that the same capture and
// easing code serves plain values.
TweenId TweenSystem::create_value(Component& target, float from, float to, float duration,
                                  std::function<void(float)> apply) {
    const std::uint32_t i = alloc(Kind::value);
    Record& r = records_[i];
    r.target = NodeRef(&target.node());
    // Ties the tween to the component itself, because apply usually refers to it and the node may
    // outlive it.
    r.link = target.node().shared_component(&target);
    r.has_link = true;
    r.from = {from, 0, 0};
    r.has_from = true;
    r.mask = 1;
    r.to = {to, 0, 0};
    r.duration = duration;
    r.apply = std::move(apply);
    if (duration <= 0) {
        // The apply function runs inside this block, before the caller has a handle; busy_ keeps
        // the record in place meanwhile.
        ++busy_;
        if (capture(r)) write(r, 1);
        r.zero_applied = true;
        r.position = 0;
        --busy_;
        drain();
    }
    return id_of(i);
}

TweenId TweenSystem::create_shake(Node& target, float duration, Vec3 strength, int vibrato, float randomness,
                                  bool snapping, bool fade_out) {
    const std::uint32_t i = alloc(Kind::shake);
    Record& r = records_[i];
    r.target = NodeRef(&target);
    r.duration = duration;
    r.strength = strength;
    // Limits the inputs to what shake_offset can use; beyond 180 degrees either way the jitter
    // would only cover the same angles again.
    r.vibrato = std::max(1, vibrato);
    r.randomness = std::clamp(randomness, 0.0f, 180.0f);
    r.snapping = snapping;
    r.fade_out = fade_out;
    Random& rnd = world_.random();
    const auto hi = static_cast<std::uint64_t>(rnd.range(0, 0x7fffffff));
    const auto lo = static_cast<std::uint64_t>(rnd.range(0, 0x7fffffff));
    // Two draws are blended into one 64-bit seed, from which the whole path follows.
    r.seed = (hi << 33) ^ (lo << 2) ^ mix(hi ^ lo);
    // A shake without length moves nothing; it only records its start, so that add_item can treat
    // it like other zero-length tweens.
    if (duration <= 0) {
        r.zero_applied = true;
        r.position = 0;
        capture(r);
    }
    return id_of(i);
}

TweenId TweenSystem::create_sequence() {
    const std::uint32_t i = alloc(Kind::sequence);
    return id_of(i);
}

// Hooks a tween into a sequence. TweenAccess::add has already ruled out started, foreign and
// already nested items.
void TweenSystem::add_item(std::uint32_t seq, double at, std::uint32_t item, bool advance_end) {
    (void)advance_end;
    Record& it = records_[item];
    if (it.loops < 0) {
        // An endless child would make the sequence's own duration infinite.
        log_warning("tween: an endless tween inside a sequence plays one loop");
        it.loops = 1;
    }
    if (it.zero_applied) {
        // Wound back: it plays at its place in the sequence, not at creation.
        write_start(it);
        it.started = false;
        it.zero_applied = false;
        // A negative position marks it as not yet rendered; with 0 the first render at its start
        // would be skipped as already done.
        it.position = -1;
    }
    it.parent = seq;
    Child c;
    c.index = item;
    c.start = at;
    // Stored once, so delay and loops must be final by now. The setters for both refuse a tween
    // that sits in a sequence.
    c.span = span_of(it);
    Record& s = records_[seq];
    // Keeps the children ordered by start time, with equal times in the order they were added.
    // render_span relies on this.
    auto pos = std::upper_bound(s.children.begin(), s.children.end(), at,
                                [](double v, const Child& ch) { return v < ch.start; });
    s.children.insert(pos, std::move(c));
    // An item inserted early does not shorten the sequence.
    s.duration = std::max(s.duration, at + span_of(it));
    s.last_start = at;
}

// ---------------------------------------------------------------------------
// Handle operations

struct TweenAccess {
    using Record = TweenSystem::Record;

    static TweenSystem* system(TweenId id) { return TweenSystem::by_serial(id.system); }
    static Record* rec(TweenId id) {
        TweenSystem* s = system(id);
        return s ? s->get(id) : nullptr;
    }
    // The record when it may be steered directly (not inside a sequence).
    static Record* root(TweenId id, const char* what) {
        // Steering a child directly would put it out of step with the sequence that sets its time.
        Record* r = rec(id);
        if (r && r->parent != TweenSystem::kNone) {
            log_warning(std::string("tween: ") + what + " of a tween inside a sequence ignored (steer the sequence)");
            return nullptr;
        }
        return r;
    }
    static bool buildable(Record& r, const char* what) {
        // A zero-length tween has formally started at creation, yet it can still be changed
        // because reapply can undo it.
        if (r.elapsed > 0 || (r.started && !r.zero_applied)) {
            log_warning(std::string("tween: ") + what + " after the tween started ignored");
            return false;
        }
        return true;
    }

    // Checks everything that could break the tree before add_item changes it. A refusal is logged,
    // except for a stale sequence handle, and leaves both tweens as they were.
    static void add(TweenId seq, TweenId item, double at, bool at_end, bool join) {
        TweenSystem* sys = system(seq);
        Record* s = sys ? sys->get(seq) : nullptr;
        if (!s) return;
        if (s->kind != TweenSystem::Kind::sequence) {
            log_warning("tween: items can only be added to a sequence");
            return;
        }
        if (s->parent != TweenSystem::kNone || s->started || s->elapsed > 0) {
            log_warning("tween: a sequence that started or sits inside another takes no more items");
            return;
        }
        Record* it = sys->get(item);
        if (!it) {
            log_warning("tween: a finished, killed or foreign tween cannot join a sequence");
            return;
        }
        // Requiring both to be without a parent also rules out cycles: a sequence that already
        // sits inside the item would have been refused above.
        if (item.index == seq.index || it->parent != TweenSystem::kNone) {
            log_warning("tween: a tween can sit in one sequence only, once");
            return;
        }
        if (it->elapsed > 0 || (it->started && !it->zero_applied)) {
            log_warning("tween: a tween that already started cannot join a sequence");
            return;
        }
        if (!std::isfinite(at) || at < 0) {
            log_warning("tween: insert time " + std::to_string(at) + " taken as 0");
            at = 0;
        }
        // Append starts at the current end, join at the start of the item added last. Appending 1
        // s and 2 s tweens and joining a third gives starts 0, 1 and 1, and a duration of 3 if the
        // third is no longer than 2 s.
        if (at_end) at = s->duration;
        if (join) at = s->last_start;
        sys->add_item(seq.index, at, item.index, at_end);
    }

    // Leaves last_start alone, so a join after a callback still lines up with the last tween.
    static void add_callback(TweenId seq, double at, bool at_end, std::function<void()> fn) {
        TweenSystem* sys = system(seq);
        Record* s = sys ? sys->get(seq) : nullptr;
        if (!s) return;
        if (s->kind != TweenSystem::Kind::sequence || s->parent != TweenSystem::kNone || s->started || s->elapsed > 0) {
            log_warning("tween: callback refused (not a sequence, or it started, or it sits inside another)");
            return;
        }
        if (!std::isfinite(at) || at < 0) at = 0;
        if (at_end) at = s->duration;
        TweenSystem::Child c;
        c.is_callback = true;
        c.start = at;
        c.fn = std::move(fn);
        auto pos = std::upper_bound(s->children.begin(), s->children.end(), at,
                                    [](double v, const TweenSystem::Child& ch) { return v < ch.start; });
        s->children.insert(pos, std::move(c));
        // A callback placed after the last tween stretches the sequence, or playback would end
        // before reaching it.
        s->duration = std::max(s->duration, at);
    }

    static void interval(TweenId seq, float seconds) {
        Record* s = rec(seq);
        if (!s) return;
        if (s->kind != TweenSystem::Kind::sequence || s->parent != TweenSystem::kNone || s->started || s->elapsed > 0) {
            log_warning("tween: interval refused (not a sequence, or it started, or it sits inside another)");
            return;
        }
        if (!std::isfinite(seconds) || seconds < 0) {
            log_warning("tween: interval " + std::to_string(seconds) + " ignored");
            return;
        }
        // Only the end moves, so the next append starts later; with nothing appended, the pause
        // just delays completion.
        s->duration += seconds;
    }

    static void kill(TweenId id, bool complete) {
        TweenSystem* sys = system(id);
        Record* r = sys ? sys->get(id) : nullptr;
        if (!r) return;
        if (r->parent != TweenSystem::kNone) {
            log_warning("tween: kill of a tween inside a sequence ignored (kill the sequence)");
            return;
        }
        // The request to complete is dropped for an endless tween, which is killed at its current
        // value.
        if (complete && r->loops >= 0) sys->complete_now(id.index);
        // Looked up again, since completing may already have killed it.
        if (sys->get(id)) sys->kill_record(id.index);
    }

    static void finish(TweenId id) {
        TweenSystem* sys = system(id);
        Record* r = root(id, "complete");
        if (!r) return;
        // True when a callback fired by this tween's own render calls in here; a second render
        // inside the first would upset its loop bookkeeping. A completion callback of a top-level
        // tween runs after that and is not refused.
        if (r->rendering) {
            log_warning("tween: complete from inside its own pass ignored");
            return;
        }
        sys->complete_now(id.index);
    }

    static void rewind(TweenId id, bool play) {
        TweenSystem* sys = system(id);
        Record* r = root(id, play ? "restart" : "rewind");
        if (!r) return;
        if (r->rendering) {
            log_warning("tween: restart or rewind from inside its own pass ignored");
            return;
        }
        sys->rewind_record(id.index);
        // Winding back can kill the tween if a target vanishes, so the handle is resolved once
        // more.
        if (Record* after = sys->get(id)) after->playing = play;
    }

    static void reapply(TweenId id) {
        TweenSystem* sys = system(id);
        Record* r = sys ? sys->get(id) : nullptr;
        // Tweens with a length need nothing here, because they read these settings when they first
        // capture.
        if (r && r->zero_applied && r->parent == TweenSystem::kNone) sys->reapply_zero(*r);
    }
};

namespace tween_ops {

bool valid(TweenId id) { return TweenAccess::rec(id) != nullptr; }

bool playing(TweenId id) {
    const auto* r = TweenAccess::rec(id);
    return r && r->playing && !r->completed;
}

// Stays true after the end only for a kept tween; otherwise finishing kills the record and the
// stale handle gives false.
bool complete(TweenId id) {
    const auto* r = TweenAccess::rec(id);
    return r && r->completed;
}

// Length of one loop, without delay or repeats.
float duration(TweenId id) {
    const auto* r = TweenAccess::rec(id);
    return r ? static_cast<float>(r->duration) : 0.0f;
}

// Includes the delay and all loops so far. For a tween inside a sequence it stays 0, since only
// top-level records accumulate time.
double elapsed(TweenId id) {
    const auto* r = TweenAccess::rec(id);
    return r ? r->elapsed : 0.0;
}

// Takes effect from the next write, even in mid-flight. On a sequence it changes nothing, because
// only its children are eased.
void set_ease(TweenId id, Ease e) {
    if (auto* r = TweenAccess::rec(id)) r->ease = e;
}

void set_delay(TweenId id, float seconds) {
    auto* r = TweenAccess::root(id, "delay");
    if (!r) return;
    if (!std::isfinite(seconds) || seconds < 0) {
        log_warning("tween: delay " + std::to_string(seconds) + " taken as 0");
        seconds = 0;
    }
    r->delay = seconds;
}

void set_loops(TweenId id, int count, LoopType type) {
    auto* r = TweenAccess::root(id, "loops");
    if (!r) return;
    if (count == 0) {
        log_warning("tween: 0 loops taken as 1");
        count = 1;
    }
    // Any negative count means endless and is stored as -1.
    r->loops = count < 0 ? -1 : count;
    r->loop_type = type;
}

void set_on_complete(TweenId id, std::function<void()> fn) {
    if (auto* r = TweenAccess::rec(id)) r->on_complete = std::move(fn);
}

void set_keep(TweenId id, bool keep) {
    if (auto* r = TweenAccess::rec(id)) r->keep = keep;
}

// Replaces an earlier link, including the one a value tween has to its own target component. A
// refused link leaves the earlier one in place.
void set_link(TweenId id, const Component& owner) {
    auto* r = TweenAccess::rec(id);
    if (!r) return;
    auto sp = owner.destroyed() ? nullptr : owner.node().shared_component(&owner);
    if (!sp) {
        log_warning("tween: link to a component that is not on a node ignored");
        return;
    }
    r->link = sp;
    // Kept apart from the weak pointer, so that a link whose owner is gone can be told from no
    // link at all.
    r->has_link = true;
}

void set_from(TweenId id, Vec3 start) {
    auto* r = TweenAccess::rec(id);
    if (!r || !TweenAccess::buildable(*r, "from")) return;
    if (!finite(start)) {
        log_warning("tween: start value that is not a number ignored");
        return;
    }
    // Neither kind has a start value to set: a sequence only drives its children, and a shake
    // swings around wherever the node is.
    if (r->kind == TweenSystem::Kind::sequence || r->kind == TweenSystem::Kind::shake) return;
    r->from = start;
    r->has_from = true;
    TweenAccess::reapply(id);
}

void set_relative(TweenId id, bool on) {
    auto* r = TweenAccess::rec(id);
    if (!r || !TweenAccess::buildable(*r, "relative")) return;
    if (r->kind == TweenSystem::Kind::sequence || r->kind == TweenSystem::Kind::shake) return;
    r->relative = on;
    TweenAccess::reapply(id);
}

void kill(TweenId id, bool complete) { TweenAccess::kill(id, complete); }

void pause(TweenId id) {
    if (auto* r = TweenAccess::root(id, "pause"); r && !r->completed) r->playing = false;
}

void play(TweenId id) {
    // A completed tween that was kept needs restart; play alone does not revive it.
    if (auto* r = TweenAccess::root(id, "play"); r && !r->completed) r->playing = true;
}

void restart(TweenId id) { TweenAccess::rewind(id, true); }
void rewind(TweenId id) { TweenAccess::rewind(id, false); }
void finish(TweenId id) { TweenAccess::finish(id); }

void append(TweenId seq, TweenId item) { TweenAccess::add(seq, item, 0, true, false); }
void join(TweenId seq, TweenId item) { TweenAccess::add(seq, item, 0, false, true); }
void insert(TweenId seq, float at, TweenId item) { TweenAccess::add(seq, item, at, false, false); }
void append_interval(TweenId seq, float seconds) { TweenAccess::interval(seq, seconds); }
void insert_callback(TweenId seq, float at, std::function<void()> fn) {
    TweenAccess::add_callback(seq, at, false, std::move(fn));
}
void append_callback(TweenId seq, std::function<void()> fn) { TweenAccess::add_callback(seq, 0, true, std::move(fn)); }

}  // namespace tween_ops

// ---------------------------------------------------------------------------
// Creation

namespace {

// Finds the system through the node's world. Each reason for refusing is logged with the
// operation's name, and the caller then hands back an empty handle.
TweenSystem* system_for(const Node& node, const char* what) {
    if (node.destroyed()) {
        log_warning(std::string("tween: ") + what + " of a destroyed node '" + node.name() + "' ignored");
        return nullptr;
    }
    World* w = node.world();
    TweenSystem* s = w ? TweenSystem::of(*w) : nullptr;
    if (!s) log_warning(std::string("tween: ") + what + " of '" + node.name() + "' ignored: no tween system");
    return s;
}

// Refuses only NaN. Negative and infinite durations become 0, which applies the end value at once.
bool checked_duration(float& duration, const char* what) {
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

// Shared path of the node tweens below, which differ only in kind, axis mask and name for the log.
// Nothing is allocated until all checks have passed.
Tween make(TweenSystem::Kind kind, Node& node, Vec3 to, std::uint8_t mask, float duration, const char* what) {
    TweenSystem* s = system_for(node, what);
    if (!s || !checked_duration(duration, what)) return {};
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
// Zeros fill the axes outside the mask and never reach the node.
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
    return make(TweenSystem::Kind::local_scale, node, {uniform, uniform, uniform}, 7, duration, "scale");
}
Tween tween_local_rotation(Node& node, Vec3 to_degrees, float duration) {
    return make(TweenSystem::Kind::local_rotation, node, to_degrees, 7, duration, "rotation");
}
// Mask 4 turns around z only, leaving the node's x and y rotation to others.
Tween tween_local_rotation(Node& node, float z_degrees, float duration) {
    return make(TweenSystem::Kind::local_rotation, node, {0, 0, z_degrees}, 4, duration, "rotation");
}

Tween tween_float(Component& target, float from, float to, float duration, std::function<void(float)> apply) {
    if (target.destroyed()) {
        log_warning("tween: value tween of a destroyed component ignored");
        return {};
    }
    TweenSystem* s = system_for(target.node(), "value tween");
    if (!s || !checked_duration(duration, "value tween")) return {};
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
    // The sequence then ends with the component, even when the nodes it moves live on.
    s.link(owner);
    return s;
}

// Must run before tweens are made in this world, as creation is refused without a system. A second
// call does nothing, so time is not advanced twice per frame.
void install_tweens(World& world) {
    if (TweenSystem::of(world)) return;
    auto system = std::make_shared<TweenSystem>(world);
    TweenSystem* raw = system.get();
    world.set_service<TweenSystem>(system);
    // A raw pointer keeps the system's std::function free of allocation when
    // the world copies it each frame; the world owns both.
    world.add_system(SystemPhase::after_update, [raw](World&, float dt) { raw->step(dt); });
}

// Returns 0 when the node is in no world or the world has no tween system.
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
