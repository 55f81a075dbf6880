#include "app/check_command.h"

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "app/cli.h"
#include "app/game_registry.h"
#include "app/solve/game_sounds.h"
#include "app/solve/room_rules.h"
#include "core/audio_manager.h"
#include "core/custom_script.h"
#include "core/global.h"
#include "platform/base/files.h"
#include "platform/draw/animation.h"
#include "platform/draw/text.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_loader.h"
#include "room/zoom_touch.h"

namespace {

// Every node's path in the scene file: "/nodes", then each node's name,
// with its index where an earlier sibling shares it (as the loader names it
// in errors). One pass over the tree, each node's path built on its parent's.
std::unordered_map<const lk::Node*, std::string> node_paths(const lk::Node& root) {
    std::unordered_map<const lk::Node*, std::string> paths;
    paths[&root] = "/nodes/" + root.name();
    std::vector<const lk::Node*> todo{&root};
    while (!todo.empty()) {
        const lk::Node* n = todo.back();
        todo.pop_back();
        const std::string& base = paths[n];
        std::unordered_set<std::string_view> names;
        for (std::size_t i = 0; i < n->child_count(); ++i) {
            const lk::Node* c = n->child(i);
            const bool shared = !names.insert(c->name()).second;
            paths[c] = base + "/" + c->name() + (shared ? "[" + std::to_string(i) + "]" : "");
            todo.push_back(c);
        }
    }
    return paths;
}

// The component's step: its type, with its index among the node's
// components of that type when it is not the first.
std::string component_step(const lk::Node& n, const lk::Component& c) {
    int nth = 0;
    for (const auto& other : n.components()) {
        if (other.get() == &c) break;
        if (other->type_name() == c.type_name()) ++nth;
    }
    return nth == 0 ? c.type_name() : c.type_name() + "[" + std::to_string(nth) + "]";
}

// The checks every field table allows: required fields left unset, texts
// that break their rule.
void check_fields(const lk::Component& c, lk::SceneFindings& out) {
    const lk::ComponentClass& cls = c.component_class();
    const void* obj = cls.object_of(const_cast<lk::Component&>(c));
    for (const lk::FieldInfo& f : cls.fields) {
        if (f.required && f.is_set && !f.is_set(obj))
            out.error(f.name, "required but not set: " + c.type_name() + " cannot work without it" +
                                  (f.meaning.empty() ? "" : " (" + f.meaning + ")"));
        if (f.check)
            if (std::string why = f.check(obj); !why.empty()) out.warning(f.name, why);
    }
}

// The final hotspot's view closes and about three seconds pass before the
// completion badge: without the art set's opening effect and without an
// animation on the hotspot's panel, nothing moves on screen meanwhile.
void check_final_sequence(const lk::Node& root, const std::unordered_map<const lk::Node*, std::string>& paths,
                          std::vector<CheckFinding>& warnings) {
    const Global* global = root.get<Global>();
    const Custom_Script* art = global ? global->Custom_Script.get() : nullptr;
    if (art && art->open_eff.get()) return;
    std::vector<Zoom_Touch*> hotspots;
    root.get_all_in_children(hotspots, true);
    for (const Zoom_Touch* h : hotspots) {
        if (h->char_scale == 0) continue;
        const lk::Node* panel = h->node().find_child("panel");
        if (panel && panel->get<lk::Animation>()) continue;
        warnings.push_back({false, paths.at(&h->node()) + "/components/" + component_step(h->node(), *h),
                            "the final hotspot's opening shows nothing for 3 s before the completion: give the art "
                            "set an open_eff or the hotspot's \"panel\" an Animation"});
    }
}

// Each sound name the scene's components play that its AudioManager (the
// first in the scene, as the game takes it) has no entry for: one warning a
// name, at the first component playing it.
void check_sounds(lk::Node& root, const std::unordered_map<const lk::Node*, std::string>& paths,
                  std::vector<CheckFinding>& warnings) {
    // The scene is loaded, not started: the active flags are read as the
    // game's search will find them.
    std::function<const AudioManager*(const lk::Node&)> first = [&](const lk::Node& n) -> const AudioManager* {
        if (const auto* a = n.get<AudioManager>()) return a;
        for (std::size_t i = 0; i < n.child_count(); ++i)
            if (const lk::Node* c = n.child(i); c->active_self())
                if (const AudioManager* a = first(*c)) return a;
        return nullptr;
    };
    const AudioManager* audio = first(root);
    if (!audio) return;
    std::set<std::string, std::less<>> known;
    for (const Sound& s : audio->sounds) known.insert(s.name);
    struct Missing {
        const lk::Node* first;
        std::string component;
        int more = 0;
    };
    std::map<std::string_view, Missing> missing;
    std::vector<const lk::Node*> todo{&root};
    while (!todo.empty()) {
        const lk::Node* n = todo.back();
        todo.pop_back();
        for (const auto& c : n->components())
            for (std::string_view name : sounds_played_by(*c)) {
                if (known.count(name)) continue;
                const auto [it, added] = missing.try_emplace(name, Missing{n, component_step(*n, *c)});
                if (!added && it->second.first != n) ++it->second.more;
            }
        for (std::size_t i = n->child_count(); i-- > 0;) todo.push_back(n->child(i));
    }
    for (const auto& [name, m] : missing)
        warnings.push_back({false, paths.at(m.first) + "/components/" + m.component,
                            "plays the sound '" + std::string(name) + "', which the AudioManager at " +
                                paths.at(&audio->node()) + " has no entry for, so it stays silent" +
                                (m.more ? " (and " + std::to_string(m.more) + " more components play it)" : "")});
}

// The title's version label shows the build's own text: whatever the scene
// writes there is replaced at start, and no scene field sets it.
void check_version_text(const lk::Node& root, const std::unordered_map<const lk::Node*, std::string>& paths,
                        std::vector<CheckFinding>& warnings) {
    const lk::Node* version = root.find("Title/version");
    const auto* label = version ? version->get<lk::TextLabel>() : nullptr;
    if (!label || label->text().empty() || label->text() == Global::current_version) return;
    warnings.push_back({false, paths.at(version) + "/components/TextLabel/text",
                        "the game replaces this text with its own version text '" + Global::current_version +
                            "' at start (Global's current_version; no scene field sets it), so '" + label->text() +
                            "' is never shown"});
}

std::string json_text(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace

std::size_t CheckReport::errors() const {
    std::size_t n = 0;
    for (const auto& f : findings) n += f.error ? 1 : 0;
    return n;
}

CheckReport check_scene_folder(const std::string& dir) {
    register_all_components(lk::component_registry());
    CheckReport report;
    std::vector<CheckFinding> errors, warnings;
    const lk::FileResult<lk::Bytes> text = lk::read_whole_file(dir + "/scene.json", lk::kSceneFile);
    if (!text.value) {
        report.findings.push_back({true, dir + "/scene.json", text.error});
        return report;
    }
    lk::AssetStore assets(dir);
    std::vector<lk::SceneError> load_errors;
    const auto root = lk::build_scene_collecting(std::string(text.value->begin(), text.value->end()),
                                                 lk::component_registry(), assets, load_errors);
    std::set<std::string> error_paths;
    for (const auto& e : load_errors) {
        errors.push_back({true, e.path(), e.reason()});
        error_paths.insert(e.path());
    }
    // Loading reads only the pictures' sizes; every one must decode too.
    for (const auto& [path, picture] : assets.pictures()) {
        std::string why;
        if (picture->file && !picture->file->check(&why)) {
            const std::string where = picture->file->where();
            errors.push_back({true, where, why});
        }
    }
    if (root) {
        const std::unordered_map<const lk::Node*, std::string> paths = node_paths(*root);
        std::vector<const lk::Node*> todo{root.get()};
        while (!todo.empty()) {
            const lk::Node* n = todo.back();
            todo.pop_back();
            ++report.nodes;
            for (const auto& c : n->components()) {
                ++report.components;
                lk::SceneFindings found;
                check_fields(*c, found);
                c->check_scene(found);
                const std::string base = paths.at(n) + "/components/" + component_step(*n, *c);
                for (const lk::SceneFinding& f : found.list()) {
                    const std::string path = f.field.empty() ? base : base + "/" + f.field;
                    // A field that failed to load is already reported.
                    if (error_paths.count(path)) continue;
                    (f.error ? errors : warnings).push_back({f.error, path, f.message});
                }
            }
            // Children in scene order.
            for (std::size_t i = n->child_count(); i-- > 0;) todo.push_back(n->child(i));
        }
        check_final_sequence(*root, paths, warnings);
        check_sounds(*root, paths, warnings);
        check_version_text(*root, paths, warnings);
        // The room's rules that no single field shows (a scene without a
        // completion screen is a fragment, not a room: the solver says so).
        for (const solve::RoomFinding& f : solve::room_findings(*root))
            if (f.at) warnings.push_back({false, paths.at(f.at) + "/components/" + f.component, f.text});
    }
    report.findings = std::move(errors);
    report.findings.insert(report.findings.end(), warnings.begin(), warnings.end());
    return report;
}

std::string check_report_json(const CheckReport& report) {
    std::string out = "[";
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        const CheckFinding& f = report.findings[i];
        out += std::string(i ? ",\n " : "\n ") + "{\"path\": " + json_text(f.path) + ", \"level\": \"" +
               (f.error ? "error" : "warning") + "\", \"message\": " + json_text(f.message) + "}";
    }
    return out + (report.findings.empty() ? "]\n" : "\n]\n");
}

int run_check_command(const std::vector<std::string>& args, const std::string& default_scene_dir) {
    std::string dir;
    bool json = false;
    bool strict = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--strict") {
            strict = true;
        } else if (!args[i].empty() && args[i][0] == '-') {
            std::fprintf(stderr, "latchkey: unknown option '%s'\n\n%s", args[i].c_str(), usage_text().c_str());
            return 2;
        } else if (dir.empty()) {
            dir = args[i];
        } else {
            std::fprintf(stderr, "latchkey: check takes one scene folder\n\n%s", usage_text().c_str());
            return 2;
        }
    }
    if (dir.empty()) dir = default_scene_dir;
    const CheckReport report = check_scene_folder(dir);
    const std::size_t errors = report.errors();
    // --strict: a warning fails the scene as an error does (for authors' CI).
    const bool failed = errors || (strict && report.warnings());
    if (json) {
        std::printf("%s", check_report_json(report).c_str());
        return failed ? 3 : 0;
    }
    for (const CheckFinding& f : report.findings)
        std::fprintf(stderr, "%s: %s: %s\n", f.error ? "error" : "warning", f.path.c_str(), f.message.c_str());
    const std::size_t warnings = report.warnings();
    const std::string counted = std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
    if (errors) {
        std::fprintf(stderr, "latchkey: bad scene in %s: %zu %s, %s\n", dir.c_str(), errors,
                     errors == 1 ? "error" : "errors", counted.c_str());
        return 3;
    }
    if (failed) {
        std::fprintf(stderr, "latchkey: %s fails --strict: %s\n", dir.c_str(), counted.c_str());
        return 3;
    }
    std::printf("%s: ok (%zu nodes, %zu components, %s)\n", dir.c_str(), report.nodes, report.components,
                counted.c_str());
    return 0;
}
