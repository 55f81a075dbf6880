// A room scene for the navigation tests: the canvas with Global, the title,
// three backgrounds with hotspots and arrows, the inventory bar's buttons, a
// zoom container with close-up and inner views, the completion screens and
// the sound table, started on a temp data folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/global.h"
#include "core/title.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_audio.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/backend/headless/headless_services.h"
#include "platform/base/log.h"
#include "tests/support/game_test.h"

namespace room_test {

// `bg1_children` and `zoom_children` add nodes to Bg1 and the zoom container.
inline std::string room_scene(const std::string& bg1_children = "", const std::string& zoom_children = "",
                              const std::string& zoom_touch_ref = "Bg1/spot3") {
    // Puts the separating comma in front of added nodes, so an empty argument leaves the child
    // list valid JSON. Both places that use it follow at least one fixed child, go_12 in Bg1 and
    // inner2 in the zoom container. Callers therefore pass objects separated by commas, with no
    // comma at either end.
    auto more = [](const std::string& s) { return s.empty() ? std::string() : ", " + s; };
    // Positions are in pixels because the canvas scale of 0.01 turns them into world units: spot3
    // at x -300 stands at world x -3. A node scale of 100 cancels that factor, while buttons left
    // at scale 1 give their collider size in pixels, 60 becoming 0.6 units. Numbers in names must
    // stay paired: Bg1's left 4, right 2 and go_12 have Bg4, Bg2 and Bg12, and spot3 has zoom3.
    // The backdrop's uneven scale of 2 by 1 is what lets a test tell its width from its height
    // after sizing.
    return R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1],
      "components": [
        {"type": "Global", "Canvas": ".", "zoom_container": "zoom_container", "Custom_Script": "art",
         "Zoom_Touch": ")" +
           zoom_touch_ref + R"(", "testing": false, "walkthrough": "https://example.org/walk",
         "android": "https://store.example/app"},
        {"type": "CanvasScaler"}],
      "children": [
        {"name": "Title", "active": false, "components": [{"type": "Title"}], "children": [
          {"name": "Play_Page", "children": [{"name": "Resume"}, {"name": "Alert", "active": false}]},
          {"name": "Test_Btn", "active": false}, {"name": "version"}, {"name": "ProgressBar"}]},
        {"name": "Menu", "active": false},
        {"name": "Bg1", "active": false, "components": [
            {"type": "Bg_Enter", "left_bg_num": 4, "right_bg_num": 2, "seen_true": "3,7"}],
          "children": [
          {"name": "spot3", "position": [-300, 0, 0], "scale": [100, 100, 1], "components": [
            {"type": "BoxCollider2D"}, {"type": "Zoom_Touch", "seen_true": "2,9"}],
            "children": [{"name": "panel"}, {"name": "object", "active": false}]},
          {"name": "go_12", "position": [0, -150, 0], "scale": [100, 100, 1], "components": [
            {"type": "BoxCollider2D"}, {"type": "Bgmove"}]})" +
           more(bg1_children) + R"(]},
        {"name": "Bg2", "active": false, "components": [{"type": "Bg_Enter", "right_bg_num": 1, "right_bg_rot": 5}]},
        {"name": "Bg4", "active": false, "components": [{"type": "Bg_Enter"}]},
        {"name": "Bg12", "active": false, "components": [{"type": "Bg_Enter", "left_bg_num": 1, "seen_true": "12"}]},
        {"name": "black"},
        {"name": "inventory", "children": [
          {"name": "Boxes", "active": false},
          {"name": "left_arw", "position": [-500, -300, 0], "components": [
            {"type": "Sprite"}, {"type": "BoxCollider2D", "size": [100, 100]}, {"type": "Bgmove"}]},
          {"name": "right_arw", "position": [500, -300, 0], "components": [
            {"type": "Sprite"}, {"type": "BoxCollider2D", "size": [100, 100]}, {"type": "Bgmove"}]},
          {"name": "i_btn", "children": [
            {"name": "ipanel_down", "position": [-600, 250, 0], "components": [
              {"type": "BoxCollider2D", "size": [60, 60]}, {"type": "Click_fun"}],
              "children": [{"name": "glow", "active": false}]},
            {"name": "ipanel_up", "position": [-600, 330, 0], "components": [
              {"type": "BoxCollider2D", "size": [60, 60]}, {"type": "Click_fun"}]}]},
          {"name": "sound", "position": [600, 250, 0], "components": [
            {"type": "BoxCollider2D", "size": [60, 60]}, {"type": "Click_fun"}],
            "children": [{"name": "off", "active": false}]},
          {"name": "Web_logo", "position": [600, 150, 0], "components": [
            {"type": "BoxCollider2D", "size": [60, 60]}, {"type": "Click_fun"}]},
          {"name": "Walkthrough", "position": [600, 50, 0], "components": [
            {"type": "BoxCollider2D", "size": [60, 60]}, {"type": "Click_fun"}]},
          {"name": "pop_up_btn", "position": [600, -50, 0]}]},
        {"name": "Box", "components": [{"type": "Sprite"}]},
        {"name": "complete", "active": false, "position": [0, 200, 0]},
        {"name": "GameComplete", "active": false},
        {"name": "AndroidComplete", "active": false},
        {"name": "blur_mc"},
        {"name": "zoom_container", "children": [
          {"name": "bg", "active": false, "scale": [2, 1, 1]},
          {"name": "ibg", "active": false},
          {"name": "zoom_close", "active": false, "position": [300, 300, 0], "components": [
            {"type": "BoxCollider2D"}, {"type": "Click_fun"}], "children": [{"name": "glow", "active": false}]},
          {"name": "zoom3", "active": false},
          {"name": "inner2", "active": false})" +
           more(zoom_children) + R"(]},
        {"name": "art", "components": [{"type": "Custom_Script"}]},
        {"name": "sounds", "components": [{"type": "AudioManager", "sounds": [
          {"name": "Bg_snd", "clip": "snd.wav", "loop": true}, {"name": "Clk_snd", "clip": "snd.wav"},
          {"name": "Bgmove_snd", "clip": "snd.wav"}, {"name": "Gameover_snd", "clip": "snd.wav"},
          {"name": "Dooropen_snd", "clip": "snd.wav"}]}]}
      ]}})";
}

// Base of the navigation and zoom tests. A test may call play several times: without resume it
// begins a new game, with resume it continues from the progress saved by an earlier run. Nodes
// belong to the run they were found in, so look them up again after another play.
class RoomTest : public GameTest {
protected:
    // A program start on the data folder, then the title's play (or resume).
    lk::HeadlessRunner& play(const std::string& scene, lk::PlatformKind platform = lk::PlatformKind::desktop,
                             bool resume = false) {
        // The program has to be started first, since the title that press_play works on is part of
        // the scene loaded here. The platform is fixed at this point too, so comparing desktop
        // with phone takes a separate start for each.
        start_program(scene, platform);
        press_play(resume);
        // The reference is taken after the start, so it refers to the runner of this run and not
        // to one from an earlier play.
        return *runner;
    }
    // Default room, desktop build, new game. Tests that add nodes, change the platform or resume
    // need the longer form.
    lk::HeadlessRunner& play() { return play(room_scene()); }

    // Throws if no save file exists yet, so call it after something has saved. Two readings that
    // differ show a save between them, but two saves closer together than the file system's time
    // resolution can read the same.
    std::filesystem::file_time_type save_time() { return std::filesystem::last_write_time(save_path()); }
};

}  // namespace room_test
