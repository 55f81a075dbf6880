// Inventory items dropped on targets: overlapping targets, the bar's collider
// window, multi-slot boards by Hit_Type, a half-filled board on resume, the
// reusable key, the final target.
#include <algorithm>
#include <functional>

#include "ads/emp_script.h"
#include "platform/draw/sprite.h"
#include "room/hit_script.h"
#include "room/inventory_check.h"
#include "room/inventory_script.h"
#include "tests/room/inventory_fixture.h"

namespace inventory_test {
namespace {

// Builds a target that takes item n, with the placed picture under panel and the two reveal nodes
// inactive. The extra text goes inside the HitScript component after hit_arr, so it must begin
// with a comma.
std::string single_target(const std::string& name, int n, float x, float y, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(, 0], "scale": [100, 100, 1], "components": [{"type": "BoxCollider2D"},
        {"type": "HitScript", "hit_arr": [)" +
           std::to_string(n) + "]" + extra + R"(}],
      "children": [{"name": "panel", "children": [{"name": ")" +
           std::to_string(n) +
           R"(", "components": [{"type": "Sprite", "size": [1, 1]}]}]},
        {"name": "object", "active": false}, {"name": "char", "active": false}]})";
}

// Builds a board with slots 10 to 13 side by side, one board unit apart. A slot picture of 0.1 at
// scale 10 is one unit wide. No colliders are declared, so the ones the tests check on the slots
// are made at run time.
std::string board9(int hit_type, const std::string& move_type = "None", const std::string& extra = "") {
    std::string slots;
    for (int n = 10; n <= 13; ++n) {
        if (n > 10) slots += ", ";
        slots += R"({"name": ")" + std::to_string(n) + R"(", "position": [)" + std::to_string(n - 10) +
                 R"(, 0, 0], "scale": [10, 10, 1], "components": [{"type": "Sprite", "size": [0.1, 0.1]}]})";
    }
    return R"({"name": "board9", "position": [-300, -200, 0], "scale": [100, 100, 1], "components": [
        {"type": "HitScript", "hit_arr": [10, 11, 12, 13], "Hit_Type": )" +
           std::to_string(hit_type) + R"(, "Hit_move_type": ")" + move_type + R"(")" + extra + R"(}],
      "children": [{"name": "panel", "children": [)" +
           slots + R"(]}, {"name": "object", "active": false}]})";
}

// Builds a target whose panel has an open clip of 0.5 s in place of a numbered picture. The name
// matters to the test, which expects different return times for key_hit1 and key_hit2.
std::string key_target(const std::string& name, int n, float x) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, -200, 0], "scale": [100, 100, 1],
      "components": [{"type": "BoxCollider2D"}, {"type": "HitScript", "hit_arr": [)" +
           std::to_string(n) + R"(]}],
      "children": [{"name": "panel", "components": [{"type": "Animation", "clips": [{"name": "open", "length": 0.5,
          "tracks": [{"property": "local_scale", "keys": [[0, 1, 1], [0.5, 0.5, 0.5]]}]}]}]},
        {"name": "object", "active": false}]})";
}

class DropTest : public InventoryTest {
protected:
    // Boxes follow the order of inv_arr, so an item's list index is also its box index. A missing
    // item records a failure and gives the list size, which is no valid box, so callers must pass
    // an item that is held.
    std::size_t box_of(int item) {
        auto it = std::find(Global::inv_arr.begin(), Global::inv_arr.end(), item);
        EXPECT_NE(it, Global::inv_arr.end()) << item;
        return static_cast<std::size_t>(it - Global::inv_arr.begin());
    }
    lk::Node& item_node(int item) { return item_of_box(box_of(item)); }
    // A box has its pictures as children indexed by item number, so the list entry for box i also
    // picks the child. With inv_arr {5, 7}, box 1 gives its child 7.
    lk::Node& item_of_box(std::size_t i) { return *box(i).child(static_cast<std::size_t>(Global::inv_arr[i])); }
    // Press on the item, move through world points, release where the last one is.
    void drag_through(int item, std::initializer_list<lk::Vec2> points) {
        // A fatal assertion in a helper leaves the helper alone; the calling test goes on to its
        // own checks.
        ASSERT_TRUE(pointer->press(item_node(item)));
        for (lk::Vec2 p : points) pointer->move(screen_of_world(p));
        pointer->release();
        runner->frames(1);
    }
    // Drags from the item to the centre of a node and runs one frame, so the caller sees the state
    // just after the drop, before the timed reveals.
    void drop_on(int item, const std::string& path) {
        lk::Node* to = find(path);
        ASSERT_NE(to, nullptr) << path;
        ASSERT_TRUE(pointer->drag(item_node(item), *to));
        runner->frames(1);
    }
    // Looks at the sprite's enabled flag and not at whether the node is active, because an empty
    // slot stays active with its picture switched off. A missing node counts as off.
    bool renderer_on(const std::string& path) {
        lk::Node* n = find(path);
        return n && n->get<lk::Sprite>()->enabled();
    }
};

// The current target is the one entered last. Leaving it clears the target and does not fall back
// to another one still under the pointer.
TEST_F(DropTest, OverlappingTargetsTheLastEnteredWins) {
    const std::string scene =
        inventory_scene(single_target("boardA", 5, -100, 100) + ", " + single_target("boardB", 7, -180, 100));
    // The targets are centred at x -1 and -1.8 and are one unit wide, so they overlap from -1.5 to
    // -1.3. The point at -1.45 lies in both, -0.8 in boardA alone and -2.1 in boardB alone.
    const lk::Vec2 a_only{-0.8f, 1}, b_only{-2.1f, 1}, both{-1.45f, 1};
    struct Case {
        const char* what;
        int item;
        // The order of the points is the order of entry. In the last case the pointer ends on
        // boardA, which takes 5, yet the drop is refused because boardA was not entered anew.
        std::vector<lk::Vec2> path;
        bool accepted;
    } cases[] = {
        {"A, then B over A: B takes 7", 7, {a_only, both}, true},
        {"B, then A over B: A refuses 7", 7, {b_only, both}, false},
        {"B, then A over B: A takes 5", 5, {b_only, both}, true},
        {"A, B, then off B while on A: no target", 5, {a_only, both, a_only}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case resumes afresh, so a flag or an item used up by one case cannot affect the
        // next.
        resume_with(scene, {5, 7});
        ASSERT_TRUE(pointer->press(item_node(c.item)));
        for (lk::Vec2 p : c.path) pointer->move(screen_of_world(p));
        pointer->release();
        runner->frames(1);
        EXPECT_EQ(Global::hit_arr[c.item], c.accepted);
        const bool held = std::find(Global::inv_arr.begin(), Global::inv_arr.end(), c.item) != Global::inv_arr.end();
        EXPECT_EQ(held, !c.accepted);
        // An accepted item has left inv_arr and has no box to look up, so the position is checked
        // for refused items alone.
        if (!c.accepted) {
            EXPECT_EQ(item_node(c.item).local_position(), (lk::Vec3{0, 0, 0}));
        }
    }
}

TEST_F(DropTest, AcceptedSingleTargetRevealsAfterThePlacedPicture) {
    resume_with(inventory_scene(single_target("boardA", 5, -100, 100, R"(, "Saw_Another_Hint": 40)")), {5});
    EXPECT_EQ(find("Bg1/boardA")->tag(), "Finish");
    EXPECT_FALSE(renderer_on("Bg1/boardA/panel/5"));
    drop_on(5, "Bg1/boardA");
    EXPECT_TRUE(Global::hit_arr[5]);
    // Saw_Another_Hint names a further entry of seen_arr to mark when the drop is accepted.
    EXPECT_TRUE(Global::seen_arr[40]);
    EXPECT_TRUE(renderer_on("Bg1/boardA/panel/5"));
    // The collider goes off with the drop, not with the reveal, so the target cannot take a second
    // item while the placed picture is showing.
    EXPECT_FALSE(find("Bg1/boardA")->get<lk::BoxCollider2D>()->enabled());
    EXPECT_EQ(audio().play_count("Dooropen_snd"), 1u);
    EXPECT_TRUE(Global::inv_arr.empty());
    // The reveal falls between 0.2 s and 0.35 s: the placed picture is seen first, then object
    // appears and panel is destroyed.
    runner->advance(0.2);
    EXPECT_FALSE(active("Bg1/boardA/object"));
    runner->advance(0.15);
    EXPECT_TRUE(active("Bg1/boardA/object"));
    EXPECT_EQ(find("Bg1/boardA/panel"), nullptr);
}

TEST_F(DropTest, NoTargetPutsTheItemBackAtOnceWithoutSound) {
    resume_with(inventory_scene(single_target("boardA", 5, -100, 100)), {5});
    // The release point is far from boardA, which stands at (-1, 1).
    drag_through(5, {{-4, -2}});
    EXPECT_EQ(item_node(5).local_position(), (lk::Vec3{0, 0, 0}));
    // Neither the accepting sound of a single target nor that of a board slot may play; the sum is
    // zero only if both counts are.
    EXPECT_EQ(audio().play_count("Dooropen_snd") + audio().play_count("Objhit_snd"), 0u);
    EXPECT_TRUE(logged("hit...False"));
}

TEST_F(DropTest, ThePlaceholderAndScrolledOutSlotsCannotBePickedUp) {
    play(inventory_scene());
    // Child 0 of a box is the placeholder picture that fills the boxes of a fresh game.
    const lk::Vec3 before = box(3).child(0)->position();
    ASSERT_TRUE(pointer->drag(*box(3).child(0), *find("Bg1")));
    EXPECT_EQ(box(3).child(0)->position(), before);
    EXPECT_FALSE(logged("iobj0"));

    resume_with(inventory_scene(), {1, 2, 3, 4, 5, 6, 7});
    global().down_arw_fun();
    runner->advance(0.7);
    // With seven items, box 6 is the top one and holds item 7, hence the iobj7 checked in the log.
    lk::Node& top = item_of_box(6);  // scrolled above the up button
    const lk::Vec3 top_at = top.position();
    pointer->drag(screen_of_world(top_at.xy()), screen_of_world({-3, 0}));
    runner->frames(1);
    EXPECT_EQ(top.position(), top_at);
    EXPECT_FALSE(logged("iobj7"));
    // The slot scrolled into view from below answers.
    drag_through(3, {{-3, 0}});
    // Item 3 is in box 2, low in the column, and comes within reach by the one scroll made above.
    EXPECT_TRUE(logged("iobj3"));
}

// Hit_Type 1 fills the slot under the pointer with any item of the board: 12 dropped on slot 10
// fills slot 10. Hit_Type 2 fills the item's own slot wherever on the board it is dropped: 12 on
// slot 10 fills slot 12. Item 20 is not in hit_arr and is refused by both.
TEST_F(DropTest, FourSlotBoardByHitType) {
    struct Case {
        int hit_type, item;
        const char* slot;
        int filled;  // -1: refused
    } cases[] = {
        {1, 12, "10", 10},
        {2, 12, "10", 12},
        {1, 20, "10", -1},
        {2, 20, "11", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hit_type) + " item " + std::to_string(c.item) + " on " + c.slot);
        resume_with(inventory_scene(board9(c.hit_type)), {11, 12, 13, 20});
        drop_on(c.item, std::string("Bg1/board9/panel/") + c.slot);
        for (int n = 10; n <= 13; ++n) {
            // On a board the flag belongs to the slot filled, not to the item spent. Under
            // Hit_Type 1, item 12 on slot 10 sets hit_arr[10] and leaves hit_arr[12] clear.
            EXPECT_EQ(Global::hit_arr[n], n == c.filled) << n;
            EXPECT_EQ(renderer_on("Bg1/board9/panel/" + std::to_string(n)), n == c.filled) << n;
        }
        const bool held = std::find(Global::inv_arr.begin(), Global::inv_arr.end(), c.item) != Global::inv_arr.end();
        EXPECT_EQ(held, c.filled < 0);
        if (c.filled >= 0) {
            // A filled slot loses its collider, so it cannot be the target of a later drop.
            EXPECT_FALSE(find("Bg1/board9/panel/" + std::to_string(c.filled))->get<lk::BoxCollider2D>()->enabled());
            EXPECT_EQ(audio().play_count("Objhit_snd"), 1u);
        }
    }
}

// The drops aim at slots that are still open: slot 10 receives 13, 11 and 10 in turn, and stays
// open for the first two because each of those goes to its own slot. Its own item has to come
// last, as filling slot 10 ends its use as a target.
TEST_F(DropTest, HitTypeTwoFillsEachItemsOwnSlotAndCompletes) {
    resume_with(inventory_scene(board9(2)), {10, 11, 12, 13});
    drop_on(13, "Bg1/board9/panel/10");
    drop_on(12, "Bg1/board9/panel/11");
    drop_on(11, "Bg1/board9/panel/10");
    EXPECT_FALSE(active("Bg1/board9/object"));
    drop_on(10, "Bg1/board9/panel/10");
    for (int n = 10; n <= 13; ++n) EXPECT_TRUE(Global::hit_arr[n]) << n;
    EXPECT_TRUE(Global::inv_arr.empty());
    // The completing drop plays this sound; the three before it fill slots without it.
    EXPECT_EQ(audio().play_count("Dooropen_snd"), 1u);
    // A board waits longer than a single target: its reveal comes between 0.45 s and 0.55 s after
    // the last drop.
    runner->advance(0.45);
    EXPECT_FALSE(active("Bg1/board9/object"));
    runner->advance(0.1);
    EXPECT_TRUE(active("Bg1/board9/object"));
    EXPECT_EQ(find("Bg1/board9/panel"), nullptr);
}

TEST_F(DropTest, AFilledSlotSlidesInFromItsSideAndPulses) {
    resume_with(inventory_scene(board9(1, "Top")), {11});
    lk::Node& slot = *find("Bg1/board9/panel/12");
    // The resting place must be read before the drop, since the slot node itself is moved to the
    // start of the slide.
    const lk::Vec3 p = slot.local_position();
    drop_on(11, "Bg1/board9/panel/12");
    EXPECT_TRUE(logged("hittt....type...Top"));
    HitScript& hs = *find("Bg1/board9")->get<HitScript>();
    // The pulse is started together with the slide, but outlasts it.
    EXPECT_TRUE(hs.scale_Sequence.is_playing());
    // Starts one picture height (1 unit) above its place.
    EXPECT_GT(slot.local_position().y, p.y + 0.5f);
    // At 0.35 s the slide has ended exactly in place while the scale is still above its resting
    // 10. By 0.55 s the scale is back and the sequence has been released.
    runner->advance(0.35);
    EXPECT_FLOAT_EQ(slot.local_position().y, p.y);
    EXPECT_GT(slot.local_scale().x, 10.0f);
    runner->advance(0.2);
    EXPECT_FLOAT_EQ(slot.local_scale().x, 10.0f);
    EXPECT_FALSE(hs.scale_Sequence.valid());
}

// A resumed game shows a finished target's reveal at once, though the target
// sits in a view that is not opened again: finished by a drop, or by flags
// saved earlier; a half-filled board reveals nothing.
TEST_F(DropTest, FinishedTargetsRevealInAViewIsRestoredOnResume) {
    const std::string bg1 = R"({"name": "cover"}, {"name": "found", "active": false})";
    const std::string reveal = R"(, "hide_arr": ["/Bg1/cover"], "show_arr": ["/Bg1/found"])";
    {
        SCOPED_TRACE("a single target finished by a drop in the open view");
        // The second argument of inventory_scene fills the view zoom1, while the nodes to hide and
        // show are in Bg1, outside that view.
        const std::string scene = inventory_scene(bg1, single_target("board5", 5, 0, 0, reveal));
        resume_with(scene, {5});
        // The view has to be active for the drop to reach the target inside it.
        find("zoom_container/zoom1")->set_active(true);
        runner->frames(1);
        drop_on(5, "zoom_container/zoom1/board5");
        ASSERT_TRUE(Global::hit_arr[5]);
        ASSERT_TRUE(active("Bg1/found"));
        // The view is closed again before the resume, so the target has to be restored without its
        // view becoming active.
        find("zoom_container/zoom1")->set_active(false);
        runner->frames(1);
        play(scene, true);
        EXPECT_FALSE(active("zoom_container/zoom1"));
        EXPECT_TRUE(active("Bg1/found"));
        EXPECT_FALSE(active("Bg1/cover"));
    }
    struct Case {
        const char* what;
        std::vector<int> filled;
        bool revealed;
    } cases[] = {
        {"every slot of a board filled", {10, 11, 12, 13}, true},
        {"a half-filled board", {10, 12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are set as saved progress, and zoom1 stays closed throughout these cases. With
        // 10 and 12 alone the board is unfinished, so cover must stay and found must stay hidden.
        resume_with(inventory_scene(bg1, board9(2, "None", reveal)), {}, [&] {
            for (int n : c.filled) Global::hit_arr[static_cast<std::size_t>(n)] = true;
        });
        EXPECT_FALSE(active("zoom_container/zoom1"));
        EXPECT_EQ(active("Bg1/found"), c.revealed);
        EXPECT_EQ(active("Bg1/cover"), !c.revealed);
    }
}

TEST_F(DropTest, HalfFilledBoardIsRestoredOnResume) {
    // Slots 10 and 12 are filled, and item 10 is still held although its slot is taken. That sets
    // up the refusal tested below.
    resume_with(inventory_scene(board9(2)), {10, 11}, [] {
        Global::hit_arr[10] = true;
        Global::hit_arr[12] = true;
    });
    for (int n = 10; n <= 13; ++n) {
        const std::string slot = "Bg1/board9/panel/" + std::to_string(n);
        const bool used = n == 10 || n == 12;
        EXPECT_EQ(renderer_on(slot), used) << n;
        // Open slots take the pointer through a trigger; filled ones have none.
        auto* c = find(slot)->get<lk::BoxCollider2D>();
        // A filled slot may have no collider at all after a resume, so a null one counts the same
        // as a disabled one.
        EXPECT_EQ(c && c->enabled(), !used) << n;
        if (!used) {
            EXPECT_EQ(find(slot)->tag(), "Finish");
        }
    }
    EXPECT_TRUE(active("Bg1/board9/panel"));
    EXPECT_FALSE(active("Bg1/board9/object"));
    drop_on(10, "Bg1/board9/panel/11");  // its own slot is filled: refused
    EXPECT_FALSE(Global::hit_arr[11]);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{10, 11}));
    // Under Hit_Type 2 the item dropped on slot 13 fills slot 11, which shows that the restored
    // board still routes items by number.
    drop_on(11, "Bg1/board9/panel/13");
    EXPECT_TRUE(Global::hit_arr[11]);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{10}));
}

