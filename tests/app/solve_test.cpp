// latchkey solve: puzzles proved solvable with their fewest moves, or named
// unsolvable with the reason, on small lock fixtures; and the command itself.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "app/game_registry.h"
#include "app/solve/solver.h"
#include "platform/base/assets.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/run_latchkey.h"
#include "tests/support/temp_path.h"

namespace {

// A lock node "lock" in view 5 with the given NumberLock fields and buttons.
std::string lock_scene(const std::string& fields, const std::string& buttons) {
    // Both arguments are spliced into raw JSON. The fields land inside the component object right
    // after the comma that follows its type, so they must start with a member and not with a
    // comma; the buttons become the node's child list, whose order the lock reads. The node zoom5
    // above the lock is what makes the puzzle belong to view 5.
    return R"({"nodes": {"name": "Canvas", "children": [{"name": "zoom_container", "children": [
        {"name": "zoom5", "children": [{"name": "lock", "components": [{"type": "NumberLock", )" +
           fields + R"(}], "children": [)" + buttons + R"(]}]}]}]}})";
}

// A button with `faces` children (digit wheels) or none.
std::string button(const std::string& name, int faces = 0, const std::string& extra = "") {
    // The face children are named from 0, so a wheel with 4 faces shows 0 to 3 and an answer of 4
    // or more is out of its range. With no faces the list stays empty and the node is a plain
    // button.
    std::string children;
    for (int f = 0; f < faces; ++f)
        children += std::string(f ? "," : "") + R"({"name": ")" + std::to_string(f) + R"("})";
    // The extra text goes in after the closed child list, so unlike the fields of lock_scene it
    // has to bring its own leading comma.
    return R"({"name": ")" + name + R"(", "children": [)" + children + "]" + extra + "}";
}

// Builds the scene, takes its one puzzle and searches it, and on request also gives the solution
// as text. The scene and the search space are locals that end with the call, so the walkthrough
// must be written out here; what leaves is the Result and plain strings.
solve::Result solve_scene(const std::string& scene, std::vector<std::string>* moves = nullptr) {
    // The tests that build scenes in this process register the components themselves, so each can
    // run alone or in any order. The registry is shared, so registration is repeated on one that
    // is already filled and has to bear that.
    register_all_components(lk::component_registry());
    lk::AssetStore assets(".");
    // The root stays in a local for the whole search, so the node tree outlives the puzzles found
    // in it.
    const auto root = lk::build_scene(scene, lk::component_registry(), assets);
    auto puzzles = solve::find_puzzles(*root);
    EXPECT_EQ(puzzles.size(), 1u);
    // A fatal gtest assertion cannot be used in a function that returns a value, so the failed
    // count above does not stop the run. This guard keeps the lines below from indexing an empty
    // list or following a null space. The setup error is not passed on; a caller sees just an
    // empty Result.
    if (puzzles.empty() || !puzzles[0].space) return {};
    EXPECT_EQ(puzzles[0].view, 5);
    // The cap of 100,000 states suits small fixtures. A test that needs another cap or a memory
    // bound calls solve::solve itself.
    solve::Result r = solve::solve(*puzzles[0].space, 100000);
    // The Result holds moves in the solver's own form; the space that made them turns them into
    // words such as "press b3".
    if (moves)
        for (const solve::Move& m : puzzles[0].space->walkthrough(r.moves)) moves->push_back(m.text);
    return r;
}

// A puzzle node "board" in view 5 with one component and the given children.
std::string board_scene(const std::string& component, const std::string& children) {
    // The component is passed as a complete JSON object with its braces, where lock_scene takes
    // bare fields. The path /zoom_container/zoom5/board that this nesting gives is written out in
    // the click targets of the dial fixtures, so renaming a node here breaks those buttons.
    return R"({"nodes": {"name": "Canvas", "children": [{"name": "zoom_container", "children": [
        {"name": "zoom5", "children": [{"name": "board", "components": [)" +
           component + R"(], "children": [)" + children + R"(]}]}]}]}})";
}

// Children "prefix1" ... "prefixN", each with `extra` members.
std::string numbered(const std::string& prefix, int n, const std::string& extra = "") {
    // Numbering starts at 1 because the boards look their pieces up by names such as b1 and a3.
    // The extra text follows the name directly and so needs its own leading comma.
    std::string out;
    for (int k = 1; k <= n; ++k)
        out += std::string(k > 1 ? "," : "") + R"({"name": ")" + prefix + std::to_string(k) + "\"" + extra + "}";
    return out;
}

std::string with_bag(const std::string& name, const std::string& bag, const std::string& more = "") {
    // The bag is a run of bare members, put after the type of a Property component, so it starts
    // without a comma.
    return R"({"name": ")" + name + R"(", "components": [{"type": "Property", )" + bag + "}]" + more + "}";
}

// The expected counts can be worked out by hand from the answers. Wheels start at 0 and go up one
// face a press, so 4, 0 and 7 take 4 + 0 + 7 = 11; press counts 2, 3 and 1 take 6; a dial at 270
// in steps of 45 takes 270 / 45 = 6.
TEST(Solve, LocksOfEveryKindWithTheirFewestMoves) {
    const std::string three_wheels = button("w1", 10) + "," + button("w2", 10) + "," + button("w3", 10);
    const struct Case {
        const char* what;
        std::string scene;
        // This is the exact minimum, not an upper limit: a search that finds a longer solution
        // fails, and so does one that claims a shorter one.
        std::size_t fewest;
    } cases[] = {
        {"digit wheels 4 0 7", lock_scene(R"("answer": "4,0,7,")", three_wheels), 11},
        {"a wheel wraps: face 9 of 10 is nine presses", lock_scene(R"("answer": "9,")", button("w1", 10)), 9},
        {"wheels after a background child",
         lock_scene(R"("answer": "1,2,", "background_available": true)",
                    button("plate") + "," + button("w1", 3) + "," + button("w2", 3)),
         3},
        {"sequence 3 1 2",
         lock_scene(R"("answer": "3,1,2,", "order_click": true)",
                    button("b1") + "," + button("b2") + "," + button("b3")),
         3},
        {"press counts 2 3 1",
         lock_scene(R"("answer": "2,3,1,", "click_count": true, "background_available": true)",
                    button("plate") + "," + button("b1") + "," + button("b2") + "," + button("b3")),
         6},
        {"dial 270 in steps of 45", lock_scene(R"("answer": "270,", "rot_angle": 45)", button("d1")), 6},
        // With a limit of 90 the dial snaps back after 90: 45, 90, 45, ... never 135.
        {"dial with a limit",
         lock_scene(R"("answer": "90,", "rot_angle": 45)",
                    button("d1", 0, R"(, "components": [{"type": "Property", "pos": 90}])")),
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scene is built anew for each case, so no lock starts from the state another one was
        // left in.
        const solve::Result r = solve_scene(c.scene);
        EXPECT_EQ(r.verdict, solve::Verdict::solvable) << r.reason;
        EXPECT_EQ(r.moves.size(), c.fewest);
    }
    // The count alone would not show a wrong order, since any three presses have the same length.
    // The texts show that a sequence answer lists button numbers in the order of pressing:
    // "3,1,2," starts with b3.
    std::vector<std::string> moves;
    solve_scene(lock_scene(R"("answer": "3,1,2,", "order_click": true)",
                           button("b1") + "," + button("b2") + "," + button("b3")),
                &moves);
    EXPECT_EQ(moves, (std::vector<std::string>{"press b3", "press b1", "press b2"}));
}

// These locks load without trouble but can never open, and the verdict must be unsolvable, with a
// reason, and not undecided. A dial in steps of 45 passes from 90 to 135 and so never shows 100;
// with a limit of 90 it turns back before 135.
TEST(Solve, UnsolvableLocksNameWhy) {
    const std::string wheels = button("w1", 4) + "," + button("w2", 4);
    const struct Case {
        const char* what;
        std::string scene;
        // This is a part of the reason that must occur in it, so the wording around it may change
        // without breaking the case. In the last case there are two children for two values, so it
        // is b5's name and not its place that leaves a value without a button.
        std::string reason;
    } cases[] = {
        {"no trailing comma", lock_scene(R"("answer": "1,2")", wheels), "does not end with ','"},
        {"a digit beyond the wheel's faces", lock_scene(R"("answer": "1,7,")", wheels), "outside wheel w2's 4 faces"},
        {"more digits than wheels", lock_scene(R"("answer": "1,2,3,")", wheels), "3 values for the lock's 2 positions"},
        {"a sequence naming a missing button",
         lock_scene(R"("answer": "1,4,", "order_click": true)", button("b1") + "," + button("b2")), "names button '4'"},
        {"a dial angle it never shows", lock_scene(R"("answer": "100,", "rot_angle": 45)", button("d1")),
         "never shows"},
        {"a dial past its limit",
         lock_scene(R"("answer": "135,", "rot_angle": 45)",
                    button("d1", 0, R"(, "components": [{"type": "Property", "pos": 90}])")),
         "never shows"},
        {"a count no button makes",
         lock_scene(R"("answer": "1,1,", "click_count": true)", button("b1") + "," + button("b5")),
         "no button counts at position 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const solve::Result r = solve_scene(c.scene);
        EXPECT_EQ(r.verdict, solve::Verdict::unsolvable);
        // The full reason is printed on failure, because a failed search for a part of it would
        // otherwise show just a position.
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    }
}

// Running out of states proves nothing about the puzzle, so the verdict must differ from
// unsolvable. This test calls the solver directly because solve_scene fixes its cap at 100,000.
TEST(Solve, AStateCapEndsTheSearchUndecided) {
    std::string wheels;
    // Six wheels of ten faces have a million settings, and the answer of six nines lies 6 x 9 = 54
    // presses from the start, far out of reach of 500 states.
    for (int i = 1; i <= 6; ++i) wheels += std::string(i > 1 ? "," : "") + button("w" + std::to_string(i), 10);
    register_all_components(lk::component_registry());
    lk::AssetStore assets(".");
    const auto root =
        lk::build_scene(lock_scene(R"("answer": "9,9,9,9,9,9,")", wheels), lk::component_registry(), assets);
    auto puzzles = solve::find_puzzles(*root);
    // The count is a fatal assertion because the next line takes the first puzzle.
    ASSERT_EQ(puzzles.size(), 1u);
    const solve::Result r = solve::solve(*puzzles[0].space, 500);
    EXPECT_EQ(r.verdict, solve::Verdict::undecided);
    EXPECT_NE(r.reason.find("not decided within 500 states"), std::string::npos);

    // The best-first search of a board with a lower bound keeps to the cap too:
    // eight pieces on a line of slots, reversed by neighbour swaps.
    const auto board = lk::build_scene(
        board_scene(
            R"({"type": "Swap_All_in_One", "path_arr": ["2", "1,3", "2,4", "3,5", "4,6", "5,7", "6,8", "7"], "answer": "8,7,6,5,4,3,2,1"})",
            numbered("b", 8)),
        lk::component_registry(), assets);
    auto boards = solve::find_puzzles(*board);
    ASSERT_EQ(boards.size(), 1u);
    // The lower bound is what makes this board run through the best-first search. If the space
    // stopped giving one, the cap test below would still pass while testing another path, so the
    // test stops here instead.
    ASSERT_TRUE(boards[0].space && boards[0].space->has_lower_bound());
    const solve::Result capped = solve::solve(*boards[0].space, 50);
    EXPECT_EQ(capped.verdict, solve::Verdict::undecided);
    EXPECT_NE(capped.reason.find("not decided within 50 states"), std::string::npos);
    // Reversing a line of eight takes 28 neighbour swaps (one per pair out of order).
    const solve::Result full = solve::solve(*boards[0].space, 2'000'000);
    // The space is the same one the capped search used, so that search must leave nothing in it
    // that changes this result. Eight pieces have 8! = 40,320 arrangements, well under the cap of
    // 2,000,000, so the cap cannot be what ends this run.
    EXPECT_EQ(full.verdict, solve::Verdict::solvable) << full.reason;
    EXPECT_EQ(full.moves.size(), 28u);
}

// A state's size grows with the lock, so states alone do not bound the
// search: a dial lock of 1,000 buttons holds a few KB a state and ends
// undecided at its memory bound, long before its state cap. A sequence
// lock's state is how far along the answer it is, however long the answer.
TEST(Solve, AMemoryBoundEndsTheSearchUndecidedAndSequencesStayCompact) {
    register_all_components(lk::component_registry());
    lk::AssetStore assets(".");
    std::string dials;
    // The answer reads far fewer positions than there are buttons; the surplus is there to make
    // each state large.
    for (int i = 1; i <= 1000; ++i) dials += std::string(i > 1 ? "," : "") + button("d" + std::to_string(i));
    std::string dial_answer;  // one angle for each position the lock reads
    // Each 90 needs two presses in steps of 45, so the 33 values put the solution 66 presses away,
    // too deep to be met by luck before memory runs out.
    for (int i = 0; i < 33; ++i) dial_answer += "90,";
    const auto dial_root = lk::build_scene(lock_scene(R"("answer": ")" + dial_answer + R"(", "rot_angle": 45)", dials),
                                           lk::component_registry(), assets);
    auto dial = solve::find_puzzles(*dial_root);
    ASSERT_EQ(dial.size(), 1u);
    // The setup error is shown here because a null space would otherwise fail without saying why
    // the lock could not be modelled.
    ASSERT_TRUE(dial[0].space) << dial[0].setup_error;
    // The third argument is the memory bound in bytes: 16 shifted left by 20 bits is 16,777,216,
    // which the reason reports as 16 MiB. The state cap is set high so that it cannot be the limit
    // that is hit first.
    const solve::Result bounded = solve::solve(*dial[0].space, 2'000'000, std::size_t{16} << 20);
    EXPECT_EQ(bounded.verdict, solve::Verdict::undecided) << bounded.reason;
    EXPECT_NE(bounded.reason.find("not decided within 16 MiB of memory"), std::string::npos) << bounded.reason;
    // This tells the two limits apart. At 20,000 states, 16 MiB would leave about 838 bytes a
    // state; with bigger states the search must stop earlier, a long way from its cap of
    // 2,000,000.
    EXPECT_LT(bounded.states, 20'000u);

    std::string answer;
    // The answer repeats 1, 1, 2. The doubled 1 matters to the step checks at the end of the test,
    // where a third b1 in a row is the wrong press.
    for (int i = 0; i < 20'000; ++i) answer += i % 3 == 2 ? "2," : "1,";
    const auto sequence_root = lk::build_scene(
        lock_scene(R"("answer": ")" + answer + R"(", "order_click": true)", button("b1") + "," + button("b2")),
        lk::component_registry(), assets);
    auto sequence = solve::find_puzzles(*sequence_root);
    ASSERT_EQ(sequence.size(), 1u);
    // The same 16 MiB must now be enough. Were each state to keep the presses made so far, 20,000
    // states of 10,000 presses on average would hold some 200 million of them and the bound would
    // end this search too.
    const solve::Result r = solve::solve(*sequence[0].space, 2'000'000, std::size_t{16} << 20);
    EXPECT_EQ(r.verdict, solve::Verdict::solvable) << r.reason;
    EXPECT_EQ(r.moves.size(), 20'000u);
    // A wrong press starts the sequence again: from "1,1," a press of b1 is off the answer.
    EXPECT_EQ(sequence[0].space->apply(sequence[0].space->apply("0", 0).value(), 0).value(), "4");
    // The state is the number of characters of the answer matched so far, not the number of
    // presses: "1,1," is four characters, hence "4" after two presses. Button index 0 is b1, while
    // the answer goes on with 2, so the press falls back to "0".
    EXPECT_EQ(sequence[0].space->apply("4", 0).value(), "0");
}

// A table of small boards, one or more for each kind it covers, whose shortest solutions are short
// enough to check by hand. On a line of slots the count is the number of pairs out of order: the
// target 3,2,1 has three, the target 2,3,1 has two. Where any two pieces may swap, 3,2,1 takes one
// move.
TEST(Solve, EveryKindFindsItsFewestMoves) {
    // Count grids: tiles b1 ... b9 at 3 x 3 places, numbered by `numbers`.
    const auto grid = [](const std::array<int, 9>& numbers) {
        // Places run row by row from the top left, with y pointing up: b1 is at (-1, 1), b5 at (0,
        // 0) and b9 at (1, -1). The middle row is therefore b4 to b6 and the middle column b2, b5
        // and b8.
        std::string out;
        for (int i = 0; i < 9; ++i)
            out += std::string(i ? "," : "") + R"({"name": "b)" + std::to_string(i + 1) + R"(", "position": [)" +
                   std::to_string(i % 3 - 1) + ", " + std::to_string(1 - i / 3) +
                   R"(], "components": [{"type": "Property", "pro": )" +
                   std::to_string(numbers[static_cast<std::size_t>(i)]) + "}]}";
        return out;
    };
    const std::string step1 = with_bag("btn1", R"("id": "button", "val": 1)");
    // The rotating disc needs all six indicators ans1 to ans6; a board with five is refused in the
    // test of unsolvable boards.
    const std::string indicators = numbered("ans", 6, R"(, "active": false)");
    // The moves of this dial are found through its buttons' click handlers, so the fixture wires
    // one button to the turn method and one to the confirm method. The target must spell the path
    // at which board_scene puts the board.
    const std::string dial_controls =
        R"({"name": "dial"}, {"name": "turn", "components": [{"type": "Button", "on_click": [{"target": "/zoom_container/zoom5/board", "component": "rot_puzzle", "method": "rot_fun"}]}]},
           {"name": "ok", "components": [{"type": "Button", "on_click": [{"target": "/zoom_container/zoom5/board", "component": "rot_puzzle", "method": "ok_fun"}]}]})";
    std::string cards;
    // The value (i - 1) % 5 gives ten cards five pairs: b1 and b6 both get 0, b5 and b10 both get
    // 4.
    for (int i = 1; i <= 10; ++i)
        cards += std::string(i > 1 ? "," : "") +
                 with_bag("b" + std::to_string(i), R"("pos": )" + std::to_string((i - 1) % 5));
    const struct Case {
        const char* what;
        std::string scene;
        // For the count grid of 1 to 9, the middle row 4 + 5 + 6 and the middle column 2 + 5 + 8
        // both make 15. Swapping the 5 in the centre with the 1 in a corner takes 4 from both sums
        // and gives 11 and 11, hence one move.
        std::size_t fewest;
    } cases[] = {
        // A line of three slots: reversing it takes three neighbour swaps.
        {"swap mode along a line",
         board_scene(R"({"type": "Swap_All_in_One", "path_arr": ["2", "1,3", "2"], "answer": "3,2,1"})",
                     numbered("b", 3)),
         3},
        {"swap mode, any two pieces",
         board_scene(
             R"({"type": "Swap_All_in_One", "path_available": false, "path_arr": ["", "", ""], "answer": "3,2,1,"})",
             numbered("b", 3)),
         1},
        // Look-alikes: b1 and b2 share a group, so each may stand on the other's slot.
        {"look-alike pieces",
         board_scene(R"({"type": "Swap_All_in_One", "path_arr": ["2", "1,3", "2"], "answer": "2,1,3"})",
                     with_bag("b1", R"("id": "red")") + "," + with_bag("b2", R"("id": "red")") + R"(, {"name": "b3"})"),
         1},
        {"only the first node tested",
         board_scene(
             R"({"type": "Swap_All_in_One", "path_arr": ["2", "1,3", "2"], "answer": "3,1,2", "check_value_only": 1})",
             numbered("b", 3)),
         2},
        // A 2 x 2 slide with the hole b4: the three pieces go round once.
        {"single-empty slide",
         board_scene(
             R"({"type": "Swap_All_in_One", "how_many_empty": 1, "path_arr": ["2,3", "1,4", "1,4", "2,3"], "answer": "2,4,1"})",
             numbered("b", 4)),
         3},
        {"multi-empty gaps",
         board_scene(
             R"({"type": "Swap_All_in_One", "how_many_empty": 2, "path_arr": ["2", "1,3", "2,4", "3"], "answer": "3,4"})",
             numbered("b", 4)),
         4},
        {"a swap variant with a scene table",
         board_scene(
             R"({"type": "backup_Swap_Puzzle1", "total_objects": 3, "path_arr": ["2", "1,3", "2"], "ans_arr": [2, 3, 1]})",
             numbered("b", 3)),
         2},
        {"a ring with a swap",
         board_scene(
             R"({"type": "Swap_Move", "total_objects": 4, "check_count": 4, "total_buttons": 1, "path_arr": ["3", "", "1", ""], "ring_arr": ["1,2,4,3,1"], "ans_arr": [2, 4, 3, 1]})",
             numbered("b", 4) + R"(, {"name": "btn1"})"),
         2},
        {"ring turns",
         board_scene(
             R"({"type": "move_puzzle1", "total_objects": 4, "total_buttons": 1, "ring_arr": ["1,2,4,3,1"], "ans_arr": [3, 4, 1, 2], "group_size": 2})",
             numbered("b", 4) + R"(, {"name": "btn1"})"),
         2},
        // Steps of 1: positions 2, 5, 6, 0, 8, 10 are 2 + 3 + 1 + 6 + 8 + 2 presses.
        {"rotate colour, steps of one",
         board_scene(R"({"type": "Rotate_Colour", "rot_mc": "disc"})",
                     R"({"name": "disc"}, )" + step1 + "," + indicators),
         22},
        {"rotation dial 270 then 180",
         board_scene(R"({"type": "rot_puzzle", "answer": "270,180,", "round_mc": "dial", "mclip": "dial"})",
                     dial_controls),
         6},
        {"find same, five pairs", board_scene(R"({"type": "FindSame"})", cards), 5},
        {"find the difference, three spots",
         board_scene(
             R"({"type": "Find_The_Difference", "total_differences": 3})",
             numbered(
                 "a", 3,
                 R"(, "children": [{"name": "circle", "components": [{"type": "FillImage", "fill_amount": 0}]}])") +
                 "," + numbered("b", 3)),
         3},
        // Circles drawn full from the start: the first tap's check counts them all.
        {"find the difference, drawn already",
         board_scene(R"({"type": "Find_The_Difference", "total_differences": 2})",
                     numbered("a", 2, R"(, "children": [{"name": "circle", "components": [{"type": "FillImage"}]}])")),
         1},
        {"count to 11: one swap", board_scene(R"({"type": "count_puzzle"})", grid({1, 2, 3, 4, 5, 6, 7, 8, 9})), 1},
        // Already at 11 and 11: the sums are tested only after a swap, one that keeps them (two corners).
        {"count to 11 from a solved grid",
         board_scene(R"({"type": "count_puzzle"})", grid({1, 3, 2, 4, 5, 2, 6, 3, 9})), 1},
        {"count to 15", board_scene(R"({"type": "Count_Equal_Swap"})", numbered("b", 9)), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> moves;
        // The texts are asked for though they are not compared: it makes each kind's walkthrough
        // run over a real solution.
        const solve::Result r = solve_scene(c.scene, &moves);
        EXPECT_EQ(r.verdict, solve::Verdict::solvable) << r.reason;
        EXPECT_EQ(r.moves.size(), c.fewest);
    }
}

// The boards here fail for two sorts of reason: the pieces are all there but no move leads to the
// answer, or the scene lacks something the puzzle needs. Both must come back as unsolvable with
// words that point the scene's author to the node, slot or field at fault.
TEST(Solve, UnsolvableBoardsNameWhy) {
    // Just a1 and a2 exist here, while the case asks for three differences, so the third has no
    // spot to tap.
    const std::string circles =
        numbered("a", 2, R"(, "children": [{"name": "circle", "components": [{"type": "FillImage"}]}])");
    std::string odd_cards;
    // Cards b1 to b9 take 0 to 3 in turn, which leaves three cards with 0, and b10 takes 7, a
    // value no other card has. Ten cards is still an even number, so it is the values and not the
    // count that make the board impossible.
    for (int i = 1; i <= 10; ++i)
        odd_cards += std::string(i > 1 ? "," : "") +
                     with_bag("b" + std::to_string(i), R"("pos": )" + std::to_string(i == 10 ? 7 : (i - 1) % 4));
    const struct Case {
        const char* what;
        std::string scene;
        // Some of these parts are nearly whole sentences on purpose: they pin the piece, its start
        // slot, the slots it would have to reach and the cause. In the move_puzzle1 case the board
        // has one button, so ring 5, which does pass slot 2, can never be turned.
        std::string reason;
    } cases[] = {
        // The built-in values: answers that name slots outside the prepared nodes.
        {"backup_Swap_Puzzle1, built-in", board_scene(R"({"type": "backup_Swap_Puzzle1"})", numbered("b", 2)),
         "b1 must reach slot 12, which no move brings it to from slot 1: no node of the board ever stands there (its slots are 1 and 2)"},
        {"backup_empty1, built-in", board_scene(R"({"type": "backup_empty1"})", numbered("b", 3)),
         "b2 must reach slot 7, which no move brings it to from slot 2: no node of the board ever stands there"},
        {"backup_swap_empty1, built-in", board_scene(R"({"type": "backup_swap_empty1"})", numbered("b", 4)),
         "b1 must reach slot 0, which no move brings it to"},
        {"move_puzzle1, built-in",
         board_scene(R"({"type": "move_puzzle1"})", numbered("b", 12) + R"(, {"name": "btn1"})"),
         "b2 must reach slot 6, 10, 13 or 14, which no move brings it to from slot 2: no button's ring passes slot 2 "
         "(ring 5 of the table does, but the board has 1 button)"},
        {"Swap_Move, built-in", board_scene(R"({"type": "Swap_Move"})", numbered("b", 8)), "total_objects is 0"},
        {"a neighbour table that never links the answer",
         board_scene(R"({"type": "Swap_All_in_One", "path_arr": ["2", "1", ""], "answer": "3,2,1"})", numbered("b", 3)),
         "b1 must reach slot 3, which no move brings it to from slot 1"},
        {"an empty answer", board_scene(R"({"type": "Swap_All_in_One", "path_arr": ["2", "1"]})", numbered("b", 2)),
         "the answer gives no slot for b1"},
        {"a missing piece",
         board_scene(R"({"type": "Swap_All_in_One", "path_arr": ["2", "1", ""], "answer": "1,2,3"})", numbered("b", 2)),
         "the board has no node b3"},
        // Every row of swaps the same numbers: never 11.
        {"sums no arrangement reaches",
         board_scene(R"({"type": "count_puzzle"})", numbered("b", 9, R"(, "position": [0, 0])")),
         "no arrangement of the tiles makes the middle row and the middle column both add up to 11"},
        {"a card without a partner", board_scene(R"({"type": "FindSame"})", odd_cards), "has no partner"},
        {"a difference without a circle",
         board_scene(R"({"type": "Find_The_Difference", "total_differences": 3})", circles),
         "difference 3 has no spot a3"},
        {"a dial value never shown",
         board_scene(
             R"({"type": "rot_puzzle", "answer": "100,", "round_mc": "dial"})",
             R"({"name": "dial"}, {"name": "turn", "components": [{"type": "Button", "on_click": [{"target": "/zoom_container/zoom5/board", "component": "rot_puzzle", "method": "rot_fun"}]}]},
                        {"name": "ok", "components": [{"type": "Button", "on_click": [{"target": "/zoom_container/zoom5/board", "component": "rot_puzzle", "method": "ok_fun"}]}]})"),
         "the answer asks for 100, which the dial never shows"},
        {"a disc without its sixth indicator",
         board_scene(
             R"({"type": "Rotate_Colour", "rot_mc": "disc"})",
             R"({"name": "disc"}, )" + with_bag("btn1", R"("id": "button", "val": 1)") + "," + numbered("ans", 5)),
         "no indicator ans6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text has to arrive in the Result, because solve_scene does not hand on a setup
        // error. A fault in the scene's parts must therefore still give a space that the solver
        // can turn down with a reason.
        const solve::Result r = solve_scene(c.scene);
        EXPECT_EQ(r.verdict, solve::Verdict::unsolvable);
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    }
}

// The gallery holds one close-up per kind: each proved with its fewest moves,
// the button move board's 26 among them.
TEST(Solve, TheGallerysPuzzlesWithTheirFewestMoves) {
    register_all_components(lk::component_registry());
    const std::string dir = LATCHKEY_SOURCE_DIR "/scenes/gallery";
    std::ifstream in(dir + "/scene.json");
    std::stringstream text;
    text << in.rdbuf();
    // The store is rooted at the gallery's own folder, as this scene is a full one on disk; the
    // fixtures built from strings use the current folder.
    lk::AssetStore assets(dir);
    const auto root = lk::build_scene(text.str(), lk::component_registry(), assets);
    // The table is both the expected counts and the list of kinds the gallery must hold. A change
    // to a gallery board or a new kind of close-up needs its number changed or added here.
    const std::map<std::string, std::size_t> fewest = {
        {"NumberLock", 12},    {"Swap_All_in_One", 3},      {"Btn_Move", 26},
        {"Rotate_Colour", 12}, {"rot_puzzle", 6},           {"Find_The_Difference", 6},
        {"FindSame", 5},       {"count_puzzle", 2},         {"Count_Equal_Swap", 8},
        {"Swap_Move", 2},      {"Swap_Puzzle_No_crop", 16}, {"backup_Swap_Puzzle1", 2},
        {"backup_empty1", 2},  {"backup_swap_empty1", 2},   {"move_puzzle1", 2}};
    std::set<std::string> seen;
    for (const solve::FoundPuzzle& p : solve::find_puzzles(*root)) {
        SCOPED_TRACE(p.kind);
        // Both fatal checks in this loop guard the line after them: this one the use of the space,
        // the later one a map lookup that throws for an unknown kind.
        ASSERT_TRUE(p.space) << p.setup_error;
        const solve::Result r = solve::solve(*p.space, 2'000'000);
        EXPECT_EQ(r.verdict, solve::Verdict::solvable) << r.reason;
        ASSERT_TRUE(fewest.count(p.kind));
        EXPECT_EQ(r.moves.size(), fewest.at(p.kind));
        seen.insert(p.kind);
    }
    // Kinds not in the table have stopped the test above, so equal sizes mean that no kind of the
    // table is absent from the gallery.
    EXPECT_EQ(seen.size(), fewest.size());
}

// Every puzzle kind the game registers has its space, found by its type,
// and says whether it needs the view's clue.
TEST(Solve, EveryRegisteredPuzzleKindHasASpaceAndItsClueRule) {
    // The list of kinds comes from the registry and not from a table in the test, so a puzzle
    // component added to the game is checked here without anyone having to remember it.
    register_all_components(lk::component_registry());
    const std::set<std::string> needs_clue = {"NumberLock", "rot_puzzle", "Rotate_Colour", "Swap_All_in_One"};
    std::size_t kinds = 0;
    for (const std::string& name : lk::component_registry().names()) {
        // The second round adds self_puzzle, a field that lifts the need for a clue. It is tried
        // on Swap_All_in_One alone, which of the kinds in the clue set is the one this test
        // expects to react to it.
        for (const char* fields : {"", R"(, "self_puzzle": true)"}) {
            const bool self = *fields != '\0';
            if (self && name != "Swap_All_in_One") continue;
            SCOPED_TRACE(name + fields);
            lk::AssetStore assets(".");
            const auto root = lk::build_scene(board_scene(R"({"type": ")" + name + "\"" + fields + "}", ""),
                                              lk::component_registry(), assets);
            const auto puzzles = solve::find_puzzles(*root);
            if (puzzles.empty()) continue;  // not a puzzle
            ASSERT_EQ(puzzles.size(), 1u);
            // The second round visits a kind already counted, so it must not raise the number.
            if (!self) ++kinds;
            // The board has no children, so a setup error about absent parts is to be expected and
            // is let through. What must not appear is the complaint that the solver does not know
            // the kind.
            EXPECT_EQ(puzzles[0].setup_error.find("does not know"), std::string::npos) << puzzles[0].setup_error;
            EXPECT_EQ(puzzles[0].needs_clue, needs_clue.count(name) == 1 && !self);
        }
    }
    // Components for which no puzzle is found are skipped silently above. Without this floor the
    // test would pass even if the finder recognised nothing at all.
    EXPECT_GE(kinds, 15u);
}

ProgramRun run(const std::string& args) { return run_latchkey(args); }

// Runs the real program and pins its exit codes: 0 when what was asked for is proven, 2 for a
// wrong argument, 3 for a scene that cannot be loaded, 4 when the puzzle or room is not solved. It
// ends by feeding a generated walkthrough to the player, which checks the solver's model against
// the game itself.
TEST(Solve, TheCommandsExitCodesJsonAndAGeneratedWalkthroughThatPlays) {
    const auto dir = test_temp_path("lk_solve_cmd");
    // A run that was cut short may have left the folder behind, so it is cleared before use as
    // well as at the end.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before the program starts. The second wheel shows 0 to 3 and can never show the 9.
    std::ofstream(dir / "scene.json") << lock_scene(R"("answer": "1,9,")", button("w1", 4) + "," + button("w2", 4));
    const ProgramRun bad = run("solve " + dir.string() + " --json");
    EXPECT_EQ(bad.code, 4) << bad.output;
    EXPECT_NE(bad.output.find("\"verdict\": \"unsolvable\""), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("outside wheel w2's 4 faces"), std::string::npos) << bad.output;

    // Solvable, but no hotspot opens its view and there is no room around it:
    // the walk says what it left out, and the room is not won.
    std::ofstream(dir / "scene.json") << lock_scene(R"("answer": "1,")", button("w1", 2));
    const ProgramRun unreached = run("solve " + dir.string() + " --script " + (dir / "out.txt").string());
    EXPECT_EQ(unreached.code, 4) << unreached.output;
    EXPECT_NE(unreached.output.find(
                  "the walk leaves out zoom_container/zoom5/lock (NumberLock, view 5): the walk never opened its view"),
              std::string::npos)
        << unreached.output;
    EXPECT_NE(unreached.output.find("the scene has no completion screen"), std::string::npos) << unreached.output;
    // The same scene ended with 4 just above. With a view named, the verdict is about the puzzle
    // in it and not about whether the room can be won.
    EXPECT_EQ(run("solve " + dir.string() + " --view 5").code, 0) << "--view proves the puzzle alone";
    // A walkthrough covers the whole room, so asking for one together with a single view is
    // refused as an argument error.
    EXPECT_EQ(run("solve " + dir.string() + " --view 5 --script x.txt").code, 2);
    EXPECT_EQ(run("solve " + dir.string() + " --max-memory 0").code, 2);

    // This cut-off JSON stays in place for the two runs that follow. The second one still ends
    // with 2 and not 3, so a malformed view number is reported ahead of the broken scene.
    std::ofstream(dir / "scene.json") << "{";
    EXPECT_EQ(run("solve " + dir.string()).code, 3);
    EXPECT_EQ(run("solve " + dir.string() + " --view x").code, 2);

    // The tutorial room: the proof's solution played by the scripted player.
    const std::string tutorial = LATCHKEY_SOURCE_DIR "/scenes/tutorial";
    const std::string script = (dir / "walkthrough.txt").string();
    const ProgramRun good = run("solve " + tutorial + " --script " + script);
    EXPECT_EQ(good.code, 0) << good.output;
    EXPECT_NE(good.output.find("solvable in 15 moves"), std::string::npos) << good.output;
    // The player gets a data folder of its own inside the test's folder, so it neither meets an
    // old save nor leaves one elsewhere.
    const ProgramRun played =
        run("play " + tutorial + " --headless --script " + script + " --data-dir " + (dir / "data").string());
    EXPECT_EQ(played.code, 0) << played.output;
    // The exit code alone would not show that the script was really followed, so the player's own
    // closing words are checked too.
    EXPECT_NE(played.output.find("script passed"), std::string::npos) << played.output;
    std::filesystem::remove_all(dir);
}

// --view names a view to prove: one without a puzzle is a mistyped argument,
// which must not pass as proven.
TEST(Solve, AViewWithoutAPuzzleIsAnArgumentErrorNamingTheViewsThatHaveOne) {
    const auto dir = test_temp_path("lk_solve_view");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "lock");
    std::filesystem::create_directories(dir / "empty");
    std::ofstream(dir / "lock" / "scene.json") << lock_scene(R"("answer": "1,")", button("w1", 2));
    std::ofstream(dir / "empty" / "scene.json") << R"({"nodes": {"name": "Canvas"}})";
    // The view 4 message is checked in two rows because the scene's path, which depends on the
    // temporary folder, stands between its two parts.
    const struct Case {
        const char* scene;
        const char* view;
        int code;
        const char* says;
    } cases[] = {
        {"lock", "5", 0, "solvable in 1 moves"},
        {"lock", "4", 2, "latchkey: view 4 of "},
        {"lock", "4", 2, "has no puzzle; views with puzzles: 5"},
        {"lock", "104", 2, "views with puzzles: 5"},
        {"empty", "1", 2, "has no puzzle; the scene has no puzzles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " --view " + c.view);
        // Both output forms must give the same exit code.
        for (const char* json : {"", " --json"}) {
            const ProgramRun o = run("solve " + (dir / c.scene).string() + " --view " + c.view + json);
            EXPECT_EQ(o.code, c.code) << o.output;
            // A successful JSON run words its result differently, so the plain text is looked for
            // there just when the run fails; argument errors read the same in both forms.
            if (*json == '\0' || c.code != 0) EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
        }
    }
    // An empty scene is an argument error when a view is named, but without one the question is
    // whether the room can be won, and the answer is no.
    const ProgramRun none = run("solve " + (dir / "empty").string());
    EXPECT_EQ(none.code, 4) << "without --view the room is proven, and a scene without a completion screen is none: "
                            << none.output;
    std::filesystem::remove_all(dir);
}

// One room per mistake an author makes that loads without an error: each is
// not winnable, and solve names the reason in the scene's terms; the room
// they are all made from is winnable, and its walkthrough plays to the end.
TEST(Solve, EachUnwinnableRoomIsNamedWithItsReason) {
    // These rooms are kept as scenes on disk, since the faults are in how a whole room fits
    // together: items, targets, doors and clues, not one lock.
    const std::string rooms = LATCHKEY_SOURCE_DIR "/tests/scenes/rooms/";
    const struct Case {
        const char* room;
        // The reason must name the node by its path as written in the scene, so the author can
        // find it. For hit_arr [1, 3], for instance, it spells out which items the target takes
        // and which hit numbers it waits for.
        const char* reason;
    } cases[] = {
        {"clue_marked_by_nothing",
         "zoom_container/zoom1/lock: clue 1 (needed by the NumberLock of view 1) is marked by nothing"},
        {"condition_without_setter", "Bg1/zoom2: zoom_end_conditions condition door4: this room has no door 4"},
        {"item_after_own_reveal",
         "Bg1/board1: item 1 is needed by Bg1/board1 but appears only under Bg1/board1/object, which board1 itself "
         "reveals"},
        {"target_without_board", "Bg1/exit: has a HitScript but its name has no 'board', so no drop ever reaches it"},
        {"slots_not_consecutive",
         "Bg1/board1: hit_arr [1, 3] is not consecutive: the target takes items 1 to 3 and is complete once hit "
         "numbers 1 to 2 are set"},
    };
    const auto dir = test_temp_path("lk_solve_rooms");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        // One script file for each room, so a script left by the room before cannot stand in for
        // one that was not written.
        const std::string script = (dir / (std::string(c.room) + ".txt")).string();
        const ProgramRun o = run("solve " + rooms + c.room + " --script " + script);
        EXPECT_EQ(o.code, 4) << o.output;
        EXPECT_NE(o.output.find("room: not winnable"), std::string::npos) << o.output;
        EXPECT_NE(o.output.find(c.reason), std::string::npos) << o.output;
        // The script is expected even though the run ended with 4: it holds the part that can be
        // played, and a remark in it says that the completion screen is not reached.
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("# not in this walkthrough: the completion screen"), std::string::npos);
        const ProgramRun json = run("solve " + rooms + c.room + " --json");
        EXPECT_NE(json.output.find("\"winnable\": false"), std::string::npos) << json.output;
    }
    // The counterpart to the rooms above: without a room that passes, a solver that called every
    // room unwinnable would fail none of the verdict checks in the loop.
    const std::string script = (dir / "winnable.txt").string();
    const ProgramRun won = run("solve " + rooms + "winnable --script " + script);
    EXPECT_EQ(won.code, 0) << won.output;
    EXPECT_NE(won.output.find("room: winnable"), std::string::npos) << won.output;
    // The seed is fixed so that anything random in play comes out the same on each run of the
    // test.
    const ProgramRun played = run("play " + rooms + "winnable --headless --seed 1 --script " + script + " --data-dir " +
                                  (dir / "data").string());
    EXPECT_EQ(played.code, 0) << played.output;
    // The player prints this step as it goes through the script, which shows that the walkthrough
    // really ends by checking for the completion screen and not merely that all its presses were
    // accepted.
    EXPECT_NE(played.output.find("expect active GameComplete"), std::string::npos) << played.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
