// A small game scene (the canvas skeleton with Global, Title, the sound
// table and the art set) in a temp data folder, for the game core's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/global.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_services.h"
#include "platform/log.h"

namespace core_test {

inline std::string skeleton_scene(const std::string& global_fields = "") {
    return R"({"nodes": {"name": "Canvas", "scale": [0.01, 0.01, 1],
      "components": [
        {"type": "Global", "Canvas": ".", "zoom_container": "zoom_container", "testing_mc": "testing",
         "Boxes": "inventory/Boxes", "instruction": "Tap things.", "inst_txt": "Title/inst/text",
         "Custom_Script": "art", "testing": false)" +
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

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_dir = std::filesystem::temp_directory_path() /
                   ("lk_core_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(data_dir);
        std::filesystem::create_directories(data_dir);
        scene_dir = data_dir.string() + "_scene";
        std::filesystem::create_directories(scene_dir);
        std::ofstream(scene_dir / "snd.wav", std::ios::binary) << "RIFF";
        lk::log().clear();
    }
    void TearDown() override {
        runner.reset();
        std::filesystem::remove_all(data_dir);
        std::filesystem::remove_all(scene_dir);
    }

    // Starts the program (a new runner = a new program start) on the data folder.
    lk::HeadlessRunner& start(lk::PlatformKind platform = lk::PlatformKind::desktop,
                              const std::string& global_fields = "") {
        runner.reset();
        lk::log().clear();
        lk::HeadlessOptions o;
        o.platform = platform;
        o.data_dir = data_dir.string();
        o.http = false;
        runner = std::make_unique<lk::HeadlessRunner>(o);
        runner->load_text(skeleton_scene(global_fields), scene_dir.string());
        runner->frames(2);
        return *runner;
    }
    lk::Node* find(const std::string& path) { return runner->find(path); }
    bool active(const std::string& path) {
        lk::Node* n = find(path);
        return n && n->active_self();
    }
    Global& global() { return *runner->world().root().get<Global>(); }
    std::filesystem::path save_path() const { return data_dir / "Tavlo_template_v33.txt"; }
    void write_save(const std::string& bytes) {
        std::ofstream(save_path(), std::ios::binary) << bytes;
    }

    std::filesystem::path data_dir;
    std::filesystem::path scene_dir;
    std::unique_ptr<lk::HeadlessRunner> runner;
};

}  // namespace core_test
