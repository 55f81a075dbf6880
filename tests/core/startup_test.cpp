// Start-up by build, the title's pages, the score, every-frame work, sound.
#include "core/title.h"
#include "platform/backend/headless/headless_audio.h"
#include "platform/draw/canvas_scaler.h"
#include "platform/draw/text.h"
#include "platform/services/audio.h"
#include "tests/core/core_fixture.h"

namespace core_test {
namespace {

using StartupTest = CoreTest;

// Each row starts the program once on one platform and makes the same five checks, so builds
// differ only where their rows do; the trace puts the platform's name into a failure.
TEST_F(StartupTest, BuildDifferences) {
    struct Case {
        lk::PlatformKind platform;
        float match;
        bool progress_bar, store_links, banner;
    } cases[] = {
        {lk::PlatformKind::phone, 1.0f, true, false, false},
        {lk::PlatformKind::browser, 0.0f, false, true, true},
        {lk::PlatformKind::desktop, 0.0f, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(lk::platform_name(c.platform));
        start(c.platform);
        EXPECT_FLOAT_EQ(runner->world().root().get<lk::CanvasScaler>()->match(), c.match);
        EXPECT_EQ(active("Title/ProgressBar"), c.progress_bar);
        EXPECT_EQ(active("inventory/Web_logo"), c.store_links);
        EXPECT_EQ(active("inventory/Android_link"), c.store_links);
        EXPECT_EQ(active("Title/Android_Title Banner"), c.banner);
    }
}

TEST_F(StartupTest, StartUpLaysOutTheTitle) {
    start();
    EXPECT_FALSE(active("Box"));
    EXPECT_FALSE(active("inventory"));
    EXPECT_FALSE(active("black"));
    EXPECT_TRUE(active("Title"));
    EXPECT_FALSE(active("Title/Test_Btn"));
    EXPECT_FLOAT_EQ(Global::ibox_pos.x, 300);
    EXPECT_EQ(find("Title/version")->get<lk::TextLabel>()->text(), "Current version 0.0.33");
    EXPECT_EQ(find("Title/inst/text")->get<lk::TextLabel>()->text(), "Tap things.");
    // The popup is active from the start, so its place, y 800, is checked as well as its switch.
    EXPECT_TRUE(active("Game_Popup"));
    EXPECT_FLOAT_EQ(find("Game_Popup")->local_position().y, 800);
}

// The range is half open: 5000 passes and 15000 fails. One start could land inside it by luck, so
// five are made.
TEST_F(StartupTest, ScoreIsDrawnInItsRangeAtEveryStart) {
    for (int i = 0; i < 5; ++i) {
        start();
        EXPECT_GE(Global::Score, 5000);
        EXPECT_LT(Global::Score, 15000);
    }
}

TEST_F(StartupTest, PlayClearsAnUnfinishedGameAndShowsThePlayScene) {
    start();
    // Progress is set before SaveGame and the program is then started again, so that the title
    // meets a game in progress.
    Global::code_arr[5] = true;
    Global::resume = true;
    global().SaveGame();
    start();
    // Ends the test on failure: had the save not been picked up, the cleared flag and the absent
    // file below could hold without play_fun doing anything.
    ASSERT_TRUE(active("Title/Play_Page/Resume"));
    find("Title")->get<Title>()->play_fun();
    EXPECT_FALSE(Global::code_arr[5]);
    EXPECT_FALSE(std::filesystem::exists(save_path()));
    EXPECT_FALSE(active("Title"));
    for (const char* p : {"Menu", "Bg1", "black", "inventory", "inventory/Boxes"}) EXPECT_TRUE(active(p)) << p;
    EXPECT_TRUE(runner->services().audio->is_playing("Bg_snd"));
}

TEST_F(StartupTest, ResumeKeepsTheProgress) {
    start();
    Global::code_arr[5] = true;
    Global::resume = true;
    global().SaveGame();
    start();
    // The saved game is the same as in the play_fun test, but here entry 5 must stay set.
    find("Title")->get<Title>()->resume_fun();
    EXPECT_TRUE(Global::code_arr[5]);
    EXPECT_TRUE(active("Bg1"));
}

TEST_F(StartupTest, InstructionShowsTheAlertFirstWhileAGameIsInProgress) {
    start();
    Global::resume = true;
    global().SaveGame();
    start();
    Title& title = *find("Title")->get<Title>();
    // With a saved game the first inst_fun stops at the alert; a second one, after the cancel,
    // gets through to the instructions and hides Play_Page.
    title.inst_fun();
    EXPECT_TRUE(active("Title/Play_Page/Alert"));
    EXPECT_FALSE(active("Title/inst"));
    title.alert_cancel_fun();
    EXPECT_FALSE(active("Title/Play_Page/Alert"));
    title.inst_fun();  // the alert counts as shown
    EXPECT_TRUE(active("Title/inst"));
    EXPECT_FALSE(active("Title/Play_Page"));
}

TEST_F(StartupTest, InstructionOpensAtOnceWithoutAGameInProgress) {
    start();
    find("Title")->get<Title>()->inst_fun();
    EXPECT_TRUE(active("Title/inst"));
    EXPECT_FALSE(active("Title/Play_Page/Alert"));
}

TEST_F(StartupTest, EveryFrameTheCloseButtonFollowsTheOpenViews) {
    start();
    lk::Node* close = find("zoom_container/zoom_close");
    // A scale the program must overwrite: finding 100, 100, 1 after one frame shows that the frame
    // set it, not the scene.
    close->set_local_scale({3, 3, 1});
    Global::zoom = true;
    runner->frames(1);
    EXPECT_TRUE(close->active_self());
    EXPECT_EQ(close->local_scale(), (lk::Vec3{100, 100, 1}));
    EXPECT_FALSE(active("inventory/pop_up_btn"));
    Global::zoom = false;
    Global::Bg_Entered = Global::popup_loaded = true;
    runner->frames(1);
    EXPECT_FALSE(close->active_self());
    EXPECT_TRUE(active("inventory/pop_up_btn"));
}

TEST_F(StartupTest, TestingModeShowsTheButtonAndFillsTheOverlay) {
    start(lk::PlatformKind::desktop, R"("testing": true)");
    EXPECT_TRUE(active("Title/Test_Btn"));
    // These two flags bring pop_up_btn up in the close button's test; here it must stay hidden.
    Global::Bg_Entered = Global::popup_loaded = true;
    runner->frames(1);
    EXPECT_FALSE(active("inventory/pop_up_btn"));  // never during testing
    Global::zoom = true;
    global().test_fun("7", true, "3,4", 2);
    EXPECT_TRUE(active("testing"));
    EXPECT_TRUE(active("testing/view"));
    auto text = [&](const char* p) { return find(std::string("testing/") + p)->get<lk::TextLabel>()->text(); };
    EXPECT_EQ(text("zoom"), "Zoom-7");
    EXPECT_EQ(text("clue"), "Clue-True");
    EXPECT_EQ(text("i_remove"), "Remove-3,4");
    EXPECT_EQ(text("hint"), "Hint-2");
    // Without a zoom the first argument moves to the clue label: 7 shows as Hint Showing-7 rather
    // than Zoom-7, and the view node is hidden.
    Global::zoom = false;
    global().test_fun("7", false, "", 0);
    EXPECT_EQ(text("clue"), "Hint Showing-7");
    EXPECT_FALSE(active("testing/view"));
    global().testing_disable();
    EXPECT_FALSE(active("testing"));
    EXPECT_FALSE(active("Title/Test_Btn"));
}

TEST_F(StartupTest, SoundSwitchAndExactNames) {
    start();
    lk::HeadlessAudio& audio = *runner->services().audio;
    Global::vfx_sound = false;
    global().Play_Sound("Clk_snd");
    global().Play_Sound("Bg_snd");
    // The switch holds back Clk_snd but not Bg_snd. No frame is run before the checks, so
    // Play_Sound has to act within the call.
    EXPECT_FALSE(audio.is_playing("Clk_snd"));
    EXPECT_TRUE(audio.is_playing("Bg_snd"));
    Global::vfx_sound = true;
    global().Play_Sound("CLK_SND");
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::warning, "Sound:CLK_SNDnot found!"));
    global().Play_Sound("clk_snd");
    EXPECT_TRUE(audio.is_playing("clk_snd"));
    // Clk_snd and clk_snd are two sounds, told apart by case. Clk_snd is still silent, so the
    // request made while the switch was off was dropped, not kept for later.
    EXPECT_FALSE(audio.is_playing("Clk_snd"));
    global().Stop_Sound("Bg_snd");
    EXPECT_FALSE(audio.is_playing("Bg_snd"));
}

}  // namespace
}  // namespace core_test
