#include <functional>
#include <map>

#include "app/solve/puzzle_space.h"
#include "app/solve/spaces.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "puzzles/puzzle_frame.h"

namespace solve {

namespace {

using Builder = std::function<std::unique_ptr<PuzzleSpace>(const lk::Component&, std::string&)>;

const std::map<std::string, Builder>& builders() {
    static const std::map<std::string, Builder> table = {
        {"NumberLock", numberlock_space},
    };
    return table;
}

// The view a node sits in: its nearest ancestor named "zoom" + a number.
int view_of(const lk::Node& n) {
    for (const lk::Node* p = &n; p; p = p->parent()) {
        const std::string& name = p->name();
        if (name.size() > 4 && name.compare(0, 4, "zoom") == 0 &&
            name.find_first_not_of("0123456789", 4) == std::string::npos && name.size() <= 8)
            return std::stoi(name.substr(4));
    }
    return 0;
}

void visit(const lk::Node& n, std::vector<FoundPuzzle>& out) {
    for (const auto& c : n.components()) {
        if (!dynamic_cast<const PuzzleFrame*>(c.get())) continue;
        FoundPuzzle p;
        p.kind = c->type_name();
        p.node_path = n.path();
        p.view = view_of(n);
        const auto it = builders().find(p.kind);
        if (it == builders().end()) p.setup_error = "the solver does not know the puzzle kind " + p.kind + " yet";
        else p.space = it->second(*c, p.setup_error);
        out.push_back(std::move(p));
    }
    for (const auto& child : n.children()) visit(*child, out);
}

}  // namespace

std::vector<FoundPuzzle> find_puzzles(const lk::Node& root) {
    std::vector<FoundPuzzle> out;
    visit(root, out);
    return out;
}

}  // namespace solve
