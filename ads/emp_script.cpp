/*
 * Runs the interstitial schedule, the walkthrough offer and the native dialogs on two ad slots
 * that start fetches. The schedule goes from ita_mid_call through final_app_ita to final_ita_Ad by
 * timed invoke calls, and ad_value keeps a second run from starting during the cooldown. The
 * walkthrough offer reads Walthrough_Ad_Ready and walkthrough_enabled, which the rewarded slot's
 * loaded, reward and closed events change. These flags are static, so all instances share them.
 * The room is covered before a dialog, the loader or an advertisement comes up.
 */
#include "ads/emp_script.h"

#include <cstdio>
#include <string>

#include "core/class_state.h"
#include "core/global.h"
#include "core/room_cover.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/scene/world.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/services/dialogs.h"
#include "platform/services/services.h"

namespace {

// The flags outlive any single component because they are static, so their reset is registered
// here and not left to a constructor.
const ProgramStartReset emp_reset(&EMP_Script::reset_class_state);

constexpr double kLoaderStep = 3;  // the overlay's two chained delays
constexpr double kCooldown = 240;

// A query value: everything but unreserved characters percent-encoded.
std::string query_value(const std::string& s) {
    std::string out;
    // The unsigned type matters: byte 0xC3 must reach the format as 195 and give %C3. Where char
    // is signed it would arrive as a negative int and print eight hex digits.
    for (const unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // A percent sign, two hex digits and the terminator fill the four bytes exactly; a
            // space (32) becomes %20.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

// ad_value is the one flag that starts true; with false, ita_mid_call would return at once and
// nothing would start the timer that sets it again.
void EMP_Script::reset_class_state() {
    Global = nullptr;
    walkthrough_enabled = false;
    Walthrough_Ad_Ready = false;
    ad_value = true;
}

// The names passed to invoke further down are spelled as in this table, so a rename has to change
// both places.
void EMP_Script::describe(lk::Fields<EMP_Script>& f) {
    f.method("ShowRewardedAds", &EMP_Script::ShowRewardedAds, "the walkthrough offer (phone build)");
    f.method("Walkthrough_Ad_Ready", &EMP_Script::Walkthrough_Ad_Ready,
             "the rewarded slot has an advertisement loaded");
    f.method("Show_Walkthrough_RewardedAds", &EMP_Script::Show_Walkthrough_RewardedAds,
             "the offer's \"Watch\" button: shows the rewarded advertisement if one is loaded");
    f.method("RV_Closed", &EMP_Script::RV_Closed,
             "the rewarded advertisement closed: opens the walkthrough when it was watched");
    f.method("ita_mid_call", &EMP_Script::ita_mid_call, "the interstitial schedule after a puzzle (phone build)");
    f.method("final_app_ita", &EMP_Script::final_app_ita, "a step of the interstitial schedule");
    f.method("final_ita_Ad", &EMP_Script::final_ita_Ad, "a step of the interstitial schedule");
    f.method("ad_value_fun", &EMP_Script::ad_value_fun, "a step of the interstitial schedule");
    f.method("ShowInterestialAds", &EMP_Script::ShowInterestialAds, "shows the interstitial if one is loaded");
    f.method("Rating_Game", &EMP_Script::Rating_Game, "the rating dialog");
    f.method("Quit_fun", &EMP_Script::Quit_fun, "the exit dialog (the back key)");
    f.method("ShowBannerAds", &EMP_Script::ShowBannerAds, "no effect (a named entry point)");
    f.method("Share_Game", &EMP_Script::Share_Game, "no effect (a named entry point)");
    f.method("first_ita_Ad_call", &EMP_Script::first_ita_Ad_call, "no effect (a named entry point)");
    f.method("first_ita_Ad", &EMP_Script::first_ita_Ad, "no effect (a named entry point)");
}

void EMP_Script::awake() { Global = find_global(node()); }

void EMP_Script::start() {
    Global = find_global(node());
    // Without the service both slot pointers stay null. The two methods that show advertisements
    // test for that, and the dialogs work without slots.
    auto* ads = world()->service<lk::AdvertisingService>();
    if (!ads) {
        lk::log_warning("EMP_Script: no advertising service; no advertisements in this run");
        return;
    }
    MyinterstitialAd = ads->interstitial_slot("Interstitial Ad");
    Walkthrough_RV_Ad = ads->rewarded_slot("Walkthrough Ad");
    lk::AdEvents events;
    events.on_loaded = lk::while_alive(*this, [this] { Walkthrough_Ad_Ready(); });
    // The reward is the player's even when this manager has gone meanwhile.
    std::weak_ptr<lk::Component> weak = weak_from_this();
    events.on_reward_earned = [weak](const lk::AdReward& r) {
        // lock gives either an owner that lives through the call or null. When the component is
        // gone or marked destroyed, only the static flag is set and no video opens.
        auto self = weak.lock();
        if (self && !self->destroyed()) static_cast<EMP_Script*>(self.get())->Walkthrough_Ad_Rewarded(r);
        else walkthrough_enabled = true;
    };
    events.on_closed = lk::while_alive(*this, [this] { RV_Closed(); });
    // The handlers are attached before initialise, so a load that completes early still finds
    // them.
    Walkthrough_RV_Ad->set_events(std::move(events));
    const lk::Device* device = world()->service<lk::Device>();
    ads->initialise(device ? device->application_id() : std::string(),
                    [] { lk::log_info("advertising service initialised"); });
}

bool EMP_Script::on_phone() const { return world()->platform() == lk::PlatformKind::phone; }

// Returns null after a warning when there is no dialog service, and callers must stop then. The
// room is covered only when a dialog can follow; who is just the log prefix.
lk::Dialogs* EMP_Script::dialogs(const char* who) {
    auto* d = world()->service<lk::Dialogs>();
    if (d) cover_room(*world());
    else lk::log_warning(std::string(who) + ": no dialog facility");
    return d;
}

// An empty url is a valid way to say there is nothing to open: it is logged under the name in
// what, and the device is not asked.
void EMP_Script::open_link(const std::string& url, const char* what) {
    if (url.empty()) {
        lk::log_warning(std::string("EMP_Script: ") + what + " is empty; nothing opened");
        return;
    }
    if (auto* device = world()->service<lk::Device>()) device->open_url(url);
    else lk::log_warning("EMP_Script: no device service to open " + url);
}

void EMP_Script::open_walkthrough_video() {
    // The scheme is added here, so youtube has to hold an address without one. A null Global or an
    // empty field passes an empty string on to open_link.
    open_link(Global && !Global->youtube.empty() ? "https://" + Global->youtube : std::string(),
              "the walkthrough video (Global.youtube)");
}

// ---- the walkthrough offer -------------------------------------------------

void EMP_Script::ShowRewardedAds() {
    if (!on_phone()) return;
    lk::Dialogs* d = dialogs("ShowRewardedAds");
    if (!d) return;
    auto empty = [] { lk::log_info("Empty Button pressed"); };
    auto no = [] { lk::log_info("No Button pressed"); };
    // After a reward both flags are true, so the second test is what keeps a player who has
    // unlocked the walkthrough from being asked to watch another advertisement.
    if (!Walthrough_Ad_Ready || walkthrough_enabled) {
        // The middle label is empty in both offers, and its handler only logs.
        d->three_button("Need Help", "Watch our Walkthrough for this Game", "Watch", "", "No, thanks",
                        lk::while_alive(*this,
                                        [this] {
                                            open_walkthrough_video();
                                            lk::log_info("Watch Button pressed");
                                        }),
                        empty, no);
    } else {
        d->three_button("Watch Walkthrough", "Are you ready to watch an ad completely to see a video?", "Watch", "",
                        "No, thanks",
                        lk::while_alive(*this,
                                        [this] {
                                            Show_Walkthrough_RewardedAds();
                                            lk::log_info("Watch Button pressed");
                                        }),
                        empty, no);
    }
}

// Once the walkthrough is unlocked, later loads no longer raise the flag.
void EMP_Script::Walkthrough_Ad_Ready() {
    if (!walkthrough_enabled) Walthrough_Ad_Ready = true;
}

void EMP_Script::Show_Walkthrough_RewardedAds() {
    lk::log_info("Walk_RV_Play");
    // The offer was chosen by a flag that may be older than the slot's state, so the slot itself
    // is asked when the button is pressed.
    if (!Walkthrough_RV_Ad || !Walkthrough_RV_Ad->is_loaded()) return;
    cover_room(*world());
    Walkthrough_RV_Ad->show();
}

// The flag doubles as the mark of a completed advertisement: RV_Closed returns at once when it is
// set, so the video is opened here and not on closing.
void EMP_Script::Walkthrough_Ad_Rewarded(const lk::AdReward&) {
    walkthrough_enabled = true;
    open_walkthrough_video();
}

void EMP_Script::RV_Closed() {
    // Past this line no reward has been earned in this run, so the advertisement counts as cut
    // short.
    if (walkthrough_enabled) return;
    if (Walkthrough_RV_Ad) Walkthrough_RV_Ad->load();
    // Until a load notification raises the flag again, ShowRewardedAds offers the video without an
    // advertisement.
    Walthrough_Ad_Ready = false;
    if (lk::Dialogs* d = dialogs("RV_Closed"))
        d->one_button("Sorry", "Watch a ad complete to see walkthrough", "Ok",
                      [] { lk::log_info("OK Button pressed"); });
}

// ---- the interstitial schedule ---------------------------------------------

void EMP_Script::set_loader_active(bool active) {
    // The root stands in for a missing canvas. A missing Ad_Loader is only logged, so the schedule
    // goes on without an overlay.
    lk::Node* canvas = Global && Global->Canvas.get() ? Global->Canvas.get() : &node().root();
    if (active) cover_room(*world());
    if (lk::Node* loader = canvas->find_child("Ad_Loader")) loader->set_active(active);
    else lk::log_warning("EMP_Script: no node 'Ad_Loader' under the canvas");
}

void EMP_Script::ita_mid_call() {
    // A refused call is dropped, not queued, and leaves the running timers alone.
    if (!ad_value || !on_phone()) return;
    set_loader_active(true);
    // Timeline of an accepted call at 0 s: final_app_ita at 3, final_ita_Ad at 6, ad_value true
    // again at 240.
    invoke("final_app_ita", kLoaderStep);
    ad_value = false;
    // The cooldown counts from this call, whether or not an interstitial turns out to be loaded at
    // the end of the delays.
    invoke("ad_value_fun", kCooldown);
}

void EMP_Script::final_app_ita() {
    // The loader is normally on already; setting it again keeps it up for the second delay.
    set_loader_active(true);
    invoke("final_ita_Ad", kLoaderStep);
}

void EMP_Script::final_ita_Ad() {
    // The overlay goes first, so it is gone even when no interstitial is loaded.
    set_loader_active(false);
    ShowInterestialAds();
}

void EMP_Script::ad_value_fun() { ad_value = true; }

void EMP_Script::ShowInterestialAds() {
    if (!MyinterstitialAd || !MyinterstitialAd->is_loaded()) return;
    cover_room(*world());
    MyinterstitialAd->show();
}

// ---- rating and exit --------------------------------------------------------

void EMP_Script::Rating_Game() {
    lk::Dialogs* d = dialogs("Rating_Game");
    if (!d) return;
    d->three_button(
        "Like this game?", "Please rate to support future updates!", "Rate app", "later", "No, thanks",
        lk::while_alive(*this,
                        [this] {
                            // Setting and id are read when the button is pressed, not when the
                            // dialog opens.
                            const std::string page = world()->settings().text("store_details_url");
                            const lk::Device* device = world()->service<lk::Device>();
                            const std::string id = device ? device->application_id() : std::string();
                            if (page.empty() || id.empty()) {
                                lk::log_warning(
                                    "Rating_Game: the store page needs the settings store_details_url "
                                    "and application_id; nothing opened");
                            } else {
                                // A page that already has a query gets its id after '&', any other
                                // after '?'. An id such as a.b passes query_value unchanged, since
                                // dots are unreserved.
                                const char joint = page.find('?') == std::string::npos ? '?' : '&';
                                open_link(page + joint + "id=" + query_value(id), "the store page");
                            }
                            lk::log_info("Rate Button pressed");
                        }),
        [] { lk::log_info("Later Button pressed"); }, [] { lk::log_info("No Button pressed"); });
}

void EMP_Script::Quit_fun() {
    if (world()->platform() == lk::PlatformKind::browser) {
        lk::log_info("Quit_fun: a page cannot close itself; no exit dialog in the browser build");
        return;
    }
    lk::Dialogs* d = dialogs("Quit_fun");
    if (!d) return;
    d->three_button(
        "Exit Game", "Do you really want to exit?", "Yes", "", "No",
        lk::while_alive(*this,
                        [this] {
                            // The world's own quit request covers builds that have no device
                            // service.
                            if (auto* device = world()->service<lk::Device>()) device->quit();
                            else world()->request_quit();
                            lk::log_info("Yes Button pressed");
                        }),
        [] { lk::log_info("Later Button pressed"); }, [] { lk::log_info("No Button pressed"); });
}
