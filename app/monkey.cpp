/*
 * Plays a game with seeded random input and looks for broken inventory rules. begin starts a
 * program and hooks a check onto each of its frames; the hook only stores the first fault in
 * fault_, and run reads it between actions and ends the run through failed. Each action draws its
 * choices from the one generator, so an added, removed or reordered pick changes what a given seed
 * plays. Nodes and Global belong to the current runner, and a restart replaces that runner, so
 * pointers to them must not be kept across begin.
 */
#include "app/monkey.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdlib.h>
#include <vector>

#include "app/replay/outside_call.h"
#include "core/global.h"
#include "core/title.h"
#include "platform/base/log.h"
#include "platform/base/stop_signal.h"
#include "platform/draw/camera.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "room/door_script.h"
#include "room/inventory_check.h"
#include "room/inventory_script.h"
#include "room/object_collect.h"
#include "room/zoom_touch.h"

namespace {

std::string vec_text(const std::vector<int>& v) {
    std::string s;
    for (int k : v) s += (s.empty() ? "" : ",") + std::to_string(k);
    return s;
}

int set_count(const FlagTable& t) {
    int n = 0;
    for (bool b : t) n += b;
    return n;
}

bool shown(lk::Node* n) { return n && n->active_in_hierarchy(); }

}  // namespace

std::string make_monkey_data_dir(std::string* why) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        if (why) *why = ec.message();
        return "";
    }
    std::string pattern = (base / "latchkey-monkey-XXXXXX").string();
    // mkdtemp fills in the X's inside pattern itself, so afterwards pattern holds the name of the
    // folder that was made.
    if (!mkdtemp(pattern.data())) {
        if (why) *why = std::strerror(errno);
        return "";
    }
    return pattern;
}

MonkeyPlayer::MonkeyPlayer(StartFn start, std::uint64_t seed, std::ostream& out)
    : start_(std::move(start)), seed_(seed), out_(out), rng_(seed) {}

// Replaces the running program with a fresh one and starts play from its title. The pointer goes
// first because it was made on the old runner, and the old runner goes before start_ is called so
// that two programs never share the data folder. A scene without a Title leaves a fault for the
// caller to check.
void MonkeyPlayer::begin(bool resume) {
    pointer_.reset();
    runner_.reset();
    runner_ = start_();
    runner_->set_after_frame([this] {
        ++frames_;
        // The first fault is kept, since later ones may just follow from it; frames are still
        // counted, across restarts too.
        if (!fault_.empty()) return;
        const Global* g = runner_->world().root().get<Global>();
        if (!g) return;
        InventoryCheck how;
        how.pointer_held = runner_->world().service<lk::Input>()->pointer_held();
        how.unique_items = true;
        fault_ = inventory_fault(*g, how);
    });
    // The hook is already in place, so the first frames of every start are checked as well.
    runner_->frames(2);
    pointer_ = std::make_unique<lk::ScriptedPointer>(*runner_);
    lk::Node* title_node = runner_->find("Title");
    Title* title = title_node ? title_node->get<Title>() : nullptr;
    if (!title) {
        fault_ = "the scene has no Title to start play from";
        return;
    }
    // Resumed when the title offers it, as a player coming back would.
    call_from_outside(runner_->world(), "Title", "Title", resume && Global::resume ? "resume_fun" : "play_fun");
    runner_->frames(2);
}

void MonkeyPlayer::wait(double seconds) {
    // Even a zero wait runs one frame, so the hook gets to check the action's result.
    if (seconds <= 0) runner_->frames(1);
    else runner_->advance(seconds);
}

