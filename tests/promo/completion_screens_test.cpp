// Completion screens against a real HTTP server on 127.0.0.1: the score of
// this run, the save no longer resumable, the menu (and on the phone the
// inventory) hidden, the more-games popup 2 s later; on the browser screen the
// four game buttons from the completion games JSON, each bound once its icon
// has arrived, and the portal and social links; on the phone the rating.
#include "promo/completion_screens.h"

#include <fstream>

#include "platform/draw/sprite.h"
#include "platform/input/button.h"
#include "platform/services/host_page.h"
#include "promo/button_extension.h"
#include "tests/promo/promo_fixture.h"

namespace promo_test {
namespace {

constexpr const char* kGames = "/gd/complete_games.json";

// Builds one scene node as JSON: a sprite, a 100 by 100 collider and a Button. `extra` is spliced
// in right after the Button's type, still inside that object, so it must be empty or start with a
// comma, as the result of on_click does. The name goes in unescaped, so it has to be plain text.
std::string button(const std::string& name, int x, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 0, 0], "components": [{"type": "Sprite", "picture": "scene_game.png"},
             {"type": "BoxCollider2D", "size": [100, 100]}, {"type": "Button")" +
           extra + "}]}";
}

// `screen` serves both as the root path of the target and as the component type. That works
// because screens() gives each completion root the same name as its component.
std::string on_click(const std::string& screen, const std::string& method) {
    return R"(, "on_click": [{"target": "/)" + screen + R"(", "component": ")" + screen + R"(", "method": ")" + method +
           R"("}])";
}

// Both completion roots start inactive, so it is finish_on that brings one up. The four game
// buttons get no on_click here: whatever listeners() counts on them was added while the program
// ran, whereas more, fb and rate are wired by the scene.
std::string screens() {
    std::string games;
    // x runs -450, -300, -150, 0. With more at 300 and fb at 450 the 100-wide colliders do not
    // overlap, so a tap falls on one button. The trailing comma is needed because the more button
    // follows in the same array.
    for (int i = 1; i <= 4; ++i) games += button("game" + std::to_string(i), -450 + 150 * (i - 1)) + ",";
    return R"({"name": "GameComplete", "active": false, "components": [{"type": "GameComplete"}], "children": [
          {"name": "Score", "components": [{"type": "TextLabel"}]}, )" +
           games + button("more", 300, on_click("GameComplete", "more_game")) + ", " +
           button("fb", 450, on_click("GameComplete", "fb_fun")) + R"(, {"name": "pop_up_btn"}]},
        {"name": "AndroidComplete", "active": false, "components": [{"type": "AndroidComplete"}], "children": [
          {"name": "Score", "components": [{"type": "TextLabel"}]}, )" +
           button("rate", 0, on_click("AndroidComplete", "RequestRating")) + R"(, {"name": "pop_up_btn"}]},
        {"name": "ads", "components": [{"type": "EMP_Script"}]})";
}

class CompletionTest : public PromoTest {
protected:
    void SetUp() override {
        PromoTest::SetUp();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a launch reads it. Its grey 9, 9, 9 differs from the five icons, whose red is 40, 80,
        // 120, 160 and 200, so a colour tells which picture a button has.
        std::ofstream(scene_dir / "scene_game.png", std::ios::binary) << feeds::png(2, 2, 9, 9, 9);
        for (int i = 1; i <= 5; ++i)
            server().picture("/pic/c" + std::to_string(i) + ".png",
                             feeds::png(2, 2, static_cast<std::uint8_t>(40 * i), 7, 7));
    }
    void settings(lk::Settings& s) override {
        PromoTest::settings(s);
        s.set("completion_games_url", server().url(kGames));
        s.set("social_page_url", "https://social.example/studio");
        s.set("home_portal_url", "https://portal.example/");
    }
    std::string icon(int i) const { return server().url("/pic/c" + std::to_string(i) + ".png"); }
    static std::string link(int i) { return "https://games.example/g" + std::to_string(i); }
    // A completion games JSON of `count` games.
    std::string games_json(int count) const {
        // Entry i pairs link i with icon i, so a button that mixed up two entries would fail its
        // colour or its link check. SetUp serves icons 1 to 5, which bounds a useful `count`.
        std::string out = "[";
        for (int i = 1; i <= count; ++i)
            out += (i > 1 ? ", " : "") + std::string(R"({"Gameurl": )") + json_string(link(i)) + R"(, "IconUrl": )" +
                   json_string(icon(i)) + R"(, "Name": "more"})";
        return out + "]";
    }

