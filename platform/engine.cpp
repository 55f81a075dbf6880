#include "platform/engine.h"

#include "platform/animation.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/world.h"

namespace lk {

void install_engine(World& world) {
    (void)world;
    install_input(world);
    // Animations before particles, so an animated emitter emits where it is this frame.
    install_animation(world);
    install_particles(world);
}

}  // namespace lk