void MonkeyPlayer::tap_somewhere() {
    lk::Input& input = *runner_->world().service<lk::Input>();
    std::vector<lk::Node*> nodes, room;
    for (lk::BoxCollider2D* c : input.colliders()) {
        lk::Node& n = c->node();
        nodes.push_back(&n);
        // What moves a game on: objects, doors, hotspots, skips.
        if (n.get<Object_Collect>() || n.get<Door_script>() || n.get<Zoom_Touch>() || n.name() == "skip")
            room.push_back(&n);
    }
    // With both lists filled, a quarter of the taps go to a room node (1/3 of 3/4), half to a
    // collider of any kind and a quarter to a random point. pick divides by its argument, so a
    // list must be known to hold something before its size is passed.
    if (!room.empty() && pick(3) == 0) nodes = room;
    ++taps_;
    if (!nodes.empty() && pick(4) != 0) {
        lk::Node& n = *nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))];
        doing_ = "tap " + n.path();
        pointer_->tap(n);
        return;
    }
    const lk::Vec2 size = input.cameras().screen_size();
    // Braces evaluate left to right, so x is drawn before y on every platform; a plain function
    // call would not promise that order.
    const lk::Vec2 p{static_cast<float>(pick(static_cast<int>(size.x))),
                     static_cast<float>(pick(static_cast<int>(size.y)))};
    std::ostringstream s;
    s << "tap " << p.x << " " << p.y;
    doing_ = s.str();
    pointer_->tap(p);
}

void MonkeyPlayer::drag_somewhere() {
    lk::Input& input = *runner_->world().service<lk::Input>();
    std::vector<lk::Node*> items, targets, any;
    for (lk::BoxCollider2D* c : input.colliders()) {
        lk::Node& n = c->node();
        any.push_back(&n);
        if (n.get<Inventory_Script>()) items.push_back(&n);
        if (n.compare_tag("Finish")) targets.push_back(&n);
    }
    const lk::Vec2 size = input.cameras().screen_size();
    auto random_point = [&] {
        return lk::Vec2{static_cast<float>(pick(static_cast<int>(size.x))),
                        static_cast<float>(pick(static_cast<int>(size.y)))};
    };
    auto from_list = [&](const std::vector<lk::Node*>& list, std::string& name) -> lk::Vec2 {
        lk::Node& n = *list[static_cast<std::size_t>(pick(static_cast<int>(list.size())))];
        name = n.path();
        // The fallback point is drawn even when the node has a screen point, so two numbers are
        // used up either way. Drawing it only when needed would change the game a seed plays.
        return pointer_->screen_point_of(n).value_or(random_point());
    };
    std::string from_name, to_name;
    // With an item in the bar, 3 of 4 drags start on one, 1 in 8 on any collider and 1 in 8 at a
    // random point; without items the last two share the drags equally.
    const lk::Vec2 from = !items.empty() && pick(4) != 0 ? from_list(items, from_name)
                          : !any.empty() && pick(2) != 0 ? from_list(any, from_name)
                                                         : random_point();
    // One draw settles the kind of end point: 0 a Finish node, 1 any collider, 2 a random point.
    // If the list for 0 or 1 is empty, the drag ends at a random point.
    const int r = pick(3);
    const lk::Vec2 to = !targets.empty() && r == 0 ? from_list(targets, to_name)
                        : !any.empty() && r == 1   ? from_list(any, to_name)
                                                   : random_point();
    auto text = [](const std::string& name, lk::Vec2 p) {
        if (!name.empty()) return name;
        std::ostringstream s;
        s << p.x << "," << p.y;
        return s.str();
    };
    doing_ = "drag " + text(from_name, from) + " " + text(to_name, to);
    ++drags_;
    pointer_->drag(from, to, 2 + pick(7));
}

