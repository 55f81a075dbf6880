// Device services: delivery on a later frame, dialogs, ads, push, screenshots,
// the hosting page and the device, through their headless implementations.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_device_services.h"
#include "platform/base/assets.h"
#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/world.h"

namespace {

// Asks for a dialog and the rewarded slot from inside its own update, the way
// game components do, and records on which frame each answer arrives.
struct ServiceCaller : lk::Component {
    LK_COMPONENT(ServiceCaller)
public:
    // Nothing is described here, so the tests set the switches below directly on the live
    // component instead of through the scene text.
    static void describe(lk::Fields<ServiceCaller>&) {}

    // One-shot switch: `update` clears it before asking, so one `true` opens one dialog however
    // many frames follow. `use_ads` works the same way.
    bool ask_dialog = false;
    bool use_ads = false;
    // Frame of the latest dialog or ad request. Expected event labels are built from it through
    // `frame_text`, so no test depends on absolute frame numbers.
    std::uint64_t asked_on = 0;
    bool answered_inside_call = false;
    // True only while `one_button` is on the stack. An answer that finds it set was delivered
    // synchronously and raises `answered_inside_call`.
    bool calling = false;
    // Not one-shot: it stays on until a test turns it off, and each update meanwhile registers one
    // more handler.
    bool capture_every_frame = false;
    // Grows by one per frame even though `update` calls `capture` twice, because it counts frames
    // that asked, not calls.
    int captures_requested = 0;
    int handler_runs = 0;
    // Entries have the form "what@frame", in arrival order. `joined` puts them on one line so a
    // single comparison checks content, order and timing.
    std::vector<std::string> events;

    std::string joined() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }

protected:
    void update(float) override {
        lk::World& w = *world();
        if (ask_dialog) {
            ask_dialog = false;
            asked_on = w.frame();
            calling = true;
            // The callback is wrapped in `while_alive`, since it uses `this` and may be delivered
            // after the component has been destroyed.
            w.service<lk::Dialogs>()->one_button("Sorry", "Watch a ad complete to see walkthrough", "Ok",
                                                 lk::while_alive(*this, [this, &w] {
                                                     if (calling) answered_inside_call = true;
                                                     events.push_back("ok@" + std::to_string(w.frame()));
                                                 }));
            calling = false;
        }
        if (capture_every_frame) {
            // Register, capture, and the handler removes itself when it runs.
            auto& shots = *w.service<lk::Screenshots>();
            // The handler needs its own id, which exists only once `add_capture_ended_handler` has
            // returned. Both sides share this int: the lambda copies the pointer now and reads the
            // number when it runs on a later frame.
            auto id = std::make_shared<int>(0);
            *id = shots.add_capture_ended_handler([this, id, &shots] {
                ++handler_runs;
                // The handler unregisters itself while capture-ended handlers are being run, so
                // the service has to tolerate removal during that notification.
                shots.remove_capture_ended_handler(*id);
            });
            ++captures_requested;
            shots.capture();
            shots.capture();  // several requests in one frame share one capture
        }
        if (use_ads) {
            use_ads = false;
            asked_on = w.frame();
            auto* ads = w.service<lk::AdvertisingService>();
            // Kept in a member because `on_loaded` shows the ad through it long after this update
            // has returned.
            slot = ads->rewarded_slot("Walkthrough Ad");
            lk::AdEvents ev;
            // Calling `show` from inside the notification is deliberate: it exercises a service
            // call made while the queue is delivering. Since every load triggers a show, an
            // automatically reloading slot keeps cycling through load, show and close.
            ev.on_loaded = while_alive(*this, [this, &w] {
                events.push_back("loaded@" + std::to_string(w.frame()));
                slot->show();
                events.push_back("show@" + std::to_string(w.frame()));
            });
            ev.on_reward_earned = lk::while_alive<const lk::AdReward&>(*this, [this, &w](const lk::AdReward& r) {
                events.push_back("reward(" + r.type + ")@" + std::to_string(w.frame()));
            });
            ev.on_closed = while_alive(*this, [this, &w] { events.push_back("closed@" + std::to_string(w.frame())); });
            ev.on_failed_to_load = lk::while_alive<const std::string&>(
                *this, [this, &w](const std::string&) { events.push_back("failed@" + std::to_string(w.frame())); });
            // Events are attached before `initialise`, so the automatic first load that follows
            // initialisation already has its listeners.
            slot->set_events(std::move(ev));
            ads->initialise("app-id", while_alive(*this, [this, &w] {
                                events.push_back("initialised@" + std::to_string(w.frame()));
                            }));
        }
    }

public:
    // Public so that a test can load the slot by hand when automatic loading is switched off.
    std::shared_ptr<lk::AdSlot> slot;
};

