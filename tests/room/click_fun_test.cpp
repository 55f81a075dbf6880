// The clickable buttons: press feedback, the shared press gate, the close
// button of close-up and inner views, the sound button, links, the hand-over
// to a lock that takes its buttons' presses, and the save at every release.
#include "room/click_fun.h"

#include "platform/backend/headless/headless_device_services.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/host_page.h"
#include "tests/room/room_fixture.h"

namespace room_test {
namespace {

// Stands in for a lock whose wheels are clickable buttons.
struct TestLock : lk::Component, ClickTarget {
    // Registers under the name TestLock, which the scene text in the lock test uses as its
    // component type.
    LK_COMPONENT(TestLock)
public:
    // Names are kept in the order the presses arrive, so a press delivered twice would show up as
    // a second entry.
    std::vector<std::string> pressed;
    void click_fun(lk::Node& clk_node) override { pressed.push_back(clk_node.name()); }
};

class ClickTest : public RoomTest {
protected:
    // The type has to be in the registry before a test loads a scene naming "TestLock". It is
    // added after the base set-up has run.
    void SetUp() override {
        RoomTest::SetUp();
        lk::component_registry().add<TestLock>();
    }
};

// Each case closes just one of the three gates and leaves the other two open, so every gate must
// be able to refuse a press by itself. For clk_enable, 0 means free and 1 means a press holds it.
TEST_F(ClickTest, RefusedPressLightsTheGlowAndDoesNothingElse) {
    struct Case {
        const char* why;
        bool menu_open, mouse_enabled;
        int clk_enable;
    } cases[] = {
        {"menu open", true, true, 0},
        {"global gate closed", false, false, 0},
        {"another press in progress", false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        play();
        // The gates are set after play(), so that they apply to this press and not to the loading
        // of the scene. The click count is taken first and compared as a difference, which keeps
        // sounds from before the press out of the result.
        const std::size_t clicks = audio().play_count("Clk_snd");
        Global::menu_open = c.menu_open;
        Global::mouse_enabled = c.mouse_enabled;
        Click_fun::clk_enable = c.clk_enable;
        const lk::Vec3 scale = find("inventory/i_btn/ipanel_down")->local_scale();
        pointer->press(*find("inventory/i_btn/ipanel_down"));
        EXPECT_TRUE(active("inventory/i_btn/ipanel_down/glow"));
        runner->advance(0.2);
        EXPECT_FLOAT_EQ(find("inventory/i_btn/ipanel_down")->local_scale().x, scale.x) << "no shrink";
        pointer->release();
        EXPECT_FALSE(active("inventory/i_btn/ipanel_down/glow"));
        // A refused press does not own the gates, so its release must leave them as they were.
        // Resetting clk_enable to 0 in the third case would free a gate that another press still
        // holds.
        EXPECT_EQ(Click_fun::clk_enable, c.clk_enable);
        EXPECT_EQ(Global::mouse_enabled, c.mouse_enabled);
        EXPECT_EQ(audio().play_count("Clk_snd"), clicks);
    }
}

// An accepted tap closes both the global gate and the buttons' own gate for 0.2 s. The second tap
// at about 0.1 s is refused although it goes to a different button; at about 0.25 s both gates are
// open and the same tap counts.
TEST_F(ClickTest, SecondTapWithinTheGapIsRefused) {
    play();
    tap("inventory/i_btn/ipanel_down");
    EXPECT_EQ(audio().play_count("Clk_snd"), 1u);
    EXPECT_FALSE(Global::mouse_enabled);
    EXPECT_EQ(Click_fun::clk_enable, 1);
    runner->advance(0.1);
    tap("inventory/i_btn/ipanel_up");
    EXPECT_EQ(audio().play_count("Clk_snd"), 1u) << "refused within 0.2 s";
    runner->advance(0.15);
    EXPECT_TRUE(Global::mouse_enabled);
    EXPECT_EQ(Click_fun::clk_enable, 0);
    tap("inventory/i_btn/ipanel_up");
    EXPECT_EQ(audio().play_count("Clk_snd"), 2u);
}

TEST_F(ClickTest, PressShrinksAndReleaseRestoresTheScale) {
    play();
    lk::Node& b = *find("inventory/i_btn/ipanel_down");
    // A starting scale other than 1 shows that the shrink is relative: 2 becomes 1.8, a tenth
    // less, while z stays at 1. It also shows that the release returns to the button's own scale
    // and not to 1.
    b.set_local_scale({2, 2, 1});
    pointer->press(b);
    runner->advance(0.2);
    EXPECT_NEAR(b.local_scale().x, 1.8f, 1e-4);
    EXPECT_FLOAT_EQ(b.local_scale().z, 1);
    pointer->release();
    runner->advance(0.2);
    // The restoring tween outlasts the scroll button's instant (1, 1, 1).
    EXPECT_NEAR(b.local_scale().x, 2.0f, 1e-4);
}

TEST_F(ClickTest, EveryAcceptedReleaseSaves) {
    // The three buttons do different work on release (scrolling, sound, a link), so the save
    // cannot depend on what the button does.
    for (const char* button : {"inventory/i_btn/ipanel_down", "inventory/sound", "inventory/Web_logo"}) {
        SCOPED_TRACE(button);
        play();
        // Any save file left from before the tap is deleted, so the file found afterwards must
        // have been written by this press and release.
        std::filesystem::remove(save_path());
        tap(button);
        EXPECT_TRUE(std::filesystem::exists(save_path()));
    }
}

// A press accepted, then the global gate closed by something else before the
// release: the refused release must give the family's gate back.
TEST_F(ClickTest, RefusedReleaseDoesNotLockTheButtons) {
    // Press and release are separate steps here because the gate has to change between them. The
    // press has already taken clk_enable, and if the refused release kept it at 1, later presses
    // on all buttons of the family would be refused.
    play();
    pointer->press(*find("inventory/i_btn/ipanel_down"));
    ASSERT_EQ(Click_fun::clk_enable, 1);
    Global::mouse_enabled = false;
    pointer->release();
    EXPECT_EQ(Click_fun::clk_enable, 0);
    EXPECT_TRUE(lk::log().mentions("release refused; press gate released"));
    Global::mouse_enabled = true;
    tap("inventory/i_btn/ipanel_up");
    // A count of 1 belongs to this second tap: the click sound comes with an accepted release, so
    // the first press made none.
    EXPECT_EQ(audio().play_count("Clk_snd"), 1u) << "buttons work again";
    EXPECT_FALSE(Global::mouse_enabled);
}

// A button hidden while pressed never hears its release.
TEST_F(ClickTest, ButtonHiddenWhilePressedGivesTheGateBack) {
    play();
    tap("Bg1/spot3");
    ASSERT_TRUE(active("zoom_container/zoom_close"));
    pointer->press(*find("zoom_container/zoom_close"));
    ASSERT_EQ(Click_fun::clk_enable, 1);
    Global::zoom = false;  // the view closes by another way; Global hides the button
    // The button is hidden during the next frame, not at the assignment, so one frame must run
    // before the glow and the gate are checked.
    runner->frames(1);
    ASSERT_FALSE(active("zoom_container/zoom_close"));
    EXPECT_FALSE(active("zoom_container/zoom_close/glow"));
    EXPECT_EQ(Click_fun::clk_enable, 0);
    // The pointer is still down on the hidden button. Letting it go must neither play a click nor
    // take the gate again, or the tap that follows would not give a count of exactly 1.
    pointer->release();
    tap("inventory/i_btn/ipanel_up");
    EXPECT_EQ(audio().play_count("Clk_snd"), 1u);
}

// The two flags decide where closing leads: back to the close-up view when both are true,
// otherwise to the room. Both false is not listed, since then no view is open to be closed.
struct CloseCase {
    const char* name;
    bool from_zoom;  // the inner view was opened from a close-up view
    bool inner;      // an inner view is open
};

TEST_F(ClickTest, ZoomCloseReturnsWhereTheViewWasOpenedFrom) {
    const CloseCase cases[] = {
        {"inner view opened from a close-up view", true, true},
        {"inner view opened from a room", false, true},
        {"plain close-up view", true, false},
    };
    // The item starts inactive, so it can become active in the cases with an inner view, where it
    // is recorded as current_inner_box. In the plain case nothing records it and it must stay
    // hidden.
    const std::string item = R"({"name": "item5", "active": false})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play(room_scene(item));
        if (c.from_zoom) {
            tap("Bg1/spot3");
            ASSERT_TRUE(active("zoom_container/zoom3"));
        }
        if (c.inner) {
            // What the inventory item's press does (opens "inner2").
            Global::inner_open = true;
            Global::current_inner_num = 2;
            Global::current_inner_box = find("Bg1/item5");
            // The close-up view and the room are both hidden whatever the view was opened from.
            // The close button therefore cannot tell from what is visible where to return and has
            // to remember it.
            for (const char* p : {"Menu", "zoom_container/zoom3", "Bg1", "inventory/left_arw", "inventory/right_arw"})
                find(p)->set_active(false);
            for (const char* p : {"zoom_container/zoom_close", "zoom_container/ibg", "zoom_container/inner2"})
                find(p)->set_active(true);
        }
        runner->advance(0.3);
        lk::log().clear();
        tap("zoom_container/zoom_close");
        runner->frames(1);
        // The word in the log follows from_zoom, not the place returned to: a plain close-up view
        // logs "True" and still ends in the room.
        EXPECT_TRUE(lk::log().contains(std::string("zoom_close") + (c.from_zoom ? "True" : "False")));
        EXPECT_EQ(audio().play_count("Clk_snd"), 1u);
        EXPECT_FALSE(Global::inner_open);
        EXPECT_FALSE(active("zoom_container/ibg"));
        EXPECT_FALSE(active("zoom_container/inner2"));
        const bool back_in_view = c.inner && c.from_zoom;
        EXPECT_EQ(Global::zoom, back_in_view);
        EXPECT_EQ(active("zoom_container/zoom3"), back_in_view);
        EXPECT_EQ(active("zoom_container/bg"), back_in_view);
        EXPECT_EQ(active("zoom_container/zoom_close"), back_in_view);
        EXPECT_EQ(active("Bg1"), !back_in_view);
        EXPECT_EQ(active("Menu"), !back_in_view);
        EXPECT_EQ(active("Bg1/item5"), c.inner) << "the item whose view it was is back";
        if (!back_in_view) {
            EXPECT_TRUE(active("inventory/right_arw")) << "the background restored its arrows";
        }
    }
}

// The wheel is a child of the node carrying the TestLock, and its press is passed up to that lock.
// The scale is read both during the press and after the release, because a wheel at scale 100 must
// neither shrink nor be set to some other resting scale.
TEST_F(ClickTest, LockButtonsGoToTheLockWithoutShrinking) {
    const std::string lock = R"({"name": "lock", "position": [200, -150, 0], "components": [{"type": "TestLock"}],
        "children": [{"name": "w1", "scale": [100, 100, 1], "components": [{"type": "BoxCollider2D"}, {"type": "Click_fun"}]}]})";
    play(room_scene(lock));
    lk::Node& wheel = *find("Bg1/lock/w1");
    pointer->press(wheel);
    runner->advance(0.2);
    EXPECT_FLOAT_EQ(wheel.local_scale().x, 100);
    pointer->release();
    runner->advance(0.2);
    EXPECT_FLOAT_EQ(wheel.local_scale().x, 100);
    EXPECT_EQ(find("Bg1/lock")->get<TestLock>()->pressed, std::vector<std::string>{"w1"});
    EXPECT_EQ(audio().play_count("Clk_snd"), 0u) << "the lock plays its own sound";
    EXPECT_TRUE(Global::mouse_enabled);
}

