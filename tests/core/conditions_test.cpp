// Condition lists, item removal and the small shared effects of Global.
#include "core/conditions.h"

#include "tests/core/core_fixture.h"

namespace core_test {
namespace {

// Covers how condition lists are judged against the flag tables and how removal lists take items
// out of the inventory. The plain tests call the functions directly with text and tables. The
// RemovalTest ones run a started game, because a removal spans time: in a pair the second item
// leaves at once and the first half a second later. Those tests set Global's shared inventory
// after start(), which loads the saved state, and then advance the runner to either side of the
// delay.
TEST(Conditions, TokensAgainstTheTables) {
    FlagTable obj = empty_table(), seen = empty_table(), code = empty_table(), door = empty_table();
    obj[5] = true;
    seen[12] = true;
    door[7] = true;
    door[3] = true;
    // 104 is the last index of a table, which is why obj105 below is a broken token and not just a
    // flag that is down.
    code[104] = true;
    const ProgressTables t{obj, seen, code, door};
    struct Case {
        const char* text;
        bool holds;
    } cases[] = {
        {"obj5", true},
        {"obj5,seen12,door3", true},
        {"obj5,seen13", false},
        {"door7", true},  // holds although obj, seen and code are tested first
        {"code104", true},
        {"obj6", false},
        {"obj5,7", false},  // a token with no kind word never holds
        // Broken shapes: reported, never holding, never indexing outside a table.
        {"obj105", false},
        {"obj5,seen", false},
        {"obj5seen12", false},
        {"obj99999999999", false},
        {"5obj", false},
        {"obj5,,seen12", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        lk::log().clear();
        EXPECT_EQ(condition_list_holds(c.text, t), c.holds);
    }
    lk::log().clear();
    condition_list_holds("seen12", t);
    // Both lines carry the token and the number cut from it, 12 out of seen12.
    EXPECT_TRUE(lk::log().contains("12...remove....1....seen12"));
    EXPECT_TRUE(lk::log().contains("seen12...0...true...12"));
    lk::log().clear();
    // obj5 holds, so the check goes on to the second token, which has a kind but no number.
    condition_list_holds("obj5,seen", t);
    EXPECT_TRUE(lk::log().mentions("bad token 'seen'"));
}

using RemovalTest = CoreTest;

TEST_F(RemovalTest, ConditionCheckCountsAConsecutiveRun) {
    start();
    // A run of 3 from 10 needs 10, 11 and 12, and 12 is still down.
    Global::hit_arr[10] = Global::hit_arr[11] = true;
    EXPECT_FALSE(global().condition_check(10, 3));
    Global::hit_arr[12] = true;
    EXPECT_TRUE(global().condition_check(10, 3));
    // A run of length 0 asks for no flag, so it holds although hit_arr[50] was never raised.
    EXPECT_TRUE(global().condition_check(50, 0));
    EXPECT_FALSE(global().condition_check(103, 3));  // past the table's end: not filled
}

TEST_F(RemovalTest, TwoItemsLeaveSecondAtOnceAndFirstHalfASecondLater) {
    start();
    // Item 4 is held twice to show that one removal takes one copy.
    Global::inv_arr = {4, 9, 4, 0};
    global().iobj_remove_conditions("obj2", "4,9");
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{4, 9, 4, 0}));  // conditions do not hold

    Global::obj_arr[2] = true;
    global().iobj_remove_conditions("obj2", "4,9");
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{4, 4, 0}));
    // The 9 is gone already, while the 4 is held here until its delay has run.
    EXPECT_EQ(Global::remove_iobj, 4);
    // 0.45 s and then 0.1 s more make 0.55 s, so the two checks stand on either side of the 0.5 s
    // delay.
    runner->advance(0.45);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{4, 4, 0}));
    runner->advance(0.1);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{4, 0}));  // only the first of the two 4s
    EXPECT_EQ(runner->services().audio->events().size() >= 2, true);
}

TEST_F(RemovalTest, RemovalListsWithoutItems) {
    start();
    Global::inv_arr = {3, 0};
    for (const char* list : {"0", ""}) {
        global().iobj_remove_conditions("", list);
        // A whole second outlasts the delay, so a late removal would show as well.
        runner->advance(1);
        EXPECT_EQ(Global::inv_arr, (std::vector<int>{3, 0})) << list;
    }
    // The same empty condition text lets this removal go ahead, so the lists above changed nothing
    // for want of items and not because a condition failed.
    global().iobj_remove_conditions("", "3");
    runner->advance(0.6);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{0}));
    // The removal was saved.
    start();
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{0}));
}

