#include "app/solve/room_walk.h"

#include <algorithm>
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
constexpr double kFinalWait = 12.0;
constexpr int kMaxPasses = 30;

std::string path_of(const lk::Node& n) { return n.path().substr(1); }

std::string number_text(double seconds) {
    std::ostringstream s;
    s << seconds;
    return s.str();
}

class Walk {
public:
    Walk(const std::string& dir, const std::vector<WalkPuzzle>& puzzles, std::uint64_t seed)
        : puzzles_(puzzles), dir_(dir), seed_(seed), data_dir_(make_data_dir()), player_(make_player(data_dir_)) {}

    ~Walk() {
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
        for (int pass = 0; pass < kMaxPasses && !ending(); ++pass) {
            const std::string before = signature();
            for (int wall : walls()) {
                if (ending() || !go_to(wall)) continue;
                try_wall(wall);
            }
            if (ending()) break;
            try_inventory();
            if (signature() == before) {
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
        if (r.won) step("expect active " + std::string(complete_screen()));
        for (const WalkPuzzle& p : puzzles_) {
            if (solved(p.view)) r.solved_views.push_back(p.view);
            else
                r.notes.push_back(p.node_path + " (" + p.kind + ", view " + std::to_string(p.view) + "): " +
                                  (opened_.count(p.view) ? "the walk opened its view but did not solve it"
                                                         : "the walk never opened its view"));
        }
        // The walk without its idle tries, when that plays through as well.
        r.script = text(false);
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
        std::vector<int> tries;  // the tries it belongs to
    };
    struct TryStart {
        std::string signature;
        int wall;
        bool zoom, inner;
    };
    int begin_try() {
        starts_.push_back({signature(), Global::current_bg, Global::zoom, Global::inner_open});
        idle_.push_back(false);
        open_.push_back(static_cast<int>(idle_.size()) - 1);
        return open_.back();
    }
    void end_try(int id) {
        const TryStart& s = starts_[static_cast<std::size_t>(id)];
        idle_[static_cast<std::size_t>(id)] = s.signature == signature() && s.wall == Global::current_bg &&
                                              s.zoom == Global::zoom && s.inner == Global::inner_open;
        open_.pop_back();
    }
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
            const bool idle =
                std::any_of(l.tries.begin(), l.tries.end(), [&](int t) { return idle_[static_cast<std::size_t>(t)]; });
            if (!lean || !idle) out += l.text + "\n";
        }
        return out;
    }

    static std::string make_data_dir() {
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
        steps[0].line = ++lines_;
        if (!player_->play(steps[0]).empty()) return false;
        line(text);
        return true;
    }
    void wait(double seconds) { step("wait " + number_text(seconds)); }
    bool tap(const std::string& path, double after) {
        if (!shown(path) || !step("tap " + path)) return false;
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
        std::map<int, std::pair<int, std::string>> back{{from, {0, ""}}};
        std::vector<int> todo{from};
        for (std::size_t i = 0; i < todo.size(); ++i) {
            const Bg_Enter* e = wall(todo[i]);
            if (!e) continue;
            for (const auto& [next, arrow] :
                 {std::pair{e->left_bg_num, "inventory/left_arw"}, std::pair{e->right_bg_num, "inventory/right_arw"}}) {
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
        return Global::current_bg == to;
    }

    // ---- what a wall or a view offers
    struct Thing {
        enum Kind { object, door, drop, hotspot } kind;
        std::string path;
    };
    std::vector<Thing> things_under(const lk::Node& top) {
        std::vector<Thing> out;
        std::function<void(const lk::Node&)> visit = [&](const lk::Node& n) {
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
        for (int i : Global::inv_arr)
            if (i != 0 && seen.insert(i).second) out.push_back(i);
        return out;
    }

    void try_thing(const Thing& t) {
        switch (t.kind) {
            case Thing::object:
                if (fresh(t.path)) {
                    Try attempt(*this);
                    tap(t.path, kAfterObject);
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
                    tap(t.path, kAfterDoor);
                }
                break;
            }
            case Thing::drop:
                for (int item : held_items()) {
                    const std::string from = "inventory/Boxes/iBox/" + std::to_string(item);
                    if (ending() || !shown(t.path) || !shown(from) || !fresh(from + " " + t.path)) continue;
                    const std::string onto = drop_point(t.path, item);
                    if (onto.empty()) continue;
                    Try attempt(*this);
                    if (!step("drag " + from + " " + onto)) continue;
                    wait(kAfterDrop);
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
        if (!fresh(path)) return;
        Try attempt(*this);
        if (!tap(path, kAfterOpen)) return;
        const lk::Node* v = view_node(*view);
        if (!v || !v->active_in_hierarchy()) {
            close_view();
            return;
        }
        opened_.insert(*view);
        // Inside the view: its puzzle once it can be completed, its objects
        // and drop targets, until nothing more changes there.
        for (int round = 0; round < 8 && !solved(*view) && v->active_in_hierarchy(); ++round) {
            const std::string before = signature();
            for (const WalkPuzzle& p : puzzles_) {
                if (p.view != *view || solved(p.view) || !shown(p.node_path)) continue;
                if (p.needs_clue && !clue_seen(p.view) && !desperate_) continue;
                if (!fresh("puzzle " + p.node_path)) continue;
                line("# " + p.node_path + " (" + p.kind + ", view " + std::to_string(p.view) + ")");
                for (const Move& m : p.moves)
                    for (std::size_t i = 0; i < m.taps.size(); ++i)
                        if (step("tap " + m.taps[i])) wait(i + 1 < m.taps.size() ? m.gap : m.settle);
                wait(0.5);
                if (solved(p.view)) {
                    step("expect flag code_arr " + std::to_string(p.view));
                    wait(kAfterSolve);
                }
            }
            if (solved(*view) || !v->active_in_hierarchy()) break;
            for (const Thing& t : things_under(*v))
                if (t.kind != Thing::hotspot && shown(t.path) && !ending()) try_thing(t);
            if (signature() == before) break;
        }
        if (!ending()) close_view();
    }

    // Each held item's inner view (its clue), opened and closed.
    void try_inventory() {
        close_view();
        for (int item : held_items()) {
            const std::string path = "inventory/Boxes/iBox/" + std::to_string(item);
            if (!shown(path) || !fresh(path)) continue;
            Try attempt(*this);
            tap(path, kAfterOpen);
            close_view();
        }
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
};

}  // namespace

WalkResult walk_room(const std::string& scene_dir, const std::vector<WalkPuzzle>& puzzles, std::uint64_t seed) {
    // The game's log lines belong to the played run, not to the report.
    lk::log().set_echo(false);
    WalkResult r = Walk(scene_dir, puzzles, seed).run();
    lk::log().set_echo(true);
    return r;
}

}  // namespace solve