TEST_F(ClickTest, SoundButtonPausesAndResumesAllOutput) {
    play();
    ASSERT_TRUE(audio().is_playing("Bg_snd"));
    tap("inventory/sound");
    EXPECT_TRUE(audio().paused());
    EXPECT_TRUE(active("inventory/sound/off"));
    // The second tap must come after the 0.2 s gap that follows an accepted press; without the
    // wait it would be refused and the sound would stay paused.
    runner->advance(0.3);
    tap("inventory/sound");
    EXPECT_FALSE(audio().paused());
    EXPECT_FALSE(active("inventory/sound/off"));
    EXPECT_TRUE(audio().is_playing("Bg_snd"));
}

TEST_F(ClickTest, LinksOpenByBuild) {
    // Desktop: the system opens the portal's home address.
    play();
    // The address is set after the scene is loaded and is still the one opened, so the button
    // reads the setting when it is pressed.
    runner->world().settings().set("home_portal_url", "https://portal.example/");
    tap("inventory/Web_logo");
    auto& dev = runner->device_services();
    EXPECT_EQ(dev.device->opened_urls(), std::vector<std::string>{"https://portal.example/"});

    // Browser: the hosting page opens the walkthrough in a new tab, after
    // the portal advertisement; the log says whether the site is the maker's.
    struct Case {
        const char* site;
        const char* line;
        const char* not_line;
    } cases[] = {{"other.example", "w_ad_calling", "tvl_www"}, {"home.example", "tvl_www", "w_ad_calling"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        play(room_scene(), lk::PlatformKind::browser);
        // The site name is compared with this setting: "home.example" equals it and logs
        // "tvl_www", while "other.example" does not and logs "w_ad_calling". The page opened is
        // the same in both cases.
        runner->world().settings().set("home_portal_domain1", "home.example");
        Global::website_name = c.site;
        lk::log().clear();
        tap("inventory/Walkthrough");
        EXPECT_TRUE(lk::log().contains(c.line));
        EXPECT_FALSE(lk::log().contains(c.not_line));
        const auto& scripts = runner->device_services().host_page->scripts();
        ASSERT_FALSE(scripts.empty());
        // The last script is checked and not the number of scripts, since others may be run on the
        // page before the new tab is opened.
        EXPECT_EQ(scripts.back(), lk::new_tab_script("https://example.org/walk"));
    }
}

}  // namespace
}  // namespace room_test
