/*
 * Drives a horizontal list that snaps to one item, with a row of tabs that follows it. Each update
 * rebuilds the slot positions, eases the scrollbar towards the slot nearest scroll_pos, restyles
 * the tabs and then looks for a released swipe. Tab presses, pos_set and swipes all go through
 * start_transition, which only sets the target; update does the moving. Positions run from 0 to 1
 * across all child items, active or not, while last_slot keeps the target on an active one.
 */
#include "promo/swipe.h"

#include <algorithm>
#include <cmath>

#include "core/global.h"
#include "platform/base/approach.h"
#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/input/input.h"
#include "platform/input/scroll_view.h"
#include "platform/scene/world.h"
#include "room/room_nodes.h"

namespace {
// The list closes about 10 % of its gap to the slot each 1/60 s (a tab's
// transition a little faster), the tabs their scale's likewise.
constexpr float kSnapRate = 6.32f;
constexpr float kTransitionRate = kSnapRate + 1;
// A scale is settled within 1/1000 (half a pixel of a 500-pixel tab); the
// list within 1/10000 of its length (under half a pixel of a five-item list
// on a screen 3840 pixels wide).
constexpr float kScaleTolerance = 0.001f;
constexpr float kValueTolerance = 0.0001f;

// Only x and y are eased; z is passed through unchanged.
lk::Vec3 towards(lk::Vec3 s, float to, float dt) {
    return {lk::approach(s.x, to, dt, kSnapRate, kScaleTolerance),
            lk::approach(s.y, to, dt, kSnapRate, kScaleTolerance), s.z};
}
}  // namespace

void swipe::describe(lk::Fields<swipe>& f) {
    f.field("colors", &swipe::colors, "tab colours: entry 0 a tab off centre, entry 1 the centred tab");
    f.field("scrollbar", &swipe::scrollbar, "the list's horizontal scrollbar (0 first item, 1 last)");
    f.field("imageContent", &swipe::imageContent, "parent of the tab pictures, one per item");
    f.field("starting_Button", &swipe::starting_Button, "the tab used when the list is centred on the third item");
    f.method("pos_set", &swipe::pos_set, "centres the list on its starting tab");
    f.method("WhichBtnClicked", &swipe::WhichBtnClicked, "centres the list on the pressed tab");
}

lk::ScrollView* swipe::bar() const {
    lk::Node* n = scrollbar.get();
    return n ? n->get<lk::ScrollView>() : nullptr;
}

// Finds the slot whose half-gap on either side holds p. With five items the gap is 0.25, so slot 1
// covers 0.125 to 0.375 and p = 0.3 gives 1. Both comparisons are strict, so a p exactly halfway
// between two slots gives -1, as does one more than half a gap beyond either end.
int swipe::slot_of(float p) const {
    if (pos.size() < 2) return -1;
    const float d = 1.0f / static_cast<float>(pos.size() - 1);
    for (std::size_t k = 0; k < pos.size(); ++k)
        if (p < pos[k] + d / 2 && p > pos[k] - d / 2) return static_cast<int>(k);
    return -1;
}

int swipe::last_slot() const {
    // Counts down from the end and tests before decrementing, so the unsigned index never wraps
    // within the body, even with no children.
    for (std::size_t k = node().child_count(); k-- > 0;)
        if (node().child(k)->active_self()) return static_cast<int>(k);
    return -1;
}

// Pulls a slot back to the last active item. With five items of which the fifth is inactive, slot
// 4 becomes 3 and the list rests at 0.75 instead of 1. Negative slots pass through as "none".
int swipe::shown_slot(int slot) const { return slot < 0 ? slot : std::min(slot, last_slot()); }

void swipe::show_tabs(int last) {
    lk::Node* tabs = imageContent.get();
    if (!tabs) return;
    for (std::size_t i = 0; i < tabs->child_count(); ++i) tabs->child(i)->set_active(static_cast<int>(i) <= last);
}

// Needs pos, which update fills, so a call before that does nothing. The frame number is kept so
// that update can tell a transition started by a tab press in this same frame from an older one.
void swipe::start_transition(int slot) {
    slot = shown_slot(slot);
    if (slot < 0 || static_cast<std::size_t>(slot) >= pos.size()) return;
    transition_frame_ = world() ? world()->frame() : 0;
    btnNumber = slot;
    time = 0;
    scroll_pos = pos[static_cast<std::size_t>(slot)];
    runIt = true;
}

void swipe::pos_set() {
    // Without positions there is nothing to centre on, and takeTheBtn is left untouched.
    if (pos.empty()) return;
    lk::log_info("btn_number..." + std::to_string(2));
    takeTheBtn = starting_Button;
    start_transition(2);
}

void swipe::WhichBtnClicked(lk::Node& button) {
    // The name serves as a mark: the loop below finds the button's place among its siblings by it,
    // and that place is the slot. The tabs must therefore stand in the same order as the items.
    // During the transition update renames the button to ".".
    button.set_name("clicked");
    lk::Node* parent = button.parent();
    if (!parent) return;
    for (std::size_t i = 0; i < parent->child_count(); ++i) {
        if (parent->child(i)->name() != "clicked") continue;
        takeTheBtn = lk::NodeRef(&button);
        start_transition(static_cast<int>(i));
        lk::log_info(std::to_string(i));
    }
}

