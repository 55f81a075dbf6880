// Zoom_Touch: a hotspot on a room background that opens its close-up view
// "zoom" + n (n after the first four characters of the node's name). When
// the view's puzzle is solved the hotspot closes the view, plays its opening
// and reveals what the solution shows; the final hotspot then plays the
// completion sequence.
#pragma once

#include <string>
#include <vector>

#include "core/room_interfaces.h"
#include "platform/input/input.h"
#include "platform/scene/component.h"

class Global;

class Zoom_Touch : public lk::Component, public lk::PointerHandler, public ZoomViews, public FinalGoal {
    LK_COMPONENT(Zoom_Touch)
public:
    std::string seen_true;
    std::string zoom_end_conditions;
    float char_scale = 0;
    float hide_show_time = 0;
    bool quick_object_show = false;
    std::vector<lk::NodeRef> hide_arr;
    std::vector<lk::NodeRef> show_arr;

    int zoom_num = 0;
    bool solved_zoom = false;

    // The hotspot whose view was opened last; the reveal and completion act on it.
    static inline lk::NodeRef current_zoom_mc;
    // Phone build: horizontal backdrop factor worked out at the first opening.
    static inline float zoombg_scaleX = 0;
    static inline ::Global* Global = nullptr;

    static void reset_class_state();
    static void describe(lk::Fields<Zoom_Touch>& f);

    // The puzzle of the open view is solved (called on Global.Zoom_Touch,
    // whichever hotspot that is): close_solved of the open view.
    void hide_show_fun() override;
    SolvedView open_view() const override;
    // Schedules the reveal (and the completion) on the solved hotspot's own
    // component, where they act on that hotspot.
    void close_solved(const SolvedView& solved) override;
    // The reveal of this hotspot.
    void hide_show_time_fun();
    // The completion sequence at this hotspot.
    void game_complete_fun();
    void congrts_page();
    void condition_fun();
    // The final hotspot (char_scale set) whose view is solved.
    bool final_goal_done() const override;

    void on_pointer_enter() override;
    void on_pointer_exit() override;
    void on_pointer_up() override;

    void check_scene(lk::SceneFindings& findings) const override;

protected:
    void start() override;

private:
    ::Global* global();
    void size_backdrop(lk::Node& bg);
    static void apply_reveal(const Zoom_Touch& h);
};
