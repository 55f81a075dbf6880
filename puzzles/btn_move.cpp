/*
 * Runs the token board from numbers kept in Property bags. start() fills the bags in, then
 * update() runs the press test, whose presses arrive in click_fun(). A token press is remembered
 * in mclip1; a direction press hands that token to step(), which books the move, starts the tween
 * and schedules check_fun(). Occupancy lives in two places that must change together: a token's
 * val is the hole it stands on, and that hole's pro is non-zero while it is taken.
 */
#include "puzzles/btn_move.h"

#include "core/class_state.h"
#include "core/global.h"
#include "platform/base/log.h"
#include "puzzles/pieces.h"
#include "room/property.h"

namespace {
const ProgramStartReset btn_move_reset(&Btn_Move::reset_class_state);
}

// Tokens start on holes 1 to 4, and rows 1 to 14 lead to no hole above 14, so play stays among the
// holes start() sets up. Row 1 sends direction 2 to hole 13 and direction 3 to hole 2.
const std::array<std::array<int, 4>, 28> Btn_Move::main_arr = {{
    {0, 0, 0, 0},                                                                       // placeholder
    {0, 0, 13, 2},  {0, 13, 0, 0},   {0, 0, 10, 0},   {12, 0, 0, 0},  {13, 6, 0, 0},    // 1-5
    {0, 0, 7, 5},   {6, 0, 11, 8},   {0, 7, 9, 0},    {8, 10, 0, 0},  {3, 0, 0, 9},     // 6-10
    {7, 0, 14, 12}, {0, 11, 4, 0},   {1, 0, 5, 2},    {11, 0, 0, 0},  {12, 0, 0, 14},   // 11-15
    {0, 0, 20, 26}, {14, 18, 19, 0}, {0, 0, 27, 17},  {17, 0, 0, 20}, {16, 19, 0, 0},   // 16-20
    {0, 0, 26, 2},  {0, 1, 23, 0},   {22, 25, 24, 0}, {23, 7, 4, 0},  {13, 0, 14, 23},  // 21-25
    {21, 16, 0, 0}, {18, 0, 0, 0},                                                      // 26-27
}};

// Token 1 belongs on hole 4, token 2 on 3, token 3 on 1 and token 4 on 14.
const std::array<int, 31> Btn_Move::ans_arr = {0, 4, 3, 1, 14};

int Btn_Move::destination(int hole, int direction) {
    // A hole or direction outside the table gives 0, the same answer as no move, so callers need
    // one test.
    if (hole < 0 || hole >= static_cast<int>(main_arr.size()) || direction < 0 || direction > 3) return 0;
    return main_arr[static_cast<std::size_t>(hole)][static_cast<std::size_t>(direction)];
}

bool Btn_Move::at_target(int token, int hole) {
    return token >= 1 && token < static_cast<int>(ans_arr.size()) && hole == ans_arr[static_cast<std::size_t>(token)];
}

void Btn_Move::reset_class_state() {
    move = true;
    skip_val = false;
    mclip1 = lk::NodeRef();
}

void Btn_Move::describe(lk::Fields<Btn_Move>& f) {
    f.field("Skip", &PuzzleFrame::Skip, "offer a skip button after a delay");
    f.method("click_fun", &Btn_Move::click_fun, "a button pressed");
    describe_frame_methods(f);
}

lk::Node* Btn_Move::hole(int i) const { return pieces::numbered(node(), "h", i); }

void Btn_Move::start() {
    for (int i = 1; i <= total_hits; ++i) {
        lk::Node* h = pieces::required(node(), "h", i, "Btn_Move");
        if (!h) continue;
        Property& p = pieces::ensure_bag(*h);
        p.val = i;
        p.pro = 0;
    }
    // Runs after the hole loop, which makes the holes' bags and clears pro; here holes 1 to 4 are
    // marked as taken.
    for (int i = 1; i <= total_objects; ++i) {
        lk::Node* b = pieces::required(node(), "b", i, "Btn_Move");
        if (!b) continue;
        Property& p = pieces::ensure_bag(*b);
        if (Property* hp = pieces::bag(hole(i))) hp->pro = 1;
        p.id = "b_num";
        p.val = i;
        p.pro = i;
        pieces::ensure_collider(*b);
    }
    for (int i = 1; i <= total_buttons; ++i) {
        lk::Node* b = pieces::required(node(), "btn", i, "Btn_Move");
        if (!b) continue;
        Property& p = pieces::ensure_bag(*b);
        pieces::ensure_collider(*b);
        p.val = i;
        p.pro = i;
        // The column of main_arr this button reads: btn1 gives 0, btn4 gives 3.
        p.pos = i - 1;
        p.id = "button";
    }
    set_up_ = true;
}

