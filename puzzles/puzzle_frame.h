// PuzzleFrame: what every mini-puzzle shares around its own rules. A puzzle
// kind derives from it, declares its frame fields and methods with
// describe_frame_fields / describe_frame_methods, and implements check_fun
// and reset_puzzle; the frame does the rest:
//
//   activation       take Global, report to the testing overlay, schedule
//                    skip_visible 10 s later when the skip is offered
//   skip             skip_visible shows "skip" (and the one-per-run ad
//                    notice on the browser build); a press of "skip" goes
//                    through skip_press -> skip_fun -> check_fun 0.1 s later
//   press test       press_test(): the node under this frame's pointer
//                    press, through the main camera and the collider hit test;
//                    run_press_test() runs it behind the kind's gate and
//                    hands a node the kind takes to press()
//   clue rule        clue_rule_passes() before success
//   check result     conclude(): success when solved or skipped (and the
//                    clue rule passes), else the kind's input re-opens
//   success          succeed(): code_arr, save, clue, item release, open_fun
//   open_fun         door sound, Zoom_Touch closes the solved view, gates;
//                    the interstitial on the phone build for kinds that ask
//   deactivation     hide "skip"; unless an inner view is open,
//                    reset_puzzle() and the pending steps of a move dropped
//
// The solved view. succeed() takes the open view and the hotspot that
// opened it; open_fun closes that view and reveals on that hotspot, even if
// something else is open by then. The global input gate is held (reads
// closed, whatever re-opens it meanwhile) from a skip request or a success
// until open_fun has closed the view; a check after a skip that does not
// succeed gives the hold back. Kinds get all of this by calling skip_fun /
// skip_press and succeed(), and by scheduling their check as "check_fun".
#pragma once

#include <span>
#include <string>

#include "core/list_rules.h"
#include "core/room_interfaces.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/node.h"

class Global;

class PuzzleFrame : public lk::Component {
public:
    static constexpr double kSkipDelay = 10.0;
    static constexpr double kOpenDelay = 0.3;
    static constexpr double kNeedHintTime = 4.0;

    // Frame fields; each kind declares the ones its scene authors.
    bool Skip = true;
    bool skip_val = false;
    int seen_val = 0;
    int saw_another_hint = 0;
    std::string iobj_remove;
    std::string iobj_conditions;
    bool move = true;
    lk::NodeRef current_target;
    lk::NodeRef mclip1;
    lk::NodeRef mclip2;

    static inline ::Global* Global = nullptr;
    static inline unsigned need_hint_showings = 0;
    static void reset_class_state();

    // Named operations (delayed calls by name).
    void skip_visible();
    // Requests the skip: skip_val, the browser build's portal advertisement,
    // check_fun after skip_check_delay().
    virtual void skip_fun();
    virtual void check_fun() = 0;
    void open_fun();
    virtual void move_enab_fun();

    // Whether the puzzle completes, and offers its skip, only once the
    // view's clue is seen (default: seen_val is not 0).
    virtual bool needs_clue() const { return seen_val != 0; }
    // The view's clue (seen_arr entry current_zoom).
    static bool clue_seen();
    // The open view's entry n of code_arr.
    static bool view_solved();

