#pragma once

namespace lk {
class ComponentRegistry;
}

// The completion screens (cross-promotion joins them later).
void register_promo_components(lk::ComponentRegistry& registry);
