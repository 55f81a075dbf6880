// HitScript: a drop target for inventory items — a single target "board" + n
// taking one item, a multi-slot board whose slots "panel/" + n each take one
// item of a consecutive range, or one of the two reusable-key targets
// "key_hit1" / "key_hit2". Restores its state from Global::hit_arr at start;
// the released item runs the drop resolution here. A resumed game restores a
// finished target's reveal at once, started or not.
#pragma once

#include <vector>

#include "core/room_interfaces.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"

class Global;
class Inventory_Script;

enum class MyEnum { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

class HitScript : public lk::Component, public FinalGoal, public ResumedReveal {
    LK_COMPONENT(HitScript)
public:
    std::vector<int> hit_arr;
    std::vector<lk::NodeRef> hide_arr;
    std::vector<lk::NodeRef> show_arr;
    bool Panel_Active = false;
    int Hit_Type = 1;
    float Animation_Time = 1.5f;
    int Saw_Another_Hint = 0;
    float char_scale = 0;
    MyEnum Hit_move_type = MyEnum::None;
    lk::Sequence scale_Sequence;

    static inline ::Global* Global = nullptr;
    static void reset_class_state();

    // Run by the released item `item` (number d) on the target node h it
    // touches last; reports through the item's board / hit / hit_complete /
    // repeat_hit and Inventory_Script::HitScript.
    static void drop_resolution(Inventory_Script& item, lk::Node& h, int d);

    void hide_show();
    void hide_show_fun(float anim_time);
    void object_mc_visible_fun(float time_cnt);
    void call_fun();
    void hit_obj_anim(lk::Node& hit_obj, MyEnum move_type);

    // The "panel" child carries an animation.
    bool panel_animated() const;
    // The final target (char_scale set) with every hit number used.
    bool final_goal_done() const override;
    // A finished target's completion state and reveal, before its own start.
    void restore_reveal() override;

    static void describe(lk::Fields<HitScript>& f);

protected:
    void start() override;

private:
    // Every hit number is valid and used.
    bool finished() const;
    void complete_state();
    void set_slot_picture(int n, bool on);
    void reveal_after(float t, bool destroy_panel);
    void note_clue();
};
