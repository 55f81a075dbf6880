/*
 * Plays a room in the headless runner and returns the script that worked, plus a graph of which
 * goal needed which. Passes over the walls and the inventory repeat until even a last, less choosy
 * pass changes neither flags nor inventory. An accepted step is played and kept as a script line
 * in one go. After a play, reached() compares the static Global tables with the last snapshot,
 * turns newly set flags into goals and links them to what made the played node available. Finally
 * a script without the fruitless tries replaces the full one if it also plays through.
 */
#include "app/solve/room_walk.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "app/script_player.h"
#include "core/flags.h"
#include "core/global.h"
#include "core/room_interfaces.h"
#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/scene/node.h"
#include "room/bg_enter.h"
#include "room/door_script.h"
#include "room/hit_script.h"
#include "room/object_collect.h"
#include "room/room_nodes.h"
#include "room/zoom_touch.h"

namespace solve {

namespace {

// Seconds the walk lets the game run after each kind of step: long enough
// for the step's tweens, delayed reveals and the input gates behind them.
constexpr double kAfterTitle = 0.6;
constexpr double kAfterArrow = 0.5;
constexpr double kAfterObject = 1.3;
constexpr double kAfterDoor = 0.9;
constexpr double kAfterDrop = 3.0;
constexpr double kAfterOpen = 0.6;
constexpr double kAfterClose = 0.6;
constexpr double kAfterSolve = 2.0;
constexpr double kAfterFinal = 1.0;
// An upper limit, spent in steps of kAfterFinal: at most 12 waits of one second, fewer if the
// completion screen comes sooner.
constexpr double kFinalWait = 12.0;
// A hard stop for a room whose flags or inventory keep changing from pass to pass.
constexpr int kMaxPasses = 30;

std::string path_of(const lk::Node& n) { return n.path().substr(1); }

// The stream prints 0.6 and 2, where std::to_string would write 0.600000 and 2.000000 into the
// script.
std::string number_text(double seconds) {
    std::ostringstream s;
    s << seconds;
    return s.str();
}

class Walk {
public:
    // Members are initialised in the order they are declared, and make_player() reads dir_, seed_
    // and sink_, so these and data_dir_ have to stay declared before player_.
    Walk(const std::string& dir, const std::vector<WalkPuzzle>& puzzles, std::uint64_t seed)
        : puzzles_(puzzles), dir_(dir), seed_(seed), data_dir_(make_data_dir()), player_(make_player(data_dir_)) {}

    ~Walk() {
        // The player goes first so that it no longer uses the folder when that is removed. The
        // error code keeps remove_all from throwing out of the destructor.
        player_.reset();
        std::error_code ec;
        if (!data_dir_.empty()) std::filesystem::remove_all(data_dir_, ec);
    }