// Gives each test a new headless runner with the device services installed. Game code reaches the
// services as interfaces through the world, while the test scripts and inspects the same objects
// through `svc_`.
class Services : public ::testing::Test {
protected:
    void SetUp() override {
        // The component type has to be registered before `load_text` meets the name
        // "ServiceCaller" in a scene.
        lk::component_registry().add<ServiceCaller>();
        // The log is reached through a global function and several tests search it, also for the
        // absence of a message, so entries from an earlier test must not remain.
        lk::log().clear();
        runner_ = std::make_unique<lk::HeadlessRunner>();
        svc_ = &lk::install_headless_device_services(runner_->world());
    }
    // Loads a scene with one `ServiceCaller` and runs a frame to start it. All switches are still
    // off, so that frame asks for nothing and a switch set afterwards takes effect on the next
    // frame.
    void load_caller() {
        runner_->load_text(R"({"nodes": {"name": "Canvas", "children": [
            {"name": "Caller", "components": [{"type": "ServiceCaller"}]}]}})");
        runner_->frames(1);  // started
    }
    // Looks the node up again on every call and dereferences the result, so it may be used only
    // while "Caller" exists.
    ServiceCaller& caller() { return *runner_->find("Caller")->get<ServiceCaller>(); }
    lk::World& world() { return runner_->world(); }
    // Text of the frame `offset` frames after the request: with `asked_on` at 2, `frame_text(1)`
    // gives "3". Read it after the asking frame has run, because `asked_on` is 0 before that.
    std::string frame_text(std::uint64_t offset) { return std::to_string(caller().asked_on + offset); }

    std::unique_ptr<lk::HeadlessRunner> runner_;
    // Not owned. It belongs with the world inside `runner_` and must not be used after that runner
    // is replaced.
    lk::HeadlessDeviceServices* svc_ = nullptr;
};

// ---- delivery ----------------------------------------------------------------

TEST_F(Services, InstallSetsEveryInterfaceOnce) {
    lk::World& w = world();
    // A second install on the same world hands back the existing set instead of replacing it, so
    // pointers taken earlier stay valid.
    EXPECT_EQ(&lk::install_headless_device_services(w), svc_);
    EXPECT_EQ(w.service<lk::AdvertisingService>(), svc_->ads.get());
    EXPECT_EQ(w.service<lk::Dialogs>(), svc_->dialogs.get());
    EXPECT_EQ(w.service<lk::PushService>(), svc_->push.get());
    EXPECT_EQ(w.service<lk::Screenshots>(), svc_->screenshots.get());
    EXPECT_EQ(w.service<lk::HostPage>(), svc_->host_page.get());
    EXPECT_EQ(w.service<lk::Device>(), svc_->device.get());
}

// Fixes the timing contract that the other tests build on: a request made in frame N is answered
// in frame N+1, exactly once.
TEST_F(Services, AnswerToACallMadeInUpdateArrivesOnTheNextFrameNotInsideTheCall) {
    load_caller();
    // The answer is queued before the dialog is opened; the dialog takes it when it is asked, but
    // the callback still waits for the next delivery.
    svc_->dialogs->script(lk::DialogAnswer::press(0));
    caller().ask_dialog = true;
    runner_->frames(1);
    EXPECT_FALSE(caller().answered_inside_call);
    EXPECT_TRUE(caller().events.empty()) << caller().joined();
    runner_->frames(1);
    EXPECT_EQ(caller().joined(), "ok@" + frame_text(1));
    // Three further frames show that the answer is not delivered a second time.
    runner_->frames(3);
    EXPECT_EQ(caller().events.size(), 1u);
}

// Traces two deliveries. The first runs a, c and e; b still has a frame to wait, and d was posted
// while c ran, so both are held back. The second runs b before d because b was posted earlier.
TEST_F(Services, QueueDeliversInPostingOrderAndDefersPostsMadeWhileDelivering) {
    lk::ServiceQueue q;
    std::vector<std::string> got;
    q.post([&] { got.push_back("a"); });
    q.post([&] { got.push_back("b(2 frames)"); }, 2);
    q.post([&] {
        got.push_back("c");
        q.post([&] { got.push_back("d(posted by c)"); });
    });
    // A delay of 0 is treated like the default of one delivery; it does not run the callback
    // inside `post`.
    q.post([&] { got.push_back("e(0 means next)"); }, 0);
    q.deliver();
    EXPECT_EQ(got, (std::vector<std::string>{"a", "c", "e(0 means next)"}));
    q.deliver();
    EXPECT_EQ(got, (std::vector<std::string>{"a", "c", "e(0 means next)", "b(2 frames)", "d(posted by c)"}));
    EXPECT_EQ(q.pending(), 0u);
}

// A page message or an answer that came in before a tap is known when the
// tap is handled in the same frame, whichever system was installed first.
TEST_F(Services, NewsOfAFrameIsDeliveredBeforeItsInput) {
    // A separate world without the headless services, so that this test controls the installation
    // order itself.
    lk::World w;
    std::vector<std::string> order;
    // Installed before the service queue is first requested. The notification must still come
    // first, which shows that the phase decides the order and not the order of installation.
    w.add_system(lk::SystemPhase::input, [&](lk::World&, float) { order.push_back("input"); });
    lk::service_queue(w).post([&] { order.push_back("page message"); });
    w.step(1.0f / 60);
    EXPECT_EQ(order, (std::vector<std::string>{"page message", "input"}));
}

// One failing callback must not cost the others their turn: `deliver` catches the exception, logs
// its text and carries on with the next entry.
TEST_F(Services, ThrowingNotificationIsLoggedAndTheRestStillRun) {
    lk::ServiceQueue q;
    bool second = false;
    q.post([] { throw std::runtime_error("boom"); });
    q.post([&] { second = true; });
    q.deliver();
    EXPECT_TRUE(second);
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "service notification failed: boom"));
}

