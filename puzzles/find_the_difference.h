// Find_The_Difference: two pictures with spots "a1".."aN" and "b1".."bN"
// (N = total_differences); a tap on either spot of a difference draws the
// circles ("circle", a FillImage) of both in over 0.5 s. Solved when every
// "a" circle is full. The press test is gated by the global input gate.
#pragma once

#include "platform/tween/tween.h"
#include "puzzles/puzzle_frame.h"

namespace lk {
class FillImage;
}

class Find_The_Difference : public PuzzleFrame {
    LK_COMPONENT(Find_The_Difference)
public:
    static constexpr float kDrawTime = 0.5f;
    static constexpr double kCheckDelay = 0.6;

    int total_differences = 8;

    void click_fun(lk::Node& clip);
    void check_fun() override;

    // Shared with `latchkey solve`: the difference a spot's tap marks (its
    // name after the first character), and the circle the check counts for
    // difference i ("a" + i + "/circle"), or null.
    static std::string difference_of(const std::string& spot_name) {
        return spot_name.substr(spot_name.empty() ? 0 : 1);
    }
    lk::FillImage* counted_circle(int i) const { return circle("a", std::to_string(i)); }

    static void describe(lk::Fields<Find_The_Difference>& f);

protected:
    void start() override;
    void update(float dt) override;

    bool press_gate_open() override;
    bool takes_press(const lk::Node& hit) const override;
    void press() override;
    void reset_puzzle() override;

private:
    // The circle of spot prefix + number, or null.
    lk::FillImage* circle(const std::string& prefix, const std::string& number) const;
    bool set_up_ = false;
};
