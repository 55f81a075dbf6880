// GameComplete and AndroidComplete: the completion screens of the browser
// (and desktop) build and of the phone build. When a screen first starts it
// shows the score of this run, marks the game as finished in the save file
// (so the title no longer offers to resume), hides the in-game menu and opens
// the more-games popup 2 s later. The browser screen also fills its four game
// buttons from the completion games JSON and links to the home portal and the
// studio's social page; the phone screen offers the rating dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/base/assets.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/routine.h"

class Global;

class CompletionScreen : public lk::Component {
public:
    static inline ::Global* Global = nullptr;
    static void reset_class_state();

protected:
    // The steps the screens share; each screen calls them in its own order.
    bool cache_global();
    void show_score();
    void end_resumable_game();
    void hide_on_canvas(const char* name);
    void schedule_popup();
};

class GameComplete : public CompletionScreen {
    LK_COMPONENT(GameComplete)
public:
    // One entry of the completion games JSON.
    struct Game {
        std::string Gameurl;
        std::string IconUrl;
        lk::Picture Icon;  // the downloaded icon; never read from the feed

        static void describe(lk::Fields<Game>& f) {
            f.field("Gameurl", &Game::Gameurl);
            f.field("IconUrl", &Game::IconUrl);
        }
    };
    // Filled from the completion games JSON; empty until it arrives.
    std::vector<Game> allGames;

    // Opens the game of entry `index` (bound to its button once its icon is shown).
    void ItemClicked(int index);
    // The home portal and the studio's social page.
    void more_game();
    void fb_fun();

    static void describe(lk::Fields<GameComplete>& f) {
        f.method("more_game", &GameComplete::more_game, "opens the more-games popup");
        f.method("fb_fun", &GameComplete::fb_fun, "opens the studio's social page");
    }

protected:
    void start() override;

private:
    lk::Routine games_routine();
    void open_setting_link(const char* setting, const char* what);
};

class AndroidComplete : public CompletionScreen {
    LK_COMPONENT(AndroidComplete)
public:
    // The rating button: the ad manager's rating dialog.
    void RequestRating();
    static void describe(lk::Fields<AndroidComplete>& f) {
        f.method("RequestRating", &AndroidComplete::RequestRating, "asks for a rating (the phone's rating dialog)");
    }

protected:
    void start() override;
};
