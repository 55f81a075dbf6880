// The more-games popup against a real HTTP server on 127.0.0.1: the
// spreadsheet's modes, the fallback chain of feeds, the "Stop" entry, short
// feeds, opening and closing the panel, the snapping list and taps on items.
#include "platform/draw/draw_model.h"
#include "platform/input/scroll_view.h"
#include "promo/android_game_popup.h"
#include "promo/swipe.h"
#include "room/property.h"
#include "tests/promo/promo_fixture.h"

namespace promo_test {
namespace {

class PopupTest : public PromoTest {
protected:
    std::string pic(int i) const { return server().url("/pic/game" + std::to_string(i) + ".png"); }
    void serve_pictures() {
        for (int i = 1; i <= 16; ++i)
            server().picture("/pic/game" + std::to_string(i) + ".png",
                             feeds::png(2, 2, static_cast<std::uint8_t>(i * 10), 1, 2));
    }
    // The more-games spreadsheet: sheet 0's B1 holds the mode; each account
    // sheet lists `games` games (rows 1..), G1 the custom JSON address.
    void SetUp() override {
        PromoTest::SetUp();
        serve_pictures();
    }
    void serve_sheet(const std::string& mode, int games = 5, bool account_in_title = true) {
        std::vector<Sheet> sheets;
        for (int s = 0; s < 6; ++s) {
            const std::string acc = accounts()[static_cast<std::size_t>(s)];
            std::vector<Row> rows = {{acc, s == 0 ? mode : "-", "-", "-", "-", "-", server().url("/custom.json")}};
            for (int i = 1; i <= games; ++i)
                rows.push_back({i % 2 ? "Android" : "Web", "-", acc + " game " + std::to_string(i), "-",
                                "https://games.example/" + acc + std::to_string(i), pic(i)});
            sheets.push_back({account_in_title ? acc + " games" : "Sheet " + std::to_string(s), rows});
        }
        server().json(more_games_path(), spreadsheet_json(sheets));
    }
    // A more-games JSON: the control entry, then `games` games.
    static std::string games_json(const std::string& control, int games, const std::string& prefix,
                                  const std::function<std::string(int)>& icon) {
        std::string out = R"([{"No": "0", "Name": ")" + control + R"("})";
        for (int i = 1; i <= games; ++i)
            out += R"(, {"No": ")" + std::to_string(i) + R"(", "Account": "TVL", "Name": ")" + prefix +
                   std::to_string(i) + R"(", "Play_Type": ")" + (i % 2 ? "Android" : "Web") + R"(", "IconUrl": ")" +
                   icon(i) + R"(", "Other": 1})";
        return out + "]";
    }
    void serve_json(const std::string& path, const std::string& control = "Go", int games = 15,
                    const std::string& prefix = "json game ") {
        server().json(path, games_json(control, games, prefix, [this](int i) { return pic(i); }));
    }
    lk::HeadlessRunner& launch_popup(lk::PlatformKind platform = lk::PlatformKind::desktop) {
        return launch(
            scene_with(popup_nodes() +
                       R"(, {"name": "GameComplete", "active": false, "children": [{"name": "pop_up_btn"}]})"),
            platform);
    }
    lk::Node* item(int i) { return find("Game_Popup/Scroll View/Viewport/Content/game" + std::to_string(i)); }
    int pro(int i) { return item(i)->get<Property>()->pro; }
    std::string item_path(int i) { return "Game_Popup/Scroll View/Viewport/Content/game" + std::to_string(i); }
    float popup_y() { return find("Game_Popup")->local_position().y; }
    swipe& list() { return *find("Game_Popup/Scroll View/Viewport/Content")->get<swipe>(); }
    lk::ScrollView& view() { return *find("Game_Popup/Scroll View/Viewport")->get<lk::ScrollView>(); }
    // Enters the room, as the title's play button does.
    void enter_room() {
        press_play();
        Global::Bg_Entered = true;
    }
};

