// The base of the game's scene-fixture tests: a temp data folder and scene
// folder per test, program starts on them, and the usual queries.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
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
#include "tests/support/temp_path.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        data_dir = test_temp_path("lk_" + suite + "_" + name);
        std::filesystem::remove_all(data_dir);
        std::filesystem::create_directories(data_dir);
        scene_dir = data_dir.string() + "_scene";
        std::filesystem::create_directories(scene_dir);
        // Scenes name this clip for every sound; the headless audio never decodes it.
        std::ofstream(scene_dir / "snd.wav", std::ios::binary) << "RIFF";
        lk::log().clear();
    }
    void TearDown() override {
        pointer.reset();
        runner.reset();
        std::filesystem::remove_all(data_dir);
        std::filesystem::remove_all(scene_dir);
    }

    // A program start on the data folder: a new runner with `scene` loaded
    // and its first frames run (Global's start-up, the title).
    lk::HeadlessRunner& start_program(const std::string& scene, lk::PlatformKind platform = lk::PlatformKind::desktop) {
        pointer.reset();
        runner.reset();
        lk::log().clear();
        lk::HeadlessOptions o;
        o.platform = platform;
        o.data_dir = data_dir.string();
        o.http = false;
        runner = std::make_unique<lk::HeadlessRunner>(o);
        if (before_load) before_load(*runner);
        runner->load_text(scene, scene_dir.string());
        runner->frames(2);
        pointer = std::make_unique<lk::ScriptedPointer>(*runner);
        return *runner;
    }
    // The title's play button (or resume), then the frames that start play.
    void press_play(bool resume = false) {
        Title* title = runner->find("Title")->get<Title>();
        if (resume) title->resume_fun();
        else title->play_fun();
        runner->frames(2);
    }

    lk::Node* find(const std::string& path) { return runner->find(path); }
    bool active(const std::string& path) {
        lk::Node* n = find(path);
        return n && n->active_self();
    }
    Global& global() { return *runner->world().root().get<Global>(); }
    lk::HeadlessAudio& audio() { return *runner->services().audio; }
    lk::HeadlessHostPage& page() { return *runner->device_services().host_page; }
    std::filesystem::path save_path() const { return data_dir / "Tavlo_template_v33.txt"; }
    void tap(const std::string& path) { ASSERT_TRUE(pointer->tap(path)) << path; }

    std::filesystem::path data_dir;
    std::filesystem::path scene_dir;
    std::unique_ptr<lk::HeadlessRunner> runner;
    std::unique_ptr<lk::ScriptedPointer> pointer;
    // Runs on every program start before the scene loads (service scripts, settings).
    std::function<void(lk::HeadlessRunner&)> before_load;
};
