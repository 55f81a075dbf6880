/*
 * Adds the puzzle component types to the registry the caller passes in, one add call per type.
 * Nothing is kept here, and the registry is the only thing touched. A further kind needs both its
 * header among the includes and its own add line, since a type left out of the list is not
 * registered by this function.
 */
#include "puzzles/puzzle_components.h"

#include "platform/scene/scene_loader.h"
#include "puzzles/btn_move.h"
#include "puzzles/count_equal_swap.h"
#include "puzzles/count_puzzle.h"
#include "puzzles/find_same.h"
#include "puzzles/find_the_difference.h"
#include "puzzles/move_puzzle.h"
#include "puzzles/numberlock.h"
#include "puzzles/picture_swap.h"
#include "puzzles/rot_puzzle.h"
#include "puzzles/rotate_colour.h"
#include "puzzles/swap_all_in_one.h"
#include "puzzles/swap_move.h"
#include "puzzles/swap_variants.h"

void register_puzzle_components(lk::ComponentRegistry& registry) {
    registry.add<NumberLock>();
    registry.add<Swap_All_in_One>();
    registry.add<Btn_Move>();
    registry.add<Rotate_Colour>();
    registry.add<rot_puzzle>();
    registry.add<Find_The_Difference>();
    registry.add<FindSame>();
    registry.add<count_puzzle>();
    registry.add<Count_Equal_Swap>();
    registry.add<Swap_Move>();
    registry.add<Swap_Puzzle_No_crop>();
    registry.add<backup_Swap_Puzzle1>();
    registry.add<backup_empty1>();
    registry.add<backup_swap_empty1>();
    registry.add<move_puzzle1>();
}