TEST_F(DropTest, CompletedTargetsAreRestoredOnResume) {
    // No time is advanced after the resume: finished targets must show their end state at once,
    // without the delay of a live drop. The board needs all four flags, the single target just its
    // own.
    resume_with(inventory_scene(single_target("boardA", 5, -100, 100) + ", " + board9(1)), {}, [] {
        Global::hit_arr[5] = true;
        for (int n = 10; n <= 13; ++n) Global::hit_arr[n] = true;
    });
    for (const char* t : {"Bg1/boardA", "Bg1/board9"}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(active(std::string(t) + "/panel"));
        EXPECT_TRUE(active(std::string(t) + "/object"));
    }
    EXPECT_FALSE(find("Bg1/boardA")->get<lk::BoxCollider2D>()->enabled());
}

// Item 6 opens both targets, although key_hit2 is listed under 50. It is used up when both flags
// are set, whichever target comes first.
TEST_F(DropTest, TheReusableKeyIsKeptAfterItsFirstUseAndConsumedByItsSecond) {
    const std::string scene = inventory_scene(key_target("key_hit1", 6, 100) + ", " + key_target("key_hit2", 50, 300));
    struct Case {
        const char* first;
        const char* second;
        int first_hit;
        // Seconds from the first drop until the key is back in its slot; the two targets take
        // different times.
        double back_after;
    } cases[] = {{"key_hit1", "key_hit2", 6, 2.2}, {"key_hit2", "key_hit1", 50, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        resume_with(scene, {6});
        drop_on(6, std::string("Bg1/") + c.first);
        EXPECT_TRUE(Global::hit_arr[c.first_hit]);
        EXPECT_EQ(Global::inv_arr, (std::vector<int>{6}));
        // While the target opens, the key stays in inv_arr but its picture is moved to the parked
        // position, so it keeps its box without being seen there.
        EXPECT_EQ(item_node(6).local_position(), Inventory_Script::kParked);
        EXPECT_FALSE(find(std::string("Bg1/") + c.first)->get<lk::BoxCollider2D>()->enabled());
        // The return is bracketed: for 2.2 s the key is still parked at 2.1 s and back at 2.25 s.
        runner->advance(c.back_after - 0.1);
        EXPECT_EQ(item_node(6).local_position(), Inventory_Script::kParked);
        runner->advance(0.15);
        EXPECT_EQ(item_node(6).local_position(), (lk::Vec3{0, 0, 0}));
        EXPECT_TRUE(active(std::string("Bg1/") + c.first + "/object"));
        EXPECT_EQ(find(std::string("Bg1/") + c.first + "/panel"), nullptr);

        drop_on(6, std::string("Bg1/") + c.second);
        EXPECT_TRUE(Global::hit_arr[6] && Global::hit_arr[50]);
        EXPECT_TRUE(Global::inv_arr.empty());
    }
}

TEST_F(DropTest, TheFinalTargetCompletesTheGame) {
    resume_with(inventory_scene(single_target("board30", 30, -100, 100, R"(, "char_scale": 1.5)")), {30});
    // The reference stays usable after the drop because the final item is parked and kept in
    // inv_arr, not removed with its box.
    lk::Node& it = item_node(30);
    drop_on(30, "Bg1/board30");
    EXPECT_TRUE(Inventory_Script::game_end);
    EXPECT_FALSE(Global::mouse_enabled);
    EXPECT_FALSE(audio().is_playing("Bg_snd"));
    EXPECT_EQ(it.local_position(), Inventory_Script::kParked);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{30}));
    // Times run from the drop: complete appears between 1.9 s and 2.1 s, its growth and that of
    // char are over by 3.1 s, and GameComplete has replaced the room by 5.1 s.
    runner->advance(1.9);
    EXPECT_FALSE(active("complete"));
    runner->advance(0.2);
    EXPECT_TRUE(active("complete"));
    EXPECT_TRUE(active("Bg1/board30/char"));
    EXPECT_EQ(audio().play_count("Gameover_snd"), 1u);
    runner->advance(1.0);
    EXPECT_FLOAT_EQ(find("complete")->local_scale().x, 100);
    EXPECT_FLOAT_EQ(find("Bg1/board30/char")->local_scale().x, 1.5f);
    EXPECT_FALSE(active("GameComplete"));
    runner->advance(2.0);
    EXPECT_TRUE(active("GameComplete"));
    EXPECT_FALSE(active("inventory"));
    EXPECT_FALSE(active("Bg1"));
    EXPECT_FALSE(active("complete"));
    // The pointer was locked by the drop itself and must be free again for the completion screen.
    EXPECT_TRUE(Global::mouse_enabled);
}

