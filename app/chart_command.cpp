/*
 * Turns a scene folder into its puzzle chart and an exit code. run_chart reads the arguments,
 * builds the scene, solves each puzzle, and hands the solved ones to the room walk, whose goals
 * become the chart. Puzzles the walk has no goal for are added afterwards, and reasons from the
 * room's rules replace the walk's own, both before make_chart runs. The result goes out as DOT or
 * JSON directly, or as SVG through a separate dot process, with DOT and JSON files as the
 * fallback.
 */
#include "app/chart_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/chart/chart.h"
#include "app/game_registry.h"
#include "app/solve/room_rules.h"
#include "app/solve/room_walk.h"
#include "app/solve/solver.h"
#include "platform/base/assets.h"
#include "platform/base/files.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_loader.h"

extern char** environ;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitBadScene = 3;
constexpr int kExitUnreached = 4;
constexpr int kExitNoDot = 5;
// Applies to each puzzle's solve separately; any verdict but solvable keeps the puzzle out of the
// walk.
constexpr std::size_t kStateCap = 2'000'000;

// The size test comes first because the subtraction is unsigned: for "a" and ".svg", 1 - 4 would
// wrap round.
bool ends_with(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Closing before the test makes a failure of the last flush count too; a failed open leaves the
// stream failed, so it ends here as well.
bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "latchkey: cannot write %s\n", path.c_str());
    return false;
}

enum class DotRun { ok, missing, failed };

// dot -Tsvg DOT_FILE -o SVG_FILE, waited for: a command-line tool, not the game.
DotRun run_dot(const std::string& dot_file, const std::string& svg_file) {
    // argv needs writable char pointers, so each argument gets its own named string that outlives
    // the spawn. No shell is involved: a path with spaces stays one argument.
    std::string a0 = "dot", a1 = "-Tsvg", a2 = dot_file, a3 = "-o", a4 = svg_file;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    pid_t pid = 0;
    // Returns its error number instead of setting errno, unlike waitpid below.
    const int err = ::posix_spawnp(&pid, "dot", nullptr, nullptr, argv, environ);
    if (err == ENOENT) return DotRun::missing;
    if (err != 0) return DotRun::failed;
    int status = 0;
    // A signal can interrupt the wait; only EINTR is retried, since the child is still to be
    // collected.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return DotRun::failed;
    // A spawn may succeed and the exec fail later in the child, which POSIX reports as exit status
    // 127.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return DotRun::missing;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? DotRun::ok : DotRun::failed;
}

// Writes the SVG through dot; without dot, the DOT and JSON beside it.
int write_svg(const std::string& out, const chart::Chart& c) {
    // mkstemp replaces the X's in place, so tmp holds the real file name afterwards.
    std::string tmp = (std::filesystem::temp_directory_path() / "latchkey-chart-XXXXXX").string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        std::fprintf(stderr, "latchkey: cannot make a temporary file for dot\n");
        return kExitUsage;
    }
    ::close(fd);
    // The descriptor only reserved the name; write_file opens the file again by path.
    const bool written = write_file(tmp, chart::to_dot(c));
    const DotRun run = written ? run_dot(tmp, out) : DotRun::failed;
    std::error_code ec;
    // Removed before any of the returns below, so none leaves the file behind; with ec a failed
    // removal does not throw.
    std::filesystem::remove(tmp, ec);
    if (!written) return kExitUsage;
    if (run == DotRun::ok) return kExitOk;
    // run_chart sends only names ending in ".svg" here, so four characters can be cut: "room.svg"
    // gives "room".
    const std::string stem = out.substr(0, out.size() - 4);
    // The JSON is tried only once the DOT is written, and the message names the files only if both
    // were.
    const bool beside = write_file(stem + ".dot", chart::to_dot(c)) && write_file(stem + ".json", chart::to_json(c));
    std::fprintf(stderr,
                 run == DotRun::missing
                     ? "latchkey: no SVG: Graphviz's dot is not installed (apt-get install graphviz)%s\n"
                     : "latchkey: no SVG: dot failed on the chart%s\n",
                 beside ? ("; wrote " + stem + ".dot and " + stem + ".json instead").c_str() : "");
    return kExitNoDot;
}

}  // namespace

