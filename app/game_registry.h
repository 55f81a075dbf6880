// Every component class the program knows: the engine's and the game's.
#pragma once

namespace lk {
class ComponentRegistry;
}

void register_all_components(lk::ComponentRegistry& registry);
