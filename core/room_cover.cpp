/*
 * Gathers the room's gestures first, then ends each one that still exists when reached.
 */
#include "core/room_cover.h"

#include "core/room_interfaces.h"
#include "core/scene_nodes.h"
#include "platform/scene/world.h"

void cover_room(lk::World& world) {
    for (const auto& g : components_under<RoomGesture>(world.root()))
        if (RoomGesture* gesture = g.get()) gesture->room_covered();
}
