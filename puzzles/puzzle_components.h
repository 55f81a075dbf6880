#pragma once

namespace lk {
class ComponentRegistry;
}

// The puzzle kinds and the in-game menu.
void register_puzzle_components(lk::ComponentRegistry& registry);
