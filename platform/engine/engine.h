// Installs the engine's per-frame parts (input, tweens, animation, particles,
// the draw list) into a world. Every backend calls this once per world.
#pragma once

namespace lk {
class World;
void install_engine(World& world);
}  // namespace lk
