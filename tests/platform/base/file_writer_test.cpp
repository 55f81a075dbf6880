// Saves written off the game's thread: coalescing keeps the last record, and
// a crash between the temporary write and the replace leaves the previous
// file whole.
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <string>

#include "platform/base/files.h"

namespace fs = std::filesystem;

namespace {

lk::Bytes bytes_of(const std::string& s) { return lk::Bytes(s.begin(), s.end()); }

// Counts hidden files too, so a leftover temporary file shows up in the total; subdirectories are
// not counted.
std::size_t entries_in(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

// A failed read comes back as its error in parentheses, so the comparison fails with the reason in
// its message.
std::string text_of(const lk::DataFolder& folder, const std::string& name) {
    const auto r = folder.read_text(name, lk::kSaveFile);
    return r.value ? *r.value : "(" + r.error + ")";
}

// Holds the writer's first replace until the test lets it go.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool reached = false, open = false;
};
// The hook takes no arguments, so it finds its gate here. Set this before installing wait_at_gate.
Gate* g_gate = nullptr;
void wait_at_gate() {
    std::unique_lock<std::mutex> lock(g_gate->m);
    g_gate->reached = true;
    g_gate->cv.notify_all();
    // open is never set back to false, so later replaces pass straight through once the test has
    // opened the gate.
    g_gate->cv.wait(lock, [] { return g_gate->open; });
}

class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("lk-writer-" + std::to_string(rd()));
        folder_ = std::make_unique<lk::DataFolder>(root_.string());
        ASSERT_TRUE(folder_->prepare().ok());
    }
    void TearDown() override {
        // The hook is static and outlives the fixture. Left in place, it would run in the next
        // test and reach for a gate that is gone.
        lk::DataFolder::set_before_replace(nullptr);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path root_;
    std::unique_ptr<lk::DataFolder> folder_;
};

TEST_F(FileWriterTest, ABurstOfSavesLeavesTheLastRecordOnDiskOnceDrained) {
    lk::FileWriter writer(*folder_);
    for (int i = 0; i <= 200; ++i) writer.write("game.txt", bytes_of("record " + std::to_string(i)));
    writer.drain();
    EXPECT_EQ(text_of(*folder_, "game.txt"), "record 200");
    EXPECT_TRUE(writer.take_failures().empty());
    EXPECT_EQ(entries_in(root_), 1u) << "no temporary file is left";
}

TEST_F(FileWriterTest, SavesArrivingDuringAWriteAreCoalescedIntoOneWriteOfTheLatest) {
    // Declared before the writer, so it is destroyed after it and the writer's thread cannot meet
    // a dead gate.
    Gate gate;
    g_gate = &gate;
    lk::DataFolder::set_before_replace(wait_at_gate);
    lk::FileWriter writer(*folder_);
    writer.write("game.txt", bytes_of("first"));
    {
        std::unique_lock<std::mutex> lock(gate.m);
        gate.cv.wait(lock, [&] { return gate.reached; });
    }
    // The first write is under way; these three wait, and only the last counts.
    writer.write("game.txt", bytes_of("second"));
    // Coalescing goes by file name: this record must survive although game.txt is saved again
    // after it.
    writer.write("other.txt", bytes_of("kept too"));
    writer.write("game.txt", bytes_of("third"));
    {
        std::lock_guard<std::mutex> lock(gate.m);
        gate.open = true;
    }
    gate.cv.notify_all();
    writer.drain();
    EXPECT_EQ(text_of(*folder_, "game.txt"), "third");
    EXPECT_EQ(text_of(*folder_, "other.txt"), "kept too");
    // The three are "first", "third" and "kept too"; "second" was replaced while it waited.
    EXPECT_EQ(writer.writes_done(), 3u);
}

// _Exit runs no destructors, so nothing gets a chance to tidy up the temporary file, as in a real
// crash.
[[noreturn]] void crash() { std::_Exit(9); }

TEST_F(FileWriterTest, ACrashBetweenTheTemporaryWriteAndTheReplaceLeavesThePreviousSave) {
    ASSERT_TRUE(folder_->atomic_write("game.txt", "previous").ok());
    // The block runs in a child process. Its hook and writer thread stay there, while the files it
    // leaves are seen by the checks below.
    EXPECT_EXIT(
        {
            lk::DataFolder::set_before_replace(crash);
            lk::FileWriter writer(*folder_);
            writer.write("game.txt", bytes_of("new"));
            writer.drain();
        },
        ::testing::ExitedWithCode(9), "");
    EXPECT_EQ(text_of(*folder_, "game.txt"), "previous");
    EXPECT_EQ(entries_in(root_), 2u) << "the new record waits in its temporary file";
    // The next start clears what the crash left behind.
    ASSERT_TRUE(folder_->prepare().ok());
    EXPECT_EQ(entries_in(root_), 1u);
    EXPECT_EQ(text_of(*folder_, "game.txt"), "previous");
}

TEST_F(FileWriterTest, AFailedWriteIsHandedToTheGamesThread) {
    lk::FileWriter writer(*folder_);
    // write() reports nothing itself. The refused name surfaces through take_failures() once the
    // queue is drained, and taking the failures empties the list.
    writer.write("../outside.txt", bytes_of("x"));
    writer.drain();
    const auto failures = writer.take_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(writer.take_failures().empty());
}

}  // namespace
