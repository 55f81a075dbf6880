// The rotate colour disc and the rotation dial as state spaces, on
// Rotate_Colour's and rot_puzzle's own press rules.
#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

#include "app/solve/spaces.h"
#include "platform/base/math.h"
#include "platform/input/button.h"
#include "platform/scene/node.h"
#include "puzzles/pieces.h"
#include "puzzles/rot_puzzle.h"
#include "puzzles/rotate_colour.h"
#include "room/property.h"

namespace solve {

namespace {

// Visits n first, then each child's subtree in child order. The callers depend on that order: it
// numbers the disc's buttons and decides which control is found first.
void each_node(const lk::Node& n, const std::function<void(const lk::Node&)>& fn) {
    fn(n);
    for (const auto& c : n.children()) each_node(*c, fn);
}

// The close-up view a puzzle sits in (its nearest "zoom" + n ancestor), or
// the scene root: where the controls of the puzzle are looked for.
const lk::Node& view_node(const lk::Node& n) {
    // Trails p up the tree, so it holds the root once the loop runs out. "zoom12" ends the walk,
    // while "zoom" and "zoomIn" do not; n itself may be the match.
    const lk::Node* top = &n;
    for (const lk::Node* p = &n; p; p = p->parent()) {
        top = p;
        if (p->name().rfind("zoom", 0) == 0 && p->name().size() > 4 &&
            p->name().find_first_not_of("0123456789", 4) == std::string::npos)
            return *p;
    }
    return *top;
}

// ---- the rotate colour disc: a state is the disc's position and which of
// the six indicators are lit.
class RotateColourSpace : public PuzzleSpace {
public:
    // Keeps pointers into the scene and a reference to the puzzle, so both must outlive the space.
    // Indicators are stored from index 1, which makes indicator k line up with character k of a
    // state; slot 0 stays null.
    explicit RotateColourSpace(const Rotate_Colour& puzzle) : puzzle_(puzzle) {
        for (int k = 1; k <= Rotate_Colour::kIndicators; ++k)
            indicators_[static_cast<std::size_t>(k)] = pieces::numbered(puzzle.node(), "ans", k);
        // The press test takes a node with a bag whose id is "button"; the
        // press handler then wants "btn" in its name.
        each_node(view_node(puzzle.node()), [&](const lk::Node& n) {
            const Property* p = n.get<Property>();
            // The place in buttons_ is the move number that apply() and move() take, and the bag's
            // val is how far that button steps the disc.
            if (p && p->id == "button" && n.name().find("btn") != std::string::npos) buttons_.push_back({&n, p->val});
        });
    }

    std::string start() const override {
        // Character 0 is the position as a raw byte, not a digit; the flags follow. Position 5
        // with the first two indicators lit is the byte 5 and then "110000".
        std::string s(1, static_cast<char>(puzzle_.rot_val));
        for (int k = 1; k <= Rotate_Colour::kIndicators; ++k) {
            const lk::Node* ans = indicators_[static_cast<std::size_t>(k)];
            s += ans && ans->active_self() ? '1' : '0';
        }
        return s;
    }

    bool solved(const std::string& state) const override {
        // Counting starts after the position byte, which is no flag and could happen to equal '1'.
        return std::count(state.begin() + 1, state.end(), '1') == Rotate_Colour::kIndicators;
    }

    int move_count() const override { return static_cast<int>(buttons_.size()); }

    // One press, checked before the next: the walkthrough waits for each check.
    std::optional<std::string> apply(const std::string& state, int m) const override {
        // An empty index means the press is not taken from this position, so there is no move.
        const std::optional<int> index = puzzle_.index_after(state[0], buttons_[static_cast<std::size_t>(m)].step);
        if (!index) return std::nullopt;
        const int rot_val = Rotate_Colour::position_of(*index);
        std::string next = state;
        next[0] = static_cast<char>(rot_val);
        for (int k = 1; k <= Rotate_Colour::kIndicators; ++k) {
            if (!indicators_[static_cast<std::size_t>(k)]) continue;
            // Reads next rather than state, so an indicator lit earlier in this same loop already
            // counts as the lit predecessor of the following one. The first indicator has no
            // predecessor and gets false.
            const bool before =
                k > 1 && indicators_[static_cast<std::size_t>(k - 1)] && next[static_cast<std::size_t>(k - 1)] == '1';
            // Flags are only ever set here, so a press never puts an indicator out.
            if (puzzle_.lights(k, rot_val, before)) next[static_cast<std::size_t>(k)] = '1';
        }
        // A press that leaves position and lights as they were would lead back to the same state,
        // so it is not offered as a move.
        if (next == state) return std::nullopt;
        return next;
    }

