// move_puzzle1: the ring puzzle. Pieces "b1" ... "bN" cannot be moved by
// hand; a press of "btn" + k turns ring `st` = k, moving every piece on the
// ring's slots one place along it. Solved when every piece stands on one of
// its group's slots: pieces 1 ... group_size belong to the first
// `group_size` entries of `ans_arr`, the next pieces to the next entries,
// and so on. Counts and tables are built-in values that a scene may
// override (`total_objects`, `total_buttons`, `ring_arr`, `ans_arr`,
// `group_size`).
#pragma once

#include <string>
#include <vector>

#include "puzzles/swap_board.h"

class move_puzzle1 : public SwapBoard {
    LK_COMPONENT(move_puzzle1)
public:
    move_puzzle1();

    int total_objects = 12;
    int total_buttons = 1;
    int st = 1;
    int count1 = 1;
    bool press = false;
    std::vector<std::string> ring_arr;  // entry k: ring k, ending with its first slot again
    std::vector<int> ans_arr;
    int group_size = 4;
    // Ring k with entry 0 a placeholder (built at set-up).
    std::vector<std::vector<int>> rings;

    void on_clk() { dispatch_press(); }
    void move_fun();
    void chk_fun();
    void check_fun() override { chk_fun(); }

    static void describe(lk::Fields<move_puzzle1>& f);
    void check_authoring(std::vector<std::string>& warnings) const override;

    // The rings from the scene's table, else the built-in one.
    void read_configuration() override;
    int tested_count() const override { return total_objects; }
    bool solved(int count) const override { return total_objects > 0 && count >= total_objects; }
    bool follows_table() const override { return false; }

protected:
    void start() override;
    bool special_press(lk::Node& n) override;
    void reset_puzzle() override;
    const char* check_method() const override { return "chk_fun"; }
    bool skip_notice() const override { return false; }
    bool reports_to_overlay() const override { return false; }

    bool correct(int k, const BoardValues& board, int tested) const override;

private:
    const std::vector<std::string>& ring_texts() const;
    std::vector<lk::NodeRef> buttons_;
};
