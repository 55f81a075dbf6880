// The swap and ring boards as state spaces, on SwapBoard's own rules: the
// board's modes, its neighbour table and rings, and the check's count and
// solved test. A state is node bk's slot for k = 1 ... N, one byte each.
#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "platform/scene/node.h"
#include "puzzles/move_puzzle.h"
#include "puzzles/picture_swap.h"
#include "puzzles/solve/puzzle_space.h"
#include "puzzles/swap_all_in_one.h"
#include "puzzles/swap_move.h"
#include "puzzles/swap_variants.h"
#include "room/property.h"

namespace solve {

namespace {

using Mode = SwapBoard::Mode;

// Joins the slots in ascending order, with last_word before the final one: {2, 5, 9} and "or" give
// "2, 5 or 9", {2, 5} gives "2 or 5".
std::string slot_list(const std::set<int>& slots, const char* last_word) {
    std::string out;
    std::size_t i = 0;
    for (int s : slots) {
        out += (i == 0 ? "" : i + 1 == slots.size() ? std::string(" ") + last_word + " " : ", ") + std::to_string(s);
        ++i;
    }
    return out;
}

// What a board's kind adds to SwapBoard: its node count, its start, its empty
// slots and its ring buttons.
struct BoardShape {
    int nodes = 0;
    // Entry 0 is unused, here and in piece and gap, so a node's number is its index.
    std::vector<int> start;                                // entry k: the slot bk starts on
    int hole = 0;                                          // single-empty mode: the empty-slot node
    std::vector<bool> piece;                               // multi-empty mode: entry k, bk is a piece (pro 1)
    std::vector<bool> gap;                                 // multi-empty mode: entry k, bk is an empty slot (pro 0)
    // Not owned: board_space() points it at the board's own table or at a static empty one, so it
    // is not null by the time a BoardSpace reads it.
    const std::vector<std::vector<int>>* rings = nullptr;  // ring k, entry 0 a placeholder
    int buttons = 0;
    bool swaps = true;  // pieces move by hand (not only by rings)
    // Set when the board has no nodes; unsolvable_reason() reports it before anything else.
    std::string empty_reason;
};

// Works out the full move list once, in the constructor; a move number m is an index into it from
// then on. States hold only slots, and whether a move is legal in a given state is left to
// apply(), which asks the board.
class BoardSpace : public PuzzleSpace {
public:
    // Collects nodes, then buttons, then moves; prepare_bound() must come last because it reads
    // the ids and buttons gathered before it.
    BoardSpace(SwapBoard& board, BoardShape shape) : board_(board), shape_(std::move(shape)) {
        const lk::Node& node = board_.node();
        const int n = shape_.nodes;
        nodes_.assign(static_cast<std::size_t>(n) + 1, nullptr);
        values_.vals.assign(nodes_.size(), SwapBoard::kMissing);
        values_.ids.assign(nodes_.size(), std::string());
        for (int k = 1; k <= n; ++k) {
            const lk::Node* b = node.find_child("b" + std::to_string(k));
            nodes_[static_cast<std::size_t>(k)] = b;
            if (!b) {
                // The null entry stays in nodes_, and move() dereferences those entries, so a
                // board with a missing node has to be turned down through unsolvable_reason()
                // first.
                missing_ += (missing_.empty() ? "b" : ", b") + std::to_string(k);
                continue;
            }
            if (const Property* p = b->get<Property>()) values_.ids[static_cast<std::size_t>(k)] = p->id;
        }
        // A button that is not found is left out, but the others keep their own numbers: with btn1
        // and btn3 alone, btn3 still turns ring 3.
        for (int k = 1; k <= shape_.buttons; ++k)
            if (const lk::Node* b = node.find_child("btn" + std::to_string(k))) buttons_.push_back({k, b});
        const Mode mode = board_.rules().mode;
        if (shape_.swaps) {
            switch (mode) {
                // Both orders are listed, since apply() asks for the neighbours of the first
                // node's slot and the table may allow a step one way only. Three nodes give 6
                // moves.
                case Mode::swap:
                    for (int i = 1; i <= n; ++i)
                        for (int j = 1; j <= n; ++j)
                            if (i != j) moves_.push_back({i, j, 0});
                    break;
                // The empty-slot node is always the second one, so 9 nodes with hole 9 give 8
                // moves, one for each piece.
                case Mode::single_empty:
                    for (int i = 1; i <= n; ++i)
                        if (i != shape_.hole) moves_.push_back({i, shape_.hole, 0});
                    break;
                // Each piece is paired with each empty slot: 4 pieces and 2 gaps give 8 moves. No
                // node is both, so i and j differ without a test.
                case Mode::multi_empty:
                    for (int i = 1; i <= n; ++i)
                        for (int j = 1; j <= n; ++j)
                            if (shape_.piece[static_cast<std::size_t>(i)] && shape_.gap[static_cast<std::size_t>(j)])
                                moves_.push_back({i, j, 0});
                    break;
                case Mode::rings: break;
            }
        }
        // Ring turns follow the hand moves in the list, so a board can offer both. A nonzero ring
        // number is what marks them.
        for (const auto& [k, b] : buttons_) moves_.push_back({0, 0, k});
        prepare_bound();
    }

