// The device services' components: the room picture's capture and its
// scale, push set-up, and the panel that tries the native dialogs out.
#include "device/my_screenshot.h"
#include "device/popup_view.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "tests/puzzles/puzzle_fixture.h"

namespace puzzle_test {
namespace {

// MyScreenShot with its picture element (hidden, as a close-up backdrop is
// while the room shows) and a container `container_px` high; a quad in the
// room that a test can move.
SceneParts shot_scene(int container_px) {
    SceneParts p;
    // The container's size is container_px / 100 and its scale 100, so its height comes to
    // container_px: 18 gives 0.18 x 100 = 18. std::to_string writes six decimals, as in 0.180000,
    // and the missing container's test relies on that form.
    p.global_fields = R"("testing": false, "MyScreenShot": "shot")";
    p.canvas_extra = R"({"name": "shot", "components": [{"type": "MyScreenShot", "m_Texture": "picture",
        "m_ImageContainer": "frame"}], "children": [
        {"name": "picture", "active": false, "components": [{"type": "Sprite"}]},
        {"name": "frame", "active": false, "scale": [100, 100, 1],
         "components": [{"type": "Sprite", "size": [1, )" +
                     std::to_string(container_px / 100.0) + R"(]}]}]},
        {"name": "quad", "scale": [100, 100, 1], "components": [{"type": "Sprite", "size": [1, 1]}]})";
    return p;
}

class DeviceServices : public PuzzleTest {
protected:
    // The hook is stored here and takes effect when a test starts the program. A test that assigns
    // its own before_load replaces this one whole, resolution and folder included. The scale tests
    // count on the height of 36.
    void SetUp() override {
        PuzzleTest::SetUp();
        before_load = [](lk::HeadlessRunner& r) {
            r.device_services().screenshots->set_resolutions({{64, 36, true}});
            r.device_services().screenshots->set_folder(r.world().settings().text("shots"));
        };
    }
    lk::RenderedScreenshots& shots() { return *runner->device_services().screenshots; }
    lk::HeadlessPush& push() { return *runner->device_services().push; }
    lk::HeadlessDialogs& dialogs() { return *runner->device_services().dialogs; }
    // The fatal check ends only this helper, not the calling test. The frame lets the answer reach
    // the panel before the caller reads its label.
    void press(const std::string& label) {
        ASSERT_TRUE(dialogs().answer(lk::DialogAnswer::press(label))) << label;
        runner->frames(1);
    }
};

TEST_F(DeviceServices, CaptureFitsThePictureToTheContainersHeight) {
    start_program(puzzle_scene(shot_scene(18)));
    EXPECT_FLOAT_EQ(Global::ss_scale, 1.0f) << "before the first capture";
    EXPECT_EQ(shots().captures_taken(), 0u) << "the title asks for no capture";
    press_play();  // the room is shown: it asks for a capture every frame
    runner->frames(2);
    // The scale is the container's height over the capture's, 18 / 36 = 0.5, and it must appear on
    // the picture node as well as in Global::ss_scale.
    EXPECT_FLOAT_EQ(Global::ss_scale, 0.5f) << "a picture twice as high as its container";
    lk::Node* picture = find("shot/picture");
    EXPECT_EQ(picture->get<lk::Sprite>()->picture(), shots().picture());
    EXPECT_FLOAT_EQ(picture->local_scale().y, 0.5f);
    EXPECT_EQ(shots().captures_taken(), 1u);
}

TEST_F(DeviceServices, UnchangedRoomCostsNoCaptureAndEachChangeOne) {
    start_program(puzzle_scene(shot_scene(36)));
    press_play();
    runner->advance(1);
    // The number of captures an appearing room takes may be anything from one to three, so later
    // counts are compared with this one.
    const std::size_t settled = shots().captures_taken();
    EXPECT_GE(settled, 1u);
    EXPECT_LE(settled, 3u) << "only the frames that changed while the room appeared";
    runner->advance(1);
    EXPECT_EQ(shots().captures_taken(), settled) << "a room that does not change costs no capture";
    EXPECT_GT(shots().captures_skipped(), 50u);
    EXPECT_FLOAT_EQ(Global::ss_scale, 1.0f);

    // A change to a node nobody sees leaves the drawing as it was.
    find("shot/picture")->set_local_position({5, 5, 0});
    runner->frames(3);
    EXPECT_EQ(shots().captures_taken(), settled);

    lk::Node* quad = find("quad");
    // Each move, from x 10 to x 60, is followed by its own frame, which makes six different
    // drawings. Moves without a frame between them would count as one change.
    for (int i = 1; i <= 6; ++i) {
        quad->set_local_position({static_cast<float>(10 * i), 0, 0});
        runner->frames(1);
    }
    // Idle frames after the last move: a late capture still gets in, and a needless one would push
    // the count past settled + 6.
    runner->frames(3);
    EXPECT_EQ(shots().captures_taken(), settled + 6) << "one capture for each changed frame";
}

TEST_F(DeviceServices, SaveWritesEachCaptureAsANewPngFile) {
    const auto folder = data_dir / "screenshots";
    // Takes the place of the fixture's hook to ask for two sizes, so that one save writes two
    // files. folder is captured by value, as the hook is stored and runs later.
    before_load = [folder](lk::HeadlessRunner& r) {
        r.device_services().screenshots->set_resolutions({{64, 36, true}, {32, 18, true}});
        r.device_services().screenshots->set_folder(folder.string());
    };
    start_program(puzzle_scene(shot_scene(36)));
    auto& shot = *find("shot")->get<MyScreenShot>();
    // This call comes before any capture and must warn. It uses up no number either: the first
    // save after the capture is still room1.
    shot.OnSaveCallback();
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::warning, "OnSaveCallback: no capture to write yet"));
    press_play();
    runner->frames(2);
    // Two saves of the same room must not overwrite each other: the number in the name goes up
    // with each call and both sizes of one save share it, giving 2 x 2 = 4 files.
    shot.OnSaveCallback();
    shot.OnSaveCallback();
    for (const char* f : {"room1_64x36.png", "room1_32x18.png", "room2_64x36.png", "room2_32x18.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / f)) << f;
    shot.OnDiscardCallback();
}

TEST_F(DeviceServices, MissingContainerIsReportedOnceAndTheScaleKept) {
    SceneParts p = shot_scene(36);
    // A container with no rectangle: neither a picture nor a collider.
    const std::string rect = R"("components": [{"type": "Sprite", "size": [1, 0.360000]}])";
    // The edit depends on the exact text from shot_scene, where 36 / 100.0 is written as 0.360000.
    // If that form changes, the test stops here, as replace would throw on npos.
    ASSERT_NE(p.canvas_extra.find(rect), std::string::npos);
    p.canvas_extra.replace(p.canvas_extra.find(rect), rect.size(), R"("components": [])");
    start_program(puzzle_scene(p));
    press_play();
    runner->frames(2);
    // A second change to the room makes the component meet the missing rectangle again, yet the
    // warning must be counted once.
    find("quad")->set_local_position({50, 0, 0});
    runner->frames(3);
    EXPECT_FLOAT_EQ(Global::ss_scale, 1.0f);
    std::size_t warnings = 0;
    for (const auto& e : lk::log().entries())
        if (e.text.find("MyScreenShot: m_Texture or m_ImageContainer") == 0) ++warnings;
    EXPECT_EQ(warnings, 1u);
}

const char* kPushId = "0f8fad5b-d9cb-469f-a165-70867728950e";

SceneParts push_scene(int notifiers = 1) {
    SceneParts p;
    for (int i = 0; i < notifiers; ++i)
        p.canvas_extra += std::string(i ? ", " : "") + R"({"name": "push)" + std::to_string(i) +
                          R"(", "components": [{"type": "PushNotifier"}]})";
    return p;
}

