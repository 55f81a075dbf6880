// The operations behind Tween and Sequence handles.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_math.h"

namespace lk {

using tween_math::finite;

// Resolves tween handles to pool records and applies the edits, timeline building and playback
// commands asked for through them. A handle is looked up anew for each operation, so a stale one
// turns the call into a no-op or a default answer. The free functions in tween_ops either change a
// record's fields directly or go through TweenAccess, which holds the checks they share. Items and
// callbacks must be added before a sequence first plays, and once an item sits in a sequence, its
// delay, loops and playback can no longer be steered through its own handle.
struct TweenAccess {
    using Record = TweenSystem::Record;

    // Goes through the serial kept in the handle rather than a pointer, so a handle that outlives
    // its system finds nothing instead of freed memory.
    static TweenSystem* system(TweenId id) { return TweenSystem::by_serial(id.system); }
    static Record* rec(TweenId id) {
        TweenSystem* s = system(id);
        return s ? s->get(id) : nullptr;
    }
    // The record when it may be steered directly (not inside a sequence).
    static Record* root(TweenId id, const char* what) {
        Record* r = rec(id);
        if (r && r->parent != TweenSystem::kNone) {
            log_warning(std::string("tween: ") + what + " of a tween inside a sequence ignored (steer the sequence)");
            return nullptr;
        }
        return r;
    }
    // A zero-length tween is marked started when it is created, because its end value is written
    // at once; zero_applied lets it still be edited until its clock moves.
    static bool buildable(Record& r, const char* what) {
        if (r.elapsed > 0 || (r.started && !r.zero_applied)) {
            log_warning(std::string("tween: ") + what + " after the tween started ignored");
            return false;
        }
        return true;
    }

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
        // Both placements override the given time. With items of 2 s and 1 s appended, they start
        // at 0 and 2: a join then lands at 2, beside the last one, while an append lands at 3.
        if (at_end) at = s->duration;
        if (join) at = s->last_start;
        sys->add_item(seq.index, at, item.index, at_end);
    }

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
        // A callback set past the end lengthens the sequence so that its time is reached.
        // last_start stays as it was, so a later join still lines up with the last item, not with
        // this callback.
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
        // Only the end moves; there is no child for the gap. A 2 s sequence given a 0.5 s interval
        // takes its next append at 2.5.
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
        // An endless tween is dropped where it stands even when completion is asked for; finish is
        // the call that ends its current loop.
        if (complete && r->loops >= 0) sys->complete_now(id.index);
        // Completing may already have killed the record, which makes the handle stale, hence the
        // second lookup.
        if (sys->get(id)) sys->kill_record(id.index);
    }

    static void finish(TweenId id) {
        TweenSystem* sys = system(id);
        Record* r = root(id, "complete");
        if (!r) return;
        // While the record is being rendered, a second render from a callback would move the
        // positions and loop counters the outer one is still working with.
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
        // Rewinding can kill the tween when a target turns out to be gone, so the record is
        // fetched again. This flag is what separates restart from rewind.
        if (Record* after = sys->get(id)) after->playing = play;
    }

    static void reapply(TweenId id) {
        TweenSystem* sys = system(id);
        Record* r = sys ? sys->get(id) : nullptr;
        // Only a lone zero-length tween has already written its end value; others read these
        // settings when they are first rendered.
        if (r && r->zero_applied && r->parent == TweenSystem::kNone) sys->reapply_zero(*r);
    }
};

namespace tween_ops {

bool valid(TweenId id) { return TweenAccess::rec(id) != nullptr; }

bool playing(TweenId id) {
    const auto* r = TweenAccess::rec(id);
    return r && r->playing && !r->completed;
}

// Turns true just before on_complete runs. Without keep, the record is killed right after that
// callback unless it was restarted there, so the answer falls back to false. Items inside a
// sequence do not get this flag set.
bool complete(TweenId id) {
    const auto* r = TweenAccess::rec(id);
    return r && r->completed;
}

float duration(TweenId id) {
    const auto* r = TweenAccess::rec(id);
    return r ? static_cast<float>(r->duration) : 0.0f;
}

double elapsed(TweenId id) {
    const auto* r = TweenAccess::rec(id);
    return r ? r->elapsed : 0.0;
}

void set_ease(TweenId id, Ease e) {
    if (auto* r = TweenAccess::rec(id)) r->ease = e;
}

void set_delay(TweenId id, float seconds) {
    // Delay and loops are refused for an item because its sequence stored the item's span when it
    // was added and would not see the change.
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
    r->loops = count < 0 ? -1 : count;
    r->loop_type = type;
}

void set_on_complete(TweenId id, std::function<void()> fn) {
    if (auto* r = TweenAccess::rec(id)) r->on_complete = std::move(fn);
}

void set_keep(TweenId id, bool keep) {
    if (auto* r = TweenAccess::rec(id)) r->keep = keep;
}

void set_link(TweenId id, const Component& owner) {
    auto* r = TweenAccess::rec(id);
    if (!r) return;
    // The link is held weakly and looked at before writes; once the component is gone, the tween,
    // or the whole sequence it sits in, is killed.
    auto sp = owner.destroyed() ? nullptr : owner.node().shared_component(&owner);
    if (!sp) {
        log_warning("tween: link to a component that is not on a node ignored");
        return;
    }
    r->link = sp;
    r->has_link = true;
}

void set_from(TweenId id, Vec3 start) {
    auto* r = TweenAccess::rec(id);
    if (!r || !TweenAccess::buildable(*r, "from")) return;
    if (!finite(start)) {
        log_warning("tween: start value that is not a number ignored");
        return;
    }
    // A sequence has no value of its own and a shake starts from wherever the node is, so neither
    // takes a start value.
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

}  // namespace lk
