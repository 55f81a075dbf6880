// Delayed calls, repeating calls and routines, each bound to a component.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/routine.h"

namespace lk {

class Component;

class Scheduler {
public:
    // `interval` < 0: once. A call with delay 0 runs on the next frame; one
    // with a longer delay runs at its due time, in the frame that reaches it
    // (the same frame when it falls inside the step that is running).
    void schedule(Component& owner, std::string name, std::function<void()> fn, double delay, double interval,
                  double now, std::uint64_t frame);
    void cancel(const Component& owner, std::string_view name);
    void cancel_calls(const Component& owner);
    // Calls and routines (the component is going away).
    void cancel_all(const Component& owner);
    bool pending(const Component& owner, std::string_view name) const;
    std::size_t pending_count() const;
    // Due time of the earliest pending call (infinity when none): how long a
    // windowed backend may sleep while nothing else happens.
    double next_due() const;
    // Due time of the earliest call or routine wait for a time that may still
    // run in frame `frame` (infinity when none): the world ends a sub-step there.
    double next_due(std::uint64_t frame) const;

    void start_routine(Component& owner, Routine routine, double now, std::uint64_t frame);
    std::size_t routine_count() const { return routines_.size(); }

    // Runs what is due at `now` on frame `frame`: delayed calls first (by due
    // time, then by the order they were made), then routines. A frame may run
    // it several times, at each due time inside its step; a call or routine
    // that waits for the next frame waits for a later frame number.
    void run(double now, std::uint64_t frame);

private:
    struct Call {
        std::weak_ptr<Component> owner;
        const Component* owner_key;
        std::string name;
        std::function<void()> fn;
        double due;
        double interval;
        std::uint64_t made_on_frame;
        std::uint64_t seq;
        bool next_frame;  // not before a frame after made_on_frame
        bool cancelled = false;
    };
    struct RunningRoutine {
        std::weak_ptr<Component> owner;
        const Component* owner_key;
        Routine routine;
        std::uint64_t last_frame;
        bool killed = false;
    };
    bool owner_alive(const std::weak_ptr<Component>& owner) const;
    static bool runnable(const Call& c, std::uint64_t frame) { return !c.next_frame || c.made_on_frame < frame; }
    void poll_routine(RunningRoutine& r, double now, std::uint64_t frame);

    std::vector<Call> calls_;
    std::vector<std::unique_ptr<RunningRoutine>> routines_;
    std::uint64_t next_seq_ = 0;
    RunningRoutine* running_ = nullptr;
};

}  // namespace lk