void swipe::update(float dt) {
    ::Global* g = find_global(node());
    if (!g) return;
    lk::Node& canvas = room::canvas_of(*g);
    lk::Node* popup = canvas.find("Game_Popup");
    // While the popup is above this height the whole step is skipped, so a running transition's
    // clock stands still too.
    if (popup && popup->local_position().y > 100) return;
    lk::ScrollView* view = bar();
    const std::size_t n = node().child_count();
    const int last = last_slot();
    // Fewer than two items would make the division by n - 1 below meaningless, and without an
    // active item there is no slot to rest on.
    if (!view || n < 2 || last < 0) return;
    show_tabs(last);

    pos.resize(n);
    const float d = 1.0f / static_cast<float>(n - 1);
    // Rebuilt each frame, so added or removed items are picked up. Five items give 0, 0.25, 0.5,
    // 0.75 and 1.
    for (std::size_t k = 0; k < n; ++k) pos[k] = static_cast<float>(k) * d;

    // A transition's target is its slot, which scroll_pos holds: the ease
    // below takes the list there.
    const bool transition = runIt && slot_of(scroll_pos) >= 0 && static_cast<std::size_t>(btnNumber) < n;
    if (runIt) {
        if (transition)
            if (lk::Node* b = takeTheBtn.get()) b->set_name(".");
        time += dt;
        // The transition flag lasts about a second. It affects only the speed and the button's
        // name; if the list has not arrived by then, it goes on at the ordinary rate.
        if (time > 1) {
            time = 0;
            runIt = false;
        }
    }

    lk::Input* input = lk::input_service(*world());
    const bool held = input && input->pointer_held();
    if (held) {
        scroll_pos = view->value();
        // True only on the first frame of a press: the caption and position at that moment are
        // what the release is compared with. Before any item has been centred, the third caption
        // stands in.
        if (!clicked) {
            if (current_text.empty() && g->game_type.size() > 2) current_text = g->game_type[2];
            prev_text = current_text;
            init_pos = scroll_pos;
        }
        clicked = true;
    } else if (const int k = shown_slot(slot_of(scroll_pos)); k >= 0) {
        view->set_value(lk::approach(view->value(), pos[static_cast<std::size_t>(k)], dt,
                                     transition ? kTransitionRate : kSnapRate, kValueTolerance));
    }

    // Runs during a drag as well, so the caption, the level and the tabs follow the finger. The
    // release check below relies on current_text and current_level being set here first.
    if (const int k = shown_slot(slot_of(scroll_pos)); k >= 0) centre_on(k, dt);
    fade_items();

    // A tab's click arrives with the release that ends its press: the
    // transition it started this frame stands.
    const bool tab_transition = runIt && world()->frame() == transition_frame_;
    if (input && input->pointer_went_up_this_frame() && !tab_transition) {
        scroll_pos = view->value();
        lk::log_info("s_pos_upp..." + room::num_text(scroll_pos));
        // An unchanged caption means the drag did not reach another item, so a short flick is
        // turned into a step to the neighbour. With five items, a drag from 0.5 to 0.44 stays in
        // slot 2 but exceeds 0.02, so slot 1 is targeted. A longer drag has already changed the
        // caption, and the ordinary snap finishes it.
        if (prev_text == current_text) {
            if (init_pos > scroll_pos && init_pos - scroll_pos >= 0.02f && current_level != 0) {
                lk::log_info("need_swipe_left" + room::num_text(init_pos - scroll_pos));
                start_transition(current_level - 1);
            } else if (scroll_pos - init_pos >= 0.02f && current_level != last) {
                lk::log_info("need_swipe_right" + room::num_text(scroll_pos - init_pos));
                start_transition(current_level + 1);
            }
        }
        clicked = false;
    }
    // Ends the press here too, so that the next one records a fresh starting point.
    if (tab_transition) clicked = false;
}

void swipe::centre_on(int k, float dt) {
    ::Global* g = find_global(node());
    current_level = k;
    ::Global::popup_current_level = k;
    // An item without an entry in game_type gets an empty caption.
    const std::string caption =
        g && static_cast<std::size_t>(k) < g->game_type.size() ? g->game_type[static_cast<std::size_t>(k)] : "";
    if (g) {
        lk::Node* label = room::canvas_of(*g).find("Game_Popup/Game_Type");
        if (auto* t = label ? label->get<lk::TextLabel>() : nullptr) t->set_text(caption);
    }
    current_text = caption;
    lk::Node* tabs = imageContent.get();
    if (!tabs) return;
    for (std::size_t i = 0; i < tabs->child_count(); ++i) {
        lk::Node* tab = tabs->child(i);
        const bool centred = static_cast<int>(i) == k;
        // Eased a little each frame, so the tab grows or shrinks smoothly to its size; the colour
        // below changes at once.
        tab->set_local_scale(towards(tab->local_scale(), centred ? 1.2f : 0.8f, dt));
        const std::size_t c = centred ? 1 : 0;
        if (auto* s = tab->get<lk::Sprite>(); s && c < colors.size()) s->set_color(colors[c]);
    }
}

void swipe::fade_items() {
    for (int i = 1; i <= 5; ++i) {
        lk::Node* item = node().find_child("game" + std::to_string(i));
        if (!item) continue;
        const lk::Vec3 p = item->position();
        const float dist = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Full strength within 2 units of the origin, then falling with distance: 0.5 at 4 units
        // and 0.25 at 8. The test for zero avoids a division by zero, and the same figure scales
        // the item below.
        const float a = dist > 0 ? std::min(2 / dist, 1.0f) : 1.0f;
        for (const char* part : {"bg", "game_icon", "play_web", "playstore"})
            if (lk::Node* n = item->find_child(part))
                if (auto* s = n->get<lk::Sprite>()) s->set_opacity(a);
        item->set_local_scale({a, a, 1});
    }
}
