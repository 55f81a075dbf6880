// Cost of a headless frame that captures the screen (a drawing that changed
// since the latest capture) and of delivering service notifications.
#include <benchmark/benchmark.h>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_device_services.h"
#include "platform/engine/builtin_components.h"
#include "platform/scene/scene_loader.h"

namespace {

void BM_FrameWithCapture(benchmark::State& state) {
    // Registration comes before load_text, which has to find the Sprite type by name.
    lk::register_platform_components(lk::component_registry());
    lk::HeadlessRunner runner;
    auto& s = lk::install_headless_device_services(runner.world());
    // The two sizes differ 16 times in pixels (921,600 against 57,600), so comparing their times
    // shows how much of the cost grows with the picture.
    s.screenshots->set_resolutions({{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true}});
    runner.load_text(R"({"nodes": {"name": "Canvas", "children": [
        {"name": "quad", "components": [{"type": "Sprite", "size": [1, 1]}]}]}})");
    lk::Node* quad = runner.find("quad");
    int ended = 0;
    s.screenshots->add_capture_ended_handler([&] { ++ended; });
    float x = 0;
    for (auto _ : state) {
        // x climbs by 0.01 and returns to 0 once past 1, so two frames in a row never share a
        // position and an earlier capture cannot stand in for the new one.
        quad->set_local_position({x = x > 1 ? 0 : x + 0.01f, 0, 0});  // a new drawing every frame
        s.screenshots->capture();
        runner.frames(1);
    }
    // Shows how many captures were really taken for the one requested per frame.
    state.counters["captures_per_frame"] =
        static_cast<double>(s.screenshots->captures_taken()) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(ended);
}
BENCHMARK(BM_FrameWithCapture)->Args({1280, 720})->Args({320, 180});

// The baseline is a world with no scene loaded, so it lacks the quad as well as the capture.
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
        // Posting is timed along with delivery, and one iteration stands for the whole batch of
        // 100.
        for (int i = 0; i < 100; ++i) q.post([&n] { ++n; });
        q.deliver();
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_Deliver100Notifications);

}  // namespace
