// Playing tweens: start values, writes to the targets, sequences'
// timelines, completion and the frame's step.
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_math.h"

namespace lk {

using tween_math::kEps;
using tween_math::kPi;
using tween_math::locate;
using tween_math::merge;
using tween_math::mix;
using tween_math::shortest_turn;
using tween_math::signed_unit;

// Moves tweens along their timelines and writes the resulting values to nodes or value callbacks.
// A frame step advances the playing roots; render turns a root's time into a loop and a local
// time, then either writes a value or walks a sequence's children through render_span, which calls
// render again. Start and end values are captured on the first render, or at creation for a tween
// without length. current_root_ names the root being rendered, so a lost target deep inside kills
// the whole tree, and generations reveal a kill made by a callback. busy_ delays the freeing of
// killed records until the work is done.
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
    if (r.has_from) cur = merge(cur, r.from, r.mask);
    r.start = cur;
    r.end = r.relative ? cur + r.to : r.to;
    r.delta = r.end - r.start;
    if (r.kind == Kind::local_rotation) {
        r.start = {normalize_degrees(cur.x), normalize_degrees(cur.y), normalize_degrees(cur.z)};
        if (!r.relative) {
            // An absolute rotation takes the short way: from 350 to 10 the delta is 20 and the end
            // becomes 370. A relative one keeps its full amount, so 720 stays two turns.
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

Vec3 TweenSystem::shake_offset(const Record& r, float frac) const {
    // The shake is cut into straight segments between waypoints: a vibrato of 10 over 0.5 s gives
    // 5. At least 2 are needed, because the first and last waypoints are zero and a single segment
    // would not move at all.
    const int n = std::max(2, static_cast<int>(std::lround(static_cast<double>(r.vibrato) * r.duration)));
    const float x = frac * static_cast<float>(n);
    const int seg = std::clamp(static_cast<int>(x), 0, n - 1);
    const float u = std::clamp(x - static_cast<float>(seg), 0.0f, 1.0f);
    // Waypoints are derived from the shake's seed, so any point of the shake
    // can be evaluated without storing them.
    auto waypoint = [&](int k) -> Vec3 {
        if (k <= 0 || k >= n) return {};
        const std::uint64_t h1 = mix(r.seed ^ (static_cast<std::uint64_t>(k) * 0x2545f4914f6cdd1dull));
        const std::uint64_t h2 = mix(h1);
        const float base = static_cast<float>(r.seed >> 40) / 16777216.0f * 360.0f;
        // Half a turn per waypoint throws the node from side to side; randomness bends each swing
        // by up to that many degrees either way.
        const float degrees = base + 180.0f * static_cast<float>(k) + signed_unit(h1) * r.randomness;
        // With 5 segments the fade scales waypoints 1 to 4 by 0.8, 0.6, 0.4 and 0.2.
        const float f = r.fade_out ? static_cast<float>(n - k) / static_cast<float>(n) : 1.0f;
        const float rad = degrees * kPi / 180.0f;
        return {std::cos(rad) * r.strength.x * f, std::sin(rad) * r.strength.y * f, signed_unit(h2) * r.strength.z * f};
    };
    const Vec3 a = waypoint(seg), b = waypoint(seg + 1);
    return a + (b - a) * u;
}

bool TweenSystem::write(Record& r, float frac, Node* n) {
    if (!n) n = r.target.get();
    if (!n) return false;
    if (r.has_link) {
        auto c = r.link.lock();
        if (!c || c->destroyed()) return false;
    }
    const float e = ease_value(r.ease, frac);
    wrote_ = true;
    if (r.kind == Kind::value) {
        if (r.apply) r.apply(e >= 1 ? r.end.x : r.start.x + r.delta.x * e);
        return true;
    }
    if (r.kind == Kind::shake) {
        Vec3 v = r.start + shake_offset(r, e);
        if (r.snapping) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
        n->set_local_position(v);
        return true;
    }
    const Vec3 v = e >= 1 ? r.end : r.start + r.delta * e;
    switch (r.kind) {
        case Kind::local_position:
            // With some axes masked out, the node's present value is read back for them, so other
            // code can drive those axes meanwhile.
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

void TweenSystem::write_start(Record& r) {
    if (r.started) write(r, 0);
}

// Puts the old value back before capturing again, since capture reads the node. With the node at x
// = 10 and a target of 5, creation writes 5; switching to relative restores 10 and writes 15,
// where a capture without the restore would give 10.
void TweenSystem::reapply_zero(Record& r) {
    write_start(r);
    r.started = false;
    if (capture(r)) write(r, 1);
}

bool TweenSystem::root_gone() const {
    return current_root_ == kNone || records_[current_root_].generation != current_root_generation_;
}

void TweenSystem::call(std::function<void()>& slot, std::uint32_t owner_index) {
    // Moved out for the call, so the callback may replace or drop its own slot.
    std::function<void()> fn = std::move(slot);
    slot = nullptr;
    // busy_ keeps a killed record in its slot during the call, so the index stays valid and the
    // generation shows whether the function may be put back.
    const std::uint32_t generation = records_[owner_index].generation;
    ++busy_;
    try {
        fn();
    } catch (const std::exception& e) {
        log_error(std::string("tween callback failed: ") + e.what());
    }
    --busy_;
    if (records_[owner_index].generation == generation && !slot) slot = std::move(fn);
}

void TweenSystem::reset_iteration(Record& r) {
    for (auto& c : r.children) {
        c.fired = false;
        if (c.is_callback) continue;
        Record& cr = records_[c.index];
        cr.complete_fired = false;
        if (cr.kind == Kind::sequence) reset_iteration(cr);
    }
}

// Brings one record to time t on its own clock, delay included, and returns false once the running
// root has been killed. `known` is a target the caller already found alive; null makes the record
// look it up.
bool TweenSystem::render(std::uint32_t index, double t, bool backward, Node* known) {
    Record& r = records_[index];
    if (t == r.position) return true;
    double body;
    if (t < r.delay) {
        // Before its delay ends a tween writes nothing and captures no start. One that had started
        // and is being wound back is held at its start value instead.
        if (!r.started || !backward) return true;
        body = 0;
    } else {
        body = t - r.delay;
    }
    r.position = t;

    if (r.kind != Kind::sequence) {
        if (!r.started && !capture(r, known)) {
            kill_record(current_root_);
            return false;
        }
        long long iter;
        double local;
        locate(body, r.duration, r.loops < 0 ? -1 : std::max(r.loops, 1), r.loop_type, iter, local);
        const float frac = r.duration <= 0 ? 1.0f : static_cast<float>(local / r.duration);
        if (!write(r, frac, known)) {
            kill_record(current_root_);
            return false;
        }
        return true;
    }

    r.started = true;
    const double d = r.duration;
    long long iter;
    double local;
    locate(body, d, r.loops < 0 ? -1 : std::max(r.loops, 1), r.loop_type, iter, local);
    if (iter == r.prev_iter) {
        if (!render_span(index, r.prev_local, local, backward)) return false;
    } else if (iter > r.prev_iter) {
        const bool was_back = r.loop_type == LoopType::yoyo && (r.prev_iter % 2) == 1;
        const double boundary = was_back ? 0 : d;
        // The old loop is first played out to its end, so its remaining callbacks and end values
        // land. For a restart loop of 2 s going from 1.8 to 2.1, this renders 1.8 to 2, winds back
        // to 0 and then plays 0 to 0.1.
        if (!render_span(index, r.prev_local, boundary, backward)) return false;
        reset_iteration(records_[index]);
        double from = boundary;
        if (records_[index].loop_type == LoopType::restart) {
            if (!render_span(index, d, 0, true)) return false;
            from = 0;
        }
        // A yoyo's way back fires nothing, from its very first point on.
        const bool way_back = records_[index].loop_type == LoopType::yoyo && (iter % 2) == 1;
        if (!render_span(index, from, local, backward || way_back)) return false;
    } else {
        if (!render_span(index, records_[index].prev_local, 0, true)) return false;
        reset_iteration(records_[index]);
        if (!render_span(index, 0, local, backward)) return false;
    }
    Record& after = records_[index];
    after.prev_iter = static_cast<int>(iter);
    after.prev_local = local;
    return true;
}

bool TweenSystem::render_span(std::uint32_t index, double a, double b, bool backward) {
    // Going down, children are visited last to first, so when two of them drive the same property
    // the earlier one's start is written last and stays.
    const bool up = b >= a;
    const bool fire = up && !backward;
    const std::size_t n = records_[index].children.size();
    for (std::size_t k = 0; k < n; ++k) {
        Child& c = records_[index].children[up ? k : n - 1 - k];
        if (c.is_callback) {
            if (fire && !c.fired && b >= c.start - kEps) {
                c.fired = true;
                call(c.fn, index);
                if (root_gone()) return false;
            }
            continue;
        }
        const std::uint32_t ci = c.index;
        // A negative position marks a child that has not been rendered; it must stay untouched
        // until its start, or it would capture its start value too early.
        if (b < c.start && records_[ci].position < 0) continue;
        double ct = b - c.start;
        // A played child that lies ahead of b is clamped to its start and one behind b to its end,
        // so a long frame cannot skip its final write. A child already at that time returns from
        // render at once.
        if (ct < 0) ct = 0;
        if (ct >= c.span - kEps) ct = c.span;
        const double span = c.span;
        if (!render(ci, ct, !up || backward)) return false;
        Record& cr = records_[ci];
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
    // The share of this step since the tween was made (none for one made
    // in this frame's update, which is ahead of the tweens' clock).
    r.elapsed += std::clamp(world_.time() - r.born, 0.0, static_cast<double>(dt));
    // Within kEps of the end the time snaps to the exact span, so rounding in the summed steps
    // cannot leave the tween just short of finishing.
    const double full = span_of(r);
    const double t = r.elapsed >= full - kEps ? full : r.elapsed;
    // Saved because a callback can complete or rewind another tween, which runs a nested render
    // with its own root.
    const std::uint32_t saved_root = current_root_, saved_generation = current_root_generation_;
    current_root_ = index;
    current_root_generation_ = generation;
    r.rendering = true;
    const bool ok = render(index, t, false, known);
    records_[index].rendering = false;
    current_root_ = saved_root;
    current_root_generation_ = saved_generation;
    if (!ok || records_[index].generation != generation) return;
    if (t >= full) finish(index);
}

// completed is set before the callback runs so that a restart from on_complete can clear it; the
// record then survives the last check. Otherwise it is killed unless keep was asked for.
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
            // With a delay of 1, loops of 2 s and 6 elapsed, 2.5 loops have passed, so iter is 2,
            // loops becomes 3 and the tween ends at 7.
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

// Renders time 0 backwards so the start values return without firing completions or sequence
// callbacks, then clears the clock and the fired marks. The captured start is kept, so a replay
// runs from the same values even if the node has moved since.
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

void TweenSystem::step(float dt) {
    if (!(dt >= 0) || !std::isfinite(dt)) {
        log_warning("tween: frame time " + std::to_string(dt) + " ignored");
        return;
    }
    ++step_serial_;
    ++busy_;
    in_step_ = true;
    wrote_ = false;
    // Tweens made by callbacks during this pass get this frame's time too;
    // a few passes at most, so endless chains of instant tweens cannot hang a frame.
    for (int pass = 0; pass < 8; ++pass) {
        created_in_step_ = false;
        const std::size_t n = records_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Record& r = records_[i];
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

// Gives the next time after t, on r's own clock, at which something may start, fire or end. For a
// delay of 1, a 3 s loop and a callback at 2, a t of 1.5 is local 0.5, so the answer is 3.
double TweenSystem::event_after(const Record& r, double t) const {
    const double full = span_of(r);
    if (t >= full - kEps) return full;
    if (t < r.delay - kEps) return r.delay;
    if (r.kind != Kind::sequence || r.duration <= 0) return full;
    const int loops = r.loops < 0 ? -1 : std::max(r.loops, 1);
    long long iter;
    double local;
    locate(t - r.delay, r.duration, loops, r.loop_type, iter, local);
    const double base = r.delay + static_cast<double>(iter) * r.duration;
    const double pass_end = base + r.duration;
    // Going back through a yoyo pass fires nothing; its end is the next event.
    if (r.loop_type == LoopType::yoyo && (iter % 2) == 1) return pass_end;
    double best = pass_end;
    for (const Child& c : r.children) {
        if (c.is_callback) {
            if (c.start > local + kEps) best = std::min(best, base + c.start);
            continue;
        }
        const double ct = local - c.start;
        if (ct < -kEps) best = std::min(best, base + c.start);
        else if (ct < c.span - kEps) best = std::min(best, base + c.start + event_after(records_[c.index], ct));
    }
    return best;
}

// World time of the earliest event among the playing roots, or infinity when there is none. With
// now at 10, 0.5 elapsed and an event at 3, a tween is due at 12.5.
double TweenSystem::next_due() const {
    const double now = world_.time();
    double best = std::numeric_limits<double>::infinity();
    for (const Record& r : records_) {
        if (!r.alive || r.dead || r.parent != kNone || !r.playing || r.completed) continue;
        best = std::min(best, std::max(now, r.born) + event_after(r, r.elapsed) - r.elapsed);
    }
    return best;
}

}  // namespace lk
