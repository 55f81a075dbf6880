// The ad manager's component types (EMP_Script, Banner_Script), and the
// browser build's web portal that every Global makes.
#pragma once

namespace lk {
class ComponentRegistry;
}

void register_ad_manager_components(lk::ComponentRegistry& registry);
