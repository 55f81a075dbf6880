// Rotate_Colour: a disc of twelve positions turned forward by buttons
// (names containing "btn", a Property bag with id "button" and val = the
// step). Reaching positions 2, 5, 6, 0, 8 and 10 in that order lights the
// indicators "ans1".."ans6"; all six lit solve it. Needs the view's clue
// (seen_val 10) and removes item 13 when solved.
#pragma once

#include <array>
#include <optional>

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

    // The rules as values, shared with `latchkey solve`. A press of step
    // `step` at position `rot_val` reaches table index rot_val + step (none
    // past the table's end); the disc then stands on that index's position.
    std::optional<int> index_after(int rot_val, int step) const;
    static int position_of(int index) { return index > kPositions - 1 ? index - kPositions : index; }
    // Whether the check lights indicator k at position `rot_val`, given
    // whether indicator k - 1 is lit.
    bool lights(int k, int rot_val, bool previous_lit) const;

    static void describe(lk::Fields<Rotate_Colour>& f);

protected:
    void update(float dt) override;

    bool takes_press(const lk::Node& hit) const override;
    void press() override { on_clk(); }
    void reset_puzzle() override;

private:
    lk::Node* indicator(int k) const;
};