TEST_F(Services, AnswerForADestroyedComponentIsDropped) {
    load_caller();
    caller().ask_dialog = true;  // no scripted answer: stays open
    runner_->frames(1);
    ASSERT_EQ(svc_->dialogs->open_count(), 1u);
    // The component goes away while its dialog is still open; the frame after this lets the
    // destruction take effect before the answer is given.
    runner_->find("Caller")->destroy();
    runner_->frames(1);
    // Returns true because the dialog itself is open and has an "Ok" button. Only the callback is
    // dropped, by the `while_alive` wrapper around it.
    EXPECT_TRUE(svc_->dialogs->answer(lk::DialogAnswer::press("Ok")));
    runner_->frames(2);  // would crash or record if the callback ran on the dead component
    EXPECT_EQ(runner_->find("Caller"), nullptr);
}

// ---- dialogs -----------------------------------------------------------------

TEST_F(Services, ScriptedAnswersReachTheActionOfTheirButton) {
    struct Case {
        lk::DialogAnswer answer;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {lk::DialogAnswer::press(0), "rate"},
        {lk::DialogAnswer::press("later"), "later"},
        {lk::DialogAnswer::press(2), "no"},
        {lk::DialogAnswer::press("No, thanks"), "no"},
    };
    std::vector<std::string> got;
    for (const auto& c : cases) {
        // One scripted answer is consumed by one dialog, so each is queued right before the dialog
        // it belongs to.
        svc_->dialogs->script(c.answer);
        svc_->dialogs->three_button(
            "Like this game?", "Please rate to support future updates!", "Rate app", "later", "No, thanks",
            [&] { got.push_back("rate"); }, [&] { got.push_back("later"); }, [&] { got.push_back("no"); });
    }
    // All four dialogs were answered within the same frame, yet no action has run; the next frame
    // delivers them together in the order they were asked.
    EXPECT_TRUE(got.empty());
    runner_->frames(1);
    std::vector<std::string> expected;
    for (const auto& c : cases) expected.push_back(c.expected);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(svc_->dialogs->open_count(), 0u);

    ASSERT_EQ(svc_->dialogs->asked().size(), cases.size());
    // Records stay in `asked` after the answer, so title, message and button order can still be
    // checked here.
    const lk::DialogRecord& r = svc_->dialogs->asked()[0];
    EXPECT_EQ(r.alert.title, "Like this game?");
    EXPECT_EQ(r.alert.message, "Please rate to support future updates!");
    EXPECT_EQ(r.alert.buttons, (std::vector<std::string>{"Rate app", "later", "No, thanks"}));
    EXPECT_TRUE(r.answered);
}

TEST_F(Services, EmptyLabelButtonCanBePressedAndTwoButtonNoGoesToNo) {
    std::vector<std::string> got;
    svc_->dialogs->script(lk::DialogAnswer::press(""));
    svc_->dialogs->three_button(
        "Exit Game", "Do you really want to exit?", "Yes", "", "No", [&] { got.push_back("yes"); },
        [&] { got.push_back("neutral"); }, [&] { got.push_back("no"); });
    // "No1" is the second of two buttons. A two-button dialog has no neutral action, so index 1
    // has to map to the "no" callback, unlike in the three-button dialog above, where "no" is
    // index 2.
    svc_->dialogs->script(lk::DialogAnswer::press("No1"));
    svc_->dialogs->two_button(
        "Confirm popup", "Do you wants about app?", "Yes", "No1", [&] { got.push_back("yes"); },
        [&] { got.push_back("no"); });
    runner_->frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"neutral", "no"}));
}

// An answer that matches no button is logged and the dialog remains open, so a wrong script shows
// up as a waiting dialog instead of running some arbitrary action.
TEST_F(Services, AnswerThatFitsNoButtonLeavesTheDialogOpenForALaterAnswer) {
    int ok = 0;
    svc_->dialogs->script(lk::DialogAnswer::press("Cancel"));
    svc_->dialogs->one_button("Info popup", "Welcome To Native Popup", "Ok", [&] { ++ok; });
    runner_->frames(2);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(svc_->dialogs->open_count(), 1u);
    EXPECT_TRUE(lk::log().mentions("does not fit dialog 'Info popup'"));
    // The dialog has one button, so index 1 is out of range. `answer` returns false and changes
    // nothing, which the accepted answer on the next line relies on.
    EXPECT_FALSE(svc_->dialogs->answer(lk::DialogAnswer::press(1)));
    EXPECT_TRUE(svc_->dialogs->answer(lk::DialogAnswer::press("Ok")));
    // An accepted answer given by hand is deferred just like a scripted one: the action runs on
    // the next frame.
    EXPECT_EQ(ok, 0);
    runner_->frames(1);
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(svc_->dialogs->answer(lk::DialogAnswer::press(0)));  // nothing open any more
}

