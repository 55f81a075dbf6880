// Global's inventory scrolling: moves the column of slot boxes one pitch at
// a time, at most once per 0.6 s, while boxes lie beyond the scroll button.
#include <string>

#include "core/global.h"
#include "core/room_interfaces.h"
#include "platform/base/log.h"
#include "platform/scene/node.h"
#include "platform/tween/tween.h"

namespace {
// Looks under the canvas, or under Global's own node while Canvas is unset. A missing button is
// logged and returned as null, on which the arrow handlers do nothing.
lk::Node* scroll_button(::Global& g, const char* name) {
    lk::Node* canvas = g.Canvas.get() ? g.Canvas.get() : &g.node();
    lk::Node* b = canvas->find(std::string("inventory/i_btn/") + name);
    if (!b) lk::log_warning(std::string("no scroll button inventory/i_btn/") + name);
    return b;
}
}  // namespace

void Global::down_arw_fun() {
    if (!i_box_move) return;
    lk::Node* boxes = Boxes.get();
    lk::Node* button = scroll_button(*this, "ipanel_down");
    if (!boxes || !button || boxes->child_count() == 0) return;
    // With the button at y 2.0 and the first box at 1.0 the column may still rise; once that box's
    // y is above 2.0 the press is refused, before the lock closes.
    const bool below = button->position().y < boxes->child(0)->position().y;
    lk::log_info(lk::bool_text(below));
    if (below) return;
    // The lock closes before the slide starts: a second press during the 0.5 s slide would add the
    // pitch to a half-way position and leave the boxes off their places.
    i_box_move = false;
    lk::tween_local_y(*boxes, boxes->local_position().y + InventoryBar::kSlotPitch, 0.5f);
    invoke("i_box_move_enab_fun", 0.6);
}

void Global::up_arw_fun() {
    if (!i_box_move) return;
    lk::Node* boxes = Boxes.get();
    lk::Node* button = scroll_button(*this, "ipanel_up");
    if (!boxes || !button || boxes->child_count() == 0) return;
    // The other arrow's test mirrored: here the last box is the end that stops the column on its
    // way down.
    const bool above = button->position().y > boxes->child(boxes->child_count() - 1)->position().y;
    lk::log_info(lk::bool_text(above));
    if (above) return;
    i_box_move = false;
    lk::tween_local_y(*boxes, boxes->local_position().y - InventoryBar::kSlotPitch, 0.5f);
    invoke("i_box_move_enab_fun", 0.6);
}

void Global::i_box_move_enab_fun() { i_box_move = true; }
