#include "room/box_add.h"

#include <algorithm>
#include <string>

#include "core/class_state.h"
#include "core/global.h"
#include "platform/base/log.h"
#include "platform/input/collider.h"
#include "platform/tween/tween.h"

namespace {
const ProgramStartReset box_add_reset(&box_add::reset_class_state);
}  // namespace

float box_add::slot_y(std::size_t count, std::size_t i) {
    return -kSlotPitch * (static_cast<float>(count) - 1 - static_cast<float>(i));
}

void box_add::reset_class_state() {
    Global = nullptr;
    init_box_pos = 0;
}

void box_add::describe(lk::Fields<box_add>& f) {
    f.method("add_btn1", &box_add::add_btn1,
             "a collected item arrives: scrolls the column back if needed and makes room");
    f.method("add_btn", &box_add::add_btn,
             "makes room at the top of the column and grows \"Box\" where the item lands");
    f.method("add_fun", &box_add::add_fun, "the item has landed: its slot box is made and \"Box\" hidden");
    f.method("clk_enab_fun", &box_add::clk_enab_fun, "ends the collection: input opens again");
}

void box_add::show_item(lk::Node& box, int k) {
    lk::Node* item = k >= 0 ? box.child(static_cast<std::size_t>(k)) : nullptr;
    if (!item) {
        lk::log_warning("box_add: the slot box has no picture for item " + std::to_string(k));
        return;
    }
    item->set_active(true);
    if (item->get<lk::BoxCollider2D>()) return;
    const lk::Vec3 s = item->local_scale();
    if (s.x == 0 || s.y == 0) {
        lk::log_warning("box_add: item " + std::to_string(k) + " has a zero scale; no collider added");
        return;
    }
    auto& c = item->add<lk::BoxCollider2D>();
    c.size = {0.5f / s.x, 0.5f / s.y};
    c.is_trigger = true;
}

lk::Node* box_add::make_box(lk::Node& boxes, int k) {
    lk::Node* tmpl = Global ? Global->iBox.get() : nullptr;
    if (!tmpl) {
        lk::log_error("box_add: Global has no slot box template iBox");
        return nullptr;
    }
    lk::Node& box = tmpl->clone(&boxes);
    box.set_local_scale({1, 1, 1});
    show_item(box, k);
    return &box;
}

void box_add::start() {
    Global = find_global(node());
    lk::Node* boxes = Global ? Global->Boxes.get() : nullptr;
    if (!boxes) {
        lk::log_error("box_add: Global has no Boxes node");
        return;
    }
    init_box_pos = boxes->local_position().y;
    const auto& inv = ::Global::inv_arr;
    for (std::size_t i = 0; i < inv.size(); ++i) {
        if (lk::Node* box = make_box(*boxes, inv[i])) box->set_local_position({0, slot_y(inv.size(), i), 0});
    }
}

void box_add::add_btn1() {
    lk::Node* boxes = Global ? Global->Boxes.get() : nullptr;
    if (!boxes) {
        // The item is held all the same; the collection must still end and
        // open input again.
        lk::log_error("add_btn1: no Boxes node; the item gets no slot box");
        add_btn();
        return;
    }
    const float world_y = boxes->position().y;
    lk::log_info(std::to_string(world_y));
    if (world_y >= 1.0f) {
        lk::log_info("come111");
        lk::tween_local_y(*boxes, init_box_pos, 0.7f);
    } else {
        lk::log_info("come222");
    }
    add_btn();
}

void box_add::add_btn() {
    lk::Node* boxes = Global ? Global->Boxes.get() : nullptr;
    if (!boxes) {
        invoke("add_fun", 0.7);
        return;
    }
    // The new entry is already in the list: every box moves to its index's
    // place, which makes room at the top.
    arrange();
    if (lk::Node* box = Global->node().find_child("Box")) {
        box->set_active(true);
        box->set_local_scale({1, 1, 1});
        // The second-lowest box gives the width; a shorter column has the
        // template's own scale of 1.
        lk::Node* ref = boxes->child(1);
        const float sx = ref ? ref->local_scale().x : 1.0f;
        lk::tween_local_scale(*box, {100 * sx, 100, 0}, 0.6f);
    } else {
        lk::log_warning("add_btn: no node 'Box'");
    }
    invoke("add_fun", 0.7);
}

void box_add::add_fun() {
    if (!Global) return;
    if (lk::Node* box = Global->node().find_child("Box")) box->set_active(false);
    // The arriving entry gets its box, unless a door or a drop used it up
    // during the flight.
    if (lk::Node* boxes = Global->Boxes.get()) {
        const auto& inv = ::Global::inv_arr;
        for (std::size_t i = boxes->child_count(); i < inv.size(); ++i)
            if (lk::Node* box = make_box(*boxes, inv[i])) box->set_local_position({0, slot_y(inv.size(), i), 0});
    }
    if (lk::Node* flying = Global->tween_mc.get()) {
        if (::Global::tween_val >= 0)
            if (lk::Node* pic = flying->child(static_cast<std::size_t>(::Global::tween_val))) pic->set_active(false);
        if (lk::Node* eff = flying->find_child("effect")) eff->set_active(false);
    }
    invoke("clk_enab_fun", 0.3);
}

void box_add::clk_enab_fun() {
    ::Global::tween_val = 0;
    ::Global::mouse_enabled = true;
}

void box_add::i_remove(lk::Node& remove_box) {
    // Destruction waits for the end of the frame; the box leaves the column
    // now so that child i keeps showing entry i for anything else this frame.
    remove_box.set_parent(nullptr);
    remove_box.destroy();
    arrange();
}

void box_add::arrange() {
    lk::Node* boxes = Global ? Global->Boxes.get() : nullptr;
    if (!boxes) return;
    // An entry still flying in counts: its place at the top is kept free.
    const std::size_t count = std::max(::Global::inv_arr.size(), boxes->child_count());
    for (std::size_t i = 0; i < boxes->child_count(); ++i) {
        lk::Node& box = *boxes->child(i);
        const float y = slot_y(count, i);
        if (!lk::is_tweening(box) && box.local_position().y == y) continue;
        // A slide still running aims at the place of an older index.
        lk::kill_tweens(box);
        lk::tween_local_y(box, y, kSlideTime);
    }
}
