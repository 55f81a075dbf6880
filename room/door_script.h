// Door_script: anything that opens with one tap and stays open (a door, a
// drawer, a lid). Records the opening in Global::door_arr, plays it (sound,
// panel animation, a slide of the moving part, an open effect), reveals what
// lies behind after Animation_Time, and restores the open state at start.
#pragma once

#include <vector>

#include "platform/input/input.h"
#include "platform/scene/component.h"

class Global;

class Door_script : public lk::Component, public lk::PointerHandler {
    LK_COMPONENT(Door_script)
public:
    int door_val = 0;
    lk::NodeRef move_clip;
    float moveX = 0;
    float moveY = 0;
    float Animation_Time = 0;
    bool zooming = false;
    int saw_another_hint = 0;
    int iobj_remove = 0;
    bool open_eff = true;
    std::vector<lk::NodeRef> hide_arr;
    std::vector<lk::NodeRef> show_arr;

    static inline ::Global* Global = nullptr;
    static void reset_class_state();

    void hide_show_fun();
    void on_pointer_down() override;

    static void describe(lk::Fields<Door_script>& f);

protected:
    void start() override;

private:
    void read_number();
    bool is_open() const;
    lk::Node& moving_part();
};