TEST_F(Services, PickersReportChangesThenTheClosingDate) {
    std::vector<std::string> got;
    // Builds a callback that tags each date with "change" or "close". The tag is captured by value
    // because `what` is gone when the callback runs; `got` outlives it and is captured by
    // reference.
    auto rec = [&](const char* what) {
        return [&got, what](const lk::DateTime& t) { got.push_back(std::string(what) + " " + lk::date_time_text(t)); };
    };
    // Omitted time parts are zero, so moving the date to {1992, 6, 1} is reported as "06/01/1992
    // 00:00:00", with the month first.
    svc_->dialogs->show_date_picker({1992, 5, 10}, rec("change"), rec("close"));
    EXPECT_EQ(svc_->dialogs->asked().back().kind, lk::DialogKind::date_picker);
    EXPECT_EQ(svc_->dialogs->asked().back().initial, (lk::DateTime{1992, 5, 10}));
    // Reports a change and leaves the picker open, as when a user scrolls through dates.
    EXPECT_TRUE(svc_->dialogs->change_pick({1992, 6, 1}));
    // The final pick produces two notifications with the same date, first the change and then the
    // close. Together with the earlier change that makes three entries, all delivered in one
    // frame.
    EXPECT_TRUE(svc_->dialogs->answer(lk::DialogAnswer::pick({1993, 12, 31, 23, 59, 7})));
    runner_->frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"change 06/01/1992 00:00:00", "change 12/31/1993 23:59:07",
                                             "close 12/31/1993 23:59:07"}));

    got.clear();
    // A time picker takes no initial value from its caller; it starts from the service's clock,
    // which is pinned here to make the check repeatable.
    svc_->dialogs->set_now({2024, 2, 29, 8, 30, 0});
    svc_->dialogs->script(lk::DialogAnswer::press(0));  // a button is no answer for a picker
    svc_->dialogs->show_time_picker(rec("change"), rec("close"));
    EXPECT_EQ(svc_->dialogs->asked().back().initial, (lk::DateTime{2024, 2, 29, 8, 30, 0}));
    // The scripted button press did not fit the picker, so it is still open and can be answered by
    // hand.
    EXPECT_EQ(svc_->dialogs->open_count(), 1u);
    EXPECT_TRUE(svc_->dialogs->answer(lk::DialogAnswer::pick({2024, 2, 29, 9, 5, 0})));
    runner_->frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"change 02/29/2024 09:05:00", "close 02/29/2024 09:05:00"}));
}

// ---- advertising ---------------------------------------------------------------

TEST_F(Services, RewardedFlowArrivesInOrderOnSuccessiveFrames) {
    load_caller();
    caller().use_ads = true;
    // The first frame makes the request at offset 0, and the other seven reach offset 7. From the
    // first load the cycle takes three frames: loaded at 2, reward at 3, closed at 4, loaded again
    // at 5. The run therefore ends exactly on the second close.
    runner_->frames(8);
    // initialise and the automatic first load, then show from inside
    // on_loaded, the reward while the ad is up, the close a frame later.
    EXPECT_EQ(caller().joined(), "initialised@" + frame_text(1) + " loaded@" + frame_text(2) + " show@" +
                                     frame_text(2) + " reward(reward)@" + frame_text(3) + " closed@" + frame_text(4) +
                                     " loaded@" + frame_text(5) + " show@" + frame_text(5) + " reward(reward)@" +
                                     frame_text(6) + " closed@" + frame_text(7));
    const auto& rec = svc_->ads->record();
    // The record goes on into the second round, so only a minimum is required and just the first
    // seven entries are compared.
    ASSERT_GE(rec.size(), 7u);
    EXPECT_EQ(
        std::vector<std::string>(rec.begin(), rec.begin() + 7),
        (std::vector<std::string>{"initialise app-id", "initialised", "load Walkthrough Ad", "loaded Walkthrough Ad",
                                  "show Walkthrough Ad", "reward Walkthrough Ad", "closed Walkthrough Ad"}));
}

// Drives the slot by hand to cover the ending in which the player walks away: the close arrives
// and the reward does not.
TEST_F(Services, LeavingARewardedAdEarlyClosesWithoutReward) {
    lk::AdScript& script = svc_->ads->script("Walkthrough Ad");
    // Set before the caller creates the slot. Without automatic loading nothing follows
    // "initialised" until `load` is called, and nothing reloads after the close.
    script.auto_load = false;
    // Keeps the ad on screen until `finish` is called; otherwise it would end by itself and earn
    // the reward.
    script.auto_finish = false;
    load_caller();
    caller().use_ads = true;
    runner_->frames(2);
    EXPECT_EQ(caller().joined(), "initialised@" + frame_text(1));
    caller().slot->load();
    runner_->frames(1);  // loaded, shown from on_loaded; the player is watching
    // `caller().slot` is the plain interface. The headless slot found by name is the one that
    // offers `showing` and `finish`.
    auto slot = svc_->ads->find_slot("Walkthrough Ad");
    ASSERT_TRUE(slot);
    EXPECT_TRUE(slot->showing());
    // False means not watched to the end. The call comes after the frame at offset 2 and the close
    // arrives at offset 4, the same offset as in the fully watched flow, only without a reward at
    // 3.
    slot->finish(false);
    runner_->frames(3);
    EXPECT_EQ(caller().joined(), "initialised@" + frame_text(1) + " loaded@" + frame_text(2) + " show@" +
                                     frame_text(2) + " closed@" + frame_text(4));
}

