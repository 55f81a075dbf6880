/*
 * Adds the built-in component types to the registry it is given, one call per type, and keeps no
 * state of its own; a new built-in type needs its header included and its own add line here.
 */
#include "platform/builtin_components.h"

#include "platform/button.h"

#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/canvas_scaler.h"
#include "platform/collider.h"
#include "platform/particles.h"
#include "platform/scene_loader.h"
#include "platform/sprite.h"
#include "platform/text.h"

namespace lk {

void register_platform_components(ComponentRegistry& registry) {
    (void)registry;
    registry.add<BoxCollider2D>();
    registry.add<Camera>();
    registry.add<ParticleEmitter>();
    registry.add<Animation>();
    registry.add<Sprite>();
    registry.add<FillImage>();
    registry.add<SpriteMask>();
    registry.add<TextLabel>();
    registry.add<CanvasScaler>();
    registry.add<Button>();
}

}  // namespace lk
