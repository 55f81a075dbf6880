#include "platform/engine.h"

#include "platform/world.h"

namespace lk {

void install_engine(World& world) {
    (void)world;
}

}  // namespace lk
