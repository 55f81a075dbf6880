// GameComplete and AndroidComplete: the completion screens of the browser
// (and desktop) build and of the phone build. When a screen first starts it
// shows the score of this run, marks the game as finished in the save file
// (so the title no longer offers to resume) and hides the in-game menu.
//
// Not in this build yet: the completion games feed and its four buttons, the
// more-games popup opened 2 s later; each is skipped with one info line.
#pragma once

#include "platform/scene/component.h"

class Global;

class CompletionScreen : public lk::Component {
public:
    static inline ::Global* Global = nullptr;
    static void reset_class_state();

protected:
    // The steps both screens share, in their order.
    void finish_game(bool hide_inventory);
};

class GameComplete : public CompletionScreen {
    LK_COMPONENT(GameComplete)
public:
    static void describe(lk::Fields<GameComplete>&) {}

protected:
    void start() override;
};

class AndroidComplete : public CompletionScreen {
    LK_COMPONENT(AndroidComplete)
public:
    // The rating button: the ad manager's rating dialog.
    void RequestRating();
    static void describe(lk::Fields<AndroidComplete>& f) { f.method("RequestRating", &AndroidComplete::RequestRating); }

protected:
    void start() override;
};
