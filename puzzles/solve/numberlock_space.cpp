// The number lock as a state space, on NumberLock's own press and check rules.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/base/math.h"
#include "platform/scene/node.h"
#include "puzzles/numberlock.h"
#include "puzzles/solve/puzzle_space.h"
#include "room/property.h"

namespace solve {

namespace {

// Models the lock as text states that a search can walk through. The constructor turns the lock's
// child nodes into buttons, and a move number is an index into that list. A press decodes the
// state text, runs the matching NumberLock rule and writes the text again, so two routes to one
// arrangement give equal strings. The solved test then compares that text with the answer, except
// for a sequence lock, whose state is only a length. The answer is split at its commas both to vet
// it before a search and to bound press counts during one.
std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ',')) out.push_back(part);
    return out;
}

// Keeps a reference to the lock and pointers to its nodes, so both must outlive the space. Outside
// sequence locks a state is the comma-separated values, followed on a dial lock by one "|angle"
// for each button.
class NumberLockSpace : public PuzzleSpace {
public:
    explicit NumberLockSpace(const NumberLock& lock) : lock_(lock), kind_(lock.kind()) {
        const lk::Node& node = lock.node();
        // Children before first_ are not buttons. Values are kept for positions first_ up to, but
        // not including, end_, while buttons_ also takes the children past end_. Button m is
        // therefore child first_ + m.
        first_ = lock.first_button();
        end_ = std::min<int>(static_cast<int>(node.child_count()), NumberLock::kPositions);
        for (int i = first_; i < static_cast<int>(node.child_count()); ++i) {
            const lk::Node& b = *node.child(static_cast<std::size_t>(i));
            Button button{&b, i, static_cast<int>(b.child_count()), 0, 0};
            if (const Property* bag = b.get<Property>()) button.pos_limit = bag->pos;
            // Whole degrees let the angle pass through the state text and back unchanged.
            button.start_angle = lk::round_half_even(lk::normalize_degrees(b.local_rotation().z));
            buttons_.push_back(button);
        }
    }

    std::string start() const override {
        // A sequence's state is how much of the answer is pressed: a press
        // off the answer puts the lock back to its start, so the pressed
        // text is always the answer's first characters.
        if (kind_ == NumberLock::Kind::sequence) return "0";
        // Values start at 0 even where a dial stands turned, which is why the angles are stored
        // apart: a dial standing at 90 starts with value 0 and angle 90.
        std::array<int, NumberLock::kPositions> values{};
        std::string s = NumberLock::values_text(values, first_, end_);
        if (kind_ == NumberLock::Kind::dial)
            for (const Button& b : buttons_) s += "|" + std::to_string(b.start_angle);
        return s;
    }

    bool solved(const std::string& state) const override {
        // The state counts characters, not presses: the answer "1,2," is complete at "4", after
        // passing "2".
        if (kind_ == NumberLock::Kind::sequence) return state == std::to_string(lock_.answer.size());
        // The angles behind the first bar play no part in the match. Without a bar, find gives
        // npos and the whole state is compared.
        return state.substr(0, state.find('|')) == lock_.answer;
    }

    int move_count() const override { return static_cast<int>(buttons_.size()); }

    Move move(int m) const override {
        const lk::Node& b = *buttons_[static_cast<std::size_t>(m)].node;
        return {"press " + b.name(), {scene_path(b)}};
    }

    std::optional<std::string> apply(const std::string& state, int m) const override {
        const Button& b = buttons_[static_cast<std::size_t>(m)];
        if (kind_ == NumberLock::Kind::sequence) {
            const std::size_t done = std::stoul(state);
            const std::string entry = NumberLock::sequence_entry(b.node->name()) + ",";
            // The pressed text is the answer's first `done` characters, so
            // it stays on track (NumberLock::sequence_on_track) exactly when
            // the answer goes on with this entry.
            const bool on_track =
                done + entry.size() <= lock_.answer.size() && lock_.answer.compare(done, entry.size(), entry) == 0;
            // With the answer "1,2," and 2 characters done, entry "2" leads to 4 and entry "1"
            // back to 0. The wrong entry is dropped, not taken as a new first one. Only a wrong
            // press at 0 leaves the state as it was.
            const std::size_t next = on_track ? done + entry.size() : 0;
            if (next == done) return std::nullopt;
            return std::to_string(next);
        }
        std::array<int, NumberLock::kPositions> values{};
        std::vector<int> angles;
        if (!decode(state, values, angles)) return std::nullopt;
        switch (kind_) {
            case NumberLock::Kind::press_count: {
                // The position comes from the button's name, not from its place among the
                // siblings, so it has to be checked against the range before it indexes values.
                const std::optional<int> i = NumberLock::count_position(b.node->name(), lock_.background_available);
                if (!i || *i < first_ || *i >= end_) return std::nullopt;  // counts where the check never looks
                ++values[static_cast<std::size_t>(*i)];
                // Counts only grow: one past the answer's can never match again.
                if (const std::optional<int> want = answer_value(*i);
                    want && values[static_cast<std::size_t>(*i)] > *want)
                    return std::nullopt;
                break;
            }
            case NumberLock::Kind::dial: {
                // Angles go by move number but values by sibling index: with first_ at 1, move 0
                // turns angles[0] and sets values[1]. A dial beyond the valid positions still
                // turns, without a value to show for it.
                const std::size_t k = static_cast<std::size_t>(m);
                const int a = NumberLock::dial_after_press(static_cast<float>(angles[k]), lock_.rot_angle, b.pos_limit);
                angles[k] = a;
                if (NumberLock::valid_position(b.index)) values[static_cast<std::size_t>(b.index)] = a;
                break;
            }
            case NumberLock::Kind::wheel: {
                // A wheel without child nodes has no faces, so it is turned away before
                // wheel_after_press is given a count of 0.
                if (b.faces == 0 || !NumberLock::valid_position(b.index)) return std::nullopt;
                int& f = values[static_cast<std::size_t>(b.index)];
                f = NumberLock::wheel_after_press(f, b.faces);
                break;
            }
            case NumberLock::Kind::sequence: break;
        }
        // The order must mirror decode: values first, then the angles in button order.
        std::string next = NumberLock::values_text(values, first_, end_);
        for (int a : angles) next += "|" + std::to_string(a);
        if (next == state) return std::nullopt;
        return next;
    }

