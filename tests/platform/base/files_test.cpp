// The persistent data folder: names that stay inside it, atomic replacement.
#include "platform/base/files.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

namespace {

// The data folder sits one level below base_, so a name such as "../escape.txt" would land in
// base_, where a test can look for it and TearDown removes it.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        base_ = fs::temp_directory_path() / ("lk-files-" + std::to_string(rd()) + std::to_string(rd()));
        root_ = base_ / "data";
        folder_ = std::make_unique<lk::DataFolder>(root_.string());
        ASSERT_TRUE(folder_->prepare().ok());
    }
    void TearDown() override {
        std::error_code ec;
        // The overload with an error code does not throw, so a failed removal cannot turn a
        // passing test into a failing one.
        fs::remove_all(base_, ec);
    }
    lk::DataFolder& folder() { return *folder_; }

    // Every entry on disk, hidden ones included.
    std::vector<std::string> on_disk() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting lets tests compare against a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Reads through the folder under test. A failed read is recorded as a test failure and yields
    // a marker text, so the caller's own comparison fails as well instead of reading an empty
    // optional.
    std::string content(const std::string& name) {
        auto r = folder().read_text(name, lk::kSaveFile);
        EXPECT_TRUE(r.ok()) << r.error;
        return r.value.value_or("<unreadable>");
    }
    // The default is 1 MiB, large enough that a write can be stopped part-way.
    static std::string big_text(char fill, std::size_t size = 1u << 20) { return std::string(size, fill); }

    fs::path base_;
    fs::path root_;
    std::unique_ptr<lk::DataFolder> folder_;
};

TEST_F(Files, WriteReadListRemove) {
    EXPECT_FALSE(folder().exists("save.txt"));
    // The explicit length matters: built from a plain C string, the text would end at its first
    // zero byte and the test would not cover binary content.
    ASSERT_TRUE(folder().atomic_write("save.txt", std::string("\x00\x01binary", 8)).ok());
    ASSERT_TRUE(folder().atomic_write("b.png", lk::Bytes{1, 2, 3}).ok());
    ASSERT_TRUE(folder().atomic_write("empty", std::string()).ok());

    EXPECT_TRUE(folder().exists("save.txt"));
    EXPECT_EQ(content("save.txt"), std::string("\x00\x01binary", 8));
    EXPECT_EQ(folder().read("b.png", lk::kSaveFile).value, (lk::Bytes{1, 2, 3}));
    EXPECT_EQ(content("empty"), "");
    EXPECT_EQ(folder().list(), (std::vector<std::string>{"b.png", "empty", "save.txt"}));

    // Writing to a name that already exists replaces the content whole; nothing of the longer
    // first record may remain.
    ASSERT_TRUE(folder().atomic_write("save.txt", "second").ok());
    EXPECT_EQ(content("save.txt"), "second");

    EXPECT_TRUE(folder().remove("save.txt").ok());
    EXPECT_FALSE(folder().exists("save.txt"));
    // Removing a file twice is an error marked as missing, so a caller can tell "already gone"
    // from a removal that failed for another reason.
    const lk::FileStatus again = folder().remove("save.txt");
    EXPECT_TRUE(again.missing);
    EXPECT_NE(again.error.find("save.txt"), std::string::npos);

    const auto missing = folder().read("save.txt", lk::kSaveFile);
    EXPECT_TRUE(missing.missing);
    EXPECT_FALSE(missing.value);
    EXPECT_EQ(folder().list(), (std::vector<std::string>{"b.png", "empty"}));
}

