/*
 * Plays a board of numbered tiles by filling in the rules that SwapBoard runs on. start takes the
 * scene's fields through read_configuration into rules_, answer_arr and main_arr, prepares the
 * pieces and sets set_up_, which lets the base class begin its frames. From there SwapBoard
 * handles taps and moves and calls back here for the trail, the number of tested pieces and the
 * solved test. The flag move and the references mclip1 and mclip2 are shared with it and show what
 * is moving.
 */
#include "puzzles/swap_all_in_one.h"

#include "core/global.h"
#include "platform/base/log.h"
#include "platform/draw/draw_tweens.h"
#include "platform/draw/sprite.h"
#include "platform/scene/world.h"
#include "room/property.h"
#include "room/room_nodes.h"

void Swap_All_in_One::describe(lk::Fields<Swap_All_in_One>& f) {
    f.field("how_many_empty", &Swap_All_in_One::how_many_empty,
            "mode and empty slots: 0 swap two pieces, 1 slide into the empty slot, 2 or more multi-empty");
    f.field("path_arr", &Swap_All_in_One::path_arr,
            {"the board: entry k lists the slots a piece on slot k can move to (\"2,4\"); one entry per slot",
             lk::Need::required});
    f.field("path_available", &Swap_All_in_One::path_available,
            "moves must follow path_arr; false: any move is allowed and path_arr only gives the size");
    f.field("answer", &Swap_All_in_One::answer,
            "the slot each piece must reach, in piece order (\"9,6,7,...\"); holes not listed");
    f.field("check_value_only", &Swap_All_in_One::check_value_only, "more than 0: only pieces 1 to this are tested");
    f.field("self_puzzle", &Swap_All_in_One::self_puzzle, "completes and offers its skip without the view's clue");
    f.field("_moveDuration", &Swap_All_in_One::_moveDuration, "seconds a move takes");
    f.enum_field("_moveEffect", &Swap_All_in_One::_moveEffect,
                 {{"linear", lk::Ease::linear},
                  {"in_quad", lk::Ease::in_quad},
                  {"out_quad", lk::Ease::out_quad},
                  {"in_out_quad", lk::Ease::in_out_quad},
                  {"in_cubic", lk::Ease::in_cubic},
                  {"out_cubic", lk::Ease::out_cubic},
                  {"in_out_cubic", lk::Ease::in_out_cubic},
                  {"in_sine", lk::Ease::in_sine},
                  {"out_sine", lk::Ease::out_sine},
                  {"in_out_sine", lk::Ease::in_out_sine},
                  {"in_back", lk::Ease::in_back},
                  {"out_back", lk::Ease::out_back},
                  {"in_out_back", lk::Ease::in_out_back},
                  {"in_elastic", lk::Ease::in_elastic},
                  {"out_elastic", lk::Ease::out_elastic},
                  {"out_bounce", lk::Ease::out_bounce}},
                 "ease of a move");
    f.field("move_effect", &Swap_All_in_One::move_effect, "draws the motion trail during moves");
    f.field("move_with_rot", &Swap_All_in_One::move_with_rot, "the two pieces of a move make a full turn while moving");
    describe_frame_fields(f);
    describe_frame_methods(f);
}

namespace {
// The numbers of a comma list ("2,4," allows the trailing comma); false when
// an entry is not a number.
bool slot_list(std::string text, std::vector<int>& out, std::string& bad) {
    out.clear();
    if (!text.empty() && text.back() == ',') text.pop_back();
    if (text.empty()) return true;
    for (const std::string& part : room::split_commas(text)) {
        const auto v = room::parse_int(part);
        if (!v) {
            bad = part;
            return false;
        }
        out.push_back(*v);
    }
    return true;
}
}  // namespace

// Reads the same text that read_configuration later parses, but reports to the scene's author
// instead of skipping bad entries. A missing piece or a wrong slot is a warning, so one run can
// list several.
void Swap_All_in_One::check_scene(lk::SceneFindings& findings) const {
    SwapBoard::check_scene(findings);
    const int n = board_size();
    if (n == 0) return;  // the required field's own error
    const std::string slots = " (slots 1 ... " + std::to_string(n) + ")";
    for (int k = 1; k <= n; ++k)
        if (!node().find_child("b" + std::to_string(k)))
            findings.warning("path_arr", "path_arr has " + std::to_string(n) +
                                             " entries, one per slot, but there is no piece b" + std::to_string(k));
    if (node().find_child("b" + std::to_string(n + 1)))
        findings.warning("path_arr", "path_arr is shorter than the board: it has " + std::to_string(n) +
                                         " entries, so piece b" + std::to_string(n + 1) +
                                         " and any after it never play");
    std::vector<int> list;
    std::string bad;
    if (path_available) {
        for (int k = 1; k <= n; ++k) {
            const std::string entry = "path_arr entry " + std::to_string(k - 1) + " (slot " + std::to_string(k) + ")";
            if (!slot_list(path_arr[static_cast<std::size_t>(k - 1)], list, bad)) {
                findings.warning("path_arr", entry + ": '" + bad + "' is not a slot number");
                continue;
            }
            for (int m : list)
                if (m < 1 || m > n)
                    findings.warning("path_arr", entry + " names slot " + std::to_string(m) +
                                                     ", which the board does not have" + slots);
        }
    }
    if (!slot_list(answer, list, bad)) {
        findings.warning("answer", "'" + bad + "' is not a slot number: the board is never solved");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] < 1 || list[i] > n)
            findings.warning("answer", "entry " + std::to_string(i + 1) + " (piece b" + std::to_string(i + 1) +
                                           ") names slot " + std::to_string(list[i]) +
                                           ", which the board does not have" + slots);
    // correct() refuses a piece past the end of the answer list. With 9 slots and one hole 8
    // pieces are tested, so a list of 7 can bring the count no higher than 7.
    const int tested = tested_count();
    if (static_cast<int>(list.size()) < tested)
        findings.warning("answer", "it lists " + std::to_string(list.size()) + " pieces and the check tests " +
                                       std::to_string(tested) + ": the board is never solved");
}

