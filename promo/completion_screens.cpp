/*
 * Runs the two completion screens from shared steps in CompletionScreen. Each start() first caches
 * the scene's Global, then shows the score, ends the resumable game, hides canvas nodes and
 * schedules the popup on Global. GameComplete also starts a routine that downloads a games list
 * and binds a button to each game whose icon arrives; a click goes through ItemClicked to the link
 * opener. A failure in that routine is logged and leaves the other steps unaffected.
 */
#include "promo/completion_screens.h"

#include <algorithm>
#include <optional>

#include "core/class_state.h"
#include "core/device_interfaces.h"
#include "core/feed_settings.h"
#include "core/global.h"
#include "core/json_helper.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/input/button.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/services/http.h"
#include "promo/button_extension.h"
#include "promo/feed_links.h"

namespace {
// The cached Global pointer is static and shared by both screens, so it is cleared through this
// hook and not by a component.
const ProgramStartReset completion_reset(&CompletionScreen::reset_class_state);

constexpr int kGameButtons = 4;
}  // namespace

void CompletionScreen::reset_class_state() { Global = nullptr; }

// Must succeed before end_resumable_game, hide_on_canvas or schedule_popup is called, as those use
// the pointer without a check. Both start() methods return when it gives false.
bool CompletionScreen::cache_global() {
    Global = find_global(node());
    if (!Global) lk::log_error(node().name() + ": the scene root has no Global");
    return Global != nullptr;
}

void CompletionScreen::show_score() {
    lk::Node* score = node().find_child("Score");
    auto* label = score ? score->get<lk::TextLabel>() : nullptr;
    if (label) label->set_text(std::to_string(::Global::Score));
    else lk::log_warning(node().name() + ": no text label 'Score'");
}

// The flag is cleared before SaveGame so that the save is made with the finished state.
void CompletionScreen::end_resumable_game() {
    ::Global::resume = false;
    Global->SaveGame();
}

void CompletionScreen::hide_on_canvas(const char* name) {
    // Without a Canvas the search starts at Global's own node. A name that is not found is skipped
    // silently.
    lk::Node* canvas = Global->Canvas.get() ? Global->Canvas.get() : &Global->node();
    if (lk::Node* n = canvas->find_child(name)) n->set_active(false);
}

// The call is made by name on Global, not on this screen, so the string has to match the method
// name registered there.
void CompletionScreen::schedule_popup() { Global->invoke("popup_open", 2); }

// ---- the browser screen -------------------------------------------------------

void GameComplete::start() {
    if (!cache_global()) return;
    show_score();
    end_resumable_game();
    // start() does not wait for the downloads; the steps below go ahead whatever becomes of the
    // games list.
    start_routine(games_routine());
    hide_on_canvas("Menu");  // the finishing step has hidden the inventory
    schedule_popup();
}

