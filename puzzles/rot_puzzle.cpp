/*
 * Turns a dial in steps and collects the confirmed values as text until they spell the answer.
 * rot_fun computes the next angle with turned, records it with store and starts the tween; ok_fun
 * appends the recorded value to clk_str and tests the text with entry_on_track. rot_clk is the
 * gate for turns: a turn closes it, and move_enab_fun opens it again once the tween's time is
 * over.
 */
#include "puzzles/rot_puzzle.h"

#include "core/global.h"
#include "platform/base/log.h"
#include "platform/base/math.h"
#include "platform/tween/tween.h"
#include "puzzles/pieces.h"
#include "room/property.h"

void rot_puzzle::describe(lk::Fields<rot_puzzle>& f) {
    f.field("answer", &rot_puzzle::answer, "the dial value that solves the puzzle");
    f.field("round_mc", &rot_puzzle::round_mc, "the dial (its Property val is its value)");
    f.field("mclip", &rot_puzzle::mclip, "none: leaving the view does not reset the dial");
    f.method("rot_fun", &rot_puzzle::rot_fun, "turns the dial one step");
    f.method("ok_fun", &rot_puzzle::ok_fun, "confirms: tests the dial's value");
    describe_frame_methods(f, false);
}

void rot_puzzle::store(int value) {
    lk::Node* dial = round_mc.get();
    if (!dial) return;
    const int k = dial->sibling_index();
    if (k >= 0 && k < static_cast<int>(val_arr.size())) val_arr[static_cast<std::size_t>(k)] = value;
    pieces::ensure_bag(*dial).val = value;
}

void rot_puzzle::rot_fun() {
    if (!rot_clk) return;
    lk::Node* dial = round_mc.get();
    if (!dial) {
        lk::log_warning("rot_puzzle " + node().name() + ": no dial (round_mc)");
        return;
    }
    rot_clk = false;
    const int a = turned(dial->local_rotation().z, rot_angle, clock_rot);
    lk::log_info("rottt" + std::to_string(a));
    if (a == 135) lk::log_info("111");
    else if (a == 0) lk::log_info("000");
    store(a);
    lk::tween_local_rotation(*dial, static_cast<float>(a), kTurnTime);
    invoke("move_enab_fun", kTurnTime);
}

int rot_puzzle::turned(float angle, float rot_angle, bool& clock_rot) {
    // Rounding to a whole degree lets the tests below compare exactly. From 180 with clock_rot
    // false the step gives 135 and flips the direction, so the next one gives 180; from 315 with
    // clock_rot true it gives 360, which becomes 0 and flips it back.
    int a = lk::round_half_even(static_cast<double>(angle) + (clock_rot ? rot_angle : -rot_angle));
    if (a >= 360) a = 0;
    if (a == 135) clock_rot = true;
    else if (a == 0) clock_rot = false;
    return a;
}

// With the answer "270,180," the entry "270," is on track and "180," is not. The comma after each
// value keeps 27 from passing as the start of 270.
bool rot_puzzle::entry_on_track(const std::string& entered, const std::string& answer) {
    // An entry longer than the answer can only be wrong.
    return entered.size() <= answer.size() && answer.compare(0, entered.size(), entered) == 0;
}

void rot_puzzle::ok_fun() {
    lk::Node* dial = round_mc.get();
    if (!dial) {
        lk::log_warning("rot_puzzle " + node().name() + ": no dial (round_mc)");
        return;
    }
    rot_clk = false;
    clk_str += std::to_string(pieces::ensure_bag(*dial).val) + ",";
    lk::log_info(clk_str + "..." + answer.substr(0, std::min(clk_str.size(), answer.size())));
    // A right but unfinished entry opens the gate at once, since the dial does not move; a wrong
    // one opens it after the dial's way back to 0. A full match leaves it closed.
    if (entry_on_track(clk_str, answer) && clue_seen()) {
        if (clk_str.size() < answer.size()) {
            rot_clk = true;
            return;
        }
        succeed("sucesss");
        return;
    }
    clk_str.clear();
    lk::tween_local_rotation(*dial, 0.0f, kTurnTime);
    pieces::ensure_bag(*dial).val = 0;
    clock_rot = false;
    invoke("move_enab_fun", kTurnTime);
}

void rot_puzzle::on_disable() {
    PuzzleFrame::on_disable();
    clock_rot = false;
}

void rot_puzzle::reset_puzzle() {
    lk::Node* dial = round_mc.get();
    if (!mclip || !dial) return;
    rot_clk = true;
    clk_str.clear();
    // A turn still under way would carry the dial off 0.
    lk::kill_tweens(*dial);
    dial->set_local_rotation({0, 0, 0});
    pieces::ensure_bag(*dial).val = 0;
}
