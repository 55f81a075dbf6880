#include "platform/builtin_components.h"

#include "platform/scene_loader.h"

namespace lk {

void register_platform_components(ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace lk
