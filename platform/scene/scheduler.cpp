#include "platform/scene/scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/log.h"
#include "platform/scene/component.h"

namespace lk {

namespace {
// The clock is a sum of floating-point steps, so a call due at 0.3 must still match a time of
// 0.29999999999.
constexpr double kTimeEpsilon = 1e-9;
}

void Scheduler::schedule(Component& owner, std::string name, std::function<void()> fn, double delay, double interval,
                         double now, std::uint64_t frame) {
    Call c{owner.weak_from_this(),     &owner,   std::move(name), std::move(fn),
           now + std::max(0.0, delay), interval, frame,           next_seq_++,
           !(delay > kTimeEpsilon)};
    calls_.push_back(std::move(c));
}

void Scheduler::cancel(const Component& owner, std::string_view name) {
    // Marks duplicates of the name too. Erasing here would shift the indices that run holds.
    for (auto& c : calls_)
        if (c.owner_key == &owner && c.name == name) c.cancelled = true;
}

void Scheduler::cancel_calls(const Component& owner) {
    for (auto& c : calls_)
        if (c.owner_key == &owner) c.cancelled = true;
}

void Scheduler::cancel_all(const Component& owner) {
    cancel_calls(owner);
    for (auto& r : routines_) {
        if (!r || r->owner_key != &owner) continue;
        // A routine that ends its own component is freed once it suspends.
        if (r.get() == running_) r->killed = true;
        else r->routine = Routine();
    }
}

bool Scheduler::pending(const Component& owner, std::string_view name) const {
    for (const auto& c : calls_)
        if (!c.cancelled && c.owner_key == &owner && c.name == name) return true;
    return false;
}

std::size_t Scheduler::pending_count() const {
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.cancelled; }));
}

double Scheduler::next_due() const {
    double best = std::numeric_limits<double>::infinity();
    // Looks at calls alone; a waiting routine does not shorten the result.
    for (const auto& c : calls_)
        if (!c.cancelled) best = std::min(best, c.due);
    return best;
}

double Scheduler::next_due(std::uint64_t frame) const {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& c : calls_)
        if (!c.cancelled && runnable(c, frame)) best = std::min(best, c.due);
    for (const auto& r : routines_)
        if (r && !r->routine.done()) best = std::min(best, r->routine.wake_time());
    return best;
}

bool Scheduler::owner_alive(const std::weak_ptr<Component>& owner) const {
    auto sp = owner.lock();
    return sp && !sp->destroyed();
}

void Scheduler::start_routine(Component& owner, Routine routine, double now, std::uint64_t frame) {
    // On the heap, so ref stays valid when this routine starts another and routines_ grows.
    // last_frame begins at a value no real frame reaches, or the first poll could be skipped.
    auto r = std::make_unique<RunningRoutine>(
        RunningRoutine{owner.weak_from_this(), &owner, std::move(routine), std::numeric_limits<std::uint64_t>::max()});
    RunningRoutine& ref = *r;
    routines_.push_back(std::move(r));
    // Runs at once up to its first wait, as a call would.
    poll_routine(ref, now, frame);
}

void Scheduler::poll_routine(RunningRoutine& r, double now, std::uint64_t frame) {
    if (r.routine.done()) return;
    // A wait for a time resumes at that time, inside a long frame too;
    // any other wait resumes at most once a frame.
    if (std::isfinite(r.routine.wake_time()) ? r.routine.wake_time() > now + kTimeEpsilon : r.last_frame == frame)
        return;
    if (!owner_alive(r.owner)) {
        r.routine = Routine();
        return;
    }
    r.last_frame = frame;
    RunningRoutine* outer = running_;
    running_ = &r;
    try {
        if (!r.routine.poll(now)) r.routine = Routine();
    } catch (const std::exception& e) {
        log_error(std::string("routine failed: ") + e.what());
        r.routine = Routine();
    }
    running_ = outer;
    if (r.killed) r.routine = Routine();
}

void Scheduler::run(double now, std::uint64_t frame) {
    // Pick what is due now; calls made while running are due later (a delay
    // of 0 means the next frame).
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        const Call& c = calls_[i];
        if (!c.cancelled && runnable(c, frame) && c.due <= now + kTimeEpsilon) due.push_back(i);
    }
    std::sort(due.begin(), due.end(), [this](std::size_t a, std::size_t b) {
        if (calls_[a].due != calls_[b].due) return calls_[a].due < calls_[b].due;
        return calls_[a].seq < calls_[b].seq;
    });
    // Calls only ever join the end of calls_ while it runs (nothing is erased
    // before the sweep below), so the picked indices stay valid.
    for (std::size_t i : due) {
        Call& c = calls_[i];
        if (c.cancelled) continue;
        if (!owner_alive(c.owner)) {
            c.cancelled = true;
            continue;
        }
        std::function<void()> fn = c.fn;
        if (c.interval < 0) {
            c.cancelled = true;
        } else {
            c.due += std::max(c.interval, 0.0);
            // Each interval is run at its own time; one too short to tell
            // from now runs again on the next frame, never twice at once.
            c.next_frame = c.due <= now + kTimeEpsilon;
            if (c.next_frame) c.due = now;
            c.made_on_frame = frame;
        }
        try {
            fn();
        } catch (const std::exception& e) {
            log_error(std::string("delayed call failed: ") + e.what());
        }
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                [this](const Call& c) { return c.cancelled || !owner_alive(c.owner); }),
                 calls_.end());

    for (std::size_t i = 0; i < routines_.size(); ++i) poll_routine(*routines_[i], now, frame);
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::unique_ptr<RunningRoutine>& r) { return r->routine.done(); }),
                    routines_.end());
}

}  // namespace lk