// ---- set-up ------------------------------------------------------------------

void Swap_All_in_One::read_configuration() {
    rules_.mode = how_many_empty == 0 ? Mode::swap : how_many_empty == 1 ? Mode::single_empty : Mode::multi_empty;
    rules_.move_time = _moveDuration;
    rules_.ease = _moveEffect;
    // The check runs 0.1 s after the tween should have ended, 0.4 s with the default 0.3, so slot
    // numbers change hands once the pieces have landed.
    rules_.check_delay = _moveDuration + 0.1;
    rules_.move_closes_global = how_many_empty <= 1;
    answer_arr = parse_list(answer, "Swap_All_in_One: answer");
    const int n = board_size();
    if (n >= kTableSize) lk::log_warning("Swap_All_in_One: more than 79 slots; the neighbour table ends at 79");
    // Index 0 stays empty because slots count from 1. Slots past 79 get no row, and neighbours()
    // answers those with an empty list, so pieces there cannot move on a board that follows the
    // table.
    main_arr.assign(kTableSize, {});
    if (path_available)
        for (int k = 1; k <= n && k < kTableSize; ++k)
            main_arr[static_cast<std::size_t>(k)] = parse_list(path_arr[static_cast<std::size_t>(k - 1)],
                                                               "Swap_All_in_One: path_arr entry " + std::to_string(k));
}

void Swap_All_in_One::start() {
    take_global();
    read_configuration();
    const int n = board_size();
    prepare_pieces(n, true, "Swap_All_in_One");
    // In multi-empty play pro tells pieces from holes: 1 can be selected, 0 can be moved onto.
    // With 9 slots and 2 holes, b1 to b7 are marked here and b8 and b9 keep the value they have.
    if (how_many_empty >= 2)
        for (int k = 1; k <= n - how_many_empty; ++k)
            if (Property* p = bag(piece(k))) p->pro = 1;
    // The hole sits in mclip2 from here on; settle_move and reset_puzzle leave that reference
    // alone in this mode.
    if (how_many_empty == 1) mclip2 = piece(n);
    set_up_ = true;
}

// ---- every frame ---------------------------------------------------------------

void Swap_All_in_One::each_frame() {
    // move is false from the tap until the check, so a copy is dropped each frame of that time,
    // and none while a piece is merely selected.
    if (!move && mclip1 && move_effect) trail();
}

void Swap_All_in_One::trail() {
    lk::Node* tmpl = Global->Move_effect_template.get();
    lk::Node* moving = mclip1.get();
    const auto* from = moving ? moving->get<lk::Sprite>() : nullptr;
    if (!tmpl || !tmpl->get<lk::Sprite>()) {
        if (!warned_template_) lk::log_warning("Swap_All_in_One: Global has no Move_effect_template with a sprite");
        warned_template_ = true;
        return;
    }
    lk::Node& copy = tmpl->clone(&node());
    copy.set_active(true);
    copy.set_local_rotation({0, 0, 0});
    if (const Property* p = bag(moving)) copy.set_local_scale(p->scale);
    copy.set_local_position(moving->local_position());
    auto* sprite = copy.get<lk::Sprite>();
    if (from) sprite->set_picture(from->picture());
    // A selected piece is drawn 5 above its recorded order, so for a recorded 10 the piece is at
    // 15 and its trail at 14.
    sprite->set_sorting_order(sort_of(*moving) - 1);
    sprite->set_opacity(0.5f);
    // Fade and removal share one time, half the move, so a copy goes as it reaches full
    // transparency: 0.15 s for a 0.3 s move.
    const float life = _moveDuration * 0.5f;
    lk::tween_opacity(*sprite, 0, life);
    copy.destroy(life);
}

// ---- the solved test ------------------------------------------------------------

int Swap_All_in_One::tested_count() const {
    return check_value_only > 0 ? check_value_only : board_size() - how_many_empty;
}

// A piece counts when it stands on its target, or when a tested piece with the same id stands
// there. Say b1 and b2 share an id and have targets 4 and 7: with b1 on 7 and b2 on 4 each finds
// the other on its own target, and both count.
bool Swap_All_in_One::correct(int k, const BoardValues& board, int tested) const {
    if (answer_arr.empty() || k > static_cast<int>(answer_arr.size())) return false;
    const int target = answer_arr[static_cast<std::size_t>(k - 1)];
    if (board.vals[static_cast<std::size_t>(k)] == target) return true;
    const std::string& id = board.ids[static_cast<std::size_t>(k)];
    if (id.empty() || id == "0") return false;
    for (int j = 1; j <= tested && j < static_cast<int>(board.vals.size()); ++j)
        if (board.vals[static_cast<std::size_t>(j)] != kMissing && board.ids[static_cast<std::size_t>(j)] == id &&
            board.vals[static_cast<std::size_t>(j)] == target)
            return true;
    return false;
}

bool Swap_All_in_One::solved(int count) const {
    // count cannot exceed tested_count(), so with check_value_only at 5 on a 9-slot board the
    // second test decides.
    return count >= board_size() - how_many_empty || (check_value_only > 0 && count >= check_value_only);
}

bool Swap_All_in_One::complete_solved() {
    if (!clue_rule_passes(true)) return false;
    // check_fun returns straight after a true result and skips its own reset of move, so it is set
    // here; a false result leaves the reopening to check_fun.
    move = true;
    succeed("sucesss");
    return true;
}
