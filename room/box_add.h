// box_add: the inventory column. One slot box per entry of Global::inv_arr
// under Global::Boxes, the newest at the top (local y 0), each lower one
// 1.21 units further down. Builds the column when the bar first starts,
// adds a box with its animation after a collection, closes the gap after a
// removal. A box's place always follows from its index in inv_arr (an entry
// still flying in keeps the top free), so slides that overlap end in step.
// Scrolling is Global::down_arw_fun / up_arw_fun.
#pragma once

#include <vector>

#include "core/room_interfaces.h"
#include "platform/scene/component.h"

class Global;

class box_add : public lk::Component, public InventoryBar {
    LK_COMPONENT(box_add)
public:
    using InventoryBar::kSlotPitch;
    // Seconds a box takes to slide to a new place.
    static constexpr float kSlideTime = 0.3f;

    static inline ::Global* Global = nullptr;
    // Local y of Boxes when the bar started: its unscrolled position.
    static inline float init_box_pos = 0;

    static void reset_class_state();

    void add_btn1();
    void add_btn();
    void add_fun();
    void clk_enab_fun();
    void i_remove(lk::Node& remove_box) override;
    void arrange() override;

    // Copies the slot box template into Boxes as its last child showing item k.
    lk::Node* make_box(lk::Node& boxes, int k);
    // Shows item k in a slot box; the shown item takes the pointer.
    static void show_item(lk::Node& box, int k);
    // Local y of box i in a column of `count` entries: the last at 0, each
    // lower one a pitch further down.
    static float slot_y(std::size_t count, std::size_t i);

    static void describe(lk::Fields<box_add>& f);

protected:
    void start() override;
};
