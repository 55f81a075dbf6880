// Count_Equal_Swap: nine tiles "b1".."b9" (tile i bears number i) on a
// 3 x 3 grid of slots numbered row by row. Swap two tiles side by side or
// one above the other; solved when every row and every column adds up to
// 15. The "view" button spins the tiles the selected one may swap with.
#pragma once

#include <array>
#include <vector>

#include "platform/base/math.h"
#include "platform/tween/tween.h"
#include "puzzles/puzzle_frame.h"

class Count_Equal_Swap : public PuzzleFrame {
    LK_COMPONENT(Count_Equal_Swap)
public:
    static constexpr int total_objects = 9;
    static constexpr int kLineSum = 15;

    // Entry k: the slots next to slot k.
    static const std::array<std::vector<int>, 10> main_arr;

    bool move_condition = true;
    lk::Vec2 temp_pos1{}, temp_pos2{};
    lk::Sequence scale_Sequence;
    std::array<int, 10> cnt_arr{};

    void click_fun();
    void check_fun() override;

    // The rules as values, shared with `latchkey solve`: whether a tile on
    // slot_a may swap with one on slot_b, and whether the numbers by slot
    // (entry s: the number of the tile on slot s) make every row and column 15.
    bool may_swap(int slot_a, int slot_b) const;
    static bool lines_equal(const std::array<int, 10>& numbers_by_slot);

    static void describe(lk::Fields<Count_Equal_Swap>& f);

protected:
    void start() override;
    void update(float dt) override;

    bool takes_press(const lk::Node& hit) const override;
    void press() override { click_fun(); }
    void reset_puzzle() override;

private:
    lk::Node* tile(int i) const;
    void spin_neighbours();
    void select(lk::Node& t);
    void clear_selection();
    lk::Tween move1_, move2_;
    bool set_up_ = false;
};
