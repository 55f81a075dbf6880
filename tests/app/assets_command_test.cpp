// latchkey assets, which the browser build's packaging reads: the pictures
// the first frames draw and those beside them on the same screen (only
// those come with the engine), and every picture's size (the engine needs it before a streamed file arrives).
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

#include "platform/base/assets.h"
#include "platform/draw/image_write.h"
#include "tests/support/run_latchkey.h"
#include "tests/support/temp_path.h"

namespace {

ProgramRun run(const std::string& args) { return run_latchkey(args, Printed::standard_output); }

lk::Image blank(int w, int h) {
    lk::Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<std::size_t>(w) * h * 4, 200);
    return img;
}

TEST(AssetsCommand, NamesThePicturesTheFirstFramesDrawAndTheSizeOfEvery) {
    const auto dir = test_temp_path("lk_assets_command");
    std::filesystem::create_directories(dir / "art");
    std::string why;
    struct File {
        const char* name;
        int w, h;
    };
    for (const File& f : {File{"art/shown.png", 4, 6}, File{"art/resume.png", 10, 2}, File{"art/room.png", 3, 3},
                          File{"art/top.png", 2, 2}})
        ASSERT_TRUE(lk::write_png((dir / f.name).string(), blank(f.w, f.h), &why)) << why;
    // The title shows "shown"; "resume" beside it is hidden on a first visit
    // but belongs to the same screen. The room is not shown at start; "top"
    // draws straight under the root, whose other children are not pulled in.
    std::ofstream(dir / "scene.json") << R"({"nodes": {"name": "Canvas", "children": [
        {"name": "title", "children": [
            {"name": "shown", "components": [{"type": "Sprite", "picture": "art/shown.png"}]},
            {"name": "resume", "active": false, "components": [{"type": "Sprite", "picture": "art/resume.png"}]}]},
        {"name": "top", "components": [{"type": "Sprite", "picture": "art/top.png"}]},
        {"name": "room", "active": false, "children": [
            {"name": "wall", "components": [{"type": "Sprite", "picture": "art/room.png"}]}]}]}})";
    const ProgramRun r = run("assets " + dir.string());
    ASSERT_EQ(r.code, 0) << r.output;
    const auto j = nlohmann::json::parse(r.output);
    EXPECT_EQ(j["first_frames"], nlohmann::json({"art/shown.png", "art/top.png"}));
    EXPECT_EQ(j["title"], nlohmann::json({"art/resume.png", "art/shown.png", "art/top.png"}));
    EXPECT_EQ(j["pictures"], nlohmann::json({{"art/shown.png", {4, 6}},
                                             {"art/resume.png", {10, 2}},
                                             {"art/room.png", {3, 3}},
                                             {"art/top.png", {2, 2}}}));

    std::ofstream(dir / "scene.json")
        << R"({"nodes": {"name": "Canvas", "components": [{"type": "Sprite", "picture": "art/none.png"}]}})";
    EXPECT_EQ(run("assets " + dir.string()).code, 3) << "a bad scene";
    EXPECT_EQ(run("assets " + dir.string() + " --seconds x").code, 2);
    std::filesystem::remove_all(dir);
}

TEST(AssetsCommand, TheDemosTitleComesWithTheEngine) {
    const ProgramRun r = run(std::string("assets ") + LATCHKEY_SOURCE_DIR + "/scenes/demo");
    ASSERT_EQ(r.code, 0) << r.output;
    const auto j = nlohmann::json::parse(r.output);
    const auto& title = j["title"];
    for (const char* p : {"art/btn_play.png", "art/btn_resume.png"})
        EXPECT_NE(std::find(title.begin(), title.end(), p), title.end()) << p << " in " << title;
    EXPECT_LT(title.size(), j["pictures"].size() / 4) << "the rooms' pictures follow later";
}

}  // namespace
