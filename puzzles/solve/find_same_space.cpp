// Find same as a state space: a state marks the cards matched, one byte
// each. It is solvable once its pairs exist and match; the search only
// confirms it.
#include <map>

#include "platform/scene/node.h"
#include "puzzles/find_same.h"
#include "puzzles/pieces.h"
#include "puzzles/solve/puzzle_space.h"
#include "room/property.h"

namespace solve {

namespace {

// ---- FindSame: turning two cards of one picture keeps both face up.
class FindSameSpace : public PuzzleSpace {
public:
    explicit FindSameSpace(const FindSame& puzzle) {
        for (int i = 1; i <= FindSame::total_objects; ++i) {
            const lk::Node* c = pieces::numbered(puzzle.node(), "b", i);
            cards_[static_cast<std::size_t>(i)] = c;
            // A card without a bag gets a fresh one when the puzzle starts.
            const Property* p = c ? c->get<Property>() : nullptr;
            bags_[static_cast<std::size_t>(i)] = p ? p : &fresh_;
        }
        for (int a = 1; a <= FindSame::total_objects; ++a)
            for (int b = a + 1; b <= FindSame::total_objects; ++b)
                if (cards_[static_cast<std::size_t>(a)] && cards_[static_cast<std::size_t>(b)] &&
                    FindSame::pair(*bags_[static_cast<std::size_t>(a)], *bags_[static_cast<std::size_t>(b)]))
                    pairs_.push_back({a, b});
    }

    std::string start() const override {
        std::string s;
        for (int i = 1; i <= FindSame::total_objects; ++i)
            s += bags_[static_cast<std::size_t>(i)]->pro != 0 ? '1' : '0';
        return s;
    }

    bool solved(const std::string& state) const override { return state.find('0') == std::string::npos; }

    int move_count() const override { return static_cast<int>(pairs_.size()); }

    std::optional<std::string> apply(const std::string& state, int m) const override {
        const auto [a, b] = pairs_[static_cast<std::size_t>(m)];
        // A matched card takes no press. Pairs found in any order end alike:
        // the search takes them first card first.
        if (state[static_cast<std::size_t>(a - 1)] == '1' || state[static_cast<std::size_t>(b - 1)] == '1')
            return std::nullopt;
        if (state.find('0') != static_cast<std::size_t>(a - 1)) return std::nullopt;
        std::string next = state;
        next[static_cast<std::size_t>(a - 1)] = '1';
        next[static_cast<std::size_t>(b - 1)] = '1';
        return next;
    }

    Move move(int m) const override {
        const lk::Node& a = *cards_[static_cast<std::size_t>(pairs_[static_cast<std::size_t>(m)].first)];
        const lk::Node& b = *cards_[static_cast<std::size_t>(pairs_[static_cast<std::size_t>(m)].second)];
        // The two cards are compared 1 s after the second is turned.
        return {"turn " + a.name() + " and " + b.name(), {scene_path(a), scene_path(b)}, 0.2, 1.3};
    }

    std::string unsolvable_reason() const override {
        std::string missing;
        for (int i = 1; i <= FindSame::total_objects; ++i)
            if (!cards_[static_cast<std::size_t>(i)]) missing += (missing.empty() ? "b" : ", b") + std::to_string(i);
        if (!missing.empty()) return "the puzzle has no card " + missing;
        // Cards of one picture pair off two by two.
        std::map<int, std::vector<int>> by_picture;
        for (int i = 1; i <= FindSame::total_objects; ++i)
            if (bags_[static_cast<std::size_t>(i)]->pro == 0)
                by_picture[bags_[static_cast<std::size_t>(i)]->pos].push_back(i);
        for (const auto& [picture, cards] : by_picture)
            if (cards.size() % 2 != 0)
                return "card b" + std::to_string(cards.back()) + " (picture pos " + std::to_string(picture) +
                       ") has no partner: " + std::to_string(cards.size()) + " card" + (cards.size() == 1 ? "" : "s") +
                       " show that picture";
        return {};
    }

    std::string exhausted_reason() const override { return "the cards cannot all be paired"; }

private:
    std::array<const lk::Node*, FindSame::total_objects + 1> cards_{};
    std::array<const Property*, FindSame::total_objects + 1> bags_{};
    Property fresh_;
    std::vector<std::pair<int, int>> pairs_;
};

std::unique_ptr<PuzzleSpace> find_same_space(const FindSame& puzzle, std::string& /*error*/) {
    return std::make_unique<FindSameSpace>(puzzle);
}

const SpaceOf<FindSame> registered(find_same_space);

}  // namespace

}  // namespace solve
