// The persistent data folder: names that stay inside it, atomic replacement.
#include "platform/base/files.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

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
        fs::remove_all(base_, ec);
    }
    lk::DataFolder& folder() { return *folder_; }

    // Every entry on disk, hidden ones included.
    std::vector<std::string> on_disk() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string content(const std::string& name) {
        auto r = folder().read_text(name);
        EXPECT_TRUE(r.ok()) << r.error;
        return r.value.value_or("<unreadable>");
    }
    static std::string big_text(char fill, std::size_t size = 1u << 20) { return std::string(size, fill); }

    fs::path base_;
    fs::path root_;
    std::unique_ptr<lk::DataFolder> folder_;
};

TEST_F(Files, WriteReadListRemove) {
    EXPECT_FALSE(folder().exists("save.txt"));
    ASSERT_TRUE(folder().atomic_write("save.txt", std::string("\x00\x01binary", 8)).ok());
    ASSERT_TRUE(folder().atomic_write("b.png", lk::Bytes{1, 2, 3}).ok());
    ASSERT_TRUE(folder().atomic_write("empty", std::string()).ok());

    EXPECT_TRUE(folder().exists("save.txt"));
    EXPECT_EQ(content("save.txt"), std::string("\x00\x01binary", 8));
    EXPECT_EQ(folder().read("b.png").value, (lk::Bytes{1, 2, 3}));
    EXPECT_EQ(content("empty"), "");
    EXPECT_EQ(folder().list(), (std::vector<std::string>{"b.png", "empty", "save.txt"}));

    ASSERT_TRUE(folder().atomic_write("save.txt", "second").ok());
    EXPECT_EQ(content("save.txt"), "second");

    EXPECT_TRUE(folder().remove("save.txt").ok());
    EXPECT_FALSE(folder().exists("save.txt"));
    const lk::FileStatus again = folder().remove("save.txt");
    EXPECT_TRUE(again.missing);
    EXPECT_NE(again.error.find("save.txt"), std::string::npos);

    const auto missing = folder().read("save.txt");
    EXPECT_TRUE(missing.missing);
    EXPECT_FALSE(missing.value);
    EXPECT_EQ(folder().list(), (std::vector<std::string>{"b.png", "empty"}));
}

TEST_F(Files, NamesThatWouldLeaveTheFolderAreRefused) {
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
        EXPECT_EQ(folder().path_of(name), "");
        EXPECT_FALSE(folder().exists(name));
        const lk::FileStatus w = folder().atomic_write(name, "x");
        EXPECT_FALSE(w.ok());
        const auto r = folder().read(name);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.missing);
        EXPECT_FALSE(folder().remove(name).ok());
    }
    EXPECT_FALSE(fs::exists(base_ / "escape.txt"));
    EXPECT_FALSE(fs::exists(root_ / "sub" / "inner.txt"));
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
        const lk::FileStatus st = folder().atomic_write_with("save.txt", [&](lk::FileSink& sink) {
            const std::string half = big_text('n', old_text.size() / 2);
            EXPECT_TRUE(sink.write(half));
            EXPECT_EQ(content("save.txt"), old_text);
            checked_mid_write = true;
            if (c.do_throw) throw std::runtime_error("serialiser broke");
            return false;
        });
        EXPECT_TRUE(checked_mid_write);
        EXPECT_FALSE(st.ok());
        if (c.do_throw) {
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
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const lk::FileStatus st = folder().atomic_write("save.txt", big_text('n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.error.find("save.txt"), std::string::npos) << st.error;
    EXPECT_EQ(content("save.txt"), old_text);
    EXPECT_EQ(on_disk(), (std::vector<std::string>{"save.txt"}));
}
#endif

TEST_F(Files, FailedRenameRemovesTemporaryFile) {
    fs::create_directories(root_ / "taken" / "child");
    const lk::FileStatus st = folder().atomic_write("taken", "x");
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.error.find("taken"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(root_ / "taken" / "child"));
    EXPECT_EQ(on_disk(), (std::vector<std::string>{"taken"}));
    EXPECT_TRUE(folder().list().empty());
    EXPECT_FALSE(folder().exists("taken"));
}

TEST_F(Files, PrepareCreatesFolderAndSweepsInterruptedWrites) {
    const fs::path nested = base_ / "a" / "b";
    lk::DataFolder deep(nested.string());
    EXPECT_FALSE(deep.exists("x"));
    EXPECT_TRUE(deep.list().empty());
    ASSERT_TRUE(deep.prepare().ok());
    EXPECT_TRUE(fs::is_directory(nested));

    std::ofstream(nested / (std::string(lk::DataFolder::temp_prefix) + "1-save.txt")) << "half";
    ASSERT_TRUE(deep.atomic_write("save.txt", "whole").ok());
    EXPECT_EQ(deep.list(), (std::vector<std::string>{"save.txt"}));
    ASSERT_TRUE(deep.prepare().ok());
    EXPECT_EQ(std::distance(fs::directory_iterator(nested), fs::directory_iterator()), 1);

    std::ofstream(base_ / "plain") << "a file";
    const lk::FileStatus blocked = lk::DataFolder((base_ / "plain").string()).prepare();
    EXPECT_FALSE(blocked.ok());
    EXPECT_NE(blocked.error.find("plain"), std::string::npos);
}

}  // namespace

// Whole files by path: sizes about the reader's growth steps come back byte
// for byte; a missing file is not opened, a folder opens but cannot be read.
TEST_F(Files, ReadWholeFileByPath) {
    for (std::size_t size : {0u, 1u, 61439u, 61440u, 65536u, 65537u, 200001u}) {
        lk::Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        ASSERT_TRUE(folder().atomic_write("f", bytes).ok());
        bool opened = false;
        const auto back = lk::read_whole_file((root_ / "f").string(), &opened);
        EXPECT_TRUE(opened) << size;
        ASSERT_TRUE(back) << size;
        EXPECT_TRUE(*back == bytes) << size;
    }
    bool opened = true;
    EXPECT_FALSE(lk::read_whole_file((root_ / "nothing").string(), &opened));
    EXPECT_FALSE(opened);
    fs::create_directories(root_ / "dir");
    EXPECT_FALSE(lk::read_whole_file((root_ / "dir").string()));
    const auto dir = folder().read("dir");
    EXPECT_FALSE(dir.ok());
    EXPECT_FALSE(dir.value);
}
