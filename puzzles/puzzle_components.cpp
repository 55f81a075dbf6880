#include "puzzles/puzzle_components.h"

#include "core/menu_script.h"
#include "platform/scene/scene_loader.h"
#include "puzzles/numberlock.h"
#include "puzzles/swap_all_in_one.h"

void register_puzzle_components(lk::ComponentRegistry& registry) {
    registry.add<Menu_Script>();
    registry.add<NumberLock>();
    registry.add<Swap_All_in_One>();
}
