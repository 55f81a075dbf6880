// The scene loader on any text read as the demo's scene.json: its pictures,
// sounds and fonts are found in the demo's folder (nothing is written there).
#include <memory>

#include "app/game_registry.h"
#include "platform/scene/scene_loader.h"
#include "tests/fuzz/fuzz_support.h"

#ifndef LATCHKEY_SOURCE_DIR
#define LATCHKEY_SOURCE_DIR "."
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lk::ComponentRegistry* registry = [] {
        auto* r = new lk::ComponentRegistry;
        register_all_components(*r);
        return r;
    }();
    fuzz::quiet_log();
    lk::AssetStore assets(LATCHKEY_SOURCE_DIR "/scenes/demo");
    try {
        lk::build_scene(fuzz::text_of(data, size), *registry, assets);
    } catch (const lk::SceneError&) {}
    return 0;
}