TEST_F(Services, AdShowsOnlyWhenLoaded) {
    lk::AdvertisingService& ads = *world().service<lk::AdvertisingService>();
    // Makes loads of this slot fail. The script is looked up by slot name and can be changed
    // later, as this test does before its second load.
    svc_->ads->script("Interstitial Ad").fills = false;
    auto slot = ads.interstitial_slot("Interstitial Ad");
    // Asking again for the same name returns the same slot, so its events and load state are
    // shared by all who ask.
    EXPECT_EQ(ads.interstitial_slot("Interstitial Ad"), slot);
    int closed = 0, failed = 0, loaded = 0;
    lk::AdEvents ev;
    ev.on_closed = [&] { ++closed; };
    ev.on_loaded = [&] { ++loaded; };
    ev.on_failed_to_load = [&](const std::string&) { ++failed; };
    slot->set_events(ev);

    // First of three shows that must be ignored; the second follows the failed load and the third
    // comes after the ad has been used up.
    slot->show();  // before anything loaded
    ads.initialise("app-id", nullptr);
    // Enough frames for initialisation, the automatic load after it and the delivery of its
    // failure.
    runner_->frames(3);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(slot->is_loaded());
    slot->show();
    runner_->frames(3);
    EXPECT_EQ(closed, 0);

    svc_->ads->script("Interstitial Ad").fills = true;
    slot->load();
    EXPECT_FALSE(slot->is_loaded());  // not inside the call
    runner_->frames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(slot->is_loaded());
    slot->show();
    // One load pays for one show. This call finds nothing loaded, so it is recorded as ignored and
    // `closed` ends at 1 instead of 2.
    slot->show();  // the first show used the advertisement
    runner_->frames(3);
    EXPECT_EQ(closed, 1);
    const auto& r = svc_->ads->record();
    EXPECT_EQ(std::count(r.begin(), r.end(), "show ignored Interstitial Ad"), 3);
    EXPECT_EQ(std::count(r.begin(), r.end(), "show Interstitial Ad"), 1);
}

// ---- push ----------------------------------------------------------------------

TEST_F(Services, PushSetUpIsRecordedInOrderAndPermissionAnswersLater) {
    lk::PushService& push = *world().service<lk::PushService>();
    const std::string id = "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d";
    int answers = 0;
    // The answer is set in advance, and the callback has to receive this value on the next frame
    // and not inside `request_permission`.
    svc_->push->set_permission_answer(false);
    push.begin_setup(id);
    push.set_opened_handler([](const lk::PushNotification&) {});
    // The two flags are, in order, the automatic permission prompt and opening links in the game,
    // as the recorded text below spells out.
    push.set_options({false, false});
    push.finish_setup();
    push.set_foreground_display(lk::PushForegroundDisplay::system_notification);
    push.request_permission([&](bool granted) {
        EXPECT_FALSE(granted);
        ++answers;
    });
    EXPECT_EQ(answers, 0);
    runner_->frames(1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(
        svc_->push->calls(),
        (std::vector<std::string>{"begin_setup " + id, "set_opened_handler",
                                  "set_options auto_permission_prompt=False open_links_in_game=False", "finish_setup",
                                  "set_foreground_display system_notification", "request_permission"}));
    // A well-formed id causes no complaint in the log. The next test checks the opposite with a
    // malformed one.
    EXPECT_FALSE(lk::log().mentions("push: application id"));
}

// The accepted form is 36 characters, hex digits of either case in groups of 8-4-4-4-12 joined by
// hyphens. The rejected samples include one digit too few, one too many, a digit where a hyphen
// belongs, a letter outside a-f and a hyphen among the digits.
TEST_F(Services, PushApplicationIdForm) {
    EXPECT_TRUE(lk::is_push_app_id("0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d"));
    EXPECT_TRUE(lk::is_push_app_id("0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D"));
    for (const char* bad : {"", "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5", "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5dd",
                            "0a1b2c3d04e5f-6a7b-8c9d-0e1f2a3b4c5d", "0a1b2c3g-4e5f-6a7b-8c9d-0e1f2a3b4c5d",
                            "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c-d"})
        EXPECT_FALSE(lk::is_push_app_id(bad)) << bad;
    // `begin_setup` reports a malformed id in the log, so the mistake shows up at set-up time.
    svc_->push->begin_setup("not-an-id");
    EXPECT_TRUE(lk::log().mentions("push: application id"));
}

// ---- screenshots ---------------------------------------------------------------

class ServicesScreenshots : public Services {
protected:
    void SetUp() override {
        Services::SetUp();
        // The seed and the test name go into the path so that different tests do not write into
        // each other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("latchkey_shots_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an earlier run under the same name; an old picture could otherwise
        // satisfy the file checks.
        std::filesystem::remove_all(folder_);
        svc_->screenshots->set_folder(folder_.string());
        // Pixels that encode their own position and the capture size.
        svc_->screenshots->set_renderer([](int w, int h) {
            lk::Image img = lk::plain_image(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Rows are stored top to bottom without padding, four bytes per pixel. The
                    // cast comes first so that the whole product is computed in `size_t`.
                    std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                    // Only the low byte is kept: in a 320 pixel wide image, x = 319 is stored as
                    // 63 and the width itself as 64. `expect_png` applies the same cast to its
                    // expected values.
                    p[0] = static_cast<std::uint8_t>(x);
                    p[1] = static_cast<std::uint8_t>(y);
                    p[2] = static_cast<std::uint8_t>(w);
                    p[3] = 255;
                }
            return img;
        });
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Reads the file back and checks its size and last pixel. For 320x180 that pixel starts at
    // byte (179 * 320 + 319) * 4 = 230396 and must hold 63, 179, 64. A failed ASSERT leaves only
    // this helper, and the calling test carries on.
    static void expect_png(const std::filesystem::path& file, int w, int h) {
        lk::Image img;
        std::string error;
        ASSERT_TRUE(lk::decode_image_file(file.string(), img, &error)) << file << ": " << error;
        EXPECT_EQ(img.width, w);
        EXPECT_EQ(img.height, h);
        ASSERT_EQ(img.rgba.size(), static_cast<std::size_t>(w) * h * 4);
        const std::size_t last = (static_cast<std::size_t>(h - 1) * w + (w - 1)) * 4;
        EXPECT_EQ(img.rgba[last + 0], static_cast<std::uint8_t>(w - 1));
        EXPECT_EQ(img.rgba[last + 1], static_cast<std::uint8_t>(h - 1));
        EXPECT_EQ(img.rgba[last + 2], static_cast<std::uint8_t>(w));
    }
    std::filesystem::path folder_;
};

TEST_F(ServicesScreenshots, CapturesAtActiveResolutionsAndWritesThemAsPngs) {
    lk::Screenshots& shots = *world().service<lk::Screenshots>();
    // The third value marks a resolution as active. The inactive one is placed first so that
    // "first in the list" and "first active" give different results below.
    shots.set_resolutions({{64, 32, false}, {320, 180, true}, {100, 50, true}});
    EXPECT_EQ(shots.picture(), nullptr);
    int ended = 0;
    shots.add_capture_ended_handler([&] { ++ended; });
    shots.capture();
    // `capture` only files a request. The picture is taken when the next frame has been drawn, and
    // its end is announced one frame after that.
    EXPECT_EQ(shots.capture_image(1), nullptr);  // captured once the frame is drawn
    runner_->frames(1);
    EXPECT_EQ(ended, 0);  // the end arrives on the next frame
    runner_->frames(1);
    EXPECT_EQ(ended, 1);

    ASSERT_TRUE(shots.picture());
    // `picture` is the capture of the first active resolution, 320x180, not of the first entry.
    EXPECT_EQ(shots.picture()->image->width, 320);
    EXPECT_EQ(shots.picture()->image->height, 180);
    // Indices count the whole list, inactive entries included: 0 is the inactive 64x32 and has no
    // capture, while 1 would be 320x180.
    EXPECT_EQ(shots.capture_image(0), nullptr);

    // Writes one file per captured resolution, named from the prefix and the size, and returns the
    // paths in list order.
    const auto files = shots.write_captures("Shot");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], (folder_ / "Shot_320x180.png").string());
    EXPECT_EQ(files[1], (folder_ / "Shot_100x50.png").string());
    expect_png(folder_ / "Shot_320x180.png", 320, 180);
    expect_png(folder_ / "Shot_100x50.png", 100, 50);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Shot_64x32.png"));
}

