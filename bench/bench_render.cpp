// The GLES2 renderer drawing a room-sized scene through SDL's offscreen
// driver (EGL; on machines without a GPU, Mesa's llvmpipe rasterises on the
// CPU, so these times include the rasterising). glFinish ends each frame so
// the GPU's work is counted, not just the submission.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_device_services.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/image_write.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/engine/builtin_components.h"
#include "platform/render/gles2_renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/screenshots.h"

namespace {

struct Gl {
    std::unique_ptr<lk::SdlWindow> window;
    lk::Gles2Renderer renderer;
    std::string error;
    Gl() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        lk::SdlWindowOptions o;
        o.hidden = true;
        o.vsync = false;
        window = lk::SdlWindow::open(o, &error);
        if (window && !renderer.init(&error)) window.reset();
    }
};

Gl& gl() {
    static Gl g;
    return g;
}

lk::Picture make_pic(const std::string& name, int w, int h, std::uint8_t seed) {
    lk::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = static_cast<std::uint8_t>(i * 7 + seed);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return lk::make_picture(name, std::move(img));
}

// A room as a game shows one: a full-screen backdrop, 40 props and items of
// three pictures, a masked inventory strip of 8 items, and 6 text labels.
struct Room {
    lk::HeadlessRunner runner;
    Room() {
        lk::register_platform_components(lk::component_registry());
        std::string json = R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1], "children": [
          {"name": "bg", "components": [{"type": "Sprite", "size": [1280, 720]}]},
          {"name": "strip", "position": [0, -300, 0], "components": [{"type": "SpriteMask", "size": [900, 110]}]}]}})";
        runner.load_text(json);
        lk::Node& canvas = runner.world().root();
        const lk::Picture bg = make_pic("bg", 1280, 720, 1);
        const lk::Picture props[3] = {make_pic("a", 96, 96, 2), make_pic("b", 128, 80, 3), make_pic("c", 64, 140, 4)};
        canvas.find("bg")->get<lk::Sprite>()->set_picture(bg);
        for (int i = 0; i < 40; ++i) {
            lk::Node& n = lk::Node::create("prop" + std::to_string(i), &canvas);
            n.set_local_position({-560.0f + (i % 10) * 120.0f, -200.0f + (i / 10) * 130.0f, 0});
            n.set_local_scale({100, 100, 1});
            lk::Sprite& s = n.add<lk::Sprite>();
            s.set_picture(props[i % 3]);
            s.set_sorting_order(1 + i % 4);
        }
        for (int i = 0; i < 8; ++i) {
            lk::Node& n = lk::Node::create("slot" + std::to_string(i), &canvas);
            n.set_local_position({-420.0f + i * 121.0f, -300, 0});
            n.set_local_scale({100, 100, 1});
            lk::Sprite& s = n.add<lk::Sprite>();
            s.set_picture(props[i % 3]);
            s.set_sorting_order(10);
            s.set_mask_interaction(lk::MaskInteraction::visible_inside);
        }
        for (int i = 0; i < 6; ++i) {
            lk::Node& n = lk::Node::create("label" + std::to_string(i), &canvas);
            n.set_local_position({-600, 330.0f - i * 40.0f, 0});
            lk::TextLabel& t = n.add<lk::TextLabel>();
            t.set_text("Hint " + std::to_string(i) + ": the key is under the left lamp");
            t.set_font_size(28);
            t.set_sorting_order(20);
        }
        lk::draw_model(runner.world())->set_screen_size({1280, 720});
        runner.frames(1);
    }
    const lk::DrawList& list() { return lk::draw_model(runner.world())->draw_list(); }
};