void MonkeyPlayer::act() {
    // Of 100 values, 0 to 2 restart the game, 3 to 59 tap and 60 to 99 drag.
    const int r = pick(100);
    if (r < 3) {
        // The player quits and comes back: the bar holds what was saved.
        doing_ = "quit and resume";
        ++restarts_;
        // Both values are taken before begin, because the new program sets Global's static state
        // afresh. If there was nothing to resume, the inventories are not compared.
        const std::vector<int> saved = Global::decided_inventory();
        const bool resumable = Global::resume;
        begin(true);
        if (fault_.empty() && resumable && Global::inv_arr != saved)
            fault_ =
                "resumed with the inventory " + vec_text(Global::inv_arr) + " instead of the saved " + vec_text(saved);
        return;
    }
    if (r < 60) tap_somewhere();
    else drag_somewhere();
    static const double waits[] = {0, 0, 0.05, 0.1, 0.2, 0.3, 0.5, 0.8, 1.2};
    // Now and then long enough for a puzzle's skip button to appear.
    wait(pick(40) == 0 ? 10.5 : waits[pick(static_cast<int>(sizeof waits / sizeof waits[0]))]);
    note_progress();
}

// Keeps the highest counts seen, since a restart or a new game can bring the tables back down. A
// completion counts when its screen goes from hidden to shown, so a screen that stays up over
// three actions counts once.
void MonkeyPlayer::note_progress() {
    most_objects_ = std::max(most_objects_, set_count(Global::obj_arr));
    most_doors_ = std::max(most_doors_, set_count(Global::door_arr));
    most_views_ = std::max(most_views_, set_count(Global::code_arr));
    most_slots_ = std::max(most_slots_, set_count(Global::hit_arr));
    lk::Node& root = runner_->world().root();
    const bool shown_now = shown(root.find_child("GameComplete")) || shown(root.find_child("AndroidComplete"));
    if (shown_now && !completion_shown_) ++completions_;
    completion_shown_ = shown_now;
}

// Returns false in every case, so that run can report and leave in one statement. Replaying just
// action_ actions is enough, because the same seed draws the same ones up to there.
bool MonkeyPlayer::failed(const std::string& what) {
    out_ << "monkey: FAILED at action " << action_ << " (" << doing_ << "), frame " << frames_ << ": " << what
         << "\n  replay: latchkey play SCENE --monkey " << action_ << " --seed " << seed_
         << "\n  the game's last lines:\n";
    const auto& lines = lk::log().entries();
    // Starts at the 20th line from the end: 50 lines start at index 30, while 12 start at 0, where
    // the unsigned subtraction would wrap around.
    for (std::size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i)
        out_ << "    [" << lk::level_name(lines[i].level) << "] " << lines[i].text << "\n";
    return false;
}

