// rot_puzzle: a combination dial. The scene's turn control calls rot_fun
// (45 degrees a turn, swinging between 0 and 135 through the lower half of
// the circle), its confirm control calls ok_fun (enters the dial's value).
// The entered values must spell `answer` ("270,180,"); a wrong value, or any
// value while the view's clue is not seen, starts the entry over. No skip
// button and no press test of its own.
#pragma once

#include <array>
#include <string>

#include "puzzles/puzzle_frame.h"

class rot_puzzle : public PuzzleFrame {
    LK_COMPONENT(rot_puzzle)
public:
    static constexpr float kTurnTime = 0.2f;

    rot_puzzle() { seen_val = 1; }  // the entry counts only once the clue is seen

    std::string answer;
    lk::NodeRef round_mc;
    lk::NodeRef mclip;
    float rot_angle = 45;
    bool clock_rot = false;
    bool rot_clk = true;
    std::string clk_str;
    std::array<int, 4> val_arr{};

    void rot_fun();
    void ok_fun();

    // The rules as values, shared with `latchkey solve`: the value a turn
    // from `angle` gives (turning the direction at 135 and at 0), and
    // whether the entry so far still spells the start of `answer`.
    static int turned(float angle, float rot_angle, bool& clock_rot);
    static bool entry_on_track(const std::string& entered, const std::string& answer);
    void move_enab_fun() override { rot_clk = true; }
    // Nothing to test later: ok_fun decides at once.
    void check_fun() override {}

    static void describe(lk::Fields<rot_puzzle>& f);

protected:
    void on_disable() override;
    bool has_skip() const override { return false; }
    void reset_puzzle() override;

private:
    void store(int value);
};
