// The room's puzzle dependency chart: the goal graph the room walk reaches,
// as boxes ranked by depth below the title and arrows from each goal to what
// needs it, with the unreached apart and the critical path marked.
#pragma once

#include <string>
#include <vector>

#include "app/solve/room_walk.h"

namespace chart {

struct Box {
    std::string id;  // "title", or the walk's goal id
    std::string node_path;
    std::string label;
    std::string group;      // "view 3", "wall 2", "inventory"; empty for none
    std::string unreached;  // why it is never reached; empty when it is
    int rank = 0;           // the longest chain of goals from the title
    bool critical = false;
};

// `from` is needed by `to`.
struct Arrow {
    std::size_t from = 0, to = 0;  // indices of boxes
    bool critical = false;
};

struct Chart {
    std::vector<Box> boxes;  // the title first
    std::vector<Arrow> arrows;
    std::vector<std::size_t> critical_path;  // from the title to the completion; empty when it is not reached
};

// The chart of the walk's goals; an arrow implied by a longer chain of
// arrows is left out, so each box shows only what it needs last.
Chart make_chart(const std::vector<solve::WalkGoal>& goals);

std::string to_dot(const Chart& c);
std::string to_json(const Chart& c);

}  // namespace chart