    // The cast keeps one byte of each slot, so the state is only meaningful once
    // unsolvable_reason() has ruled out starts outside 0 ... 255.
    std::string start() const override {
        std::string s;
        for (int k = 1; k <= shape_.nodes; ++k) s += static_cast<char>(shape_.start[static_cast<std::size_t>(k)]);
        return s;
    }

    bool solved(const std::string& state) const override { return board_.solved(count(state)); }

    int move_count() const override { return static_cast<int>(moves_.size()); }

    // Returns nothing for a move that the board refuses or that changes nothing, and otherwise a
    // new state; the board itself is not moved.
    std::optional<std::string> apply(const std::string& state, int m) const override {
        const BoardMove& mv = moves_[static_cast<std::size_t>(m)];
        if (mv.ring) {
            std::vector<int> vals = values(state);
            const auto& rings = *shape_.rings;
            // A board can have more buttons than rings in its table; such a button has no move to
            // make.
            if (mv.ring >= static_cast<int>(rings.size())) return std::nullopt;
            SwapBoard::turn_ring(vals, rings[static_cast<std::size_t>(mv.ring)]);
            std::string next = encode(vals);
            if (next == state) return std::nullopt;
            return next;
        }
        // The move names nodes, while the neighbour table speaks of slots, so both nodes are first
        // looked up in the state.
        const int from = slot(state, mv.a);
        const int to = slot(state, mv.b);
        const std::vector<int>& near = board_.neighbours(from);
        // On such a board a node without neighbours cannot be picked as the first of a swap, so
        // the move is refused before its target is considered.
        if (board_.rules().mode == Mode::swap && board_.select_needs_neighbours() && near.empty()) return std::nullopt;
        if (!SwapBoard::reaches(near, board_.follows_table(), to)) return std::nullopt;
        std::string next = state;
        // The two nodes trade slots, so the set of occupied slots stays the same: from slots 1, 2,
        // 3, moving b1 with b3 gives 3, 2, 1.
        std::swap(next[static_cast<std::size_t>(mv.a - 1)], next[static_cast<std::size_t>(mv.b - 1)]);
        return next;
    }

    Move move(int m) const override {
        const BoardMove& mv = moves_[static_cast<std::size_t>(m)];
        const SwapBoard::Rules& rules = board_.rules();
        // After the check the board takes presses again; a margin for the frame.
        const double settle = rules.check_delay + 0.2;
        if (mv.ring) {
            // Ring moves were made from buttons_, so this search finds the node and b is not null
            // below.
            const lk::Node* b = nullptr;
            for (const auto& [k, node] : buttons_)
                if (k == mv.ring) b = node;
            return {"ring " + std::to_string(mv.ring), {scene_path(*b)}, 0.1, 0.7};
        }
        const lk::Node& a = *nodes_[static_cast<std::size_t>(mv.a)];
        const lk::Node& b = *nodes_[static_cast<std::size_t>(mv.b)];
        switch (rules.mode) {
            // One tap is enough here, because the only place the piece can go is the empty slot.
            case Mode::single_empty: return {"slide " + a.name(), {scene_path(a)}, 0.1, settle};
            case Mode::multi_empty:
                return {"move " + a.name() + " to " + b.name(), {scene_path(a), scene_path(b)}, 0.1, settle};
            default: return {"swap " + a.name() + " " + b.name(), {scene_path(a), scene_path(b)}, 0.1, settle};
        }
    }

