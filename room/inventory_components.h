#pragma once

namespace lk {
class ComponentRegistry;
}

// The inventory bar, collectibles, inventory items, drop targets and doors.
void register_inventory_components(lk::ComponentRegistry& registry);
