// The push-notification service of the phone: the set-up the game makes at
// start. The game sends nothing and reacts to nothing; handlers are called on
// a later frame through the world's ServiceQueue.
#pragma once

#include <functional>
#include <string>

namespace lk {

struct PushNotification {
    std::string title;
    std::string body;
    std::string link;
};

struct PushSetupOptions {
    bool auto_permission_prompt = true;
    // Off: a notification's link opens outside the game.
    bool open_links_in_game = true;
};

enum class PushForegroundDisplay { none, system_notification, in_game_alert };

class PushService {
public:
    virtual ~PushService() = default;
    // Begins the set-up for the service's application identifier (no sender number).
    virtual void begin_setup(const std::string& app_id) = 0;
    virtual void set_opened_handler(std::function<void(const PushNotification&)> handler) = 0;
    virtual void set_options(const PushSetupOptions& options) = 0;
    virtual void finish_setup() = 0;
    virtual void set_foreground_display(PushForegroundDisplay display) = 0;
    // The player's answer reaches `on_answer` on a later frame.
    virtual void request_permission(std::function<void(bool granted)> on_answer) = 0;
};

// The service's identifiers are 36 characters: hexadecimal groups of 8, 4,
// 4, 4 and 12 joined by '-'.
inline bool is_push_app_id(const std::string& id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace lk
