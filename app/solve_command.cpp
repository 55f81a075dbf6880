/*
 * Turns the solve command's arguments into a report on one scene folder: which puzzles can be
 * solved, in which moves, and whether the whole room can be won. The arguments are parsed first,
 * then the scene is built and its puzzles searched one after another. The solved ones feed their
 * moves to the room walk, which is skipped when a single view is asked for. Results gather in JSON
 * values while text is printed along the way, so with --json the report reaches standard output as
 * one document at the end. Errors go to standard error, and the exit code sums up the outcome.
 */
#include "app/solve_command.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/game_registry.h"
#include "app/solve/room_rules.h"
#include "app/solve/room_walk.h"
#include "app/solve/solver.h"
#include "platform/base/assets.h"
#include "platform/base/files.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_loader.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitBadScene = 3;
// Also returned when a search ends undecided or the walk does not win the room, so it does not by
// itself prove that a puzzle has no solution.
constexpr int kExitUnsolvable = 4;
// Large enough for every built-in board.
constexpr std::size_t kDefaultStateCap = 2'000'000;

struct Options {
    std::string dir;
    // Negative means every view plus the room walk; 0 is a real choice, the puzzles outside any
    // close-up view.
    int view = -1;
    bool json = false;
    std::string script_file;
    std::size_t state_cap = kDefaultStateCap;
    // Held in bytes, though the option is given in MiB.
    std::size_t memory_cap = solve::kDefaultMemoryCap;
};

const char* verdict_word(solve::Verdict v) {
    switch (v) {
        case solve::Verdict::solvable: return "solvable";
        case solve::Verdict::unsolvable: return "unsolvable";
        case solve::Verdict::undecided: return "undecided";
    }
    return "undecided";
}

// Points into the vector of found puzzles, which must neither grow nor go away while these are in
// use.
struct Solved {
    solve::FoundPuzzle* puzzle;
    solve::Result result;
};

// "views with puzzles: 3, 5" (0: outside every close-up view), or that there are none.
std::string views_with_puzzles(const std::vector<solve::FoundPuzzle>& puzzles) {
    // The set drops repeats and sorts, so puzzles in views 5, 3 and 5 are listed as "3, 5".
    std::set<int> views;
    for (const solve::FoundPuzzle& p : puzzles) views.insert(p.view);
    if (views.empty()) return "the scene has no puzzles";
    std::string out = "views with puzzles: ";
    // Only the prefix ends in a space, so the first number gets no comma: "puzzles: " takes "3",
    // and then ", 5" follows.
    for (int v : views) out += (out.back() == ' ' ? "" : ", ") + std::to_string(v);
    return out;
}

// Fills the options and returns kExitOk, or prints the reason and returns kExitUsage at the first
// bad argument. Reading starts at index 1, so the first element is never looked at.
int parse_args(const std::vector<std::string>& args, const std::string& default_scene, Options& o) {
    o.dir = default_scene;
    bool dir_given = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps the loop index past the value, so it is not read again as an option or folder;
        // null when the option comes last.
        const auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--json") {
            o.json = true;
        } else if (a == "--view" || a == "--max-states" || a == "--max-memory") {
            const std::string* v = value();
            long n = -1;
            try {
                std::size_t used = 0;
                n = v ? std::stol(*v, &used) : -1;
                // stol stops at the first character that is no digit: "12x" gives 12 with 2 of 3
                // characters used, and is refused here.
                if (v && used != v->size()) n = -1;
            } catch (...) {
                n = -1;
            }
            // A missing, malformed or out-of-range value has become -1 by now. Zero is allowed for
            // a view but not for the two caps.
            if (n < 0 || (a != "--view" && n == 0)) {
                std::fprintf(stderr, "latchkey: %s takes a whole number%s\n", a.c_str(),
                             a == "--max-memory" ? " of MiB" : "");
                return kExitUsage;
            }
            if (a == "--view") o.view = static_cast<int>(std::min(n, 104L));
            else if (a == "--max-states") o.state_cap = static_cast<std::size_t>(n);
            else o.memory_cap = static_cast<std::size_t>(std::min(n, 1L << 30)) << 20;
        } else if (a == "--script") {
            const std::string* v = value();
            // An empty name is refused because an empty script_file later means that no script was
            // asked for.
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
    if (o.view >= 0 && !o.script_file.empty()) {
        std::fprintf(stderr, "latchkey: --script walks the whole room and takes no --view\n");
        return kExitUsage;
    }
    return kExitOk;
}

}  // namespace