    // A program start, a new game, then the finishing step's screen.
    void finish_on(lk::PlatformKind platform) {
        launch(scene_with(screens()), platform);
        find("Title")->get<Title>()->play_fun();
        runner->frames(1);
        // Gives the completion screen something to clear: with a resumable game saved first, a
        // later false value of Global::resume means that the screen reset it.
        Global::resume = true;  // as the first background does
        global().SaveGame();
        // Desktop shares the browser's GameComplete screen; the phone has its own. The tests read
        // the choice back through screen_name.
        screen_name = platform == lk::PlatformKind::phone ? "AndroidComplete" : "GameComplete";
        set_active_path("inventory", false);
        // Taken before the screen is switched on, so the popup's delays are counted from this
        // moment and not from after the two frames below.
        finished_at = runner->time();
        set_active_path(screen_name, true);
        runner->frames(2);
    }
    void set_active_path(const std::string& path, bool on) { find(path)->set_active(on); }
    GameComplete& screen() { return *find("GameComplete")->get<GameComplete>(); }
    lk::Picture picture(int i) { return find("GameComplete/game" + std::to_string(i))->get<lk::Sprite>()->picture(); }
    std::size_t listeners(int i) {
        return find("GameComplete/game" + std::to_string(i))->get<lk::Button>()->listener_count();
    }
    const std::vector<std::string>& scripts() { return page().scripts(); }
    // Links leave by two routes: as scripts run in the page on the browser build, as URLs handed
    // to the device elsewhere. opened_as turns a URL into the form found on the current route, so
    // one expectation serves both platforms.
    std::vector<std::string> opened() {
        return runner->world().platform() == lk::PlatformKind::browser ? scripts() : device().opened_urls();
    }
    std::string opened_as(const std::string& url) {
        return runner->world().platform() == lk::PlatformKind::browser ? lk::new_tab_script(url) : url;
    }
    // Tells whether the popup is open: the tests find the panel parked at 800 and slid in at 0.
    float popup_y() { return find("Game_Popup")->local_position().y; }

    std::string screen_name;
    double finished_at = 0;
};

TEST_F(CompletionTest, ScreensShowTheScoreHideTheMenuAndEndTheResumableGame) {
    struct Case {
        lk::PlatformKind platform;
        const char* screen;
    } cases[] = {{lk::PlatformKind::desktop, "GameComplete"},
                 {lk::PlatformKind::browser, "GameComplete"},
                 {lk::PlatformKind::phone, "AndroidComplete"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        finish_on(c.platform);
        EXPECT_EQ(screen_name, c.screen);
        EXPECT_EQ(text_of(std::string(c.screen) + "/Score"), std::to_string(Global::Score));
        EXPECT_FALSE(Global::resume);
        EXPECT_FALSE(active("Menu"));
        EXPECT_FALSE(active("inventory"));
        // The next program start offers no resume.
        launch(scene_with(screens()), c.platform);
        // This launch reads what the completed run left in storage, so it checks the saved state,
        // where the Global::resume check above saw just the value in memory.
        EXPECT_TRUE(active("Title"));
        EXPECT_FALSE(active("Title/Play_Page/Resume"));
    }
}

// The feed holds five games for four buttons, which tests the upper bound as well as the pairing
// of button, icon and link.
TEST_F(CompletionTest, FourGamesFillTheButtonsAndEachOpensItsLink) {
    for (const auto platform : {lk::PlatformKind::browser, lk::PlatformKind::desktop}) {
        SCOPED_TRACE(platform == lk::PlatformKind::browser ? "browser" : "desktop");
        server().json(kGames, games_json(5));
        finish_on(platform);
        settle(0.5);
        ASSERT_EQ(screen().allGames.size(), 5u);
        // No request at all for the fifth icon: the surplus entry is kept in allGames but its
        // picture is not fetched.
        EXPECT_EQ(server().hits("/pic/c5.png"), 0) << "entries 0 to 3 are shown";
        for (int i = 1; i <= 4; ++i) {
            SCOPED_TRACE(i);
            // Colours are packed as red, green, blue from the high byte down. For i = 2 red is 80,
            // or 0x50, and the icon's green and blue are 7, so the value is 0x500707.
            EXPECT_EQ(colour_of("GameComplete/game" + std::to_string(i)), (40u * i) << 16 | 0x0707u);
            EXPECT_EQ(listeners(i), 1u);
            tap("GameComplete/game" + std::to_string(i));
            ASSERT_FALSE(opened().empty());
            EXPECT_EQ(opened().back(), opened_as(link(i)));
        }
        // One link per tap and no duplicates. It also fixes the indices below: the portal link is
        // entry 4 and the social link entry 5.
        EXPECT_EQ(opened().size(), 4u);
        tap("GameComplete/more");
        tap("GameComplete/fb");
        ASSERT_EQ(opened().size(), 6u);
        EXPECT_EQ(opened()[4], opened_as("https://portal.example/"));
        EXPECT_EQ(opened()[5], opened_as("https://social.example/studio"));
    }
}

TEST_F(CompletionTest, AShortListOrAFailedIconLeavesThoseButtonsAsTheSceneHasThem) {
    // Two games, the second's icon missing: game1 filled; game2 to game4
    // keep the scene's picture and do nothing when tapped.
    server().json(kGames, R"([{"Gameurl": ")" + link(1) + R"(", "IconUrl": ")" + icon(1) + R"("},
        {"Gameurl": ")" + link(2) +
                              R"(", "IconUrl": ")" + server().url("/pic/missing.png") + R"("}])");
    finish_on(lk::PlatformKind::browser);
    // game4 lies beyond the two listed games, so its picture is the scene's own at this point and
    // can serve as the reference. The non-null check that follows keeps the later comparisons from
    // matching two empty pictures.
    const lk::Picture scene_picture = picture(4);
    ASSERT_TRUE(scene_picture);
    settle(0.5);
    // The warning counts the entries of the list, not the icons that arrived: it says 2 although
    // one of the two icons is missing.
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::warning, "GameComplete: the completion games list has 2 of 4 games"));
    EXPECT_NE(picture(1), scene_picture);
    EXPECT_EQ(listeners(1), 1u);
    for (int i = 2; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(picture(i), scene_picture);
        EXPECT_EQ(listeners(i), 0u);
        tap("GameComplete/game" + std::to_string(i));
    }
    // Checked before game1 is tapped, so the single script found afterwards must come from game1
    // and not from the three taps in the loop.
    EXPECT_TRUE(scripts().empty());
    tap("GameComplete/game1");
    EXPECT_EQ(scripts(), std::vector<std::string>{lk::new_tab_script(link(1))});
}

