// Swap_All_in_One: the scene-configured tile puzzle. Pieces "b1" ... "bN"
// under the puzzle node; slot k is where bk stood at first start, and each
// piece's Property.val holds the slot it stands on now. Three modes by
// `how_many_empty`:
//   0    swap: select a piece, tap another, the two exchange places
//   1    single-empty: bN is the hole; a tapped piece slides into it
//   >= 2 multi-empty: the last how_many_empty nodes are holes; select a
//        piece, tap a hole, it moves there and stays selected
// `path_arr` is the neighbour table (entry k lists the slots reachable from
// slot k); `answer` lists the slot each piece must reach; pieces sharing a
// Property.id stand in for each other.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/tween/tween.h"
#include "puzzles/swap_board.h"

class Swap_All_in_One : public SwapBoard {
    LK_COMPONENT(Swap_All_in_One)
public:
    static constexpr int kTableSize = 80;

    Swap_All_in_One() : SwapBoard(Rules{}) {}

    // Scene configuration (and path_arr of the board).
    int how_many_empty = 0;
    bool path_available = true;
    std::string answer;
    int check_value_only = 0;
    bool self_puzzle = false;
    float _moveDuration = 0.3f;
    lk::Ease _moveEffect = lk::kDefaultEase;
    bool move_effect = true;
    bool move_with_rot = false;

    // Run-time state.
    std::vector<int> answer_arr;

    void click_fun() { swap_click(); }

    int board_size() const { return static_cast<int>(path_arr.size()); }
    // The board's size comes from path_arr: it must list every piece, and
    // name only slots that exist.
    void check_scene(lk::SceneFindings& findings) const override;

    // Mode, timings, answer_arr and main_arr from the scene's fields.
    void read_configuration() override;
    int tested_count() const override;
    bool solved(int count) const override;
    bool needs_clue() const override { return !self_puzzle; }
    bool follows_table() const override { return path_available; }

    static void describe(lk::Fields<Swap_All_in_One>& f);

protected:
    void start() override;

    bool interstitial_after_open() const override { return true; }

    bool correct(int k, const BoardValues& board, int tested) const override;
    bool complete_solved() override;
    void each_frame() override;
    bool turns_while_moving() const override { return move_with_rot; }

private:
    void trail();
    bool warned_template_ = false;
};
