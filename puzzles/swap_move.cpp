/*
 * Runs a board where pieces trade places in pairs along a neighbour table and whole rings turn at
 * a button press. Set-up prepares the pieces and gives each button a collider; pressing a node
 * whose name contains "btn" marks the pieces unmoved, picks the ring and lets move_fun walk it,
 * with check_fun following after a delay. The press must set count1 and ring_ first, because
 * move_fun starts from them. Piece and button counts are 0 until a scene supplies them.
 */
#include "puzzles/swap_move.h"

#include "core/global.h"
#include "platform/base/log.h"
#include "room/property.h"

namespace {

SwapBoard::Rules swap_move_rules() {
    SwapBoard::Rules r;
    r.mode = SwapBoard::Mode::swap;
    r.move_time = 0.2f;
    // Kept longer than move_time: the check settles the move, so the tween has to be over by then.
    r.check_delay = 0.3;
    r.scale_from_recorded = false;
    r.hint_turn = 0.5f;
    r.hint_back = 0.5f;
    r.move_closes_global = false;
    r.reopens_global = false;
    // Slot 1, for one, has an empty list in the built-in table, so a piece there leaves only by a
    // ring turn.
    r.select_needs_neighbours = true;
    return r;
}

constexpr double kRingCheckDelay = 0.5;
constexpr float kRingStep = 0.5f;

// Ring 4 shares slots 3 and 4 with ring 1, and 9 and 10 with ring 3. Ring 2 shares none; the
// table's swaps 2-8 and 6-12 connect it to the rest.
const std::vector<std::string> kRings = {"1,2,3,4,1", "5,6,7,8,5", "9,10,11,12,9", "3,4,10,9,3"};

}  // namespace

Swap_Move::Swap_Move()
    : BuiltInBoard(swap_move_rules(), 0, {6, 8, 7, 5, 9, 11, 12, 10, 2, 3, 4, 1},
                   {"", "8", "", "", "", "12", "", "2", "", "", "", "6", "4,5,6", "4,5,6", "4,5,6"}) {}

void Swap_Move::describe(lk::Fields<Swap_Move>& f) {
    describe_board_fields(f);
    f.field("total_buttons", &Swap_Move::total_buttons, "number of ring buttons (overrides the built-in count)");
    f.field("check_count", &Swap_Move::check_count, "pieces the check tests (overrides the built-in count)");
    f.field("ring_arr", &Swap_Move::ring_arr,
            "the rings: entry k lists the slots ring button k turns (overrides the built-in rings)");
    f.method("move_fun", &Swap_Move::move_fun, "one step of a ring turn");
}

void Swap_Move::read_configuration() {
    BuiltInBoard::read_configuration();
    main_move_arr = parse_rings(ring_arr.empty() ? kRings : ring_arr, "Swap_Move: ring_arr");
}

void Swap_Move::start() {
    set_up_board(true);
    for (int k = 1; k <= total_buttons; ++k) {
        lk::Node* b = node().find_child("btn" + std::to_string(k));
        if (!b) {
            lk::log_warning("Swap_Move " + node().name() + ": no button btn" + std::to_string(k));
            continue;
        }
        give_collider(*b);
        Property* p = b->get<Property>();
        if (!p) p = &b->add<Property>();
        p->val = k;
    }
    set_up_ = true;
}

bool Swap_Move::special_press(lk::Node& n) {
    if (n.name().find("btn") == std::string::npos) return false;
    count1 = 1;
    Global->Play_Sound("clk_snd");
    // After the first step two pieces stand on one slot; pro 1 tells the one still to move from
    // the one that just arrived.
    for (int k = 1; k <= prepared_count(); ++k)
        if (Property* p = bag(piece(k))) p->pro = 1;
    ring_ = button_number(n);
    move_fun();
    return true;
}

void Swap_Move::move_fun() {
    if (ring_ < 1 || ring_ >= static_cast<int>(main_move_arr.size())) {
        lk::log_warning("Swap_Move " + node().name() + ": no ring " + std::to_string(ring_));
        return;
    }
    const std::vector<int>& ring = main_move_arr[static_cast<std::size_t>(ring_)];
    const int last = static_cast<int>(ring.size()) - 1;
    // For "1,2,3,4,1" the placeholder makes last 5, so steps run at count1 1 to 4 and the closing
    // 1 serves only as a destination.
    for (;;) {
        lk::log_info("000000000000" + std::to_string(count1) + "....." + std::to_string(last));
        if (count1 >= last) {
            lk::log_info("2222222222222");
            invoke("check_fun", kRingCheckDelay);
            return;
        }
        lk::log_info("11111111111");
        move = false;
        // A turn that meets a slot with no unmoved piece ends there and is
        // checked as a whole turn would be, so input opens again.
        if (!ring_step(ring, count1, kRingStep)) {
            invoke("check_fun", kRingCheckDelay);
            return;
        }
    }
}

void Swap_Move::check_authoring(std::vector<std::string>& warnings) const {
    BuiltInBoard::check_authoring(warnings);
    // With 12 pieces and 8 tested, the count stops at 8 while solved() waits for 12.
    if (total_objects > check_count)
        warnings.push_back("total_objects " + std::to_string(total_objects) + " is more than check_count " +
                           std::to_string(check_count) + ": the solved test can never count enough pieces");
    rings_outside(ring_arr.empty() ? kRings : ring_arr, total_buttons, total_objects, warnings);
}
