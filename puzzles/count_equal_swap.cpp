/*
 * Plays the swap board on two numbers in a tile's bag: pro, the number it bears, stays fixed,
 * while val, the slot it stands on, travels. The first tap goes to select(), the second is put to
 * may_swap(). An allowed pair slides for 0.2 s with move false, and check_fun() runs 0.3 s after
 * the tap. Only there do the two val entries change places, so mclip1 and mclip2 must hold the
 * pair until then.
 */
#include "puzzles/count_equal_swap.h"

#include <algorithm>

#include "core/global.h"
#include "platform/base/log.h"
#include "puzzles/pieces.h"
#include "room/property.h"

// Neighbours are listed both ways round, so it makes no difference which of two tiles is tapped
// first.
const std::array<std::vector<int>, 10> Count_Equal_Swap::main_arr = {
    {{}, {2, 4}, {3, 5, 1}, {2, 6}, {1, 7, 5}, {2, 4, 6, 8}, {3, 5, 9}, {4, 8}, {7, 5, 9}, {8, 6}}};

void Count_Equal_Swap::describe(lk::Fields<Count_Equal_Swap>& f) {
    f.field("Skip", &PuzzleFrame::Skip, "offer a skip button after a delay");
    f.method("click_fun", &Count_Equal_Swap::click_fun, "a piece tapped");
    describe_frame_methods(f);
}

lk::Node* Count_Equal_Swap::tile(int i) const { return pieces::numbered(node(), "b", i); }

// Entry 0 and the diagonals are not read. The rows 2 7 6, 9 5 1, 4 3 8 pass, with columns 2+9+4,
// 7+5+3 and 6+1+8; the starting order fails at once on 1+2+3 = 6.
bool Count_Equal_Swap::lines_equal(const std::array<int, 10>& c) {
    return c[1] + c[2] + c[3] == kLineSum && c[4] + c[5] + c[6] == kLineSum && c[7] + c[8] + c[9] == kLineSum &&
           c[1] + c[4] + c[7] == kLineSum && c[2] + c[5] + c[8] == kLineSum && c[3] + c[6] + c[9] == kLineSum;
}

bool Count_Equal_Swap::may_swap(int slot_a, int slot_b) const {
    if (!move_condition) return true;
    // Only slot_a indexes the table and needs a range test; a slot_b outside the grid is just not
    // found. Slots 1 and 4 may swap, 1 and 3 may not.
    if (slot_a < 1 || slot_a > total_objects) return false;
    const std::vector<int>& next = main_arr[static_cast<std::size_t>(slot_a)];
    return std::find(next.begin(), next.end(), slot_b) != next.end();
}

void Count_Equal_Swap::start() {
    take_global();
    for (int i = 1; i <= total_objects; ++i) {
        lk::Node* t = pieces::required(node(), "b", i, "Count_Equal_Swap");
        if (!t) continue;
        Property& p = pieces::ensure_bag(*t);
        pieces::ensure_collider(*t);
        p.val = i;
        p.pro = i;
    }
    set_up_ = true;
}

void Count_Equal_Swap::update(float) {
    if (set_up_) run_press_test();
}

bool Count_Equal_Swap::takes_press(const lk::Node& hit) const {
    return PuzzleFrame::takes_press(hit) || hit.name() == "view";
}

void Count_Equal_Swap::select(lk::Node& t) {
    Global->Play_Sound("clk_snd");
    mclip1 = &t;
    scale_Sequence = pieces::pulse(*this, t, t.local_scale());
    current_target = lk::NodeRef();
    if (const Property* p = pieces::bag(&t)) pieces::set_sort(t, p->sort_order + 5);
}

void Count_Equal_Swap::clear_selection() {
    mclip1 = lk::NodeRef();
    mclip2 = lk::NodeRef();
}

void Count_Equal_Swap::spin_neighbours() {
    const Property* sp = pieces::bag(mclip1.get());
    if (!sp || sp->val < 1 || sp->val > total_objects) return;
    // Slot and tile number can differ after a swap, so the tile on a slot is searched for by val:
    // once b1 and b2 have swapped, slot 2 holds b1.
    for (const int slot : main_arr[static_cast<std::size_t>(sp->val)]) {
        for (int i = 1; i <= total_objects; ++i) {
            lk::Node* t = tile(i);
            const Property* p = pieces::bag(t);
            if (p && p->val == slot) pieces::hint_turn(*this, *t, 0.2f, 0.5f);
        }
    }
}

void Count_Equal_Swap::click_fun() {
    lk::Node* t = current_target.get();
    if (!t) return;
    if (is_skip(t)) {
        skip_press();
        return;
    }
    if (t->name() == "view") {
        if (mclip1) spin_neighbours();
        return;
    }
    const Property* tp = pieces::bag(t);
    if (!tp) return;
    lk::Node* first = mclip1.get();
    if (!first) {
        select(*t);
        return;
    }
    // A second tap on the selected tile leaves it selected.
    if (first == t) return;
    mclip2 = t;
    scale_Sequence.kill();
    pieces::restore_scale(*first);
    const Property* fp = pieces::bag(first);
    if (fp && may_swap(fp->val, tp->val)) {
        Global->Play_Sound("move_btn_snd");
        move = false;
        temp_pos1 = first->local_position().xy();
        temp_pos2 = t->local_position().xy();
        pieces::exchange_places(*first, *t, 0.2f, move1_, move2_);
        pieces::set_sort(*t, fp->sort_order + 5);
        invoke("check_fun", 0.3);
        return;
    }
    Global->Play_Sound("wrong_clk_snd");
    Global->shake_effect();
    pieces::restore_sort(*first);
    pieces::restore_sort(*t);
    // A refused pair drops the selection, and the next tap picks a first tile afresh.
    clear_selection();
}

void Count_Equal_Swap::check_fun() {
    bool solved = false;
    if (!skip_val) {
        Property* pa = pieces::bag(mclip1.get());
        Property* pb = pieces::bag(mclip2.get());
        if (pa && pb) std::swap(pa->val, pb->val);
        if (lk::Node* a = mclip1.get()) pieces::restore_sort(*a);
        if (lk::Node* b = mclip2.get()) pieces::restore_sort(*b);
        clear_selection();
        cnt_arr.fill(0);
        cnt_arr[0] = 20;
        for (int i = 1; i <= total_objects; ++i) {
            const Property* p = pieces::bag(tile(i));
            // Turns slot by tile into number by slot. With b1 and b2 swapped from the start, entry
            // 1 becomes 2 and entry 2 becomes 1, so the left column adds 2+4+7 = 13 and the board
            // is not solved.
            if (p && p->val >= 1 && p->val <= total_objects) cnt_arr[static_cast<std::size_t>(p->val)] = p->pro;
        }
        for (int j = 1; j <= total_objects; ++j) {
            const Property* p = pieces::bag(tile(j));
            lk::log_info(std::to_string(j) + "......" + std::to_string(p ? p->val : 0) + "....cnt..arr...." +
                         std::to_string(cnt_arr[static_cast<std::size_t>(j)]));
        }
        solved = lines_equal(cnt_arr);
    }
    conclude(solved);
}

void Count_Equal_Swap::reset_puzzle() {
    // Stopped first, since a slide still running would go on moving its tiles after the restart.
    move1_.kill();
    move2_.kill();
    pieces::restart_numbered(node(), "b", total_objects, true);
    scale_Sequence.kill();
    clear_selection();
}
