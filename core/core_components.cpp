/*
 * Adds the component types of core/ to the registry it is handed; a further core component needs
 * its header and its own add call here.
 */
#include "core/core_components.h"

#include "core/audio_manager.h"
#include "core/custom_script.h"
#include "core/global.h"
#include "core/menu_script.h"
#include "core/particle_size_change.h"
#include "core/simple_rectangle.h"
#include "core/title.h"
#include "platform/scene/scene_loader.h"

void register_core_components(lk::ComponentRegistry& registry) {
    registry.add<Global>();
    registry.add<Title>();
    registry.add<Menu_Script>();
    registry.add<AudioManager>();
    registry.add<Custom_Script>();
    registry.add<SimpleRectangle>();
    registry.add<particle_size_change>();
}
