#include "puzzles/puzzle_frame.h"

#include "core/class_state.h"
#include "core/flags.h"
#include "core/global.h"
#include "core/room_interfaces.h"
#include "core/scene_calls.h"
#include "platform/base/log.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "room/property.h"

namespace {
const ProgramStartReset frame_reset(&PuzzleFrame::reset_class_state);
}

// The pointer is common to all kinds, so after this each puzzle works without a Global until an
// on_enable takes it again.
void PuzzleFrame::reset_class_state() { Global = nullptr; }

void PuzzleFrame::take_global() { Global = find_global(node()); }

// The index is tested before the lookup, so a view number outside the table counts as a clue not
// seen.
bool PuzzleFrame::clue_seen() {
    const int n = ::Global::current_zoom;
    return valid_flag_index(n) && ::Global::seen_arr[n];
}

bool PuzzleFrame::view_solved() {
    const int n = ::Global::current_zoom;
    return valid_flag_index(n) && ::Global::code_arr[n];
}

lk::Node* PuzzleFrame::zoom_child(const char* name) const {
    lk::Node* container = Global ? Global->zoom_container.get() : nullptr;
    lk::Node* n = container ? container->find_child(name) : nullptr;
    if (!n) lk::log_warning(std::string("puzzle: no '") + name + "' under the zoom container");
    return n;
}

void PuzzleFrame::set_skip_button(bool active) {
    if (lk::Node* skip = zoom_child("skip")) skip->set_active(active);
}

void PuzzleFrame::report_to_overlay() {
    if (!Global) return;
    Global->test_fun(std::to_string(::Global::current_zoom), clue_seen(), iobj_remove, saw_another_hint);
}

bool PuzzleFrame::skip_offered() const { return Skip && (!needs_clue() || clue_seen()); }

void PuzzleFrame::on_enable() {
    take_global();
    if (!Global) {
        lk::log_warning("puzzle " + node().name() + ": no Global on the scene root");
        return;
    }
    if (reports_to_overlay()) report_to_overlay();
    if (!has_skip()) return;
    if (skip_offered()) invoke("skip_visible", kSkipDelay);
    else set_skip_button(false);
}

void PuzzleFrame::skip_visible() {
    // The view may have been closed since this call was scheduled; a skip
    // button over the room (or over another puzzle's view) would offer
    // nothing or the wrong thing, so the view must still be open.
    if (!Global || !node().active_in_hierarchy()) return;
    set_skip_button(true);
    if (skip_notice()) skip_ads::skip_ad_alert_show(*Global);
}

// A press that hits nothing leaves current_target at its former node.
lk::Node* PuzzleFrame::press_test() {
    lk::Input* input = lk::input_service(*world());
    if (!input || !input->pointer_went_down_for(*this)) return nullptr;
    const lk::Vec2 at = input->screen_to_world(input->pointer_screen_position());
    lk::BoxCollider2D* hit = input->hit_test(at);
    if (!hit) return nullptr;
    current_target = &hit->node();
    return &hit->node();
}

bool PuzzleFrame::press_gate_open() { return move_flag() && ::Global::zoom; }

bool PuzzleFrame::takes_press(const lk::Node& hit) const { return is_skip(&hit) || hit.get<Property>(); }

// The gate is tested first, so a closed gate leaves current_target alone. A node that takes_press
// refuses has already been stored there.
bool PuzzleFrame::run_press_test() {
    if (!Global || !press_gate_open()) return false;
    lk::Node* hit = press_test();
    if (!hit || !takes_press(*hit)) return false;
    press();
    return true;
}

// Closing the move gate keeps further presses out until the check; if the check refuses the skip,
// reopen_input() opens it again.
void PuzzleFrame::skip_press() {
    move_flag() = false;
    skip_flag() = true;
    skip_fun();
}

void PuzzleFrame::skip_fun() {
    skip_flag() = true;
    hold_gate(GateHold::skip);
    if (Global) skip_ads::skip_adfun(*Global);
    invoke(check_method(), skip_check_delay());
}