TEST_F(Files, NamesThatWouldLeaveTheFolderAreRefused) {
    // With the directory present, "sub/inner.txt" could really be created, so its refusal has to
    // come from the name check and not from a missing parent.
    fs::create_directories(root_ / "sub");
    const std::vector<std::string> names = {
        "",
        ".",
        "..",
        "../escape.txt",
        "sub/inner.txt",
        "/tmp/abs.txt",
        "..\\escape.txt",
        "a\\b",
        "C:drive.txt",
        std::string("nul\0byte", 8),
        std::string(lk::DataFolder::temp_prefix) + "x",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE("name '" + name + "'");
        EXPECT_FALSE(lk::DataFolder::check_name(name).empty());
        // An empty path stands for a refused name, so callers must test for it before using the
        // result.
        EXPECT_EQ(folder().path_of(name), "");
        EXPECT_FALSE(folder().exists(name));
        const lk::FileStatus w = folder().atomic_write(name, "x");
        EXPECT_FALSE(w.ok());
        const auto r = folder().read(name, lk::kSaveFile);
        EXPECT_FALSE(r.ok());
        // A refused name must not look like an absent file: code that starts afresh when a save is
        // missing would otherwise hide the refusal.
        EXPECT_FALSE(r.missing);
        EXPECT_FALSE(folder().remove(name).ok());
    }
    EXPECT_FALSE(fs::exists(base_ / "escape.txt"));
    EXPECT_FALSE(fs::exists(root_ / "sub" / "inner.txt"));
    // Looks at the disk itself rather than list(), so a temporary file left by a refused write
    // would be seen too.
    EXPECT_EQ(on_disk(), (std::vector<std::string>{"sub"}));
    // Dots inside a plain name are fine.
    EXPECT_TRUE(lk::DataFolder::check_name("Tavlo_template_v33.txt").empty());
    EXPECT_TRUE(lk::DataFolder::check_name("..hidden").empty());
}

// The producer fails half-way: while it runs the target still reads as the
// old file, and afterwards it is untouched and no temporary file remains.
TEST_F(Files, AbandonedWriteLeavesOldFile) {
    const std::string old_text = big_text('o');
    ASSERT_TRUE(folder().atomic_write("save.txt", old_text).ok());

    struct Case {
        const char* what;
        bool do_throw;
    };
    for (const Case c : {Case{"returns false", false}, Case{"throws", true}}) {
        SCOPED_TRACE(c.what);
        bool checked_mid_write = false;
        // The producer can give up in two ways, by returning false or by throwing. Both must come
        // back as a failed status, and the exception must not escape from atomic_write_with.
        const lk::FileStatus st = folder().atomic_write_with("save.txt", [&](lk::FileSink& sink) {
            const std::string half = big_text('n', old_text.size() / 2);
            EXPECT_TRUE(sink.write(half));
            // Half of the new text, 512 KiB, has gone to the sink by now, yet a reader still gets
            // the complete old file, because the new bytes go to a separate temporary file until
            // the replace.
            EXPECT_EQ(content("save.txt"), old_text);
            checked_mid_write = true;
            if (c.do_throw) throw std::runtime_error("serialiser broke");
            return false;
        });
        // Guards against a write that fails before it calls the producer, which would pass the
        // remaining checks without testing anything.
        EXPECT_TRUE(checked_mid_write);
        EXPECT_FALSE(st.ok());
        if (c.do_throw) {
            // The exception's own message has to reach the status, as it is the one clue to what
            // broke.
            EXPECT_NE(st.error.find("serialiser broke"), std::string::npos) << st.error;
        }
        EXPECT_EQ(content("save.txt"), old_text);
        EXPECT_EQ(on_disk(), (std::vector<std::string>{"save.txt"}));
    }
}

#if defined(__linux__)
// A real write error from the system (the file size limit, like a full
// disk) in the middle of a large write.
TEST_F(Files, SystemWriteErrorLeavesOldFile) {
    const std::string old_text = "old content";
    ASSERT_TRUE(folder().atomic_write("save.txt", old_text).ok());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write call return an error instead.
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit alone; the hard limit stays as it was, so the old value can be
    // restored without privileges. The 1 MiB text below crosses 64 KiB part-way through.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const lk::FileStatus st = folder().atomic_write("save.txt", big_text('n'));
    // The limit and the signal handler belong to the whole process. They are put back before any
    // check, so that a failed expectation and later tests can still write files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.error.find("save.txt"), std::string::npos) << st.error;
    EXPECT_EQ(content("save.txt"), old_text);
    EXPECT_EQ(on_disk(), (std::vector<std::string>{"save.txt"}));
}
#endif