TEST_F(DeviceServices, PushSetUpMakesTheSixCallsInOrder) {
    for (const auto platform : {lk::PlatformKind::phone, lk::PlatformKind::desktop}) {
        SCOPED_TRACE(lk::platform_name(platform));
        before_load = [](lk::HeadlessRunner& r) { r.world().settings().set("push_app_id", kPushId); };
        play(push_scene(), platform);
        // Comparing the whole list fixes the order and rules out extra calls. The handler and the
        // options come between begin_setup and finish_setup; with the automatic prompt off,
        // permission is asked for by a call of its own at the end.
        EXPECT_EQ(push().calls(),
                  (std::vector<std::string>{std::string("begin_setup ") + kPushId, "set_opened_handler",
                                            "set_options auto_permission_prompt=False open_links_in_game=False",
                                            "finish_setup", "set_foreground_display system_notification",
                                            "request_permission"}));
        push().open_notification({"Hi", "A new room", "https://example.org"});
        runner->frames(2);  // opening one does nothing in the game
        EXPECT_TRUE(Global::mouse_enabled);
    }
}

TEST_F(DeviceServices, MalformedPushIdentifierIsReportedAndPushSkipped) {
    // After the first row, each value is one slip away from kPushId: the last digit missing, the
    // first hyphen moved to the end with the length unchanged, and a last character g, which is no
    // hexadecimal digit.
    for (const std::string id : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5bd9cb-469f-a165-70867728950e-",
                                 "0f8fad5b-d9cb-469f-a165-70867728950g"}) {
        SCOPED_TRACE(id);
        before_load = [id](lk::HeadlessRunner& r) {
            // An empty id leaves the setting unset, so that row tests its absence.
            if (!id.empty()) r.world().settings().set("push_app_id", id);
        };
        play(push_scene(), lk::PlatformKind::phone);
        EXPECT_TRUE(push().calls().empty());
        EXPECT_TRUE(lk::log().mentions("PushNotifier: the setting push_app_id"));
        EXPECT_FALSE(lk::log().mentions(id.empty() ? "no such text" : id)) << "the value is not written out";
    }
}

