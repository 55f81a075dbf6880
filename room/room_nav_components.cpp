/*
 * Adds the room's six navigation component classes to the given registry, one call per class; a
 * new one needs its own line here.
 */
#include "room/room_nav_components.h"

#include "platform/scene/scene_loader.h"
#include "room/bg_enter.h"
#include "room/bgmove.h"
#include "room/click_fun.h"
#include "room/container_zoom.h"
#include "room/property.h"
#include "room/zoom_touch.h"

void register_room_nav_components(lk::ComponentRegistry& registry) {
    registry.add<Click_fun>();
    registry.add<Bg_Enter>();
    registry.add<Bgmove>();
    registry.add<Zoom_Touch>();
    registry.add<Container_Zoom>();
    registry.add<Property>();
}
