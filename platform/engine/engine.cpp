#include "platform/engine/engine.h"

#include "platform/draw/animation.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/particles.h"
#include "platform/input/input.h"
#include "platform/input/screen_ui.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"

namespace lk {

void install_engine(World& world) {
    (void)world;
    install_tweens(world);
    install_input(world);
    // Animations before particles, so an animated emitter emits where it is this frame.
    install_animation(world);
    install_particles(world);
    // Before the draw model, which takes the controls' quads of this frame.
    install_screen_ui(world);
    // Last: the draw list sees everything the frame changed.
    install_draw_model(world);
}

}  // namespace lk
