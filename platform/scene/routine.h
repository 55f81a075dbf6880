// Routines: sequential code that waits for a delay, the next frame or an
// asynchronous result without blocking the frame loop.
//
//   lk::Routine Feed::fetch() {
//       co_await lk::wait_seconds(0.5);
//       HttpResponse r = co_await http->get(url);
//       ...
//   }
//   start_routine(fetch());
//
// A routine is resumed only from the frame loop, and ends (its frame freed)
// when its component is destroyed.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace lk::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace lk::coro
#else
#include <experimental/coroutine>
namespace lk::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace lk::coro
#endif

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace lk {

// A value that arrives later, on the game thread. Copies share one state.
template <class T>
class Async {
public:
    Async() : state_(std::make_shared<State>()) {}
    bool ready() const { return state_->value.has_value(); }
    const T& value() const { return *state_->value; }
    void resolve(T v) const {
        if (state_->value) return;
        state_->value = std::move(v);
        auto listeners = std::move(state_->listeners);
        for (auto& l : listeners) l(*state_->value);
    }
    // Called with the value once it arrives (at once if it is there).
    void then(std::function<void(const T&)> fn) const {
        if (ready()) fn(value());
        else state_->listeners.push_back(std::move(fn));
    }

private:
    struct State {
        std::optional<T> value;
        std::vector<std::function<void(const T&)>> listeners;
    };
    std::shared_ptr<State> state_;
};

class Routine {
public:
    struct promise_type {
        // What the routine waits for; empty means "run on the next frame".
        std::function<bool(double now)> ready;
        // A wait for a time: when it ends (infinity when the wait is not for a time).
        double until = std::numeric_limits<double>::infinity();
        std::exception_ptr error;
        double now = 0;  // set by the scheduler before each resume

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // When a wait for a time ends; infinity for any other wait.
    double wake_time() const { return done() ? std::numeric_limits<double>::infinity() : handle_.promise().until; }
    // Resumes when its wait is over; returns false once finished.
    bool poll(double now);

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// co_await wait_seconds(s): resumes `s` seconds later, at that time inside
// the frame that reaches it (0 or less: on the next frame).
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().ready = nullptr;
        if (seconds > 0) h.promise().until = h.promise().now + seconds;
    }
    void await_resume() const noexcept {}
};
inline WaitSeconds wait_seconds(double s) { return {s}; }

// co_await next_frame(): resumes on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().ready = nullptr; }
    void await_resume() const noexcept {}
};
inline NextFrame next_frame() { return {}; }

// co_await an Async<T>: resumes on the frame after the value arrived.
template <class T>
struct AsyncAwaiter {
    Async<T> async;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        Async<T> a = async;
        h.promise().ready = [a](double) { return a.ready(); };
    }
    T await_resume() const { return async.value(); }
};
template <class T>
AsyncAwaiter<T> operator co_await(Async<T> a) {
    return {std::move(a)};
}

inline bool Routine::poll(double now) {
    if (!handle_ || handle_.done()) return false;
    auto& p = handle_.promise();
    if (p.until > now + 1e-9 && std::isfinite(p.until)) return true;
    if (p.ready && !p.ready(now)) return true;
    p.ready = nullptr;
    p.until = std::numeric_limits<double>::infinity();
    p.now = now;
    handle_.resume();
    if (handle_.done()) {
        if (p.error) std::rethrow_exception(p.error);
        return false;
    }
    return true;
}

}  // namespace lk