int run_solve(const std::vector<std::string>& args, const std::string& default_scene) {
    Options o;
    if (int rc = parse_args(args, default_scene, o); rc != kExitOk) return rc;
    register_all_components(lk::component_registry());
    const lk::FileResult<lk::Bytes> text = lk::read_whole_file(o.dir + "/scene.json", lk::kSceneFile);
    if (!text.value) {
        std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", o.dir.c_str(), text.error.c_str());
        return kExitBadScene;
    }
    lk::AssetStore assets(o.dir);
    std::shared_ptr<lk::Node> root;
    try {
        root = lk::build_scene(std::string(text.value->begin(), text.value->end()), lk::component_registry(), assets);
    } catch (const lk::SceneError& e) {
        std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", o.dir.c_str(), e.what());
        return kExitBadScene;
    }

    std::vector<solve::FoundPuzzle> puzzles = solve::find_puzzles(*root);
    // A view without a puzzle is a mistyped argument, not a proof.
    if (o.view >= 0 &&
        std::none_of(puzzles.begin(), puzzles.end(), [&](const solve::FoundPuzzle& p) { return p.view == o.view; })) {
        std::fprintf(stderr, "latchkey: view %d of %s has no puzzle; %s\n", o.view, o.dir.c_str(),
                     views_with_puzzles(puzzles).c_str());
        return kExitUsage;
    }
    std::vector<Solved> solved;
    nlohmann::json report = nlohmann::json::array();
    // Puzzles that were not checked leave this true; an unsolvable or undecided one clears it.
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
            if (!o.json)
                std::printf("%s (%s, view %d): not checked: %s\n", p.node_path.c_str(), p.kind.c_str(), p.view,
                            p.setup_error.c_str());
            report.push_back(entry);
            continue;
        }
        solve::Result r = solve::solve(*p.space, o.state_cap, o.memory_cap);
        // The search yields move numbers; the space turns them into steps with readable text.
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
                // No steps means the start position already counted as solved, so the search
                // returned an empty path.
                std::printf("%s (%s, view %d): solvable in %zu moves (%zu states, %.3f s)\n  %s\n", p.node_path.c_str(),
                            p.kind.c_str(), p.view, r.moves.size(), r.states, r.seconds,
                            line.empty() ? "(already solved)" : line.c_str());
            } else {
                std::printf("%s (%s, view %d): %s: %s (%zu states, %.3f s)\n", p.node_path.c_str(), p.kind.c_str(),
                            p.view, verdict_word(r.verdict), r.reason.c_str(), r.states, r.seconds);
            }
        }
        report.push_back(entry);
        // The result is moved away, so this has to stay after its last use in the loop.
        if (r.verdict == solve::Verdict::solvable) solved.push_back({&p, std::move(r)});
    }
    // The room itself, walked from the title to the completion screen; a
    // --view asks about one puzzle only.
    nlohmann::json room = nullptr;
    // Stays true when the walk is skipped, so with --view the exit code rests on the puzzles
    // alone.
    bool won = true;
    std::string walked_script;
    if (o.view < 0) {
        std::vector<solve::WalkPuzzle> walk;
        // The walk takes paths without their first character. substr throws on an empty string, so
        // each path must hold at least one.
        for (const Solved& sv : solved)
            walk.push_back({sv.puzzle->view, sv.puzzle->node_path.substr(1), sv.puzzle->kind, sv.puzzle->needs_clue,
                            sv.puzzle->space->walkthrough(sv.result.moves)});
        solve::WalkResult w;
        try {
            // The walk gets the folder, not the scene built above, and can raise a scene error of
            // its own. The seed is 1, so the script replays alike under that same seed.
            w = solve::walk_room(o.dir, walk, 1);
        } catch (const lk::SceneError& e) {
            std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", o.dir.c_str(), e.what());
            return kExitBadScene;
        }
        const std::vector<solve::RoomFinding> findings = solve::room_findings(*root);
        // Reaching the completion screen is not enough: one puzzle left out makes the room count
        // as not won. The findings are only reported and do not change this.
        won = w.won && w.notes.empty();
        room = {{"winnable", won},
                {"completion_reached", w.won},
                {"findings", nlohmann::json::array()},
                {"left_out", w.notes}};
        for (const solve::RoomFinding& f : findings) room["findings"].push_back({{"node", f.node}, {"text", f.text}});
        if (!o.json) {
            std::printf("room: %s\n", won     ? "winnable: the walk from the title reaches the completion screen"
                                      : w.won ? "the completion screen is reached, but the walk leaves puzzles out"
                                              : "not winnable: the walk from the title never reaches the completion "
                                                "screen");
            for (const solve::RoomFinding& f : findings) std::printf("  %s: %s\n", f.node.c_str(), f.text.c_str());
            for (const std::string& note : w.notes) std::printf("  the walk leaves out %s\n", note.c_str());
        }
        walked_script = w.script;
        for (const std::string& note : w.notes) walked_script += "# not in this walkthrough: " + note + "\n";
        if (!w.won) walked_script += "# not in this walkthrough: the completion screen (the room is not won)\n";
    }
    if (o.json) {
        const nlohmann::json out = {{"puzzles", report}, {"room", room}};
        std::printf("%s\n", out.dump(2).c_str());
    } else if (shown == 0) {
        std::printf("%s: no puzzles\n", o.dir.c_str());
    }

    // parse_args refuses --script together with --view, so the walk has run by now. The script is
    // written even when the room was not won, with the closing notes saying what it lacks.
    if (!o.script_file.empty()) {
        std::ofstream out(o.script_file, std::ios::binary);
        if (!out) {
            std::fprintf(stderr, "latchkey: cannot write the script %s\n", o.script_file.c_str());
            return kExitUsage;
        }
        out << walked_script;
    }
    return all_solvable && won ? kExitOk : kExitUnsolvable;
}
