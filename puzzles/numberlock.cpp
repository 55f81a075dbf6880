/*
 * Implements a lock that turns button presses into a text and opens when that text equals answer.
 * A press enters at click_fun, which closes input, lets the helper for the lock's kind update
 * val_arr or val_get_arr, and schedules check_fun. The check builds the text, compares it, and
 * either succeeds or opens input again. A skip request reaches the same check through skip_val.
 * The static press rules work on plain values, so they can be applied without a running lock.
 */
#include "puzzles/numberlock.h"

#include <algorithm>

#include "core/flags.h"
#include "core/global.h"
#include "platform/base/log.h"
#include "platform/base/math.h"
#include "platform/draw/sprite.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "room/property.h"
#include "room/room_nodes.h"

NumberLock::NumberLock() {
    Skip = false;
    seen_val = 1;  // the clue rule always applies
}

void NumberLock::describe(lk::Fields<NumberLock>& f) {
    f.field("answer", &NumberLock::answer,
            "the state that opens the lock: each position's value and a comma (\"4,0,7,\"); see docs/authoring.md");
    f.field("order_click", &NumberLock::order_click,
            "sequence lock: the buttons must be pressed in the answer's order");
    f.field("click_count", &NumberLock::click_count, "press-count lock: each button counts its presses");
    f.field("rot_angle", &NumberLock::rot_angle, "not 0: dial lock, each press turns a dial by this many degrees");
    f.field("background_available", &NumberLock::background_available,
            "child 0 is the lock's background, the buttons start at child 1");
    f.field("click_eff", &NumberLock::click_eff, "a pressed button pulses");
    describe_frame_fields(f);
    describe_frame_methods(f);
}

