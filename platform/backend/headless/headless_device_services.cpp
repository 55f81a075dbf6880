/*
 * Answers for a phone's services on a run without a phone: advertisements, dialogs, push, the
 * hosting page, screenshots and the device. Calls are recorded and answered from scripts or
 * settings, and most answers go through the world's service queue rather than being called in
 * place. Timed advertisements differ: HeadlessAds::tick() runs as a world system and ends the
 * loads and views whose virtual time is up. install_headless_device_services() builds all of it
 * and registers each part under the interface the game asks for.
 */
#include "platform/backend/headless/headless_device_services.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/base/log.h"
#include "platform/scene/world.h"
#include "platform/services/ad_card.h"

namespace lk {

// ---- advertising ----------------------------------------------------------

void apply_ad_settings(const Settings& settings, const std::string& slot, AdScript& script) {
    // For a slot "bonus" the keys are ads.bonus.fills, ads.bonus.load_seconds, ads.bonus.seconds
    // and ads.bonus.ends. A missing key leaves the script's value as it was, and so does a value
    // that is not accepted, with a warning.
    const std::string key = "ads." + slot + ".";
    if (settings.has(key + "fills")) {
        const std::string v = settings.text(key + "fills");
        if (v == "true" || v == "false") script.fills = v == "true";
        else log_warning("setting " + key + "fills must be true or false; found '" + v + "'");
    }
    auto seconds = [&](const char* name, double& out) {
        if (!settings.has(key + name)) return;
        const double v = settings.number(key + name, -1);
        if (v >= 0 && v <= 3600) out = v;
        else
            log_warning("setting " + key + name + " must be seconds from 0 to 3600; found '" +
                        settings.text(key + name) + "'");
    };
    seconds("load_seconds", script.load_seconds);
    seconds("seconds", script.view_seconds);
    if (settings.has(key + "ends")) {
        const std::string v = settings.text(key + "ends");
        if (v == "watched") {
            script.auto_finish = true;
            script.watch_to_end = true;
        } else if (v == "closed") {
            script.auto_finish = true;
            script.watch_to_end = false;
        } else if (v == "player") {
            script.auto_finish = false;
        } else {
            log_warning("setting " + key + "ends must be watched, closed or player; found '" + v + "'");
        }
    }
}

HeadlessAdSlot::HeadlessAdSlot(HeadlessAds& owner, std::string name, AdKind kind)
    : owner_(&owner), name_(std::move(name)), kind_(kind) {}

AdScript& HeadlessAdSlot::script() const { return owner_->script(name_); }
void HeadlessAdSlot::record(const std::string& line) const { owner_->record_.push_back(line + " " + name_); }

double HeadlessAdSlot::seconds_left() const {
    // A negative view_end_ marks a view without a countdown. For an end at 15, the answer is 3 at
    // time 12 and 0 from 15 on.
    if (!showing_ || view_end_ < 0) return 0;
    return std::max(0.0, view_end_ - owner_->now());
}

// Every call is recorded, but only an idle slot starts a load. With a load time and a world clock,
// the end is left to tick(); otherwise it is posted to the queue with the script's load_frames.
void HeadlessAdSlot::load() {
    record("load");
    if (loaded_ || loading_ || showing_) return;
    loading_ = true;
    if (script().load_seconds > 0 && owner_->world_) {
        load_due_ = owner_->now() + script().load_seconds;
        return;
    }
    std::weak_ptr<HeadlessAdSlot> weak = weak_from_this();
    owner_->queue_->post(
        [weak] {
            if (auto self = weak.lock()) self->loaded_or_failed();
        },
        script().load_frames);
}

// Ends the load as the script's `fills` says. The state changes before the callbacks, so on_loaded
// may call show() and on_failed_to_load may call load() straight away. The first test drops a
// second ending of the same load.
void HeadlessAdSlot::loaded_or_failed() {
    if (!loading_) return;
    loading_ = false;
    load_due_ = -1;
    if (script().fills) {
        loaded_ = true;
        record("loaded");
        if (events_.on_loaded) events_.on_loaded();
    } else {
        record("failed");
        if (events_.on_failed_to_load) events_.on_failed_to_load("no advertisement to show");
    }
}

void HeadlessAdSlot::show() {
    if (!loaded_) {
        record("show ignored");
        return;
    }
    record("show");
    loaded_ = false;
    showing_ = true;
    rewarded_ = false;
    const AdScript& s = script();
    // Started at 10 with view_seconds of 5, the view ends at 15; without a view time or a world,
    // -1 means no countdown.
    view_end_ = s.view_seconds > 0 && owner_->world_ ? owner_->now() + s.view_seconds : -1;
    if (AdCard* card = owner_->card()) {
        std::weak_ptr<HeadlessAdSlot> weak = weak_from_this();
        card->open(name_, kind_ == AdKind::rewarded, [weak] {
            if (auto self = weak.lock()) self->finish(false);
        });
        card->show_countdown(seconds_left(), false);
    }
    // A view scripted to be closed early ends at once, and so does a watched one without a
    // countdown. A watched view with a countdown is left to countdown_over(); without auto_finish,
    // the view stays up until something else calls finish(), such as the card's callback.
    if (s.auto_finish && (!s.watch_to_end || view_end_ < 0)) finish(s.watch_to_end);
}

// At most one reward a view. rewarded_ is set when the reward is queued, not when it is delivered,
// so countdown_over() followed by finish(true) cannot earn it twice; show() clears it for the next
// view.
void HeadlessAdSlot::post_reward() {
    if (kind_ != AdKind::rewarded || rewarded_) return;
    rewarded_ = true;
    std::weak_ptr<HeadlessAdSlot> weak = weak_from_this();
    owner_->queue_->post([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->record("reward");
        if (self->events_.on_reward_earned) self->events_.on_reward_earned(self->script().reward);
    });
}

// Clearing view_end_ keeps tick() from coming here again in the next frame. The reward is earned
// now, even if the view stays up: closing the card later calls finish(false), which takes nothing
// back.
void HeadlessAdSlot::countdown_over() {
    view_end_ = -1;
    post_reward();
    if (AdCard* card = owner_->card()) card->show_countdown(0, rewarded_);
    if (script().auto_finish) finish(true);
}

void HeadlessAdSlot::finish(bool watched_to_end) {
    if (!showing_) {
        log_warning("headless ads: " + name_ + " is not showing an advertisement");
        return;
    }
    // A view left before its countdown ran out earns nothing.
    if (watched_to_end) post_reward();
    showing_ = false;
    view_end_ = -1;
    if (AdCard* card = owner_->card()) card->close();
    std::weak_ptr<HeadlessAdSlot> weak = weak_from_this();
    // The reward while the advertisement is still up, the close a frame later.
    owner_->queue_->post(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->record("closed");
            if (self->events_.on_closed) self->events_.on_closed();
            // Comes after on_closed, so when a handler has already started a load itself, this
            // load() is only recorded.
            if (self->script().auto_load && self->owner_->initialised_) self->load();
        },
        2);
}

