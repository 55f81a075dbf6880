// Zoom hotspots: opening a close-up view, seen marks and end conditions,
// backdrop sizing by build, the reveal after solving, the final hotspot's
// completion sequence; inner view lists; the parameter bag.
#include "room/zoom_touch.h"

#include "core/custom_script.h"
#include "platform/draw/cursor.h"
#include "platform/draw/sprite.h"
#include "platform/input/collider.h"
#include "room/container_zoom.h"
#include "room/property.h"
#include "tests/room/room_fixture.h"

namespace room_test {
namespace {

using ZoomTest = RoomTest;

// False covers three cases: no such node, a node without a box collider, and a collider that is
// switched off. Where the difference matters, check for true first, as the end condition test does
// before its tap.
bool collider_on(lk::Node* n) {
    auto* c = n ? n->get<lk::BoxCollider2D>() : nullptr;
    return c && c->enabled();
}

// Leaves out the collider on purpose, so that the test can see one being added at start. The end
// conditions pair a kind with an index: obj4 is Global::obj_arr[4] and door6 is
// Global::door_arr[6].
const char* kEndHotspot = R"({"name": "spot5", "position": [-300, 150, 0], "scale": [100, 100, 1],
    "components": [{"type": "Zoom_Touch", "seen_true": "2,9", "zoom_end_conditions": "obj4,door6"}]})";

// The char child is what the completion sequence shows and scales, and char_scale 2 is the size
// the test expects it to reach.
const char* kFinalHotspot = R"({"name": "spot9", "position": [300, 0, 0], "scale": [100, 100, 1],
    "components": [{"type": "BoxCollider2D"}, {"type": "Zoom_Touch", "char_scale": 2}],
    "children": [{"name": "panel"}, {"name": "object", "active": false}, {"name": "char", "active": false}]})";

TEST_F(ZoomTest, TapOpensTheCloseUpView) {
    play();
    tap("Bg1/spot3");
    EXPECT_TRUE(Global::zoom);
    EXPECT_EQ(Global::current_zoom, 3);
    EXPECT_EQ(Zoom_Touch::current_zoom_mc.get(), find("Bg1/spot3"));
    EXPECT_TRUE(lk::log().contains("zoom_num3"));
    // The entries of seen_true are used directly as indices, so "2,9" marks seen_arr[2] and
    // seen_arr[9].
    EXPECT_TRUE(Global::seen_arr[2]);
    EXPECT_TRUE(Global::seen_arr[9]);
    for (const char* p : {"Menu", "Bg1", "inventory/left_arw", "inventory/right_arw"}) EXPECT_FALSE(active(p)) << p;
    for (const char* p : {"zoom_container/bg", "zoom_container/zoom_close", "zoom_container/zoom3"})
        EXPECT_TRUE(active(p)) << p;
    // The scene gives the backdrop a scale of 2 by 1. On desktop that is replaced by 100 by 100,
    // whereas the phone build keeps the factor 2 and arrives at 200.
    const lk::Vec3 s = find("zoom_container/bg")->local_scale();
    EXPECT_FLOAT_EQ(s.x, 100);
    EXPECT_FLOAT_EQ(s.y, 100);
    EXPECT_TRUE(Global::mouse_enabled) << "the tap leaves the global gate open";
}

TEST_F(ZoomTest, PointerOverAHotspotShowsTheHotspotCursor) {
    play();
    Custom_Script& art = *find("art")->get<Custom_Script>();
    lk::Image px{1, 1, {255, 255, 255, 255}};
    // Index 0 is the normal cursor and index 1 the one shown over a hotspot. The two share the
    // same pixel, so the test tells them apart by name.
    art.cursor_arr = {lk::make_picture("normal", px), lk::make_picture("over", px)};
    // Reads the cursor service afresh at each call. A missing picture becomes "(none)", so a
    // failed check prints a name and does not dereference null.
    auto cursor = [&] {
        const lk::Picture& p = lk::cursor_service(runner->world())->state().picture;
        return p ? p->name : std::string("(none)");
    };
    ASSERT_TRUE(pointer->move(*find("Bg1/spot3")));
    EXPECT_EQ(cursor(), "over");
    pointer->move(lk::Vec2{640, 700});
    EXPECT_EQ(cursor(), "normal");

    // Set while the pointer is off the hotspot, so that the next move counts as entering it with
    // the menu open.
    Global::menu_open = true;
    pointer->move(*find("Bg1/spot3"));
    EXPECT_EQ(cursor(), "normal") << "the menu keeps the cursor";
    // Leaves the hotspot before the menu flag is cleared; otherwise the next move would start on
    // the hotspot and would not be a new entry.
    pointer->move(lk::Vec2{640, 700});
    Global::menu_open = false;

    pointer->move(*find("Bg1/spot3"));
    ASSERT_EQ(cursor(), "over");
    // The pointer stays on the hotspot throughout, so the change back to the normal cursor has to
    // come from opening the view and not from the pointer leaving.
    pointer->press(*find("Bg1/spot3"));
    pointer->release();
    ASSERT_TRUE(Global::zoom);
    EXPECT_EQ(cursor(), "normal") << "opening the view resets the cursor";
}