TEST_F(DeviceServices, BrowserBuildHasNoPushAndSaysSoOnce) {
    // The identifier is well formed, so the platform alone accounts for the skipped set-up. Two
    // notifiers must share one message, not log one each.
    before_load = [](lk::HeadlessRunner& r) { r.world().settings().set("push_app_id", kPushId); };
    play(push_scene(2), lk::PlatformKind::browser);
    EXPECT_TRUE(push().calls().empty());
    EXPECT_EQ(lk::log().count("PushNotifier: the browser build has no push service; no set-up"), 1u);
}

TEST_F(DeviceServices, PopupViewShowsEachDialogAndItsAnswer) {
    SceneParts p;
    p.canvas_extra = R"({"name": "panel", "components": [{"type": "PopupView", "txtLog": "log"}],
        "children": [{"name": "log", "components": [{"type": "TextLabel"}]}]})";
    play(p);
    auto& view = *find("panel")->get<PopupView>();
    auto shown = [&] { return find("panel/log")->get<lk::TextLabel>()->text(); };
    // A row opens one dialog through a pointer to member, checks its texts, presses a button by
    // its label and compares the outcome. The logged text need not repeat the label: pressing No1
    // gives No Button pressed.
    struct Row {
        void (PopupView::*open)();
        const char* title;
        const char* message;
        std::vector<std::string> buttons;
        const char* press;
        const char* logged;
    };
    const Row rows[] = {
        {&PopupView::OnDialogInfo, "Info popup", "Welcome To Native Popup", {"Ok"}, "Ok", "OK Button pressed"},
        {&PopupView::OnDialogConfirm,
         "Confirm popup",
         "Do you wants about app?",
         {"Yes", "No"},
         "Yes",
         "Yes Button pressed"},
        {&PopupView::OnDialogConfirm1,
         "Confirm popup",
         "Do you wants about app?",
         {"Yes", "No1"},
         "No1",
         "No Button pressed"},
        {&PopupView::OnDialogNeutral,
         "Like this game?",
         "Please rate to support future updates!",
         {"Rate app", "later", "No, thanks"},
         "later",
         "Later Button pressed"},
        {&PopupView::OnDialogNeutral1,
         "Like this game?",
         "Please rate to support future updates!",
         {"Rate app", "", "No, thanks"},
         "Rate app",
         "Rate Button pressed"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.press);
        // With the log emptied first, the text found at the end of the row was logged by this row.
        lk::log().clear();
        (view.*r.open)();
        const lk::DialogRecord* d = dialogs().newest_open();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->alert.title, r.title);
        EXPECT_EQ(d->alert.message, r.message);
        EXPECT_EQ(d->alert.buttons, r.buttons);
        press(r.press);
        EXPECT_EQ(shown(), r.logged);
        EXPECT_TRUE(lk::log().contains(r.logged));
    }
    EXPECT_TRUE(runner->device_services().device->opened_urls().empty()) << "the panel's Rate app opens nothing";

    view.OnDatePicker();
    ASSERT_TRUE(dialogs().newest_open());
    EXPECT_EQ(dialogs().newest_open()->initial, (lk::DateTime{1992, 5, 10, 0, 0, 0}));
    // A change made while the dialog is still open reaches the label too, and the same dialog can
    // be answered afterwards. The label puts the month first: month 6, day 10 reads 06/10.
    ASSERT_TRUE(dialogs().change_pick({1992, 6, 10, 0, 0, 0}));
    runner->frames(1);
    EXPECT_EQ(shown(), "06/10/1992 00:00:00");
    ASSERT_TRUE(dialogs().answer(lk::DialogAnswer::pick({1993, 1, 2, 0, 0, 0})));
    runner->frames(1);
    EXPECT_EQ(shown(), "01/02/1993 00:00:00");

    // The clock is set before the picker opens, so the test does not hang on the time of the run.
    // The label shows the full date along with the picked time.
    dialogs().set_now({2026, 12, 23, 9, 5, 0});
    view.OnTimePicker();
    ASSERT_TRUE(dialogs().answer(lk::DialogAnswer::pick({2026, 12, 23, 9, 30, 0})));
    runner->frames(1);
    EXPECT_EQ(shown(), "12/23/2026 09:30:00");
}

}  // namespace
}  // namespace puzzle_test
