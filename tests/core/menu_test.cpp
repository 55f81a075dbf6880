// The in-game menu: sliding in and out, the gate that holds the room's
// hotspots and arrows while it is open, the 0.3 s gates, the music and
// sound-effects switches, the walkthrough by build, and the press gate that
// a refused release must not leave closed.
#include "core/menu_script.h"
#include "platform/backend/headless/headless_audio.h"
#include "tests/puzzles/puzzle_fixture.h"

namespace puzzle_test {
namespace {

// Drives the in-game menu through simulated taps and checks the panel, the sound switches and the
// gates around them. Set-up starts a room, then each test taps buttons and advances the clock past
// or short of the 0.3 s slide. Two shared values decide whether a tap counts:
// Global::mouse_enabled is false while the panel moves, and Menu_Script::clk_enab is 1 from an
// accepted press until it is given back. Global::menu_open separately holds back the room behind
// the panel.
class Menu : public PuzzleTest {
protected:
    // The base set-up must run before play starts the program. The walkthrough test later calls
    // play again to switch platform.
    void SetUp() override {
        PuzzleTest::SetUp();
        play({});
    }
    void tap_menu(const std::string& button) { tap("Menu/" + button); }
    float panel_x() { return find("Menu")->local_position().x; }
};

// Opening and closing are not mirror images. On opening, menu_open and the buttons switch on at
// once; on closing, both stay on until the slide ends, and only the close and on icons change
// immediately.
TEST_F(Menu, SettingsButtonSlidesThePanelInAndOut) {
    tap_menu("setting_btn");
    EXPECT_TRUE(Global::menu_open) << "open before the panel has moved";
    EXPECT_TRUE(active("Menu/setting_btn/close"));
    EXPECT_FALSE(active("Menu/setting_btn/on"));
    for (const char* b : {"Walkthrough", "sfx_sound", "bg_sound"}) EXPECT_TRUE(active(std::string("Menu/") + b)) << b;
    EXPECT_FALSE(Global::mouse_enabled);
    EXPECT_GE(audio().play_count("Clk_snd"), 1u);
    runner->advance(0.3);
    EXPECT_NEAR(panel_x(), Menu_Script::kOpenX, 1e-3f);
    EXPECT_TRUE(Global::mouse_enabled);
    EXPECT_EQ(Menu_Script::clk_enab, 0);

    // The earlier save is deleted so that the file found after the tap must have been written by
    // that tap.
    std::filesystem::remove(save_path());
    tap_menu("setting_btn");
    EXPECT_TRUE(std::filesystem::exists(save_path())) << "an accepted release saves";
    EXPECT_TRUE(active("Menu/setting_btn/on"));
    EXPECT_FALSE(active("Menu/setting_btn/close"));
    EXPECT_TRUE(Global::menu_open) << "the panel's buttons work while it slides out";
    EXPECT_TRUE(active("Menu/sfx_sound"));
    runner->advance(0.3);
    EXPECT_FALSE(Global::menu_open);
    EXPECT_NEAR(panel_x(), Menu_Script::kClosedX, 1e-3f);
    for (const char* b : {"Walkthrough", "sfx_sound", "bg_sound"}) EXPECT_FALSE(active(std::string("Menu/") + b)) << b;
}

TEST_F(Menu, OpenMenuHoldsHotspotsAndArrowsUntilClosed) {
    tap_menu("setting_btn");
    // 0.35 s is past the slide, so mouse_enabled is true again and the taps below can only be held
    // back by the open menu.
    runner->advance(0.35);
    tap("Bg1/spot3");
    EXPECT_FALSE(Global::zoom);
    tap("inventory/right_arw");
    // Gives a background change time to happen, so that a late one would be caught as well.
    runner->advance(0.3);
    EXPECT_EQ(Global::current_bg, 1);
    EXPECT_TRUE(active("Bg1"));

    tap_menu("setting_btn");
    runner->advance(0.2);
    tap("Bg1/spot3");
    EXPECT_FALSE(Global::zoom) << "still held while the panel slides out";
    // Together with the 0.2 s above this makes 0.35 s since the closing tap, so the slide is over.
    runner->advance(0.15);
    tap("Bg1/spot3");
    EXPECT_TRUE(Global::zoom) << "reacts again once the menu has closed";
}

TEST_F(Menu, ArrowsReactAgainAfterClosing) {
    tap_menu("setting_btn");
    runner->advance(0.35);
    tap_menu("setting_btn");
    runner->advance(0.35);
    tap("inventory/right_arw");
    runner->advance(0.5);
    EXPECT_EQ(Global::current_bg, 2);
}

TEST_F(Menu, SecondPressWithinTheGateIsRefused) {
    tap_menu("setting_btn");
    runner->advance(0.1);
    tap_menu("sfx_sound");
    EXPECT_TRUE(Global::vfx_sound) << "refused within 0.3 s";
    runner->advance(0.25);
    tap_menu("sfx_sound");
    EXPECT_FALSE(Global::vfx_sound);
}

TEST_F(Menu, MusicSwitchStopsAndRestartsTheMusic) {
    ASSERT_TRUE(audio().is_playing("Bg_snd"));
    tap_menu("setting_btn");
    runner->advance(0.35);
    tap_menu("bg_sound");
    EXPECT_FALSE(audio().is_playing("Bg_snd")) << "stopped at once";
    EXPECT_TRUE(active("Menu/bg_sound/off"));
    EXPECT_FALSE(active("Menu/bg_sound/on"));
    runner->advance(1);
    // The count is taken while the music is off. One more play afterwards shows a fresh start,
    // which is_playing alone could not tell from a resumed sound.
    const std::size_t plays = audio().play_count("Bg_snd");
    tap_menu("bg_sound");
    EXPECT_TRUE(audio().is_playing("Bg_snd"));
    EXPECT_EQ(audio().play_count("Bg_snd"), plays + 1) << "started again from the beginning";
    EXPECT_TRUE(active("Menu/bg_sound/on"));
}

TEST_F(Menu, EffectsSwitchLeavesTheMusicPlaying) {
    tap_menu("setting_btn");
    runner->advance(0.35);
    tap_menu("sfx_sound");
    EXPECT_FALSE(Global::vfx_sound);
    EXPECT_TRUE(active("Menu/sfx_sound/off"));
    EXPECT_TRUE(audio().is_playing("Bg_snd"));
    runner->advance(0.35);
    const std::size_t clicks = audio().play_count("Clk_snd");
    // This tap closes the menu and would normally click. The menu then has to be opened again
    // before the effects switch can be reached to turn them back on.
    tap_menu("setting_btn");
    EXPECT_EQ(audio().play_count("Clk_snd"), clicks) << "effects are off";
    runner->advance(0.35);
    tap_menu("setting_btn");
    runner->advance(0.35);
    tap_menu("sfx_sound");
    EXPECT_TRUE(Global::vfx_sound);
    EXPECT_TRUE(active("Menu/sfx_sound/on"));
}

// The same button has two routes: the browser build runs one page script that opens the
// walkthrough in a new tab, and the phone build asks for a rewarded advertisement. This scene has
// no component to show one, so the phone route ends in a log line.
TEST_F(Menu, WalkthroughByBuild) {
    play({}, lk::PlatformKind::browser);
    tap_menu("setting_btn");
    runner->advance(0.35);
    // Press and release are separate here, because the shrink to 0.9 can only be seen while the
    // button is held.
    pointer->press(*find("Menu/Walkthrough"));
    runner->advance(0.1);
    EXPECT_NEAR(find("Menu/Walkthrough")->local_scale().x, 0.9f, 1e-3f) << "only this button shrinks";
    pointer->release(*find("Menu/Walkthrough"));
    ASSERT_EQ(page().scripts().size(), 1u);
    EXPECT_NE(page().scripts()[0].find("https://example.org/walk"), std::string::npos);
    EXPECT_NE(page().scripts()[0].find("_blank"), std::string::npos);
    EXPECT_EQ(page_calls("gd_ad_fun"), 0u) << "no portal advertisement from the menu";
    runner->advance(0.2);
    EXPECT_NEAR(find("Menu/Walkthrough")->local_scale().x, 1.0f, 1e-3f);

    play({}, lk::PlatformKind::phone);
    tap_menu("setting_btn");
    runner->advance(0.35);
    tap_menu("Walkthrough");
    EXPECT_TRUE(lk::log().contains("ShowRewardedAds: the scene has no EMP_Script; skipped"));
}

// An accepted press sets clk_enab to 1 and its release normally clears it. If a refused release
// left it at 1, later presses would be turned away, so the final tap proves that the menu still
// opens.
TEST_F(Menu, RefusedReleaseDoesNotLockTheButtons) {
    // Accepted press, then the global gate closes before the release.
    pointer->press(*find("Menu/setting_btn"));
    EXPECT_EQ(Menu_Script::clk_enab, 1);
    Global::mouse_enabled = false;
    pointer->release(*find("Menu/setting_btn"));
    EXPECT_FALSE(Global::menu_open);
    EXPECT_EQ(Menu_Script::clk_enab, 0) << "the refused release gives the gate back";
    Global::mouse_enabled = true;
    tap_menu("setting_btn");
    EXPECT_TRUE(Global::menu_open);
}

TEST_F(Menu, PanelButtonShownWhileClosedDoesNotLockTheButtons) {
    // Panel buttons are normally hidden while the menu is closed; this one is forced visible to
    // get a tap to it. The tap must change nothing and leave both gates open.
    find("Menu/sfx_sound")->set_active(true);
    tap_menu("sfx_sound");
    EXPECT_TRUE(Global::vfx_sound) << "no effect while the menu is closed";
    EXPECT_EQ(Menu_Script::clk_enab, 0);
    EXPECT_TRUE(Global::mouse_enabled);
    tap_menu("setting_btn");
    EXPECT_TRUE(Global::menu_open);
}

TEST_F(Menu, ButtonHiddenWhilePressedGivesTheGateBack) {
    tap_menu("setting_btn");
    runner->advance(0.35);
    pointer->press(*find("Menu/Walkthrough"));
    runner->advance(0.1);
    // The button vanishes between press and release, so the release below names no node. The gate
    // and the button's size must be restored all the same, and the tap on another button shows
    // that the menu still reacts.
    find("Menu/Walkthrough")->set_active(false);
    pointer->release();
    EXPECT_EQ(Menu_Script::clk_enab, 0);
    runner->advance(0.2);
    EXPECT_NEAR(find("Menu/Walkthrough")->local_scale().x, 1.0f, 1e-3f);
    tap_menu("sfx_sound");
    EXPECT_FALSE(Global::vfx_sound);
}

}  // namespace
}  // namespace puzzle_test
