/*
 * Runs a ring puzzle in which a press on a button, never on a piece, moves the pieces. Set-up
 * parses the ring table, tags pieces and buttons, and gives the buttons colliders. A button press
 * stores the ring in st, restarts count1 and enters move_fun, which steps along the ring until it
 * ends and then schedules chk_fun. That check either completes the puzzle or sets move and press
 * back so the next turn can start. The two flags link these steps, so a path that ends a turn
 * unsolved has to restore them.
 */
#include "puzzles/move_puzzle.h"

#include "core/global.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"
#include "room/property.h"

namespace {

SwapBoard::Rules ring_rules() {
    SwapBoard::Rules r;
    r.mode = SwapBoard::Mode::rings;
    r.move_time = 0.5f;
    r.check_delay = 0.5;
    r.view_hint = false;
    r.move_closes_global = false;
    r.reopens_global = false;
    return r;
}

constexpr double kCheckDelay = 0.5;
constexpr float kRingStep = 0.5f;

const std::vector<std::string> kRings = {"7,8,9,12,11,10,7", "10,13,6,14,10",  "15,11,3,7,15",   "4,12,16,8,4",
                                         "2,14,2",           "13,7,13",        "11,8,11",        "8,5,6,7,8",
                                         "9,10,11,12,9",     "10,11,12,9,10",  "11,12,9,10,11",  "12,9,10,11,12",
                                         "13,14,15,16,13",   "14,15,16,13,14", "15,16,13,14,15", "16,13,14,15,16"};

}  // namespace

move_puzzle1::move_puzzle1()
    : SwapBoard(ring_rules()), ans_arr{10, 14, 13, 6, 4, 12, 8, 16, 15, 7, 3, 11, 2, 9, 5, 1} {}

void move_puzzle1::describe(lk::Fields<move_puzzle1>& f) {
    f.field("total_objects", &move_puzzle1::total_objects, "number of pieces (overrides the built-in count)");
    f.field("total_buttons", &move_puzzle1::total_buttons, "number of ring buttons (overrides the built-in count)");
    f.field("ring_arr", &move_puzzle1::ring_arr,
            "the rings: entry k lists the slots ring button k turns (overrides the built-in rings)");
    f.field("ans_arr", &move_puzzle1::ans_arr, "the slot each piece must reach (overrides the built-in answer)");
    f.field("group_size", &move_puzzle1::group_size, "pieces that stand in for each other come in groups of this size");
    describe_frame_fields(f);
    describe_frame_methods(f);
    f.method("move_fun", &move_puzzle1::move_fun, "one step of a ring turn");
    f.method("chk_fun", &move_puzzle1::chk_fun, "tests whether the puzzle is solved after a turn");
}

// A scene table with even one entry replaces the whole built-in table; the two are not merged.
const std::vector<std::string>& move_puzzle1::ring_texts() const { return ring_arr.empty() ? kRings : ring_arr; }

void move_puzzle1::read_configuration() { rings = parse_rings(ring_texts(), "move_puzzle1: ring_arr"); }

void move_puzzle1::start() {
    take_global();
    read_configuration();
    prepare_pieces(total_objects, false, "move_puzzle1");
    for (int k = 1; k <= prepared_count(); ++k)
        if (Property* p = bag(piece(k))) {
            // special_press recognises a piece by this id and swallows the press; without it the
            // press would go on to the button-name test.
            p->id = "b_num";
            p->pro = k;
        }
    // Index k holds button k and index 0 stays empty, so total_buttons 3 gives four entries. The
    // clamp keeps a negative count from becoming a huge unsigned size, and a button the scene
    // lacks leaves its own entry empty instead of shifting the others.
    buttons_.assign(static_cast<std::size_t>(std::max(total_buttons, 0)) + 1, lk::NodeRef());
    for (int k = 1; k <= total_buttons; ++k) {
        lk::Node* b = node().find_child("btn" + std::to_string(k));
        lk::log_info(std::to_string(k) + "........" + (b ? b->name() : std::string("(none)")));
        if (!b) continue;
        buttons_[static_cast<std::size_t>(k)] = b;
        give_collider(*b);
        Property* p = b->get<Property>();
        if (!p) p = &b->add<Property>();
        p->val = k;
        p->pro = 1;
    }
    set_up_ = true;
}

