// NumberLock: a row of buttons whose state, read as a text, must equal the
// scene's `answer`. Four kinds, chosen by the scene:
//   order_click             sequence lock: press the buttons in order
//   click_count             press-count lock: press each button n times
//   rot_angle != 0          dial lock: each press turns the dial by rot_angle
//   none of these           digit wheel: each press shows the next face
// Presses arrive from the click dispatcher (ClickTarget); the state is
// tested 0.2 s after each press. The skip button shows at once when the
// clue is seen.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "puzzles/puzzle_frame.h"
#include "room/click_fun.h"

class NumberLock : public PuzzleFrame, public ClickTarget {
    LK_COMPONENT(NumberLock)
public:
    static constexpr int kPositions = 33;
    static constexpr double kCheckDelay = 0.2;

    NumberLock();

    std::string answer;
    bool order_click = false;
    bool click_count = false;
    float rot_angle = 0;
    bool background_available = false;
    bool click_eff = true;
    std::array<int, kPositions> val_arr{};
    std::vector<std::string> val_get_arr;

    void click_fun(lk::Node& clk_node) override;
    void check_fun() override;
    void skip_fun() override;

    // The state text the check compares with `answer`.
    std::string state_text() const;

    // The rules of a press and of the check, as values: the running lock and
    // `latchkey solve` both use them.
    enum class Kind { sequence, press_count, dial, wheel };
    Kind kind() const;
    int first_button() const { return background_available ? 1 : 0; }
    // A dial at `angle` degrees turned once: the angle it shows next. With a
    // limit (`pos_limit` not 0) a turn past it snaps the dial back to 0
    // first (`snapped`), then turns it.
    static int dial_after_press(float angle, float rot_angle, int pos_limit, bool* snapped = nullptr);
    // A wheel showing face `face` of `face_count`: the face it shows next.
    static int wheel_after_press(int face, int face_count);
    // The position a press-count button counts at (from its name's number), if any.
    static std::optional<int> count_position(const std::string& button_name, bool background_available);
    // What a sequence-lock button adds to the pressed sequence.
    static std::string sequence_entry(const std::string& button_name);
    // Whether the pressed sequence text still starts the answer.
    static bool sequence_on_track(const std::string& answer, const std::string& pressed);
    // Entries [first, end) of `values`, each followed by ",".
    static std::string values_text(const std::array<int, kPositions>& values, int first, int end);
    static bool valid_position(int i) { return i >= 0 && i < kPositions; }

    static void describe(lk::Fields<NumberLock>& f);
    // Answers its kind can never show: no trailing comma, a value a button
    // cannot reach, more or fewer entries than buttons.
    void check_scene(lk::SceneFindings& findings) const override;

protected:
    void start() override;
    void on_enable() override;
    void update(float dt) override;

    double skip_check_delay() const override { return kCheckDelay; }
    bool interstitial_after_open() const override { return true; }
    void reset_puzzle() override;

private:
    void press_sequence(lk::Node& b);
    void press_count(lk::Node& b);
    void press_dial(lk::Node& b);
    void press_wheel(lk::Node& b);
    void pulse(lk::Node& b);
    void show_top_on_all();
    // The view-101 rule: the sums of the grid's rows and columns.
    void sum_rule_101();
    bool skip_requested_ = false;
};
