// A small game scene (the canvas skeleton with Global, Title, the sound
// table and the art set) in a temp data folder, for the game core's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/global.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_services.h"
#include "platform/base/log.h"
#include "tests/support/game_test.h"

namespace core_test {

// Builds the scene text and the fixture that the game core's tests run on. skeleton_scene writes a
// canvas with the nodes that Global's fields point to, and puts a test's extra fields into the
// Global component. CoreTest passes that text to the game-test base, which starts a program on it.
// Calling start() again within one test acts as a restart: the data folder stays, so the new
// program finds what the last one saved.
inline std::string skeleton_scene(const std::string& global_fields = "") {
    // Global's object is still open after "Custom_Script", so each piece added to it brings its
    // own leading comma. Callers pass bare members without a comma or braces around them: for
    // "game_name": "Attic" the text goes on with the default "testing", then the game name, then
    // the closing brace. With no fields, only the default is added.
    return R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1],
      "components": [
        {"type": "Global", "Canvas": ".", "zoom_container": "zoom_container", "testing_mc": "testing",
         "Boxes": "inventory/Boxes", "instruction": "Tap things.", "inst_txt": "Title/inst/text",
         "Custom_Script": "art")" +
           // A member may appear once: the fields given replace the default of "testing".
           std::string(global_fields.find("\"testing\"") == std::string::npos ? R"(, "testing": false)" : "") +
           (global_fields.empty() ? "" : ", " + global_fields) + R"(},
        {"type": "CanvasScaler"}],
      "children": [
        {"name": "Title", "active": false, "components": [{"type": "Title"}], "children": [
          {"name": "Play_Page", "children": [{"name": "Resume"}, {"name": "Alert", "active": false}]},
          {"name": "inst", "active": false, "children": [{"name": "text", "components": [{"type": "TextLabel"}]}]},
          {"name": "Test_Btn", "active": false},
          {"name": "version", "components": [{"type": "TextLabel"}]},
          {"name": "ProgressBar"},
          {"name": "Android_Title Banner"}]},
        {"name": "Menu", "active": false},
        {"name": "Bg1", "active": false},
        {"name": "black"},
        {"name": "inventory", "children": [
          {"name": "Boxes", "active": false},
          {"name": "pop_up_btn"}, {"name": "Web_logo"}, {"name": "Android_link"}]},
        {"name": "Box", "position": [300, -200, 0], "components": [{"type": "Sprite"}]},
        {"name": "Game_Popup", "active": false},
        {"name": "blur_mc"},
        {"name": "testing", "active": false, "children": [
          {"name": "view"},
          {"name": "zoom", "components": [{"type": "TextLabel"}]},
          {"name": "clue", "components": [{"type": "TextLabel"}]},
          {"name": "i_remove", "components": [{"type": "TextLabel"}]},
          {"name": "hint", "components": [{"type": "TextLabel"}]}]},
        {"name": "zoom_container", "children": [{"name": "zoom_close", "active": false}]},
        {"name": "art", "components": [{"type": "Custom_Script"}]},
        {"name": "sounds", "components": [{"type": "AudioManager", "sounds": [
          {"name": "Bg_snd", "clip": "snd.wav", "loop": true}, {"name": "Clk_snd", "clip": "snd.wav"},
          {"name": "clk_snd", "clip": "snd.wav"}, {"name": "iobj_remove_snd", "clip": "snd.wav"}]}]}
      ]}})";
}

class CoreTest : public GameTest {
protected:
    // Starts the program (a new runner = a new program start) on the data folder.
    lk::HeadlessRunner& start(lk::PlatformKind platform = lk::PlatformKind::desktop,
                              const std::string& global_fields = "") {
        return start_program(skeleton_scene(global_fields), platform);
    }
    // Call it before start(), which reads the save. Binary mode keeps the bytes as given, and the
    // temporary stream closes at the end of the statement, so the file is complete by then.
    void write_save(const std::string& bytes) { std::ofstream(save_path(), std::ios::binary) << bytes; }
};

}  // namespace core_test
