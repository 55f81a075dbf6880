// Scene pieces for the puzzle-kind tests: named nodes with a sprite of a
// given size (its collider follows from it), a puzzle node in world units,
// and the test base with the usual taps and reads.
#pragma once

#include <string>

#include "platform/draw/sprite.h"
#include "room/property.h"
#include "tests/puzzles/puzzle_fixture.h"

namespace puzzle_test {

inline std::string num(float v) { return std::to_string(v); }

// A node at (x, y) with a `size` x `size` sprite at sorting order 1, more
// components and children given as JSON.
inline std::string thing(const std::string& name, float x, float y, float size = 0.8f,
                         const std::string& more_components = "", const std::string& children = "") {
    std::string s = R"({"name": ")" + name + R"(", "position": [)" + num(x) + ", " + num(y) +
                    R"(, 0], "components": [{"type": "Sprite", "size": [)" + num(size) + ", " + num(size) +
                    R"(], "sorting_order": 1})";
    if (!more_components.empty()) s += ", " + more_components;
    s += "]";
    if (!children.empty()) s += R"(, "children": [)" + children + "]";
    return s + "}";
}

inline std::string bag(const std::string& fields) { return R"({"type": "Property", )" + fields + "}"; }

// A puzzle node "p" in world units carrying `component` (JSON) over `children`.
inline std::string puzzle_node(const std::string& component, const std::string& children) {
    return R"({"name": "p", "scale": [100, 100, 1], "components": [)" + component + R"(], "children": [)" + children +
           "]}";
}

class KindTest : public PuzzleTest {
protected:
    static std::string at(const std::string& name) { return "zoom_container/zoom3/p/" + name; }
    lk::Node* piece_node(const std::string& name) { return find(at(name)); }
    Property& bag_of(const std::string& name) { return *piece_node(name)->get<Property>(); }
    void tap_piece(const std::string& name) { tap(at(name)); }
    template <class T>
    T& kind() {
        return *find("zoom_container/zoom3/p")->get<T>();
    }
    // Starts play with view 3 holding `puzzle`, the clue seen or not, and opens it.
    void open_puzzle(const std::string& puzzle, bool clue_seen = true,
                     lk::PlatformKind platform = lk::PlatformKind::desktop) {
        play({puzzle}, platform);
        Global::seen_arr[3] = clue_seen;
        open_view(3);
        // The hotspot's tap closed the global gate for a moment.
        runner->advance(0.25);
    }
};

}  // namespace puzzle_test
