/*
 * Walks the scene depth first, a node before its children, and records each puzzle component with
 * its state space, keeping the entry even when no space could be built.
 */
#include "app/solve/solver.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "puzzles/puzzle_frame.h"

namespace solve {

namespace {

// The view a node sits in: its nearest ancestor named "zoom" + a number.
int view_of(const lk::Node& n) {
    // The node itself is tested first. The limit of 8 characters leaves at most four digits, which
    // std::stoi can hold: "zoom12" gives 12, while "zoomed" is passed over.
    for (const lk::Node* p = &n; p; p = p->parent()) {
        const std::string& name = p->name();
        if (name.size() > 4 && name.compare(0, 4, "zoom") == 0 &&
            name.find_first_not_of("0123456789", 4) == std::string::npos && name.size() <= 8)
            return std::stoi(name.substr(4));
    }
    return 0;
}

void visit(lk::Node& n, std::vector<FoundPuzzle>& out) {
    for (const auto& c : n.components()) {
        const auto* frame = dynamic_cast<const PuzzleFrame*>(c.get());
        if (!frame) continue;
        FoundPuzzle p;
        p.kind = c->type_name();
        p.node_path = n.path();
        p.view = view_of(n);
        p.needs_clue = frame->needs_clue();
        p.space = build_space(*c, p.setup_error);
        out.push_back(std::move(p));
    }
    for (const auto& child : n.children()) visit(*child, out);
}

}  // namespace

std::vector<FoundPuzzle> find_puzzles(lk::Node& root) {
    std::vector<FoundPuzzle> out;
    visit(root, out);
    return out;
}

}  // namespace solve
