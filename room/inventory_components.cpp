/*
 * Registers the bar, collectible, item, drop target and door components in one call, sparing the
 * caller their separate headers.
 */
#include "room/inventory_components.h"

#include "platform/scene/scene_loader.h"
#include "room/box_add.h"
#include "room/door_script.h"
#include "room/hit_script.h"
#include "room/inventory_script.h"
#include "room/object_collect.h"

void register_inventory_components(lk::ComponentRegistry& registry) {
    registry.add<box_add>();
    registry.add<Object_Collect>();
    registry.add<Inventory_Script>();
    registry.add<HitScript>();
    registry.add<Door_script>();
}
