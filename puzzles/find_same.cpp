/*
 * Runs a pairs game from the frame's press test. A first tap turns a card and stores it in mclip1;
 * a tap on a different card stores it in mclip2, clears move and sets a timer for cond_chk. That
 * test marks both cards with pro = 1 and goes on to check_fun, or turns them back and lets
 * enable_fun set move again later. The matched state lives in pro on each card's Property, so
 * counting and resetting need no list of their own.
 */
#include "puzzles/find_same.h"

#include "core/global.h"
#include "platform/base/log.h"
#include "puzzles/pieces.h"
#include "room/property.h"

void FindSame::describe(lk::Fields<FindSame>& f) {
    f.field("Skip", &PuzzleFrame::Skip, "offer a skip button after a delay");
    f.method("click_fun", &FindSame::click_fun, "a card tapped");
    f.method("cond_chk", &FindSame::cond_chk, "tests the two turned cards");
    f.method("enable_fun", &FindSame::enable_fun, "opens the cards' press gate again");
    describe_frame_methods(f);
}

lk::Node* FindSame::card(int i) const { return pieces::numbered(node(), "b", i); }

void FindSame::start() {
    for (int i = 1; i <= total_objects; ++i) {
        lk::Node* c = pieces::required(node(), "b", i, "FindSame");
        if (!c) continue;
        pieces::ensure_collider(*c);
        pieces::ensure_bag(*c).val = i;
        if (lk::Node* face = c->find_child("ans")) face->set_local_scale({0, 0, 0});
        else lk::log_warning("FindSame " + node().name() + ": card b" + std::to_string(i) + " has no face (ans)");
    }
    set_up_ = true;
}

void FindSame::update(float) {
    if (set_up_) run_press_test();
}

lk::Sequence FindSame::turn(lk::Node& c, bool face_up) {
    lk::Node* face = c.find_child("ans");
    // The callback runs half a turn later, so it holds a NodeRef and tests it instead of keeping a
    // raw pointer to the face.
    lk::NodeRef face_ref = face;
    lk::Sequence s = lk::make_sequence(*this);
    s.append(lk::tween_local_rotation(c, {0, 90, 0}, kHalfTurn))
        .append_callback([face_ref, face_up] {
            const float v = face_up ? 1.0f : 0.0f;
            if (lk::Node* f = face_ref.get()) f->set_local_scale({v, v, v});
        })
        .append(lk::tween_local_rotation(c, {0, 0, 0}, kHalfTurn));
    return s;
}

void FindSame::click_fun() {
    lk::Node* t = current_target.get();
    if (!t) return;
    if (is_skip(t)) {
        skip_press();
        return;
    }
    const Property* p = pieces::bag(t);
    // A matched card has pro 1 and is ignored, so it cannot be turned again or enter a second
    // pair.
    if (!p || p->pro != 0) return;
    lk::Node* first = mclip1.get();
    if (!first) {
        Global->Play_Sound("clk_snd");
        mclip1 = t;
        scale_Sequence = turn(*t, true);
        current_target = lk::NodeRef();
        return;
    }
    // A second tap on the same card must stop here: its pos equals itself, so the card would pass
    // as its own pair.
    if (first == t) return;
    move = false;
    mclip2 = t;
    scale_Sequence2 = turn(*t, true);
    // A turn lasts 2 x 0.5 s, so the test comes when the second card is due to lie flat again.
    invoke("cond_chk", 1.0);
}

bool FindSame::pair(const Property& a, const Property& b) { return a.pos == b.pos; }

void FindSame::cond_chk() {
    lk::Node* a = mclip1.get();
    lk::Node* b = mclip2.get();
    Property* pa = pieces::bag(a);
    Property* pb = pieces::bag(b);
    if (!pa || !pb) return;
    if (lk::Node* face = b->find_child("ans")) face->set_active(true);
    if (pair(*pa, *pb)) {
        lk::log_info("correct...");
        pa->pro = 1;
        pb->pro = 1;
        check_fun();
    } else {
        lk::log_info("wrongg...");
        turn(*a, false);
        turn(*b, false);
        // The turn back takes 1.0 s; the extra 0.1 s keeps move false until both cards are due to
        // be face down.
        invoke("enable_fun", 1.1);
    }
    // Cleared after either outcome, so that the next tap counts as a first card.
    mclip1 = lk::NodeRef();
    mclip2 = lk::NodeRef();
}

void FindSame::check_fun() {
    // Counts cards, not pairs: each match adds two, so the fifth match brings the count to 10.
    int count = 0;
    for (int i = 1; i <= total_objects; ++i) {
        const Property* p = pieces::bag(card(i));
        if (p && p->pro != 0) ++count;
    }
    lk::log_info("cnt..." + std::to_string(count));
    conclude(count == total_objects);
}

void FindSame::reset_puzzle() {
    for (int i = 1; i <= total_objects; ++i) {
        lk::Node* c = card(i);
        Property* p = pieces::bag(c);
        if (!p) continue;
        // Turns still under way (a mismatch going face down) would carry on.
        lk::kill_tweens(*c);
        c->set_local_scale(p->scale);
        p->val = i;
        p->pro = 0;
        if (lk::Node* face = c->find_child("ans")) face->set_local_scale({0, 0, 0});
        c->set_local_rotation({0, 0, 0});
    }
    scale_Sequence.kill();
    scale_Sequence2.kill();
    move = true;
    mclip1 = lk::NodeRef();
    mclip2 = lk::NodeRef();
}
