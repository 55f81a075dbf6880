/*
 * Runs callbacks on a later frame of the world. post stamps each with a due tick and a sequence
 * number, and deliver, run once a frame by the system service_queue installs, advances the tick
 * and calls what is due.
 */
#include "platform/services/services.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace lk {

void ServiceQueue::post(std::function<void()> fn, int frames_later) {
    if (!fn) return;
    // At least one tick: posted at tick 5 with 0, an item is due at 6.
    const std::uint64_t wait = frames_later < 1 ? 1 : static_cast<std::uint64_t>(frames_later);
    items_.push_back({ticks_ + wait, next_seq_++, std::move(fn)});
}

void ServiceQueue::deliver() {
    ++ticks_;
    // Take the due items out first: callbacks post new items (due later).
    std::vector<Item> due;
    // Items not yet due move to the front and stay; the rest are taken.
    auto keep = std::stable_partition(items_.begin(), items_.end(), [this](const Item& i) { return i.due > ticks_; });
    due.assign(std::make_move_iterator(keep), std::make_move_iterator(items_.end()));
    items_.erase(keep, items_.end());
    std::stable_sort(due.begin(), due.end(),
                     [](const Item& a, const Item& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& item : due) {
        // One failing callback is logged and the others still run.
        try {
            item.fn();
        } catch (const std::exception& e) {
            log_error(std::string("service notification failed: ") + e.what());
        }
    }
}

ServiceQueue& service_queue(World& world) {
    // An existing queue is reused, so its system is added only once.
    if (auto* q = world.service<ServiceQueue>()) return *q;
    auto q = std::make_shared<ServiceQueue>();
    world.set_service<ServiceQueue>(q);
    std::weak_ptr<ServiceQueue> weak = q;
    world.add_system(SystemPhase::news, [weak](World&, float) {
        if (auto queue = weak.lock()) queue->deliver();
    });
    return *q;
}

}  // namespace lk