TEST_F(ServicesScreenshots, SaveScreenWritesSomeLevelAtTheFirstActiveResolution) {
    lk::Screenshots& shots = *world().service<lk::Screenshots>();
    shots.set_resolutions({{64, 32, false}, {200, 120, true}, {100, 50, true}});
    std::string saved;
    bool ok = false;
    shots.save_screen("SomeLevel", [&](const std::string& file, bool written) {
        saved = file;
        ok = written;
    });
    // The file is written in this frame, but the callback waits for the next one, so there is a
    // moment when the file exists and the caller has not been told.
    runner_->frames(1);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(std::filesystem::exists(folder_ / "SomeLevel.png"));
    runner_->frames(1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(saved, (folder_ / "SomeLevel.png").string());
    expect_png(folder_ / "SomeLevel.png", 200, 120);

    // Names that are empty, climb out of the folder or contain a separator are refused. The
    // callback still comes, with `written` false, so a caller waiting for it does not hang.
    for (const char* bad : {"", "..", "../escape", "a/b"}) {
        // `written` starts as true so that the false checked below can come only from the
        // callback. Both locals are captured by reference, which holds because the two frames run
        // within this iteration.
        bool answered = false, written = true;
        shots.save_screen(bad, [&](const std::string&, bool w) {
            answered = true;
            written = w;
        });
        runner_->frames(2);
        EXPECT_TRUE(answered) << bad;
        EXPECT_FALSE(written) << bad;
    }
    // "../escape" would have landed next to the folder, so that is where its absence is checked.
    EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "escape.png"));
    EXPECT_TRUE(shots.write_captures("../escape").empty());
}

// Capturing is skipped while the drawing is unchanged, and handlers registered meanwhile stay
// queued until a capture really happens.
TEST_F(Services, RequestsOnAnUnchangedDrawingWaitForTheNextCapture) {
    world().service<lk::Screenshots>()->set_resolutions({{32, 18, true}});
    runner_->load_text(R"({"nodes": {"name": "Canvas", "children": [
        {"name": "Caller", "components": [{"type": "ServiceCaller"}]},
        {"name": "quad", "components": [{"type": "Sprite", "size": [1, 1]}]}]}})");
    // Starts the components before the switch is set, so exactly the five frames below make
    // requests.
    runner_->frames(1);
    caller().capture_every_frame = true;
    runner_->frames(5);
    EXPECT_EQ(caller().captures_requested, 5);
    EXPECT_EQ(svc_->screenshots->captures_taken(), 1u) << "nothing drawn changed after the first";
    // Skips are counted per frame and not per call: four frames with two calls each give 4.
    EXPECT_EQ(svc_->screenshots->captures_skipped(), 4u);
    // Only the first handler has run. Its notification is delivered at the start of the second
    // frame, before that frame's update registers another, which leaves four waiting.
    EXPECT_EQ(caller().handler_runs, 1);

    // A change: one capture, and every handler still waiting runs once.
    runner_->find("quad")->set_local_position({1, 0, 0});
    // Turned off so that no new handlers join: the four waiting ones run after the next capture
    // and bring the total from 1 to 5.
    caller().capture_every_frame = false;
    svc_->screenshots->capture();
    runner_->frames(3);
    EXPECT_EQ(svc_->screenshots->captures_taken(), 2u);
    EXPECT_EQ(caller().handler_runs, 5);

    // New resolutions forget the captures: the next request captures again.
    svc_->screenshots->set_resolutions({{16, 9, true}});
    svc_->screenshots->capture();
    // One frame is enough here, because the count rises when the picture is taken and the end
    // notification is not checked.
    runner_->frames(1);
    EXPECT_EQ(svc_->screenshots->captures_taken(), 3u);
}