TEST(Conditions, RemovalListsTakeSpacesAroundNumbersAsSeenListsDo) {
    // A list is taken whole or not at all: "4,x" gives no items rather than {4}. The empty text
    // and "0" give none either, and only the reported column tells them from garbage.
    struct Case {
        const char* text;
        std::vector<int> items;
        bool reported;
    } cases[] = {
        {"4,9", {4, 9}, false},
        {"4, 9", {4, 9}, false},
        {" 4 ,\t9 ", {4, 9}, false},
        {"7", {7}, false},
        {"", {}, false},
        {"0", {}, false},
        // Real garbage is still reported.
        {"4 9", {}, true},
        {"4,,9", {}, true},
        {"4,x", {}, true},
        {"4, ", {}, true},
        {"-4", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        lk::log().clear();
        EXPECT_EQ(parse_removal_list(c.text), c.items);
        EXPECT_EQ(lk::log().mentions("removal list"), c.reported);
    }
}

TEST_F(RemovalTest, AListWithSpacesRemovesItsItems) {
    start();
    Global::inv_arr = {4, 9, 2};
    global().iobj_remove_conditions("", "4, 9");
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{4, 2}));
    runner->advance(0.55);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{2}));
}

// Each accepted list keeps its own first item pending for its own 0.5 s.
TEST_F(RemovalTest, ASecondListWithinHalfASecondKeepsTheFirstPending) {
    // The inventory before the first list, right after the second, once the first delay has run,
    // and once both have. In the pair row the 9 leaves with the first call, the 4 at 0.5 s and the
    // 7 at 0.7 s.
    struct Case {
        const char* what;
        const char* first;
        const char* second;
        std::vector<int> held, at_once, after_first, after_both;
    } cases[] = {
        {"two single items", "4", "9", {4, 9, 7, 0}, {4, 9, 7, 0}, {9, 7, 0}, {7, 0}},
        {"a pair, then a single", "4,9", "7", {4, 9, 7, 0}, {4, 7, 0}, {7, 0}, {0}},
        {"the same item twice", "4", "4", {4, 9, 4, 7}, {4, 9, 4, 7}, {9, 4, 7}, {9, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        Global::inv_arr = c.held;
        global().iobj_remove_conditions("", c.first);
        // The second list comes at 0.2 s, so its item is due at 0.7 s. The checks fall at 0.55 s,
        // between the two removals, and at 0.75 s, after both.
        runner->advance(0.2);
        global().iobj_remove_conditions("", c.second);
        EXPECT_EQ(Global::inv_arr, c.at_once);
        runner->advance(0.35);  // the first list's 0.5 s
        EXPECT_EQ(Global::inv_arr, c.after_first);
        runner->advance(0.2);  // the second's
        EXPECT_EQ(Global::inv_arr, c.after_both);
        // Neither delayed removal found its item already gone, even when both lists name a 4.
        EXPECT_FALSE(lk::log().mentions("inventry obj remove problem"));
    }
}

// A quit before the delayed removal has run must not keep the item: the
// save holds the removal from the moment it is decided.
TEST_F(RemovalTest, ADecidedRemovalIsSavedAtOnce) {
    struct Case {
        const char* list;
        // The inventory the next start must load. Item 5 is not held, so that row keeps all four
        // entries.
        std::vector<int> saved;
    } cases[] = {{"4", {9, 4, 0}}, {"4,9", {4, 0}}, {"5", {4, 9, 4, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        start();
        Global::inv_arr = {4, 9, 4, 0};
        // The full inventory goes to the file first, so a shorter one after the restart can only
        // come from the removal's own save.
        global().SaveGame();
        global().iobj_remove_conditions("", c.list);
        runner->advance(0.2);
        start();  // the player quit; the delayed removal never ran
        EXPECT_EQ(Global::inv_arr, c.saved);
    }
}

TEST_F(RemovalTest, RemovingAnItemNotHeldIsReported) {
    start();
    global().iobj_remove_fun(42);
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "inventry obj remove problem....42"));
}

TEST_F(RemovalTest, MouseEnabReopensTheGateAndHidesTheCover) {
    start();
    Global::mouse_enabled = false;
    global().mouse_enab_fun();
    EXPECT_TRUE(Global::mouse_enabled);
    EXPECT_FALSE(active("blur_mc"));
}

TEST_F(RemovalTest, ShakeMovesTheCanvasAndReturnsIt) {
    start();
    const lk::Vec3 before = runner->world().root().local_position();
    global().shake_effect();
    runner->advance(0.25);
    // A quarter of a second falls inside the shake. At 0.6 s the place must equal the stored one,
    // with no offset left over.
    EXPECT_NE(runner->world().root().local_position(), before);
    runner->advance(0.35);
    EXPECT_EQ(runner->world().root().local_position(), before);
}

}  // namespace
}  // namespace core_test