TEST_F(PopupTest, TheSpreadsheetListsTheAccountsGamesAndThePopupOpensOnRequest) {
    serve_sheet("GoogleJson");
    launch_popup();
    settle();
    EXPECT_TRUE(Global::popup_loaded);
    EXPECT_EQ(Android_Game_Popup::sheet_num, 0);
    EXPECT_EQ(global().game_type,
              (std::vector<std::string>{"TVL game 1", "TVL game 2", "TVL game 3", "TVL game 4", "TVL game 5"}));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colour_of(item_path(i) + "/game_icon") >> 16, static_cast<std::uint32_t>(i * 10));
        EXPECT_EQ(pro(i), i);
        EXPECT_EQ(active(item_path(i) + "/playstore"), i % 2 == 1);
        EXPECT_EQ(active(item_path(i) + "/play_web"), i % 2 == 0);
    }
    EXPECT_EQ(popup_y(), 800) << "this mode does not open the popup by itself";
    EXPECT_EQ(server().hits("/gd/TVL_Popup.json"), 0);

    // The room view's more-games button opens it over the room.
    enter_room();
    global().popup_open();
    runner->advance(0.6);
    EXPECT_EQ(popup_y(), 0);
    EXPECT_FALSE(active("Title"));
    EXPECT_FALSE(active("Bg1"));
    EXPECT_FALSE(active("inventory"));
    EXPECT_FALSE(active("black"));
    // Closing it puts the room back and parks the panel at once.
    find("Game_Popup")->get<Android_Game_Popup>()->popup_close_fun();
    runner->frames(1);
    EXPECT_EQ(popup_y(), 800);
    EXPECT_TRUE(active("Bg1"));
    EXPECT_TRUE(active("inventory"));
    EXPECT_TRUE(active("black"));
    EXPECT_FALSE(active("Title"));
}

