// latchkey solve's search: states per second on a lock whose every state
// must be explored (five ten-face wheels, answer on the last state), and on
// the largest built-in board, the button move's fourteen holes (26 moves).
#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_registry.h"
#include "app/solve/solver.h"
#include "platform/base/assets.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_loader.h"

namespace {

void BM_SolveFiveWheelLock(benchmark::State& state) {
    std::string wheels;
    for (int i = 1; i <= 5; ++i) {
        std::string faces;
        for (int f = 0; f < 10; ++f) faces += std::string(f ? "," : "") + R"({"name": ")" + std::to_string(f) + R"("})";
        wheels +=
            std::string(i > 1 ? "," : "") + R"({"name": "w)" + std::to_string(i) + R"(", "children": [)" + faces + "]}";
    }
    const std::string scene = R"({"nodes": {"name": "Canvas", "children": [{"name": "zoom1", "children": [
        {"name": "lock", "components": [{"type": "NumberLock", "answer": "9,9,9,9,9,"}], "children": [)" +
                              wheels + "]}]}]}}";
    register_all_components(lk::component_registry());
    lk::AssetStore assets(".");
    const auto root = lk::build_scene(scene, lk::component_registry(), assets);
    auto puzzles = solve::find_puzzles(*root);
    std::size_t states = 0;
    for (auto _ : state) {
        const solve::Result r = solve::solve(*puzzles.at(0).space, 1'000'000);
        states += r.states;
        benchmark::DoNotOptimize(r.moves.size());
    }
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolveFiveWheelLock)->Unit(benchmark::kMillisecond);

// A puzzle of the gallery by kind, solved again and again.
void solve_gallery_kind(benchmark::State& state, const char* kind) {
    register_all_components(lk::component_registry());
    const std::string dir = LATCHKEY_SOURCE_DIR "/scenes/gallery";
    std::ifstream in(dir + "/scene.json");
    std::stringstream text;
    text << in.rdbuf();
    lk::AssetStore assets(dir);
    const auto root = lk::build_scene(text.str(), lk::component_registry(), assets);
    auto puzzles = solve::find_puzzles(*root);
    const solve::PuzzleSpace* board = nullptr;
    for (const auto& p : puzzles)
        if (p.kind == kind) board = p.space.get();
    if (!board) {
        state.SkipWithError("the gallery has no such puzzle");
        return;
    }
    std::size_t states = 0;
    for (auto _ : state) {
        const solve::Result r = solve::solve(*board, 1'000'000);
        states += r.states;
        benchmark::DoNotOptimize(r.moves.size());
    }
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}

// The button move board: its network and targets are the component's
// built-in ones (the largest built-in table), breadth-first to its 26 moves.
void BM_SolveButtonMoveBoard(benchmark::State& state) { solve_gallery_kind(state, "Btn_Move"); }
BENCHMARK(BM_SolveButtonMoveBoard)->Unit(benchmark::kMillisecond);

// The picture swap's built-in start layout on its built-in 3 x 4 grid (the
// most pieces of a built-in board), best-first to its 16 swaps.
void BM_SolvePictureSwap(benchmark::State& state) { solve_gallery_kind(state, "Swap_Puzzle_No_crop"); }
BENCHMARK(BM_SolvePictureSwap)->Unit(benchmark::kMillisecond);

// The count-to-15 grid on its built-in neighbour table, breadth-first to its
// 8 swaps (the most states a built-in board's search explores).
void BM_SolveCountEqualSwap(benchmark::State& state) { solve_gallery_kind(state, "Count_Equal_Swap"); }
BENCHMARK(BM_SolveCountEqualSwap)->Unit(benchmark::kMillisecond);

}  // namespace
