#include "platform/backend/headless/headless_device_services.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace lk {

// ---- advertising ----------------------------------------------------------

HeadlessAdSlot::HeadlessAdSlot(HeadlessAds& owner, std::string name, AdKind kind)
    : owner_(&owner), name_(std::move(name)), kind_(kind) {}

AdScript& HeadlessAdSlot::script() const { return owner_->script(name_); }
void HeadlessAdSlot::record(const std::string& line) const { owner_->record_.push_back(line + " " + name_); }

void HeadlessAdSlot::load() {
    record("load");
    if (loaded_ || loading_ || showing_) return;
    loading_ = true;
    std::weak_ptr<HeadlessAdSlot> weak = weak_from_this();
    owner_->queue_->post(
        [weak] {
            auto self = weak.lock();
            if (!self || !self->loading_) return;
            self->loading_ = false;
            if (self->script().fills) {
                self->loaded_ = true;
                self->record("loaded");
                if (self->events_.on_loaded) self->events_.on_loaded();
            } else {
                self->record("failed");
                if (self->events_.on_failed_to_load) self->events_.on_failed_to_load("no advertisement to show");
            }
        },
        script().load_frames);
}

void HeadlessAdSlot::show() {
    if (!loaded_) {
        record("show ignored");
        return;
    }
    record("show");
    loaded_ = false;
    showing_ = true;
    if (script().auto_finish) finish(script().watch_to_end);
}

void HeadlessAdSlot::finish(bool watched_to_end) {
    if (!showing_) {
        log_warning("headless ads: " + name_ + " is not showing an advertisement");
        return;
    }
    showing_ = false;
    std::weak_ptr<HeadlessAdSlot> weak = weak_from_this();
    // The reward while the advertisement is still up, the close a frame later.
    if (kind_ == AdKind::rewarded && watched_to_end) {
        owner_->queue_->post([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->record("reward");
            if (self->events_.on_reward_earned) self->events_.on_reward_earned(self->script().reward);
        });
    }
    owner_->queue_->post(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->record("closed");
            if (self->events_.on_closed) self->events_.on_closed();
            if (self->script().auto_load && self->owner_->initialised_) self->load();
        },
        2);
}

std::shared_ptr<HeadlessAdSlot> HeadlessAds::find_slot(const std::string& name) const {
    auto it = slots_.find(name);
    return it == slots_.end() ? nullptr : it->second;
}

std::shared_ptr<HeadlessAdSlot> HeadlessAds::slot(const std::string& name, AdKind kind) {
    if (auto existing = find_slot(name)) {
        if (existing->kind() != kind) log_warning("headless ads: slot '" + name + "' is of the other kind");
        return existing;
    }
    auto s = std::make_shared<HeadlessAdSlot>(*this, name, kind);
    slots_[name] = s;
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
        if (!initialised_) {
            initialised_ = true;
            record_.push_back("initialised");
            for (auto& [name, s] : slots_)
                if (script(name).auto_load) s->load();
        }
        if (cb) cb();
    });
}

// ---- dialogs --------------------------------------------------------------

void HeadlessDialogs::opened(Open open) {
    open_.push_back(std::move(open));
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
                       : display == PushForegroundDisplay::in_game_alert    ? "in_game_alert"
                                                                            : "none";
    calls_.push_back(std::string("set_foreground_display ") + name);
}

void HeadlessPush::request_permission(std::function<void(bool)> on_answer) {
    calls_.push_back("request_permission");
    queue_->post([cb = std::move(on_answer), granted = grant_] {
        if (cb) cb(granted);
    });
}

void HeadlessPush::open_notification(PushNotification n) {
    queue_->post([this, n = std::move(n)] {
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
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    const std::uint8_t px[4] = {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                                static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
    // Doubling copies: a full-screen picture is filled every frame while a
    // room view asks for captures.
    std::uint8_t* data = image.rgba.data();
    const std::size_t size = image.rgba.size();
    std::memcpy(data, px, 4);
    for (std::size_t filled = 4; filled < size;) {
        const std::size_t n = std::min(filled, size - filled);
        std::memcpy(data + filled, data, n);
        filled += n;
    }
    return image;
}

HeadlessDeviceServices& install_headless_device_services(World& world) {
    if (auto* existing = world.service<HeadlessDeviceServices>()) return *existing;
    ServiceQueue& queue = service_queue(world);
    auto s = std::make_shared<HeadlessDeviceServices>();
    s->ads = std::make_shared<HeadlessAds>(queue);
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

}  // namespace lk