TEST_F(PopupTest, ModeWordsAndTheFallbackChain) {
    struct Case {
        const char* what;
        std::function<void()> serve;
        std::map<std::string, std::string> settings;
        std::vector<std::string> fetched;  // feed paths, in order
        std::string first_game;            // "" when the popup stays empty
    };
    feeds::RefusingPort refusing;
    const std::string sheet = more_games_path();
    const Case cases[] = {
        {"GdJson: the distributor copy",
         [&] {
             serve_sheet("GdJson");
             serve_json("/gd/TVL_Popup.json");
         },
         {},
         {sheet, "/gd/TVL_Popup.json"},
         "json game 1"},
        {"TVLJson: the portal copy",
         [&] {
             serve_sheet("TVLJson");
             serve_json("/portal/Game_Popup/TVL_Popup.json");
         },
         {},
         {sheet, "/portal/Game_Popup/TVL_Popup.json"},
         "json game 1"},
        {"CustomJson: G1's address",
         [&] {
             serve_sheet("CustomJson");
             serve_json("/custom.json", "Go", 15, "custom ");
         },
         {},
         {sheet, "/custom.json"},
         "custom 1"},
        {"no spreadsheet: the distributor copy",
         [&] { serve_json("/gd/TVL_Popup.json"); },
         {{"sheets_service_url", refusing.url("/sheets")}},
         {"/gd/TVL_Popup.json"},
         "json game 1"},
        {"an unreadable spreadsheet counts as none",
         [&] {
             server().json(sheet, "<html>");
             serve_json("/gd/TVL_Popup.json");
         },
         {},
         {sheet, "/gd/TVL_Popup.json"},
         "json game 1"},
        {"distributor down: the portal copy",
         [&] { serve_json("/portal/Game_Popup/TVL_Popup.json"); },
         {{"sheets_service_url", refusing.url("/sheets")}, {"distributor_url", refusing.url("/gd")}},
         {"/portal/Game_Popup/TVL_Popup.json"},
         "json game 1"},
        {"distributor copy answers 404: the portal copy",
         [&] {
             serve_sheet("GdJson");
             server().status("/gd/TVL_Popup.json", 404, "<html>Not Found</html>");
             serve_json("/portal/Game_Popup/TVL_Popup.json");
         },
         {},
         {sheet, "/gd/TVL_Popup.json", "/portal/Game_Popup/TVL_Popup.json"},
         "json game 1"},
        {"distributor copy answers 500: the portal copy",
         [&] {
             server().status("/gd/TVL_Popup.json", 500);
             serve_json("/portal/Game_Popup/TVL_Popup.json");
         },
         {{"sheets_service_url", refusing.url("/sheets")}},
         {"/gd/TVL_Popup.json", "/portal/Game_Popup/TVL_Popup.json"},
         "json game 1"},
        {"a spreadsheet answering 500: the distributor copy",
         [&] {
             server().status(sheet, 500, "{}");
             serve_json("/gd/TVL_Popup.json");
         },
         {},
         {sheet, "/gd/TVL_Popup.json"},
         "json game 1"},
        {"a sheet whose title lacks the account word", [&] { serve_sheet("GoogleJson", 5, false); }, {}, {sheet}, ""},
        {"everything down: the portal copy twice, then nothing",
         [] {},
         {{"sheets_service_url", refusing.url("/sheets")},
          {"distributor_url", refusing.url("/gd")},
          {"home_portal_url", refusing.url("/portal")}},
         {},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server().clear();
        serve_pictures();
        c.serve();
        overrides = c.settings;
        launch_popup(lk::PlatformKind::browser);
        settle();
        std::vector<std::string> fetched;
        // The browser build's start-up also reads the ad controller.
        for (const auto& r : server().requests())
            if (r.rfind("/pic/", 0) != 0 && r.find("Ad_Controller.json") == std::string::npos)
                fetched.push_back(r.substr(0, r.find('?')));
        EXPECT_EQ(fetched, c.fetched);
        EXPECT_EQ(Global::popup_loaded, !c.first_game.empty());
        if (!c.first_game.empty()) {
            EXPECT_EQ(global().game_type[0], c.first_game);
        }
    }
    // The chain's last step asks the portal copy once more.
    EXPECT_TRUE(lk::log().contains("json..load..faileddddddddd"));
    EXPECT_EQ(Global::popup_json_url, refusing.url("/portal/Game_Popup/TVL_Popup.json"));
}

TEST_F(PopupTest, AnUnknownModeOrAStopEntryHidesThePopup) {
    serve_sheet("Paused");
    launch_popup();
    settle();
    EXPECT_TRUE(lk::log().contains("Paused..hide...popup"));
    EXPECT_FALSE(active("Game_Popup"));
    EXPECT_FALSE(Global::popup_loaded);

    serve_sheet("GdJson");
    serve_json("/gd/TVL_Popup.json", "Stop");
    launch_popup();
    settle();
    EXPECT_FALSE(active("Game_Popup"));
    EXPECT_FALSE(Global::popup_loaded);
    EXPECT_EQ(server().hits("/pic/game1.png"), 0);
}

TEST_F(PopupTest, JsonListsOpenThePopupOnTheBrowserAndOnThePhoneOnlyBeforeTheGameStarts) {
    serve_sheet("GdJson");
    serve_json("/gd/TVL_Popup.json");
    serve_json("/gd/Android_Popup.json", "Go", 15, "phone game ");
    launch_popup(lk::PlatformKind::browser);
    ASSERT_TRUE(pump_until([] { return Global::popup_loaded; }));
    runner->advance(0.6);
    EXPECT_EQ(popup_y(), 0);
    EXPECT_FALSE(active("Title"));
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "loading..."));
    EXPECT_TRUE(lk::log().contains("5...image_changed..json game 5"));
    // The links come from the spreadsheet's rows with the entry's number.
    EXPECT_EQ(pro(3), 3);

    // Phone, in the room already: loaded, not opened.
    on_loaded = [](lk::HeadlessRunner&) { Global::Bg_Entered = true; };
    launch_popup(lk::PlatformKind::phone);
    settle();
    EXPECT_TRUE(Global::popup_loaded);
    EXPECT_EQ(popup_y(), 800);
    EXPECT_EQ(global().game_type[0], "phone game 1") << "the phone build reads the Android copy";

    // Phone accounts with a group of their own: entries 6 to 10, 11 to 15.
    for (const auto& [id, first] :
         std::vector<std::pair<std::string, int>>{{"com.Morv.game", 6}, {"com.WDN.game", 11}, {"com.H7Q.Morv", 1}}) {
        SCOPED_TRACE(id);
        application_id = id;
        launch_popup(lk::PlatformKind::phone);
        settle();
        EXPECT_EQ(global().game_type[0], "phone game " + std::to_string(first));
        EXPECT_EQ(pro(1), first);
    }
    // The browser build always shows entries 1 to 5.
    application_id = "com.WDN.game";
    launch_popup(lk::PlatformKind::browser);
    settle();
    EXPECT_EQ(pro(1), 1);
}

