// What recording a run costs: a frame of the demo's first wall, played with
// a tap now and then, with and without a record being written (to a file in
// the temporary folder, flushed line by line as a real run's is). The
// record's size is reported as bytes a minute of play at 60 frames a second.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_registry.h"
#include "app/replay/run_record.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/scene/scene_loader.h"

namespace {

void BM_DemoFrame(benchmark::State& state) {
    const bool recorded = state.range(0) != 0;
    register_all_components(lk::component_registry());
    const std::string data = (std::filesystem::temp_directory_path() / "lk-bench-record").string();
    const std::string file = data + ".record";
    std::filesystem::remove_all(data);
    lk::HeadlessOptions o;
    o.seed = 1;
    o.data_dir = data;
    lk::HeadlessRunner runner(o);
    runner.load_folder(LATCHKEY_SOURCE_DIR "/scenes/demo");
    RunRecorder recorder;
    if (recorded) {
        open_record(recorder, file, RecordedRun{"scenes/demo", "desktop", "headless", 1}, nullptr);
        recorder.start(runner.world());
    }
    lk::ScriptedPointer pointer(runner);
    pointer.tap("Title/Play_Page/Play");
    runner.frames(120);
    long frames = 0;
    for (auto _ : state) {
        // A player's tap about every two seconds, on the wall's middle.
        if (++frames % 120 == 0) pointer.tap(lk::Vec2{640, 400});
        else runner.frames(1);
    }
    if (recorded) {
        recorder.end();
        const double minutes = static_cast<double>(runner.world().frame()) / 3600.0;
        state.counters["record_bytes_a_minute"] =
            static_cast<double>(std::filesystem::file_size(file)) / (minutes > 0 ? minutes : 1);
    }
    std::filesystem::remove(file);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_DemoFrame)->Arg(0)->Arg(1)->ArgName("recorded");

}  // namespace
