// The browser build's web portal. The ad-controller JSON says which
// advertising provider serves which site; the hosting page reports the site
// through portal_call (a page message to the node that carries Global), and
// every advertisement request looks the site of that moment up in the
// controller's first entry and calls the page function of the provider it
// finds. Nothing comes back from an advertisement. Global offers these
// operations under their scene names and keeps what the portal reads
// (core/device_interfaces.h).
#pragma once

#include <string>

#include "core/device_interfaces.h"
#include "platform/scene/routine.h"

// The portal Global is given (registered with the ad manager's components).
class WebAdPortal final : public WebPortal {
public:
    int start(Global& global) override;
    void play_web_ad(Global& global) override;
    void gd_ads_calling(Global& global) override;

    // The ad-controller JSON: with val 0 the distributor's copy, with 1 the
    // portal's (tried when the first cannot be read). A routine of Global's.
    static lk::Routine check_website(Global& global, int val);
    static void portal_call(const std::string& domain);
};
