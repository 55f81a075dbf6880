/*
 * Fills one registry with the engine's component types and then the game's, one call for each
 * area. It has to run before a scene that uses these types is loaded, and a new area's components
 * need their own call here.
 */
#include "app/game_registry.h"

#include "ads/ad_manager_components.h"
#include "core/core_components.h"
#include "device/device_service_components.h"
#include "platform/engine/builtin_components.h"
#include "platform/scene/scene_loader.h"
#include "promo/promo_components.h"
#include "puzzles/puzzle_components.h"
#include "room/inventory_components.h"
#include "room/room_nav_components.h"

void register_all_components(lk::ComponentRegistry& registry) {
    lk::register_platform_components(registry);
    register_core_components(registry);
    register_room_nav_components(registry);
    register_inventory_components(registry);
    register_puzzle_components(registry);
    register_promo_components(registry);
    register_ad_manager_components(registry);
    register_device_service_components(registry);
}