TEST_F(Services, RendererOfTheWrongSizeIsLoggedAndSkipped) {
    lk::Screenshots& shots = *world().service<lk::Screenshots>();
    shots.set_resolutions({{40, 20, true}, {0, 20, true}});
    // A resolution with a zero side is reported as soon as it is set, before any capture is
    // requested.
    EXPECT_TRUE(lk::log().mentions("screenshot resolution 0x20 is not usable"));
    // Ignores the requested size. The result is compared with the resolution and discarded, so
    // `picture` stays null instead of holding an image of the wrong dimensions.
    svc_->screenshots->set_renderer([](int, int) { return lk::plain_image(10, 10); });
    shots.capture();
    runner_->frames(1);
    EXPECT_EQ(shots.picture(), nullptr);
    EXPECT_TRUE(lk::log().mentions("renderer gave 10x10 for 40x20"));
}

// ---- hosting page --------------------------------------------------------------

TEST_F(Services, MissingPageFunctionIsReportedAndDefinedOnesAnswerLater) {
    lk::HostPage& page = *world().service<lk::HostPage>();
    std::vector<lk::HostCallResult> results;
    auto keep = [&](const lk::HostCallResult& r) { results.push_back(r); };
    std::vector<std::string> seen_args;
    svc_->host_page->define_function("SyncFiles", [&](const std::vector<std::string>& args) {
        seen_args = args;
        return std::string("done");
    });
    svc_->host_page->define_function(
        "cpm_ad_fun", [](const std::vector<std::string>&) -> std::string { throw std::runtime_error("ad blocked"); });

    page.call("gd_ad_fun", {}, keep);
    page.call("SyncFiles", {"a", "b"}, keep);
    page.call("cpm_ad_fun", {}, keep);
    page.call("a4g_ad_fun");  // no result wanted; still reported in the log
    EXPECT_TRUE(results.empty());
    // The warning is logged during the call itself, while the result handed to the callback waits
    // for the next frame.
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::warning, "page function 'gd_ad_fun' is missing"));
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::warning, "page function 'a4g_ad_fun' is missing"));
    runner_->frames(1);
    // Four calls give three results, because the last one passed no callback. They arrive in call
    // order, which the indices below depend on.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(results[0].found);
    EXPECT_TRUE(results[1].found && results[1].ok);
    EXPECT_EQ(results[1].value, "done");
    EXPECT_EQ(seen_args, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(results[2].found);
    EXPECT_FALSE(results[2].ok);
    EXPECT_EQ(results[2].error, "ad blocked");
    // Every call is recorded, including those to functions the page does not have.
    ASSERT_EQ(svc_->host_page->calls().size(), 4u);
    EXPECT_EQ(svc_->host_page->calls()[3].function, "a4g_ad_fun");
}

TEST_F(Services, PageMessagesReachHandlersOnALaterFrame) {
    lk::HostPage& page = *world().service<lk::HostPage>();
    std::vector<std::string> got;
    const int id = page.add_message_handler(
        [&](const lk::HostMessage& m) { got.push_back(m.target + "." + m.method + "(" + m.text + ")"); });
    svc_->host_page->post_message({"Canvas", "portal_call", "games.example"});
    EXPECT_TRUE(got.empty());
    runner_->frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"Canvas.portal_call(games.example)"}));
    // The id returned at registration is what removes the handler. The second message is then
    // posted without reaching `got`, so its size stays at 1.
    page.remove_message_handler(id);
    svc_->host_page->post_message({"Canvas", "portal_call", "other.example"});
    runner_->frames(1);
    EXPECT_EQ(got.size(), 1u);
}

// The link is placed in the script as an escaped string literal, so its own quotes become \" and
// cannot end the argument early.
TEST_F(Services, OpenInNewTabEvaluatesTheWindowOpenScript) {
    world().service<lk::HostPage>()->open_in_new_tab("https://example.test/a?b=\"c\"");
    ASSERT_EQ(svc_->host_page->scripts().size(), 1u);
    EXPECT_EQ(svc_->host_page->scripts()[0], "window.open(\"https://example.test/a?b=\\\"c\\\"\", \"_blank\");");
}

struct LiteralCase {
    std::string text;
    std::string literal;
    // Empty means the literal must evaluate back to `text` itself. Ill-formed input cannot
    // round-trip, so those cases spell out the replacement characters they turn into.
    std::string evaluates_to;  // differs from `text` only for bytes that are not UTF-8
};