TEST_F(CompletionTest, FramesTheSceneKeepsHiddenShowOnlyOnceTheirGamesIconHasArrived) {
    // One game in the list, of four hidden frames: only its frame shows.
    server().json(kGames, games_json(1));
    finish_on(lk::PlatformKind::browser);
    // The frames are hidden after the screen has come up, so a frame that is active at the end was
    // switched back on by the arrival of its icon.
    for (int i = 1; i <= 4; ++i) set_active_path("GameComplete/game" + std::to_string(i), false);
    settle(0.5);
    EXPECT_TRUE(find("GameComplete/game1")->active_self());
    for (int i = 2; i <= 4; ++i) EXPECT_FALSE(find("GameComplete/game" + std::to_string(i))->active_self()) << i;
    tap("GameComplete/game1");
    EXPECT_EQ(scripts(), std::vector<std::string>{lk::new_tab_script(link(1))});
}

TEST_F(CompletionTest, AButtonIsTappableOnlyOnceItsIconHasArrived) {
    server().json(kGames, games_json(4));
    server().slow("/pic/c1.png", 1500, feeds::png(2, 2, 40, 7, 7), "image/png");
    finish_on(lk::PlatformKind::browser);
    // The list is in but the first icon is held back for 1.5 s, which leaves a window where the
    // link is known and the button must still be unbound.
    ASSERT_TRUE(pump_until([&] { return screen().allGames.size() == 4; }));
    EXPECT_EQ(listeners(1), 0u);
    tap("GameComplete/game1");
    EXPECT_TRUE(scripts().empty()) << "no link before the icon";
    // Waits on game4 and then taps game1, so the test relies on the slow first button being bound
    // by the time the fourth one is.
    ASSERT_TRUE(pump_until([&] { return listeners(4) == 1; }));
    tap("GameComplete/game1");
    EXPECT_EQ(scripts(), std::vector<std::string>{lk::new_tab_script(link(1))});
}

TEST_F(CompletionTest, FeedLinksOpenOnlyForHttpAndTravelEscapedIntoThePage) {
    // Holds the characters that matter inside a quoted script string: double quotes, an ampersand
    // and angle brackets, including a closing script tag.
    const std::string quoted = R"(https://games.example/a?b="c"&d=</script><script>alert(1)</script>)";
    // The raw string needs the delimiter j because its text contains a closing parenthesis
    // followed by a quote, after alert(1), which would end a plain raw string there.
    server().json(kGames, "[" + std::string(R"j({"Gameurl": "javascript:alert(1)", "IconUrl": ")j") + icon(1) +
                              R"("}, {"Gameurl": )" + json_string(quoted) + R"(, "IconUrl": ")" + icon(2) + R"("}])");
    finish_on(lk::PlatformKind::browser);
    settle(0.5);
    tap("GameComplete/game1");
    EXPECT_TRUE(scripts().empty());
    EXPECT_TRUE(lk::log().contains(
        lk::LogLevel::warning,
        "GameComplete: refused to open 'javascript:alert(1)': only http and https links are opened"));
    tap("GameComplete/game2");
    ASSERT_EQ(scripts().size(), 1u);
    EXPECT_EQ(scripts()[0],
              "window.open(\"https://games.example/a?b=\\\"c\\\"\\u0026d=\\u003C/script\\u003E\\u003Cscript"
              "\\u003Ealert(1)\\u003C/script\\u003E\", \"_blank\");");
}