// A success within check_fun turns the hold from skip into closing, so a hold still marked skip
// afterwards means that no view is about to close.
void PuzzleFrame::run_check() {
    check_fun();
    // The skip did not solve the view (the clue rule refused it): nothing
    // closes, so the gate is given back.
    if (gate_hold_ == GateHold::skip) release_gate();
}

// The global gate is held at most once per puzzle: going from skip to closing changes only the
// reason, so a single release is enough.
void PuzzleFrame::hold_gate(GateHold why) {
    if (gate_hold_ == GateHold::none) ::Global::mouse_enabled.hold();
    gate_hold_ = why;
}

// Does nothing without a hold, so the several ways out can each call it without releasing twice.
void PuzzleFrame::release_gate() {
    if (gate_hold_ == GateHold::none) return;
    gate_hold_ = GateHold::none;
    ::Global::mouse_enabled.release();
}

bool PuzzleFrame::clue_rule_passes(bool hint_error) {
    if (!needs_clue() || clue_seen()) return true;
    if (hint_error) lk::log_error("Please Watch Hint...." + std::to_string(::Global::current_zoom));
    else lk::log_info("hint_false");
    show_need_hint();
    return false;
}

lk::Node* PuzzleFrame::need_hint_node() const {
    lk::Node* container = Global ? Global->zoom_container.get() : nullptr;
    return container ? container->find_child("need_hint") : nullptr;
}

void PuzzleFrame::show_need_hint() {
    lk::Node* hint = need_hint_node();
    if (!hint) return;
    hint->set_active(true);
    // A later refusal shows it afresh: only the newest showing hides it.
    const unsigned showing = ++need_hint_showings;
    after(kNeedHintTime, [hint = lk::NodeRef(hint), showing] {
        if (hint && showing == need_hint_showings) hint->set_active(false);
    });
}

void PuzzleFrame::succeed(const std::string& log_line) {
    if (!Global) return;
    lk::log_info(log_line);
    ::Global::mouse_enabled = false;
    hold_gate(GateHold::closing);
    const int n = ::Global::current_zoom;
    const ZoomViews* views = Global->Zoom_Touch.get();
    // Taken now because current_zoom may name another view when open_fun runs. Without Zoom_Touch
    // only the view number is kept.
    solved_ = views ? views->open_view() : SolvedView{n, {}};
    if (valid_flag_index(n)) ::Global::code_arr[n] = true;
    else lk::log_warning("puzzle: view number " + std::to_string(n) + " outside the flag tables");
    Global->SaveGame();
    if (saw_another_hint != 0) {
        if (valid_flag_index(saw_another_hint)) ::Global::seen_arr[saw_another_hint] = true;
        else lk::log_warning("puzzle: saw_another_hint " + std::to_string(saw_another_hint) + " out of range");
    }
    if (!iobj_remove.empty()) Global->iobj_remove_conditions(iobj_conditions, iobj_remove);
    invoke("open_fun", kOpenDelay);
}

void PuzzleFrame::conclude(bool solved) {
    // A kind whose presses do not close its input (the rotate colour disc)
    // can have several checks pending; once one has solved the view, the
    // others must not run the success steps (and the reveal) again.
    if (view_solved()) return;
    // A skip replaces the solution but not the clue: with seen_val 1 and the clue unseen, even a
    // solved puzzle only gets its input back.
    if ((solved || skip_flag()) && clue_rule_passes(false)) {
        succeed("sucesss");
        return;
    }
    reopen_input();
}

