#pragma once

namespace lk {
class ComponentRegistry;
}

// The puzzle kinds.
void register_puzzle_components(lk::ComponentRegistry& registry);
