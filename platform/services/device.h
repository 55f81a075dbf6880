// The device the game runs on: system links, quitting, vibration, identity.
#pragma once

#include <string>

#include "platform/base/platform_kind.h"

namespace lk {

class Device {
public:
    virtual ~Device() = default;
    // Opens the link with the system (on the browser build the game asks the
    // hosting page instead; see HostPage::open_in_new_tab).
    virtual void open_url(const std::string& url) = 0;
    // Ends the application after the current frame.
    virtual void quit() = 0;
    virtual void vibrate() = 0;
    // The store identifier of the application (setting "application_id").
    virtual std::string application_id() const = 0;
    virtual PlatformKind platform() const = 0;
};

}  // namespace lk