// A name's first use copies default_script_, so changing the returned script affects that name
// alone.
AdScript& HeadlessAds::script(const std::string& name) {
    auto it = scripts_.find(name);
    if (it == scripts_.end()) it = scripts_.emplace(name, default_script_).first;
    return it->second;
}

double HeadlessAds::now() const { return world_ ? world_->time() : 0; }

void HeadlessAds::configure(const std::string& name) {
    // The order of the tests matters: insert() marks the name as done, so it must not run before
    // the world and the initialisation are there. After that each name is configured once, and
    // later changes made to its script are not overwritten by the settings.
    if (!world_ || !initialised_ || !configured_.insert(name).second) return;
    apply_ad_settings(world_->settings(), name, script(name));
}

void HeadlessAds::tick() {
    const double t = now();
    for (auto& [name, s] : slots_) {
        const auto keep = s;  // a notification may replace the map's entry
        if (keep->loading_ && keep->load_due_ >= 0 && t >= keep->load_due_) keep->loaded_or_failed();
        if (keep->showing_ && keep->view_end_ >= 0) {
            if (t >= keep->view_end_) keep->countdown_over();
            else if (card_) card_->show_countdown(keep->seconds_left(), false);
        }
    }
}

std::shared_ptr<HeadlessAdSlot> HeadlessAds::find_slot(const std::string& name) const {
    auto it = slots_.find(name);
    return it == slots_.end() ? nullptr : it->second;
}

