/*
 * Builds alerts and pickers as node trees and turns presses on their buttons into queued
 * callbacks. Each dialog has an entry in open_ with its root reference, callbacks and, for a
 * picker, the value being edited. The entry is pushed only after the nodes are built, because
 * sorting orders are computed from the size of open_ before the push. Button closures carry a
 * NodeRef to the root, and change() and answer() use it to find the entry again. Answering
 * destroys the root but leaves the entry until the next build_frame() prunes it, so the queries
 * skip roots that are pending destruction.
 */
#include "platform/services/dialog_panel.h"

#include <algorithm>
#include <cstddef>
#include <ctime>

#include "platform/base/log.h"
#include "platform/draw/camera.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/scene/component.h"
#include "platform/scene/world.h"
#include "platform/services/dialog_style.h"
#include "platform/services/panel_parts.h"
#include "platform/services/services.h"

namespace lk {

namespace {

constexpr float kPanelWidth = 760.0f;
constexpr float kButtonHeight = 72.0f;
constexpr float kRowPitch = 78.0f;
const Color kBackdrop{0, 0, 0, 0.55f};
const Color kPanel{0.96f, 0.96f, 0.96f, 1};
const Color kInk{0.12f, 0.12f, 0.14f, 1};
const Color kButton{0.2f, 0.42f, 0.82f, 1};
const Color kButtonInk{1, 1, 1, 1};
// Presses are handled in the input phase, after the service queue's delivery
// of the same frame: one tick makes the answer come on the next frame.
constexpr int kAnswerDelay = 1;

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The index wraps modulo 12, so month 0 reads December's entry and month 13 January's.
int days_in(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : days[(month - 1 + 12) % 12];
}
// Wraps v into lo..hi inclusive. The second addition of span is needed because % keeps the sign of
// a negative operand: wrap(0, 1, 12) gets -1, then 11, and returns 12, while wrap(13, 1, 12)
// returns 1.
int wrap(int v, int lo, int hi) {
    const int span = hi - lo + 1;
    return lo + ((v - lo) % span + span) % span;
}
std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

DateTime local_now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
#if defined(_WIN32)
    // The Windows function takes the result first and the time second, the reverse of localtime_r.
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become January 2024.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Returns a reference into d, so d must outlive its use. Any name other than the first four
// selects the minute.
int& field_of(DateTime& d, const std::string& f) {
    if (f == "year") return d.year;
    if (f == "month") return d.month;
    if (f == "day") return d.day;
    if (f == "hour") return d.hour;
    return d.minute;
}

}  // namespace

DialogPanel::DialogPanel(World& world) : world_(world), now_(local_now) {}

// Drops entries whose node no longer exists. This shifts the vector, so pointers obtained earlier
// from find(), picked() or newest_alert() must not be used afterwards.
void DialogPanel::prune() {
    open_.erase(std::remove_if(open_.begin(), open_.end(), [](const Open& o) { return !o.root; }), open_.end());
}

std::size_t DialogPanel::open_count() const {
    return static_cast<std::size_t>(
        std::count_if(open_.begin(), open_.end(), [](const Open& o) { return o.root && !o.root->pending_destroy(); }));
}

Node* DialogPanel::newest() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if (it->root && !it->root->pending_destroy()) return it->root.get();
    return nullptr;
}

// The result points into open_ and lasts only until an entry is added or pruned. A null root
// matches nothing, even though entries with dead references also yield null.
DialogPanel::Open* DialogPanel::find(Node* root) {
    for (auto& o : open_)
        if (root && o.root.get() == root) return &o;
    return nullptr;
}

// Looks past alerts lying on top to reach a picker below, whereas newest_alert() stops at the
// newest open dialog whatever its kind.
const DateTime* DialogPanel::picked() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if (it->root && !it->root->pending_destroy() && it->picker) return &it->value;
    return nullptr;
}

const Alert* DialogPanel::newest_alert() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if (it->root && !it->root->pending_destroy()) return it->picker ? nullptr : &it->alert;
    return nullptr;
}

const DialogStyle* DialogPanel::style() const { return world_.root().get_in_children<DialogStyle>(true); }

Node& DialogPanel::build_frame(const std::string& title, const std::string& message, float panel_height) {
    prune();
    // Each entry in open_ moves the new dialog up by ten orders: with none the backdrop is at
    // 30000 and the buttons at 30003, with one the backdrop is at 30010. Pruning first keeps
    // vanished dialogs from raising the base.
    const int order = kSortingOrder + static_cast<int>(open_.size()) * 10;
    const DialogStyle* look = style();
    const Color ink = look ? look->ink : kInk;
    Node& root = create_panel_root(world_, "lk_dialog");

    Node& backdrop = Node::create("backdrop", &root);
    add_panel_box(backdrop, {40000, 40000}, kBackdrop, order);
    backdrop.add<BoxCollider2D>().size = {40000, 40000};

    Node& panel = Node::create("panel", &root);
    add_panel_box(panel, {kPanelWidth, panel_height}, kPanel, order + 1, look ? look->panel : nullptr);
    panel.add<BoxCollider2D>().size = {kPanelWidth, panel_height};

    const float top = panel_height / 2;
    Node& title_node = Node::create("title", &root);
    title_node.set_local_position({0, top - 48, 0});
    add_panel_text(title_node, title, 36, {kPanelWidth - 60, 56}, ink, order + 2);
    if (!message.empty()) {
        Node& msg = Node::create("message", &root);
        msg.set_local_position({0, top - 150, 0});
        add_panel_text(msg, message, 27, {kPanelWidth - 60, 130}, ink, order + 2);
    }
    return root;
}

