// The mobile advertising service (phone build): slots fetched by name, shown
// only when loaded; the slot's notifications arrive on a later frame through
// the world's ServiceQueue.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace lk {

enum class AdKind { interstitial, rewarded };

struct AdReward {
    std::string type;
    double amount = 0;
};

// Notifications of one slot; any may be left empty. For a fully watched
// rewarded advertisement, on_reward_earned comes before on_closed.
struct AdEvents {
    std::function<void()> on_loaded;
    std::function<void(const std::string& reason)> on_failed_to_load;
    std::function<void(const AdReward&)> on_reward_earned;
    std::function<void()> on_closed;
};

class AdSlot {
public:
    virtual ~AdSlot() = default;
    virtual const std::string& name() const = 0;
    virtual AdKind kind() const = 0;
    virtual bool is_loaded() const = 0;
    // Asks for an advertisement; a later on_loaded or on_failed_to_load.
    // Nothing happens while one is loaded or loading.
    virtual void load() = 0;
    // Shows the loaded advertisement; without one it does nothing and reports nothing.
    virtual void show() = 0;
    // Replaces the notifications; those already posted use the new ones.
    virtual void set_events(AdEvents events) = 0;
};

class AdvertisingService {
public:
    virtual ~AdvertisingService() = default;
    // `on_initialised` arrives on a later frame.
    virtual void initialise(const std::string& app_id, std::function<void()> on_initialised) = 0;
    virtual bool initialised() const = 0;
    // The same name gives the same slot. Whether a slot loads by itself is
    // part of the service's configuration, not of the game.
    virtual std::shared_ptr<AdSlot> interstitial_slot(const std::string& name) = 0;
    virtual std::shared_ptr<AdSlot> rewarded_slot(const std::string& name) = 0;
};

}  // namespace lk
