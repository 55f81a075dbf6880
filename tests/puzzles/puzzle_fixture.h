// A game scene for the puzzle and menu tests: the canvas with Global, the
// title, the in-game menu, background 1 with the hotspot of view 3 and an
// arrow to background 2, the inventory bar's arrows and the skip notice,
// the testing overlay, and a zoom container with the skip button, the close
// button, views 3 and 4 (their puzzles given by the test) and inner view 1;
// started on a temp data folder and played from the title.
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
#include "platform/backend/headless/headless_device_services.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/backend/headless/headless_services.h"
#include "platform/base/log.h"
#include "tests/support/game_test.h"

namespace puzzle_test {

struct SceneParts {
    std::string zoom3 = {};          // children of view 3 (its puzzle)
    std::string zoom4 = {};          // children of view 4
    std::string global_fields = {};  // more fields of Global
    std::string canvas_extra = {};   // more children of the canvas
    std::string zoom_extra = {};     // more children of the zoom container
};

inline std::string puzzle_scene(const SceneParts& p) {
    auto more = [](const std::string& s) { return s.empty() ? std::string() : ", " + s; };
    return R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1],
      "components": [
        {"type": "Global", "Canvas": ".", "zoom_container": "zoom_container", "Custom_Script": "art",
         "Zoom_Touch": "Bg1/spot3", "testing_mc": "testing", "Move_effect_template": "templates/trail",
         "walkthrough": "https://example.org/walk"
         )" +
           more(p.global_fields.empty() ? R"("testing": false)" : p.global_fields) + R"(},
        {"type": "CanvasScaler"}],
      "children": [
        {"name": "Title", "active": false, "components": [{"type": "Title"}], "children": [
          {"name": "Play_Page", "children": [{"name": "Resume"}, {"name": "Alert", "active": false}]},
          {"name": "Test_Btn", "active": false}, {"name": "version"}, {"name": "ProgressBar"}]},
        {"name": "Menu", "active": false, "position": [639, 0, 0], "children": [
          {"name": "setting_btn", "position": [0, 300, 0], "components": [
            {"type": "BoxCollider2D", "size": [60, 60]}, {"type": "Menu_Script"}],
            "children": [{"name": "on"}, {"name": "close", "active": false}]},
          {"name": "Walkthrough", "active": false, "position": [-200, 200, 0], "components": [
            {"type": "BoxCollider2D", "size": [60, 60]}, {"type": "Menu_Script"}]},
          {"name": "sfx_sound", "active": false, "position": [-200, 100, 0], "components": [
            {"type": "BoxCollider2D", "size": [60, 60]}, {"type": "Menu_Script"}],
            "children": [{"name": "on"}, {"name": "off", "active": false}]},
          {"name": "bg_sound", "active": false, "position": [-200, 0, 0], "components": [
            {"type": "BoxCollider2D", "size": [60, 60]}, {"type": "Menu_Script"}],
            "children": [{"name": "on"}, {"name": "off", "active": false}]}]},
        {"name": "Bg1", "active": false, "components": [{"type": "Bg_Enter", "right_bg_num": 2}], "children": [
          {"name": "spot3", "position": [-300, 0, 0], "scale": [100, 100, 1], "components": [
            {"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}],
            "children": [{"name": "panel"}, {"name": "object", "active": false}]},
          {"name": "spot4", "position": [-300, -200, 0], "scale": [100, 100, 1], "components": [
            {"type": "BoxCollider2D"}, {"type": "Zoom_Touch"}]}]},
        {"name": "Bg2", "active": false, "components": [{"type": "Bg_Enter", "left_bg_num": 1}]},
        {"name": "black"},
        {"name": "inventory", "children": [
          {"name": "Boxes", "active": false},
          {"name": "left_arw", "position": [-500, -300, 0], "components": [
            {"type": "Sprite"}, {"type": "BoxCollider2D", "size": [100, 100]}, {"type": "Bgmove"}]},
          {"name": "right_arw", "position": [500, -300, 0], "components": [
            {"type": "Sprite"}, {"type": "BoxCollider2D", "size": [100, 100]}, {"type": "Bgmove"}]},
          {"name": "ad_alert", "position": [0, 500, 0]},
          {"name": "pop_up_btn"}]},
        {"name": "Box", "components": [{"type": "Sprite"}]},
        {"name": "blur_mc"},
        {"name": "testing", "active": false, "children": [
          {"name": "view", "position": [-560, 300, 0], "components": [{"type": "BoxCollider2D", "size": [60, 60]}]},
          {"name": "zoom", "components": [{"type": "TextLabel"}]},
          {"name": "clue", "components": [{"type": "TextLabel"}]},
          {"name": "i_remove", "components": [{"type": "TextLabel"}]},
          {"name": "hint", "components": [{"type": "TextLabel"}]}]},
        {"name": "zoom_container", "children": [
          {"name": "bg", "active": false},
          {"name": "ibg", "active": false},
          {"name": "zoom_close", "active": false, "position": [560, 300, 0], "components": [
            {"type": "BoxCollider2D"}, {"type": "Click_fun"}]},
          {"name": "skip", "active": false, "position": [560, -300, 0], "components": [
            {"type": "BoxCollider2D", "size": [80, 80]}]},
          {"name": "zoom3", "active": false, "children": [)" +
           p.zoom3 + R"(]},
          {"name": "zoom4", "active": false, "children": [)" +
           p.zoom4 + R"(]},
          {"name": "inner1", "active": false})" +
           more(p.zoom_extra) + R"(]},
        {"name": "templates", "active": false, "children": [
          {"name": "trail", "components": [{"type": "Sprite", "size": [1, 1]}]}]},
        {"name": "art", "components": [{"type": "Custom_Script"}]},)" +
           (p.canvas_extra.empty() ? "" : p.canvas_extra + ",") + R"(
        {"name": "sounds", "components": [{"type": "AudioManager", "sounds": [
          {"name": "Bg_snd", "clip": "snd.wav", "loop": true}, {"name": "Clk_snd", "clip": "snd.wav"},
          {"name": "clk_snd", "clip": "snd.wav"}, {"name": "move_btn_snd", "clip": "snd.wav"},
          {"name": "wrong_clk_snd", "clip": "snd.wav"}, {"name": "Dooropen_snd", "clip": "snd.wav"},
          {"name": "iobj_remove_snd", "clip": "snd.wav"}, {"name": "Bgmove_snd", "clip": "snd.wav"}]}]}
      ]}})";
}

// Piece bk at (x, y) units, a 1 x 1 picture drawn at sorting order 1; `bag`
// gives it authored Property fields (otherwise the puzzle adds the bag).
inline std::string piece(int k, float x, float y, const std::string& bag = "") {
    std::string s = R"({"name": "b)" + std::to_string(k) + R"(", "position": [)" + std::to_string(x) + ", " +
                    std::to_string(y) +
                    R"(, 0], "components": [{"type": "Sprite", "size": [1, 1], "sorting_order": 1})";
    if (!bag.empty()) s += R"(, {"type": "Property", )" + bag + "}";
    return s + "]}";
}

// n pieces in a row, 1.5 units apart, centred.
inline std::string row_of_pieces(int n) {
    std::string s;
    for (int k = 1; k <= n; ++k) {
        if (k > 1) s += ", ";
        s += piece(k, 1.5f * (static_cast<float>(k) - (static_cast<float>(n) + 1) / 2), 0);
    }
    return s;
}

// A Swap_All_in_One node in world units with `fields` and the pieces.
inline std::string swap_puzzle(const std::string& fields, const std::string& pieces) {
    return R"({"name": "swap", "scale": [100, 100, 1], "components": [{"type": "Swap_All_in_One", )" + fields +
           R"(}], "children": [)" + pieces + "]}";
}

class PuzzleTest : public GameTest {
protected:
    // A program start on the data folder, then the title's play.
    lk::HeadlessRunner& play(const SceneParts& parts, lk::PlatformKind platform = lk::PlatformKind::desktop) {
        start_program(puzzle_scene(parts), platform);
        press_play();
        return *runner;
    }

    // Taps the hotspot of view n (3 or 4) and lets the view start.
    void open_view(int n) {
        tap("Bg1/spot" + std::to_string(n));
        runner->frames(1);
        ASSERT_TRUE(Global::zoom);
        ASSERT_EQ(Global::current_zoom, n);
    }
    // The close button, once its gates have re-opened.
    void close_view() {
        runner->advance(0.25);
        tap("zoom_container/zoom_close");
        runner->advance(0.25);
    }

    std::size_t page_calls(const std::string& function) {
        std::size_t n = 0;
        for (const auto& c : page().calls())
            if (c.function == function) ++n;
        return n;
    }
};

}  // namespace puzzle_test
