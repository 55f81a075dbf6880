#include "app/solve/solver.h"

#include <chrono>
#include <deque>
#include <queue>
#include <unordered_map>
#include <utility>

namespace solve {

namespace {

// Each reached state keeps the state it came from and the move taken.
struct Step {
    // Points at a key inside the Reached map. Keys stay in place when the map grows, but erasing
    // an entry would leave links to it dangling.
    const std::string* from;
    int move;
    int depth;
};
using Reached = std::unordered_map<std::string, Step>;

// What one reached state holds: its key's bytes beyond the string's own
// storage, the map's node and bucket, and its place in the queue.
std::size_t state_bytes(const std::string& key) {
    constexpr std::size_t kShortString = 15;
    constexpr std::size_t kOverhead = sizeof(Reached::value_type) + 3 * sizeof(void*) + 16;
    return kOverhead + (key.capacity() > kShortString ? key.capacity() + 1 : 0);
}

// Bounds the search by states and by the memory they hold.
struct Budget {
    std::size_t states;
    std::size_t bytes;
    std::size_t used = 0;
    void add(const std::string& key) { used += state_bytes(key); }
    bool over(const Reached& reached, Result& r) const {
        if (reached.size() > states) r.reason = "not decided within " + std::to_string(states) + " states";
        else if (used > bytes)
            r.reason = "not decided within " + std::to_string(bytes >> 20) + " MiB of memory (" +
                       std::to_string(reached.size()) + " states held)";
        else return false;
        r.verdict = Verdict::undecided;
        return true;
    }
};

// A start that is solved but does not count is kept apart from the same
// state reached again by moves: its key carries a mark no state has.
std::string start_key(const PuzzleSpace& space, const std::string& start) {
    // If "12" is solved but does not count, it is stored with the mark; a later return to "12" by
    // moves gets its own entry and is a goal.
    if (space.start_counts() || !space.solved(start)) return start;
    return start + std::string(1, '\0') + "start";
}

bool is_goal(const PuzzleSpace& space, const std::string& key, const std::string* start) {
    return &key != start && space.solved(key);
}

std::vector<int> path_to(const Reached& reached, const std::string* goal) {
    std::vector<int> moves;
    // Stops at the start, whose from is null. Moves are gathered from goal to start and reversed
    // on return; a goal that is the start gives an empty list.
    for (const std::string* s = goal;;) {
        const Step& step = reached.at(*s);
        if (!step.from) break;
        moves.push_back(step.move);
        s = step.from;
    }
    return {moves.rbegin(), moves.rend()};
}

// Breadth-first: the first solved state reached is one of the fewest moves.
const std::string* breadth_first(const PuzzleSpace& space, Budget& budget, Reached& reached, Result& r) {
    const std::string start = space.start();
    const auto first = reached.emplace(start_key(space, start), Step{nullptr, -1, 0}).first;
    const std::string* start_ptr = &first->first;
    budget.add(first->first);
    if (space.start_counts() && space.solved(start)) return start_ptr;
    std::deque<const std::string*> frontier{start_ptr};
    const int moves = space.move_count();
    while (!frontier.empty()) {
        const std::string* s = frontier.front();
        frontier.pop_front();
        ++r.states;
        const std::string& state = s == start_ptr ? start : *s;
        for (int m = 0; m < moves; ++m) {
            std::optional<std::string> next = space.apply(state, m);
            if (!next) continue;
            auto [it, fresh] = reached.emplace(std::move(*next), Step{s, m, reached.at(*s).depth + 1});
            if (!fresh) continue;
            budget.add(it->first);
            if (is_goal(space, it->first, start_ptr)) return &it->first;
            frontier.push_back(&it->first);
        }
        if (budget.over(reached, r)) return nullptr;
    }
    return nullptr;
}

// Best-first on moves made plus the space's lower bound; a state is settled
// when it leaves the queue, so the first solved state to leave it is one of
// the fewest moves.
const std::string* best_first(const PuzzleSpace& space, Budget& budget, Reached& reached, Result& r) {
    const std::string start = space.start();
    const auto first = reached.emplace(start_key(space, start), Step{nullptr, -1, 0}).first;
    const std::string* start_ptr = &first->first;
    budget.add(first->first);
    using Entry = std::pair<int, const std::string*>;
    const auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    open.push({space.lower_bound(start), start_ptr});
    const int moves = space.move_count();
    while (!open.empty()) {
        const auto [f, s] = open.top();
        open.pop();
        const Step& here = reached.at(*s);
        const std::string& state = s == start_ptr ? start : *s;
        if (f > here.depth + space.lower_bound(state)) continue;  // a shorter way here was found since
        if (s == start_ptr ? space.start_counts() && space.solved(start) : space.solved(state)) return s;
        ++r.states;
        const int depth = here.depth + 1;
        for (int m = 0; m < moves; ++m) {
            std::optional<std::string> next = space.apply(state, m);
            if (!next) continue;
            const int bound = space.lower_bound(*next);
            auto [it, fresh] = reached.emplace(std::move(*next), Step{s, m, depth});
            if (!fresh) {
                if (it->second.depth <= depth) continue;
                it->second = Step{s, m, depth};
            } else {
                budget.add(it->first);
            }
            open.push({depth + bound, &it->first});
        }
        if (budget.over(reached, r)) return nullptr;
    }
    return nullptr;
}

}  // namespace

Result solve(const PuzzleSpace& space, std::size_t state_cap, std::size_t memory_cap) {
    const auto t0 = std::chrono::steady_clock::now();
    Result r;
    const auto done = [&]() -> Result {
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return r;
    };
    if (std::string why = space.unsolvable_reason(); !why.empty()) {
        r.verdict = Verdict::unsolvable;
        r.reason = std::move(why);
        return done();
    }
    Reached reached;
    Budget budget{state_cap, memory_cap};
    const std::string* goal =
        space.has_lower_bound() ? best_first(space, budget, reached, r) : breadth_first(space, budget, reached, r);
    if (r.verdict == Verdict::undecided && !r.reason.empty()) return done();
    if (!goal) {
        r.verdict = Verdict::unsolvable;
        r.reason = space.exhausted_reason();
        return done();
    }
    r.moves = path_to(reached, goal);
    r.verdict = Verdict::solvable;
    return done();
}

}  // namespace solve
