#include <chrono>
#include <deque>
#include <unordered_map>
#include <utility>

#include "app/solve/puzzle_space.h"

namespace solve {

Result solve(const PuzzleSpace& space, std::size_t state_cap) {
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
    // Each reached state keeps the state it came from and the move taken.
    struct Step {
        const std::string* from;
        int move;
    };
    std::unordered_map<std::string, Step> reached;
    std::deque<const std::string*> frontier;
    const auto start = reached.emplace(space.start(), Step{nullptr, -1}).first;
    frontier.push_back(&start->first);
    const std::string* goal = space.solved(start->first) ? &start->first : nullptr;
    const int moves = space.move_count();
    while (!goal && !frontier.empty()) {
        const std::string* s = frontier.front();
        frontier.pop_front();
        ++r.states;
        for (int m = 0; m < moves && !goal; ++m) {
            std::optional<std::string> next = space.apply(*s, m);
            if (!next) continue;
            auto [it, fresh] = reached.emplace(std::move(*next), Step{s, m});
            if (!fresh) continue;
            if (space.solved(it->first)) goal = &it->first;
            else frontier.push_back(&it->first);
        }
        if (!goal && reached.size() > state_cap) {
            r.verdict = Verdict::undecided;
            r.reason = "not decided within " + std::to_string(state_cap) + " states";
            return done();
        }
    }
    if (!goal) {
        r.verdict = Verdict::unsolvable;
        r.reason = space.exhausted_reason();
        return done();
    }
    for (const std::string* s = goal;;) {
        const Step& step = reached.at(*s);
        if (!step.from) break;
        r.moves.push_back(step.move);
        s = step.from;
    }
    r.moves = std::vector<int>(r.moves.rbegin(), r.moves.rend());
    r.verdict = Verdict::solvable;
    return done();
}

}  // namespace solve
