// Cost of building the draw list of a large scene, and of a frame in which
// nothing visible changed.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "platform/base/assets.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/sprite.h"
#include "platform/scene/world.h"

namespace {

// 100 groups of 100 sprites with mixed sorting orders and depths.
void build(lk::World& world) {
    lk::Image img;
    img.width = img.height = 4;
    // 4 x 4 pixels of four bytes each make 64; all at 255 is opaque white.
    img.rgba.assign(64, 255);
    const lk::Picture pic = lk::make_picture("bench", img);
    // Groups form a 10 by 10 grid: group 37 stands at (7, 3). All sprites share the one picture
    // made above.
    for (int g = 0; g < 100; ++g) {
        lk::Node& group = lk::Node::create("group" + std::to_string(g), &world.root());
        group.set_local_position({static_cast<float>(g % 10), static_cast<float>(g / 10), 0});
        for (int i = 0; i < 100; ++i) {
            lk::Node& n = lk::Node::create("s" + std::to_string(i), &group);
            // Depth cycles through 0 to 2 and sorting order through 0 to 6, so neighbours differ
            // in both: sprite 10 has depth 1 and order 3.
            n.set_local_position({i * 0.01f, 0, static_cast<float>(i % 3)});
            n.set_local_rotation({0, 0, static_cast<float>(i)});
            auto& s = n.add<lk::Sprite>();
            s.set_picture(pic);
            s.set_sorting_order(i % 7);
        }
    }
}

void BM_BuildDrawListOf10000Sprites(benchmark::State& state) {
    lk::World world;
    lk::install_draw_model(world);
    build(world);
    // Stepped once outside the timed loop, so the first frame's work on the new scene is not
    // measured.
    world.step(1.0f / 60);
    lk::DrawModel& model = *lk::draw_model(world);
    for (auto _ : state) {
        // Called directly, so each pass pays for a rebuild though the scene stays the same.
        model.rebuild();
        benchmark::DoNotOptimize(model.draw_list().items.data());
    }
    // 100 groups of 100 sprites; keep in line with build.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BuildDrawListOf10000Sprites)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrameOf10000Sprites(benchmark::State& state) {
    lk::World world;
    lk::install_draw_model(world);
    build(world);
    world.step(1.0f / 60);
    lk::DrawModel& model = *lk::draw_model(world);
    for (auto _ : state) {
        // The loop neither steps the world nor touches a node, so each pass meets the same scene.
        model.end_of_frame();
        benchmark::DoNotOptimize(model.frame_changed());
    }
}
BENCHMARK(BM_UnchangedFrameOf10000Sprites);

}  // namespace
