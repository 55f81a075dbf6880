// Cost of a headless frame that captures the screen (room views ask for a
// capture every frame) and of delivering service notifications.
#include <benchmark/benchmark.h>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_device_services.h"

namespace {

void BM_FrameWithCapture(benchmark::State& state) {
    lk::HeadlessRunner runner;
    auto& s = lk::install_headless_device_services(runner.world());
    s.screenshots->set_resolutions({{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true}});
    int ended = 0;
    s.screenshots->add_capture_ended_handler([&] { ++ended; });
    for (auto _ : state) {
        s.screenshots->capture();
        runner.frames(1);
    }
    benchmark::DoNotOptimize(ended);
}
BENCHMARK(BM_FrameWithCapture)->Args({1280, 720})->Args({320, 180});

void BM_FrameWithoutCapture(benchmark::State& state) {
    lk::HeadlessRunner runner;
    lk::install_headless_device_services(runner.world());
    for (auto _ : state) runner.frames(1);
}
BENCHMARK(BM_FrameWithoutCapture);

void BM_Deliver100Notifications(benchmark::State& state) {
    lk::ServiceQueue q;
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) q.post([&n] { ++n; });
        q.deliver();
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_Deliver100Notifications);

}  // namespace
