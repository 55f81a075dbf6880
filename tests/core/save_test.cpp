// The save file: first start, reset, resume, the record's shape and bad files.
#include <fcntl.h>
#include <limits>
#include <linux/fs.h>
#include <random>
#include <set>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/save_data.h"
#include "tests/core/core_fixture.h"

namespace core_test {
namespace {

// Tests the save file both through a started game and through the encoder and decoder alone. The
// game tests share one path: start, change Global's shared tables, save, then start again on the
// same data folder and look at what came back. The tests of bad files put bytes in the folder
// before the start, then use the folder's listing, the log and the Resume button to tell whether
// the old file was kept and a fresh one written.
std::vector<std::string> files_in(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // directory_iterator promises no order, and callers rely on places in the list, such as
    // names[1].
    std::sort(out.begin(), out.end());
    return out;
}

SaveData read_save(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SaveData d;
    std::string why;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed decode is
    // recorded against the calling test and d is returned all the same.
    EXPECT_TRUE(decode_save_data(bytes, d, &why)) << why;
    return d;
}

using SaveTest = CoreTest;

const std::filesystem::path kRegressions = LATCHKEY_SOURCE_DIR "/tests/fuzz/regressions/save_reader";

TEST_F(SaveTest, FirstStartWritesTheInitialStateAndHidesResume) {
    start();
    EXPECT_TRUE(lk::log().contains("save file not exist"));
    ASSERT_TRUE(std::filesystem::exists(save_path()));
    EXPECT_EQ(read_save(save_path()), SaveData{});
    EXPECT_FALSE(active("Title/Play_Page/Resume"));
    EXPECT_TRUE(active("Title"));
}

TEST_F(SaveTest, ResumeRestoresTablesAndAnInventoryOfAnyLengthAndOrder) {
    start();
    // 104 is the last index of each table. door_arr gets only index 0, so that it differs from the
    // others and a mix-up between tables would show.
    Global::hit_arr[104] = Global::obj_arr[104] = Global::obj_eff_arr1[104] = true;
    Global::seen_arr[104] = Global::code_arr[104] = Global::door_arr[0] = true;
    // Zeros in the middle, a repeated 9 and no order: the list must come back as it is, neither
    // sorted nor packed.
    Global::inv_arr = {9, 0, 3, 9, 104, 1, 7};
    // A fresh state has this false and hides the Resume button, so it is raised for the button to
    // show after the restart.
    Global::resume = true;
    global().SaveGame();

    start();  // a new program start on the same data folder
    EXPECT_TRUE(lk::log().contains("load game"));
    EXPECT_TRUE(Global::hit_arr[104] && Global::obj_arr[104] && Global::obj_eff_arr1[104]);
    EXPECT_TRUE(Global::seen_arr[104] && Global::code_arr[104] && Global::door_arr[0]);
    EXPECT_FALSE(Global::door_arr[104]);
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{9, 0, 3, 9, 104, 1, 7}));
    EXPECT_TRUE(active("Title/Play_Page/Resume"));
    EXPECT_EQ(Global::current_bg, 1);
}