TEST_F(Files, FailedRenameRemovesTemporaryFile) {
    // A regular file cannot be renamed over a directory, so the write itself succeeds and the last
    // step fails. The child shows that the directory was not cleared to make room.
    fs::create_directories(root_ / "taken" / "child");
    const lk::FileStatus st = folder().atomic_write("taken", "x");
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.error.find("taken"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(root_ / "taken" / "child"));
    EXPECT_EQ(on_disk(), (std::vector<std::string>{"taken"}));
    // list() and exists() skip the directory although it is on disk under that very name.
    EXPECT_TRUE(folder().list().empty());
    EXPECT_FALSE(folder().exists("taken"));
}

TEST_F(Files, PrepareCreatesFolderAndSweepsInterruptedWrites) {
    const fs::path nested = base_ / "a" / "b";
    // Construction creates nothing: until prepare() runs, the folder is absent, and queries answer
    // as for an empty folder rather than failing.
    lk::DataFolder deep(nested.string());
    EXPECT_FALSE(deep.exists("x"));
    EXPECT_TRUE(deep.list().empty());
    ASSERT_TRUE(deep.prepare().ok());
    EXPECT_TRUE(fs::is_directory(nested));

    // Imitates what a crash leaves: a file with the temporary prefix and half its content. It
    // stays on disk, hidden from list(), until the next prepare() deletes it.
    std::ofstream(nested / (std::string(lk::DataFolder::temp_prefix) + "1-save.txt")) << "half";
    ASSERT_TRUE(deep.atomic_write("save.txt", "whole").ok());
    EXPECT_EQ(deep.list(), (std::vector<std::string>{"save.txt"}));
    ASSERT_TRUE(deep.prepare().ok());
    // Counts raw directory entries, since list() would hide a temporary file that had not been
    // swept.
    EXPECT_EQ(std::distance(fs::directory_iterator(nested), fs::directory_iterator()), 1);

    // A plain file where the folder should be must make prepare() fail with the path in its
    // message, not be replaced.
    std::ofstream(base_ / "plain") << "a file";
    const lk::FileStatus blocked = lk::DataFolder((base_ / "plain").string()).prepare();
    EXPECT_FALSE(blocked.ok());
    EXPECT_NE(blocked.error.find("plain"), std::string::npos);
}

}  // namespace

// Whole files by path: sizes about the reader's growth steps come back byte
// for byte; a missing file is reported as missing.
TEST_F(Files, ReadWholeFileByPath) {
    for (std::size_t size : {0u, 1u, 61439u, 61440u, 65536u, 65537u, 200001u}) {
        lk::Bytes bytes(size);
        // The i / 251 term keeps the pattern from repeating every 256 bytes: index 0 gives 0,
        // while index 256 gives 1792 + 1, which is 1 in a byte. A block copied to the wrong offset
        // therefore changes the content.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        ASSERT_TRUE(folder().atomic_write("f", bytes).ok());
        const auto back = lk::read_whole_file((root_ / "f").string(), lk::kSaveFile);
        ASSERT_TRUE(back.value) << size << ": " << back.error;
        EXPECT_TRUE(*back.value == bytes) << size;
    }
    const auto nothing = lk::read_whole_file((root_ / "nothing").string(), lk::kSaveFile);
    EXPECT_TRUE(nothing.missing);
    EXPECT_FALSE(nothing.value);
    // rfind with position 0 matches at the start alone, so this is a prefix test; the rest of the
    // message is left open.
    EXPECT_EQ(nothing.error.rfind("cannot open save file '", 0), 0u) << nothing.error;
}

