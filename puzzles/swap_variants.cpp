/*
 * Sets up three boards that differ only in data: each constructor hands BuiltInBoard a Rules
 * value, a node count, an answer list and a neighbour table, and the inherited code plays the
 * board. The rules start from a shared variant and then change timings, bumps and check behaviour
 * for their mode. Each start() prepares the nodes first, then marks the empty slot or the moving
 * pieces where the mode has them, and raises set_up_ last.
 */
#include "puzzles/swap_variants.h"

#include "platform/base/log.h"
#include "room/property.h"

namespace {

// What the three share against the all-in-one board: moves that leave the
// global gate alone, pulses and bumps from the current scale.
SwapBoard::Rules variant_rules(SwapBoard::Mode mode) {
    SwapBoard::Rules r;
    r.mode = mode;
    r.scale_from_recorded = false;
    r.move_closes_global = false;
    r.reopens_global = false;
    return r;
}

SwapBoard::Rules swap_rules() {
    SwapBoard::Rules r = variant_rules(SwapBoard::Mode::swap);
    r.move_time = 0.2f;
    // Keep check_delay above move_time: the check settles the move, and 0.3 against 0.2 leaves the
    // tween time to end.
    r.check_delay = 0.3;
    return r;
}

SwapBoard::Rules single_empty_rules() {
    SwapBoard::Rules r = variant_rules(SwapBoard::Mode::single_empty);
    r.move_time = 0.4f;
    r.check_delay = 0.5;
    r.refused_reopen = 0.5;
    r.tap_bump = 1.4f;
    r.view_hint = false;
    r.empty_tappable = true;
    r.check_lowers_piece = false;
    r.diag_after_skip = false;
    return r;
}

SwapBoard::Rules multi_empty_rules() {
    SwapBoard::Rules r = variant_rules(SwapBoard::Mode::multi_empty);
    r.move_time = 0.4f;
    r.check_delay = 0.5;
    r.refused_reopen = 0.5;
    r.move_bump = 1.4f;
    r.check_lowers_piece = false;
    r.diag_prefix = "ans...";
    return r;
}

}  // namespace

// Table entries count from slot 1: "2" then "1" let slots 1 and 2 reach each other.
backup_Swap_Puzzle1::backup_Swap_Puzzle1()
    : BuiltInBoard(swap_rules(), 2, {12, 5, 1, 4, 7, 6, 3, 11, 2, 8, 10, 9},
                   {"2", "1", "9,4,7", "3,5,11", "4,6,7,12", "5,10,8", "1,3,5,10", "12,6", "1,3", "2,6,7", "4,12",
                    "8,5,11", "4,5,6", "4,5,6", "4,5,6"}) {}

void backup_Swap_Puzzle1::start() {
    set_up_board(true);
    set_up_ = true;
}

backup_empty1::backup_empty1()
    : BuiltInBoard(single_empty_rules(), 3, {1, 7, 3, 4, 5, 6, 2, 0},
                   {"2,3", "1,3", "1,2", "3,1,6", "3,2", "4", "1,2", "1,2,3,4,5,6,7", "8,6", "5,2,6,9", "4,5,6",
                    "4,5,6", "4,5,6", "4,5,6", "4,5,6"}) {}

void backup_empty1::describe(lk::Fields<backup_empty1>& f) {
    describe_board_fields(f);
    f.field("empty_val", &backup_empty1::empty_val, "the empty slot's number (overrides the built-in one)");
}

void backup_empty1::start() {
    set_up_board(true);
    // Must follow set_up_board, which fills the list piece() reads. With three nodes, an empty_val
    // of 5 gives null and the warning names b5.
    mclip2 = piece(empty_val);
    if (!mclip2) lk::log_warning("backup_empty1 " + node().name() + ": no empty slot b" + std::to_string(empty_val));
    set_up_ = true;
}

backup_swap_empty1::backup_swap_empty1()
    : BuiltInBoard(multi_empty_rules(), 4, std::vector<int>(20, 0),
                   {"2,3,4", "1,3,4", "2,1,4", "1,2,3", "7", "16,10", "5,8", "14,7", "10", "9,6", "4,12", "11,18",
                    "18,14", "13,15,8", "14,16", "15,17,6", "1,16,18", "12,13,17"}) {}

void backup_swap_empty1::describe(lk::Fields<backup_swap_empty1>& f) {
    describe_board_fields(f);
    f.field("total_pieces", &backup_swap_empty1::total_pieces,
            "number of pieces that move (overrides the built-in count)");
}

void backup_swap_empty1::start() {
    set_up_board(true);
    // Marks b1 and b2 with pro 1 and leaves b3 and b4 without it. The second bound stops a
    // total_pieces of 6 at the last prepared node.
    for (int k = 1; k <= total_pieces && k <= prepared_count(); ++k)
        if (Property* p = bag(piece(k))) p->pro = 1;
    set_up_ = true;
}
