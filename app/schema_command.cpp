/*
 * Builds a JSON Schema for scene files out of the component registry and prints it.
 * run_schema_command registers the components, then scene_schema turns each into a definition
 * through component_schema, which maps the text of a field's kind with kind_schema and reads
 * defaults off a freshly made component. The node definition refers to itself for children and to
 * the component definition, which picks one of the registered types. Nothing is kept between calls
 * except what is in the registry.
 */
#include "app/schema_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/game_registry.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/scene_loader.h"

namespace {

using nlohmann::json;

// Both bounds are inclusive: number_list(2, 3) takes [1, 2] and [1, 2, 3] but not [1].
json number_list(std::size_t least, std::size_t most) {
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", least}, {"maxItems", most}};
}

// A field's kind as the loader reads it ("list of int", "one of 'a' 'b'",
// "reference to Sprite"); a kind this does not know takes any value.
json kind_schema(const std::string& kind) {
    if (kind == "int") return {{"type", "integer"}};
    if (kind == "float") return {{"type", "number"}};
    if (kind == "bool") return {{"type", "boolean"}};
    if (kind == "text") return {{"type", "string"}};
    if (kind == "picture" || kind == "font" || kind == "sound") return {{"type", "string"}};
    // References and node paths may be null as well as a path.
    if (kind == "node path" || kind.rfind("reference to ", 0) == 0) return {{"type", {"string", "null"}}};
    if (kind == "2D vector") return number_list(2, 2);
    if (kind == "3D vector") return number_list(2, 3);
    if (kind == "colour") return {{"anyOf", {{{"type", "string"}}, number_list(3, 4)}}};
    if (kind.rfind("one of ", 0) == 0) {
        json names = json::array();
        // Each pass reads one quoted name, then moves to its closing quote so that the next search
        // starts past it. In "one of 'a' 'b'" the quotes stand at 7, 9, 11 and 13: the first pass
        // takes a and stops at 9, the second finds 11 and takes b. A quote with no partner ends
        // the list.
        for (std::size_t at = kind.find('\''); at != std::string::npos; at = kind.find('\'', at + 1)) {
            const std::size_t end = kind.find('\'', at + 1);
            if (end == std::string::npos) break;
            names.push_back(kind.substr(at + 1, end - at - 1));
            at = end;
        }
        return {{"type", "string"}, {"enum", names}};
    }
    if (kind.rfind("list of ", 0) == 0) {
        // Drops the 8 characters of "list of " and describes the rest as a kind of its own, so
        // "list of int" gives an array of integers and nested lists recurse. Records and method
        // calls are accepted as objects without a look at their members.
        const std::string element = kind.substr(8);
        const bool record = element.rfind("record", 0) == 0 || element.rfind("method call", 0) == 0;
        return {{"type", "array"}, {"items", record ? json{{"type", "object"}} : kind_schema(element)}};
    }
    if (kind.rfind("record", 0) == 0) return {{"type", "object"}};
    return json::object();
}

// A field's default as a scene writes it, when it reads as JSON.
void add_default(json& field, const std::string& shown) {
    if (shown.empty() || shown == "none") return;
    // The last argument turns exceptions off: text that is not JSON comes back discarded and the
    // field simply gets no default. "0.5" becomes the number 0.5, while a bare word is left out.
    const json value = json::parse(shown, nullptr, false);
    if (!value.is_discarded()) field["default"] = value;
}

json component_schema(const std::string& name, const lk::ComponentClass& c) {
    json properties = {{"type", {{"const", name}}},
                       {"enabled", {{"type", "boolean"}, {"default", true}}},
                       {"comment", {{"description", "anything, ignored"}}}};
    // A new component is made just to read its fields' defaults. fresh has to live as long as obj,
    // which is the object that show reads from; a class with no create function gets a schema
    // without defaults.
    const std::shared_ptr<lk::Component> fresh = c.create ? c.create() : nullptr;
    const void* obj = fresh ? c.object_of(*fresh) : nullptr;
    json required = {"type"};
    for (const lk::FieldInfo& f : c.fields) {
        json field = kind_schema(f.type_text);
        field["description"] = f.meaning.empty() ? f.type_text : f.type_text + ": " + f.meaning;
        if (obj && f.show) add_default(field, f.show(obj));
        if (f.required) required.push_back(f.name);
        // Fields go in after the shared entries, so one named "enabled" or "comment" would replace
        // the shared description.
        properties[f.name] = field;
    }
    // Unlisted properties are refused, which lets an editor flag a misspelt field; it is also why
    // "enabled" and "comment" have to be listed above.
    return {{"type", "object"}, {"properties", properties}, {"required", required}, {"additionalProperties", false}};
}

}  // namespace

std::string scene_schema(const lk::ComponentRegistry& registry) {
    json components = json::array();
    json defs = json::object();
    for (const std::string& name : registry.names()) {
        // The names come from the registry itself, so find is dereferenced without a check. The
        // prefix keeps a component called "node" apart from the node definition below.
        defs["component_" + name] = component_schema(name, *registry.find(name));
        components.push_back({{"$ref", "#/$defs/component_" + name}});
    }
    // Each alternative fixes "type" to its own name, so at most one of them can match a given
    // component.
    defs["component"] = {{"type", "object"},
                         {"required", {"type"}},
                         {"properties", {{"type", {{"type", "string"}}}}},
                         {"oneOf", components}};
    defs["node"] = {{"type", "object"},
                    {"required", {"name"}},
                    {"additionalProperties", false},
                    {"properties",
                     {{"name", {{"type", "string"}}},
                      {"tag", {{"type", "string"}, {"default", ""}}},
                      {"active", {{"type", "boolean"}, {"default", true}, {"description", "the node's own flag"}}},
                      {"position", number_list(2, 3)},
                      {"scale", number_list(2, 3)},
                      {"rotation", {{"anyOf", {{{"type", "number"}}, number_list(3, 3)}}, {"description", "degrees"}}},
                      {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
                      {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/node"}}}}},
                      {"comment", {{"description", "anything, ignored"}}}}}};
    // "nodes" holds a single root node, not an array; the other nodes hang below it as children.
    const json schema = {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                         {"title", "Latchkey scene"},
                         {"description", "scene.json: a tree of nodes carrying components (docs/scene-format.md)"},
                         {"type", "object"},
                         {"required", {"nodes"}},
                         {"properties",
                          {{"format", {{"const", 1}}},
                           {"nodes", {{"$ref", "#/$defs/node"}}},
                           {"comment", {{"description", "anything, ignored"}}}}},
                         {"additionalProperties", false},
                         {"$defs", defs}};
    // dump throws on text that is not valid UTF-8, so component names, field names and meanings
    // must be. Keys come out sorted, which keeps the output steady between runs.
    return schema.dump(2) + "\n";
}

int run_schema_command(const std::vector<std::string>& args, const std::string& /*default_scene_dir*/) {
    if (args.size() != 1) {
        std::fprintf(stderr, "latchkey: schema takes no arguments\n");
        return 2;
    }
    // The schema describes what the registry holds at the moment of the call, so registration
    // comes first.
    register_all_components(lk::component_registry());
    std::printf("%s", scene_schema(lk::component_registry()).c_str());
    return 0;
}
