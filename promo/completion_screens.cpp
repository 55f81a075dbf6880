#include "promo/completion_screens.h"

#include <string>

#include "core/class_state.h"
#include "core/device_interfaces.h"
#include "core/global.h"
#include "platform/base/log.h"
#include "platform/scene/node.h"
#include "platform/draw/text.h"

namespace {
const ProgramStartReset completion_reset(&CompletionScreen::reset_class_state);
}

void CompletionScreen::reset_class_state() { Global = nullptr; }

void CompletionScreen::finish_game(bool hide_inventory) {
    Global = find_global(node());
    if (!Global) {
        lk::log_error(node().name() + ": the scene root has no Global");
        return;
    }
    if (lk::Node* score = node().find_child("Score")) {
        if (auto* label = score->get<lk::TextLabel>()) label->set_text(std::to_string(::Global::Score));
    }
    lk::Node* canvas = Global->Canvas.get() ? Global->Canvas.get() : &Global->node();
    if (hide_inventory)
        if (lk::Node* inv = canvas->find_child("inventory")) inv->set_active(false);
    ::Global::resume = false;
    Global->SaveGame();
    if (lk::Node* menu = canvas->find_child("Menu")) menu->set_active(false);
    lk::log_info("popup_open: the more-games popup is not part of this build yet");
}

void GameComplete::start() {
    lk::log_info("GameComplete: the completion games feed is not part of this build yet");
    finish_game(false);
}

void AndroidComplete::start() { finish_game(true); }

void AndroidComplete::RequestRating() {
    ::Global* g = Global ? Global : find_global(node());
    if (AdManager* ads = g ? g->EMP_Script.get() : nullptr) ads->Rating_Game();
    else lk::log_info("Rating_Game: the scene has no EMP_Script; skipped");
}
