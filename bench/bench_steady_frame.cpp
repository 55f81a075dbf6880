// A still frame of the demo's title costs no heap allocation: the frame loop
// of a game that waits for the player. Reported as allocations per frame.
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

#include "app/game_registry.h"
#include "platform/backend/headless/headless.h"
#include "platform/scene/scene_loader.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The counting new above hands out malloc's blocks, so free is the match;
// the compiler sees only the replaced operator's name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

void BM_StillTitleFrame(benchmark::State& state) {
    register_all_components(lk::component_registry());
    lk::HeadlessOptions o;
    o.seed = 1;
    o.data_dir = "/tmp/lk-bench-steady";
    lk::HeadlessRunner runner(o);
    runner.load_folder(LATCHKEY_SOURCE_DIR "/scenes/demo");
    runner.frames(120);
    long frames = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        runner.frames(1);
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_StillTitleFrame);

}  // namespace
