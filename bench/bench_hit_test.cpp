// Pointer hit tests and input frames among 1,000 box colliders.
#include <benchmark/benchmark.h>
#include <string>

#include "platform/engine/engine.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/scene/component.h"
#include "platform/scene/world.h"

namespace {

struct Listener : lk::Component, lk::PointerHandler, lk::TriggerHandler {
    LK_COMPONENT(Listener)
public:
    int calls = 0;
    void on_pointer_drag() override { ++calls; }
    void on_trigger_enter(lk::BoxCollider2D&) override { ++calls; }
};

// A canvas (scale 0.01) holding 1,000 slightly overlapping 60-pixel buttons in
// 50 columns x 20 rows, some rotated, two levels deep.
void build(lk::World& world) {
    lk::Node& canvas = lk::Node::create("Canvas", &world.root());
    canvas.set_local_scale({0.01f, 0.01f, 1});
    for (int row = 0; row < 20; ++row) {
        lk::Node& line = lk::Node::create("row" + std::to_string(row), &canvas);
        line.set_local_position({-640, -360 + 36.0f * static_cast<float>(row), 0});
        for (int col = 0; col < 50; ++col) {
            lk::Node& n = lk::Node::create("b" + std::to_string(col), &line);
            n.set_local_position({25.6f * static_cast<float>(col), 0, static_cast<float>(col % 3)});
            if (col % 4 == 0) n.set_local_rotation({0, 0, 30});
            auto& box = n.add<lk::BoxCollider2D>();
            box.size = {60, 60};
            box.is_trigger = (col % 2) == 0;
        }
    }
}

void BM_HitTestAmong1000Colliders(benchmark::State& state) {
    lk::World world;
    install_engine(world);
    build(world);
    lk::Input& in = *lk::input_service(world);
    int i = 0;
    for (auto _ : state) {
        const lk::Vec2 p{-6.4f + 0.0127f * static_cast<float>(i % 1000), -3.6f + 0.0072f * static_cast<float>(i % 997)};
        benchmark::DoNotOptimize(in.hit_test(p));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HitTestAmong1000Colliders);

// One input phase while the pointer is held on a collider that listens to
// triggers (a dragged inventory item): hover, drag and contacts against all.
void BM_InputFrameWith1000Colliders(benchmark::State& state) {
    lk::World world;
    install_engine(world);
    build(world);
    const bool listening = state.range(0) != 0;
    lk::Node* item = world.root().find("Canvas/row10/b25");
    item->add<Listener>();
    if (!listening) item->components().back()->destroy();
    world.step(1.0f / 60);
    lk::Input& in = *lk::input_service(world);
    in.push_pointer_down(in.world_to_screen(item->get<lk::BoxCollider2D>()->world_center()));
    in.run_frame();
    for (auto _ : state) in.run_frame();
    state.SetLabel(listening ? "one trigger listener" : "no trigger listener");
}
BENCHMARK(BM_InputFrameWith1000Colliders)->Arg(0)->Arg(1);

}  // namespace
