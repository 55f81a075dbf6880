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
#include "platform/base/math.h"
#include "platform/tween/tween.h"
#include "puzzles/puzzle_frame.h"

class Property;

class Swap_All_in_One : public PuzzleFrame {
    LK_COMPONENT(Swap_All_in_One)
public:
    static constexpr int kTableSize = 80;

    // Scene configuration.
    int how_many_empty = 0;
    std::vector<std::string> path_arr;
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
    // Entry k: the slots reachable from slot k (entry 0 and unfilled ones empty).
    std::vector<std::vector<int>> main_arr;
    std::vector<int> temp_arr;
    lk::Vec2 temp_pos1{}, temp_pos2{};
    lk::Sequence scale_Sequence;
    lk::Sequence swap_Sequence;

    void click_fun();
    void single_empty_click_fun();
    void multi_empty_click_fun();
    void check_fun() override;
    void move_enab_fun() override;

    // Node bk (k = 1 ... N), or null.
    lk::Node* piece(int k) const;
    int board_size() const { return static_cast<int>(path_arr.size()); }

    static void describe(lk::Fields<Swap_All_in_One>& f);

protected:
    void start() override;
    void update(float dt) override;

    bool skip_offered() const override { return Skip && (self_puzzle || clue_seen()); }
    bool interstitial_after_open() const override { return true; }
    void reset_puzzle() override;

private:
    static Property* bag(const lk::Node* n);
    static int sort_of(const lk::Node& n);
    static void set_sort(lk::Node& n, int order);
    static void restore_sort(lk::Node& n);
    static void restore_scale(lk::Node& n);
    static bool contains(const std::vector<int>& list, int v);
    static std::vector<int> parse_list(std::string text, const std::string& what);
    void select(lk::Node& n);
    void start_pulse(lk::Node& n);
    void stop_pulse();
    void neighbour_hint();
    // The pressed piece's bag (its node in `t`), once the skip button and,
    // with `view_hints`, the "view" hint have had their turn; null when the
    // press needs nothing more.
    Property* pressed_piece(lk::Node*& t, bool view_hints);
    void run_move();
    void refuse();
    void trail();
    void dispatch_press();
    bool selection_pending() const { return static_cast<bool>(mclip1); }
    bool set_up_ = false;
    bool warned_template_ = false;
    std::vector<lk::NodeRef> pieces_;  // index k: node bk
};
