/*
 * Adds the engine's own component classes to the registry it is handed, one add call for each
 * class, so a caller needs to know just this one function.
 */
#include "platform/engine/builtin_components.h"

#include "platform/draw/animation.h"
#include "platform/draw/camera.h"
#include "platform/draw/canvas_scaler.h"
#include "platform/draw/particles.h"
#include "platform/draw/sprite.h"
#include "platform/draw/text.h"
#include "platform/input/button.h"
#include "platform/input/collider.h"
#include "platform/input/scroll_view.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/dialog_style.h"

namespace lk {

void register_platform_components(ComponentRegistry& registry) {
    (void)registry;
    // A further engine component needs its header among the includes and an add line here.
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
    registry.add<ScrollView>();
    registry.add<DialogStyle>();
}

}  // namespace lk
