// Delivery of device-service notifications on the game's thread.
//
// Every answer a service gives (an ad loaded, a dialog button pressed, a
// capture finished, a page message) is posted here and delivered from the
// frame loop, in the input phase of a later frame, never from inside the call
// that asked for it. Backends whose platform answers at odd moments (a
// browser callback, a phone's main thread) post here too, so the game sees
// the same ordering on every backend.
//
// The service interfaces themselves live in ads.h, dialogs.h, push.h,
// screenshots.h, host_page.h and device.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/component.h"

namespace lk {

class World;

class ServiceQueue {
public:
    // Delivered `frames_later` frames from now (at least 1: the next frame).
    // Posting from inside a delivered callback also waits for a later frame.
    void post(std::function<void()> fn, int frames_later = 1);

    // Runs what is due; the world calls this once per frame.
    void deliver();

    std::size_t pending() const { return items_.size(); }
    // Number of deliveries so far (one per frame since installation).
    std::uint64_t ticks() const { return ticks_; }

private:
    struct Item {
        std::uint64_t due;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    std::vector<Item> items_;
    std::uint64_t ticks_ = 0;
    std::uint64_t next_seq_ = 0;
};

// The world's queue, created (and hooked into the input phase) on first use.
ServiceQueue& service_queue(World& world);

// Wraps `fn` so that it does nothing once `owner` is destroyed; a component
// that hands a service a callback on itself passes it through this:
// `while_alive(*this, [this] { RV_Closed(); })`,
// `while_alive<const AdReward&>(*this, [this](const AdReward& r) { ... })`.
template <class... Args>
std::function<void(Args...)> while_alive(Component& owner, std::type_identity_t<std::function<void(Args...)>> fn) {
    std::weak_ptr<Component> weak = owner.weak_from_this();
    return [weak, fn = std::move(fn)](Args... args) {
        auto c = weak.lock();
        if (!c || c->destroyed() || !fn) return;
        fn(std::forward<Args>(args)...);
    };
}

// A list of handlers that can be added and removed by id while it is being
// called (one call sees the handlers present when it began).
template <class... Args>
class HandlerList {
public:
    int add(std::function<void(Args...)> fn) {
        handlers_.push_back({next_id_, std::move(fn)});
        return next_id_++;
    }
    void remove(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->id == id) {
                handlers_.erase(it);
                return;
            }
    }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }
    void call(const Args&... args) const {
        const auto snapshot = handlers_;
        for (const auto& h : snapshot) {
            if (!still_present(h.id)) continue;  // removed by an earlier handler of this call
            if (h.fn) h.fn(args...);
        }
    }

private:
    struct Entry {
        int id;
        std::function<void(Args...)> fn;
    };
    bool still_present(int id) const {
        for (const auto& h : handlers_)
            if (h.id == id) return true;
        return false;
    }
    std::vector<Entry> handlers_;
    int next_id_ = 1;
};

}  // namespace lk