    Move move(int m) const override {
        const lk::Node& b = *buttons_[static_cast<std::size_t>(m)].node;
        // Each press is checked 0.5 s later, at the position the disc has then.
        return {"press " + b.name(), {scene_path(b)}, 0.1, 0.7};
    }

    // Reports the first missing piece, or an empty string. Empty only means the parts exist;
    // whether the steps reach a solution is left to the search.
    std::string unsolvable_reason() const override {
        if (!puzzle_.rot_mc) return "the puzzle has no disc (rot_mc)";
        for (int k = 1; k <= Rotate_Colour::kIndicators; ++k)
            if (!indicators_[static_cast<std::size_t>(k)]) return "the puzzle has no indicator ans" + std::to_string(k);
        if (buttons_.empty()) return "the view has no button (a node named btn... with a bag whose id is \"button\")";
        return {};
    }

    std::string exhausted_reason() const override {
        // These positions are literal text, so a change to the rule in Rotate_Colour::lights has
        // to be repeated here by hand.
        return "the buttons' steps never bring the disc to the positions 2, 5, 6, 0, 8 and 10 in turn";
    }

private:
    struct Button {
        const lk::Node* node;
        int step;
    };
    const Rotate_Colour& puzzle_;
    std::array<const lk::Node*, Rotate_Colour::kIndicators + 1> indicators_{};
    std::vector<Button> buttons_;
};

// ---- the rotation dial: a state is the dial's angle, the value it holds,
// its turning direction and the values entered so far.
class RotPuzzleSpace : public PuzzleSpace {
public:
    explicit RotPuzzleSpace(const rot_puzzle& puzzle) : puzzle_(puzzle) {
        each_node(view_node(puzzle.node()), [&](const lk::Node& n) {
            const auto* button = n.get<lk::Button>();
            if (!button) return;
            for (const lk::MethodCall& call : button->on_click) {
                // The view may hold controls of other objects, so a call counts only when it
                // targets this puzzle's node and its rot_puzzle component. Turn and ok are
                // recorded separately, each from the first control found.
                if (call.target.get() != &puzzle.node() || call.component != "rot_puzzle") continue;
                if (call.method == "rot_fun" && !turn_) turn_ = &n;
                if (call.method == "ok_fun" && !ok_) ok_ = &n;
            }
        });
        if (const lk::Node* dial = puzzle.round_mc.get()) {
            // Whole degrees let equal settings compare as equal strings. The value comes from the
            // dial's bag, not from the angle, so the two may disagree until the first turn.
            start_.angle = lk::round_half_even(lk::normalize_degrees(dial->local_rotation().z));
            if (const Property* p = dial->get<Property>()) start_.value = p->val;
        }
        start_.clockwise = puzzle.clock_rot;
        // Values already entered are kept, so the search continues from a half-finished entry.
        start_.entered = puzzle.clk_str;
    }

    std::string start() const override { return encode(start_); }

    // Solved is a flag that the ok move stores in the state; it is not worked out again from the
    // entry.
    bool solved(const std::string& state) const override { return decode(state).solved; }

    // Move 0 turns the dial, move 1 confirms its value.
    int move_count() const override { return 2; }

    std::optional<std::string> apply(const std::string& state, int m) const override {
        Dial d = decode(state);
        if (d.solved) return std::nullopt;
        if (m == 0) {
            // The value keeps the result of turned() as it is, while the angle is that result
            // normalised and rounded. The next turn starts from the angle.
            d.value = rot_puzzle::turned(static_cast<float>(d.angle), puzzle_.rot_angle, d.clockwise);
            d.angle = lk::round_half_even(lk::normalize_degrees(static_cast<float>(d.value)));
        } else {
            // The comma closes each value, so "3," cannot pass for the beginning of "30,".
            d.entered += std::to_string(d.value) + ",";
            if (rot_puzzle::entry_on_track(d.entered, puzzle_.answer)) {
                // An entry on track is complete once it is as long as the answer. For "30,60,",
                // the entry "30," has 3 of 6 characters and goes on; "30,60," has 6 and solves it.
                d.solved = d.entered.size() >= puzzle_.answer.size();
            } else {
                // A wrong value starts the entry over, the dial back at 0.
                d = Dial{};
            }
        }
        std::string next = encode(d);
        // A wrong value confirmed on an already reset dial gives the same state again, which is no
        // move.
        if (next == state) return std::nullopt;
        return next;
    }

