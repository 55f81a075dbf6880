// FindSame: a memory game. Ten face-down cards "b1".."b10" (face: child
// "ans", shown at scale 1, hidden at 0) hide five pairs (equal Property.pos).
// Turn two: a pair stays up, a mismatch turns both back. Solved when every
// card is up. A card turns about its vertical axis: edge-on at 90 degrees,
// where its face changes.
#pragma once

#include "platform/tween/tween.h"

class Property;
#include "puzzles/puzzle_frame.h"

class FindSame : public PuzzleFrame {
    LK_COMPONENT(FindSame)
public:
    static constexpr int total_objects = 10;
    static constexpr float kHalfTurn = 0.5f;

    lk::Sequence scale_Sequence;
    lk::Sequence scale_Sequence2;

    void click_fun();
    void cond_chk();

    // Shared with `latchkey solve`: two cards pair when their pictures (pos) are equal.
    static bool pair(const Property& a, const Property& b);
    void enable_fun() { move = true; }
    void check_fun() override;

    static void describe(lk::Fields<FindSame>& f);

protected:
    void start() override;
    void update(float dt) override;

    void press() override { click_fun(); }
    void reset_puzzle() override;
    std::span<const char* const> move_steps() const override {
        static constexpr const char* steps[] = {"cond_chk", "enable_fun"};
        return steps;
    }

private:
    lk::Node* card(int i) const;
    // Turns the card edge-on, sets its face's scale, turns it back.
    lk::Sequence turn(lk::Node& card, bool face_up);
    bool set_up_ = false;
};
