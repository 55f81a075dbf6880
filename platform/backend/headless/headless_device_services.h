// Headless device services: each records what the game asked and answers as
// a test or a scripted run decides, on a later frame (through the world's
// ServiceQueue), like the real services do.
// Implements: advertising, native dialogs, push set-up, screenshots (pixels
// from a settable renderer, plain by default; real PNG files), the hosting
// page (functions defined by tests), the device.
// Lacks: real advertisements, system dialogs, a script engine for evaluate().
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/settings.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/services/dialogs.h"
#include "platform/services/host_page.h"
#include "platform/services/push.h"
#include "platform/services/screenshots.h"
#include "platform/services/services.h"

namespace lk {

class World;

// ---- advertising ----------------------------------------------------------

// How a slot of that name behaves; may be changed at any time. The
// defaults answer at once (tests); settings of the build override them per
// slot when the service is initialised (see apply_ad_settings).
struct AdScript {
    bool fills = true;        // a load succeeds (else on_failed_to_load)
    bool auto_load = true;    // loads once the service is initialised, and after every close
    int load_frames = 1;      // frames from a load request to its notification ...
    double load_seconds = 0;  // ... or, when above 0, seconds of game time
    // How a shown advertisement ends: by itself (watched to the end, or left
    // at once), or when the player closes it (finish(), the card's button).
    bool auto_finish = true;
    bool watch_to_end = true;
    // The countdown of a shown advertisement; a rewarded one earns its reward
    // when it runs out. 0: no countdown (a watched view ends at once).
    double view_seconds = 0;
    AdReward reward{"reward", 1};
};

// Reads the settings "ads.<slot>.fills" (boolean), "ads.<slot>.load_seconds",
// "ads.<slot>.seconds" (numbers >= 0) and "ads.<slot>.ends" ("watched",
// "closed" or "player") into `script`; a bad value is logged and ignored.
void apply_ad_settings(const Settings& settings, const std::string& slot, AdScript& script);

class HeadlessAds;
class AdCard;

class HeadlessAdSlot : public AdSlot, public std::enable_shared_from_this<HeadlessAdSlot> {
public:
    HeadlessAdSlot(HeadlessAds& owner, std::string name, AdKind kind);

    const std::string& name() const override { return name_; }
    AdKind kind() const override { return kind_; }
    bool is_loaded() const override { return loaded_; }
    void load() override;
    void show() override;
    void set_events(AdEvents events) override { events_ = std::move(events); }

    bool loading() const { return loading_; }
    bool showing() const { return showing_; }
    // Seconds left of the shown advertisement's countdown (0 when none).
    double seconds_left() const;
    bool reward_earned() const { return rewarded_; }
    // The player ends the shown advertisement: watched to the end (a
    // rewarded one earns its reward now if its countdown has not) or left.
    void finish(bool watched_to_end);

private:
    friend class HeadlessAds;
    AdScript& script() const;
    void record(const std::string& line) const;
    void loaded_or_failed();
    void countdown_over();
    void post_reward();

    HeadlessAds* owner_;
    std::string name_;
    AdKind kind_;
    AdEvents events_;
    bool loaded_ = false;
    bool loading_ = false;
    bool showing_ = false;
    bool rewarded_ = false;
    double load_due_ = -1;  // game time of a pending timed load, else < 0
    double view_end_ = -1;  // game time the countdown runs out, else < 0
};

class HeadlessAds : public AdvertisingService {
public:
    // With a world, timed loads and countdowns run on its clock and the
    // build's settings configure the slots.
    explicit HeadlessAds(ServiceQueue& queue, World* world = nullptr) : queue_(&queue), world_(world) {}

    void initialise(const std::string& app_id, std::function<void()> on_initialised) override;
    bool initialised() const override { return initialised_; }
    std::shared_ptr<AdSlot> interstitial_slot(const std::string& name) override {
        return slot(name, AdKind::interstitial);
    }
    std::shared_ptr<AdSlot> rewarded_slot(const std::string& name) override { return slot(name, AdKind::rewarded); }