std::shared_ptr<HeadlessAdSlot> HeadlessAds::showing_slot() const {
    for (const auto& [name, s] : slots_)
        if (s->showing()) return s;
    return nullptr;
}

// Returns the one slot of that name. The kind counts only when the slot is made; asking for the
// other kind later gives a warning and the existing slot.
std::shared_ptr<HeadlessAdSlot> HeadlessAds::slot(const std::string& name, AdKind kind) {
    if (auto existing = find_slot(name)) {
        if (existing->kind() != kind) log_warning("headless ads: slot '" + name + "' is of the other kind");
        return existing;
    }
    auto s = std::make_shared<HeadlessAdSlot>(*this, name, kind);
    slots_[name] = s;
    // Settings first, since load() reads the script at once. Before initialisation neither line
    // does anything, and initialise() catches up.
    configure(name);
    if (initialised_ && script(name).auto_load) s->load();
    return s;
}

void HeadlessAds::initialise(const std::string& app_id, std::function<void()> on_initialised) {
    record_.push_back("initialise " + app_id);
    if (app_id.empty()) log_warning("headless ads: initialised without an application id");
    app_id_ = app_id;
    if (initialised_) {
        if (on_initialised) queue_->post(std::move(on_initialised));
        return;
    }
    queue_->post([this, cb = std::move(on_initialised)] {
        // Tested again here because two calls may both be queued before either runs: the first
        // does the work, the second only calls back.
        if (!initialised_) {
            initialised_ = true;
            record_.push_back("initialised");
            for (auto& [name, s] : slots_) configure(name);
            for (auto& [name, s] : slots_)
                if (script(name).auto_load) s->load();
        }
        if (cb) cb();
    });
}

// ---- dialogs --------------------------------------------------------------

void HeadlessDialogs::opened(Open open) {
    open_.push_back(std::move(open));
    // A scripted answer is used up by the next dialog to open, whether or not it fits; one that
    // does not fit leaves the dialog open.
    if (scripted_.empty()) return;
    DialogAnswer a = std::move(scripted_.front());
    scripted_.pop_front();
    apply(open_.size() - 1, a);
}

void HeadlessDialogs::show_alert(Alert alert, std::function<void(int)> on_answer) {
    if (alert.buttons.empty() || alert.buttons.size() > 3)
        log_warning("dialog '" + alert.title + "' has " + std::to_string(alert.buttons.size()) + " buttons");
    DialogRecord r;
    r.kind = DialogKind::alert;
    r.alert = std::move(alert);
    asked_.push_back(std::move(r));
    // asked_ keeps a record of each dialog, while open_ holds the unanswered ones with their
    // callbacks and points back to the record by position.
    opened({asked_.size() - 1, std::move(on_answer), nullptr, nullptr});
}

void HeadlessDialogs::show_date_picker(DateTime initial, std::function<void(const DateTime&)> on_change,
                                       std::function<void(const DateTime&)> on_close) {
    DialogRecord r;
    r.kind = DialogKind::date_picker;
    r.initial = initial;
    asked_.push_back(std::move(r));
    opened({asked_.size() - 1, nullptr, std::move(on_change), std::move(on_close)});
}

void HeadlessDialogs::show_time_picker(std::function<void(const DateTime&)> on_change,
                                       std::function<void(const DateTime&)> on_close) {
    DialogRecord r;
    r.kind = DialogKind::time_picker;
    r.initial = now_;
    asked_.push_back(std::move(r));
    opened({asked_.size() - 1, nullptr, std::move(on_change), std::move(on_close)});
}

