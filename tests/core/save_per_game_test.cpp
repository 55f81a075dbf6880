// A save per game: the scene names its game, the save file carries that name,
// and two games on one data folder never see each other's progress.
#include "core/title.h"
#include "tests/core/core_fixture.h"

namespace core_test {
namespace {

using SavePerGameTest = CoreTest;

TEST_F(SavePerGameTest, TwoGamesOnOneDataFolderKeepSeparateSaves) {
    const auto first = data_dir / "Attic.txt";
    const auto second = data_dir / "Cellar.txt";
    start(lk::PlatformKind::desktop, R"("game_name": "Attic")");
    press_play();
    // A game in progress, as a room background's start leaves it.
    Global::resume = true;
    Global::obj_arr[7] = true;
    global().SaveGame();

    start(lk::PlatformKind::desktop, R"("game_name": "Cellar")");
    EXPECT_FALSE(Global::resume) << "the second game does not offer the first one's progress";
    EXPECT_FALSE(Global::obj_arr[7]);
    EXPECT_FALSE(active("Title/Play_Page/Resume"));
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));

    start(lk::PlatformKind::desktop, R"("game_name": "Attic")");
    EXPECT_TRUE(Global::resume) << "the first game still resumes";
    EXPECT_TRUE(Global::obj_arr[7]);
    EXPECT_TRUE(active("Title/Play_Page/Resume"));
}

TEST_F(SavePerGameTest, WithoutAGameNameTheSaveKeepsItsEarlierName) {
    start();
    EXPECT_EQ(Global::game_name, "Tavlo_template_v33");
    EXPECT_TRUE(std::filesystem::exists(save_path()));
}

TEST_F(SavePerGameTest, AGameNameThatCannotNameAFileFallsBackToTheEarlierName) {
    start(lk::PlatformKind::desktop, R"("game_name": "../elsewhere")");
    EXPECT_EQ(Global::game_name, "Tavlo_template_v33");
    EXPECT_TRUE(std::filesystem::exists(save_path()));
    EXPECT_FALSE(std::filesystem::exists(data_dir.parent_path() / "elsewhere.txt"));
    EXPECT_TRUE(lk::log().mentions("game_name '../elsewhere' cannot name the save file"));
}

}  // namespace
}  // namespace core_test
