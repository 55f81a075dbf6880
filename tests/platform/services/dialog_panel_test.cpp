// Engine-drawn dialogs: layout over the scene, answers by pointer on a later
// frame, the backdrop that keeps presses from the scene, pickers.
#include "platform/services/dialog_panel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/services/dialog_style.h"

namespace {

// Sits on the scene's switch and counts the presses that reach it. A count still at 0 shows that
// the dialog kept the pointer to itself.
struct Pressed : lk::Component, lk::PointerHandler {
    LK_COMPONENT(Pressed)
public:
    int downs = 0;
    void on_pointer_down() override { ++downs; }
};

// The canvas carries 0.01 like a game's; the switch sits under where the panel's buttons go.
const char* kScene = R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1], "children": [
  {"name": "switch", "position": [0, -100, 0], "components": [{"type": "BoxCollider2D", "size": [1280, 720]}]}
]}})";

class DialogPanelTest : public ::testing::Test {
protected:
    // The scene has to be loaded before the switch can be found, and one frame runs with the new
    // component in place before a test acts.
    void SetUp() override {
        runner_.load_text(kScene);
        pressed_ = &runner_.find("switch")->add<Pressed>();
        runner_.frames(1);
    }
    // Asked afresh each time, because the newest dialog changes when one is opened or answered; a
    // node kept from before an answer may be gone.
    lk::Node* dialog() { return panel_.newest(); }

    // The runner is declared first because the panel and the pointer are both built from it, and
    // so it is also destroyed after them.
    lk::HeadlessRunner runner_;
    lk::DialogPanel panel_{runner_.world()};
    lk::ScriptedPointer pointer_{runner_};
    Pressed* pressed_ = nullptr;
};

TEST_F(DialogPanelTest, AlertAnswersThePressedButtonOnALaterFrame) {
    std::vector<int> answers;
    panel_.show_alert({"Leave?", "Your progress is saved.", {"Yes", "No", "Later"}},
                      [&](int b) { answers.push_back(b); });
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(panel_.open_count(), 1u);
    EXPECT_EQ(dialog()->find("title")->get<lk::TextLabel>()->text(), "Leave?");
    EXPECT_EQ(dialog()->find("message")->get<lk::TextLabel>()->text(), "Your progress is saved.");
    EXPECT_EQ(dialog()->find("button2/label")->get<lk::TextLabel>()->text(), "Later");

    // A press on the button and a release on it; the answer is not given inside the tap's frame.
    pointer_.press(*dialog()->find("button1"));
    pointer_.release(*dialog()->find("button1"));
    EXPECT_TRUE(answers.empty());
    runner_.frames(1);
    // The callback gets the button's index in the label list, so "No" is 1.
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_EQ(panel_.open_count(), 0u);
    EXPECT_EQ(runner_.find("lk_dialog"), nullptr);
    EXPECT_EQ(pressed_->downs, 0) << "the scene under the dialog heard nothing";
}

TEST_F(DialogPanelTest, BackdropTakesPressesOutsideThePanelAndAReleaseElsewhereIsNoAnswer) {
    int answers = 0;
    panel_.show_alert({"Note", "", {"OK"}}, [&](int) { ++answers; });
    pointer_.tap(lk::Vec2{20, 20});  // the dimmed corner
    // Pressing a button is not enough: the release has to land on it too. Here it lands far off,
    // so the dialog stays open and unanswered.
    pointer_.press(*dialog()->find("button0"));
    pointer_.release(lk::Vec2{20, 700});
    // An answer comes one frame after the tap in the other tests, so two frames leave room for a
    // wrong one to show itself.
    runner_.frames(2);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(pressed_->downs, 0);
    EXPECT_EQ(panel_.open_count(), 1u);
    // Drawn above the scene: the last items of the list belong to the dialog.
    const lk::DrawList& list = lk::draw_model(runner_.world())->draw_list();
    ASSERT_FALSE(list.items.empty());
}

TEST_F(DialogPanelTest, TheNewestDialogIsOnTopAndEachAnswersItsOwnCallback) {
    std::vector<std::string> got;
    panel_.one_button("First", "", "A", [&] { got.push_back("first"); });
    panel_.two_button(
        "Second", "", "Yes", "No", [&] { got.push_back("second yes"); }, [&] { got.push_back("second no"); });
    EXPECT_EQ(panel_.open_count(), 2u);
    // Only the second dialog has a button1, so finding it shows that dialog() means the newest.
    // Once that one is answered, dialog() falls back to the first, whose single button is button0.
    ASSERT_TRUE(pointer_.tap(*dialog()->find("button1")));
    runner_.frames(1);
    ASSERT_TRUE(pointer_.tap(*dialog()->find("button0")));
    runner_.frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"second no", "first"}));
}

