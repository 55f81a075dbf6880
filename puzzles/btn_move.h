// Btn_Move: four tokens on a fixed network of fourteen holes. Select a
// token ("b1".."b4"), then press a direction button ("btn1".."btn4"): the
// token steps to the neighbouring hole that way if there is one and it is
// free. Solved when every token stands in its target hole. The network, the
// gate `move` and `skip_val` are class-wide.
#pragma once

#include <array>

#include "platform/tween/tween.h"
#include "puzzles/puzzle_frame.h"

class Btn_Move : public PuzzleFrame {
    LK_COMPONENT(Btn_Move)
public:
    static constexpr int total_hits = 14;
    static constexpr int total_objects = 4;
    static constexpr int total_buttons = 4;
    static constexpr float kStepTime = 0.5f;

    // Row k: the hole reached from hole k in directions 0..3; 0 = no move.
    static const std::array<std::array<int, 4>, 28> main_arr;
    // The target hole of token i (entries 1..4 used).
    static const std::array<int, 31> ans_arr;

    // The rules as values, shared with `latchkey solve`: the hole a token in
    // `hole` reaches in `direction` (0 = no move), and whether token i
    // stands on its target.
    static int destination(int hole, int direction);
    static bool at_target(int token, int hole);

    // Class-wide, as the frame's own `move` and `skip_val` are per puzzle.
    static inline bool move = true;
    static inline bool skip_val = false;
    static inline lk::NodeRef mclip1;
    static void reset_class_state();

    lk::Sequence scale_Sequence;

    void click_fun();
    void check_fun() override;

    static void describe(lk::Fields<Btn_Move>& f);

protected:
    void start() override;
    void update(float dt) override;

    bool& move_flag() override { return move; }
    bool& skip_flag() override { return skip_val; }
    bool takes_press(const lk::Node& hit) const override;
    void press() override { click_fun(); }
    void reset_puzzle() override;

private:
    void select_token(lk::Node& token);
    void step(lk::Node& token, int direction);
    lk::Node* hole(int i) const;
    bool set_up_ = false;
};
