/*
 * Runs the shared play of boards whose pieces change places. A press goes from update through
 * dispatch_press to the handler for the board's mode, which picks the two nodes, tests the
 * neighbour table and starts run_move; a delayed check then has settle_move exchange the slot
 * numbers and counts the correct pieces. Until that check the flag move is false and update passes
 * on no new press, while mclip1 and mclip2 hold the two nodes. Ring turns instead write a piece's
 * new slot at once, step by step. BuiltInBoard adds tables and answers that come with the class.
 */
#include "puzzles/swap_board.h"

#include <algorithm>

#include "core/global.h"
#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "puzzles/pieces.h"
#include "room/property.h"
#include "room/room_nodes.h"

// ---- small helpers ----------------------------------------------------------

Property* SwapBoard::bag(const lk::Node* n) { return n ? n->get<Property>() : nullptr; }

int SwapBoard::sort_of(const lk::Node& n) {
    const auto* s = n.get<lk::Sprite>();
    return s ? s->sorting_order() : 0;
}

void SwapBoard::set_sort(lk::Node& n, int order) {
    if (auto* s = n.get<lk::Sprite>()) s->set_sorting_order(order);
}

void SwapBoard::restore_sort(lk::Node& n) {
    if (const Property* p = bag(&n)) set_sort(n, p->sort_order);
}

void SwapBoard::restore_scale(lk::Node& n) {
    if (const Property* p = bag(&n)) n.set_local_scale(p->scale);
}