int run_chart(const std::vector<std::string>& args, const std::string& default_scene) {
    std::string dir = default_scene, out;
    bool dir_given = false;
    // args[0] is skipped as the command's name. A repeated --out overrides the earlier one, while
    // a second folder is an error.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--out") {
            if (i + 1 >= args.size() || !(ends_with(args[i + 1], ".svg") || ends_with(args[i + 1], ".dot") ||
                                          ends_with(args[i + 1], ".json"))) {
                std::fprintf(stderr, "latchkey: --out takes a file ending in .svg, .dot or .json\n");
                return kExitUsage;
            }
            out = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "latchkey: unknown option '%s' for chart\n", a.c_str());
            return kExitUsage;
        } else if (dir_given) {
            std::fprintf(stderr, "latchkey: chart takes one scene folder\n");
            return kExitUsage;
        } else {
            dir = a;
            dir_given = true;
        }
    }

    register_all_components(lk::component_registry());
    const lk::FileResult<lk::Bytes> text = lk::read_whole_file(dir + "/scene.json", lk::kSceneFile);
    if (!text.value) {
        std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", dir.c_str(), text.error.c_str());
        return kExitBadScene;
    }
    lk::AssetStore assets(dir);
    std::shared_ptr<lk::Node> root;
    try {
        root = lk::build_scene(std::string(text.value->begin(), text.value->end()), lk::component_registry(), assets);
    } catch (const lk::SceneError& e) {
        std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", dir.c_str(), e.what());
        return kExitBadScene;
    }
    // The walk plays each puzzle's proved solution; a puzzle without one is
    // left out of the walk and charted as unreached.
    std::vector<solve::FoundPuzzle> puzzles = solve::find_puzzles(*root);
    std::vector<solve::WalkPuzzle> walk;
    // A puzzle without a space has nothing to solve; its setup_error becomes the reason on the
    // chart further down.
    for (solve::FoundPuzzle& p : puzzles) {
        if (!p.space) continue;
        const solve::Result r = solve::solve(*p.space, kStateCap);
        if (r.verdict == solve::Verdict::solvable)
            walk.push_back({p.view, p.node_path.substr(1), p.kind, p.needs_clue, p.space->walkthrough(r.moves)});
    }
    solve::WalkResult w;
    try {
        // Takes the folder rather than the root built above, and can throw SceneError itself,
        // hence the second catch.
        w = solve::walk_room(dir, walk, 1);
    } catch (const lk::SceneError& e) {
        std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", dir.c_str(), e.what());
        return kExitBadScene;
    }
    // A puzzle with no proved solution is never walked to: charted apart.
    for (const solve::FoundPuzzle& p : puzzles) {
        // Must match the walk's own goal ids, such as "puzzle 3", or a walked puzzle would be
        // charted twice.
        const std::string id = "puzzle " + std::to_string(p.view);
        // Goals added by this loop are searched too, so a second puzzle with the same view number
        // adds nothing.
        if (std::any_of(w.goals.begin(), w.goals.end(), [&](const solve::WalkGoal& g) { return g.id == id; })) continue;
        w.goals.push_back({id,
                           p.node_path.substr(1),
                           "view " + std::to_string(p.view) + ": " + solve::kind_words(p.kind),
                           {},
                           p.space ? "the puzzle cannot be solved (latchkey solve says why)" : p.setup_error});
    }
    // Where the room's rules say why a goal's node is never reached, the
    // chart gives that reason.
    const std::vector<solve::RoomFinding> findings = solve::room_findings(*root);
    bool all_reached = true;
    for (solve::WalkGoal& g : w.goals) {
        if (g.unreached.empty()) continue;
        all_reached = false;
        // With several findings for one node, the last one's text stays.
        for (const solve::RoomFinding& f : findings)
            if (f.node == g.node_path) g.unreached = f.text;
    }
    const chart::Chart c = chart::make_chart(w.goals);

    int rc = kExitOk;
    if (out.empty()) std::printf("%s", chart::to_dot(c).c_str());
    else if (ends_with(out, ".dot")) rc = write_file(out, chart::to_dot(c)) ? kExitOk : kExitUsage;
    else if (ends_with(out, ".json")) rc = write_file(out, chart::to_json(c)) ? kExitOk : kExitUsage;
    else rc = write_svg(out, c);
    // A failed write or a missing SVG outranks unreached goals: 2 or 5 is returned even where 4
    // would apply.
    if (rc != kExitOk) return rc;
    return all_reached ? kExitOk : kExitUnreached;
}
