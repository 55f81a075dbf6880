// Swap_Move: a swap board with ring buttons. Pieces "b1" ... "bN" swap two
// at a time along the neighbour table; a press of "btn" + k moves every
// piece on ring k one place along the ring. Solved when pieces 1 to
// `check_count` stand on their `ans_arr` slots. Counts and tables are
// built-in values that a scene may override (`total_objects`,
// `total_buttons`, `path_arr`, `ring_arr`, `ans_arr`, `check_count`).
#pragma once

#include <string>
#include <vector>

#include "puzzles/swap_board.h"

class Swap_Move : public BuiltInBoard {
    LK_COMPONENT(Swap_Move)
public:
    Swap_Move();

    int total_buttons = 0;
    int count1 = 1;
    int check_count = 8;
    // Entry k: ring k's slots in order, ending with its first slot again.
    std::vector<std::string> ring_arr;
    // Ring k with entry 0 a placeholder (built at set-up).
    std::vector<std::vector<int>> main_move_arr;

    void click_fun() { swap_click(); }
    void move_fun();

    static void describe(lk::Fields<Swap_Move>& f);
    void check_authoring(std::vector<std::string>& warnings) const override;

    // main_arr and main_move_arr from the scene's tables, else the built-in ones.
    void read_configuration() override;
    int tested_count() const override { return check_count; }

protected:
    void start() override;
    bool special_press(lk::Node& n) override;

private:
    int ring_ = 0;
};