std::string MonkeyPlayer::known_good_tap() {
    {
        // This root lives in its own block because begin destroys the runner it belongs to; it is
        // looked up again below.
        lk::Node& root = runner_->world().root();
        if (shown(root.find_child("GameComplete")) || shown(root.find_child("AndroidComplete"))) {
            // The game is over; a new one from the title (a new program).
            doing_ = "a new game after the completion screen";
            begin(true);
            if (!fault_.empty()) return fault_;
        }
    }
    lk::Node& root = runner_->world().root();
    Global& g = *root.get<Global>();
    lk::Node* container = g.zoom_container.get();
    // An inner view opened from a close-up view closes back to it first.
    for (int i = 0; i < 2 && (Global::zoom || Global::inner_open) && container; ++i) {
        doing_ = "close the open view";
        if (lk::Node* close = container->find_child("zoom_close"); shown(close)) pointer_->tap(*close);
        wait(0.6);
    }
    if (Global::zoom || Global::inner_open) return "the close button did not close the open view";
    if (Global::menu_open) {
        doing_ = "close the menu";
        if (lk::Node* menu = root.find("Menu/setting_btn"); shown(menu)) pointer_->tap(*menu);
        wait(0.6);
        if (Global::menu_open) return "the menu button did not close the menu";
    }
    for (const char* path : {"inventory/right_arw", "inventory/left_arw"}) {
        lk::Node* arrow = root.find(path);
        if (!shown(arrow)) continue;
        // Read before the tap, because the move changes current_bg and may change where the arrows
        // lead.
        const int before = Global::current_bg;
        const int target = std::string(path) == "inventory/right_arw" ? Global::right_bg_num : Global::left_bg_num;
        doing_ = std::string("known good tap ") + path;
        pointer_->tap(*arrow);
        // An accepted tap closes the global gate until its re-opener runs.
        const bool accepted = !Global::mouse_enabled;
        wait(0.6);
        // A move passes only if the gate closed at the tap, the expected background is showing and
        // the gate has opened again within 0.6 s.
        if (!accepted || Global::current_bg != target || !Global::mouse_enabled)
            return std::string("a tap on ") + path + " did not move from background " + std::to_string(before) +
                   " to " + std::to_string(target) + " (accepted " + lk::bool_text(accepted) + ", now on " +
                   std::to_string(Global::current_bg) + ", mouse_enabled " + lk::bool_text(Global::mouse_enabled) +
                   ", menu_open " + lk::bool_text(Global::menu_open) + ")";
        return "";
    }
    // No arrow on this background: an unsolved hotspot must open its view.
    lk::Node* bg = root.find("Bg" + std::to_string(Global::current_bg));
    // A depth-first search in which a hidden node, or a missing background, drops out with all its
    // children. The first enabled hotspot found decides the result.
    std::vector<lk::Node*> todo{bg};
    while (!todo.empty()) {
        lk::Node* n = todo.back();
        todo.pop_back();
        if (!shown(n)) continue;
        auto* c = n->get<lk::BoxCollider2D>();
        if (n->get<Zoom_Touch>() && c && c->enabled()) {
            doing_ = "known good tap " + n->path();
            pointer_->tap(*n);
            wait(0.4);
            return Global::zoom ? "" : "a tap on the hotspot " + n->path() + " opened no view";
        }
        for (const auto& child : n->children()) todo.push_back(child.get());
    }
    out_ << "monkey: no arrow or open hotspot on background " << Global::current_bg << " to try a known good tap on\n";
    return "";
}

bool MonkeyPlayer::run(long actions) {
    // The game's lines are kept for a failure's report only, one action's worth at a time.
    lk::log().set_echo(false);
    begin(false);
    if (!fault_.empty()) return failed(fault_);
    for (action_ = 1; action_ <= actions; ++action_) {
        lk::log().clear();
        act();
        if (!fault_.empty()) return failed(fault_);
        // A fault is reported ahead of a stop signal that came during the same action.
        if (lk::stop_signal()) return false;
        if (runner_->world().quit_requested()) {
            // The game asked to quit (its exit dialog): the player comes back.
            doing_ = "the game quit; resume";
            ++restarts_;
            begin(true);
            if (!fault_.empty()) return failed(fault_);
        }
    }
    // The loop leaves action_ one too high (501 after 500 actions), and a failure from here on
    // should name the last action played.
    --action_;
    doing_ = "settle";
    wait(6);
    if (!fault_.empty()) return failed(fault_);
    // g must not be used after known_good_tap, which may start a new program.
    const Global& g = *runner_->world().root().get<Global>();
    if (std::string f = inventory_fault(g); !f.empty()) return failed("at rest: " + f);
    if (Global::tween_val != 0) return failed("an item is still flying into the bar after 6 s");
    if (std::string f = known_good_tap(); !f.empty()) return failed(f);
    // Frames run by known_good_tap were checked by the hook too, and its own result does not carry
    // those faults.
    if (!fault_.empty()) return failed(fault_);
    out_ << "monkey: " << actions << " actions (" << taps_ << " taps, " << drags_ << " drags, " << restarts_
         << " restarts), " << frames_ << " frames, seed " << seed_ << ": the inventory kept in step\n"
         << "  furthest: " << most_objects_ << " objects collected, " << most_doors_ << " doors opened, " << most_views_
         << " views solved, " << most_slots_ << " drop slots filled; completed " << completions_ << " times\n";
    return true;
}
