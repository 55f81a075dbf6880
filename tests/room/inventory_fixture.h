// A room scene for the inventory tests: the canvas with Global, the title,
// an inventory column (world units inside "inventory"), the slot box
// template with item pictures 0..40, the flying picture, collectibles, drop
// targets and doors on Bg1, a zoom container, the completion screens and
// the sound table, started on a temp data folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/global.h"
#include "core/title.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_audio.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/backend/headless/headless_services.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "tests/support/game_test.h"

namespace inventory_test {

constexpr int kItems = 41;

inline std::string numbered_children(const std::string& extra_components) {
    std::string s;
    for (int k = 0; k < kItems; ++k) {
        if (k) s += ", ";
        s += R"({"name": ")" + std::to_string(k) + R"(", "active": false, "components": [)" + extra_components + "]}";
    }
    return s;
}

// `bg1_children` adds nodes to Bg1, `zoom1_children` to the close-up view
// zoom1 (both laid out in pixels: give world-unit nodes scale 100).
inline std::string inventory_scene(const std::string& bg1_children = "", const std::string& zoom1_children = "") {
    return R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1],
      "components": [
        {"type": "Global", "Canvas": ".", "zoom_container": "zoom_container", "Custom_Script": "art",
         "Boxes": "inventory/Boxes", "iBox": "templates/iBox", "tween_mc": "tween_mc",
         "obj_coll_eff": "templates/thunder", "BlueStar_eff": "templates/star", "box_add": "inventory",
         "testing": false},
        {"type": "CanvasScaler"}],
      "children": [
        {"name": "Title", "active": false, "components": [{"type": "Title"}], "children": [
          {"name": "Play_Page", "children": [{"name": "Resume"}, {"name": "Alert", "active": false}]},
          {"name": "Test_Btn", "active": false}, {"name": "version"}, {"name": "ProgressBar"}]},
        {"name": "Menu", "active": false},
        {"name": "Bg1", "active": false, "children": [)" +
           bg1_children + R"(]},
        {"name": "black"},
        {"name": "inventory", "position": [560, 0, 0], "scale": [100, 100, 1], "components": [{"type": "box_add"}],
         "children": [
          {"name": "Boxes", "active": false, "position": [0, 0.5, 0]},
          {"name": "left_arw"}, {"name": "right_arw"},
          {"name": "i_btn", "children": [
            {"name": "ipanel_down", "position": [0, -3.4, 0]},
            {"name": "ipanel_up", "position": [0, 1.0, 0]}]},
          {"name": "pop_up_btn"}]},
        {"name": "templates", "active": false, "children": [
          {"name": "iBox", "children": [)" +
           numbered_children(R"({"type": "Inventory_Script"})") + R"(]},
          {"name": "thunder", "components": [{"type": "Sprite", "size": [1, 1]}]},
          {"name": "star", "components": [{"type": "Sprite", "size": [1, 1]}]}]},
        {"name": "tween_mc", "children": [)" +
           numbered_children("") + R"(, {"name": "effect", "active": false}]},
        {"name": "Box", "position": [560, 50, 0], "components": [{"type": "Sprite"}]},
        {"name": "complete", "active": false, "position": [0, 200, 0]},
        {"name": "GameComplete", "active": false},
        {"name": "AndroidComplete", "active": false},
        {"name": "blur_mc"},
        {"name": "zoom_container", "children": [
          {"name": "bg", "active": false}, {"name": "ibg", "active": false},
          {"name": "zoom_close", "active": false}, {"name": "zoom1", "active": false, "children": [)" +
           zoom1_children + R"(]},
          {"name": "inner1", "active": false}]},
        {"name": "art", "components": [{"type": "Custom_Script", "hit_eff": "/fx/hit", "open_eff": "/fx/open",
                                         "obj_col_eff": "/fx/col"}]},
        {"name": "fx", "children": [
          {"name": "hit", "components": [{"type": "ParticleEmitter", "burst_count": 2, "lifetime": 0.2}]},
          {"name": "open", "components": [{"type": "ParticleEmitter", "burst_count": 2, "lifetime": 0.2}]},
          {"name": "col", "components": [{"type": "ParticleEmitter", "burst_count": 2, "lifetime": 0.2}]}]},
        {"name": "sounds", "components": [{"type": "AudioManager", "sounds": [
          {"name": "Bg_snd", "clip": "snd.wav", "loop": true}, {"name": "objtake_snd", "clip": "snd.wav"},
          {"name": "Dooropen_snd", "clip": "snd.wav"}, {"name": "Objhit_snd", "clip": "snd.wav"},
          {"name": "iobj_remove_snd", "clip": "snd.wav"}, {"name": "Gameover_snd", "clip": "snd.wav"}]}]}
      ]}})";
}

class InventoryTest : public GameTest {
protected:
    // A program start; `inv` (when given) is saved first as the progress to
    // resume, else the title's play starts a new game.
    lk::HeadlessRunner& play(const std::string& scene, bool resume = false) {
        start_program(scene);
        press_play(resume);
        return *runner;
    }
    // Saves `inv` (and whatever else `prepare` sets) from a first run, then
    // starts again and resumes it.
    template <class Prepare>
    lk::HeadlessRunner& resume_with(const std::string& scene, std::vector<int> inv, Prepare prepare) {
        play(scene);
        Global::inv_arr = std::move(inv);
        prepare();
        global().SaveGame();
        return play(scene, true);
    }
    lk::HeadlessRunner& resume_with(const std::string& scene, std::vector<int> inv) {
        return resume_with(scene, std::move(inv), [] {});
    }

    lk::Node& boxes() { return *find("inventory/Boxes"); }
    lk::Node& box(std::size_t i) { return *boxes().child(i); }
    lk::Node& item(std::size_t i) { return *box(i).child(static_cast<std::size_t>(Global::inv_arr[i])); }
    // The item numbers the column shows, lowest box first.
    std::vector<int> shown_items() {
        std::vector<int> out;
        for (std::size_t i = 0; i < boxes().child_count(); ++i) {
            int shown = -1;
            for (std::size_t k = 0; k < box(i).child_count(); ++k)
                if (box(i).child(k)->active_self()) shown = static_cast<int>(k);
            out.push_back(shown);
        }
        return out;
    }
    lk::Vec2 screen_of_world(lk::Vec2 w) { return runner->world().service<lk::Input>()->world_to_screen(w); }
    bool logged(const std::string& text) { return lk::log().contains(text); }
    // Drags the item of box i onto the node at `to` and releases there.
    void drag_item(std::size_t i, const std::string& to) {
        lk::Node* target = find(to);
        ASSERT_NE(target, nullptr) << to;
        ASSERT_TRUE(pointer->drag(item(i), *target)) << to;
        runner->frames(1);
    }
};

}  // namespace inventory_test
