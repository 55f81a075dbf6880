/*
 * Swaps any two tiles and judges the board by where the tiles stand, not by the numbers in val.
 * click_fun() takes the first tap as the selection and the second as its partner, closes move and
 * starts the slide. check_fun() then reads local positions, so it must run after the tiles have
 * landed, and both refs have to stay set until it takes them.
 */
#include "puzzles/count_puzzle.h"

#include "core/global.h"
#include "platform/base/log.h"
#include "puzzles/pieces.h"
#include "room/property.h"

void count_puzzle::describe(lk::Fields<count_puzzle>& f) {
    f.method("click_fun", &count_puzzle::click_fun, "a counter tapped");
    describe_frame_methods(f, false);
}

lk::Node* count_puzzle::tile(int i) const { return pieces::numbered(node(), "b", i); }

void count_puzzle::start() {
    for (int i = 1; i <= total_objects; ++i) {
        lk::Node* t = pieces::required(node(), "b", i, "count_puzzle");
        if (!t) continue;
        pieces::ensure_collider(*t);
        // Only val is written; pro, the number check_fun() adds up, is left as the bag has it.
        pieces::ensure_bag(*t).val = i;
    }
    set_up_ = true;
}

void count_puzzle::update(float) {
    if (set_up_) run_press_test();
}

void count_puzzle::click_fun() {
    lk::log_info("hitttt");
    lk::Node* t = current_target.get();
    const Property* tp = pieces::bag(t);
    if (!tp) return;
    lk::Node* first = mclip1.get();
    if (!first) {
        Global->Play_Sound("clk_snd");
        mclip1 = t;
        scale_Sequence = pieces::pulse(*this, *t, t->local_scale());
        current_target = lk::NodeRef();
        pieces::set_sort(*t, tp->sort_order + 5);
        return;
    }
    if (first == t) return;
    mclip2 = t;
    scale_Sequence.kill();
    pieces::restore_scale(*first);
    Global->Play_Sound("move_btn_snd");
    move = false;
    temp_pos1 = first->local_position().xy();
    temp_pos2 = t->local_position().xy();
    pieces::exchange_places(*first, *t, 0.2f, move1_, move2_);
    if (const Property* fp = pieces::bag(first)) pieces::set_sort(*t, fp->sort_order + 5);
    // The 0.1 s beyond the 0.2 s slide matters: a tile still off the zero line would be missing
    // from its sum.
    invoke("check_fun", 0.3);
}

void count_puzzle::check_fun() {
    Property* pa = pieces::bag(mclip1.get());
    Property* pb = pieces::bag(mclip2.get());
    mclip1 = lk::NodeRef();
    mclip2 = lk::NodeRef();
    // No swap to judge without both tiles' bags.
    if (!pa || !pb) {
        // click_fun() closed the gate and conclude() is not reached on this path, so it is opened
        // here.
        move = true;
        return;
    }
    std::swap(pa->val, pb->val);
    int row = 0, col = 0;
    for (int i = 1; i <= total_objects; ++i) {
        const lk::Node* t = tile(i);
        const Property* p = pieces::bag(t);
        if (!p) continue;
        // The centre tile counts in both sums: 2, 4, 5 across and 1, 4, 6 down give 11 and 11.
        if (in_middle_row(t->local_position())) row += p->pro;
        if (in_middle_column(t->local_position())) col += p->pro;
    }
    lk::log_info("cnt..." + std::to_string(row) + "..." + std::to_string(col));
    conclude(sums_solve(row, col));
}

void count_puzzle::reset_puzzle() {
    move1_.kill();
    move2_.kill();
    pieces::restart_numbered(node(), "b", total_objects, false);
    scale_Sequence.kill();
    mclip1 = lk::NodeRef();
    mclip2 = lk::NodeRef();
}