void BM_RenderRoomFrame(benchmark::State& state) {
    Gl& g = gl();
    if (!g.window) {
        state.SkipWithError(("no GL ES 2 context: " + g.error).c_str());
        return;
    }
    Room room;
    for (auto _ : state) {
        g.renderer.draw(room.list(), 1280, 720);
        glFinish();
    }
    state.counters["quads"] = g.renderer.stats().quads;
    state.counters["draw_calls"] = g.renderer.stats().draw_calls;
}
BENCHMARK(BM_RenderRoomFrame)->Unit(benchmark::kMillisecond);

// A capture: the frame drawn offscreen and read back to memory.
void BM_RenderRoomCapture(benchmark::State& state) {
    Gl& g = gl();
    if (!g.window) {
        state.SkipWithError(("no GL ES 2 context: " + g.error).c_str());
        return;
    }
    Room room;
    for (auto _ : state) benchmark::DoNotOptimize(g.renderer.render_to_image(room.list(), 1280, 720));
}
BENCHMARK(BM_RenderRoomCapture)->Unit(benchmark::kMillisecond);

// The CPU side of many small quads of one picture (batching and upload), at
// a tiny target so rasterising does not dominate.
void BM_RenderSmallQuads(benchmark::State& state) {
    Gl& g = gl();
    if (!g.window) {
        state.SkipWithError(("no GL ES 2 context: " + g.error).c_str());
        return;
    }
    const lk::Picture pic = make_pic("q", 8, 8, 5);
    lk::DrawList list;
    for (int i = 0; i < state.range(0); ++i) {
        lk::DrawItem d;
        d.picture = pic;
        const float x = static_cast<float>(i % 100) * 0.1f - 5, y = static_cast<float>(i / 100 % 60) * 0.1f - 3;
        d.corners[0] = {x, y};
        d.corners[1] = {x + 0.05f, y};
        d.corners[2] = {x + 0.05f, y + 0.05f};
        d.corners[3] = {x, y + 0.05f};
        list.items.push_back(d);
    }
    for (auto _ : state) {
        g.renderer.draw(list, 64, 36);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RenderSmallQuads)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A room of many sprites with distinct pictures from the scene folder (small
// files, as a scene's props and items are), drawn at 1280 x 720: with the
// pictures on shared atlas pages (arg 2 = 1) and with a texture each (0).
// Sprite i shows picture i % pictures; 24-pixel sprites tile the screen
// row by row and wrap, so the frame's fill stays a few screens' worth.
// CPU time of every thread of the process (the software rasteriser's
// too), in ms: a figure that holds when other work shares the machine.
double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Pictures of noise, opaque to their edges; `cut_out`: each a disc on a
// transparent ground, as a prop or an item is drawn.
struct PictureFolder {
    std::filesystem::path dir;
    std::unique_ptr<lk::AssetStore> store;
    std::vector<lk::Picture> pictures;
    explicit PictureFolder(int count, bool cut_out = false) {
        dir = std::filesystem::temp_directory_path() / ("lk_bench_atlas_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<lk::AssetStore>(dir.string());
        std::string why;
        for (int i = 0; i < count; ++i) {
            const std::string name = "p" + std::to_string(i) + ".png";
            lk::Picture made = make_pic(name, 24, 24, static_cast<std::uint8_t>(i));
            lk::Image img = *made->image;
            for (int y = 0; cut_out && y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                    if ((x - 11.5f) * (x - 11.5f) + (y - 11.5f) * (y - 11.5f) > 11.5f * 11.5f)
                        img.rgba[(static_cast<std::size_t>(y) * 24 + x) * 4 + 3] = 0;
            lk::write_png((dir / name).string(), img, &why);
            pictures.push_back(store->picture(name, &why));
        }
    }
    ~PictureFolder() { std::filesystem::remove_all(dir); }
};

void render_distinct(benchmark::State& state, bool cut_out) {
    Gl& g = gl();
    if (!g.window) {
        state.SkipWithError(("no GL ES 2 context: " + g.error).c_str());
        return;
    }
    const int sprites = static_cast<int>(state.range(0)), count = static_cast<int>(state.range(1));
    PictureFolder folder(count, cut_out);
    lk::DrawList list;
    list.view.half_height = 3.6f;
    list.view.aspect = 16.0f / 9.0f;
    const float side = 0.24f;  // 24 px at 100 px per unit
    for (int i = 0; i < sprites; ++i) {
        lk::DrawItem d;
        d.picture = folder.pictures[static_cast<std::size_t>(i % count)];
        const int cell = i % (53 * 30);
        const float x = -6.4f + static_cast<float>(cell % 53) * side + static_cast<float>(i / (53 * 30)) * 0.03f;
        const float y = 3.6f - side - static_cast<float>(cell / 53) * side;
        d.corners[0] = {x, y};
        d.corners[1] = {x + side, y};
        d.corners[2] = {x + side, y + side};
        d.corners[3] = {x, y + side};
        list.items.push_back(d);
    }
    lk::Gles2Renderer renderer;
    std::string error;
    if (!renderer.init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer.set_atlas_enabled(state.range(2) != 0);
    renderer.draw(list, 1280, 720);  // the uploads
    glFinish();
    const double cpu0 = process_cpu_ms();
    for (auto _ : state) {
        renderer.draw(list, 1280, 720);
        glFinish();
    }
    state.counters["all_threads_cpu_ms"] = (process_cpu_ms() - cpu0) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["pages"] = renderer.atlas_page_count();
    state.counters["opaque_quads"] = renderer.stats().opaque_quads;
}

void BM_RenderDistinctPictures(benchmark::State& state) { render_distinct(state, false); }
BENCHMARK(BM_RenderDistinctPictures)
    ->ArgNames({"sprites", "pictures", "atlas"})
    ->Args({1000, 1000, 1})
    ->Args({1000, 1000, 0})
    ->Args({10000, 1000, 1})
    ->Args({10000, 1000, 0})
    ->Args({10000, 10000, 1})
    ->Args({10000, 10000, 0})
    ->Unit(benchmark::kMillisecond);

// The same rooms of cut-out pictures: every sprite needs blending, none
// hides what lies under it.
void BM_RenderDistinctCutOuts(benchmark::State& state) { render_distinct(state, true); }
BENCHMARK(BM_RenderDistinctCutOuts)
    ->ArgNames({"sprites", "pictures", "atlas"})
    ->Args({1000, 1000, 1})
    ->Args({10000, 1000, 1})
    ->Args({10000, 10000, 1})
    ->Unit(benchmark::kMillisecond);

// The room's frame (the draw list made and drawn) while the room asks for a
// screenshot every frame, as a room background does, against the same
// frames without the request: unchanged (arg 0 = 0) and with a prop moving
// every frame (1). The capture reads back from GL at 1280 x 720; the
// counter says how many readbacks each frame cost.
void BM_RoomFrameCapture(benchmark::State& state) {
    Gl& g = gl();
    if (!g.window) {
        state.SkipWithError(("no GL ES 2 context: " + g.error).c_str());
        return;
    }
    const bool moving = state.range(0) != 0, requested = state.range(1) != 0;
    Room room;
    auto& services = lk::install_headless_device_services(room.runner.world());
    std::size_t readbacks = 0;
    services.screenshots->set_renderer([&](int w, int h) {
        ++readbacks;
        return g.renderer.render_to_image(room.list(), w, h);
    });
    services.screenshots->set_resolutions({{1280, 720, true}});
    lk::Node* prop = room.runner.find("prop0");
    float x = 0;
    room.runner.frames(2);
    readbacks = 0;
    for (auto _ : state) {
        if (moving) prop->set_local_position({x = x > 100 ? 0 : x + 1, 0, 0});
        if (requested) services.screenshots->capture();
        room.runner.frames(1);
        g.renderer.draw(room.list(), 1280, 720);
        glFinish();
    }
    state.counters["readbacks_per_frame"] = static_cast<double>(readbacks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RoomFrameCapture)
    ->ArgNames({"moving", "capture"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
