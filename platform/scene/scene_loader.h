// Scene files: a JSON node tree with components and their authored values.
//
//   { "nodes": { "name": "Canvas", "scale": [0.01, 0.01, 1],
//                "components": [ { "type": "Global", "testing": false } ],
//                "children": [ { "name": "Bg1", "active": false, ... } ] } }
//
// Node members: name (required), tag, active, position, scale, rotation
// ([x, y, z] degrees, or one number for z), components, children. Node
// references are paths: "/a/b" from the scene root, "a/b" or "../a" from the
// component's own node, "." for the node itself. Every error is a SceneError
// naming the place ("/nodes/Canvas/Bg3/components/Zoom_Touch/end: ...").
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/assets.h"
#include "platform/scene/fields.h"
#include "platform/scene/node.h"

namespace lk {

class World;

class ComponentRegistry {
public:
    template <class T>
    void add() {
        const ComponentClass& c = class_of<T>();
        classes_[c.name] = &c;
    }
    const ComponentClass* find(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, const ComponentClass*> classes_;
};

// The registry the program and tests load scenes with; every module adds its
// component classes to it through its register function.
ComponentRegistry& component_registry();

// The scene file format this program reads (the file's "format" member).
constexpr int kSceneFormat = 1;
// Nodes nest at most this deep: far beyond any room, and the tree is walked
// recursively.
constexpr int kMaxNodeDepth = 48;

// Builds the node tree of a scene (nothing runs yet). Throws SceneError.
std::shared_ptr<Node> build_scene(const std::string& json_text, const ComponentRegistry& registry, AssetStore& assets);
// The same for a scene check: every error goes to `errors` and loading goes
// on past it (a field in error keeps its default, an unknown component is
// left out), so that one pass finds them all. Null only when the text is no
// scene at all (not JSON, no "nodes"); that error is in `errors` too.
std::shared_ptr<Node> build_scene_collecting(const std::string& json_text, const ComponentRegistry& registry,
                                             AssetStore& assets, std::vector<SceneError>& errors);

// Loads `folder`/scene.json into `world` and activates it. Throws SceneError.
void load_scene_folder(World& world, const std::string& folder, const ComponentRegistry& registry);
// Loads scene text (assets resolve in `asset_folder`) into `world`.
void load_scene_text(World& world, const std::string& json_text, const ComponentRegistry& registry,
                     const std::string& asset_folder = ".");

}  // namespace lk
