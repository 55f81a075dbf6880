// The engine's own component classes (sprites, colliders, texts, ...).
#pragma once

namespace lk {
class ComponentRegistry;
void register_platform_components(ComponentRegistry& registry);
}  // namespace lk
