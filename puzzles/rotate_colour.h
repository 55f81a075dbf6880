// Rotate_Colour: a disc of twelve positions turned forward by buttons
// (names containing "btn", a Property bag with id "button" and val = the
// step). Reaching positions 2, 5, 6, 0, 8 and 10 in that order lights the
// indicators "ans1".."ans6"; all six lit solve it. Needs the view's clue
// (seen_val 10) and removes item 13 when solved.
#pragma once

#include <array>

#include "puzzles/puzzle_frame.h"

class Rotate_Colour : public PuzzleFrame {
    LK_COMPONENT(Rotate_Colour)
public:
    static constexpr int kPositions = 12;
    static constexpr int kIndicators = 6;

    Rotate_Colour();

    lk::NodeRef rot_mc;
    int rot_val = 0;
    // Disc angle of position index i: 30 i degrees (past 11 the disc has
    // gone round once more).
    std::array<int, 28> rot_arr{};
    // Entry k (1..6): the position that lights indicator k.
    std::array<int, 7> frame_arr = {0, 2, 5, 6, 0, 8, 10};

    void on_clk();
    void check_fun() override;

    static void describe(lk::Fields<Rotate_Colour>& f);

protected:
    void update(float dt) override;

    bool takes_press(const lk::Node& hit) const override;
    void press() override { on_clk(); }
    void reset_puzzle() override;

private:
    lk::Node* indicator(int k) const;
};