void DialogPanel::add_button(Node& parent, const std::string& name, const std::string& label, float x, float y, float w,
                             float h, std::function<void()> on_press) {
    // Uses the same base as build_frame(), which holds only while the dialog being built is not
    // yet in open_.
    const int order = kSortingOrder + static_cast<int>(open_.size()) * 10 + 3;
    const DialogStyle* look = style();
    add_panel_button(parent, name, label, {x, y, 0}, {w, h}, kButton, look ? look->button_ink : kButtonInk, order,
                     std::move(on_press), look ? look->button : nullptr);
}

float DialogPanel::button_width(float room) const {
    // A button picture is not stretched wider than it was drawn.
    const DialogStyle* look = style();
    if (look && look->button && look->button->drawable())
        return std::min(room, static_cast<float>(look->button->width()));
    return room;
}

void DialogPanel::show_alert(Alert alert, std::function<void(int)> on_answer) {
    // A button without a label is not shown, as a phone's dialog hides it;
    // one that would be left with none keeps its first button, as "OK".
    if (alert.buttons.empty()) alert.buttons.push_back("OK");
    // Labels {"", ""} become {"OK", ""}, which leaves one visible button with index 0.
    if (std::all_of(alert.buttons.begin(), alert.buttons.end(), [](const std::string& b) { return b.empty(); }))
        alert.buttons[0] = "OK";
    // Keeps the original indices of the visible buttons: {"Yes", "", "No"} gives {0, 2}, so the
    // second button drawn is named "button2" and answers 2.
    std::vector<int> shown;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i)
        if (!alert.buttons[i].empty()) shown.push_back(static_cast<int>(i));
    const float height = 380;
    Node& root = build_frame(alert.title, alert.message, height);
    Open open;
    open.root = &root;
    open.on_answer = std::move(on_answer);
    open.alert = alert;
    const float n = static_cast<float>(shown.size());
    const float gap = 20, inner = kPanelWidth - 60;
    // With three buttons the inner width of 700 less two gaps of 20 gives 220 each, centred at
    // -240, 0 and 240.
    const float w = button_width((inner - gap * (n - 1)) / n);
    // The row is measured again from the final width, so buttons capped by their picture stay
    // centred: at 200 wide the row is 640 and the centres are -220, 0 and 220.
    const float row = w * n + gap * (n - 1);
    NodeRef ref(&root);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const int i = shown[k];
        const float x = -row / 2 + w / 2 + static_cast<float>(k) * (w + gap);
        add_button(root, "button" + std::to_string(i), alert.buttons[static_cast<std::size_t>(i)], x,
                   -height / 2 + 30 + kButtonHeight / 2, w, kButtonHeight, [this, ref, i] { answer(ref.get(), i); });
    }
    open_.push_back(std::move(open));
    world_.mark_visible_change();
}

void DialogPanel::add_field_row(Open& open, Node& parent, const std::string& field, float y) {
    Node& row = Node::create(field, &parent);
    row.set_local_position({0, y, 0});
    const int order = kSortingOrder + static_cast<int>(open_.size()) * 10 + 2;
    std::string label = field;
    // Capitalises the first letter by ASCII arithmetic, so field names must be non-empty and start
    // with a lower-case letter.
    label[0] = static_cast<char>(label[0] - 'a' + 'A');
    Node& name = Node::create("name", &row);
    name.set_local_position({-250, 0, 0});
    add_panel_text(name, label, 28, {200, 60}, kInk, order);
    Node& value = Node::create("value", &row);
    value.set_local_position({60, 0, 0});
    add_panel_text(value, "", 32, {150, 60}, kInk, order);
    open.value_labels.emplace_back(field, NodeRef(&value));
    NodeRef root(&parent);
    // The closures hold the root reference and field name rather than the Open, which is a local
    // of open_picker() that is later moved into open_ and may move again as the vector grows.
    add_button(row, "minus", "-", -60, 0, 80, 60, [this, root, field] { change(root.get(), field, -1); });
    add_button(row, "plus", "+", 180, 0, 80, 60, [this, root, field] { change(root.get(), field, +1); });
}

void DialogPanel::refresh_labels(Open& open) {
    for (auto& [field, ref] : open.value_labels) {
        Node* n = ref.get();
        if (!n) continue;
        const int v = field_of(open.value, field);
        if (auto* t = n->get<TextLabel>()) t->set_text(field == "year" ? std::to_string(v) : two(v));
    }
}

