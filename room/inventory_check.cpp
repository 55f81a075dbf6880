/*
 * Compares the boxes on screen with the entry list and words the first disagreement it meets, or
 * returns an empty text. The tests run in a fixed order: box count, repeated items if asked for,
 * then per box the picture shown, the box position and the picture's place inside the box. Later
 * tests lean on earlier ones for valid indexes and a non-null picture, so the order matters.
 */
#include "room/inventory_check.h"

#include <cmath>
#include <set>
#include <vector>

#include "core/global.h"
#include "platform/tween/tween.h"
#include "room/box_add.h"
#include "room/inventory_script.h"
#include "room/room_nodes.h"

namespace {

bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }
bool near(lk::Vec3 a, lk::Vec3 b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z); }

// The item numbers a box shows: its children named by their own index that
// are active, or opened as an inner view (deactivated while it is open).
std::vector<int> shown_items(const lk::Node& box) {
    std::vector<int> out;
    // Opening an inner view deactivates the pressed picture, so without this exception its box
    // would read as empty.
    const lk::Node* inner = Global::inner_open ? Global::current_inner_box.get() : nullptr;
    for (std::size_t k = 0; k < box.child_count(); ++k) {
        const lk::Node* c = box.child(k);
        if (c->name() != std::to_string(k)) continue;
        if (c->active_self() || c == inner) out.push_back(static_cast<int>(k));
    }
    return out;
}

std::string list_text(const std::vector<int>& v) {
    std::string s;
    for (int k : v) s += (s.empty() ? "" : ",") + std::to_string(k);
    return "[" + s + "]";
}

}  // namespace

std::string inventory_fault(const Global& g, const InventoryCheck& how) {
    const lk::Node* boxes = g.Boxes.get();
    // The column exists once the bar has started.
    if (!boxes || !box_add::Global) return "";
    const std::vector<int>& inv = Global::inv_arr;
    const std::size_t count = boxes->child_count();
    const bool arriving = Global::tween_val != 0;
    // Object_Collect appends the entry before its box exists, with tween_val holding the item
    // number meanwhile: 3 entries with 2 boxes pass during the flight and fail otherwise.
    if (count != inv.size() && !(arriving && count + 1 == inv.size())) {
        return "the column has " + std::to_string(count) + " boxes for the " + std::to_string(inv.size()) +
               " entries " + list_text(inv) + (arriving ? " (one arriving)" : "");
    }
    if (how.unique_items) {
        std::set<int> seen;
        for (int k : inv)
            if (k != 0 && !seen.insert(k).second)
                return "item " + std::to_string(k) + " is held twice in " + list_text(inv);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const lk::Node& box = *boxes->child(i);
        const std::vector<int> shown = shown_items(box);
        // The whole list must match, so a box showing two pictures, or none, fails too. A match
        // also proves that child inv[i] exists for the lookup below.
        if (shown != std::vector<int>{inv[i]})
            return "box " + std::to_string(i) + " shows " + list_text(shown) + " for entry " + std::to_string(inv[i]) +
                   " of " + list_text(inv);
        const lk::Vec3 at = box.local_position();
        // The expected place is worked out from the entry count, not the box count, so during an
        // arrival the boxes are held to the layout of the longer list.
        const float want = box_add::slot_y(inv.size(), i);
        if (!lk::is_tweening(box) && !(near(at.x, 0) && near(at.y, want))) {
            return "box " + std::to_string(i) + " (item " + std::to_string(inv[i]) + ") rests at (" +
                   room::num_text(at.x) + ", " + room::num_text(at.y) + ") instead of (0, " + room::num_text(want) +
                   ")";
        }
        if (how.pointer_held) continue;
        const lk::Node* item = box.child(static_cast<std::size_t>(inv[i]));
        const lk::Vec3 p = item->local_position();
        if (!near(p, {0, 0, 0}) && !near(p, Inventory_Script::kParked)) {
            return "item " + std::to_string(inv[i]) + " of box " + std::to_string(i) + " is away from its slot at (" +
                   room::num_text(p.x) + ", " + room::num_text(p.y) + ")";
        }
    }
    return "";
}