// Answers one open dialog. A label wins over a button number: with the buttons Yes and No, the
// label "No" gives 1, and a label that matches none gives -1 and is refused. A refusal returns
// false and leaves the dialog open for another answer.
bool HeadlessDialogs::apply(std::size_t open_index, const DialogAnswer& answer) {
    Open& o = open_[open_index];
    DialogRecord& r = asked_[o.record];
    if (r.kind == DialogKind::alert) {
        int button = answer.button;
        if (answer.label) {
            button = -1;
            for (std::size_t i = 0; i < r.alert.buttons.size(); ++i)
                if (r.alert.buttons[i] == *answer.label) {
                    button = static_cast<int>(i);
                    break;
                }
        }
        if (answer.picked || button < 0 || button >= static_cast<int>(r.alert.buttons.size())) {
            log_warning("headless dialogs: the answer does not fit dialog '" + r.alert.title + "'");
            return false;
        }
        queue_->post([cb = std::move(o.on_answer), button] {
            if (cb) cb(button);
        });
    } else {
        if (!answer.picked) {
            log_warning("headless dialogs: a picker needs a date and time as its answer");
            return false;
        }
        const DateTime t = *answer.picked;
        queue_->post([change = std::move(o.on_change), close = std::move(o.on_close), t] {
            if (change) change(t);
            if (close) close(t);
        });
    }
    r.answered = true;
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(open_index));
    return true;
}

bool HeadlessDialogs::answer(const DialogAnswer& answer) {
    if (open_.empty()) {
        log_warning("headless dialogs: no dialog is open");
        return false;
    }
    return apply(open_.size() - 1, answer);
}

bool HeadlessDialogs::change_pick(const DateTime& t) {
    if (open_.empty() || asked_[open_.back().record].kind == DialogKind::alert) {
        log_warning("headless dialogs: no picker is open");
        return false;
    }
    // on_change is copied here, not moved as in apply(), because the picker stays open and may
    // change again.
    queue_->post([change = open_.back().on_change, t] {
        if (change) change(t);
    });
    return true;
}

// ---- push -----------------------------------------------------------------

void HeadlessPush::begin_setup(const std::string& app_id) {
    if (!is_push_app_id(app_id)) log_warning("push: application id is not of the service's form");
    calls_.push_back("begin_setup " + app_id);
}

void HeadlessPush::set_opened_handler(std::function<void(const PushNotification&)> handler) {
    calls_.push_back("set_opened_handler");
    opened_ = std::move(handler);
}

void HeadlessPush::set_options(const PushSetupOptions& options) {
    options_ = options;
    calls_.push_back(std::string("set_options auto_permission_prompt=") + bool_text(options.auto_permission_prompt) +
                     " open_links_in_game=" + bool_text(options.open_links_in_game));
}

void HeadlessPush::finish_setup() { calls_.push_back("finish_setup"); }

void HeadlessPush::set_foreground_display(PushForegroundDisplay display) {
    display_ = display;
    const char* name = display == PushForegroundDisplay::system_notification ? "system_notification"
                       : display == PushForegroundDisplay::in_game_alert     ? "in_game_alert"
                                                                             : "none";
    calls_.push_back(std::string("set_foreground_display ") + name);
}

void HeadlessPush::request_permission(std::function<void(bool)> on_answer) {
    calls_.push_back("request_permission");
    // The answer is fixed when asked: changing grant_ before the queue runs does not alter it.
    queue_->post([cb = std::move(on_answer), granted = grant_] {
        if (cb) cb(granted);
    });
}

void HeadlessPush::open_notification(PushNotification n) {
    queue_->post([this, n = std::move(n)] {
        // Looked up on delivery, so a handler set after this call but before the queue runs still
        // gets the notification.
        if (opened_) opened_(n);
    });
}

// ---- hosting page -----------------------------------------------------------

void HeadlessHostPage::call(const std::string& function, const std::vector<std::string>& args,
                            std::function<void(const HostCallResult&)> on_result) {
    calls_.push_back({function, args});
    HostCallResult r;
    auto it = functions_.find(function);
    if (it == functions_.end()) {
        log_warning("page function '" + function + "' is missing");
        r.error = "no function '" + function + "' in the page";
    } else {
        r.found = true;
        try {
            // The page function runs right away; only its result is queued. An entry without a
            // function counts as a success with an empty value. ok is set after the call, so an
            // exception skips it.
            r.value = it->second ? it->second(args) : std::string();
            r.ok = true;
        } catch (const std::exception& e) {
            r.error = e.what();
            log_warning("page function '" + function + "' failed: " + r.error);
        }
    }
    if (on_result) queue_->post([cb = std::move(on_result), r = std::move(r)] { cb(r); });
}

