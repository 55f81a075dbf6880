#pragma once

namespace lk {
class ComponentRegistry;
}

// Cross-promotion (own ads, banner slots, the more-games popup) and the completion screens.
void register_promo_components(lk::ComponentRegistry& registry);
