// The scene loader on any text, with no files beside it: an error with a path, or a tree.
#include <memory>

#include "app/game_registry.h"
#include "platform/scene/scene_loader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lk::ComponentRegistry* registry = [] {
        auto* r = new lk::ComponentRegistry;
        register_all_components(*r);
        return r;
    }();
    fuzz::quiet_log();
    lk::AssetStore assets("/nonexistent-latchkey-fuzz");
    try {
        lk::build_scene(fuzz::text_of(data, size), *registry, assets);
    } catch (const lk::SceneError&) {}
    return 0;
}
