// latchkey schema: a JSON Schema of the scene format, generated from the
// component registry (every component type and field with its kind, its
// default and its meaning; the node structure), for editors.
#pragma once

#include <string>
#include <vector>

namespace lk {
class ComponentRegistry;
}

// The schema as JSON text.
std::string scene_schema(const lk::ComponentRegistry& registry);

// args[0] is "schema". Writes the schema to standard output; exit 0.
int run_schema_command(const std::vector<std::string>& args, const std::string& default_scene_dir);