TEST_F(PopupTest, ShortFeedsShowWhatIsThereAndAFailedFifthIconKeepsThePopupShut) {
    // Three games in the JSON: three items, the others hidden, loaded with the third icon.
    serve_sheet("GdJson");
    serve_json("/gd/TVL_Popup.json", "Go", 3);
    launch_popup(lk::PlatformKind::browser);
    settle();
    EXPECT_TRUE(Global::popup_loaded);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(item(i)->active_self(), i <= 3) << i;
    // The spreadsheet's own list with two games, the second icon failing: loaded all the same.
    serve_sheet("GoogleJson", 2);
    server().status("/pic/game2.png", 404);
    launch_popup(lk::PlatformKind::browser);
    settle();
    EXPECT_TRUE(Global::popup_loaded);
    EXPECT_TRUE(item(1)->active_self());
    EXPECT_FALSE(item(3)->active_self());
    // Five games, the fifth icon failing: never loaded, said once.
    serve_sheet("GdJson");
    serve_json("/gd/TVL_Popup.json");
    serve_pictures();
    server().status("/pic/game5.png", 500);
    launch_popup(lk::PlatformKind::browser);
    settle();
    EXPECT_FALSE(Global::popup_loaded);
    EXPECT_TRUE(lk::log().contains(lk::LogLevel::error, "error_json_load"));
    EXPECT_EQ(lk::log().count("more-games popup: the fifth icon failed; the popup stays closed for this run"), 1u);
    EXPECT_EQ(colour_of(item_path(4) + "/game_icon") >> 16, 40u);
    EXPECT_EQ(picture_of(item_path(5) + "/game_icon"), nullptr) << "the item keeps its scene picture";
}

TEST_F(PopupTest, OpeningWaitsForClosedViewsAndALoadedList) {
    serve_sheet("GoogleJson");
    launch_popup();
    enter_room();
    Global::zoom = true;
    global().popup_open();
    settle();
    ASSERT_TRUE(Global::popup_loaded);
    runner->advance(7);
    EXPECT_EQ(popup_y(), 800) << "a close-up view is open";
    Global::zoom = false;
    runner->advance(3.8);
    EXPECT_EQ(popup_y(), 0) << "the next try, at most 3 s later, opens it";
    // Over a completion screen its more-games button hides while the popup is up.
    find("Game_Popup")->get<Android_Game_Popup>()->popup_close_fun();
    find("GameComplete")->set_active(true);
    global().popup_open();
    EXPECT_FALSE(active("GameComplete/pop_up_btn"));
    find("Game_Popup")->get<Android_Game_Popup>()->popup_close_fun();
    EXPECT_TRUE(active("GameComplete/pop_up_btn"));
    EXPECT_FALSE(active("Bg1")) << "the room stays hidden behind a completion screen";
    // Testing builds never open it.
    global().testing = true;
    global().popup_open();
    runner->advance(0.6);
    EXPECT_EQ(popup_y(), 800);
}

