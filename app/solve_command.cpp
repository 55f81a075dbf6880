#include "app/solve_command.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/game_registry.h"
#include "app/solve/puzzle_space.h"
#include "platform/base/assets.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_loader.h"
#include "room/bg_enter.h"
#include "room/zoom_touch.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitBadScene = 3;
constexpr int kExitUnsolvable = 4;
// Large enough for every built-in board.
constexpr std::size_t kDefaultStateCap = 2'000'000;

struct Options {
    std::string dir;
    int view = -1;
    bool json = false;
    std::string script_file;
    std::size_t state_cap = kDefaultStateCap;
};

const char* verdict_word(solve::Verdict v) {
    switch (v) {
        case solve::Verdict::solvable: return "solvable";
        case solve::Verdict::unsolvable: return "unsolvable";
        case solve::Verdict::undecided: return "undecided";
    }
    return "undecided";
}

std::set<int> numbers_in(const std::string& list) {
    std::set<int> out;
    std::istringstream in(list);
    std::string part;
    while (std::getline(in, part, ','))
        if (!part.empty() && part.find_first_not_of(" 0123456789") == std::string::npos) out.insert(std::stoi(part));
    return out;
}

std::optional<int> number_after(const std::string& name, std::size_t skip) {
    if (name.size() <= skip || name.size() > skip + 6) return std::nullopt;
    const std::string rest = name.substr(skip);
    if (rest.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoi(rest);
}

// What the walkthrough writer needs of the room: the walls, their arrows, the
// hotspots of the views and where the clues are marked.
struct Room {
    struct Wall {
        int left = 0, right = 0;
        std::set<int> seen;
    };
    std::map<int, Wall> walls;
    struct Hotspot {
        std::string path;
        int wall = 0;
        bool final_goal = false;
    };
    std::map<int, Hotspot> hotspots;        // by view
    std::map<int, std::vector<Hotspot>> clue_hotspots;  // view -> hotspots whose tap marks its clue

    explicit Room(const lk::Node& root) { visit(root, 0); }

    void visit(const lk::Node& n, int wall) {
        if (const std::optional<int> w = n.parent() && !n.parent()->parent() && n.name().rfind("Bg", 0) == 0
                                             ? number_after(n.name(), 2)
                                             : std::nullopt) {
            wall = *w;
            if (const auto* e = n.get<Bg_Enter>()) walls[wall] = {e->left_bg_num, e->right_bg_num, numbers_in(e->seen_true)};
            else walls[wall] = {};
        }
        if (const auto* z = n.get<Zoom_Touch>()) {
            if (const std::optional<int> v = number_after(n.name(), 4); v && wall && !hotspots.count(*v))
                hotspots[*v] = {n.path().substr(1), wall, z->char_scale != 0};
            if (wall)
                for (int seen : numbers_in(z->seen_true)) clue_hotspots[seen].push_back({n.path().substr(1), wall, false});
        }
        for (const auto& c : n.children()) visit(*c, wall);
    }

    // Arrow taps from wall `from` to wall `to`, or nothing when no way leads there.
    std::optional<std::vector<std::string>> route(int from, int to) const {
        std::map<int, std::pair<int, std::string>> back{{from, {0, ""}}};
        std::vector<int> todo{from};
        for (std::size_t i = 0; i < todo.size(); ++i) {
            const auto it = walls.find(todo[i]);
            if (it == walls.end()) continue;
            for (auto [next, arrow] : {std::pair{it->second.left, "inventory/left_arw"}, std::pair{it->second.right, "inventory/right_arw"}}) {
                if (!next || back.count(next)) continue;
                back[next] = {todo[i], arrow};
                todo.push_back(next);
            }
        }
        if (!back.count(to)) return std::nullopt;
        std::vector<std::string> taps;
        for (int w = to; w != from; w = back[w].first) taps.insert(taps.begin(), back[w].second);
        return taps;
    }
};

struct Solved {
    solve::FoundPuzzle* puzzle;
    solve::Result result;
};

void write_script(std::ostream& out, const Room& room, const std::vector<Solved>& solved) {
    out << "# Written by latchkey solve: each puzzle's shortest solution, walked to from the title.\n";
    out << "tap Title/Play_Page/Play\nwait 0.5\n";
    int wall = 1;
    const auto walk = [&](int to) {
        if (to == wall) return true;
        const auto taps = room.route(wall, to);
        if (!taps) return false;
        for (const std::string& t : *taps) out << "tap " << t << "\nwait 0.3\n";
        wall = to;
        return true;
    };
    // The final goal last: solving it ends the game.
    std::vector<const Solved*> order;
    for (const Solved& s : solved) order.push_back(&s);
    std::stable_partition(order.begin(), order.end(), [&](const Solved* s) {
        const auto h = room.hotspots.find(s->puzzle->view);
        return h == room.hotspots.end() || !h->second.final_goal;
    });
    for (const Solved* s : order) {
        const solve::FoundPuzzle& p = *s->puzzle;
        out << "\n# " << p.node_path.substr(1) << " (" << p.kind << ", view " << p.view << ")\n";
        const auto h = room.hotspots.find(p.view);
        if (h == room.hotspots.end()) {
            out << "# no hotspot on a wall opens view " << p.view << ": open it before these steps\n";
        } else {
            // The clue first, where a wall or a hotspot marks it (a hotspot
            // opens a view of its own, closed again at once).
            bool clue = false;
            for (const auto& [n, w] : room.walls)
                if (w.seen.count(p.view)) {
                    if (walk(n)) out << "expect flag seen_arr " << p.view << "\n";
                    clue = true;
                    break;
                }
            if (const auto c = room.clue_hotspots.find(p.view); !clue && c != room.clue_hotspots.end()) {
                const bool own = std::any_of(c->second.begin(), c->second.end(),
                                             [&](const Room::Hotspot& x) { return x.path == h->second.path; });
                if (!own && walk(c->second.front().wall)) {
                    out << "tap " << c->second.front().path << "\nwait 0.5\nexpect flag seen_arr " << p.view
                        << "\ntap zoom_container/zoom_close\nwait 0.5\n";
                }
            }
            if (!walk(h->second.wall)) out << "# no arrows lead to Bg" << h->second.wall << "\n";
            out << "tap " << h->second.path << "\nwait 0.5\n";
        }
        for (const solve::Move& move : p.space->walkthrough(s->result.moves)) {
            for (std::size_t i = 0; i < move.taps.size(); ++i)
                out << "tap " << move.taps[i] << "\nwait " << (i + 1 < move.taps.size() ? move.gap : move.settle) << "\n";
        }
        out << "wait 0.5\nexpect flag code_arr " << p.view << "\nwait 1\n";
    }
}

int parse_args(const std::vector<std::string>& args, const std::string& default_scene, Options& o) {
    o.dir = default_scene;
    bool dir_given = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--json") {
            o.json = true;
        } else if (a == "--view" || a == "--max-states") {
            const std::string* v = value();
            long n = -1;
            try {
                std::size_t used = 0;
                n = v ? std::stol(*v, &used) : -1;
                if (v && used != v->size()) n = -1;
            } catch (...) {
                n = -1;
            }
            if (n < 0 || (a == "--max-states" && n == 0)) {
                std::fprintf(stderr, "latchkey: %s takes a whole number\n", a.c_str());
                return kExitUsage;
            }
            if (a == "--view") o.view = static_cast<int>(std::min(n, 104L));
            else o.state_cap = static_cast<std::size_t>(n);
        } else if (a == "--script") {
            const std::string* v = value();
            if (!v || v->empty()) {
                std::fprintf(stderr, "latchkey: --script takes a file\n");
                return kExitUsage;
            }
            o.script_file = *v;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "latchkey: unknown option '%s' for solve\n", a.c_str());
            return kExitUsage;
        } else if (dir_given) {
            std::fprintf(stderr, "latchkey: solve takes one scene folder\n");
            return kExitUsage;
        } else {
            o.dir = a;
            dir_given = true;
        }
    }
    return kExitOk;
}

}  // namespace