bool SwapBoard::contains(const std::vector<int>& list, int v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

bool SwapBoard::reaches(const std::vector<int>& from_neighbours, bool follows_table, int to) {
    return !follows_table || contains(from_neighbours, to);
}

// Returns the numbers of a comma list in order. A part that is not a number is logged and left
// out, so later ones move up: "3,x,5" gives 3 and 5.
std::vector<int> SwapBoard::parse_list(std::string text, const std::string& what) {
    std::vector<int> out;
    if (!text.empty() && text.back() == ',') text.pop_back();
    if (text.empty()) return out;
    for (const std::string& part : room::split_commas(text)) {
        if (const auto v = room::parse_int(part)) out.push_back(*v);
        else lk::log_warning(what + ": '" + part + "' is not a number; skipped");
    }
    return out;
}

std::vector<std::vector<int>> SwapBoard::parse_table(const std::vector<std::string>& entries, std::size_t size,
                                                     const std::string& what) {
    // Row k belongs to slot k and row 0 stays empty, hence one row more than there are entries. A
    // larger size only adds empty rows.
    std::vector<std::vector<int>> table(std::max(size, entries.size() + 1));
    for (std::size_t k = 1; k <= entries.size(); ++k)
        table[k] = parse_list(entries[k - 1], what + " entry " + std::to_string(k));
    return table;
}

std::vector<std::vector<int>> SwapBoard::parse_rings(const std::vector<std::string>& entries, const std::string& what) {
    std::vector<std::vector<int>> rings(entries.size() + 1);
    for (std::size_t k = 1; k <= entries.size(); ++k) {
        rings[k] = parse_list(entries[k - 1], what + " entry " + std::to_string(k));
        // The leading 0 makes positions in a ring count from 1: "1,2,3,1" is stored as 0,1,2,3,1,
        // the form ring_step and turn_ring expect.
        rings[k].insert(rings[k].begin(), 0);
    }
    return rings;
}

int SwapBoard::button_number(const lk::Node& n) {
    const std::string& name = n.name();
    if (name.size() <= 3) return 0;
    return room::parse_int(name.substr(3)).value_or(0);
}

const std::vector<int>& SwapBoard::neighbours(int slot) const {
    // The shared empty list lets a slot outside the table be answered by reference; it reads as a
    // slot without exits.
    static const std::vector<int> none;
    if (slot < 0 || slot >= static_cast<int>(main_arr.size())) return none;
    return main_arr[static_cast<std::size_t>(slot)];
}

lk::Node* SwapBoard::piece(int k) const {
    if (k < 1 || k >= static_cast<int>(pieces_.size())) return nullptr;
    return pieces_[static_cast<std::size_t>(k)].get();
}

void SwapBoard::give_collider(lk::Node& b) {
    if (b.get<lk::BoxCollider2D>()) return;
    auto& box = b.add<lk::BoxCollider2D>();
    // A piece is as large as its picture, or as its mask where it shows
    // its picture through one.
    lk::LocalRect r;
    if (const auto* s = b.get<lk::Sprite>()) r = s->local_rect();
    else if (const auto* m = b.get<lk::SpriteMask>()) r = lk::picture_rect(m->picture(), m->size());
    // An empty rectangle leaves the box at its own defaults. Otherwise the offset is the
    // rectangle's centre: x from -20 to 60 gives a width of 80 and an offset of 20.
    if (r.x1 > r.x0 && r.y1 > r.y0) {
        box.size = {r.x1 - r.x0, r.y1 - r.y0};
        box.offset = {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
}

void SwapBoard::prepare_pieces(int n, bool collider, const std::string& kind) {
    // One entry more than n, so that b1 sits at index 1. A missing piece leaves its entry empty
    // and the numbers of the others unchanged.
    pieces_.assign(static_cast<std::size_t>(std::max(n, 0)) + 1, lk::NodeRef());
    for (int k = 1; k <= n; ++k) {
        lk::Node* b = node().find_child("b" + std::to_string(k));
        if (!b) {
            lk::log_warning(kind + " " + node().name() + ": no piece b" + std::to_string(k));
            continue;
        }
        pieces_[static_cast<std::size_t>(k)] = b;
        if (collider) give_collider(*b);
        Property* p = b->get<Property>();
        if (!p) p = &b->add<Property>();
        // Each piece starts on the slot with its own number; from here on val says where it
        // stands, while k stays its identity.
        p->val = k;
    }
}

// ---- every frame ---------------------------------------------------------------

void SwapBoard::update(float) {
    if (!set_up_ || !Global) return;
    // This comes before the tests below because a derived board may draw during a move, when move
    // is false.
    each_frame();
    if (!move || !::Global::zoom) return;
    lk::Node* hit = press_test();
    if (!hit) return;
    if (!bag(hit) && !is_skip(hit) && !(rules_.view_hint && hit->name() == "view")) return;
    dispatch_press();
}

void SwapBoard::dispatch_press() {
    switch (rules_.mode) {
        case Mode::swap: swap_click(); break;
        case Mode::single_empty: single_empty_click(); break;
        case Mode::multi_empty: multi_empty_click(); break;
        case Mode::rings: {
            lk::Node* t = nullptr;
            pressed_piece(t, false);
            break;
        }
    }
}

// Returns the Property of the pressed piece, or null once the press has been used up by skip, by a
// special press or by view. Skip is tested first, so it works even where a derived board claims
// other presses. t can be set although the result is null.
Property* SwapBoard::pressed_piece(lk::Node*& t, bool view_hints) {
    t = current_target.get();
    if (!t) return nullptr;
    if (is_skip(t)) {
        skip_press();
        return nullptr;
    }
    if (special_press(*t)) return nullptr;
    if (view_hints && t->name() == "view") {
        if (selection_pending()) neighbour_hint();
        return nullptr;
    }
    return bag(t);
}

// ---- selection and moves -----------------------------------------------------------

void SwapBoard::start_pulse(lk::Node& n) {
    const Property* p = bag(&n);
    // Starting from the recorded scale keeps the size steady: a piece caught mid-pulse at 1.1
    // would otherwise take that as its new resting size.
    const lk::Vec3 s = p && rules_.scale_from_recorded ? p->scale : n.local_scale();
    scale_Sequence = lk::make_sequence(*world());
    scale_Sequence.append(lk::tween_local_scale(n, {1.15f * s.x, 1.15f * s.y, s.z}, 0.5f))
        .append(lk::tween_local_scale(n, s, 0.5f))
        .loops(-1, lk::LoopType::yoyo);
}

void SwapBoard::select(lk::Node& n) {
    Global->Play_Sound("clk_snd");
    mclip1 = &n;
    start_pulse(n);
    current_target = lk::NodeRef();
    raise(n, n);
}

void SwapBoard::raise(lk::Node& n, const lk::Node& selected) {
    // The level is computed from the recorded order, so raising twice does not add up: 10 gives 15
    // each time.
    if (const Property* p = bag(&selected)) set_sort(n, p->sort_order + 5);
}

void SwapBoard::lower(lk::Node& n) { restore_sort(n); }

void SwapBoard::refuse() {
    Global->Play_Sound("wrong_clk_snd");
    Global->shake_effect();
}

void SwapBoard::swap_click() {
    lk::Node* t = nullptr;
    Property* tp = pressed_piece(t, rules_.view_hint);
    if (!tp) return;
    lk::Node* selected = mclip1.get();
    if (!selected) {
        if (rules_.select_needs_neighbours && neighbours(tp->val).empty()) return;
        select(*t);
        return;
    }
    if (selected == t) return;
    mclip2 = t;
    stop_pulse();
    // The pulse can stop at any size between 1 and 1.15 times the resting one, so the recorded
    // scale is put back first.
    restore_scale(*selected);
    const Property* sp = bag(selected);
    // The row is looked up by the slot the piece stands on now, not by its own number.
    temp_arr = sp ? neighbours(sp->val) : std::vector<int>{};
    if (!reaches(temp_arr, follows_table(), tp->val)) {
        refuse();
        lower(*selected);
        lower(*t);
        mclip1 = lk::NodeRef();
        mclip2 = lk::NodeRef();
        return;
    }
    if (rules_.move_closes_global) ::Global::mouse_enabled = false;
    Global->Play_Sound("move_btn_snd");
    // From here update takes no press until the check sets move again; a second move started
    // earlier would overwrite mclip1 and mclip2 before settle_move has used them.
    move = false;
    run_move();
    invoke(check_method(), rules_.check_delay);
}

void SwapBoard::single_empty_click() {
    lk::Node* t = nullptr;
    Property* tp = pressed_piece(t, false);  // "view" has no use here
    if (!tp) return;
    lower(*t);
    lk::Node* hole = mclip2.get();
    // Without a hole, or with a selection still pending, the tap is dropped. The hole itself can
    // be tapped only where the rules allow it.
    if (selection_pending() || !hole || (t == hole && !rules_.empty_tappable)) return;
    if (rules_.move_closes_global) ::Global::mouse_enabled = false;
    // The board closes before the table is consulted, so both branches below must schedule a
    // reopening: the check after a move, move_enab_fun after a refusal.
    move = false;
    Global->Play_Sound("clk_snd");
    mclip1 = t;
    const lk::Vec3 s = rules_.scale_from_recorded ? tp->scale : t->local_scale();
    const float up = rules_.tap_bump;
    scale_Sequence = lk::make_sequence(*world());
    scale_Sequence.append(lk::tween_local_scale(*t, {up * s.x, up * s.y, s.z}, 0.2f))
        .append(lk::tween_local_scale(*t, s, 0.2f));
    current_target = lk::NodeRef();
    raise(*t, *t);
    temp_arr = neighbours(tp->val);
    const Property* hp = bag(hole);
    if (hp ? reaches(temp_arr, follows_table(), hp->val) : !follows_table()) {
        Global->Play_Sound("move_btn_snd");
        run_move();
        invoke(check_method(), rules_.check_delay);
    } else {
        refuse();
        mclip1 = lk::NodeRef();
        invoke("move_enab_fun", rules_.refused_reopen);
    }
}

void SwapBoard::multi_empty_click() {
    lk::Node* t = nullptr;
    Property* tp = pressed_piece(t, rules_.view_hint);
    if (!tp || !move) return;
    lk::Node* selected = mclip1.get();
    // pro 1 marks a piece: a tap on one selects it, also when another was selected, whose size is
    // put back first. pro 0 marks a hole and needs a selected piece.
    if (tp->pro == 1) {
        if (selected) restore_scale(*selected);
        stop_pulse();
        restore_scale(*t);
        lower(*t);
        select(*t);
        return;
    }
    if (tp->pro != 0 || !selected) return;
    move = false;
    mclip2 = t;
    restore_scale(*selected);
    const Property* sp = bag(selected);
    temp_arr = sp ? neighbours(sp->val) : std::vector<int>{};
    if (reaches(temp_arr, follows_table(), tp->val)) {
        Global->Play_Sound("move_btn_snd");
        const lk::Vec3 s = sp && rules_.scale_from_recorded ? sp->scale : selected->local_scale();
        const float up = rules_.move_bump;
        swap_Sequence = lk::make_sequence(*world());
        swap_Sequence.append(lk::tween_local_scale(*selected, {up * s.x, up * s.y, s.z}, 0.2f))
            .append(lk::tween_local_scale(*selected, s, 0.2f));
        run_move();
        invoke(check_method(), rules_.check_delay);
    } else {
        refuse();
        lower(*t);
        // Only the target is dropped; mclip1 stays, so the player can try another hole with the
        // same piece.
        mclip2 = lk::NodeRef();
        invoke("move_enab_fun", rules_.refused_reopen);
    }
}

void SwapBoard::neighbour_hint() {
    const Property* sp = bag(mclip1.get());
    if (!sp) return;
    for (const int s : neighbours(sp->val)) {
        // The table names slots, so the pieces standing there must be searched for: if slot 5
        // leads to 2 and 4, the pieces whose val is 2 or 4 turn, not necessarily b2 and b4.
        for (int k = 1; k <= prepared_count(); ++k) {
            lk::Node* b = piece(k);
            const Property* p = bag(b);
            if (p && p->val == s) pieces::hint_turn(*this, *b, rules_.hint_turn, rules_.hint_back);
        }
    }
}

void SwapBoard::run_move() {
    lk::Node* a = mclip1.get();
    lk::Node* b = mclip2.get();
    if (!a || !b) return;
    const float time = rules_.move_time;
    temp_pos1 = {a->local_position().x, a->local_position().y};
    temp_pos2 = {b->local_position().x, b->local_position().y};
    lk::tween_local_position(*a, {temp_pos2.x, temp_pos2.y, 0}, time).ease(rules_.ease);
    lk::tween_local_position(*b, {temp_pos1.x, temp_pos1.y, 0}, time).ease(rules_.ease);
    if (turns_while_moving()) {
        const float half = time * 0.5f;
        for (lk::Node* n : {a, b}) {
            // Two half turns make a full one, each in half the time: from 0 the targets are 180
            // and 360, from 90 they are 270 and 450.
            const int r = lk::round_half_even(static_cast<double>(n->local_rotation().z) + 180);
            lk::make_sequence(*world())
                .append(lk::tween_local_rotation(*n, {0, 0, static_cast<float>(r)}, half))
                .append(lk::tween_local_rotation(*n, {0, 0, static_cast<float>(r + 180)}, half));
        }
    }
    raise(*b, *a);
}

void SwapBoard::move_enab_fun() {
    move = true;
    if (rules_.reopens_global) ::Global::mouse_enabled = true;
}

// ---- ring turns -------------------------------------------------------------------

bool SwapBoard::ring_step(const std::vector<int>& ring, int& count1, float duration) {
    const int n = static_cast<int>(ring.size());
    // count1 is the place in the ring of the slot to empty, and a next place must exist. In
    // 0,1,2,3,1 the steps at 1, 2 and 3 move 1 to 2, 2 to 3 and 3 to 1; at 4 the turn is over.
    if (count1 < 1 || count1 + 1 >= n) return false;
    const int slot = ring[static_cast<std::size_t>(count1)];
    const int to = ring[static_cast<std::size_t>(count1 + 1)];
    std::vector<int> vals(static_cast<std::size_t>(prepared_count()) + 1, kMissing);
    // Filled as moved, so a number without a piece is never picked; below, only a piece with pro 1
    // counts as still to move.
    std::vector<bool> moved(vals.size(), true);
    for (int k = 1; k <= prepared_count(); ++k)
        if (const Property* p = bag(piece(k))) {
            vals[static_cast<std::size_t>(k)] = p->val;
            moved[static_cast<std::size_t>(k)] = p->pro != 1;
        }
    const int m = ring_mover(vals, moved, slot);
    lk::Node* mover = m ? piece(m) : nullptr;
    Property* mp = bag(mover);
    // Slot s is where piece bs stood when the board was set up.
    const Property* place = bag(piece(to));
    if (!mover || !place) {
        lk::log_warning(node().name() + ": ring turn ended early at slot " + std::to_string(slot) +
                        (mover ? ": slot " + std::to_string(to) + " has no piece marking its place"
                               : ": no unmoved piece stands there"));
        return false;
    }
    ++count1;
    mp->val = to;
    // After the first step two pieces can share a slot number, the arrival and the one still
    // waiting. The 2 excludes the arrival, so the next step takes the other.
    mp->pro = 2;
    lk::tween_local_position(*mover, {place->position.x, place->position.y, 0}, duration);
    return true;
}

int SwapBoard::ring_mover(const std::vector<int>& vals, const std::vector<bool>& moved, int slot) {
    for (std::size_t k = 1; k < vals.size(); ++k)
        if (vals[k] != kMissing && vals[k] == slot && !moved[k]) return static_cast<int>(k);
    return 0;
}

// Does a whole turn on plain slot numbers, without nodes or tweens. With vals 1,2,3 for b1 to b3
// and ring 0,1,2,3,1, b1 goes to 2, b2 to 3 and b3 to 1, so vals ends as 2,3,1. It stops at the
// first step without a mover or with a target outside the board, keeping the steps already made.
void SwapBoard::turn_ring(std::vector<int>& vals, const std::vector<int>& ring) {
    std::vector<bool> moved(vals.size(), false);
    const int n = static_cast<int>(vals.size()) - 1;
    const int last = static_cast<int>(ring.size()) - 1;
    for (int count1 = 1; count1 < last; ++count1) {
        const int to = ring[static_cast<std::size_t>(count1 + 1)];
        const int m = ring_mover(vals, moved, ring[static_cast<std::size_t>(count1)]);
        if (!m || to < 1 || to > n) return;
        vals[static_cast<std::size_t>(m)] = to;
        moved[static_cast<std::size_t>(m)] = true;
    }
}

// ---- the solved test ------------------------------------------------------------

void SwapBoard::settle_move() {
    lk::Node* a = mclip1.get();
    lk::Node* b = mclip2.get();
    Property* pa = bag(a);
    Property* pb = bag(b);
    if (!pa || !pb) return;  // a ring turn, not a move of two nodes
    std::swap(pa->val, pb->val);
    if (rules_.check_lowers_piece) lower(*a);
    lower(*b);
    // At least one reference is cleared in each mode, so a second call for the same move returns
    // early instead of exchanging the numbers back. Single-empty keeps its hole in mclip2,
    // multi-empty keeps the piece selected in mclip1.
    switch (rules_.mode) {
        case Mode::single_empty: mclip1 = lk::NodeRef(); break;
        case Mode::multi_empty: mclip2 = lk::NodeRef(); break;
        default: mclip1 = lk::NodeRef(); mclip2 = lk::NodeRef();
    }
}

int SwapBoard::count_pieces(std::string& line) const {
    BoardValues board;
    const int n = std::max(prepared_count(), 0);
    board.vals.assign(static_cast<std::size_t>(n) + 1, kMissing);
    board.ids.assign(board.vals.size(), std::string());
    for (int k = 1; k <= n; ++k)
        if (const Property* p = bag(piece(k))) {
            board.vals[static_cast<std::size_t>(k)] = p->val;
            board.ids[static_cast<std::size_t>(k)] = p->id;
        }
    for (int k = 1; k <= tested_count() && k <= n; ++k)
        if (board.vals[static_cast<std::size_t>(k)] != kMissing)
            line += std::to_string(board.vals[static_cast<std::size_t>(k)]) + ",";
    return count_correct(board);
}

int SwapBoard::count_correct(const BoardValues& board) const {
    const int n = tested_count();
    int count = 0;
    for (int k = 1; k <= n && k < static_cast<int>(board.vals.size()); ++k)
        if (board.vals[static_cast<std::size_t>(k)] != kMissing && correct(k, board, n)) ++count;
    return count;
}

bool SwapBoard::complete_solved() {
    if (!clue_rule_passes(false)) return false;
    succeed("sucesss");
    return true;
}

void SwapBoard::check_fun() {
    if (!Global) return;
    int count = 0;
    std::string line;
    // With skip_val set the arrangement no longer matters: nothing is exchanged or counted, and
    // complete_solved is tried with a count of 0.
    if (!skip_val) {
        settle_move();
        count = count_pieces(line);
    }
    if (!skip_val || rules_.diag_after_skip) {
        lk::log_info(rules_.diag_prefix + line);
        lk::log_info("cnt..." + std::to_string(count));
    }
    // A solved board can still be turned down by complete_solved, for instance by the clue rule;
    // play then reopens below as after an ordinary move.
    if ((solved(count) || skip_val) && complete_solved()) return;
    move = true;
    if (rules_.reopens_global) ::Global::mouse_enabled = true;
}

// ---- leaving the view -------------------------------------------------------------

void SwapBoard::reset_puzzle() {
    // A move still under way would carry its pieces off their restored
    // places; it ends with the view (its pending check goes with the
    // frame's dropped steps).
    if (resets_arrangement()) {
        for (int k = 1; k <= prepared_count(); ++k) {
            lk::Node* b = piece(k);
            Property* p = bag(b);
            if (!p) continue;
            lk::kill_tweens(*b, true);
            b->set_local_position(p->position);
            b->set_local_scale(p->scale);
            p->val = k;
            set_sort(*b, p->sort_order);
        }
    } else {
        // The arrangement stays the player's: a move under way lands now, so
        // the slots recorded in val match where the pieces stand.
        lk::Node* a = mclip1.get();
        lk::Node* b = mclip2.get();
        // With the click handlers above, both references are set while move is false only during
        // an accepted move; a refusal has already cleared one of them.
        if (!move && !skip_val && a && b) {
            lk::kill_tweens(*a, true);
            lk::kill_tweens(*b, true);
            settle_move();
        }
        // The references are read again because settle_move may have cleared them. What remains, a
        // selection or the hole, gets its recorded size and order back.
        for (lk::Node* n : {mclip1.get(), mclip2.get()}) {
            if (!n) continue;
            lk::kill_tweens(*n, true);
            restore_scale(*n);
            lower(*n);
        }
    }
    scale_Sequence.kill();
    swap_Sequence.kill();
    mclip1 = lk::NodeRef();
    if (rules_.mode != Mode::single_empty) mclip2 = lk::NodeRef();
    // A dropped check cannot set move again, so a board left in mid-move is reopened here;
    // otherwise it would take no press on return.
    if (!move) {
        move = true;
        if (rules_.move_closes_global) ::Global::mouse_enabled = true;
    }
}

// ---- boards with built-in values ------------------------------------------------

void BuiltInBoard::read_configuration() {
    const std::vector<std::string>& table = path_arr.empty() ? builtin_table_ : path_arr;
    main_arr = parse_table(table, table.size() + 1, type_name() + ": path_arr");
}

void BuiltInBoard::set_up_board(bool colliders) {
    take_global();
    read_configuration();
    prepare_pieces(total_objects, colliders, type_name());
}

bool BuiltInBoard::correct(int k, const BoardValues& board, int) const {
    // Each piece has one target, and equal pieces do not stand in for each other. ans_arr holds b1
    // at index 0, board.vals holds it at index 1.
    return k >= 1 && k <= static_cast<int>(ans_arr.size()) &&
           board.vals[static_cast<std::size_t>(k)] == ans_arr[static_cast<std::size_t>(k - 1)];
}

// Only the first problem is reported, since one tested piece without a reachable target is enough
// to keep moves from solving the board.
void BuiltInBoard::answer_outside(std::vector<std::string>& warnings) const {
    const int n = tested_count();
    for (int k = 1; k <= n; ++k) {
        if (k > static_cast<int>(ans_arr.size())) {
            warnings.push_back("ans_arr has no entry for node b" + std::to_string(k) +
                               "; moves cannot solve the board");
            return;
        }
        const int s = ans_arr[static_cast<std::size_t>(k - 1)];
        if (s < 1 || s > total_objects) {
            warnings.push_back("ans_arr entry " + std::to_string(k) + " names slot " + std::to_string(s) +
                               " outside the prepared nodes 1 ... " + std::to_string(total_objects) +
                               "; moves cannot reach it");
            return;
        }
    }
}

void BuiltInBoard::check_authoring(std::vector<std::string>& warnings) const {
    if (total_objects <= 0) {
        warnings.push_back("total_objects is 0: no node is prepared and only a skip completes the puzzle");
        return;
    }
    missing_pieces(total_objects, warnings);
    answer_outside(warnings);
    // With free moves the table is not asked, so its length and contents do not matter.
    if (!move_condition) return;
    // Moves follow the neighbour table: a slot past its end never moves.
    const std::vector<std::string>& table = path_arr.empty() ? builtin_table_ : path_arr;
    const char* which = path_arr.empty() ? "the built-in neighbour table" : "path_arr";
    if (static_cast<int>(table.size()) < total_objects)
        warnings.push_back(std::string(which) + " is shorter than the board: it has " + std::to_string(table.size()) +
                           " entries for " + std::to_string(total_objects) + " slots, so a piece on slot " +
                           std::to_string(table.size() + 1) + " or later never moves");
    if (path_arr.empty()) return;
    const auto parsed = parse_table(path_arr, path_arr.size() + 1, "path_arr");
    for (std::size_t k = 1; k < parsed.size(); ++k)
        for (int m : parsed[k])
            if (m < 1 || m > total_objects) {
                warnings.push_back("path_arr entry " + std::to_string(k - 1) + " (slot " + std::to_string(k) +
                                   ") names slot " + std::to_string(m) + " outside the prepared nodes 1 ... " +
                                   std::to_string(total_objects));
                return;
            }
}

void SwapBoard::missing_pieces(int n, std::vector<std::string>& warnings) const {
    std::string missing;
    for (int k = 1; k <= n; ++k)
        if (!node().find_child("b" + std::to_string(k))) missing += (missing.empty() ? "b" : ", b") + std::to_string(k);
    if (!missing.empty()) warnings.push_back("no piece " + missing);
}

void SwapBoard::rings_outside(const std::vector<std::string>& texts, int buttons, int slots,
                              std::vector<std::string>& warnings) {
    const auto rings = parse_rings(texts, "ring_arr");
    for (int k = 1; k <= buttons; ++k) {
        if (k >= static_cast<int>(rings.size())) {
            warnings.push_back("button btn" + std::to_string(k) + " has no ring");
            continue;
        }
        const std::vector<int>& ring = rings[static_cast<std::size_t>(k)];
        // The scan begins at 1 to pass over the 0 that parse_rings puts in front, which would fail
        // the range test. One warning per ring is enough, as a turn stops at its first bad slot.
        for (std::size_t i = 1; i < ring.size(); ++i)
            if (ring[i] < 1 || ring[i] > slots) {
                warnings.push_back("ring " + std::to_string(k) + " names slot " + std::to_string(ring[i]) +
                                   " outside the prepared pieces 1 ... " + std::to_string(slots) +
                                   "; its turns end there");
                break;
            }
    }
}
