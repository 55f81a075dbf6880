/*
 * Publishes the fields of the art set by name, with their help texts, and hands out its pictures
 * by number. The two lookups count differently, box_sprite from 1 and set_cursor from 0, and both
 * turn a number outside their range into a null picture instead of reading past the list.
 */
#include "core/custom_script.h"

#include "platform/scene/world.h"

void Custom_Script::describe(lk::Fields<Custom_Script>& f) {
    f.field("box_sprite1", &Custom_Script::box_sprite1, "slot box picture 1 of 6 (one is chosen at random at start)");
    f.field("box_sprite2", &Custom_Script::box_sprite2, "slot box picture 2 of 6");
    f.field("box_sprite3", &Custom_Script::box_sprite3, "slot box picture 3 of 6");
    f.field("box_sprite4", &Custom_Script::box_sprite4, "slot box picture 4 of 6");
    f.field("box_sprite5", &Custom_Script::box_sprite5, "slot box picture 5 of 6");
    f.field("box_sprite6", &Custom_Script::box_sprite6, "slot box picture 6 of 6");
    f.field("cursor_arr", &Custom_Script::cursor_arr,
            "pointer pictures: entry 0 the normal pointer, entry 1 over a hotspot");
    f.enum_field("cursorMode", &Custom_Script::cursorMode,
                 {{"Auto", lk::CursorMode::automatic}, {"ForceSoftware", lk::CursorMode::force_software}},
                 "how the pointer picture is drawn");
    f.field("hotSpot", &Custom_Script::hotSpot, "the point of the pointer picture that points");
    f.field("hit_eff", &Custom_Script::hit_eff, "particle effect where an item is dropped on its target");
    f.field("open_eff", &Custom_Script::open_eff, "particle effect of openings (doors, solved views)");
    f.field("obj_col_eff", &Custom_Script::obj_col_eff, "particle effect where an object is collected");
}

lk::Picture Custom_Script::box_sprite(int n) const {
    const lk::Picture* all[] = {&box_sprite1, &box_sprite2, &box_sprite3, &box_sprite4, &box_sprite5, &box_sprite6};
    // n = 6 reads all[5]; 0 and 7 give null.
    return (n >= 1 && n <= 6) ? *all[n - 1] : nullptr;
}

void Custom_Script::set_cursor(int index) {
    // An index outside cursor_arr still reaches the cursor service, with a null picture; the call
    // is not skipped.
    lk::Picture pic = (index >= 0 && index < static_cast<int>(cursor_arr.size())) ? cursor_arr[index] : nullptr;
    // One hotSpot serves every entry, so the pointer pictures must share the same pointing spot.
    if (auto* c = lk::cursor_service(*world())) c->set_cursor(pic, hotSpot, cursorMode);
}