    std::string unsolvable_reason() const override {
        // The empty test has to come first, since back() needs at least one character.
        const std::string& answer = lock_.answer;
        if (answer.empty()) return "the answer is empty";
        if (answer.back() != ',')
            return "the answer '" + answer + "' does not end with ',' as the lock's state text does";
        const std::vector<std::string> parts = split_commas(answer);
        if (kind_ == NumberLock::Kind::sequence) {
            for (const std::string& p : parts) {
                const bool found = std::any_of(buttons_.begin(), buttons_.end(), [&](const Button& b) {
                    return NumberLock::sequence_entry(b.node->name()) == p;
                });
                if (!found) return "the answer names button '" + p + "', which no button of the lock adds";
            }
            return {};
        }
        // The count must match before the loop below, which pairs part j with buttons_[j]. With
        // first_ at 1 and end_ at 5, four values are expected.
        const int positions = end_ - first_;
        if (static_cast<int>(parts.size()) != positions)
            return "the answer has " + std::to_string(parts.size()) + " values for the lock's " +
                   std::to_string(positions) + " positions";
        for (std::size_t j = 0; j < parts.size(); ++j) {
            const std::optional<int> v = number(parts[j]);
            if (!v) return "the answer's value '" + parts[j] + "' is not a number";
            if (kind_ == NumberLock::Kind::wheel) {
                const Button& b = buttons_[j];
                // Faces are numbered from 0, so a wheel of 10 faces takes 0 to 9.
                if (*v < 0 || *v >= b.faces)
                    return "the answer's value " + parts[j] + " is outside wheel " + b.node->name() + "'s " +
                           std::to_string(b.faces) + " faces (0 to " + std::to_string(b.faces - 1) + ")";
            }
        }
        if (kind_ == NumberLock::Kind::press_count) {
            for (int i = first_; i < end_; ++i) {
                // Counts start at 0, so a position whose answer is 0 needs no button.
                if (answer_value(i).value_or(0) == 0) continue;
                const bool counted = std::any_of(buttons_.begin(), buttons_.end(), [&](const Button& b) {
                    return NumberLock::count_position(b.node->name(), lock_.background_available) == i;
                });
                if (!counted) return "no button counts at position " + std::to_string(i) + ", which the answer needs";
            }
        }
        return {};
    }

    std::string exhausted_reason() const override {
        // A press changes one dial and no other, so the dials cannot block each other: when the
        // search runs dry, some dial's own value is out of reach.
        if (kind_ == NumberLock::Kind::dial) return "a dial never shows the angle the answer asks of it";
        return "no sequence of presses reaches the answer";
    }

private:
    // The node is borrowed from the scene. Wheels use faces; dials use pos_limit, which stays 0
    // without a Property, and start_angle.
    struct Button {
        const lk::Node* node;
        int index;  // sibling index: the position of dials and wheels
        int faces;
        int pos_limit;
        int start_angle;
    };

    static std::optional<int> number(const std::string& text) {
        // Nine digits at most keep stoi within int. A sign or a space gives nothing.
        if (text.empty() || text.size() > 9 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return std::stoi(text);
    }
    // Takes a sibling index, not an index into the answer: with first_ at 1 and the answer "3,5,",
    // position 2 gives 5 and position 3 nothing.
    std::optional<int> answer_value(int position) const {
        const std::vector<std::string> parts = split_commas(lock_.answer);
        const int j = position - first_;
        if (j < 0 || j >= static_cast<int>(parts.size())) return std::nullopt;
        return number(parts[static_cast<std::size_t>(j)]);
    }
    // Reads "0,90,|0|90" with first_ at 1 as values[1] = 0, values[2] = 90 and angles 0 and 90.
    // Values not named in the text keep what the caller put there and angles are appended, so pass
    // zeroed values and an empty list.
    bool decode(const std::string& state, std::array<int, NumberLock::kPositions>& values,
                std::vector<int>& angles) const {
        const std::size_t bar = state.find('|');
        const std::vector<std::string> parts = split_commas(state.substr(0, bar));
        for (std::size_t j = 0; j < parts.size(); ++j) {
            const int i = first_ + static_cast<int>(j);
            if (!NumberLock::valid_position(i)) return false;
            values[static_cast<std::size_t>(i)] = std::stoi(parts[j]);
        }
        if (bar != std::string::npos) {
            std::istringstream in(state.substr(bar + 1));
            std::string a;
            while (std::getline(in, a, '|')) angles.push_back(std::stoi(a));
        }
        return true;
    }

    const NumberLock& lock_;
    NumberLock::Kind kind_;
    int first_ = 0;
    int end_ = 0;
    std::vector<Button> buttons_;
};

std::unique_ptr<PuzzleSpace> numberlock_space(const NumberLock& lock, std::string& error) {
    // Past this test the space has at least one button, and so at least one move.
    if (lock.node().child_count() <= static_cast<std::size_t>(lock.first_button())) {
        error = "the lock has no buttons";
        return nullptr;
    }
    return std::make_unique<NumberLockSpace>(lock);
}

const SpaceOf<NumberLock> registered(numberlock_space);

}  // namespace

}  // namespace solve
