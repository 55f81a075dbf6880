// The inventory column's promise, checkable at any frame: child i of
// Global::Boxes shows entry i of Global::inv_arr (an entry still flying into
// the bar has no box yet), every box that is not sliding sits where its
// index puts it, and every shown item picture is in its slot or parked,
// unless the pointer may be dragging it. Tests and the monkey player ask it.
#pragma once

#include <string>

class Global;

struct InventoryCheck {
    // The pointer is down: the item being dragged may be anywhere.
    bool pointer_held = false;
    // No item number other than 0 may be held twice (true of any scene that
    // names each object once).
    bool unique_items = false;
};

// Empty when the column agrees with inv_arr (or is not built yet), else
// what disagrees.
std::string inventory_fault(const Global& g, const InventoryCheck& how = {});