    WalkResult run() {
        player_->start();
        line("# Written by latchkey solve: the room walked from the title, each puzzle solved by its");
        line("# shortest solution. Play it with the seed it was walked with (latchkey play --seed " +
             std::to_string(seed_) + ").");
        title();
        // The baseline is taken after the title, so flags set up to this point are not credited to
        // the first play. Nodes available now are noted with no enabling goals.
        last_ = snapshot();
        note_available({});
        for (int pass = 0; pass < kMaxPasses && !ending(); ++pass) {
            const std::string before = signature();
            for (int wall : walls()) {
                if (ending() || !go_to(wall)) continue;
                try_wall(wall);
            }
            if (ending()) break;
            try_inventory();
            if (signature() == before) {
                // The first pass without progress switches to desperate mode, which makes each key
                // in tried_ fresh once more; a later pass without progress ends the walk. The mode
                // is never switched off again.
                if (desperate_) break;
                // Nothing more opens: try the puzzles whose clue never showed,
                // and the final goal.
                desperate_ = true;
            }
        }
        // The final goal's completion plays out, up to the completion screen.
        if (ending())
            for (double waited = 0; waited < kFinalWait && !complete(); waited += kAfterFinal) wait(kAfterFinal);
        WalkResult r;
        r.won = complete();
        if (r.won) {
            step("expect active " + std::string(complete_screen()));
            goals_.push_back({"completion", complete_screen(), "completion", completion_needs_, {}});
        }
        r.goals = goals_;
        add_unreached(r);
        // solved() reads the static Global tables, and plays() below runs a second game on the
        // same tables, so the views have to be read out before that check.
        for (const WalkPuzzle& p : puzzles_) {
            if (solved(p.view)) r.solved_views.push_back(p.view);
            else
                r.notes.push_back(p.node_path + " (" + p.kind + ", view " + std::to_string(p.view) + "): " +
                                  (opened_.count(p.view) ? "the walk opened its view but did not solve it"
                                                         : "the walk never opened its view"));
        }
        // The walk without its idle tries, when that plays through as well.
        r.script = text(false);
        // Dropping an idle try also drops its waits, and a delayed reveal may have needed that
        // time. The lean text is therefore used only after a full replay succeeds; otherwise the
        // full script stays.
        const std::string lean = text(true);
        if (lean != r.script && plays(lean)) r.script = lean;
        return r;
    }

private:
    std::unique_ptr<ScriptPlayer> make_player(const std::string& data_dir) {
        lk::HeadlessOptions options;
        options.seed = seed_;
        options.data_dir = data_dir;
        const std::string dir = dir_;
        return std::make_unique<ScriptPlayer>(
            [options, dir] {
                auto runner = std::make_unique<lk::HeadlessRunner>(options);
                runner->load_folder(dir);
                return runner;
            },
            sink_);
    }

    // Whether `script` plays through from a fresh start.
    bool plays(const std::string& script) {
        std::vector<ScriptStep> steps;
        if (!parse_script(script, steps, nullptr)) return false;
        const std::string data_dir = make_data_dir();
        bool ok = false;
        {
            // The inner block destroys this player before its folder is removed below. The replay
            // has a data folder of its own, so nothing the walk wrote to disk there can affect it.
            std::unique_ptr<ScriptPlayer> check = make_player(data_dir);
            ok = check->run(steps).ok;
        }
        std::error_code ec;
        if (!data_dir.empty()) std::filesystem::remove_all(data_dir, ec);
        return ok;
    }

    // ---- the script, try by try. A try whose steps change nothing (no
    // flag, no item, the same wall and view after it) may be left out.
    struct Line {
        std::string text;
        // Tries nest, so a line can carry several ids: an object tapped inside a view belongs to
        // the hotspot's try and to its own. Arrow taps between walls belong to none and stay in
        // the lean script.
        std::vector<int> tries;  // the tries it belongs to
    };
    struct TryStart {
        std::string signature;
        int wall;
        bool zoom, inner;
    };
    // An id is the index into starts_ and idle_, which grow together. A try counts as not idle
    // until end_try() has judged it.
    int begin_try() {
        starts_.push_back({signature(), Global::current_bg, Global::zoom, Global::inner_open});
        idle_.push_back(false);
        open_.push_back(static_cast<int>(idle_.size()) - 1);
        return open_.back();
    }
    void end_try(int id) {
        const TryStart& s = starts_[static_cast<std::size_t>(id)];
        // A hotspot that was opened and closed again without setting a flag passes all four tests
        // and is idle. A try that leaves the player on another wall is not, because later steps
        // depend on it.
        idle_[static_cast<std::size_t>(id)] = s.signature == signature() && s.wall == Global::current_bg &&
                                              s.zoom == Global::zoom && s.inner == Global::inner_open;
        // Removes the last id, which is the right one only because tries end in the reverse order
        // of their start.
        open_.pop_back();
    }
    // Ends the try on every way out of a scope, early returns included. Since end_try() compares
    // the state at that point, a view has to be closed before the scope ends for the try to be
    // idle.
    class Try {
    public:
        explicit Try(Walk& w) : w_(w), id_(w.begin_try()) {}
        ~Try() { w_.end_try(id_); }
        Try(const Try&) = delete;
        Try& operator=(const Try&) = delete;

