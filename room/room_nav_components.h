// Registers the room's navigation components: clickable buttons, room
// backgrounds and arrows, zoom hotspots, inner view lists, parameter bags.
#pragma once

namespace lk {
class ComponentRegistry;
}

void register_room_nav_components(lk::ComponentRegistry& registry);