void PuzzleFrame::open_fun() {
    if (!Global) return;
    // Compared before the view is closed, while current_zoom still tells what the player has open.
    const bool solved_view_open = ::Global::current_zoom == solved_.zoom;
    Global->Play_Sound("Dooropen_snd");
    if (ZoomViews* zt = Global->Zoom_Touch.get()) zt->close_solved(solved_);
    else lk::log_warning("open_fun: Global has no Zoom_Touch; the view stays open");
    // succeed() both cleared the flag and took a hold, so both have to be undone before input is
    // open again.
    release_gate();
    ::Global::mouse_enabled = true;
    // If another view is open by now, zoom stays true, since press_gate_open() of that view's
    // puzzle depends on it.
    if (solved_view_open) ::Global::zoom = false;
    if (interstitial_after_open() && world()->platform() == lk::PlatformKind::phone)
        call_scene_method(node().root(), "EMP_Script", "ita_mid_call");
}

void PuzzleFrame::move_enab_fun() { move_flag() = true; }

// Ancestors count too, because destroying a parent takes this node with it.
bool PuzzleFrame::tearing_down() const {
    for (const lk::Node* n = &node(); n; n = n->parent())
        if (n->destroyed() || n->pending_destroy()) return true;
    return false;
}

void PuzzleFrame::on_disable() {
    if (tearing_down() || !Global) return;
    if (has_skip()) set_skip_button(false);
    if (lk::Node* hint = need_hint_node()) hint->set_active(false);
    if (::Global::inner_open) return;
    reset_puzzle();
    drop_move_steps();
    // A kind whose reset drops the skip's pending check would otherwise
    // hold the gate for good.
    if (gate_hold_ == GateHold::skip && !is_invoking("check_fun")) release_gate();
}

void PuzzleFrame::drop_move_steps() {
    // A step still pending would act after the reset, on the board put back
    // or on the next visit's move under way: a check judging (or solving) a
    // board the player has left, a gate opening mid-move. A requested skip
    // still completes: the player asked (and on the browser build paid) for
    // it.
    bool dropped = false;
    const auto drop = [&](const char* step) {
        if (!is_invoking(step)) return;
        cancel_invoke(step);
        dropped = true;
    };
    if (!skip_flag()) drop(check_method());
    drop("move_enab_fun");
    for (const char* step : move_steps()) drop(step);
    // The input opens as the dropped check or reopening would have left it.
    if (dropped) reopen_input();
}

// on_disable returns early during destruction, and the global gate outlives this puzzle, so the
// hold must end here.
void PuzzleFrame::on_destroy() { release_gate(); }

// ---- Global's skip advertisement ------------------------------------------

namespace skip_ads {

// On other platforms this does nothing; the check that skip_fun schedules does not depend on it.
void skip_adfun(::Global& g) {
    if (g.world()->platform() == lk::PlatformKind::browser) g.gd_ads_calling();
}

void skip_ad_alert_show(::Global& g) {
    // The notice announces the portal advertisement of a skip, which only
    // the browser build plays.
    if (g.world()->platform() != lk::PlatformKind::browser || ::Global::ad_alert_val) return;
    lk::Node* canvas = g.Canvas.get();
    lk::Node* alert = canvas ? canvas->find("inventory/ad_alert") : nullptr;
    // Leaves before the once-per-run flag is set, so a notice that could not be shown may still
    // appear at a later skip.
    if (!alert || !alert->active_self()) return;
    ::Global::ad_alert_val = true;
    // The zero-length move sets the start place at y 4.1. The notice slides to 3.13 within 1 s,
    // leaves after 5 s, reaches y 5 at about 6 s and is switched off at 10 s.
    lk::tween_local_position(*alert, {0, 4.1f, 0}, 0);
    lk::log_info("ad_alert......................");
    lk::tween_local_position(*alert, {0, 3.13f, 0}, 1);
    lk::tween_local_position(*alert, {0, 5, 0}, 1).delay(5);
    ::Global* gp = &g;
    g.after(10, [gp] { ad_alert_hide(*gp); });
}

// Looks the notice up again instead of keeping a pointer over the ten seconds; if it is not found,
// nothing happens.
void ad_alert_hide(::Global& g) {
    lk::Node* canvas = g.Canvas.get();
    if (lk::Node* alert = canvas ? canvas->find("inventory/ad_alert") : nullptr) alert->set_active(false);
}

}  // namespace skip_ads
