// latchkey chart on a 100-goal room: building the chart from the walk's
// goals and writing its DOT, and the whole drawing with Graphviz's dot (an
// SVG of the chart, as `latchkey chart --out FILE.svg` makes it).
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/chart/chart.h"

namespace {

// Twenty stages of five goals: a clue on a wall opens a view's item, which
// opens a door and fills the view's target, which with the clue solves the
// view's puzzle. Four tracks of five stages, each stage needing its track's
// last puzzle and every third also another track's item, so chains cross
// between views and walls; the completion needs each track's last puzzle.
std::vector<solve::WalkGoal> hundred_goals() {
    std::vector<solve::WalkGoal> goals;
    const auto add = [&](const std::string& id, const std::string& path, std::vector<std::string> needs) {
        goals.push_back({id, path, id, std::move(needs), {}});
    };
    for (int s = 1; s <= 20; ++s) {
        const std::string n = std::to_string(s), wall = "Bg" + std::to_string(s % 4 + 1) + "/";
        const std::string view = "zoom_container/zoom" + n + "/";
        std::vector<std::string> first;
        if (s > 4) first.push_back("puzzle " + std::to_string(s - 4));
        if (s > 5 && s % 3 == 0) first.push_back("item " + std::to_string(s - 5));
        add("clue " + n, wall + "note" + n, first);
        add("item " + n, view + "obj" + n, {"clue " + n});
        add("door " + n, wall + "door" + n, {"item " + n});
        add("target " + n, view + "board" + n, {"item " + n, "door " + n});
        add("puzzle " + n, view + "lock", {"target " + n, "clue " + n});
    }
    add("completion", "GameComplete", {"puzzle 17", "puzzle 18", "puzzle 19", "puzzle 20"});
    return goals;
}

void BM_ChartHundredGoalsToDot(benchmark::State& state) {
    const std::vector<solve::WalkGoal> goals = hundred_goals();
    for (auto _ : state) {
        const std::string dot = chart::to_dot(chart::make_chart(goals));
        benchmark::DoNotOptimize(dot.size());
    }
}
BENCHMARK(BM_ChartHundredGoalsToDot)->Unit(benchmark::kMillisecond);

void BM_ChartHundredGoalsDrawnBySvg(benchmark::State& state) {
    if (std::system("command -v dot >/dev/null 2>&1") != 0) {
        state.SkipWithError("Graphviz's dot is not installed");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() / "latchkey-bench-chart";
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "chart.dot").string(), out = (dir / "chart.svg").string();
    const std::vector<solve::WalkGoal> goals = hundred_goals();
    for (auto _ : state) {
        std::ofstream(in) << chart::to_dot(chart::make_chart(goals));
        if (std::system(("dot -Tsvg '" + in + "' -o '" + out + "'").c_str()) != 0) state.SkipWithError("dot failed");
    }
    state.SetLabel(out);
}
BENCHMARK(BM_ChartHundredGoalsDrawnBySvg)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