    // Multi-empty mode keeps the moved piece selected: its next move is a
    // tap on the empty slot alone.
    std::vector<Move> walkthrough(const std::vector<int>& moves) const override {
        std::vector<Move> out;
        // Nodes count from 1, so 0 means that nothing is selected yet.
        int selected = 0;
        for (int m : moves) {
            Move move = this->move(m);
            const BoardMove& mv = moves_[static_cast<std::size_t>(m)];
            if (board_.rules().mode == Mode::multi_empty && !mv.ring) {
                // Drops the tap on the piece, the first of the two. Moving b3 to b7 and then b3 to
                // b8 gives the taps b3, b7, b8; tapping b3 again is left out. A ring turn in
                // between leaves the selection as it was.
                if (mv.a == selected) move.taps.erase(move.taps.begin());
                selected = mv.a;
            }
            out.push_back(std::move(move));
        }
        return out;
    }

    // The tests run from the plainest fault to the subtlest, and the first that applies gives the
    // text. An empty result does not promise a solution: the last test looks at each node by
    // itself, not at whether all of them can be right together.
    std::string unsolvable_reason() const override {
        if (!shape_.empty_reason.empty()) return shape_.empty_reason;
        if (!missing_.empty()) return "the board has no node " + missing_;
        // A hole still at its default of 0 is caught here too, before any move could use it as a
        // node number.
        if (board_.rules().mode == Mode::single_empty && (shape_.hole < 1 || shape_.hole > shape_.nodes))
            return "the board has no empty slot b" + std::to_string(shape_.hole);
        // A slot is stored in one byte, so 256 would come back as 0 and be mistaken for another
        // slot.
        for (int k = 1; k <= shape_.nodes; ++k)
            if (shape_.start[static_cast<std::size_t>(k)] < 0 || shape_.start[static_cast<std::size_t>(k)] > 255)
                return "b" + std::to_string(k) + " starts on slot " +
                       std::to_string(shape_.start[static_cast<std::size_t>(k)]) +
                       ", outside the slots the solver can follow (0 ... 255)";
        if (moves_.empty()) return "the board has no move: no node can be moved and no ring button turns";
        // Each tested node that no move can bring to a slot where it counts.
        int possible = 0;
        std::string why;
        for (int k = 1; k <= tested(); ++k) {
            // Grouped nodes are given the benefit of the doubt, as their targets were probed
            // without their ids and may be incomplete.
            if (grouped(k) || reachable(k)) {
                ++possible;
                continue;
            }
            // The first node's reason, or one that names a ring without a button.
            const std::string reason = unreachable_reason(k);
            // This looks for the wording that unreachable_reason() uses for a ring without a
            // button. Changing that phrase there without changing it here loses the preference for
            // such reasons.
            const bool idle = reason.find("of the table does") != std::string::npos;
            if (why.empty() || (idle && why.find("of the table does") == std::string::npos)) why = reason;
        }
        // Even with every possible node counted, the check is not satisfied. When no single node
        // is to blame, the check simply tests too few of them.
        if (!board_.solved(possible)) {
            if (!why.empty()) return why;
            return "the check tests " + std::to_string(tested()) + " nodes, too few for the count it needs";
        }
        return {};
    }

