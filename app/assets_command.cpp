/*
 * Plays a scene headless for a short time and prints JSON about the picture files it uses.
 * run_assets_command reads the arguments, loads the scene and gathers names from each frame's draw
 * list through add_drawn. After the last frame add_beside finds the parents of the shown nodes
 * whose pictures were drawn, and add_subtree adds everything those parents hold. Names are kept in
 * ordered sets, so repeats vanish and the output is sorted.
 */
#include "app/assets_command.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "app/game_registry.h"
#include "platform/backend/headless/headless.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/draw/draw_model.h"
#include "platform/draw/sprite.h"
#include "platform/scene/scene_loader.h"

namespace {

namespace fs = std::filesystem;

// Scene pictures a frame's draw list uses (pictures made at run time, such
// as text atlases and dialogs, have no file and need no download).
void add_drawn(const lk::DrawList& list, std::set<std::string>& out) {
    const auto add = [&out](const lk::Picture& p) {
        if (p && p->file && !p->image) out.insert(p->name);
    };
    // The cursor's picture lies outside these three lists and is added on its own below.
    for (const auto* items : {&list.items, &list.mask_shapes, &list.overlay})
        for (const lk::DrawItem& item : *items) add(item.picture);
    add(list.cursor.picture);
}

// The sprite is asked first, so a node with both a sprite and a mask yields only the sprite's
// picture. The result points at what the component returns, not at a copy.
const lk::Picture* node_picture(const lk::Node& n) {
    if (const auto* s = n.get<lk::Sprite>(); s && s->picture() && s->picture()->file) return &s->picture();
    if (const auto* m = n.get<lk::SpriteMask>(); m && m->picture() && m->picture()->file) return &m->picture();
    return nullptr;
}

// Nodes are not tested for being active, unlike in add_beside: hidden panels are what this is
// meant to reach.
void add_subtree(const lk::Node& n, std::set<std::string>& out) {
    if (const lk::Picture* p = node_picture(n)) out.insert((*p)->name);
    for (const auto& c : n.children()) add_subtree(*c, out);
}

// The screens the first frames show: the parents (below the root) of the
// shown nodes that drew. What else they hold, shown or not, belongs with
// them: a resume button that a save brings, an instructions panel.
void add_beside(const lk::Node& n, const lk::Node& root, const std::set<std::string>& drawn,
                std::set<const lk::Node*>& screens) {
    // An inactive node ends the descent, since nothing below it is active in the hierarchy either.
    if (!n.active_in_hierarchy()) return;
    // The match is by picture name, not by node, so a shown node that shares a drawn picture also
    // counts. The root is left out as a parent because add_subtree would then take in the whole
    // scene.
    if (const lk::Picture* p = node_picture(n); p && drawn.count((*p)->name) && n.parent() && n.parent() != &root)
        screens.insert(n.parent());
    for (const auto& c : n.children()) add_beside(*c, root, drawn, screens);
}

// Returns the exit code for bad arguments, so a caller can report and leave in one statement.
int usage(const std::string& message) {
    std::fprintf(stderr,
                 "latchkey assets: %s\nusage: latchkey assets [SCENE_DIR] [--settings FILE] [--platform P] "
                 "[--seconds S]\n",
                 message.c_str());
    return 2;
}

}  // namespace

int run_assets_command(const std::vector<std::string>& args, const std::string& default_scene_dir) {
    std::string scene_dir, settings_file, platform = "browser";
    double seconds = 1.0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not read it again as a scene folder; null
        // means the option came last.
        const auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--settings" || a == "--platform" || a == "--seconds") {
            const std::string* v = value();
            if (!v || v->empty()) return usage(a + " takes a value");
            if (a == "--settings") settings_file = *v;
            else if (a == "--platform") platform = *v;
            else {
                try {
                    seconds = std::stod(*v);
                } catch (...) {
                    return usage("--seconds takes a number");
                }
                // Written as a negated range so that NaN, which fails both comparisons, is refused
                // too.
                if (!(seconds >= 0 && seconds <= 60)) return usage("--seconds takes a number from 0 to 60");
            }
        } else if (!a.empty() && a[0] == '-') {
            return usage("unknown option '" + a + "'");
        } else if (scene_dir.empty()) {
            scene_dir = a;
        } else {
            return usage("more than one scene folder given");
        }
    }
    if (scene_dir.empty()) scene_dir = default_scene_dir;
    const auto kind = lk::parse_platform(platform);
    if (!kind) return usage("--platform takes desktop, phone or browser");

    // A first visit: no saves, a data folder of its own.
    std::error_code ec;
    // The random suffix keeps runs at the same time out of each other's data.
    const fs::path data = fs::temp_directory_path(ec) / ("latchkey-assets-" + std::to_string(std::random_device{}()));
    lk::log().set_echo(false);
    register_all_components(lk::component_registry());
    lk::HeadlessOptions ho;
    ho.platform = *kind;
    // A fixed seed and no HTTP keep chance and the network out of the result.
    ho.seed = 1;
    ho.data_dir = data.string();
    ho.http = false;
    nlohmann::json out;
    int rc = 0;
    {
        // The runner lives in this block so that it is destroyed before the final remove_all
        // deletes its data folder.
        lk::HeadlessRunner runner(ho);
        if (!settings_file.empty()) {
            std::string why;
            if (!runner.world().settings().load_file(settings_file, &why)) {
                std::fprintf(stderr, "latchkey assets: %s\n", why.c_str());
                fs::remove_all(data, ec);
                return 2;
            }
        }
        try {
            runner.load_folder(scene_dir);
        } catch (const lk::SceneError& e) {
            std::fprintf(stderr, "latchkey assets: bad scene in %s\n  %s\n", scene_dir.c_str(), e.what());
            // Only the code is set here, so control still reaches the cleanup after the block.
            rc = 3;
        }
        if (rc == 0) {
            std::set<std::string> drawn;
            // At 60 frames a second, 0.5 s gives 30 frames; 0 s still plays one.
            const int frames = std::max(1, static_cast<int>(seconds * 60));
            for (int f = 0; f < frames; ++f) {
                runner.frames(1);
                // Collected after every frame, because a picture may be drawn in only one of them.
                if (lk::DrawModel* dm = lk::draw_model(runner.world())) add_drawn(dm->draw_list(), drawn);
            }
            out["first_frames"] = drawn;
            std::set<const lk::Node*> screens;
            const lk::Node& root = runner.world().root();
            add_beside(root, root, drawn, screens);
            std::set<std::string> title = drawn;
            for (const lk::Node* screen : screens) add_subtree(*screen, title);
            out["title"] = title;
            // Set to an object first, so the key exists as {} even when no picture qualifies.
            out["pictures"] = nlohmann::json::object();
            if (const auto* store = runner.world().service<lk::AssetStore>())
                for (const auto& [name, p] : store->pictures())
                    if (p && p->file) out["pictures"][name] = {p->width(), p->height()};
        }
    }
    fs::remove_all(data, ec);
    // A failed load has already written its message to stderr; stdout stays empty.
    if (rc) return rc;
    std::printf("%s\n", out.dump(1).c_str());
    return 0;
}