// Whatever opens over the room mid-drag ends the drag as a release outside
// every target would: the item is back in its slot at once, and the rest of
// the press (moves, a release over a target that would take it) does nothing.
TEST_F(DropTest, SomethingOpeningOverTheRoomMidDragPutsTheItemBack) {
    // board7 would accept item 7, so a drag that wrongly went on would be seen as a set flag.
    // board30 starts the completion sequence, and emp provides the exit dialog.
    const std::string scene = inventory_scene(single_target("board7", 7, -100, 100) + ", " +
                                              single_target("board30", 30, -300, -100, R"(, "char_scale": 1.5)") +
                                              R"(, {"name": "emp", "components": [{"type": "EMP_Script"}]})");
    struct Case {
        const char* what;
        std::function<void()> before;  // before the press
        // For the completion case, before stops at 1.9 s and open moves on by 0.2 s, so the badge
        // appears at about 2 s, in the middle of the drag.
        std::function<void()> open;    // with the item over board7
    } cases[] = {
        {"the exit dialog", [] {}, [&] { find("Bg1/emp")->get<EMP_Script>()->Quit_fun(); }},
        {"the more-games popup (the bar hidden)", [] { Global::popup_loaded = true; }, [&] { global().popup_open(); }},
        {"the completion sequence",
         [&] {
             drop_on(30, "Bg1/board30");
             runner->advance(1.9);
         },
         [&] { runner->advance(0.2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resume_with(scene, {7, 30});
        c.before();
        lk::Node& it = item_node(7);
        // The point is taken while the target is in the open room and reused after something
        // covers it, so the later moves and the release land on the same spot.
        const lk::Vec2 over = *pointer->screen_point_of(*find("Bg1/board7"));
        ASSERT_TRUE(pointer->press(it));
        pointer->move(over);
        pointer->move(over);
        // Makes sure the item really left its slot; without this the checks for its return would
        // pass on a drag that never began.
        ASSERT_NE(it.local_position(), (lk::Vec3{0, 0, 0})) << "dragged over the target";
        c.open();
        EXPECT_EQ(it.local_position(), (lk::Vec3{0, 0, 0})) << "back in its slot at once";
        pointer->move(over);
        EXPECT_EQ(it.local_position(), (lk::Vec3{0, 0, 0})) << "the rest of the press moves nothing";
        pointer->release(over);
        runner->frames(1);
        EXPECT_FALSE(Global::hit_arr[7]);
        EXPECT_EQ(Global::inv_arr.front(), 7);
        EXPECT_EQ(it.local_position(), (lk::Vec3{0, 0, 0}));
        EXPECT_EQ(inventory_fault(global()), "");
    }
}

TEST_F(DropTest, AQuitDuringTheCompletionSequenceResumesToTheCompletionScreen) {
    const std::string scene = inventory_scene(single_target("board30", 30, -100, 100, R"(, "char_scale": 1.5)"));
    resume_with(scene, {7, 30});
    drop_on(30, "Bg1/board30");
    // The flag for item 30 is set by the drop, so the resume finds the goal done even though no
    // completion screen was reached.
    runner->advance(1.0);  // the badge would grow at 2 s: the player quits first
    ASSERT_FALSE(active("GameComplete"));
    play(scene, true);
    EXPECT_TRUE(logged("final goal board30 already done: the completion screen"));
    EXPECT_TRUE(active("GameComplete"));
    EXPECT_FALSE(active("Bg1"));
    EXPECT_FALSE(active("inventory"));
    EXPECT_TRUE(Global::mouse_enabled);
    // A target that is only partly done, or not the final one, resumes as a room.
    resume_with(inventory_scene(single_target("board30", 30, -100, 100, R"(, "char_scale": 1.5)") + ", " +
                                single_target("board31", 31, -300, 100)),
                {30}, [] { Global::hit_arr[31] = true; });
    // board31 is finished here but is not the final target, and board30 still waits for its item,
    // so the room must open as usual.
    EXPECT_FALSE(active("GameComplete"));
    EXPECT_TRUE(active("Bg1"));
}

TEST_F(DropTest, AnInnerViewItemOpensItsViewInsteadOfDragging) {
    resume_with(inventory_scene(), {4});
    // The first entry is the item that opens the view, and the other two are the seen_arr entries
    // marked on opening. The list is set after the resume and before the press that reads it.
    Global::inner1 = {"4", "20", "21"};
    lk::Node& it = item_node(4);
    ASSERT_TRUE(pointer->press(it));
    // The press alone opens the view; no move or release is sent.
    EXPECT_FALSE(it.active_self());
    EXPECT_TRUE(Global::inner_open);
    EXPECT_EQ(Global::current_inner_num, 1);
    // The pressed item node is remembered as the one the view belongs to, and it is hidden while
    // the view is open.
    EXPECT_EQ(Global::current_inner_box.get(), &it);
    EXPECT_TRUE(Global::seen_arr[20] && Global::seen_arr[21]);
    EXPECT_FALSE(active("Bg1"));
    EXPECT_FALSE(active("Menu"));
    for (const char* p : {"zoom_container/inner1", "zoom_container/ibg", "zoom_container/zoom_close"})
        EXPECT_TRUE(active(p)) << p;
}

}  // namespace
}  // namespace inventory_test