class SwipeTest : public PopupTest {
protected:
    // The list of the spreadsheet's `games` games, opened over the room.
    void open_list(int games = 5) {
        serve_sheet("GoogleJson", games);
        launch_popup();
        settle();
        enter_room();
        global().popup_open();
        runner->advance(2.5);
        // The second opening centres the third item (the list knows its slots by now).
        find("Game_Popup")->get<Android_Game_Popup>()->popup_close_fun();
        global().popup_open();
        runner->advance(3);
    }
    // A drag along the list by `px` canvas pixels (negative: to the left), then `then` s to settle.
    void drag(float px, double then = 3) {
        const lk::Vec2 a = *pointer->screen_point_of(*item(1));
        const lk::Vec2 b = *pointer->screen_point_of(*item(2));
        const float k = (b.x - a.x) / 350.0f;
        const lk::Vec2 centre = *pointer->screen_point_of(*find("Game_Popup/Scroll View/Viewport"));
        const lk::Vec2 from{centre.x, centre.y + 175 * k};  // inside the view, below the items
        pointer->drag(from, lk::Vec2{from.x + px * k, from.y}, 6);
        runner->advance(then);
    }
    std::uint64_t rebuilds() { return lk::draw_model(runner->world())->rebuild_count(); }
};

// The list's ease runs by time and ends: after a release it has closed the
// same share of its gap in the same time at 60 and 30 frames a second, then
// rests exactly on its slot, and from then on nothing visible changes (no
// frame is drawn) with the popup open.
TEST_F(SwipeTest, TheEaseRunsByTimeAtAnyFrameRateAndEndsOnItsSlot) {
    std::vector<double> shares;
    for (double fps : {60.0, 30.0}) {
        SCOPED_TRACE(fps);
        frame_rate = fps;
        open_list();
        drag(-20, 0);  // too short to move an item: it eases back onto the third
        const double released = view().value() - 0.5;
        ASSERT_GT(std::abs(released), 0.003) << "the drag moved the list";
        runner->advance(0.2);
        shares.push_back((view().value() - 0.5) / released);
        runner->advance(3);
        EXPECT_EQ(view().value(), 0.5f) << "at rest on its slot, not drifting towards it";
        EXPECT_EQ(find("Game_Popup/tabs")->child(2)->local_scale().x, 1.2f);
        EXPECT_EQ(find("Game_Popup/tabs")->child(0)->local_scale().x, 0.8f);
        const std::uint64_t before = rebuilds();
        runner->advance(2);
        EXPECT_EQ(rebuilds(), before) << "the popup at rest draws nothing";
    }
    // exp(-6.32 * 0.2): about 28 % of the gap is left 0.2 s on at either rate.
    EXPECT_NEAR(shares[0], 0.28, 0.03);
    EXPECT_NEAR(shares[1], shares[0], 0.02);
}