    Move move(int m) const override {
        // Dereferences the control, so this may be called only when unsolvable_reason() found
        // both.
        const lk::Node& n = *(m == 0 ? turn_ : ok_);
        return {m == 0 ? "turn" : "ok", {scene_path(n)}, 0.1, rot_puzzle::kTurnTime + 0.1};
    }

    std::string unsolvable_reason() const override {
        if (!puzzle_.round_mc) return "the puzzle has no dial (round_mc)";
        if (!turn_) return "no control of the view calls rot_puzzle.rot_fun on " + puzzle_.node().name();
        if (!ok_) return "no control of the view calls rot_puzzle.ok_fun on " + puzzle_.node().name();
        const std::string& answer = puzzle_.answer;
        if (answer.empty()) return "the answer is empty";
        if (answer.back() != ',') return "the answer '" + answer + "' does not end with ',' as the entered values do";
        // The values the dial shows, turning from where it starts and from 0.
        std::set<int> shown;
        // Both starts matter because a wrong entry puts the dial back to Dial{}, from which other
        // values may be reachable.
        for (Dial d : {start_, Dial{}}) {
            std::set<std::pair<int, bool>> seen;
            // Stops at the first repeated angle and direction. If turns lead from 0 to 120, 240
            // and 0 again, three values are collected before the loop ends.
            while (seen.insert({d.angle, d.clockwise}).second) {
                d.value = rot_puzzle::turned(static_cast<float>(d.angle), puzzle_.rot_angle, d.clockwise);
                d.angle = lk::round_half_even(lk::normalize_degrees(static_cast<float>(d.value)));
                shown.insert(d.value);
            }
        }
        std::istringstream in(answer);
        std::string part;
        while (std::getline(in, part, ',')) {
            const bool number =
                !part.empty() && part.find_first_not_of("-0123456789") == std::string::npos && part.size() < 10;
            // The test on number comes first, so an empty part, as in "30,,60,", is reported
            // without reaching stoi. Fewer than ten characters also keeps the value within int.
            // The closing comma yields no extra empty part.
            if (!number || !shown.count(std::stoi(part))) {
                std::string list;
                for (int v : shown) list += (list.empty() ? "" : ", ") + std::to_string(v);
                return "the answer asks for " + part + ", which the dial never shows (it shows " + list + ")";
            }
        }
        return {};
    }

    std::string exhausted_reason() const override { return "no series of turns and confirmations enters the answer"; }

private:
    // The defaults are also the state after a wrong entry, so changing one changes what apply()
    // resets to.
    struct Dial {
        int angle = 0;
        int value = 0;
        bool clockwise = false;
        std::string entered;
        bool solved = false;
    };
    static std::string encode(const Dial& d) {
        // Angle 90, value 90, clockwise, unsolved, with "30," entered becomes "90|90|10|30,". The
        // entry goes last so that decode() can take everything after the third bar.
        return std::to_string(d.angle) + "|" + std::to_string(d.value) + "|" + (d.clockwise ? "1" : "0") +
               (d.solved ? "1" : "0") + "|" + d.entered;
    }
    static Dial decode(const std::string& s) {
        Dial d;
        const std::size_t a = s.find('|');
        const std::size_t b = s.find('|', a + 1);
        const std::size_t c = s.find('|', b + 1);
        d.angle = std::stoi(s.substr(0, a));
        d.value = std::stoi(s.substr(a + 1, b - a - 1));
        // The two flags are one character each with no bar between them, so they sit at fixed
        // offsets after the second bar.
        d.clockwise = s[b + 1] == '1';
        d.solved = s[b + 2] == '1';
        d.entered = s.substr(c + 1);
        return d;
    }

    const rot_puzzle& puzzle_;
    const lk::Node* turn_ = nullptr;
    const lk::Node* ok_ = nullptr;
    Dial start_;
};

}  // namespace

// Returns null with error set when the component is of another type. The space refers to the
// component without owning it, so it must not outlive it.
std::unique_ptr<PuzzleSpace> rotate_colour_space(lk::Component& component, std::string& error) {
    const auto* puzzle = dynamic_cast<const Rotate_Colour*>(&component);
    if (!puzzle) {
        error = "not a Rotate_Colour";
        return nullptr;
    }
    return std::make_unique<RotateColourSpace>(*puzzle);
}

std::unique_ptr<PuzzleSpace> rot_puzzle_space(lk::Component& component, std::string& error) {
    const auto* puzzle = dynamic_cast<const rot_puzzle*>(&component);
    if (!puzzle) {
        error = "not a rot_puzzle";
        return nullptr;
    }
    // A dial with missing parts still gets a space; unsolvable_reason() then says what is missing.
    return std::make_unique<RotPuzzleSpace>(*puzzle);
}

}  // namespace solve
