/*
 * Walks a scene tree and turns each PuzzleFrame component it meets into a FoundPuzzle. The
 * component's type name picks a builder from one fixed table; the builder returns a searchable
 * space, or null with the reason written into setup_error. A kind without a builder is still
 * listed, with an error in place of a space. Spaces may keep pointers into the tree, as the lock
 * and grid spaces do, so the scene must outlive the results.
 */
#include <functional>
#include <map>

#include "app/solve/puzzle_space.h"
#include "app/solve/spaces.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "puzzles/numberlock.h"
#include "puzzles/puzzle_frame.h"
#include "puzzles/rot_puzzle.h"
#include "puzzles/swap_all_in_one.h"

namespace solve {

// Needs a path of at least one character, since substr(1) throws on an empty string.
std::string scene_path(const lk::Node& n) { return n.path().substr(1); }

namespace {

using Builder = std::function<std::unique_ptr<PuzzleSpace>(lk::Component&, std::string&)>;

const std::map<std::string, Builder>& builders() {
    static const std::map<std::string, Builder> table = {
        {"NumberLock", numberlock_space},
        {"Swap_All_in_One", board_space},
        {"backup_Swap_Puzzle1", board_space},
        {"backup_empty1", board_space},
        {"backup_swap_empty1", board_space},
        {"Swap_Move", board_space},
        {"Swap_Puzzle_No_crop", board_space},
        {"move_puzzle1", board_space},
        {"Btn_Move", btn_move_space},
        {"Rotate_Colour", rotate_colour_space},
        {"rot_puzzle", rot_puzzle_space},
        {"count_puzzle", count_space},
        {"Count_Equal_Swap", count_equal_swap_space},
        {"FindSame", find_same_space},
        {"Find_The_Difference", find_the_difference_space},
    };
    return table;
}

// Whether the puzzle completes only once the clue of its view is seen.
bool needs_clue(const lk::Component& c) {
    if (dynamic_cast<const NumberLock*>(&c) || dynamic_cast<const rot_puzzle*>(&c)) return true;
    // self_puzzle alone decides for a swap board; its seen_val is not consulted.
    if (const auto* s = dynamic_cast<const Swap_All_in_One*>(&c)) return !s->self_puzzle;
    const auto* frame = dynamic_cast<const PuzzleFrame*>(&c);
    return frame && frame->seen_val != 0;
}

// The view a node sits in: its nearest ancestor named "zoom" + a number.
int view_of(const lk::Node& n) {
    for (const lk::Node* p = &n; p; p = p->parent()) {
        const std::string& name = p->name();
        // "zoom12" gives 12, while "zoom" and "zoom2b" do not match and the walk goes on to the
        // parent. At most eight characters means at most four digits, so stoi cannot overflow.
        if (name.size() > 4 && name.compare(0, 4, "zoom") == 0 &&
            name.find_first_not_of("0123456789", 4) == std::string::npos && name.size() <= 8)
            return std::stoi(name.substr(4));
    }
    return 0;
}

void visit(lk::Node& n, std::vector<FoundPuzzle>& out) {
    for (const auto& c : n.components()) {
        if (!dynamic_cast<const PuzzleFrame*>(c.get())) continue;
        FoundPuzzle p;
        p.kind = c->type_name();
        p.node_path = n.path();
        p.view = view_of(n);
        p.needs_clue = needs_clue(*c);
        const auto it = builders().find(p.kind);
        if (it == builders().end()) p.setup_error = "the solver does not know the puzzle kind " + p.kind + " yet";
        else p.space = it->second(*c, p.setup_error);
        out.push_back(std::move(p));
    }
    // Children come after the node's own components, which gives the tree order.
    for (const auto& child : n.children()) visit(*child, out);
}

}  // namespace

std::vector<FoundPuzzle> find_puzzles(lk::Node& root) {
    std::vector<FoundPuzzle> out;
    visit(root, out);
    return out;
}

}  // namespace solve