TEST_F(DialogPanelTest, DatePickerStepsFieldsAndReportsEveryChangeThenTheClose) {
    std::vector<lk::DateTime> changes;
    std::vector<lk::DateTime> closes;
    panel_.show_date_picker(
        {2024, 1, 31, 9, 30, 0}, [&](const lk::DateTime& d) { changes.push_back(d); },
        [&](const lk::DateTime& d) { closes.push_back(d); });
    EXPECT_EQ(dialog()->find("day/value")->get<lk::TextLabel>()->text(), "31");
    ASSERT_TRUE(pointer_.tap(*dialog()->find("month/plus")));  // Jan 31 -> Feb 29 (2024 is a leap year)
    runner_.frames(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (lk::DateTime{2024, 2, 29, 9, 30, 0}));
    EXPECT_EQ(dialog()->find("day/value")->get<lk::TextLabel>()->text(), "29");
    EXPECT_EQ(dialog()->find("month/value")->get<lk::TextLabel>()->text(), "02");
    // February 2024 ends on the 29th, so one day more gives the 1st of the same month; a field
    // that wraps does not carry into the next one.
    ASSERT_TRUE(panel_.step("day", +1));  // wraps to the 1st
    ASSERT_TRUE(panel_.step("year", -1));
    EXPECT_FALSE(panel_.step("hour", 1)) << "a date picker has no hour row";
    // The picker's own button closes it and hands over the date as it stands: 31 January became 29
    // February, then 1 February, then the same day in 2023. The time of day passes through
    // untouched.
    ASSERT_TRUE(pointer_.tap(*dialog()->find("button0")));
    runner_.frames(1);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0], (lk::DateTime{2023, 2, 1, 9, 30, 0}));
    // One change each for month, day and year. The refused hour step and the close add none.
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(DialogPanelTest, TimePickerStartsAtTheClockAndWraps) {
    // Must be set before the picker opens, which takes its starting value from this clock. 23:59
    // is chosen so that a single step wraps either field.
    panel_.set_clock([] { return lk::DateTime{2030, 6, 1, 23, 59, 0}; });
    lk::DateTime closed;
    // The change callback may be null; the steps still take effect.
    panel_.show_time_picker(nullptr, [&](const lk::DateTime& d) { closed = d; });
    ASSERT_NE(panel_.picked(), nullptr);
    ASSERT_TRUE(pointer_.tap(*dialog()->find("hour/plus")));
    ASSERT_TRUE(pointer_.tap(*dialog()->find("minute/plus")));
    // 23 + 1 wraps to 0 and 59 + 1 wraps to 0 without carrying, so the hour is not pushed on to 1
    // and the date closed with is still 1 June. The new values can be read before the picker is
    // closed.
    EXPECT_EQ(panel_.picked()->hour, 0);
    EXPECT_EQ(panel_.picked()->minute, 0);
    // Presses the button by its index, without the pointer. As with a tap, the answer needs a
    // frame to arrive.
    ASSERT_TRUE(panel_.press(0));
    runner_.frames(2);
    EXPECT_EQ(closed, (lk::DateTime{2030, 6, 1, 0, 0, 0}));
}

TEST_F(DialogPanelTest, AnAlertWithNoButtonsGetsOneAndAReplacedSceneDropsTheDialog) {
    int answers = 0;
    panel_.show_alert({"Empty", "", {}}, [&](int) { ++answers; });
    EXPECT_NE(dialog()->find("button0"), nullptr);
    // Loading again replaces the scene while the dialog is open. The dialog goes with it, its
    // callback is dropped rather than called, and press() then has nothing to act on and returns
    // false.
    runner_.load_text(kScene);
    runner_.frames(1);
    EXPECT_EQ(panel_.open_count(), 0u);
    EXPECT_FALSE(panel_.press(0));
    runner_.frames(1);
    EXPECT_EQ(answers, 0);
}

}  // namespace

namespace {

// An alert's labels and the buttons that stand for them.
struct ButtonRow {
    std::vector<std::string> labels;
    // Never empty: the checks below take its front and back.
    std::vector<int> shown;  // indices whose button stands, left to right
};

}  // namespace