void DialogPanel::show_date_picker(DateTime initial, std::function<void(const DateTime&)> on_change,
                                   std::function<void(const DateTime&)> on_close) {
    initial.month = std::clamp(initial.month, 1, 12);
    // The month is clamped first because the day's limit depends on it: 31 February 2023 becomes
    // the 28th.
    initial.day = std::clamp(initial.day, 1, days_in(initial.year, initial.month));
    open_picker("Choose a date", {"year", "month", "day"}, initial, std::move(on_change), std::move(on_close));
}

void DialogPanel::show_time_picker(std::function<void(const DateTime&)> on_change,
                                   std::function<void(const DateTime&)> on_close) {
    // Calling an empty std::function would throw, so without a clock the picker starts from
    // DateTime's defaults, at 00:00.
    open_picker("Choose a time", {"hour", "minute"}, now_ ? now_() : DateTime{}, std::move(on_change),
                std::move(on_close));
}

void DialogPanel::open_picker(const std::string& title, const std::vector<std::string>& fields, DateTime value,
                              std::function<void(const DateTime&)> on_change,
                              std::function<void(const DateTime&)> on_close) {
    // Three fields give a height of 494, with rows at 117, 39 and -39 and the OK button centred at
    // -181.
    const float height = 150 + kRowPitch * static_cast<float>(fields.size()) + 110;
    Node& root = build_frame(title, "", height);
    Open open;
    open.root = &root;
    open.picker = true;
    open.value = value;
    open.on_change = std::move(on_change);
    open.on_close = std::move(on_close);
    for (std::size_t i = 0; i < fields.size(); ++i)
        add_field_row(open, root, fields[i], height / 2 - 130 - kRowPitch * static_cast<float>(i));
    NodeRef ref(&root);
    add_button(root, "button0", "OK", 0, -height / 2 + 30 + kButtonHeight / 2, 240, kButtonHeight,
               [this, ref] { answer(ref.get(), 0); });
    // The value labels are created blank, so they are filled once here before the entry is moved
    // into open_.
    refresh_labels(open);
    open_.push_back(std::move(open));
    world_.mark_visible_change();
}

void DialogPanel::change(Node* root, const std::string& field, int delta) {
    Open* o = find(root);
    if (!o || !o->picker) return;
    DateTime& d = o->value;
    // The year stops at its limits while the other fields wrap without carrying: a minute going
    // from 59 to 0 leaves the hour as it was.
    if (field == "year") d.year = std::clamp(d.year + delta, 1900, 2200);
    else if (field == "month") d.month = wrap(d.month + delta, 1, 12);
    else if (field == "day") d.day = wrap(d.day + delta, 1, days_in(d.year, d.month));
    else if (field == "hour") d.hour = wrap(d.hour + delta, 0, 23);
    else if (field == "minute") d.minute = wrap(d.minute + delta, 0, 59);
    else return;
    // A month or year step can leave the day too large: 31 January plus one month becomes 28
    // February, or the 29th in a leap year. This must come before the labels are refreshed and the
    // value is posted.
    d.day = std::min(d.day, days_in(d.year, d.month));
    refresh_labels(*o);
    // Captures copies of the callback and value, so each queued change reports the value of its
    // own step and does not depend on the entry still existing.
    if (o->on_change) service_queue(world_).post([fn = o->on_change, v = d] { fn(v); }, kAnswerDelay);
}

void DialogPanel::answer(Node* root, int button) {
    Open* o = find(root);
    // A second press on a dialog already being destroyed is ignored, so it cannot post another
    // answer. A null root gives no entry, which ends the test before root is dereferenced.
    if (!o || root->pending_destroy()) return;
    ServiceQueue& queue = service_queue(world_);
    if (o->picker) {
        if (o->on_close) queue.post([fn = o->on_close, v = o->value] { fn(v); }, kAnswerDelay);
    } else if (o->on_answer) {
        queue.post([fn = o->on_answer, button] { fn(button); }, kAnswerDelay);
    }
    // The answer was queued with its own copies, so destroying the tree and later pruning the
    // entry do not affect its delivery.
    root->destroy();
    world_.mark_visible_change();
}

bool DialogPanel::press(int button) {
    Node* root = newest();
    if (!root) return false;
    // The lookup by node name makes a hidden button's index return false, since no node was
    // created for it.
    Node* b = root->find("button" + std::to_string(button));
    if (!b) return false;
    answer(root, button);
    return true;
}

bool DialogPanel::step(const std::string& field, int delta) {
    Node* root = newest();
    Open* o = find(root);
    // With no dialog open, find() gets null and the test ends before root is used. Rows are named
    // after their fields, so "hour" on a date picker returns false.
    if (!o || !o->picker || !root->find(field)) return false;
    change(root, field, delta);
    return true;
}

}  // namespace lk