    // Why node bk never comes to a slot where it counts.
    std::string unreachable_reason(int k) const {
        // Uses the targets and slots found by prepare_bound(), and adds a likely cause to the
        // plain statement where one can be told.
        const std::set<int>& t = targets_[static_cast<std::size_t>(k)];
        const int from = shape_.start[static_cast<std::size_t>(k)];
        if (t.empty()) return "the answer gives no slot for b" + std::to_string(k);
        std::string why = "b" + std::to_string(k) + " must reach slot " + slot_list(t, "or") +
                          ", which no move brings it to from slot " + std::to_string(from);
        if (!shape_.swaps && !on_a_ring(from)) {
            why += ": no button's ring passes slot " + std::to_string(from);
            // Rings of the table that would, but have no button to turn them.
            std::set<int> idle;
            // Ring 0 and entry 0 of each ring are placeholders, so both searches start at 1. If
            // only ring 4 passes the slot and the board has 3 buttons, the text names ring 4 and
            // the 3 buttons.
            for (std::size_t r = 1; r < shape_.rings->size(); ++r) {
                const auto& ring = (*shape_.rings)[r];
                if (std::find(ring.begin() + 1, ring.end(), from) != ring.end()) idle.insert(static_cast<int>(r));
            }
            if (!idle.empty())
                why += " (ring " + slot_list(idle, "and") + " of the table does, but the board has " +
                       std::to_string(buttons_.size()) + " button" + (buttons_.size() == 1 ? "" : "s") + ")";
        } else if (std::none_of(t.begin(), t.end(), [&](int s) { return slots_.count(s); })) {
            // Hand moves only trade slots between nodes, so a target of 12 is out of reach when
            // the nodes start on slots 1 ... 9.
            why += ": no node of the board ever stands there (its slots are " + slot_list(slots_, "and") + ")";
        }
        return why;
    }

    std::string exhausted_reason() const override {
        return shape_.swaps ? "no sequence of moves reaches the answer"
                            : "no sequence of ring turns reaches the answer";
    }

    // lower_bound() gives a true bound only while this is true; prepare_bound() decides it once
    // for the whole board.
    bool has_lower_bound() const override { return bound_; }

    // Each move carries two nodes one step each (along the neighbour table,
    // or anywhere when moves need not follow it), so half the steps the
    // tested nodes still lack is never more than the moves left.
    int lower_bound(const std::string& state) const override {
        // Only needed_ nodes have to be right, and it is not known which, so the smallest
        // distances are summed. With distances 4, 0, 2, 1 and 3 nodes needed, the sum is 0 + 1 + 2
        // = 3.
        std::vector<int> d;
        d.reserve(static_cast<std::size_t>(tested()));
        for (int k = 1; k <= tested(); ++k)
            d.push_back(to_target_[static_cast<std::size_t>(k)][static_cast<std::size_t>(slot(state, k))]);
        std::sort(d.begin(), d.end());
        int sum = 0;
        for (int i = 0; i < needed_ && i < static_cast<int>(d.size()); ++i) sum += d[static_cast<std::size_t>(i)];
        // Rounds up, because half a move is still a move: a sum of 3 gives 2.
        return (sum + 1) / 2;
    }

private:
    // Either ring is 0 and a, b are node numbers, or ring is a button's number and a, b are both
    // 0.
    struct BoardMove {
        int a, b;  // the nodes of a move (the piece, then the other node)
        int ring;  // or a ring button
    };

    // Capped at the number of nodes, so that loops up to it stay inside the arrays of nodes + 1
    // entries.
    int tested() const { return std::min(board_.tested_count(), shape_.nodes); }
    static int slot(const std::string& state, int k) {
        // The cast through unsigned char matters for slots above 127: where char is signed, slot
        // 200 would otherwise read as -56 and index out of range.
        return static_cast<unsigned char>(state[static_cast<std::size_t>(k - 1)]);
    }
    // Turns a state into the board's form, where entry k is node bk and entry 0 stays kMissing;
    // encode() goes the other way and skips entry 0.
    std::vector<int> values(const std::string& state) const {
        std::vector<int> vals(static_cast<std::size_t>(shape_.nodes) + 1, SwapBoard::kMissing);
        for (int k = 1; k <= shape_.nodes; ++k) vals[static_cast<std::size_t>(k)] = slot(state, k);
        return vals;
    }
    static std::string encode(const std::vector<int>& vals) {
        std::string s;
        for (std::size_t k = 1; k < vals.size(); ++k) s += static_cast<char>(vals[k]);
        return s;
    }
    int count(const std::string& state) const {
        // Works on a copy of values_, which brings the ids along; only the slots differ from state
        // to state.
        SwapBoard::BoardValues b = values_;
        for (int k = 1; k <= shape_.nodes; ++k) b.vals[static_cast<std::size_t>(k)] = slot(state, k);
        return board_.count_correct(b);
    }
    // True for a node whose bag has an id other than "0". Such nodes are taken as reachable
    // without a test, and a single tested one switches the lower bound off.
    bool grouped(int k) const {
        const std::string& id = values_.ids[static_cast<std::size_t>(k)];
        return !id.empty() && id != "0";
    }
    // Only rings that have both a button and an entry in the table count, since no other ring can
    // be turned.
    bool on_a_ring(int s) const {
        for (const auto& [k, b] : buttons_)
            if (k < static_cast<int>(shape_.rings->size())) {
                const auto& ring = (*shape_.rings)[static_cast<std::size_t>(k)];
                if (std::find(ring.begin() + 1, ring.end(), s) != ring.end()) return true;
            }
        return false;
    }
    // Follows the node from its start slot as if nothing else on the board mattered, so true means
    // only that a path of steps exists.
    bool reachable(int k) const {
        const auto it = reach_.find(shape_.start[static_cast<std::size_t>(k)]);
        if (it == reach_.end()) return false;
        return std::any_of(targets_[static_cast<std::size_t>(k)].begin(), targets_[static_cast<std::size_t>(k)].end(),
                           [&](int s) { return it->second.count(s); });
    }

