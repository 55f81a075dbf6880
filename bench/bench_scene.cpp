// Frame cost of a large scene and the cost of path lookups.
#include <benchmark/benchmark.h>

#include "platform/scene/component.h"
#include "platform/scene/world.h"

namespace {

struct Ticker : lk::Component {
    LK_COMPONENT(Ticker)
public:
    int ticks = 0;
    void update(float) override { ++ticks; }
};

// 100 groups of 100 nodes, each with a component that runs every frame.
void build(lk::World& world) {
    for (int g = 0; g < 100; ++g) {
        lk::Node& group = lk::Node::create("group" + std::to_string(g), &world.root());
        for (int i = 0; i < 100; ++i) {
            lk::Node& n = lk::Node::create("n" + std::to_string(i), &group);
            n.add<Ticker>();
        }
    }
}

void BM_FrameOf10000Nodes(benchmark::State& state) {
    lk::World world;
    build(world);
    world.step(1.0f / 60);
    for (auto _ : state) world.step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameOf10000Nodes);

void BM_PathLookup(benchmark::State& state) {
    lk::World world;
    build(world);
    lk::Node& deep = lk::Node::create("i_btn", world.root().find("group99/n99"));
    lk::Node::create("ipanel_down", &deep);
    for (auto _ : state) benchmark::DoNotOptimize(world.root().find("group99/n99/i_btn/ipanel_down"));
}
BENCHMARK(BM_PathLookup);

}  // namespace

BENCHMARK_MAIN();