    // The behaviour of the slot `name` (made on first use, before or after the slot).
    AdScript& script(const std::string& name);
    // What slots without a script of their own start from.
    void set_default_script(const AdScript& s) { default_script_ = s; }
    std::shared_ptr<HeadlessAdSlot> find_slot(const std::string& name) const;
    // The slot whose advertisement is up now, or null.
    std::shared_ptr<HeadlessAdSlot> showing_slot() const;
    // Shown advertisements appear on this card (windows).
    void set_card(std::shared_ptr<AdCard> card) { card_ = std::move(card); }
    AdCard* card() const { return card_.get(); }
    // "initialise <app id>", "initialised", "load <slot>", "loaded <slot>",
    // "failed <slot>", "show <slot>", "show ignored <slot>", "reward <slot>",
    // "closed <slot>", in order.
    const std::vector<std::string>& record() const { return record_; }
    const std::string& app_id() const { return app_id_; }

    // Runs timed loads and countdowns that are due (once a frame).
    void tick();

private:
    friend class HeadlessAdSlot;
    std::shared_ptr<HeadlessAdSlot> slot(const std::string& name, AdKind kind);
    double now() const;
    // Settings of the build for this slot, read once the service is initialised.
    void configure(const std::string& name);

    ServiceQueue* queue_;
    World* world_;
    AdScript default_script_;
    std::map<std::string, AdScript> scripts_;
    std::map<std::string, std::shared_ptr<HeadlessAdSlot>> slots_;
    std::vector<std::string> record_;
    std::string app_id_;
    bool initialised_ = false;
    std::shared_ptr<AdCard> card_;
    std::set<std::string> configured_;
};

// ---- dialogs --------------------------------------------------------------

enum class DialogKind { alert, date_picker, time_picker };

struct DialogRecord {
    DialogKind kind = DialogKind::alert;
    Alert alert;       // alerts
    DateTime initial;  // pickers
    bool answered = false;
};

// A scripted answer: a button by index or by label, or a picked date/time.
struct DialogAnswer {
    int button = -1;
    std::optional<std::string> label;
    std::optional<DateTime> picked;
    static DialogAnswer press(int index) { return {index, std::nullopt, std::nullopt}; }
    static DialogAnswer press(std::string label) { return {-1, std::move(label), std::nullopt}; }
    static DialogAnswer pick(DateTime t) { return {-1, std::nullopt, t}; }
};

class HeadlessDialogs : public Dialogs {
public:
    explicit HeadlessDialogs(ServiceQueue& queue) : queue_(&queue) {}

    void show_alert(Alert alert, std::function<void(int)> on_answer) override;
    void show_date_picker(DateTime initial, std::function<void(const DateTime&)> on_change,
                          std::function<void(const DateTime&)> on_close) override;
    void show_time_picker(std::function<void(const DateTime&)> on_change,
                          std::function<void(const DateTime&)> on_close) override;

    // Answers for the next dialogs shown, first in first used.
    void script(DialogAnswer answer) { scripted_.push_back(std::move(answer)); }
    std::size_t scripted_left() const { return scripted_.size(); }
    // Answers the newest open dialog now (delivered on the next frame);
    // false (and a warning) when there is none or the answer does not fit it.
    bool answer(const DialogAnswer& answer);
    // A change in the newest open picker that does not close it.
    bool change_pick(const DateTime& t);

    // Every dialog shown, in order.
    const std::vector<DialogRecord>& asked() const { return asked_; }
    std::size_t open_count() const { return open_.size(); }
    // The newest dialog still waiting for an answer, or null.
    const DialogRecord* newest_open() const { return open_.empty() ? nullptr : &asked_[open_.back().record]; }
    // The time a time picker starts at.
    void set_now(DateTime t) { now_ = t; }

private:
    struct Open {
        std::size_t record;
        std::function<void(int)> on_answer;
        std::function<void(const DateTime&)> on_change;
        std::function<void(const DateTime&)> on_close;
    };
    void opened(Open open);
    bool apply(std::size_t open_index, const DialogAnswer& answer);

    ServiceQueue* queue_;
    std::deque<DialogAnswer> scripted_;
    std::vector<DialogRecord> asked_;
    std::vector<Open> open_;
    DateTime now_{2000, 1, 1, 12, 0, 0};
};

// ---- push -----------------------------------------------------------------

class HeadlessPush : public PushService {
public:
    explicit HeadlessPush(ServiceQueue& queue) : queue_(&queue) {}

