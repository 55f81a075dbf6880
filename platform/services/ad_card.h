// The placeholder a simulated advertising service shows in a window: a
// full-screen card saying it is a test advertisement, the slot's name, a
// countdown and a close button. It takes every press while it is up, as a
// real advertisement over the game would. The service decides what the
// countdown means; the card only shows it and reports the close button.
#pragma once

#include <functional>
#include <string>

#include "platform/scene/node.h"

namespace lk {

class World;

class AdCard {
public:
    // Above the scene, below the engine-drawn dialogs.
    static constexpr int kSortingOrder = 29000;

    explicit AdCard(World& world) : world_(world) {}

    // Replaces an open card. `on_close` runs when the close button is tapped.
    void open(const std::string& slot_name, bool rewarded, std::function<void()> on_close);
    // The countdown line: seconds left, then what the end gave.
    void show_countdown(double seconds_left, bool reward_earned);
    void close();

    bool is_open() const { return root_.get() && !root_.get()->pending_destroy(); }
    // The text of the countdown line now ("" when closed).
    std::string countdown_text() const;
    // The close button, as a tap on it would; false when no card is open.
    bool press_close();

private:
    World& world_;
    NodeRef root_;
    NodeRef countdown_;
    bool rewarded_ = false;
    std::string shown_;
    std::function<void()> on_close_;
};

}  // namespace lk
