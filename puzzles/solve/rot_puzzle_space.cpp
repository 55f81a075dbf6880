// The rotation dial as a state space, on rot_puzzle's own press rules.
#include <algorithm>
#include <set>
#include <sstream>

#include "platform/base/math.h"
#include "platform/input/button.h"
#include "platform/scene/node.h"
#include "puzzles/rot_puzzle.h"
#include "puzzles/solve/puzzle_space.h"
#include "puzzles/solve/space_parts.h"
#include "room/property.h"

namespace solve {

namespace {

// ---- the rotation dial: a state is the dial's angle, the value it holds,
// its turning direction and the values entered so far.
class RotPuzzleSpace : public PuzzleSpace {
public:
    // Finds the two controls by what their clicks call on this puzzle's node, not by their names.
    // The first node visited wins for each method, and one that is not found stays null for
    // unsolvable_reason to report.
    explicit RotPuzzleSpace(const rot_puzzle& puzzle) : puzzle_(puzzle) {
        each_node(view_node(puzzle.node()), [&](const lk::Node& n) {
            const auto* button = n.get<lk::Button>();
            if (!button) return;
            for (const lk::MethodCall& call : button->on_click) {
                if (call.target.get() != &puzzle.node() || call.component != "rot_puzzle") continue;
                if (call.method == "rot_fun" && !turn_) turn_ = &n;
                if (call.method == "ok_fun" && !ok_) ok_ = &n;
            }
        });
        // Without a dial node the angle and value stay 0. The angle is rounded just as apply
        // rounds it, so a dial turned back to its start gives the same state text.
        if (const lk::Node* dial = puzzle.round_mc.get()) {
            start_.angle = lk::round_half_even(lk::normalize_degrees(dial->local_rotation().z));
            if (const Property* p = dial->get<Property>()) start_.value = p->val;
        }
        start_.clockwise = puzzle.clock_rot;
        start_.entered = puzzle.clk_str;
    }

    std::string start() const override { return encode(start_); }

    // The flag is set only by a confirming move, so a start whose entered text already equals the
    // answer is not yet solved.
    bool solved(const std::string& state) const override { return decode(state).solved; }

    int move_count() const override { return 2; }

    // Move 0 turns the dial and move 1 confirms its value. A wrong confirmation goes back to a
    // default Dial, not to start_, so the direction and the held value are reset too.
    std::optional<std::string> apply(const std::string& state, int m) const override {
        Dial d = decode(state);
        if (d.solved) return std::nullopt;
        if (m == 0) {
            d.value = rot_puzzle::turned(static_cast<float>(d.angle), puzzle_.rot_angle, d.clockwise);
            // Value and angle are kept apart because they can differ: a value of 360 is entered as
            // 360, while the angle goes on from 0.
            d.angle = lk::round_half_even(lk::normalize_degrees(static_cast<float>(d.value)));
        } else {
            d.entered += std::to_string(d.value) + ",";
            if (rot_puzzle::entry_on_track(d.entered, puzzle_.answer)) {
                // For the answer "90,180,", confirming 90 gives 3 of 7 characters and the entry
                // goes on; confirming 180 then gives all 7.
                d.solved = d.entered.size() >= puzzle_.answer.size();
            } else {
                // A wrong value starts the entry over, the dial back at 0.
                d = Dial{};
            }
        }
        std::string next = encode(d);
        if (next == state) return std::nullopt;
        return next;
    }

    Move move(int m) const override {
        // Dereferences a control that may be null, so call this only when unsolvable_reason has
        // returned empty.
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
        // Both starts are walked because a wrong confirmation leaves the dial at the default one.
        for (Dial d : {start_, Dial{}}) {
            std::set<std::pair<int, bool>> seen;
            // The next turn depends only on angle and direction, as the step is fixed, so a
            // repeated pair means the dial has come full circle. At 90 degrees a press that is
            // after four turns.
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
            // Parts that fail the character or length test never reach stoi; nine characters at
            // most fit an int.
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
    // The defaults double as the state after a wrong confirmation, so changing one changes that
    // reset.
    struct Dial {
        int angle = 0;
        int value = 0;
        bool clockwise = false;
        std::string entered;
        bool solved = false;
    };
    // A dial at angle 90 with value 90, clockwise, unsolved and with "90," entered becomes
    // "90|90|10|90,". Every field apply reads must be in here, or different states would merge.
    static std::string encode(const Dial& d) {
        return std::to_string(d.angle) + "|" + std::to_string(d.value) + "|" + (d.clockwise ? "1" : "0") +
               (d.solved ? "1" : "0") + "|" + d.entered;
    }
    // Expects text made by encode: the three bars are found without a check. The two flags stand
    // side by side after the second bar.
    static Dial decode(const std::string& s) {
        Dial d;
        const std::size_t a = s.find('|');
        const std::size_t b = s.find('|', a + 1);
        const std::size_t c = s.find('|', b + 1);
        d.angle = std::stoi(s.substr(0, a));
        d.value = std::stoi(s.substr(a + 1, b - a - 1));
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

// Leaves error alone and builds a space even for an incomplete puzzle; unsolvable_reason then
// tells what is absent.
std::unique_ptr<PuzzleSpace> rot_puzzle_space(const rot_puzzle& puzzle, std::string& /*error*/) {
    return std::make_unique<RotPuzzleSpace>(puzzle);
}

const SpaceOf<rot_puzzle> registered(rot_puzzle_space);

}  // namespace

}  // namespace solve