void Btn_Move::update(float) {
    if (set_up_) run_press_test();
}

bool Btn_Move::takes_press(const lk::Node& hit) const { return PuzzleFrame::takes_press(hit) || hit.name() == "view"; }

void Btn_Move::click_fun() {
    lk::Node* t = current_target.get();
    if (!t) return;
    if (is_skip(t)) {
        skip_press();
        return;
    }
    const Property* p = pieces::bag(t);
    if (!p) return;  // "view" does nothing here
    if (p->id == "b_num") {
        select_token(*t);
    } else if (p->id == "button") {
        if (lk::Node* token = mclip1.get()) step(*token, p->pos);
    }
}

void Btn_Move::select_token(lk::Node& token) {
    // The token selected before keeps its raised drawing order.
    if (lk::Node* before = mclip1.get()) pieces::restore_scale(*before);
    scale_Sequence.kill();
    // Pressing the selected token again comes through here too, so its size goes back to rest
    // before a new pulse begins.
    pieces::restore_scale(token);
    Global->Play_Sound("clk_snd");
    pieces::restore_sort(token);
    mclip1 = &token;
    const Property* p = pieces::bag(&token);
    scale_Sequence = pieces::pulse(*this, token, p ? p->scale : token.local_scale());
    current_target = lk::NodeRef();
    if (p) pieces::set_sort(token, p->sort_order + 5);
}

// Refused moves return before the gate closes, so another press can follow at once. At the start,
// token 1 in direction 2 gets hole 13, which is free: hole 1 drops to 0, the token's val becomes
// 13 and hole 13 becomes 1. Direction 3 gives hole 2, where token 2 stands, and nothing changes.
void Btn_Move::step(lk::Node& token, int direction) {
    lk::log_info("comee1111");
    Property* tp = pieces::bag(&token);
    if (!tp) return;
    const int d = destination(tp->val, direction);
    if (d == 0) return;
    lk::Node* target = hole(d);
    Property* dp = pieces::bag(target);
    if (!dp) {
        lk::log_warning("Btn_Move " + node().name() + ": no hole h" + std::to_string(d) + " for that move");
        return;
    }
    if (dp->pro != 0) {
        lk::log_info("comee1111...return");
        return;
    }
    lk::log_info("comee2222");
    move = false;
    // The old hole must be freed while val still names it.
    if (Property* old = pieces::bag(hole(tp->val))) old->pro = 0;
    tp->val = d;
    dp->pro = 1;
    lk::log_info("comeeee" + std::to_string(d));
    lk::tween_local_position(token, target->local_position(), kStepTime);
    // The bags already hold the new hole while the token glides; the check waits out the glide's
    // time.
    invoke("check_fun", kStepTime);
}

void Btn_Move::check_fun() {
    int count = 0;
    // After a skip the count stays 0, so conclude() is given false.
    if (!skip_val) {
        std::string line;
        for (int i = 1; i <= total_objects; ++i) {
            const Property* p = pieces::bag(pieces::numbered(node(), "b", i));
            if (!p) continue;
            line += std::to_string(p->val) + ",";
            if (at_target(i, p->val)) ++count;
        }
        lk::log_info(line);
        lk::log_info("cnt..." + std::to_string(count));
    }
    conclude(count >= total_objects);
}

void Btn_Move::reset_puzzle() {
    scale_Sequence.kill();
    mclip1 = lk::NodeRef();
    // The gate is shared by every board: left closed by a solved or skipped
    // board, it would keep every other board from ever taking a press.
    move = true;
    for (int i = 1; i <= total_hits; ++i) {
        if (Property* p = pieces::bag(hole(i))) {
            p->val = i;
            p->pro = 0;
        }
    }
    for (int i = 1; i <= total_objects; ++i) {
        lk::Node* b = pieces::numbered(node(), "b", i);
        Property* p = pieces::bag(b);
        if (!p) continue;
        // A step still under way would carry the token off its home hole.
        lk::kill_tweens(*b);
        p->val = i;
        p->pro = i;
        pieces::put_back(*b);
        // Any non-zero pro marks the hole as taken, so i serves as well as the 1 that start()
        // writes.
        if (Property* hp = pieces::bag(hole(i))) hp->pro = i;
    }
    for (int i = 1; i <= total_buttons; ++i) {
        if (Property* p = pieces::bag(pieces::numbered(node(), "btn", i))) {
            p->val = i;
            p->pro = i;
        }
    }
}
