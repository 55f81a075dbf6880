// Swap_Puzzle_No_crop: the picture swap. Twelve pieces "b1" ... "b12" on a
// grid of 3 rows by 4 columns each show the whole picture `swap_image`
// through their own sprite mask; the placement of a piece's child "bg"
// decides which part of the picture it shows. The pieces start shuffled by
// `change_arr` and swap two at a time with a neighbour; the arrangement
// survives the closing of the view.
//
// Layers: a piece at rest has mask range (pos - 1, pos] and "bg" at sorting
// order pos (pos: the mask's front order as authored); a raised piece has
// (pos + 99, pos + 100] and "bg" at pos + 100, above every piece at rest.
#pragma once

#include <string>
#include <vector>

#include "platform/base/assets.h"
#include "puzzles/swap_board.h"

class Swap_Puzzle_No_crop : public BuiltInBoard {
    LK_COMPONENT(Swap_Puzzle_No_crop)
public:
    static constexpr int kRaise = 100;

    Swap_Puzzle_No_crop();

    // Entry k: the slot on which piece bk starts.
    std::vector<int> change_arr;
    lk::Picture swap_image;

    void click_fun() { swap_click(); }
    void pos_fun();

    static void describe(lk::Fields<Swap_Puzzle_No_crop>& f);
    void check_authoring(std::vector<std::string>& warnings) const override;

protected:
    void start() override;
    void raise(lk::Node& n, const lk::Node& selected) override;
    void lower(lk::Node& n) override;
    bool resets_arrangement() const override { return false; }
    bool skip_notice() const override { return false; }

private:
    void set_layer(lk::Node& n, int front);
};
