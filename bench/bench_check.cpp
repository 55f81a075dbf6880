// latchkey check against loading the same scene for play, at 1k, 10k and
// 100k nodes: one wall of tiles, each a picture and a collider. Check should
// stay within twice the load (it loads too, then visits every node and
// component once); naming each node by comparing it with its earlier
// siblings made it quadratic (16 s at 100k against 0.3 s).
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/check_command.h"
#include "app/game_registry.h"
#include "platform/base/assets.h"
#include "platform/scene/scene_loader.h"

namespace {

std::string scene_text(int count) {
    std::string s = R"({"nodes": {"name": "Canvas", "children": [{"name": "Bg1", "children": [)";
    for (int i = 0; i < count; ++i)
        s +=
            std::string(i ? "," : "") + R"({"name": "tile)" + std::to_string(i) +
            R"(", "position": [1, 2, 0], "components": [{"type": "Sprite", "color": "#808080", "size": [1, 1]}, {"type": "BoxCollider2D", "size": [1, 1]}]})";
    return s + "]}]}}";
}

// The scene's folder for a count, written once.
std::string scene_dir(int count) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("latchkey-bench-check-" + std::to_string(::getpid()) + "-" + std::to_string(count));
    if (!std::filesystem::exists(dir / "scene.json")) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "scene.json") << scene_text(count);
    }
    return dir.string();
}

void BM_LoadForPlay(benchmark::State& state) {
    register_all_components(lk::component_registry());
    const std::string text = scene_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        lk::AssetStore assets(".");
        benchmark::DoNotOptimize(lk::build_scene(text, lk::component_registry(), assets));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadForPlay)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State& state) {
    const std::string dir = scene_dir(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(check_scene_folder(dir));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Check)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