// Returns true when the press is used up here and false for nodes that are neither piece nor
// button. st, count1 and the pieces' pro must all be set before move_fun() is called, because it
// starts stepping at once.
bool move_puzzle1::special_press(lk::Node& n) {
    if (const Property* p = bag(&n); p && p->id == "b_num") return true;  // pieces move only by rings
    if (n.name().find("btn") == std::string::npos) return false;
    move = false;
    count1 = 1;
    Global->Play_Sound("clk_snd");
    st = button_number(n);
    for (int k = 1; k <= prepared_count(); ++k)
        if (Property* p = bag(piece(k))) p->pro = 1;
    if (const Property* p = bag(&n)) {
        // The pulse returns to the scale recorded in the bag, not the current one, so a press in
        // the middle of a pulse cannot leave the button enlarged.
        const lk::Vec3 s = p->scale;
        lk::make_sequence(*world())
            .append(lk::tween_local_scale(n, {1.2f * s.x, 1.2f * s.y, s.z}, 0.2f))
            .append(lk::tween_local_scale(n, s, 0.2f));
    }
    move_fun();
    return true;
}

void move_puzzle1::move_fun() {
    for (;;) {
        lk::log_info("move");
        // press stays true from the end of a turn until chk_fun has run, so a turn cannot start
        // while its predecessor's check is pending.
        if (press) return;
        if (st < 1 || st >= static_cast<int>(rings.size())) {
            lk::log_warning("move_puzzle1 " + node().name() + ": no ring " + std::to_string(st));
            // special_press has already cleared move, and no check is scheduled on this path, so
            // input must be reopened here.
            move = true;
            return;
        }
        const std::vector<int>& ring = rings[static_cast<std::size_t>(st)];
        // A turn that meets a slot with no unmoved piece ends there and is
        // checked as a whole turn would be, so input opens again.
        if (count1 >= static_cast<int>(ring.size()) - 1 || !ring_step(ring, count1, kRingStep)) {
            press = true;
            invoke("chk_fun", kCheckDelay);
            return;
        }
    }
}

// Pieces of one group are interchangeable: integer division finds where the group starts in
// ans_arr. With group_size 4, piece 6 gives (6 - 1) / 4 * 4 = 4, so entries 4 to 7 count, which in
// the built-in answer are slots 4, 12, 8 and 16.
bool move_puzzle1::correct(int k, const BoardValues& board, int) const {
    if (group_size < 1) return false;
    const std::size_t first = static_cast<std::size_t>((k - 1) / group_size * group_size);
    for (std::size_t i = first; i < first + static_cast<std::size_t>(group_size) && i < ans_arr.size(); ++i)
        if (ans_arr[i] == board.vals[static_cast<std::size_t>(k)]) return true;
    return false;
}

// A skip passes whatever the count is. If complete_solved() returns true, move stays false and
// press stays true, which keeps the finished board from turning again.
void move_puzzle1::chk_fun() {
    if (!Global) return;
    std::string line;
    const int count = count_pieces(line);
    lk::log_info("ans..." + line);
    lk::log_info("cnt..." + std::to_string(count));
    if ((solved(count) || skip_val) && complete_solved()) return;
    move = true;
    press = false;
}

void move_puzzle1::reset_puzzle() {
    // Read before the base reset, so that it tells whether a check was pending when the reset
    // began.
    const bool check_dropped = !skip_val && is_invoking("chk_fun");
    SwapBoard::reset_puzzle();
    for (int k = 1; k <= prepared_count(); ++k)
        if (Property* p = bag(piece(k))) p->pro = 1;
    // The turn's check went with the view; the next turn must not find it pending.
    if (check_dropped) press = false;
}

void move_puzzle1::check_authoring(std::vector<std::string>& warnings) const {
    if (total_objects <= 0) {
        warnings.push_back("total_objects is 0: no piece is prepared and only a skip completes the puzzle");
        return;
    }
    missing_pieces(total_objects, warnings);
    const std::size_t needed = static_cast<std::size_t>(total_objects);
    if (group_size < 1 || ans_arr.size() < needed) {
        warnings.push_back("ans_arr has " + std::to_string(ans_arr.size()) + " entries for " +
                           std::to_string(total_objects) + " pieces: some pieces have no group");
    }
    // Only entries that belong to prepared pieces are examined, and the loop stops at the first
    // bad one, so a wholly wrong table gives one warning instead of many.
    for (std::size_t i = 0; i < ans_arr.size() && i < needed; ++i)
        if (ans_arr[i] < 1 || ans_arr[i] > total_objects) {
            warnings.push_back("ans_arr entry " + std::to_string(i + 1) + " names slot " + std::to_string(ans_arr[i]) +
                               " outside the prepared pieces 1 ... " + std::to_string(total_objects) +
                               "; ring turns cannot reach it");
            break;
        }
    rings_outside(ring_texts(), total_buttons, total_objects, warnings);
}
