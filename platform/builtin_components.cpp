#include "platform/builtin_components.h"

#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/scene_loader.h"

namespace lk {

void register_platform_components(ComponentRegistry& registry) {
    (void)registry;
    registry.add<BoxCollider2D>();
    registry.add<Camera>();
    registry.add<ParticleEmitter>();
    registry.add<Animation>();
}

}  // namespace lk
