// Loading a scene file: the same 10,000 nodes under one parent and in groups
// of 100. Loading is linear in the scene's size when the two are close.
#include <benchmark/benchmark.h>
#include <string>

#include "platform/base/assets.h"
#include "platform/engine/builtin_components.h"
#include "platform/scene/scene_loader.h"

namespace {

// Builds scene JSON as text, in a flat or a grouped layout, and times turning that text into
// nodes. Both benchmarks make their string once, before the timed loop, and hand it to a shared
// loop that builds the whole scene again on each pass.
std::string node_json(int i) {
    return R"({"name": "n)" + std::to_string(i) +
           R"(", "position": [1, 2, 0], "components": [{"type": "BoxCollider2D", "size": [10, 10]}]})";
}

std::string flat_scene(int count) {
    std::string s = R"({"nodes": {"name": "Canvas", "children": [)";
    for (int i = 0; i < count; ++i) s += (i ? "," : "") + node_json(i);
    return s + "]}}";
}

// Groups fill in order and the last takes what is left: 250 nodes by 100 give groups of 100, 100
// and 50. Node numbers restart at 0 in each group.
std::string grouped_scene(int count, int per_group) {
    std::string s = R"({"nodes": {"name": "Canvas", "children": [)";
    for (int g = 0; g * per_group < count; ++g) {
        s += (g ? "," : "") + std::string(R"({"name": "g)") + std::to_string(g) + R"(", "children": [)";
        for (int i = 0; i < per_group && g * per_group + i < count; ++i) s += (i ? "," : "") + node_json(i);
        s += "]}";
    }
    return s + "]}}";
}

void load(benchmark::State& state, const std::string& text) {
    lk::register_platform_components(lk::component_registry());
    for (auto _ : state) {
        // A fresh store on each pass keeps one load's assets from serving the next.
        lk::AssetStore assets(".");
        benchmark::DoNotOptimize(lk::build_scene(text, lk::component_registry(), assets));
    }
    // Must match the count both callers pass.
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_Load10kNodesFlat(benchmark::State& state) { load(state, flat_scene(10000)); }
BENCHMARK(BM_Load10kNodesFlat)->Unit(benchmark::kMillisecond);

void BM_Load10kNodesGrouped(benchmark::State& state) { load(state, grouped_scene(10000, 100)); }
BENCHMARK(BM_Load10kNodesGrouped)->Unit(benchmark::kMillisecond);

}  // namespace
