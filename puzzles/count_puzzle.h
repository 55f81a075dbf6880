// count_puzzle: a 3 x 3 grid of numbered tiles "b1".."b9" (the number in
// Property.pro). Swap any two; solved when the middle row (local y 0) and
// the middle column (local x 0) each add up to 11, tested after each swap.
// No skip button.
#pragma once

#include "platform/base/math.h"
#include "platform/tween/tween.h"
#include "puzzles/puzzle_frame.h"

class count_puzzle : public PuzzleFrame {
    LK_COMPONENT(count_puzzle)
public:
    static constexpr int total_objects = 9;
    static constexpr int kTarget = 11;

    lk::Vec2 temp_pos1{}, temp_pos2{};
    lk::Sequence scale_Sequence;

    void click_fun();
    void check_fun() override;

    // The rules as values, shared with `latchkey solve`: a tile at local
    // position `p` counts in the middle row (y exactly 0) and the middle
    // column (x exactly 0); the sums solve the grid when both are the target.
    static bool in_middle_row(const lk::Vec3& p) { return p.y == 0; }
    static bool in_middle_column(const lk::Vec3& p) { return p.x == 0; }
    static bool sums_solve(int row, int column) { return row == kTarget && column == kTarget; }

    static void describe(lk::Fields<count_puzzle>& f);

protected:
    void start() override;
    void update(float dt) override;

    bool has_skip() const override { return false; }
    bool takes_press(const lk::Node&) const override { return true; }
    void press() override { click_fun(); }
    void reset_puzzle() override;

private:
    lk::Node* tile(int i) const;
    lk::Tween move1_, move2_;
    bool set_up_ = false;
};
