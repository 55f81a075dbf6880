// Tween costs: a frame of 1,000 live tweens (and sequences), and create/kill
// churn, with the heap allocations each makes. Frames are the world's, so the
// figures include finding the tweens' due times for the frame's sub-steps.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"

// Counts heap allocations of the whole program. Weak, so a counting operator
// new of another benchmark file (or none at all) wins without a clash.
namespace {
// A running total that is never set back; each benchmark reads it after its warm-up and reports
// the difference at the end.
long long g_allocations = 0;
}

// A request for zero bytes still asks malloc for one, since malloc(0) may return null and would
// then be taken for lack of memory.
__attribute__((weak)) void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((weak)) void* operator new[](std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The memory came from malloc, so these forms hand it to free. Frees are not counted.
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// About 0.0167 s, so a tween of 0.5 s takes 30 frames from end to end.
constexpr float kDt = 1.0f / 60.0f;

// A world with n nodes directly under its root. The tween system must be installed before it is
// asked for as a service; the vector only points at nodes that live in the world's tree.
struct Rig {
    lk::World world;
    std::vector<lk::Node*> nodes;
    lk::TweenSystem* tweens = nullptr;
    explicit Rig(int n) {
        lk::install_tweens(world);
        tweens = world.service<lk::TweenSystem>();
        for (int i = 0; i < n; ++i) nodes.push_back(&lk::Node::create("n" + std::to_string(i), &world.root()));
    }
};

void BM_TweenFrameOf1000LiveTweens(benchmark::State& state) {
    Rig rig(1000);
    for (std::size_t i = 0; i < rig.nodes.size(); ++i) {
        lk::Node& n = *rig.nodes[i];
        switch (i % 4) {
            case 0: lk::tween_local_position(n, {1, 2, 0}, 0.5f).loops(-1, lk::LoopType::yoyo); break;
            case 1:
                lk::tween_local_scale(n, 1.15f, 0.5f).ease(lk::Ease::in_out_sine).loops(-1, lk::LoopType::yoyo);
                break;
            case 2: lk::tween_local_rotation(n, 350.0f, 0.7f).ease(lk::Ease::linear).loops(-1); break;
            default:
                lk::tween_position(n, {-1, 0.5f, 0}, 0.3f).ease(lk::Ease::out_back).loops(-1, lk::LoopType::yoyo);
                break;
        }
    }
    rig.world.step(kDt);
    const long long before = g_allocations;
    for (auto _ : state) rig.world.step(kDt);
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TweenFrameOf1000LiveTweens);

// 1,000 endless pulses built as sequences (two scale tweens and a callback).
void BM_TweenFrameOf1000LiveSequences(benchmark::State& state) {
    Rig rig(1000);
    int calls = 0;
    for (lk::Node* n : rig.nodes) {
        lk::Sequence s = lk::make_sequence(rig.world);
        s.append(lk::tween_local_scale(*n, 1.15f, 0.25f))
            .append_callback([&calls] { ++calls; })
            .append(lk::tween_local_scale(*n, 1.0f, 0.25f))
            .loops(-1);
    }
    rig.world.step(kDt);
    const long long before = g_allocations;
    for (auto _ : state) rig.world.step(kDt);
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_TweenFrameOf1000LiveSequences);

// Each iteration makes 1,000 tweens (every tenth a small sequence with a
// callback), runs a frame, and kills them all. The pool is warmed first, so
// the figures show what steady-state creation costs.
void BM_TweenCreateKillChurn(benchmark::State& state) {
    Rig rig(100);
    std::vector<lk::Tween> tweens;
    std::vector<lk::Sequence> sequences;
    tweens.reserve(1000);
    sequences.reserve(100);
    int calls = 0;
    auto round = [&] {
        for (int i = 0; i < 1000; ++i) {
            lk::Node& n = *rig.nodes[static_cast<std::size_t>(i) % rig.nodes.size()];
            if (i % 10 == 0) {
                lk::Sequence s = lk::make_sequence(rig.world);
                s.append(lk::tween_local_scale(n, 0.8f, 0.1f)).append_callback([&calls] { ++calls; });
                sequences.push_back(s);
            } else {
                tweens.push_back(
                    lk::tween_local_x(n, static_cast<float>(i), 0.3f).delay(0.01f).on_complete([&calls] { ++calls; }));
            }
        }
        rig.world.step(kDt);
        for (auto& t : tweens) t.kill();
        for (auto& s : sequences) s.kill();
        tweens.clear();
        sequences.clear();
    };
    round();
    const std::size_t slots = rig.tweens->pool_size();
    const long long before = g_allocations;
    for (auto _ : state) round();
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["allocs_per_tween"] =
        static_cast<double>(g_allocations - before) / (static_cast<double>(state.iterations()) * 1000.0);
    state.counters["pool_slots_warm"] = static_cast<double>(slots);
    state.counters["pool_slots_end"] = static_cast<double>(rig.tweens->pool_size());
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_TweenCreateKillChurn);

}  // namespace