TEST_F(SaveTest, ResetDataDeletesTheFileAndClearsTheState) {
    start();
    Global::code_arr[3] = true;
    Global::inv_arr = {5};
    Global::resume = true;
    global().ResetData();
    EXPECT_FALSE(std::filesystem::exists(save_path()));
    EXPECT_TRUE(lk::log().contains("Data reset complete!"));
    EXPECT_FALSE(Global::code_arr[3]);
    // A cleared inventory is four zeros, not an empty list.
    EXPECT_EQ(Global::inv_arr, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(Global::resume);

    // A file gone since start-up: a new game still starts from nothing, silently.
    lk::log().clear();
    Global::code_arr[4] = true;
    // The first ResetData deleted the file, so this call finds none. It clears the tables all the
    // same but leaves out the line about a completed reset.
    global().ResetData();
    EXPECT_FALSE(Global::code_arr[4]);
    EXPECT_FALSE(lk::log().contains("Data reset complete!"));
}

TEST_F(SaveTest, LoadWithoutAFileChangesNothing) {
    start();
    // The first start wrote a fresh save, which has to go before LoadGame can find nothing.
    std::filesystem::remove(save_path());
    Global::obj_arr[2] = true;
    global().LoadGame();
    EXPECT_TRUE(lk::log().contains("There is no save data!"));
    EXPECT_TRUE(Global::obj_arr[2]);
}

TEST_F(SaveTest, BadFilesAreKeptAsideAndTheGameStartsFresh) {
    SaveData other;
    other.resume = true;
    std::vector<std::uint8_t> good = encode_save_data(other);
    // The fixed seed gives the same 300 bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string random_bytes;
    for (int i = 0; i < 300; ++i) random_bytes += static_cast<char>(rng() & 0xff);
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"truncated", std::string(good.begin(), good.begin() + good.size() / 2)},
        {"another record shape", std::string("\x83\x68OtherRec\x80\x80", 12)},
        {"random bytes", random_bytes},
        {"empty", ""},
    };
    // Saves that once crashed the reader or that hold what no game produces
    // (huge declared lengths, deep nesting, absurd inventories).
    for (const auto& e : std::filesystem::directory_iterator(kRegressions)) {
        std::ifstream in(e.path(), std::ios::binary);
        cases.push_back({e.path().filename().string(),
                         std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
    }
    // Four cases are written out above, so more than eight means that at least five came from the
    // regressions folder. An empty folder would otherwise pass unnoticed.
    ASSERT_GT(cases.size(), 8u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves two files, the one kept aside and the fresh save. The count of
        // two below holds only if each case begins with an empty folder.
        std::filesystem::remove_all(data_dir);
        std::filesystem::create_directories(data_dir);
        write_save(c.bytes);
        start();
        EXPECT_TRUE(lk::log().mentions("save file unreadable")) << c.name;
        EXPECT_FALSE(Global::resume);
        EXPECT_FALSE(active("Title/Play_Page/Resume"));
        // The bad file is still there under another name, and a fresh save was written.
        const auto names = files_in(data_dir);
        // An ASSERT, because names[1] is read next. In sorted order the kept file comes after the
        // save itself.
        ASSERT_EQ(names.size(), 2u);
        EXPECT_NE(names[1].find(".unreadable-"), std::string::npos);
        EXPECT_EQ(read_save(save_path()), SaveData{});
    }
}

TEST_F(SaveTest, UnreadableSavesWithinOneSecondAreAllKeptAside) {
    // Three bad starts in a row, far faster than one a second: three files aside.
    for (int i = 0; i < 3; ++i) {
        // This replaces the fresh save that the last start left. Each round writes a different
        // text, so a kept file that was overwritten by a later one would be missed below.
        write_save(std::string("not a save ") + std::to_string(i));
        start();
    }
    std::vector<std::string> aside;
    for (const auto& name : files_in(data_dir))
        if (name.find(".unreadable-") != std::string::npos) aside.push_back(name);
    ASSERT_EQ(aside.size(), 3u);
    // A set compares what the kept files hold without depending on how their names sort.
    std::set<std::string> contents;
    for (const auto& name : aside) {
        std::ifstream in(data_dir / name, std::ios::binary);
        contents.insert(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    EXPECT_EQ(contents, (std::set<std::string>{"not a save 0", "not a save 1", "not a save 2"}));
}

TEST_F(SaveTest, TheReaderRefusesWhatNoGameWrites) {
    SaveData d;
    std::string why;
    // Both upper limits at once, the longest list and the highest item number, are still accepted.
    // The bytes are made before the decoder is entered, so d can be source and target in one call.
    d.inv_arr.assign(kMaxInventoryEntries, 104);
    EXPECT_TRUE(decode_save_data(encode_save_data(d), d, &why)) << why;
    // The rows lie just past each limit: 1001 entries where 1000 are allowed, and items -1 and 105
    // around the range 0 to 104. The smallest int32 is the far end.
    const struct {
        std::vector<std::int32_t> inv;
        const char* reason;
    } refused[] = {
        {std::vector<std::int32_t>(kMaxInventoryEntries + 1, 1), "1001 entries"},
        {{1, -1}, "entry 1 is -1"},
        {{105}, "entry 0 is 105"},
        {{std::numeric_limits<std::int32_t>::min()}, "entry 0 is -2147483648"},
    };
    for (const auto& c : refused) {
        // The encoder writes such lists as they are. It is the decoder that refuses them and says
        // which entry or count is wrong.
        d.inv_arr = c.inv;
        SaveData back;
        EXPECT_FALSE(decode_save_data(encode_save_data(d), back, &why)) << c.reason;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST_F(SaveTest, TheRecordNamesItsClassMembersAndTypes) {
    SaveData d;
    d.inv_arr = {1, 0, 104};
    d.door_arr[104] = true;
    const auto bytes = encode_save_data(d);
    const std::string text(bytes.begin(), bytes.end());
    // The names and types stand in the file as plain text, so renaming a member or changing a
    // table's length changes the format, and saves already written would no longer match it.
    for (const char* name : {"SaveData", "hit_arr", "obj_eff_arr1", "obj_arr", "seen_arr", "code_arr", "door_arr",
                             "inv_arr", "resume", "bool[105]", "int32[]"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    SaveData back;
    std::string why;
    ASSERT_TRUE(decode_save_data(bytes, back, &why)) << why;
    EXPECT_EQ(back, d);

    // Same bytes with one member renamed: refused.
    std::string renamed = text;
    // Both names have 8 characters, so the lengths and positions in the record stay right and the
    // name alone causes the refusal.
    renamed.replace(renamed.find("seen_arr"), 8, "seen_xyz");
    EXPECT_FALSE(decode_save_data(std::vector<std::uint8_t>(renamed.begin(), renamed.end()), back, &why));
    EXPECT_NE(why.find("seen_arr"), std::string::npos);
}

TEST_F(SaveTest, AnInterruptedWriteLeavesTheOldSaveIntact) {
    start();
    Global::code_arr[1] = true;
    global().SaveGame();
    // A crash between the temp write and the rename leaves a temp file beside
    // the old save; the next start reads the old save and clears the temp.
    std::ofstream(data_dir / ".lk-tmp-Tavlo_template_v33.txt.crash", std::ios::binary) << "half";
    start();
    EXPECT_TRUE(Global::code_arr[1]);
    EXPECT_FALSE(lk::log().mentions("unreadable"));
}

TEST_F(SaveTest, AnUnwritableFolderIsLoggedAndTheGameGoesOn) {
    start();
    std::filesystem::remove_all(data_dir);
    // With a plain file in the folder's place, any path below it fails to open, for root as well,
    // which permission bits would not stop.
    std::ofstream(data_dir.string()) << "a file where the folder was";
    global().SaveGame();
    EXPECT_TRUE(lk::log().mentions("save failed"));
    runner->frames(1);
    std::filesystem::remove(data_dir);
}

std::string content_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(SaveTest, AnUnreadableSaveWhoseKeptAsideNameIsTooLongIsKeptUnderAShorterOne) {
    // 230 bytes of two-byte characters: the save's name (and its temporary
    // file's) fits the file system's 255, the name with ".unreadable-<time>"
    // does not; keeping it aside failed and the fresh save replaced it.
    std::string name;
    // 115 times 2 bytes is 230, and ".txt" makes 234.
    for (int i = 0; i < 115; ++i) name += "\u00e9";
    const auto save = data_dir / (name + ".txt");
    std::ofstream(save, std::ios::binary) << "the player's unreadable save";
    start(lk::PlatformKind::desktop, R"("game_name": ")" + name + R"(")");
    EXPECT_TRUE(lk::log().mentions("kept as"));
    std::string kept;
    for (const auto& file : files_in(data_dir))
        if (file.find(".unreadable-") != std::string::npos) kept = file;
    ASSERT_FALSE(kept.empty());
    // The kept name may be no longer than the save's own 234 bytes, a length the file system has
    // already accepted.
    EXPECT_LE(kept.size(), save.filename().string().size());
    // 202 bytes are 101 whole characters. The 12 bytes checked next are the length of
    // ".unreadable-", so the marker must follow directly.
    EXPECT_EQ(kept.compare(0, 202, name, 0, 202), 0) << kept;
    EXPECT_EQ(kept.compare(202, 12, ".unreadable-"), 0) << "cut between whole characters: " << kept;
    EXPECT_EQ(content_of(data_dir / kept), "the player's unreadable save");
    EXPECT_EQ(read_save(save), SaveData{});
}

// The file system's immutable flag: the one refusal of a rename that root meets too.
bool set_immutable(const std::filesystem::path& p, bool on) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first, so that only the immutable bit changes and the file's
    // other flags stay.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // If the read failed, flags does not hold the file's real flags, so nothing is written back.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST_F(SaveTest, AnUnreadableSaveThatCannotBeKeptAsideIsNeverWrittenOver) {
    write_save("the player's unreadable save");
    // Setting the flag needs a file system that has it and a privileged user. Without both, the
    // refusal cannot be brought about and the test is skipped.
    if (!set_immutable(save_path(), true)) GTEST_SKIP() << "the file system has no immutable flag for this user";
    start();
    // An immutable file cannot be deleted either, so the flag is cleared before the first ASSERT
    // that could end the test early.
    set_immutable(save_path(), false);  // from here on only the game keeps it
    EXPECT_TRUE(lk::log().mentions("could not be kept aside"));
    EXPECT_TRUE(lk::log().mentions("this game is not saved"));
    EXPECT_FALSE(lk::log().mentions("save failed")) << "no fresh save was tried over it";
    // The player is told once, and plays on.
    const auto& asked = runner->device_services().dialogs->asked();
    // An ASSERT, because asked[0] is read next.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.title, Global::kSavingOffTitle);
    EXPECT_TRUE(active("Title"));
    press_play();
    Global::code_arr[1] = true;
    global().SaveGame();
    // In an ordinary game this deletes the save. Here it must neither delete the player's file nor
    // turn saving on again, which the SaveGame after it would reveal.
    global().ResetData();
    global().SaveGame();
    runner->frames(2);
    // Two more saves and a reset have not asked the player again.
    EXPECT_EQ(runner->device_services().dialogs->asked().size(), 1u);
    EXPECT_EQ(content_of(save_path()), "the player's unreadable save");
    // The old save is the only file: no copy aside, no fresh save and no temporary file left
    // behind.
    EXPECT_EQ(files_in(data_dir), (std::vector<std::string>{save_path().filename().string()}));
}

}  // namespace
}  // namespace core_test
