/*
 * Offers a puzzle piece's numbers to the scene data and records the node's starting pose. Nothing
 * here interprets val, pro or pos; their meaning belongs to the puzzle that uses them.
 */
#include "room/property.h"

#include "platform/draw/sprite.h"

void Property::describe(lk::Fields<Property>& f) {
    f.field("val", &Property::val, "the node's number for its puzzle: a piece's current slot, a dial's value");
    f.field("pro", &Property::pro, "a second number per puzzle: occupied, matched, locked or moved flags, or a count");
    f.field("pos", &Property::pos, "a third number per puzzle: a target slot, a pairing key, a wheel's angle limit");
    f.field("row", &Property::row, "scene data; not read by the game");
    f.field("col", &Property::col, "scene data; not read by the game");
    f.field("have_box", &Property::have_box, "scene data; not read by the game");
    f.field("scale", &Property::scale, "the node's scale, recorded at start");
    f.field("position", &Property::position, "the node's position, recorded at start");
    f.field("rotation", &Property::rotation, "the node's rotation, recorded at start");
    f.field("sort_order", &Property::sort_order, "the sprite's sorting order, recorded at start");
    f.field("id", &Property::id, "pieces with the same id (not \"0\") stand in for each other in a swap answer");
    f.field("clip_mc", &Property::clip_mc, "scene data; not read by the game");
}

// Overwrites scale, position and rotation with the node's local values, so scene data for these
// three does not survive the start.
void Property::start() {
    scale = node().local_scale();
    position = node().local_position();
    rotation = node().local_rotation();
    // Without a sprite, sort_order keeps its value from the scene data, or 0.
    if (auto* sprite = node().get<lk::Sprite>()) sort_order = sprite->sorting_order();
}