TEST_F(ZoomTest, MenuOpenIgnoresTheTapWithoutSaving) {
    play();
    Global::menu_open = true;
    // Clears a save left by the start, so that a file found afterwards could only come from the
    // tap. Removing a file that is not there is no error.
    std::filesystem::remove(save_path());
    tap("Bg1/spot3");
    EXPECT_FALSE(std::filesystem::exists(save_path()));
    EXPECT_FALSE(Global::zoom);
}

TEST_F(ZoomTest, SeenMarksAreSetEvenWhenEndConditionsStopTheOpening) {
    play(room_scene(kEndHotspot));
    EXPECT_TRUE(collider_on(find("Bg1/spot5"))) << "a collider is added at start";
    Global::obj_arr[4] = true;
    Global::door_arr[6] = true;
    tap("Bg1/spot5");
    EXPECT_TRUE(Global::seen_arr[2]);
    EXPECT_TRUE(Global::seen_arr[9]);
    EXPECT_TRUE(lk::log().contains("disabledd"));
    EXPECT_FALSE(Global::zoom);
    EXPECT_TRUE(active("Bg1"));
    EXPECT_FALSE(collider_on(find("Bg1/spot5")));
    EXPECT_TRUE(find("Bg1/spot5")->get<Zoom_Touch>()->solved_zoom);

    // The disabling lasts for this run: after a restart the hotspot reacts
    // again until its next tap tests the conditions.
    play(room_scene(kEndHotspot), lk::PlatformKind::desktop, true);
    // Checked before any tap: the conditions still hold in the resumed game, yet the collider
    // starts switched on.
    EXPECT_TRUE(collider_on(find("Bg1/spot5")));
    tap("Bg1/spot5");
    EXPECT_FALSE(Global::zoom);
    EXPECT_FALSE(collider_on(find("Bg1/spot5")));

    // Conditions that do not all hold: the view opens.
    play(room_scene(kEndHotspot));
    // A new game with one of the two conditions met. door_arr[6] stays false, so this shows that
    // the list needs all its entries to hold.
    Global::obj_arr[4] = true;
    tap("Bg1/spot5");
    EXPECT_TRUE(Global::zoom);
    EXPECT_EQ(Global::current_zoom, 5);
}