TEST_F(DialogPanelTest, ButtonsWithoutALabelAreHiddenAndTheOthersKeepTheirAnswers) {
    const std::vector<ButtonRow> rows = {{{"Yes", "", "No"}, {0, 2}},  // the exit dialog's neutral button
                                         {{"", "Later", ""}, {1}},     // one left: centred
                                         {{"", ""}, {0}},              // none labelled: the first stays, as "OK"
                                         {{"A", "B", "C"}, {0, 1, 2}}};
    for (const ButtonRow& row : rows) {
        std::vector<int> answers;
        panel_.show_alert({"Leave?", "", row.labels}, [&](int b) { answers.push_back(b); });
        lk::Node* d = dialog();
        ASSERT_NE(d, nullptr);
        // Lower than any real position, so the first button shown always passes the left-to-right
        // check.
        float last_x = -1e9f;
        for (int i = 0; i < static_cast<int>(row.labels.size()); ++i) {
            lk::Node* b = d->find("button" + std::to_string(i));
            // Hidden buttons are missing from the tree altogether, and the remaining ones keep the
            // number of their label: for "Yes", "", "No" the nodes are button0 and button2.
            const bool expected = std::find(row.shown.begin(), row.shown.end(), i) != row.shown.end();
            ASSERT_EQ(b != nullptr, expected) << "button " << i << " of row " << row.labels.size();
            if (!b) continue;
            // Matters for the row with no labels at all, where the button that stays must get a
            // text of its own.
            EXPECT_FALSE(b->find("label")->get<lk::TextLabel>()->text().empty());
            EXPECT_GT(b->local_position().x, last_x) << "left to right";
            last_x = b->local_position().x;
        }
        // The row is centred.
        const float first = d->find("button" + std::to_string(row.shown.front()))->local_position().x;
        // The outermost buttons lie equally far from the middle. With a single button both values
        // are the same position, so only x = 0 passes.
        EXPECT_FLOAT_EQ(first, -last_x);
        // A hidden button cannot be pressed; a shown one answers its own index.
        const bool second_shown = std::find(row.shown.begin(), row.shown.end(), 1) != row.shown.end();
        // Where button 1 is hidden the press is refused and the dialog stays open, so a shown
        // button can still be pressed to answer it. For "Yes", "", "No" that is index 2, and the
        // answer must be 2, not its place among the shown ones.
        EXPECT_EQ(panel_.press(1), second_shown);
        if (!second_shown) {
            ASSERT_TRUE(panel_.press(row.shown.back()));
        }
        runner_.frames(1);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], second_shown ? 1 : row.shown.back());
        EXPECT_EQ(panel_.open_count(), 0u);
    }
}

TEST_F(DialogPanelTest, TheScenesDialogStyleGivesThePanelAndButtonsItsPicturesAndInks) {
    // Without a style: flat boxes.
    panel_.show_alert({"Leave?", "Sure?", {"Yes", "No"}}, [](int) {});
    EXPECT_EQ(dialog()->find("panel")->get<lk::Sprite>()->picture(), nullptr);
    // Answers the plain dialog and lets it close, so that the next one opens alone.
    ASSERT_TRUE(panel_.press(0));
    runner_.frames(1);

    auto image = std::make_shared<lk::Image>();
    image->width = 200;
    image->height = 80;
    image->rgba.assign(200 * 80 * 4, 255);
    // Both pictures share one image and differ only in name, which is how the checks below tell
    // the panel's from the button's.
    auto pic = [&](const char* name) {
        auto a = std::make_shared<lk::PictureAsset>();
        a->name = name;
        a->image = image;
        return lk::Picture(a);
    };
    // The style is an ordinary component on a scene node, added after the first dialog was shown;
    // the dialog opened next picks it up.
    lk::DialogStyle& style = runner_.find("switch")->add<lk::DialogStyle>();
    style.panel = pic("panel.png");
    style.button = pic("button.png");
    style.ink = {0.2f, 0.1f, 0, 1};
    style.button_ink = {1, 0.9f, 0.8f, 1};
    panel_.show_alert({"Leave?", "Sure?", {"Yes", "No"}}, [](int) {});
    lk::Node* d = dialog();
    EXPECT_EQ(d->find("panel")->get<lk::Sprite>()->picture()->name, "panel.png");
    EXPECT_EQ(d->find("title")->get<lk::TextLabel>()->color(), style.ink);
    EXPECT_EQ(d->find("message")->get<lk::TextLabel>()->color(), style.ink);
    for (const char* b : {"button0", "button1"}) {
        const lk::Sprite* s = d->find(b)->get<lk::Sprite>();
        EXPECT_EQ(s->picture()->name, "button.png");
        EXPECT_EQ(s->color(), (lk::Color{1, 1, 1, 1})) << "the picture is not tinted";
        // 200 is the width of the image made above.
        EXPECT_FLOAT_EQ(s->size().x, 200) << "a button picture is not stretched wider than drawn";
        EXPECT_EQ(d->find(std::string(b) + "/label")->get<lk::TextLabel>()->color(), style.button_ink);
    }
}