// Fetches the list, then its icons one at a time. Every early return leaves the buttons as the
// scene set them, without a handler from here.
lk::Routine GameComplete::games_routine() {
    lk::World& w = *world();
    auto* http = w.service<lk::HttpClient>();
    const std::string address = w.settings().text(feeds::kCompletionGames);
    if (!http || address.empty()) {
        lk::log_info(std::string("GameComplete: no completion games (") +
                     (http ? "setting " + std::string(feeds::kCompletionGames) + " is unset" : "no HTTP client") + ")");
        co_return;
    }
    const lk::HttpResponse r = co_await http->get_text(address);
    // An error page is a failed fetch, never a games list.
    if (!r.ok()) {
        lk::log_info("GameComplete: " + feeds::loggable(w, r.message));
        co_return;
    }
    std::string why;
    std::vector<std::string> problems;
    std::optional<std::vector<Game>> games =
        JsonHelper::GetArray<Game>(r.body, &why, &problems, feeds::feed_max_elements(w));
    // Problems are logged even when a list was obtained; only a missing result ends the routine.
    for (const auto& p : problems) lk::log_warning("GameComplete: " + p);
    if (!games) {
        lk::log_warning("GameComplete: the completion games cannot be read (" + why + ")");
        co_return;
    }
    // Stored in the member before any button is bound, because the click handlers look their game
    // up in allGames by index.
    allGames = std::move(*games);
    // A shorter list fills the buttons it has games for; the others keep
    // their scene pictures and stay without a handler.
    const int shown = std::min<int>(kGameButtons, static_cast<int>(allGames.size()));
    // A list of six games gives shown = 4 with no warning, and the last two are ignored; a list of
    // two gives shown = 2 and the warning.
    if (shown < kGameButtons)
        lk::log_warning("GameComplete: the completion games list has " + std::to_string(allGames.size()) +
                        " of 4 games");
    for (int i = 0; i < shown; ++i) {
        const lk::PictureResponse icon =
            co_await http->get_picture(allGames[static_cast<std::size_t>(i)].IconUrl, lk::kIconPictureMaxSide);
        if (!icon.ok()) {
            lk::log_warning("GameComplete: the icon of game " + std::to_string(i + 1) + " failed (" +
                            feeds::loggable(w, icon.message) + ")");
            // Skips this game only: its button gets no picture or handler and is not switched on,
            // while the later games are still tried.
            continue;
        }
        allGames[static_cast<std::size_t>(i)].Icon = icon.picture;
        // Node names count from 1 and the list from 0, so entry 0 belongs to "game1".
        const std::string name = "game" + std::to_string(i + 1);
        lk::Node* button_node = node().find_child(name);
        if (!button_node) {
            lk::log_warning("GameComplete: no node '" + name + "'");
            continue;
        }
        if (auto* sprite = button_node->get<lk::Sprite>()) sprite->set_picture(icon.picture);
        else lk::log_warning("GameComplete: '" + name + "' has no sprite");
        // A scene may keep its frames hidden until they have a game to show.
        button_node->set_active(true);
        // The listener holds the index by value and this screen as a plain pointer, so the list
        // entry is looked up at the time of the click.
        if (auto* button = button_node->get<lk::Button>())
            ButtonExtension::AddEventListener<int>(*button, i, [this](int index) { ItemClicked(index); });
        else lk::log_warning("GameComplete: '" + name + "' has no button");
    }
}

// The index is checked against the current list, so a negative or too large one is logged and
// opens nothing.
void GameComplete::ItemClicked(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= allGames.size()) {
        lk::log_warning("GameComplete: no game " + std::to_string(index));
        return;
    }
    promo::open_feed_link(*world(), allGames[static_cast<std::size_t>(index)].Gameurl, "GameComplete");
}

// The setting is read at each call, not cached. An unset one is logged, with `what` serving only
// as the wording of that message.
void GameComplete::open_setting_link(const char* setting, const char* what) {
    const std::string url = world()->settings().text(setting);
    if (url.empty()) {
        lk::log_info(std::string("GameComplete: no ") + what + " (setting " + setting + " is unset)");
        return;
    }
    promo::open_feed_link(*world(), url, "GameComplete");
}

void GameComplete::more_game() { open_setting_link(feeds::kHomePortal, "home portal address"); }
void GameComplete::fb_fun() { open_setting_link(feeds::kSocialPage, "social page address"); }

// ---- the phone screen -------------------------------------------------------

void AndroidComplete::start() {
    // Nothing else runs without a Global, since the steps below depend on it.
    if (!cache_global()) return;
    show_score();
    hide_on_canvas("Menu");
    // This screen hides the inventory itself, in addition to the menu.
    hide_on_canvas("inventory");
    end_resumable_game();
    schedule_popup();
}

// Looks for the scene's Global itself when start() has not cached one, and does not store what it
// finds. Without a Global or its ad manager the request is only logged.
void AndroidComplete::RequestRating() {
    ::Global* g = Global ? Global : find_global(node());
    if (AdManager* ads = g ? g->EMP_Script.get() : nullptr) ads->Rating_Game();
    else lk::log_info("Rating_Game: the scene has no EMP_Script; skipped");
}
