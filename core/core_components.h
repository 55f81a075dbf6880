/*
 * Declares the call that registers the core components, needing only the registry's name.
 */
#pragma once

namespace lk {
class ComponentRegistry;
}

void register_core_components(lk::ComponentRegistry& registry);