TEST_F(SwipeTest, TheListSnapsToTheCentredItemAndShortSwipesMoveOneItem) {
    open_list();
    EXPECT_EQ(Global::popup_current_level, 2);
    EXPECT_NEAR(view().value(), 0.5f, 0.01f);
    EXPECT_EQ(text_of("Game_Popup/Game_Type"), "TVL game 3");
    EXPECT_NEAR(item(3)->local_scale().x, 1, 0.01) << "the centred item at full size";
    EXPECT_LT(item(4)->local_scale().x, 0.7f) << "its neighbours fade and shrink";
    EXPECT_NEAR(find("Game_Popup/tabs")->child(2)->local_scale().x, 1.2f, 0.02f);
    EXPECT_NEAR(find("Game_Popup/tabs")->child(0)->local_scale().x, 0.8f, 0.02f);
    EXPECT_EQ(find("Game_Popup/tabs")->child(2)->get<lk::Sprite>()->color().r, 1.0f);
    EXPECT_EQ(find("Game_Popup/tabs")->child(2)->name(), ".") << "a transition renames its tab";

    struct Step {
        float px;
        int level;
        const char* log;
    } steps[] = {
        {-20, 2, nullptr},             // under 0.02 of the list: back to the same item
        {-60, 3, "need_swipe_right"},  // 0.02 or more: one item on
        {60, 2, "need_swipe_left"},
        {-200, 3, nullptr},  // a drag that changed the centred item goes no further
        {-60, 4, "need_swipe_right"},
        {-60, 4, nullptr},  // never past the last item
        {700, 2, nullptr},
        {60, 1, "need_swipe_left"},
        {60, 0, "need_swipe_left"},
        {60, 0, nullptr},  // nor before the first
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.px);
        lk::log().clear();
        drag(s.px);
        EXPECT_EQ(Global::popup_current_level, s.level);
        EXPECT_NEAR(view().value(), s.level * 0.25f, 0.01f);
        EXPECT_EQ(text_of("Game_Popup/Game_Type"), "TVL game " + std::to_string(s.level + 1));
        EXPECT_EQ(lk::log().mentions("need_swipe"), s.log != nullptr);
        if (s.log) {
            EXPECT_TRUE(lk::log().mentions(s.log));
        }
    }
    // A tab moves the list to its item.
    tap("Game_Popup/tabs/tab5");
    runner->advance(3);
    EXPECT_EQ(Global::popup_current_level, 4);
}

// With fewer than five games the tabs beyond them are hidden, and neither a
// swipe nor the opening centres the list past the last game.
TEST_F(SwipeTest, AShortListNeverRestsPastItsLastGame) {
    struct Case {
        int games;
        int opening_level;  // the third item, or the last when there are fewer
    } cases[] = {{3, 2}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.games);
        open_list(c.games);
        const float step = 1.0f / 4;
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(item(i)->active_self(), i <= c.games) << i;
            // By place: a transition renames its tab.
            EXPECT_EQ(find("Game_Popup/tabs")->child(static_cast<std::size_t>(i - 1))->active_self(), i <= c.games)
                << i;
        }
        EXPECT_EQ(Global::popup_current_level, c.opening_level);
        EXPECT_NEAR(view().value(), c.opening_level * step, 0.01f);
        // Swipes right past the last game, far or short, leave it centred; a swipe back still moves one item.
        const int last = c.games - 1;
        for (const auto& [px, level] :
             std::vector<std::pair<float, int>>{{-60, last}, {-700, last}, {60, last - 1}, {-60, last}, {-60, last}}) {
            SCOPED_TRACE(px);
            drag(px);
            EXPECT_EQ(Global::popup_current_level, level);
            EXPECT_NEAR(view().value(), level * step, 0.01f);
            EXPECT_EQ(text_of("Game_Popup/Game_Type"), "TVL game " + std::to_string(level + 1));
        }
    }
}

TEST_F(SwipeTest, OnlyTheCentredItemOpensItsLink) {
    open_list();
    tap(item_path(3));
    ASSERT_EQ(device().opened_urls().size(), 1u);
    EXPECT_EQ(device().opened_urls()[0], "https://games.example/TVL3");
    EXPECT_TRUE(lk::log().contains("2index...3"));
    // A tap on a neighbour opens nothing but is logged.
    find("Game_Popup/Scroll View/Viewport/Content")->get<swipe>();
    auto* popup = find("Game_Popup")->get<Android_Game_Popup>();
    popup->ItemClicked(*item(4));
    EXPECT_EQ(device().opened_urls().size(), 1u);
    EXPECT_TRUE(lk::log().contains("2index...4"));
    // A row without a link opens nothing.
    Android_Game_Popup::popup_jdata_arr[3].resize(3);
    popup->ItemClicked(*item(3));
    EXPECT_EQ(device().opened_urls().size(), 1u);
}

}  // namespace
}  // namespace promo_test
