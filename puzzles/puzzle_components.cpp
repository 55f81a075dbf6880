#include "puzzles/puzzle_components.h"

#include "core/menu_script.h"
#include "platform/scene/scene_loader.h"
#include "puzzles/numberlock.h"
#include "puzzles/swap_all_in_one.h"
#include "puzzles/btn_move.h"
#include "puzzles/rotate_colour.h"
#include "puzzles/rot_puzzle.h"
#include "puzzles/find_the_difference.h"
#include "puzzles/find_same.h"
#include "puzzles/count_puzzle.h"
#include "puzzles/count_equal_swap.h"

void register_puzzle_components(lk::ComponentRegistry& registry) {
    registry.add<Menu_Script>();
    registry.add<NumberLock>();
    registry.add<Swap_All_in_One>();
    registry.add<Btn_Move>();
    registry.add<Rotate_Colour>();
    registry.add<rot_puzzle>();
    registry.add<Find_The_Difference>();
    registry.add<FindSame>();
    registry.add<count_puzzle>();
    registry.add<Count_Equal_Swap>();
}
