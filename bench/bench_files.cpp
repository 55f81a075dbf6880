// Cost of an atomic save-sized write (temp file, flush to disk, rename) and
// of reading it back; saves happen on the game thread on most taps.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/base/files.h"

namespace {

struct TempFolder {
    TempFolder() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("lk-bench-files-" + std::to_string(rd()));
        folder = std::make_unique<lk::DataFolder>(path.string());
        folder->prepare();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
    std::unique_ptr<lk::DataFolder> folder;
};

// Six tables of 105 flags, a short list and a flag, with field names: about
// the size of a save record.
const std::string kSave(900, 's');

void BM_AtomicWriteSave(benchmark::State& state) {
    TempFolder t;
    for (auto _ : state) {
        const lk::FileStatus st = t.folder->atomic_write("save.txt", kSave);
        if (!st.ok()) state.SkipWithError(st.error.c_str());
    }
}
BENCHMARK(BM_AtomicWriteSave)->Unit(benchmark::kMicrosecond);

void BM_ReadSave(benchmark::State& state) {
    TempFolder t;
    t.folder->atomic_write("save.txt", kSave);
    for (auto _ : state) benchmark::DoNotOptimize(t.folder->read("save.txt", lk::kSaveFile));
}
BENCHMARK(BM_ReadSave)->Unit(benchmark::kMicrosecond);

}  // namespace
