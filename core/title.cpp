/*
 * Runs the title page: start prepares it according to whether a saved game exists, and play_fun
 * and resume_fun both go through begin_play into the room, with progress cleared or restored. Node
 * paths are looked up under Global's Canvas. The Global pointer is shared by the class and found
 * in start; begin_play does nothing without it.
 */
#include "core/title.h"

#include "core/class_state.h"
#include "core/custom_script.h"
#include "core/global.h"
#include "core/room_interfaces.h"
#include "core/scene_nodes.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"
#include "platform/services/screenshots.h"

namespace {
const ProgramStartReset title_reset(&Title::reset_class_state);

// Every finished piece of the room shows its reveal again, wherever it sits.
void restore_reveals(lk::Node& root) {
    for (const auto& p : components_under<ResumedReveal>(root))
        if (ResumedReveal* piece = p.get()) piece->restore_reveal();
}
}  // namespace

void Title::reset_class_state() {
    Global = nullptr;
    alert_display = false;
}

void Title::describe(lk::Fields<Title>& f) {
    f.method("play_fun", &Title::play_fun,
             "starts a new game: clears the saved progress, shows the room and starts the music");
    f.method("resume_fun", &Title::resume_fun, "continues the saved game on the first wall");
    f.method("inst_fun", &Title::inst_fun, "shows the instruction page (the alert first while a game is in progress)");
    f.method("alert_cancel_fun", &Title::alert_cancel_fun, "closes the alert page");
    f.method("MouseDown", &Title::MouseDown, "writes a screenshot named \"SomeLevel\"");
}

lk::Node* Title::canvas() {
    ::Global* g = Global;
    lk::Node* c = g ? g->Canvas.get() : nullptr;
    // Falls back to the scene root, so the result is never null; start relies on that when it
    // calls find on it.
    return c ? c : &node().root();
}

void Title::set_active(const char* path, bool active) { set_active_at(canvas(), path, active, "Title"); }

void Title::start() {
    // The picture "screen_bg" is not kept by this engine: nothing to release.
    Global = find_global(node());
    if (!Global) {
        lk::log_error("Title: the scene root has no Global");
        return;
    }
    // A set alert_display lets inst_fun go straight to the instructions. Without a saved game
    // there is nothing to warn about, so it is set at once; with one it keeps its value.
    if (::Global::resume) {
        set_active("Title/Play_Page/Resume", true);
    } else {
        alert_display = true;
        set_active("Title/Play_Page/Resume", false);
    }
    ::Global::Score = world()->random().range(5000, 15000);
    if (auto* art = Global->Custom_Script.get()) art->set_cursor(0);
    set_active("Title/ProgressBar", world()->platform() == lk::PlatformKind::phone);
    if (lk::Node* popup = canvas()->find("Game_Popup")) {
        popup->set_active(true);
        const lk::Vec3 p = popup->local_position();
        popup->set_local_position({p.x, 800, p.z});
    } else {
        lk::log_warning("Title: no node 'Game_Popup'");
    }
    Global->popup_list_pos_set();
}

void Title::begin_play(bool new_game) {
    if (!Global) return;
    if (world()->platform() == lk::PlatformKind::browser) Global->play_web_ad();
    // Progress is cleared before the room's nodes are activated, so whatever runs on their
    // activation already finds it cleared.
    if (new_game) Global->ResetData();
    set_active("Title", false);
    for (const char* path : {"Menu", "Bg1", "black", "inventory", "inventory/Boxes"}) set_active(path, true);
    Global->Play_Sound("Bg_snd");
    // A game just cleared has no reveals to put back and no final goal to check.
    if (new_game) return;
    restore_reveals(node().root());
    // A quit during the completion sequence must not leave a room that can
    // never be finished.
    Global->complete_if_final_goal_done();
}

void Title::play_fun() { begin_play(true); }
void Title::resume_fun() { begin_play(false); }

void Title::inst_fun() {
    // With a saved game, the first press shows the alert and sets the flag, so the next press
    // opens the instructions. alert_cancel_fun leaves the flag set, so cancelling does not bring
    // the alert back.
    if (alert_display) {
        set_active("Title/inst", true);
        set_active("Title/Play_Page", false);
    } else {
        alert_display = true;
        set_active("Title/Play_Page/Alert", true);
    }
}

void Title::alert_cancel_fun() { set_active("Title/Play_Page/Alert", false); }

void Title::MouseDown() {
    if (auto* shots = world()->service<lk::Screenshots>()) shots->save_screen("SomeLevel");
    else lk::log_warning("MouseDown: no screenshot facility");
}