const std::vector<LiteralCase>& literal_cases() {
    static const std::vector<LiteralCase> cases = {
        {"https://example.test/p?q=1&r=2", "\"https://example.test/p?q=1\\u0026r=2\"", ""},
        {"say \"hi\"", "\"say \\\"hi\\\"\"", ""},
        {"it's", "\"it\\'s\"", ""},
        {"back\\slash\\", "\"back\\\\slash\\\\\"", ""},
        {"\\\"", "\"\\\\\\\"\"", ""},
        {"line\nbreak\r\n", "\"line\\nbreak\\r\\n\"", ""},
        {"tab\there", "\"tab\\there\"", ""},
        {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "\"ls\\u2028ps\\u2029\"", ""},
        {"</script><script>alert(1)</script>",
         "\"\\u003C/script\\u003E\\u003Cscript\\u003Ealert(1)\\u003C/script\\u003E\"", ""},
        {"<!--", "\"\\u003C!--\"", ""},
        {std::string("nul\0end", 7), "\"nul\\u0000end\"", ""},
        {"\x01\x1F\x7F", "\"\\u0001\\u001F\\u007F\"", ""},
        {"\xC2\x85", "\"\\u0085\"", ""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE\"", ""},
        {"bad\xFF\xC0\xAF", "\"bad\\uFFFD\\uFFFD\\uFFFD\"", "bad\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut\xE2\x82", "\"cut\\uFFFD\\uFFFD\"", "cut\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate\xED\xA0\x80", "\"surrogate\\uFFFD\\uFFFD\\uFFFD\"",
         "surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"", "\"\"", ""},
    };
    return cases;
}

TEST_F(Services, JsStringLiteralEscapesEverythingThatCouldEndTheString) {
    for (const auto& c : literal_cases()) {
        const std::string lit = lk::js_string_literal(c.text);
        // The expected literal is used as the failure message because the raw text may contain
        // control characters.
        EXPECT_EQ(lit, c.literal) << "for " << c.literal;
        // Inside an inline script, "</script" ends the element even within a string, so the pair
        // "</" must not appear in any literal. Raw line breaks would end the string itself, and
        // older JavaScript also treats U+2028 as one.
        EXPECT_EQ(lit.find("</"), std::string::npos);
        EXPECT_EQ(lit.find('\n'), std::string::npos);
        EXPECT_EQ(lit.find('\r'), std::string::npos);
        EXPECT_EQ(lit.find("\xE2\x80\xA8"), std::string::npos);
    }
}

std::string hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Iterates as `unsigned char`: with a signed `char`, a byte such as 0xE2 would be negative and
    // index outside `digits`. Here it splits into 14 and 2, giving "e2".
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Writes the program into `dir`, runs it and returns everything it printed. If the process cannot
// be started the result is empty, which the caller's comparison then reports.
std::string run_node(const std::string& program, const std::filesystem::path& dir) {
    const auto file = dir / "literal_check.js";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // node opens it.
    std::ofstream(file) << program;
    std::string out;
    // Error output is merged into the result, so a syntax error caused by a bad literal appears in
    // the failed comparison.
    if (FILE* p = popen(("/usr/bin/node " + file.string() + " 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST_F(Services, JsStringLiteralEvaluatesBackToTheTextInNode) {
    if (!std::filesystem::exists("/usr/bin/node")) GTEST_SKIP() << "no node on this machine";
    const auto dir = std::filesystem::temp_directory_path() /
                     ("latchkey_js_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    // Each literal on its own line inside an inline-script-like context; node
    // prints the UTF-8 bytes of what it evaluated to.
    std::string program = "const v = [\n";
    std::string expected;
    for (const auto& c : literal_cases()) {
        program += "  " + lk::js_string_literal(c.text) + ",\n";
        // Both sides are compared as hex, one line per case, because the texts contain line
        // breaks, NUL and other bytes that would blur raw output.
        expected += hex(c.evaluates_to.empty() ? c.text : c.evaluates_to) + "\n";
    }
    program += "];\nfor (const s of v) process.stdout.write(Buffer.from(s, 'utf8').toString('hex') + '\\n');\n";
    // The window-open script hands the link over unchanged.
    const std::string url = "https://example.test/?a=\"b\"&c='d'\\</script>\n\xE2\x80\xA8";
    // Node has no `window`, so a stub records the arguments of `open`. The generated script then
    // runs unchanged, and what it passed is printed.
    program += "let opened = null; const window = { open: (u, t) => { opened = [u, t]; } };\n" +
               lk::new_tab_script(url) +
               "\nprocess.stdout.write(Buffer.from(opened[0], 'utf8').toString('hex') + ' ' + opened[1] + '\\n');\n";
    expected += hex(url) + " _blank\n";
    EXPECT_EQ(run_node(program, dir), expected);
    std::filesystem::remove_all(dir);
}

// ---- device --------------------------------------------------------------------

TEST_F(Services, DeviceRecordsLinksQuitsAndReadsItsIdentity) {
    // A second runner of another platform kind; the fixture's own runner stays a desktop, and the
    // last check confirms that the two do not mix.
    lk::HeadlessRunner phone(lk::PlatformKind::phone);
    auto& s = lk::install_headless_device_services(phone.world());
    // Set after the services were installed, so the device has to look the id up when asked and
    // cannot rely on a value read at installation.
    phone.world().settings().set("application_id", "com.example.room");
    lk::Device& device = *phone.world().service<lk::Device>();
    EXPECT_EQ(device.platform(), lk::PlatformKind::phone);
    EXPECT_EQ(device.application_id(), "com.example.room");
    // Headless, the link is only recorded and no browser opens.
    device.open_url("https://example.test/walkthrough");
    device.vibrate();
    EXPECT_EQ(s.device->opened_urls(), (std::vector<std::string>{"https://example.test/walkthrough"}));
    EXPECT_EQ(s.device->vibrations(), 1);
    EXPECT_FALSE(phone.world().quit_requested());
    // Quitting raises a request on the world and does not end the process, so the test can go on
    // and inspect it.
    device.quit();
    EXPECT_TRUE(phone.world().quit_requested());
    EXPECT_EQ(world().service<lk::Device>()->platform(), lk::PlatformKind::desktop);
}

}  // namespace
