// latchkey solve's breadth-first search: states per second on a lock whose
// every state must be explored (five ten-face wheels, answer on the last state).
#include <benchmark/benchmark.h>

#include <string>

#include "app/game_registry.h"
#include "app/solve/puzzle_space.h"
#include "platform/base/assets.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_loader.h"

namespace {

void BM_SolveFiveWheelLock(benchmark::State& state) {
    std::string wheels;
    for (int i = 1; i <= 5; ++i) {
        std::string faces;
        for (int f = 0; f < 10; ++f) faces += std::string(f ? "," : "") + R"({"name": ")" + std::to_string(f) + R"("})";
        wheels += std::string(i > 1 ? "," : "") + R"({"name": "w)" + std::to_string(i) + R"(", "children": [)" + faces + "]}";
    }
    const std::string scene = R"({"nodes": {"name": "Canvas", "children": [{"name": "zoom1", "children": [
        {"name": "lock", "components": [{"type": "NumberLock", "answer": "9,9,9,9,9,"}], "children": [)" + wheels +
                              "]}]}]}}";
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

}  // namespace
