// The three swap boards with built-in values, one per board mode:
//   backup_Swap_Puzzle1   swap mode, 2 nodes
//   backup_empty1         single-empty mode, 3 nodes, node `empty_val` (b1) empty
//   backup_swap_empty1    multi-empty mode, pieces b1 ... b<total_pieces>
//                         (b1, b2), the rest empty slots (b3, b4)
// Their built-in answers name slots outside the prepared nodes, so only a
// skip completes them; a scene overrides `total_objects`, `path_arr` and
// `ans_arr` (and `empty_val`, `total_pieces`) to ship a board moves can solve.
#pragma once

#include <string>
#include <vector>

#include "puzzles/swap_board.h"

class backup_Swap_Puzzle1 : public BuiltInBoard {
    LK_COMPONENT(backup_Swap_Puzzle1)
public:
    backup_Swap_Puzzle1();
    void click_fun() { swap_click(); }
    static void describe(lk::Fields<backup_Swap_Puzzle1>& f) { describe_board_fields(f); }

protected:
    void start() override;
};

class backup_empty1 : public BuiltInBoard {
    LK_COMPONENT(backup_empty1)
public:
    backup_empty1();
    int empty_val = 1;
    void click_fun() { single_empty_click(); }
    static void describe(lk::Fields<backup_empty1>& f);

protected:
    void start() override;
};

class backup_swap_empty1 : public BuiltInBoard {
    LK_COMPONENT(backup_swap_empty1)
public:
    backup_swap_empty1();
    int total_pieces = 2;
    void click_fun() { multi_empty_click(); }
    static void describe(lk::Fields<backup_swap_empty1>& f);

protected:
    void start() override;
};