    // The slots where node bk counts as correct, found by asking the
    // board's own check about bk alone; which slots nodes can reach from
    // where; and, for boards whose nodes each count on fixed slots and move
    // only in pairs, the distances of the lower bound.
    void prepare_bound() {
        const int n = shape_.nodes;
        // Nodes that start on the same slot give one entry here.
        for (int k = 1; k <= n; ++k) slots_.insert(shape_.start[static_cast<std::size_t>(k)]);
        targets_.assign(static_cast<std::size_t>(n) + 1, {});
        // Slots from 0 to at least 80 are probed, and further if a node starts beyond that. A
        // target above the highest probed slot is not found.
        int highest = 80;
        for (int s : slots_) highest = std::max(highest, s);
        for (int k = 1; k <= tested(); ++k) {
            // The other nodes stay kMissing and the ids blank, so a count of 1 is put down to bk
            // on slot s alone.
            SwapBoard::BoardValues alone;
            alone.vals.assign(static_cast<std::size_t>(n) + 1, SwapBoard::kMissing);
            alone.ids.assign(alone.vals.size(), std::string());
            for (int s = 0; s <= highest; ++s) {
                alone.vals[static_cast<std::size_t>(k)] = s;
                if (board_.count_correct(alone) == 1) targets_[static_cast<std::size_t>(k)].insert(s);
            }
        }
        // Moves as edges between slots, both ways (the other node of a move
        // goes the other way); ring turns along their rings.
        std::map<int, std::set<int>> edges;
        const Mode mode = board_.rules().mode;
        // Pairs are tested in both orders, and one permitted direction is enough for both edges.
        if (shape_.swaps && mode != Mode::rings)
            for (int a : slots_)
                for (int b : slots_)
                    if (a != b && SwapBoard::reaches(board_.neighbours(a), board_.follows_table(), b)) {
                        edges[a].insert(b);
                        edges[b].insert(a);
                    }
        // A ring turn can carry more than two nodes at once, and then half the missing steps could
        // exceed the moves left, so any usable ring switches the bound off.
        bool rings = false;
        for (const auto& [k, node] : buttons_) {
            if (k >= static_cast<int>(shape_.rings->size())) continue;
            const auto& ring = (*shape_.rings)[static_cast<std::size_t>(k)];
            for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
                edges[ring[i]].insert(ring[i + 1]);
                rings = true;
            }
        }
        // A breadth-first search from each start slot. Every edge costs one step, so the first
        // visit to a slot already gives its shortest distance, and the d.count() test keeps loops
        // from running forever.
        for (int s : slots_) {
            std::map<int, int>& d = dist_[s];
            std::deque<int> todo{s};
            d[s] = 0;
            while (!todo.empty()) {
                const int a = todo.front();
                todo.pop_front();
                for (int b : edges[a])
                    if (!d.count(b)) {
                        d[b] = d[a] + 1;
                        todo.push_back(b);
                    }
            }
            // Includes s itself at distance 0, so a node that already stands on its target counts
            // as reachable.
            for (const auto& [t, steps] : d) reach_[s].insert(t);
        }
        // Steps from each slot to the nearest slot where bk counts.
        constexpr int kFar = 1000;
        // One column for each value a state byte can take, so lower_bound() can index it with any
        // slot. Slots with no path to a target keep kFar.
        to_target_.assign(static_cast<std::size_t>(n) + 1, std::vector<int>(256, kFar));
        for (int k = 1; k <= tested(); ++k)
            for (const auto& [from, d] : dist_)
                for (int t : targets_[static_cast<std::size_t>(k)])
                    if (const auto it = d.find(t); it != d.end() && from >= 0 && from < 256)
                        to_target_[static_cast<std::size_t>(k)][static_cast<std::size_t>(from)] = std::min(
                            to_target_[static_cast<std::size_t>(k)][static_cast<std::size_t>(from)], it->second);
        // The smallest count that the board accepts as solved. If it accepts none up to tested(),
        // needed_ ends at tested() + 1 and the test below turns the bound off.
        needed_ = 0;
        while (needed_ <= tested() && !board_.solved(needed_)) ++needed_;
        // A grouped node may also count on slots that the probe above did not see, so its distance
        // could be too large for a lower bound.
        bool single_targets = true;
        for (int k = 1; k <= tested(); ++k)
            if (grouped(k)) single_targets = false;
        bound_ = !rings && shape_.swaps && single_targets && needed_ <= tested();
    }