    template <class T>
    static void describe_frame_fields(lk::Fields<T>& f) {
        f.field("Skip", &PuzzleFrame::Skip, "offer a skip button after a delay");
        f.field("saw_another_hint", &PuzzleFrame::saw_another_hint,
                "clue number marked as seen when the puzzle is solved (0: none)");
        f.field("iobj_remove", &PuzzleFrame::iobj_remove,
                {"removal list: the items that leave the bar when the puzzle is solved (once iobj_conditions hold)",
                 lk::Need::optional, removal_list_problem});
        f.field("iobj_conditions", &PuzzleFrame::iobj_conditions,
                {"condition list for iobj_remove", lk::Need::optional, condition_list_problem});
    }
    // Kinds without a skip button pass `with_skip` false. "check_fun" runs
    // the kind's check_fun through the frame, which settles the gate hold of
    // a skip afterwards.
    template <class T>
    static void describe_frame_methods(lk::Fields<T>& f, bool with_skip = true) {
        if (with_skip) {
            f.method("skip_visible", &PuzzleFrame::skip_visible, "shows the skip button");
            f.method("skip_fun", &PuzzleFrame::skip_fun, "the skip button: counts as solved");
        }
        f.method("check_fun", &PuzzleFrame::run_check, "tests whether the puzzle is solved");
        f.method("open_fun", &PuzzleFrame::open_fun,
                 "after a success: plays the door sound and closes the view with its reveal");
        f.method("move_enab_fun", &PuzzleFrame::move_enab_fun, "opens the puzzle's move gate again");
    }

protected:
    // Activation as most kinds have it: take Global, report to the overlay,
    // schedule or hide the skip button.
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    // --- hooks
    virtual double skip_check_delay() const { return 0.1; }
    // The named operation skip_fun schedules.
    virtual const char* check_method() const { return "check_fun"; }
    // skip_visible also slides in the once-per-run advertisement notice.
    virtual bool skip_notice() const { return true; }
    // Activation reports the view to the testing overlay.
    virtual bool reports_to_overlay() const { return true; }
    // Puts pieces, counters and selections back as at first start.
    virtual void reset_puzzle() {}
    // The kind's own delayed steps of a move, which the view's closing drops
    // as it drops the check and move_enab_fun.
    virtual std::span<const char* const> move_steps() const { return {}; }
    // The number lock and the all-in-one swap ask for the phone build's
    // interstitial after the view has closed.
    virtual bool interstitial_after_open() const { return false; }
    // Kinds without a skip button neither schedule nor hide "skip".
    virtual bool has_skip() const { return true; }
    // The puzzle's own gate and skip flag; a kind whose flags are
    // class-wide returns those.
    virtual bool& move_flag() { return move; }
    virtual bool& skip_flag() { return skip_val; }
    // What must hold, besides the press, for the press test to run
    // (default: the puzzle's gate and an open view).
    virtual bool press_gate_open();
    // Whether a hit node goes to press() (default: it carries a Property
    // bag or is "skip").
    virtual bool takes_press(const lk::Node& hit) const;
    // The kind's press handler (click_fun, on_clk) for current_target.
    virtual void press() {}
    // A failed solved test (or a refused clue rule) re-opens the input.
    virtual void reopen_input() { move_flag() = true; }

    // --- building blocks
    void take_global();
    void report_to_overlay();
    // Direct child of the zoom container, or null (with a warning).
    lk::Node* zoom_child(const char* name) const;
    void set_skip_button(bool active);
    // The node hit by a pointer press of this frame (also stored in
    // current_target), or null. The kind tests its own press gate first.
    lk::Node* press_test();
    // The every-frame press test behind the kind's gate; false when no press
    // reached press().
    bool run_press_test();
    static bool is_skip(const lk::Node* n) { return n && n->name() == "skip"; }
    // The frame's answer to a press of "skip".
    void skip_press();
    // The clue rule before success: passes when the puzzle does not need
    // the clue or the clue is seen; otherwise logs "hint_false" or, with `hint_error`, the error
    // "Please Watch Hint...." + the view number, and shows the zoom
    // container's optional "need_hint" node for kNeedHintTime (hidden again
    // when the view closes).
    bool clue_rule_passes(bool hint_error);
    // The success steps from the log line `log_line` to open_fun, for every
    // kind: the global gate closes and stays held until the view has
    // closed; the view and its hotspot are taken for open_fun.
    void succeed(const std::string& log_line);
    // The end of a solved test: solved or skipped, and the clue rule passes
    // ("hint_false" otherwise): "sucesss" and the success steps; else
    // reopen_input().
    void conclude(bool solved);
    // Whether the node (or an ancestor) is being destroyed: no resets then.
    bool tearing_down() const;

private:
    enum class GateHold { none, skip, closing };
    // The skip button is offered on activation: Skip and the clue rule.
    bool skip_offered() const;
    lk::Node* need_hint_node() const;
    void show_need_hint();
    void run_check();
    void drop_move_steps();
    void hold_gate(GateHold why);
    void release_gate();

    GateHold gate_hold_ = GateHold::none;
    SolvedView solved_;
};

// Global's operations for the skip advertisement: the portal advertisement
// of a skip (through Global.gd_ads_calling), the notice, its hiding.
namespace skip_ads {
void skip_adfun(::Global& g);
void skip_ad_alert_show(::Global& g);
void ad_alert_hide(::Global& g);
}  // namespace skip_ads