void HeadlessHostPage::evaluate(const std::string& script, std::function<void(const HostCallResult&)> on_result) {
    // The script is recorded but not run, so the result reports success with no value.
    scripts_.push_back(script);
    if (!on_result) return;
    HostCallResult r;
    r.found = true;
    r.ok = true;
    queue_->post([cb = std::move(on_result), r = std::move(r)] { cb(r); });
}

void HeadlessHostPage::post_message(HostMessage message) {
    queue_->post([this, m = std::move(message)] { handlers_.call(m); });
}

// ---- device -----------------------------------------------------------------

void HeadlessDevice::quit() { world_->request_quit(); }
std::string HeadlessDevice::application_id() const { return world_->settings().text("application_id"); }
PlatformKind HeadlessDevice::platform() const { return world_->platform(); }

// ---- installation -----------------------------------------------------------

Image plain_image(int width, int height, std::uint32_t rgba) {
    Image image;
    // A picture without pixels stays empty; the 4-byte copy below needs at least one pixel.
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // Red sits in the top byte: 0x11223344 gives the bytes 11, 22, 33, 44 in hexadecimal.
    const std::uint8_t px[4] = {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                                static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
    // Doubling copies: a full-screen picture is filled every frame while a
    // room view asks for captures.
    std::uint8_t* data = image.rgba.data();
    const std::size_t size = image.rgba.size();
    std::memcpy(data, px, 4);
    // Each round copies from the part already filled, so source and target never overlap. For 3 by
    // 2 pixels, 24 bytes, the filled part goes 4, 8, 16, 24, with min() cutting the last copy to
    // 8.
    for (std::size_t filled = 4; filled < size;) {
        const std::size_t n = std::min(filled, size - filled);
        std::memcpy(data + filled, data, n);
        filled += n;
    }
    return image;
}

HeadlessDeviceServices& install_headless_device_services(World& world) {
    // A second call for the same world returns the first set, so tick() is not registered twice.
    if (auto* existing = world.service<HeadlessDeviceServices>()) return *existing;
    ServiceQueue& queue = service_queue(world);
    auto s = std::make_shared<HeadlessDeviceServices>();
    s->ads = std::make_shared<HeadlessAds>(queue, &world);
    std::weak_ptr<HeadlessAds> ads = s->ads;
    world.add_system(SystemPhase::news, [ads](World&, float) {
        if (auto a = ads.lock()) a->tick();
    });
    s->dialogs = std::make_shared<HeadlessDialogs>(queue);
    s->push = std::make_shared<HeadlessPush>(queue);
    s->screenshots = RenderedScreenshots::create(world, [](int w, int h) { return plain_image(w, h); });
    s->host_page = std::make_shared<HeadlessHostPage>(queue);
    s->device = std::make_shared<HeadlessDevice>(world);
    world.set_service<AdvertisingService>(s->ads);
    world.set_service<Dialogs>(s->dialogs);
    world.set_service<PushService>(s->push);
    world.set_service<Screenshots>(s->screenshots);
    world.set_service<HostPage>(s->host_page);
    world.set_service<Device>(s->device);
    world.set_service<HeadlessDeviceServices>(s);
    return *s;
}

// Advertisements for a person to click through: a load of 1 s, then a view of 5 s on a card.
// Closed at 3 s it earns nothing; at 5 s countdown_over() posts a rewarded slot's reward, and with
// auto_finish off the card stays until it is closed.
void use_simulated_ads(HeadlessDeviceServices& services, World& world) {
    AdScript play;
    play.load_seconds = 1;
    play.view_seconds = 5;
    play.auto_finish = false;
    services.ads->set_default_script(play);
    services.ads->set_card(std::make_shared<AdCard>(world));
}

}  // namespace lk