    // Held by reference, and shape_.rings may point into the same board, so the board must outlive
    // this space.
    SwapBoard& board_;
    BoardShape shape_;
    std::vector<const lk::Node*> nodes_;
    std::vector<std::pair<int, const lk::Node*>> buttons_;
    // Ids by node number, filled once; count() puts the slots of a state into a copy.
    SwapBoard::BoardValues values_;
    std::vector<BoardMove> moves_;
    std::string missing_;
    std::set<int> slots_;
    std::vector<std::set<int>> targets_;
    std::map<int, std::set<int>> reach_;
    // Steps from a start slot (outer key) to each slot it can reach (inner key).
    std::map<int, std::map<int, int>> dist_;
    std::vector<std::vector<int>> to_target_;
    int needed_ = 0;
    bool bound_ = false;
};

// Gives 0 for a node that is missing or has no bag, which mark_multi_empty() then reads as an
// empty slot.
int scene_pro(const lk::Node& board, int k) {
    const lk::Node* b = board.find_child("b" + std::to_string(k));
    const Property* p = b ? b->get<Property>() : nullptr;
    return p ? p->pro : 0;
}

// Multi-empty mode: the first `pieces` nodes are pieces; the others keep the
// pro the scene gives them (0: an empty slot).
void mark_multi_empty(BoardShape& shape, const lk::Node& board, int pieces) {
    shape.piece.assign(static_cast<std::size_t>(shape.nodes) + 1, false);
    shape.gap.assign(shape.piece.size(), false);
    for (int k = 1; k <= shape.nodes; ++k) {
        // With 9 nodes and 7 pieces, b1 ... b7 are pieces whatever the scene says, and b8 and b9
        // go by their pro. A pro other than 0 or 1 makes a node neither piece nor gap, so no hand
        // move uses it.
        const int pro = k <= pieces ? 1 : scene_pro(board, k);
        shape.piece[static_cast<std::size_t>(k)] = pro == 1;
        shape.gap[static_cast<std::size_t>(k)] = pro == 0;
    }
}

// Reads the board's configuration first, then takes the shape from the fields of its kind. An
// unknown kind or too large a board sets error and gives null; a board without nodes still gets a
// space, which explains itself through unsolvable_reason().
std::unique_ptr<PuzzleSpace> board_space(SwapBoard& swap_board, std::string& error) {
    SwapBoard* board = &swap_board;
    board->read_configuration();
    const lk::Node& node = board->node();
    BoardShape shape;
    if (auto* all = dynamic_cast<Swap_All_in_One*>(board)) {
        shape.nodes = all->board_size();
        // The empty slots are the last nodes: with 9 nodes, one empty slot is b9, and two leave b1
        // ... b7 as pieces.
        if (all->how_many_empty == 1) shape.hole = shape.nodes;
        if (all->how_many_empty >= 2) mark_multi_empty(shape, node, shape.nodes - all->how_many_empty);
        if (shape.nodes == 0) shape.empty_reason = "path_arr is empty: the board has no nodes";
    } else if (auto* ring = dynamic_cast<move_puzzle1*>(board)) {
        // A negative total is taken as 0, so the sizes computed from it stay valid.
        shape.nodes = std::max(ring->total_objects, 0);
        shape.rings = &ring->rings;
        shape.buttons = ring->total_buttons;
        shape.swaps = false;
        if (shape.nodes == 0)
            shape.empty_reason = "total_objects is 0: no piece is prepared, so only a skip completes it";
    } else if (auto* built = dynamic_cast<BuiltInBoard*>(board)) {
        shape.nodes = std::max(built->total_objects, 0);
        if (shape.nodes == 0)
            shape.empty_reason = "total_objects is 0: no node is prepared, so only a skip completes it";
        // These casts are separate tests, not a chain: each adds what its kind has on top of the
        // shared node count.
        if (auto* empty = dynamic_cast<backup_empty1*>(board)) shape.hole = empty->empty_val;
        if (auto* gaps = dynamic_cast<backup_swap_empty1*>(board))
            mark_multi_empty(shape, node, std::min(gaps->total_pieces, shape.nodes));
        if (auto* sm = dynamic_cast<Swap_Move*>(board)) {
            // swaps stays true here, so this kind gets hand moves as well as ring buttons.
            shape.rings = &sm->main_move_arr;
            shape.buttons = sm->total_buttons;
        }
    } else {
        error = "the solver does not know the board kind " + board->type_name();
        return nullptr;
    }
    if (shape.nodes > 255) {
        error = "the board has more nodes than the solver follows (255)";
        return nullptr;
    }
    shape.start.assign(static_cast<std::size_t>(shape.nodes) + 1, 0);
    // By default node bk starts on slot k, which is also why the node count must fit in a byte.
    for (int k = 1; k <= shape.nodes; ++k) shape.start[static_cast<std::size_t>(k)] = k;
    // The array counts from 0 and the nodes from 1: {3, 1, 2} puts b1 on slot 3, b2 on slot 1 and
    // b3 on slot 2. Nodes beyond its end keep their default slot.
    if (auto* picture = dynamic_cast<Swap_Puzzle_No_crop*>(board))
        for (int k = 1; k <= shape.nodes && k <= static_cast<int>(picture->change_arr.size()); ++k)
            shape.start[static_cast<std::size_t>(k)] = picture->change_arr[static_cast<std::size_t>(k - 1)];
    // A static empty table stands in for boards without rings, so the space can ask for its size
    // without a null test, and the pointer stays valid after this function returns.
    if (!shape.rings) {
        static const std::vector<std::vector<int>> none;
        shape.rings = &none;
    }
    // The constructor indexes piece and gap in this mode, so they must be filled even when no kind
    // above did it; with 0 pieces every node goes by the scene's pro.
    if (board->rules().mode == SwapBoard::Mode::multi_empty && shape.piece.empty()) mark_multi_empty(shape, node, 0);
    return std::make_unique<BoardSpace>(*board, std::move(shape));
}

// Every board kind is a SwapBoard with its shape read above.
const SpaceOf<Swap_All_in_One> all_in_one(board_space);
// The registry looks a component up by its exact type, so a new board kind needs its own line here
// even if it derives from a kind already listed.
const SpaceOf<backup_Swap_Puzzle1> swap_puzzle(board_space);
const SpaceOf<backup_empty1> single_empty(board_space);
const SpaceOf<backup_swap_empty1> multi_empty(board_space);
const SpaceOf<Swap_Move> swap_move(board_space);
const SpaceOf<Swap_Puzzle_No_crop> picture(board_space);
const SpaceOf<move_puzzle1> rings(board_space);

}  // namespace

}  // namespace solve