// Reports the first reason why the answer could not match, then stops. The tests build on each
// other: the entry count is settled before single entries are compared with their buttons.
void NumberLock::check_scene(lk::SceneFindings& findings) const {
    PuzzleFrame::check_scene(findings);
    if (answer.empty()) {
        findings.warning("answer", "no answer: the lock can never open (skip aside)");
        return;
    }
    if (answer.back() != ',') {
        findings.warning("answer", "'" + answer +
                                       "' never matches: the lock writes each position followed by a "
                                       "comma, so an answer ends in one ('" +
                                       answer + ",')");
        return;
    }
    std::vector<std::string> entries;
    std::string cur;
    // Dropping the final comma first avoids an empty last entry: "4,0,7," becomes "4,0,7" and
    // splits into 4, 0 and 7, the 7 being added after the loop.
    for (char c : answer.substr(0, answer.size() - 1)) {
        if (c == ',') {
            entries.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    entries.push_back(cur);
    const int first = first_button();
    const int buttons = std::max(0, static_cast<int>(node().child_count()) - first);
    if (kind() == Kind::sequence) {
        for (const std::string& e : entries) {
            bool found = false;
            for (int i = first; i < static_cast<int>(node().child_count()) && !found; ++i)
                found = sequence_entry(node().child(static_cast<std::size_t>(i))->name()) == e;
            if (!found) {
                findings.warning("answer", "'" + answer + "' never matches: no button adds '" + e +
                                               "' (a button adds its name after the first character)");
                return;
            }
        }
        return;
    }
    // Mirrors the range values_text() writes, which stops at kPositions. With a background and 40
    // children there are 39 buttons, but only 33 - 1 = 32 entries appear in the text.
    if (static_cast<int>(entries.size()) != std::min(buttons, kPositions - first)) {
        findings.warning("answer", "'" + answer + "' never matches: it has " + std::to_string(entries.size()) +
                                       " entries and the lock " + std::to_string(buttons) + " buttons, one entry each");
        return;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& e = entries[i];
        // At most six digits are accepted, so the std::stoi calls below can neither throw nor
        // overflow.
        const bool number = !e.empty() && e.find_first_not_of("0123456789") == std::string::npos && e.size() < 7;
        // The count test above guarantees that this child exists.
        const lk::Node& b = *node().child(static_cast<std::size_t>(first) + i);
        std::string why;
        if (!number) {
            why = "entry '" + e + "' is not a whole number";
        } else if (kind() == Kind::wheel) {
            const int faces = static_cast<int>(b.child_count());
            if (std::stoi(e) >= faces)
                why = "wheel '" + b.name() + "' has " + std::to_string(faces) + " faces (0 to " +
                      std::to_string(faces - 1) + "), so it never shows " + e;
        } else if (kind() == Kind::dial) {
            const int a = std::stoi(e);
            // A step of 45 can show 90 but not 100, and 360 is shown as 0. The step > 0 test below
            // also prevents a division by zero when a small rot_angle rounds to 0.
            const int step = lk::round_half_even(rot_angle);
            if (a >= 360 || (step > 0 && a % step != 0))
                why = "dial '" + b.name() + "' turns in steps of " + std::to_string(step) +
                      " below 360, so it never shows " + e;
        }
        if (!why.empty()) {
            findings.warning("answer", "'" + answer + "' never matches: " + why);
            return;
        }
    }
}

// The order of the tests is the precedence: a scene that sets both order_click and rot_angle gets
// a sequence lock.
NumberLock::Kind NumberLock::kind() const {
    if (order_click) return Kind::sequence;
    if (click_count) return Kind::press_count;
    if (rot_angle != 0) return Kind::dial;
    return Kind::wheel;
}

void NumberLock::start() {
    // Presses reach the lock through the click dispatcher, so every button
    // needs one.
    for (std::size_t i = static_cast<std::size_t>(first_button()); i < node().child_count(); ++i) {
        // Only absent components are added, so a collider the scene already supplies keeps its own
        // shape.
        lk::Node& b = *node().child(i);
        if (!b.get<lk::BoxCollider2D>()) b.add<lk::BoxCollider2D>();
        if (!b.get<Click_fun>()) b.add<Click_fun>();
    }
}

void NumberLock::on_enable() {
    take_global();
    if (!Global) {
        lk::log_warning("NumberLock " + node().name() + ": no Global on the scene root");
        return;
    }
    set_skip_button(false);
    if (Skip && clue_seen()) {
        lk::log_info("show");
        set_skip_button(true);
        skip_ads::skip_ad_alert_show(*Global);
    } else {
        lk::log_info("hide");
        set_skip_button(false);
    }
    report_to_overlay();
}

void NumberLock::update(float) {
    // The lock has no press test of its own for its buttons (the dispatcher
    // brings those); the skip button is the one press it takes directly.
    if (!Global || !Skip || skip_requested_ || !::Global::zoom || !::Global::mouse_enabled || ::Global::menu_open ||
        view_solved())
        return;
    if (is_skip(press_test())) skip_fun();
}

void NumberLock::skip_fun() {
    // The skip button may also be bound to skip_fun by the scene; one press
    // must not solve (and close) the view twice.
    if (skip_requested_) return;
    // Set before the base call so that a second request is refused from here on. check_fun clears
    // it again if the clue rule turns the skip down.
    skip_requested_ = true;
    PuzzleFrame::skip_fun();
}

// Input closes here and opens again in check_fun, so at most one press is in progress. The check
// is scheduled even when a helper rejects the button for having no position; otherwise the lock
// would stay closed to input.
void NumberLock::click_fun(lk::Node& b) {
    if (!Global) take_global();
    if (!Global || view_solved()) return;
    ::Global::mouse_enabled = false;
    Global->Play_Sound("Clk_snd");
    switch (kind()) {
        case Kind::sequence: press_sequence(b); break;
        case Kind::press_count: press_count(b); break;
        case Kind::dial: press_dial(b); break;
        case Kind::wheel: press_wheel(b); break;
    }
    if (click_eff) pulse(b);
    invoke("check_fun", kCheckDelay);
}

void NumberLock::press_sequence(lk::Node& b) {
    if (::Global::current_zoom == 0) {
        if (auto* sprite = b.get<lk::Sprite>()) {
            // The flash lasts 0.3 s but input can reopen after 0.2 s, so an earlier flash may
            // still be running. Ending it and starting from the current opacity avoids two tweens
            // writing to one sprite.
            lk::kill_tweens(b);
            const float from = sprite->opacity();
            auto apply = [sprite](float a) { sprite->set_opacity(a); };
            lk::make_sequence(*world())
                .append(lk::tween_float(*sprite, from, 1, 0.1f, apply))
                .append_interval(0.1f)
                .append(lk::tween_float(*sprite, 1, 0, 0.1f, apply));
        }
    }
    room::set_optional_active(&b, "top", false);
    room::set_optional_active(&b, "bot", true);
    val_get_arr.push_back(sequence_entry(b.name()));
}

std::string NumberLock::sequence_entry(const std::string& button_name) {
    // An empty name yields an empty entry, because the start is limited to the name's length;
    // "b12" yields "12".
    return button_name.substr(std::min<std::size_t>(1, button_name.size()));
}

// With a background, child 0 is not a button, so number 3 means position 3; without one it means
// position 2. A number that falls outside the array gives no position.
std::optional<int> NumberLock::count_position(const std::string& button_name, bool background_available) {
    const std::optional<int> m = room::number_after(button_name, 1);
    if (!m) return std::nullopt;
    const int i = background_available ? *m : *m - 1;
    if (!valid_position(i)) return std::nullopt;
    return i;
}

int NumberLock::dial_after_press(float angle, float rot_angle, int pos_limit, bool* snapped) {
    // Rounding to whole degrees absorbs float error in the node's rotation: 89.9996 + 45 becomes
    // 135, which can match the answer's text.
    int a = lk::round_half_even(static_cast<double>(angle) + rot_angle);
    if (snapped) *snapped = false;
    // With rot_angle 90 and a limit of 180, a press at 180 gives 270, which is past the limit, so
    // the dial restarts and shows 90. Without a limit, 270 goes to 360 and wraps to 0.
    if (pos_limit != 0 && a > pos_limit) {
        if (snapped) *snapped = true;
        a = lk::round_half_even(rot_angle);
    }
    if (a >= 360) a = 0;
    return a;
}

// With three faces the order is 0, 1, 2, 0.
int NumberLock::wheel_after_press(int face, int face_count) {
    ++face;
    return face > face_count - 1 ? 0 : face;
}

// For the answer "4,0,7,", the text "4,0," is on track and "4,7," is not. A text longer than the
// answer fails too, since the cut then returns the shorter answer. The commas keep "1," from
// passing as the start of "12,".
bool NumberLock::sequence_on_track(const std::string& answer, const std::string& pressed) {
    return answer.substr(0, std::min(pressed.size(), answer.size())) == pressed;
}

std::string NumberLock::values_text(const std::array<int, kPositions>& values, int first, int end) {
    std::string s;
    for (int i = std::max(first, 0); i < end && i < kPositions; ++i)
        s += std::to_string(values[static_cast<std::size_t>(i)]) + ",";
    return s;
}

void NumberLock::press_count(lk::Node& b) {
    // The index comes from the button's name, whereas dials and wheels use their place among the
    // children. state_text() reads by child position, so names must be numbered in child order.
    const int i = count_position(b.name(), background_available).value_or(-1);
    if (!valid_position(i)) {
        lk::log_warning("NumberLock: button " + b.name() + " has no position in the lock");
        return;
    }
    ++val_arr[i];
}

void NumberLock::press_dial(lk::Node& b) {
    const int k = b.sibling_index();
    const Property* bag = b.get<Property>();
    bool snapped = false;
    const int a = dial_after_press(b.local_rotation().z, rot_angle, bag ? bag->pos : 0, &snapped);
    // Turning starts again from 0 after a snap, so the tween runs forward to the first step
    // instead of back from the limit.
    if (snapped) b.set_local_rotation({0, 0, 0});
    if (!valid_position(k)) {
        lk::log_warning("NumberLock: dial " + b.name() + " has no position in the lock");
        return;
    }
    // Stores the target angle at once, while the tween takes 0.2 s to show it. The check therefore
    // does not depend on how far the dial has visibly turned.
    val_arr[k] = a;
    lk::tween_local_rotation(b, static_cast<float>(a), 0.2f);
}

void NumberLock::press_wheel(lk::Node& b) {
    const int k = b.sibling_index();
    if (!valid_position(k) || b.child_count() == 0) {
        lk::log_warning("NumberLock: wheel " + b.name() + " has no faces or no position in the lock");
        return;
    }
    // val_arr[k] is the face now shown. It starts at 0, so the scene must begin with face 0 as the
    // visible one; any other visible face would not be hidden by the first press.
    int f = val_arr[k];
    if (lk::Node* face = b.child(static_cast<std::size_t>(std::max(f, 0)))) face->set_active(false);
    f = wheel_after_press(f, static_cast<int>(b.child_count()));
    val_arr[k] = f;
    if (lk::Node* face = b.child(static_cast<std::size_t>(f))) face->set_active(true);
}

void NumberLock::pulse(lk::Node& b) {
    // The pulse takes 0.1 + 0.1 = 0.2 s, the same as kCheckDelay. With a shorter delay, a new
    // press could read a half-shrunk scale here and keep it as the resting size.
    const lk::Vec3 s = b.local_scale();
    lk::make_sequence(*world())
        .append(lk::tween_local_scale(b, {0.8f * s.x, 0.8f * s.y, s.z}, 0.1f))
        .append(lk::tween_local_scale(b, s, 0.1f));
}

std::string NumberLock::state_text() const {
    if (kind() == Kind::sequence) {
        std::string s;
        for (const std::string& v : val_get_arr) s += v + ",";
        return s;
    }
    return values_text(val_arr, first_button(), static_cast<int>(node().child_count()));
}

void NumberLock::show_top_on_all() {
    for (std::size_t i = static_cast<std::size_t>(first_button()); i < node().child_count(); ++i) {
        room::set_optional_active(node().child(i), "top", true);
        room::set_optional_active(node().child(i), "bot", false);
    }
}

// Accepts any values with the right sums, whatever answer says, by setting skip_val. For example,
// positions 1 to 12 holding 1, 2, 3, 2, 3, 2, 4, 2, 2, 5, 2, 2 pass: the rows give 6, 7 and 8, and
// the other four sums 8, 9, 7 and 6. Position 0 is not read.
void NumberLock::sum_rule_101() {
    const auto p = [this](int i) { return val_arr[static_cast<std::size_t>(i)]; };
    const int r1 = p(1) + p(2) + p(3), r2 = p(4) + p(5) + p(6), r3 = p(7) + p(8) + p(9);
    lk::log_info(std::to_string(r1));
    lk::log_info(std::to_string(r2));
    lk::log_info(std::to_string(r3));
    if (r1 == 6 && r2 == 7 && r3 == 8 && p(1) + p(4) + p(10) == 8 && p(2) + p(5) + p(7) == 9 &&
        p(3) + p(8) + p(11) == 7 && p(6) + p(9) + p(12) == 6)
        skip_val = true;
}

void NumberLock::check_fun() {
    // Already solved (a second skip request, a check still pending): the
    // success has run once and open_fun is on its way.
    if (!Global || view_solved()) return;
    const std::string s = state_text();
    if (kind() == Kind::sequence) {
        lk::log_info(answer.substr(0, std::min(s.size(), answer.size())) + "..." + s);
        // A wrong press clears the whole sequence at once. A correct but incomplete one goes on to
        // the comparison below, fails it and only reopens input, keeping what was pressed.
        if (!sequence_on_track(answer, s) && !skip_val) {
            val_get_arr.clear();
            show_top_on_all();
            ::Global::mouse_enabled = true;
            return;
        }
    }
    lk::log_info(s);
    // Must run before the comparison, which is where the skip_val it may set takes effect.
    if (::Global::current_zoom == 101) sum_rule_101();
    if (s == answer || skip_val) {
        if (clue_rule_passes(true)) {
            succeed("sucessss...zoom..." + std::to_string(::Global::current_zoom));
            return;
        }
        // The clue rule refused the solution: a sequence has to be entered again, and the skip
        // button may be used again. Counts, angles and faces in val_arr are kept.
        val_get_arr.clear();
        skip_requested_ = false;
    }
    ::Global::mouse_enabled = true;
}

void NumberLock::reset_puzzle() {
    val_get_arr.clear();
    const Kind k = kind();
    for (std::size_t i = static_cast<std::size_t>(first_button()); i < node().child_count(); ++i) {
        lk::Node& b = *node().child(i);
        if (k == Kind::sequence) {
            room::set_optional_active(&b, "top", true);
            room::set_optional_active(&b, "bot", false);
        } else if (k == Kind::dial) {
            // A turn still running would go on writing the rotation after it is set to 0.
            lk::kill_tweens(b);
            b.set_local_rotation({0, 0, 0});
        } else if (k == Kind::wheel) {
            // Buttons beyond kPositions have no stored face and count as showing face 0. The old
            // face is hidden before face 0 is shown, so a wheel already on 0 ends up visible.
            const int f = i < static_cast<std::size_t>(kPositions) ? val_arr[i] : 0;
            if (lk::Node* face = b.child(static_cast<std::size_t>(std::max(f, 0)))) face->set_active(false);
            if (lk::Node* face = b.child(0)) face->set_active(true);
        }
    }
    // Cleared last, because the wheel branch above still needs the old values to find the faces to
    // hide.
    val_arr.fill(0);
}
