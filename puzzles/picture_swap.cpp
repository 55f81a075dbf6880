/*
 * Sets up a shuffled picture board and handles the layering of its pieces; the swapping itself is
 * left to the base board. start() records each piece's starting slot and resting layer in its bag,
 * then pos_fun moves the pieces shortly afterwards. Both read change_arr, so the recorded slot and
 * the visible place agree. raise() and lower() later work from the layer stored during start().
 */
#include "puzzles/picture_swap.h"

#include <cstdio>

#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "room/property.h"

namespace {

SwapBoard::Rules picture_swap_rules() {
    SwapBoard::Rules r;
    r.mode = SwapBoard::Mode::swap;
    r.move_time = 0.2f;
    r.check_delay = 0.3;
    r.scale_from_recorded = false;
    r.view_hint = false;
    r.move_closes_global = false;
    r.reopens_global = false;
    return r;
}

// The slots that share a side in the grid of 3 rows by 4 columns, numbered
// row by row; slots 13 to 15 are reached by no slot of the board.
const std::vector<std::string> kGrid = {"2,5",  "1,3,6",  "2,4,7",   "3,8",  "1,6,9", "2,5,7,10", "3,8,6,11", "7,4,12",
                                        "5,10", "9,11,6", "10,7,12", "11,8", "4,5,6", "4,5,6",    "4,5,6"};

std::string position_text(const lk::Vec3& p) {
    // snprintf never writes past the buffer: a text longer than 95 characters is cut short and
    // still terminated.
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return buf;
}

}  // namespace

Swap_Puzzle_No_crop::Swap_Puzzle_No_crop()
    : BuiltInBoard(picture_swap_rules(), 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, kGrid), change_arr{11, 5, 9, 7,
                                                                                                         10, 1, 2, 12,
                                                                                                         4,  8, 6, 3} {}

void Swap_Puzzle_No_crop::describe(lk::Fields<Swap_Puzzle_No_crop>& f) {
    describe_board_fields(f);
    f.field("change_arr", &Swap_Puzzle_No_crop::change_arr, "start layout: entry k is the slot piece b(k+1) starts on");
    f.field("swap_image", &Swap_Puzzle_No_crop::swap_image, "the whole picture every piece shows a cell of");
    f.method("pos_fun", &Swap_Puzzle_No_crop::pos_fun, "places the pieces on their start slots");
}

void Swap_Puzzle_No_crop::start() {
    set_up_board(true);
    for (int k = 1; k <= prepared_count(); ++k) {
        lk::Node* b = piece(k);
        Property* p = bag(b);
        if (!p) continue;
        // Entry k - 1 belongs to piece k, so b1 is recorded on slot 11. A piece beyond the table's
        // end keeps the val it already has.
        if (k <= static_cast<int>(change_arr.size())) p->val = change_arr[static_cast<std::size_t>(k - 1)];
        if (lk::Node* bg = b->find_child("bg")) {
            if (auto* s = bg->get<lk::Sprite>()) s->set_picture(swap_image);
            else lk::log_warning("Swap_Puzzle_No_crop: " + b->name() + "/bg has no sprite");
        } else {
            lk::log_warning("Swap_Puzzle_No_crop: " + b->name() + " has no child 'bg'");
        }
        // The authored front order becomes the resting layer that raise() and lower() start from,
        // so it must be read before either of them changes the mask.
        if (const auto* m = b->get<lk::SpriteMask>()) p->pos = m->front_sorting_order();
        else lk::log_warning("Swap_Puzzle_No_crop: " + b->name() + " has no sprite mask");
    }
    // Every bag records its piece's scene place (its home slot) before any
    // piece is moved to its start slot.
    invoke("pos_fun", 0.01);
    set_up_ = true;
}

void Swap_Puzzle_No_crop::pos_fun() {
    for (int k = 1; k <= prepared_count(); ++k) {
        lk::Node* b = piece(k);
        const Property* p = bag(b);
        if (!p) continue;
        lk::log_info(std::to_string(k) + "..." + position_text(p->position));
        const int c = k <= static_cast<int>(change_arr.size()) ? change_arr[static_cast<std::size_t>(k - 1)] : k;
        // The target is the recorded position, not the node's current one, since earlier passes
        // have already moved some pieces. Piece 1 goes to slot 11 first; when piece 6 is then sent
        // to slot 1, piece 1's live position would wrongly give slot 11.
        if (const Property* home = bag(piece(c))) b->set_local_position(home->position);
        else lk::log_warning("Swap_Puzzle_No_crop: change_arr entry " + std::to_string(k) + " names no piece");
    }
}

// The mask range and the picture's order must change together: order front lies just inside (front
// - 1, front]. Pieces therefore need different pos values, or their pictures would fall into each
// other's mask range.
void Swap_Puzzle_No_crop::set_layer(lk::Node& n, int front) {
    if (auto* m = n.get<lk::SpriteMask>()) m->set_range(front - 1, front);
    if (lk::Node* bg = n.find_child("bg"))
        if (auto* s = bg->get<lk::Sprite>()) s->set_sorting_order(front);
}

// Computed from the stored pos, so raising twice gives the same layer: a piece with pos 5 goes to
// 105 each time, and lower() brings it back to exactly 5.
void Swap_Puzzle_No_crop::raise(lk::Node& n, const lk::Node&) {
    if (const Property* p = bag(&n)) set_layer(n, p->pos + kRaise);
}

void Swap_Puzzle_No_crop::lower(lk::Node& n) {
    if (const Property* p = bag(&n)) set_layer(n, p->pos);
}

void Swap_Puzzle_No_crop::check_authoring(std::vector<std::string>& warnings) const {
    BuiltInBoard::check_authoring(warnings);
    // Entries past total_objects belong to no prepared piece and are ignored. The loop ends at the
    // first bad slot, giving one warning per table.
    for (std::size_t k = 0; k < change_arr.size() && static_cast<int>(k) < total_objects; ++k) {
        const int s = change_arr[k];
        if (s < 1 || s > total_objects) {
            warnings.push_back("change_arr entry " + std::to_string(k + 1) + " names slot " + std::to_string(s) +
                               " outside the prepared pieces 1 ... " + std::to_string(total_objects));
            return;
        }
    }
}