    void begin_setup(const std::string& app_id) override;
    void set_opened_handler(std::function<void(const PushNotification&)> handler) override;
    void set_options(const PushSetupOptions& options) override;
    void finish_setup() override;
    void set_foreground_display(PushForegroundDisplay display) override;
    void request_permission(std::function<void(bool)> on_answer) override;

    // "begin_setup <id>", "set_opened_handler", "set_options
    // auto_permission_prompt=False open_links_in_game=False", "finish_setup",
    // "set_foreground_display system_notification", "request_permission".
    const std::vector<std::string>& calls() const { return calls_; }
    const PushSetupOptions& options() const { return options_; }
    PushForegroundDisplay foreground_display() const { return display_; }
    void set_permission_answer(bool granted) { grant_ = granted; }
    // The player opens a notification (the handler runs on the next frame).
    void open_notification(PushNotification n);

private:
    ServiceQueue* queue_;
    std::vector<std::string> calls_;
    std::function<void(const PushNotification&)> opened_;
    PushSetupOptions options_;
    PushForegroundDisplay display_ = PushForegroundDisplay::none;
    bool grant_ = true;
};

// ---- hosting page -----------------------------------------------------------

struct HostCall {
    std::string function;
    std::vector<std::string> args;
};

class HeadlessHostPage : public HostPage {
public:
    using PageFunction = std::function<std::string(const std::vector<std::string>&)>;
    explicit HeadlessHostPage(ServiceQueue& queue) : queue_(&queue) {}

    void call(const std::string& function, const std::vector<std::string>& args,
              std::function<void(const HostCallResult&)> on_result) override;
    void evaluate(const std::string& script, std::function<void(const HostCallResult&)> on_result) override;
    int add_message_handler(std::function<void(const HostMessage&)> handler) override {
        return handlers_.add(std::move(handler));
    }
    void remove_message_handler(int id) override { handlers_.remove(id); }

    // The page's functions; one that throws std::exception reports ok == false.
    void define_function(const std::string& name, PageFunction fn) { functions_[name] = std::move(fn); }
    void remove_function(const std::string& name) { functions_.erase(name); }
    // The page sends a message (handlers run on the next frame).
    void post_message(HostMessage message);

    // Every call, found or not, and every evaluated script, in order.
    const std::vector<HostCall>& calls() const { return calls_; }
    const std::vector<std::string>& scripts() const { return scripts_; }

private:
    ServiceQueue* queue_;
    std::map<std::string, PageFunction> functions_;
    HandlerList<HostMessage> handlers_;
    std::vector<HostCall> calls_;
    std::vector<std::string> scripts_;
};

// ---- device -----------------------------------------------------------------

class HeadlessDevice : public Device {
public:
    explicit HeadlessDevice(World& world) : world_(&world) {}

    void open_url(const std::string& url) override { opened_urls_.push_back(url); }
    void quit() override;
    void vibrate() override { ++vibrations_; }
    std::string application_id() const override;
    PlatformKind platform() const override;

    const std::vector<std::string>& opened_urls() const { return opened_urls_; }
    int vibrations() const { return vibrations_; }

private:
    World* world_;
    std::vector<std::string> opened_urls_;
    int vibrations_ = 0;
};

// ---- installation -----------------------------------------------------------

struct HeadlessDeviceServices {
    std::shared_ptr<HeadlessAds> ads;
    std::shared_ptr<HeadlessDialogs> dialogs;
    std::shared_ptr<HeadlessPush> push;
    std::shared_ptr<RenderedScreenshots> screenshots;
    std::shared_ptr<HeadlessHostPage> host_page;
    std::shared_ptr<HeadlessDevice> device;
};

// An opaque image of one colour: the headless renderer's default picture.
Image plain_image(int width, int height, std::uint32_t rgba = 0x404040FFu);

// Sets every device-service interface of the world (advertising, dialogs,
// push, screenshots, hosting page, device) to its headless implementation
// (once; later calls return the same set). Tests reach the headless controls
// through the returned set, also found as world.service<HeadlessDeviceServices>().
HeadlessDeviceServices& install_headless_device_services(World& world);

// The simulated advertising service as a player meets it: slots load after
// a second, a shown advertisement is a card with a 5 s countdown that stays
// up until it is closed (settings "ads.<slot>.*" change each slot). Used
// by windows and scripted runs; tests keep the answers at once.
void use_simulated_ads(HeadlessDeviceServices& services, World& world);

}  // namespace lk
