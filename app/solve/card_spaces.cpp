// Find same and find the difference as state spaces: a state marks the
// cards matched or the differences marked, one byte each. Both are solvable
// once their pairs and spots exist and match; the search only confirms it.
#include <map>

#include "app/solve/spaces.h"
#include "platform/draw/sprite.h"
#include "platform/scene/node.h"
#include "puzzles/find_same.h"
#include "puzzles/find_the_difference.h"
#include "puzzles/pieces.h"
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

// ---- Find_The_Difference: a tap on spot a + i marks difference i.
class FindTheDifferenceSpace : public PuzzleSpace {
public:
    explicit FindTheDifferenceSpace(const Find_The_Difference& puzzle) : puzzle_(puzzle) {
        for (int i = 1; i <= puzzle.total_differences; ++i) spots_.push_back(pieces::numbered(puzzle.node(), "a", i));
    }

    std::string start() const override {
        std::string s;
        for (int i = 1; i <= puzzle_.total_differences; ++i) {
            const lk::FillImage* c = puzzle_.counted_circle(i);
            s += c && c->fill_amount() >= 1 ? '1' : '0';
        }
        return s;
    }

    bool solved(const std::string& state) const override { return state.find('0') == std::string::npos; }

    int move_count() const override { return static_cast<int>(spots_.size()); }

    std::optional<std::string> apply(const std::string& state, int m) const override {
        // Marks found in any order end alike: the search takes them in turn.
        // Once all are marked a tap still brings the check.
        const std::size_t first = state.find('0');
        if (first == std::string::npos) return m == 0 ? std::optional<std::string>(state) : std::nullopt;
        if (first != static_cast<std::size_t>(m)) return std::nullopt;
        std::string next = state;
        next[static_cast<std::size_t>(m)] = '1';
        return next;
    }

    Move move(int m) const override {
        const lk::Node& spot = *spots_[static_cast<std::size_t>(m)];
        // The circles draw in over 0.5 s and are counted 0.6 s after the tap.
        return {"tap " + spot.name(), {scene_path(spot)}, 0.1, Find_The_Difference::kCheckDelay + 0.2};
    }

    std::string unsolvable_reason() const override {
        if (puzzle_.total_differences < 1)
            return "total_differences is " + std::to_string(puzzle_.total_differences) + ": there is no spot to find";
        for (int i = 1; i <= puzzle_.total_differences; ++i) {
            const lk::Node* spot = spots_[static_cast<std::size_t>(i - 1)];
            if (!spot) return "difference " + std::to_string(i) + " has no spot a" + std::to_string(i);
            // The tap marks the difference its name numbers; the check counts the "a" circle.
            if (Find_The_Difference::difference_of(spot->name()) != std::to_string(i))
                return "spot " + spot->name() + " does not mark difference " + std::to_string(i);
            if (!puzzle_.counted_circle(i))
                return "difference " + std::to_string(i) + " has no circle a" + std::to_string(i) +
                       "/circle (a fill image) for the check to count";
        }
        return {};
    }

private:
    const Find_The_Difference& puzzle_;
    std::vector<const lk::Node*> spots_;
};

}  // namespace

std::unique_ptr<PuzzleSpace> find_same_space(lk::Component& component, std::string& error) {
    const auto* puzzle = dynamic_cast<const FindSame*>(&component);
    if (!puzzle) {
        error = "not a FindSame";
        return nullptr;
    }
    return std::make_unique<FindSameSpace>(*puzzle);
}

std::unique_ptr<PuzzleSpace> find_the_difference_space(lk::Component& component, std::string& error) {
    const auto* puzzle = dynamic_cast<const Find_The_Difference*>(&component);
    if (!puzzle) {
        error = "not a Find_The_Difference";
        return nullptr;
    }
    if (puzzle->total_differences > 64) {
        error = "more differences than the solver follows (64)";
        return nullptr;
    }
    return std::make_unique<FindTheDifferenceSpace>(*puzzle);
}

}  // namespace solve