TEST_F(ZoomTest, SolvedViewOrClosedGateOnlySaves) {
    // Each case closes one gate and leaves the other open, so either one is shown to be enough to
    // stop the opening.
    struct Case {
        const char* why;
        bool solved, mouse_enabled;
    } cases[] = {{"view solved", true, true}, {"global gate closed", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        play();
        Global::code_arr[3] = c.solved;
        Global::mouse_enabled = c.mouse_enabled;
        // Unlike a tap with the menu open, these taps must save, so the file is removed first and
        // has to reappear.
        std::filesystem::remove(save_path());
        Global::seen_arr[2] = false;
        tap("Bg1/spot3");
        EXPECT_TRUE(std::filesystem::exists(save_path()));
        EXPECT_FALSE(Global::zoom);
        EXPECT_FALSE(Global::seen_arr[2]);
        EXPECT_FALSE(active("zoom_container/zoom3"));
    }
}

TEST_F(ZoomTest, BackdropIsSizedOnceOnThePhoneBuild) {
    play(room_scene(), lk::PlatformKind::phone);
    tap("Bg1/spot3");
    lk::Node& bg = *find("zoom_container/bg");
    EXPECT_FLOAT_EQ(Zoom_Touch::zoombg_scaleX, 200) << "scene scale 2 x 100 / (0.01 x 100)";
    EXPECT_FLOAT_EQ(bg.local_scale().x, 200);
    EXPECT_FLOAT_EQ(bg.local_scale().y, 100);
    EXPECT_TRUE(lk::log().contains("....200...200....1"));
    runner->advance(0.3);
    tap("zoom_container/zoom_close");
    runner->advance(0.3);
    // A deliberately wrong scale. The expected 100 by 50 is the stored 200 by 100 times the
    // ss_scale of 0.5; sizing from the current 7 would give something else.
    bg.set_local_scale({7, 7, 7});
    Global::ss_scale = 0.5f;
    tap("Bg1/spot3");
    EXPECT_FLOAT_EQ(bg.local_scale().x, 100) << "the stored factor with the current ss_scale";
    EXPECT_FLOAT_EQ(bg.local_scale().y, 50);
    EXPECT_FLOAT_EQ(bg.local_scale().z, 50);
}

TEST_F(ZoomTest, SolvingClosesTheViewAndRevealsAfterTheDelay) {
    const std::string extra = R"({"name": "shown_later", "active": false}, {"name": "hidden_later"})";
    std::string scene = room_scene(extra);
    // The hotspot hides and shows nodes once solved.
    const std::string from = R"("seen_true": "2,9"})";
    // The first match is spot3's own entry, because the added nodes have no seen_true. If the
    // fixture's text changes, find returns npos and replace throws, so the test cannot go on with
    // an unedited scene. The "../" paths start at spot3 and reach its siblings in Bg1.
    scene.replace(
        scene.find(from), from.size(),
        R"("seen_true": "2,9", "hide_show_time": 0.5, "hide_arr": ["../hidden_later"], "show_arr": ["../shown_later"]})");
    play(scene);
    tap("Bg1/spot3");
    // Index 3 is the number of the hotspot. The flag is also what makes the resumed run below
    // start with the hotspot solved.
    Global::code_arr[3] = true;
    global().Zoom_Touch->hide_show_fun();
    EXPECT_TRUE(active("Menu"));
    EXPECT_TRUE(active("Bg1"));
    for (const char* p : {"zoom_container/bg", "zoom_container/zoom_close", "zoom_container/zoom3"})
        EXPECT_FALSE(active(p)) << p;
    EXPECT_FALSE(collider_on(find("Bg1/spot3")));
    EXPECT_FALSE(active("Bg1/spot3/panel"));
    EXPECT_FALSE(active("Bg1/spot3/object"));
    // The checks at 0.45 s and 0.55 s enclose the delay of 0.5 s. The panel goes at once, while
    // the object and the listed nodes wait for the delay.
    runner->advance(0.45);
    EXPECT_FALSE(active("Bg1/shown_later"));
    runner->advance(0.1);
    EXPECT_TRUE(active("Bg1/spot3/object"));
    EXPECT_TRUE(active("Bg1/shown_later"));
    EXPECT_FALSE(active("Bg1/hidden_later"));
    EXPECT_TRUE(active("inventory/right_arw")) << "the background restored its arrows";

    // Resumed: the solved hotspot starts in its solved state.
    play(scene, lk::PlatformKind::desktop, true);
    // No time is advanced after resuming, so the solved state must be in place from the start and
    // not come from a second delayed reveal.
    EXPECT_TRUE(active("Bg1/spot3/object"));
    EXPECT_FALSE(active("Bg1/spot3/panel"));
    EXPECT_FALSE(collider_on(find("Bg1/spot3")));
    EXPECT_TRUE(active("Bg1/shown_later"));
    EXPECT_FALSE(active("Bg1/hidden_later"));
}

TEST_F(ZoomTest, ZeroDelayRevealComesFromTheDelayedCall) {
    play();
    tap("Bg1/spot3");
    global().Zoom_Touch->hide_show_fun();
    EXPECT_FALSE(active("Bg1/spot3/object")) << "not within hide_show_fun";
    // One frame is enough for a delay of zero, but the call still has to pass through the
    // scheduler.
    runner->frames(1);
    EXPECT_TRUE(active("Bg1/spot3/object"));
}

TEST_F(ZoomTest, FinalHotspotCompletesThreeThenTwoSecondsLater) {
    for (lk::PlatformKind platform : {lk::PlatformKind::desktop, lk::PlatformKind::phone}) {
        SCOPED_TRACE(lk::platform_name(platform));
        const char* screen = platform == lk::PlatformKind::phone ? "AndroidComplete" : "GameComplete";
        const char* other = platform == lk::PlatformKind::phone ? "GameComplete" : "AndroidComplete";
        play(room_scene(kFinalHotspot), platform);
        tap("Bg1/spot9");
        ASSERT_EQ(Global::current_zoom, 9);
        // The puzzle's open_fun calls the one hotspot Global knows (spot3);
        // the sequence acts on the hotspot that was opened.
        Global::mouse_enabled = false;
        global().Zoom_Touch->hide_show_fun();
        // Times count from hide_show_fun: the checks fall at 2.95 and 3.05 s around the first
        // step, at 4.05 s once the scaling has ended, and at 4.90 and 5.05 s around the final
        // screen.
        runner->advance(2.95);
        EXPECT_EQ(audio().play_count("Gameover_snd"), 0u);
        EXPECT_FALSE(active("complete"));
        runner->advance(0.1);
        EXPECT_EQ(audio().play_count("Gameover_snd"), 1u);
        EXPECT_TRUE(active("complete"));
        EXPECT_TRUE(active("Bg1/spot9/char"));
        runner->advance(1.0);
        EXPECT_NEAR(find("Bg1/spot9/char")->local_scale().x, 2, 1e-4);
        EXPECT_NEAR(find("complete")->local_scale().x, 100, 1e-3);
        EXPECT_NEAR(find("complete")->local_position().y, 200, 1e-3);
        runner->advance(0.85);
        EXPECT_FALSE(active(screen));
        EXPECT_FALSE(Global::mouse_enabled);
        runner->advance(0.15);
        EXPECT_TRUE(active(screen));
        EXPECT_FALSE(active(other));
        for (const char* p : {"Box", "complete", "inventory", "Bg1"}) EXPECT_FALSE(active(p)) << p;
        EXPECT_TRUE(Global::mouse_enabled);
    }
}

TEST_F(ZoomTest, OrdinaryHotspotStartsNoCompletion) {
    play();
    tap("Bg1/spot3");
    global().Zoom_Touch->hide_show_fun();
    // Longer than the five seconds the final hotspot needs, so a completion started by mistake
    // would have shown by now.
    runner->advance(6);
    EXPECT_EQ(audio().play_count("Gameover_snd"), 0u);
    EXPECT_FALSE(active("GameComplete"));
}

TEST_F(ZoomTest, InnerViewListsAreFilledAtStart) {
    play(room_scene(
        R"({"name": "lists", "components": [{"type": "Container_Zoom", "inner2": "5,11,12", "inner10": "8"}]})"));
    EXPECT_EQ(Global::inner2, (std::vector<std::string>{"5", "11", "12"}));
    EXPECT_EQ(Global::inner10, std::vector<std::string>{"8"});
    EXPECT_TRUE(Global::inner1.empty());
    // Compares addresses: inner_arr must hand out the list itself, not a copy with equal contents.
    EXPECT_EQ(Global::inner_arr(2), &Global::inner2);
}

TEST_F(ZoomTest, PropertyRecordsItsNodeAtItsOwnStart) {
    play(room_scene(R"({"name": "piece", "position": [10, 20, 0], "scale": [2, 3, 1], "rotation": 90,
        "components": [{"type": "Sprite", "sorting_order": 7}, {"type": "Property", "val": 4, "id": "b_num"}]})"));
    const Property& p = *find("Bg1/piece")->get<Property>();
    EXPECT_EQ(p.val, 4);
    EXPECT_EQ(p.id, "b_num");
    // The recorded values are local. Under the canvas scale of 0.01 the world x would be 0.1, not
    // 10. The scene's single rotation number is recorded as the z angle.
    EXPECT_FLOAT_EQ(p.position.x, 10);
    EXPECT_FLOAT_EQ(p.scale.y, 3);
    EXPECT_FLOAT_EQ(p.rotation.z, 90);
    EXPECT_EQ(p.sort_order, 7);

    // Added at run time, it records the node as it is when the bag starts.
    lk::Node& n = *find("Bg1/piece");
    Property& late = n.add<Property>();
    // Moved after the component is added but before the frame in which it starts, so 30 shows that
    // recording happens at start; recording on adding would give 10.
    n.set_local_position({30, 40, 0});
    runner->frames(1);
    EXPECT_FLOAT_EQ(late.position.x, 30);
}

}  // namespace
}  // namespace room_test