// Only regular files are read, and none past its kind's limit: a device or a
// FIFO is refused at once (a FIFO would otherwise wait in open for a writer
// forever), a file one byte over the limit is refused, one at the limit reads.
TEST_F(Files, ReadWholeFileRefusesEndlessAndOversizedInput) {
    constexpr lk::FileKind kind{"test file", 1000};
    fs::create_directories(root_ / "dir");
    // Nothing ever opens the FIFO for writing, so a reader that opened it in the ordinary blocking
    // way would hang this test.
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    std::ofstream(root_ / "at-limit", std::ios::binary) << std::string(1000, 'a');
    std::ofstream(root_ / "over-limit", std::ios::binary) << std::string(1001, 'a');
    // Sparse: a size far past any limit, no disk used.
    {
        std::ofstream(root_ / "huge", std::ios::binary) << "";
        // The braces make the shift 64 bits wide; 8 << 30 is 8 GiB and would overflow an int.
        fs::resize_file(root_ / "huge", std::uintmax_t{8} << 30);
    }
    const struct {
        std::string path;
        const char* error;  // empty: reads
    } cases[] = {
        {(root_ / "at-limit").string(), ""},
        {(root_ / "over-limit").string(), "is larger than 1000 bytes, the most a test file may hold"},
        {(root_ / "huge").string(), "is larger than 1000 bytes, the most a test file may hold"},
        {"/dev/zero", "test file '/dev/zero' is not a regular file"},
        {(root_ / "fifo").string(), "is not a regular file"},
        {(root_ / "dir").string(), "is not a regular file"},
        // Its size reads as 0; the limit holds while reading.
        {"/proc/self/status", "is larger than 1000 bytes, the most a test file may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto r = lk::read_whole_file(c.path, kind);
        // An empty text marks the case that must succeed. It is handled first because every string
        // contains the empty string, so the find below could not tell it apart.
        if (!*c.error) {
            ASSERT_TRUE(r.value) << r.error;
            EXPECT_EQ(r.value->size(), 1000u);
            continue;
        }
        EXPECT_FALSE(r.value);
        // These paths exist, so a refusal must not be reported as missing.
        EXPECT_FALSE(r.missing);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
    }
    // The data folder reads the same way.
    const auto dir = folder().read("dir", kind);
    EXPECT_FALSE(dir.value);
    EXPECT_NE(dir.error.find("is not a regular file"), std::string::npos) << dir.error;
    EXPECT_FALSE(folder().read("over-limit", kind).value);
}

// A size moves to a larger unit when it divides evenly: 2048 is exactly 2 KiB, but 1536 would be
// 1.5 KiB and stays in bytes, so a message never shows a rounded limit.
TEST(FileSizes, ReadAsTextInMessages) {
    EXPECT_EQ(lk::size_text(0), "0 bytes");
    EXPECT_EQ(lk::size_text(1), "1 byte");
    EXPECT_EQ(lk::size_text(1023), "1023 bytes");
    EXPECT_EQ(lk::size_text(1536), "1536 bytes");
    EXPECT_EQ(lk::size_text(2048), "2 KiB");
    EXPECT_EQ(lk::size_text(std::size_t{32} << 20), "32 MiB");
    EXPECT_EQ(lk::size_text(std::size_t{8} << 30), "8 GiB");
}

// While a folder is claimed it is locked; every DataFolder of this process
// on it shares the one claim, which ends with the last of them.
TEST_F(Files, AFolderIsClaimedWhileADataFolderOnItLives) {
    // Tries to take the lock through a descriptor of its own. An flock lock belongs to the open
    // file description, so a fresh open conflicts even inside the same process. LOCK_NB makes the
    // attempt return at once, and closing the descriptor drops a lock that was obtained.
    const auto locked_elsewhere = [&] {
        const int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
        const bool taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) ::close(fd);
        return taken;
    };
    EXPECT_TRUE(locked_elsewhere());
    {
        lk::DataFolder again(root_.string());
        // A second folder on the same path must join the claim the fixture already holds; taking a
        // separate lock would conflict with it and report in_use.
        const lk::FileStatus st = again.prepare();
        EXPECT_TRUE(st.ok()) << st.error;
        EXPECT_FALSE(st.in_use);
        const lk::DataFolder copy = again;
        // Gives up the fixture's share first, leaving again and its copy as holders. Both end with
        // the block, and the folder must then be free. TearDown works from base_ and does not need
        // folder_.
        folder_.reset();
        EXPECT_TRUE(locked_elsewhere()) << "a copy still holds it";
    }
    EXPECT_FALSE(locked_elsewhere());
}
