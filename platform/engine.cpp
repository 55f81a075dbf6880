#include "platform/engine.h"

#include "platform/animation.h"
#include "platform/draw_model.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

void install_engine(World& world) {
    (void)world;
    install_tweens(world);
    install_input(world);
    // Animations before particles, so an animated emitter emits where it is this frame.
    install_animation(world);
    install_particles(world);
    // Last: the draw list sees everything the frame changed.
    install_draw_model(world);
}

}  // namespace lk