// Two ways to have no list: a connection that is refused, and valid JSON whose top level is an
// object. Both must leave allGames empty and the buttons unbound.
TEST_F(CompletionTest, WithoutTheGamesFeedTheButtonsStayAsTheSceneHasThem) {
    feeds::RefusingPort refused;
    for (const std::string how : {"refused", "not a list"}) {
        SCOPED_TRACE(how);
        if (how == "refused") overrides["completion_games_url"] = refused.url(kGames);
        else {
            // The refused address would otherwise carry over into this launch, and the served
            // object would not be requested.
            overrides.clear();
            server().json(kGames, "{\"Gameurl\": 1}");
        }
        finish_on(lk::PlatformKind::browser);
        settle(0.5);
        EXPECT_TRUE(screen().allGames.empty());
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(listeners(i), 0u);
        EXPECT_FALSE(lk::log().mentions("GameComplete: the icon"));
    }
}

TEST_F(CompletionTest, ThePopupOpensTwoSecondsLaterOrTriesAgainEveryThreeSeconds) {
    for (const auto platform : {lk::PlatformKind::browser, lk::PlatformKind::phone}) {
        SCOPED_TRACE(platform == lk::PlatformKind::browser ? "browser" : "phone");
        // Loaded: 2 s after the screen the panel slides in and the screen's
        // reopen button hides.
        on_loaded = [](lk::HeadlessRunner&) { Global::popup_loaded = true; };
        finish_on(platform);
        // finish_on has already used up two frames, so the step is computed from finished_at; a
        // fixed 1.9 would overshoot. At 1.9 s the panel is still parked, and 0.7 s later, at 2.6
        // s, the opening at 2 s and its 0.5 s slide are over.
        runner->advance(finished_at + 1.9 - runner->time());
        EXPECT_EQ(popup_y(), 800);
        runner->advance(0.7);
        EXPECT_EQ(popup_y(), 0);
        EXPECT_FALSE(active(screen_name + "/pop_up_btn"));

        // Not loaded at 2 s: tried again at 5 s, 8 s, ...; opens at the first
        // try after the feed has loaded.
        on_loaded = [](lk::HeadlessRunner&) { Global::popup_loaded = false; };
        finish_on(platform);
        on_loaded = nullptr;
        // At 6 s the tries at 2 s and 5 s have both found nothing loaded. Setting the flag now
        // must not open the panel at once: it stays at 800 until the try at 8 s.
        runner->advance(finished_at + 6 - runner->time());
        EXPECT_EQ(popup_y(), 800);
        Global::popup_loaded = true;
        runner->advance(1.9);  // 7.9 s
        EXPECT_EQ(popup_y(), 800);
        runner->advance(0.7);  // the try at 8 s, its 0.5 s slide done
        EXPECT_EQ(popup_y(), 0);
    }
}

TEST_F(CompletionTest, ThePhoneScreensRatingButtonAsksThroughTheAdManager) {
    finish_on(lk::PlatformKind::phone);
    tap("AndroidComplete/rate");
    // The scene's click goes to the screen's RequestRating, and the result is looked for among the
    // device's dialogs. The null check comes first because the title is read through this pointer.
    const lk::DialogRecord* d = runner->device_services().dialogs->newest_open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->alert.title, "Like this game?");
}

// `arg` is changed after the listener is added, so "a:first" shows that the value was copied at
// that time. Both helpers add to the same button without replacing each other, and the listeners
// run in the order they were added, on both clicks.
TEST(ButtonExtension, TheArgumentIsCapturedWhenTheListenerIsAdded) {
    lk::Button button;
    std::vector<std::string> got;
    std::string arg = "first";
    ButtonExtension::AddEventListener<std::string>(button, arg, [&](std::string s) { got.push_back("a:" + s); });
    arg = "changed";
    ButtonExtension1::AddEventListener1<int>(button, 7, [&](int i) { got.push_back("b:" + std::to_string(i)); });
    button.click();
    button.click();
    EXPECT_EQ(got, (std::vector<std::string>{"a:first", "b:7", "a:first", "b:7"}));
}

}  // namespace
}  // namespace promo_test