int run_solve(const std::vector<std::string>& args, const std::string& default_scene) {
    Options o;
    if (int rc = parse_args(args, default_scene, o); rc != kExitOk) return rc;
    register_all_components(lk::component_registry());
    std::ifstream in(o.dir + "/scene.json", std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "latchkey: bad scene in %s\n  %s/scene.json: cannot open the scene file\n", o.dir.c_str(),
                     o.dir.c_str());
        return kExitBadScene;
    }
    std::stringstream text;
    text << in.rdbuf();
    lk::AssetStore assets(o.dir);
    std::shared_ptr<lk::Node> root;
    try {
        root = lk::build_scene(text.str(), lk::component_registry(), assets);
    } catch (const lk::SceneError& e) {
        std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", o.dir.c_str(), e.what());
        return kExitBadScene;
    }

    std::vector<solve::FoundPuzzle> puzzles = solve::find_puzzles(*root);
    std::vector<Solved> solved;
    nlohmann::json report = nlohmann::json::array();
    bool all_solvable = true;
    int shown = 0;
    for (solve::FoundPuzzle& p : puzzles) {
        if (o.view >= 0 && p.view != o.view) continue;
        ++shown;
        nlohmann::json entry = {{"node", p.node_path}, {"kind", p.kind}, {"view", p.view}};
        if (!p.space) {
            // A kind the solver cannot read is reported, not counted against the scene.
            entry["verdict"] = "not checked";
            entry["reason"] = p.setup_error;
            if (!o.json) std::printf("%s (%s, view %d): not checked: %s\n", p.node_path.c_str(), p.kind.c_str(), p.view, p.setup_error.c_str());
            report.push_back(entry);
            continue;
        }
        solve::Result r = solve::solve(*p.space, o.state_cap);
        std::vector<std::string> steps;
        for (const solve::Move& m : p.space->walkthrough(r.moves)) steps.push_back(m.text);
        entry["verdict"] = verdict_word(r.verdict);
        entry["states"] = r.states;
        entry["seconds"] = r.seconds;
        if (r.verdict == solve::Verdict::solvable) {
            entry["moves"] = r.moves.size();
            entry["solution"] = steps;
        } else {
            entry["reason"] = r.reason;
            all_solvable = false;
        }
        if (!o.json) {
            if (r.verdict == solve::Verdict::solvable) {
                std::string line;
                for (const std::string& s : steps) line += (line.empty() ? "" : ", ") + s;
                std::printf("%s (%s, view %d): solvable in %zu moves (%zu states, %.3f s)\n  %s\n", p.node_path.c_str(),
                            p.kind.c_str(), p.view, r.moves.size(), r.states, r.seconds, line.empty() ? "(already solved)" : line.c_str());
            } else {
                std::printf("%s (%s, view %d): %s: %s (%zu states, %.3f s)\n", p.node_path.c_str(), p.kind.c_str(), p.view,
                            verdict_word(r.verdict), r.reason.c_str(), r.states, r.seconds);
            }
        }
        report.push_back(entry);
        if (r.verdict == solve::Verdict::solvable) solved.push_back({&p, std::move(r)});
    }
    if (o.json) std::printf("%s\n", report.dump(2).c_str());
    else if (shown == 0) std::printf("%s: no puzzles%s\n", o.dir.c_str(), o.view >= 0 ? " in that view" : "");

    if (!o.script_file.empty()) {
        std::ofstream out(o.script_file, std::ios::binary);
        if (!out) {
            std::fprintf(stderr, "latchkey: cannot write the script %s\n", o.script_file.c_str());
            return kExitUsage;
        }
        write_script(out, Room(*root), solved);
    }
    return all_solvable ? kExitOk : kExitUnsolvable;
}