    private:
        Walk& w_;
        int id_;
    };
    std::string text(bool lean) const {
        std::string out;
        for (const Line& l : lines_list_) {
            // One idle try among several is enough to drop a line. With an outer try that set a
            // clue and an inner one that changed nothing, the inner lines go and the outer ones
            // stay.
            const bool idle =
                std::any_of(l.tries.begin(), l.tries.end(), [&](int t) { return idle_[static_cast<std::size_t>(t)]; });
            if (!lean || !idle) out += l.text + "\n";
        }
        return out;
    }

    static std::string make_data_dir() {
        // mkdtemp writes the unique name over the X characters in this very string, so it needs a
        // writable buffer. An empty result means that no folder was made, and the clean-up code
        // tests for it.
        std::string pattern = (std::filesystem::temp_directory_path() / "latchkey-solve-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return {};
        return pattern;
    }

    lk::HeadlessRunner& runner() { return player_->runner(); }
    lk::Node* find(const std::string& path) { return runner().find(path); }
    // Whether the node at `path` is shown; where siblings share a name (the
    // slot boxes of the inventory bar) any of them may lead there, as the
    // scripted player takes the one under which the rest is shown.
    bool shown(const std::string& path) {
        std::vector<std::string> parts;
        std::istringstream in(path);
        for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
        std::function<bool(const lk::Node&, std::size_t)> below = [&](const lk::Node& n, std::size_t i) {
            if (i == parts.size()) return n.active_in_hierarchy();
            for (const auto& c : n.children())
                if (c->name() == parts[i] && below(*c, i + 1)) return true;
            return false;
        };
        return below(runner().world().root(), 0);
    }
    // The completion screen of the build (the phone's or the others').
    const char* complete_screen() {
        return find("AndroidComplete") && shown("AndroidComplete") ? "AndroidComplete" : "GameComplete";
    }
    bool complete() { return shown("GameComplete") || shown("AndroidComplete"); }
    // The game is won: a final goal is done (its completion runs on timers)
    // or the completion screen is up.
    bool ending() {
        if (complete()) return true;
        std::vector<const lk::Node*> todo{&runner().world().root()};
        while (!todo.empty()) {
            // Inactive nodes are searched too, so a finished goal is found even when its node is
            // hidden.
            const lk::Node* n = todo.back();
            todo.pop_back();
            for (const auto& c : n->components())
                if (const auto* goal = dynamic_cast<const FinalGoal*>(c.get()); goal && goal->final_goal_done())
                    return true;
            for (const auto& child : n->children()) todo.push_back(child.get());
        }
        return false;
    }
    static bool solved(int view) { return valid_flag_index(view) && Global::code_arr[static_cast<std::size_t>(view)]; }
    static bool clue_seen(int view) {
        return valid_flag_index(view) && Global::seen_arr[static_cast<std::size_t>(view)];
    }

    // What the walk counts as progress: the flag tables and the inventory.
    static std::string signature() {
        // Builds one digit per flag and then the inventory in slot order, ending for example in
        // "0100,7,0". obj_eff_arr1 counts here but is not in snapshot(), so a change to it is
        // progress without becoming a goal.
        std::string s;
        for (const FlagTable* t : {&Global::hit_arr, &Global::obj_arr, &Global::obj_eff_arr1, &Global::seen_arr,
                                   &Global::code_arr, &Global::door_arr})
            for (bool b : *t) s += b ? '1' : '0';
        for (int i : Global::inv_arr) s += "," + std::to_string(i);
        return s;
    }

    void line(const std::string& text) { lines_list_.push_back({text, open_}); }

    // Plays one step and keeps it, or leaves it out when the game refused it.
    bool step(const std::string& text) {
        std::vector<ScriptStep> steps;
        if (!parse_script(text + "\n", steps, nullptr) || steps.empty()) return false;
        // The counter also advances for a refused step, so it numbers the attempts and not the
        // lines kept.
        steps[0].line = ++lines_;
        if (!player_->play(steps[0]).empty()) return false;
        line(text);
        return true;
    }
    void wait(double seconds) { step("wait " + number_text(seconds)); }
    bool tap(const std::string& path, double after) {
        if (!shown(path) || !step("tap " + path)) return false;
        // The wait is a script step too, which gives a replay the same timing as the walk.
        wait(after);
        return true;
    }

    void title() {
        tap("Title/Play_Page/Play", kAfterTitle);
        // A game with instructions shows them first.
        if (shown("Title/inst/Play")) tap("Title/inst/Play", kAfterTitle);
    }

    // ---- walls and arrows
    std::vector<int> walls() {
        std::vector<int> out;
        for (const auto& c : runner().world().root().children())
            if (c->get<Bg_Enter>() && c->name().rfind("Bg", 0) == 0)
                if (const std::optional<int> n = room::number_after(c->name(), 2)) out.push_back(*n);
        return out;
    }
    const Bg_Enter* wall(int n) {
        const lk::Node* bg = find("Bg" + std::to_string(n));
        return bg ? bg->get<Bg_Enter>() : nullptr;
    }
    bool go_to(int to) {
        close_view();
        const int from = Global::current_bg;
        if (from == to) return true;
        // Maps each wall reached to the wall before it and the arrow that leads there. Going from
        // 1 to 3 where the right neighbours are 2 and 3, back[2] is {1, right} and back[3] is {2,
        // right}; tracing back from 3 gives two right taps.
        std::map<int, std::pair<int, std::string>> back{{from, {0, ""}}};
        std::vector<int> todo{from};
        for (std::size_t i = 0; i < todo.size(); ++i) {
            const Bg_Enter* e = wall(todo[i]);
            if (!e) continue;
            for (const auto& [next, arrow] :
                 {std::pair{e->left_bg_num, "inventory/left_arw"}, std::pair{e->right_bg_num, "inventory/right_arw"}}) {
                // A neighbour of 0 means no wall on that side. The first entry for a wall is kept,
                // which gives a path with the fewest arrows.
                if (!next || back.count(next)) continue;
                back[next] = {todo[i], arrow};
                todo.push_back(next);
            }
        }
        if (!back.count(to)) return false;
        std::vector<std::string> arrows;
        for (int w = to; w != from; w = back[w].first) arrows.insert(arrows.begin(), back[w].second);
        for (const std::string& a : arrows)
            if (!tap(a, kAfterArrow)) return false;
        // A tap can be accepted without changing the wall, so the real position decides.
        return Global::current_bg == to;
    }

    // ---- what a wall or a view offers
    struct Thing {
        enum Kind { object, door, drop, hotspot } kind;
        std::string path;
    };
    // The list is a snapshot taken before anything is tried. Trying one thing can hide another, so
    // callers test shown() again for each entry.
    std::vector<Thing> things_under(const lk::Node& top) {
        std::vector<Thing> out;
        std::function<void(const lk::Node&)> visit = [&](const lk::Node& n) {
            // A hidden node ends the descent, since nothing below it can be shown.
            if (!n.active_in_hierarchy()) return;
            if (n.get<Object_Collect>()) out.push_back({Thing::object, path_of(n)});
            if (n.get<Door_script>()) out.push_back({Thing::door, path_of(n)});
            if (n.get<HitScript>()) out.push_back({Thing::drop, path_of(n)});
            if (n.get<Zoom_Touch>()) out.push_back({Thing::hotspot, path_of(n)});
            for (const auto& c : n.children()) visit(*c);
        };
        visit(top);
        return out;
    }

    // Tries `key` again only when something changed since its last try.
    bool fresh(const std::string& key) {
        // The suffix makes the stored values differ once desperate mode starts, so everything is
        // tried again. A true result has already recorded the try, so conditions that may skip it
        // belong before this call.
        const std::string now = signature() + (desperate_ ? "+" : "");
        auto [it, added] = tried_.emplace(key, now);
        if (added) return true;
        if (it->second == now) return false;
        it->second = now;
        return true;
    }

    std::vector<int> held_items() {
        std::vector<int> out;
        std::set<int> seen;
        // 0 is an empty slot. An inventory of 3, 0, 3, 5 gives 3 and 5.
        for (int i : Global::inv_arr)
            if (i != 0 && seen.insert(i).second) out.push_back(i);
        return out;
    }

    void try_thing(const Thing& t) {
        switch (t.kind) {
            case Thing::object:
                if (fresh(t.path)) {
                    Try attempt(*this);
                    if (tap(t.path, kAfterObject)) reached(t.path, "item", {});
                }
                break;
            case Thing::door: {
                // An open door is left open (a second tap may close it again).
                const lk::Node* n = find(t.path);
                const auto* door = n ? n->get<Door_script>() : nullptr;
                const bool open = door && valid_flag_index(door->door_val) &&
                                  Global::door_arr[static_cast<std::size_t>(door->door_val)];
                if (door && !open && fresh(t.path)) {
                    Try attempt(*this);
                    if (tap(t.path, kAfterDoor)) reached(t.path, "door", {});
                }
                break;
            }
            case Thing::drop:
                for (int item : held_items()) {
                    const std::string from = "inventory/Boxes/iBox/" + std::to_string(item);
                    // The item list was copied before the loop, and an earlier drop may have used
                    // an item up; shown(from) skips what is gone.
                    if (ending() || !shown(t.path) || !shown(from) || !fresh(from + " " + t.path)) continue;
                    const std::string onto = drop_point(t.path, item);
                    if (onto.empty()) continue;
                    Try attempt(*this);
                    if (!step("drag " + from + " " + onto)) continue;
                    wait(kAfterDrop);
                    // The item becomes a need of the target, but only if picking it up was
                    // recorded as a goal.
                    reached(t.path, "target", {"item " + std::to_string(item)});
                    // A refused drop may have opened the item's inner view.
                    if (Global::inner_open) close_view();
                }
                break;
            case Thing::hotspot: try_hotspot(t.path); break;
        }
    }

    // Where the item is dropped on a target: a single target's own node, or
    // on a multi-slot target the open slot that takes it (the slot numbered
    // like the item when Hit_Type is 2, else the first open one).
    std::string drop_point(const std::string& path, int item) {
        const lk::Node* n = find(path);
        const auto* hs = n ? n->get<HitScript>() : nullptr;
        if (!hs || hs->hit_arr.size() < 2) return path;
        // Take hit_arr {4, 5, 6} with 4 already set. Item 6 goes to panel/6 when Hit_Type is 2 and
        // to panel/5 otherwise, provided that node is shown.
        for (int slot : hs->hit_arr) {
            if (!valid_flag_index(slot) || Global::hit_arr[static_cast<std::size_t>(slot)]) continue;
            if (hs->Hit_Type == 2 && slot != item) continue;
            const std::string at = path + "/panel/" + std::to_string(slot);
            if (shown(at)) return at;
        }
        return {};
    }

    void try_wall(int w) {
        const lk::Node* bg = find("Bg" + std::to_string(w));
        if (!bg) return;
        for (const Thing& t : things_under(*bg)) {
            // A thing may have moved the player to another wall, so the walk goes back before the
            // next one and gives up on this wall if it cannot.
            if (ending() || (Global::current_bg != w && !go_to(w))) return;
            if (shown(t.path)) try_thing(t);
        }
    }

    const lk::Node* view_node(int v) { return find("zoom_container/zoom" + std::to_string(v)); }
    bool view_open() { return Global::zoom || Global::inner_open || shown("zoom_container/zoom_close"); }
    void close_view() {
        if (view_open() && shown("zoom_container/zoom_close")) tap("zoom_container/zoom_close", kAfterClose);
    }

    bool others_solved(int final_view) {
        for (const WalkPuzzle& p : puzzles_)
            if (p.view != final_view && !solved(p.view)) return false;
        return true;
    }

    void try_hotspot(const std::string& path) {
        const lk::Node* h = find(path);
        const auto* z = h ? h->get<Zoom_Touch>() : nullptr;
        if (!z) return;
        const std::optional<int> view = room::number_after(h->name(), 4);
        if (!view || solved(*view)) return;
        // Solving the final goal ends the game: it waits for the others.
        if (z->char_scale != 0 && !others_solved(*view) && !desperate_) return;
        // Asked after the checks above, so a final goal held back for the other puzzles is not
        // recorded as tried.
        if (!fresh(path)) return;
        Try attempt(*this);
        if (!tap(path, kAfterOpen)) return;
        const lk::Node* v = view_node(*view);
        if (!v || !v->active_in_hierarchy()) {
            close_view();
            return;
        }
        opened_.insert(*view);
        const std::string outer_hotspot = hotspot_;
        // While this is set, enablers() adds what made the hotspot available to the needs of
        // everything played in the view.
        hotspot_ = path;
        reached(path, "clue", {});
        // Inside the view: its puzzle once it can be completed, its objects
        // and drop targets, until nothing more changes there.
        for (int round = 0; round < 8 && !solved(*view) && v->active_in_hierarchy(); ++round) {
            // What one round sets may make a puzzle or an object playable in the next. A round
            // without change ends the loop, and eight rounds are the limit.
            const std::string before = signature();
            for (const WalkPuzzle& p : puzzles_) {
                if (p.view != *view || solved(p.view) || !shown(p.node_path)) continue;
                if (p.needs_clue && !clue_seen(p.view) && !desperate_) continue;
                if (!fresh("puzzle " + p.node_path)) continue;
                line("# " + p.node_path + " (" + p.kind + ", view " + std::to_string(p.view) + ")");
                // A refused tap is left out together with its wait and the moves go on; whether
                // they solved the puzzle is read from code_arr afterwards.
                for (const Move& m : p.moves)
                    for (std::size_t i = 0; i < m.taps.size(); ++i)
                        if (step("tap " + m.taps[i])) wait(i + 1 < m.taps.size() ? m.gap : m.settle);
                wait(0.5);
                reached(p.node_path, "puzzle",
                        p.needs_clue && index_.count("clue " + std::to_string(p.view))
                            ? std::vector<std::string>{"clue " + std::to_string(p.view)}
                            : std::vector<std::string>{});
                if (solved(p.view)) {
                    // Written only after success, so a replay that does not solve the puzzle fails
                    // at this check.
                    step("expect flag code_arr " + std::to_string(p.view));
                    wait(kAfterSolve);
                }
            }
            if (solved(*view) || !v->active_in_hierarchy()) break;
            // Hotspots inside a view are left out, so try_hotspot() is not entered again from
            // here.
            for (const Thing& t : things_under(*v))
                if (t.kind != Thing::hotspot && shown(t.path) && !ending()) try_thing(t);
            if (signature() == before) break;
        }
        // Things played on the wall afterwards must not inherit this view's hotspot as a need.
        hotspot_ = outer_hotspot;
        // Once the game is ending, no further tap is made here and the completion can play out.
        if (!ending()) close_view();
    }

    // Each held item's inner view (its clue), opened and closed.
    void try_inventory() {
        close_view();
        for (int item : held_items()) {
            const std::string path = "inventory/Boxes/iBox/" + std::to_string(item);
            if (!shown(path) || !fresh(path)) continue;
            Try attempt(*this);
            if (tap(path, kAfterOpen)) reached(path, "clue", {"item " + std::to_string(item)});
            close_view();
        }
    }

    // ---- the goal graph. Each flag the walk sets is a goal; it needs what
    // made the played node available (and, inside a view, its hotspot) and
    // what the play took.
    struct Flags {
        FlagTable hit, obj, seen, code, door;
    };
    static Flags snapshot() {
        return {Global::hit_arr, Global::obj_arr, Global::seen_arr, Global::code_arr, Global::door_arr};
    }

    // Shown once its wall or view is: every node up to them is active.
    static bool available(const lk::Node& n) {
        // The loop stops at the root's direct children, so a wall's own state is not tested, and
        // neither is that of a view directly in zoom_container. For Bg2/shelf/book it tests book
        // and shelf, whether or not Bg2 is showing.
        for (const lk::Node* p = &n; p->parent() && p->parent()->parent(); p = p->parent()) {
            if (p->parent()->name() == "zoom_container") return true;
            if (!p->active_self()) return false;
        }
        return true;
    }
    std::vector<std::pair<const lk::Node*, std::string>> playable() {
        std::vector<std::pair<const lk::Node*, std::string>> out;
        std::function<void(const lk::Node&)> visit = [&](const lk::Node& n) {
            if (n.get<Object_Collect>() || n.get<Door_script>() || n.get<HitScript>() || n.get<Zoom_Touch>())
                out.emplace_back(&n, path_of(n));
            for (const auto& c : n.children()) visit(*c);
        };
        visit(runner().world().root());
        for (const WalkPuzzle& p : puzzles_)
            if (const lk::Node* n = find(p.node_path)) out.emplace_back(n, p.node_path);
        return out;
    }
    // Nodes that became available are put down to `by`, or to the goals
    // reached last when a delayed reveal showed them after a play that set nothing.
    void note_available(const std::vector<std::string>& by) {
        if (!by.empty()) last_goals_ = by;
        // The first entry for a path stays, so a node that is hidden and shown again keeps the
        // goals that revealed it first.
        for (const auto& [n, path] : playable())
            if (!available_.count(path) && available(*n)) available_[path] = last_goals_;
    }
    std::vector<std::string> enablers(const std::string& path) const {
        std::vector<std::string> out;
        // Inside a view both paths count. For the hotspot itself the two are equal, and reached()
        // removes the repeats.
        for (const std::string& p : {path, hotspot_})
            if (auto it = available_.find(p); !p.empty() && it != available_.end())
                out.insert(out.end(), it->second.begin(), it->second.end());
        return out;
    }
    // A play's own kind of goal (the item of an object, the puzzle of its
    // board) needs the play's needs; what else the play set needs that goal.
    void reached(const std::string& path, const std::string& kind, const std::vector<std::string>& took) {
        std::vector<std::string> needs = enablers(path);
        for (const std::string& t : took)
            if (index_.count(t)) needs.push_back(t);
        std::sort(needs.begin(), needs.end());
        needs.erase(std::unique(needs.begin(), needs.end()), needs.end());
        const Flags now = snapshot();
        std::vector<std::string> fresh_goals, own;
        const auto add = [&](const FlagTable& before, const FlagTable& after, const std::string& goal_kind,
                             const std::function<WalkGoal(const std::string&, const std::string&, int)>& make) {
            for (std::size_t i = 0; i < after.size(); ++i) {
                const std::string id = goal_kind + " " + std::to_string(i);
                // A flag becomes a goal once: it is set now, was clear before and has no goal yet.
                if (!after[i] || before[i] || index_.count(id)) continue;
                WalkGoal g = make(goal_kind, id, static_cast<int>(i));
                // If solving view 3 also opens door 2, "puzzle 3" gets the needs of the play and
                // "door 2" needs only "puzzle 3", which works because the play's own kind is added
                // first. Without a goal of that kind, the others take the play's needs directly.
                g.needs = kind == goal_kind || own.empty() ? needs : own;
                if (kind == goal_kind) own.push_back(id);
                g.needs.erase(std::remove(g.needs.begin(), g.needs.end(), id), g.needs.end());
                index_[id] = goals_.size();
                goals_.push_back(std::move(g));
                fresh_goals.push_back(id);
            }
        };
        const std::map<std::string, std::pair<const FlagTable*, const FlagTable*>> tables{
            {"item", {&last_.obj, &now.obj}},
            {"door", {&last_.door, &now.door}},
            {"target", {&last_.hit, &now.hit}},
            {"clue", {&last_.seen, &now.seen}},
            {"puzzle", {&last_.code, &now.code}}};
        const auto make = [&](const std::string& goal_kind, const std::string& id, int i) {
            if (goal_kind == "puzzle") return puzzle_goal(id, i, path);
            return WalkGoal{id, path, goal_kind == "item" ? "obj" + std::to_string(i) : id, {}, {}};
        };
        // The play's own kind first.
        if (auto it = tables.find(kind); it != tables.end()) add(*it->second.first, *it->second.second, kind, make);
        for (const auto& [goal_kind, t] : tables)
            if (goal_kind != kind) add(*t.first, *t.second, goal_kind, make);
        // The tables map points into last_, so it may be replaced only after the comparisons.
        last_ = now;
        note_available(fresh_goals);
        if (completion_needs_.empty() && ending()) completion_needs_ = last_goals_;
    }
    WalkGoal puzzle_goal(const std::string& id, int view, const std::string& path) const {
        // The view decides, since the play that set the flag may have been made on a different
        // node.
        for (const WalkPuzzle& p : puzzles_)
            if (p.view == view)
                return {id, p.node_path, "view " + std::to_string(view) + ": " + kind_words(p.kind), {}, {}};
        return {id, path, "view " + std::to_string(view) + " solved", {}, {}};
    }

    // The goals the room holds that the walk never reached, and why.
    void add_unreached(WalkResult& r) {
        const auto missing = [&](const std::string& id, const std::string& path, const std::string& label,
                                 const std::string& verb) {
            // Also keeps duplicates out: two nodes with the same object number give one goal, for
            // the first in tree order.
            if (index_.count(id)) return;
            index_[id] = r.goals.size();
            r.goals.push_back({id,
                               path,
                               label,
                               {},
                               available_.count(path) ? "shown, but the walk could not " + verb + " it"
                                                      : "never shown to the player"});
        };
        for (const WalkPuzzle& p : puzzles_) {
            const std::string note_start = p.node_path + " (";
            std::string why = "the walk never solved it";
            for (const std::string& note : r.notes)
                if (note.rfind(note_start, 0) == 0) why = note.substr(note.find("): ") + 3);
            const std::string id = "puzzle " + std::to_string(p.view);
            if (index_.count(id)) continue;
            index_[id] = r.goals.size();
            r.goals.push_back({id, p.node_path, "view " + std::to_string(p.view) + ": " + kind_words(p.kind), {}, why});
        }
        for (const auto& [n, path] : playable()) {
            if (const auto* o = n->get<Object_Collect>(); o && o->object_number() >= 0)
                missing("item " + std::to_string(o->object_number()), path, n->name(), "collect");
            if (const auto* d = n->get<Door_script>(); d && d->door_val > 0)
                missing("door " + std::to_string(d->door_val), path, "door " + std::to_string(d->door_val), "open");
            if (const auto* h = n->get<HitScript>())
                for (int slot : h->hit_arr)
                    missing("target " + std::to_string(slot), path, "target " + std::to_string(slot), "fill");
        }
        if (!r.won)
            r.goals.push_back({"completion", "GameComplete", "completion", {}, "the completion screen never shows"});
    }

    std::vector<WalkPuzzle> puzzles_;
    std::string dir_;
    std::uint64_t seed_;
    std::ostringstream sink_;
    std::string data_dir_;
    std::unique_ptr<ScriptPlayer> player_;
    std::vector<Line> lines_list_;
    std::vector<TryStart> starts_;
    std::vector<bool> idle_;
    std::vector<int> open_;
    int lines_ = 0;
    std::map<std::string, std::string> tried_;
    std::set<int> opened_;
    bool desperate_ = false;
    Flags last_;
    std::vector<WalkGoal> goals_;
    // From a goal id, such as "item 3", to its position in the goal list.
    std::map<std::string, std::size_t> index_;
    // From a node's path to the goals that made it available; the list is empty for nodes open
    // from the start.
    std::map<std::string, std::vector<std::string>> available_;
    std::vector<std::string> last_goals_;
    // Taken from the goals reached last when a play first leaves the game ending.
    std::vector<std::string> completion_needs_;
    std::string hotspot_;
};

}  // namespace

std::string kind_words(const std::string& kind) {
    std::string out;
    for (std::size_t i = 0; i < kind.size(); ++i) {
        const char c = kind[i];
        if (c == '_') {
            out += ' ';
        } else if (std::isupper(static_cast<unsigned char>(c))) {
            // "FindSame" becomes "find same". In "Count_Equal_Swap" the character before E is an
            // underscore, so no second space is added and the result is "count equal swap".
            if (i > 0 && std::islower(static_cast<unsigned char>(kind[i - 1]))) out += ' ';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

WalkResult walk_room(const std::string& scene_dir, const std::vector<WalkPuzzle>& puzzles, std::uint64_t seed) {
    // The game's log lines belong to the played run, not to the report.
    lk::log().set_echo(false);
    // The temporary Walk is destroyed at the end of this statement, so its player and data folder
    // are gone before echo is turned on again.
    WalkResult r = Walk(scene_dir, puzzles, seed).run();
    lk::log().set_echo(true);
    return r;
}

}  // namespace solve
