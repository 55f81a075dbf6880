// The application's persistent data folder (saves, screenshots).
//
// Names are plain file names inside the folder; anything that could reach
// outside it ("a/b", "..", an absolute path) is refused. Writes are atomic:
// the content goes to a temporary file in the same folder, is flushed to disk
// and then renamed over the target, so a reader (or the next program start
// after a crash) sees either the old file or the new one, never a part.
//
// Works on every build: on the browser build the folder is a mounted
// persistent file system and the page flushes it separately.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lk {

// The outcome of a file operation: `error` is empty on success.
struct FileStatus {
    std::string error;
    bool missing = false;  // failed because the file does not exist
    bool in_use = false;   // a data folder another running program has claimed
    bool ok() const { return error.empty(); }
};

template <class T>
struct FileResult : FileStatus {
    std::optional<T> value;
};

using Bytes = std::vector<std::uint8_t>;

// What a file is read as: its name in messages and the most bytes it may
// hold. A file is read whole into memory, so every kind has a bound well
// above what the game writes or an author needs, and far below what would
// exhaust memory.
struct FileKind {
    std::string_view noun;
    std::size_t max_bytes;
};

inline constexpr FileKind kSceneFile{"scene file", std::size_t{32} << 20};  // the demo's is 140 KiB
inline constexpr FileKind kSettingsFile{"settings file", std::size_t{1} << 20};
inline constexpr FileKind kScriptFile{"script", std::size_t{16} << 20};
inline constexpr FileKind kSaveFile{"save file", std::size_t{1} << 20};  // the game writes at most 5 KiB
inline constexpr FileKind kFontFile{"font file", std::size_t{32} << 20};
inline constexpr FileKind kFileList{"file list", std::size_t{4} << 20};

// The whole regular file at `path` (any path, not only a data folder's).
// Anything else (a folder, a device, a FIFO) is refused without waiting for
// it, and a file longer than `kind.max_bytes` is refused once that many
// bytes were read, whatever its size said. The error names the kind, the
// path and the reason; `missing` is set when there is no such file.
FileResult<Bytes> read_whole_file(const std::string& path, const FileKind& kind);
// "32 MiB", "2 KiB", "1536 bytes": a size in a message, in the largest unit
// that holds it whole.
std::string size_text(std::size_t bytes);

// Receives the content of a streamed atomic write.
class FileSink {
public:
    virtual ~FileSink() = default;
    // False once a write failed; later writes are ignored.
    virtual bool write(const void* data, std::size_t size) = 0;
    bool write(std::string_view text) { return write(text.data(), text.size()); }
};

class DataFolder {
public:
    explicit DataFolder(std::string root);

    const std::string& root() const { return root_; }

    // Creates the folder (and its parents) if needed, claims it for this
    // process and removes the temporary files left by a write that was
    // interrupted. The claim is an exclusive lock on the folder itself,
    // held while this folder or a copy of it lives (every DataFolder of the
    // process on the same folder shares it) and dropped by the system when
    // the process ends, however it ends. While another process holds it,
    // nothing is removed and the result has `in_use` set: two programs on
    // one folder would delete each other's temporary files mid-write and
    // replace each other's saves. The browser build claims nothing: its
    // folder is the tab's own copy, and its page lets one tab own the save.
    FileStatus prepare();

    // Empty when `name` is a usable file name, else the reason it is not.
    static std::string check_name(std::string_view name);
    // Full path of `name`; empty when the name is refused.
    std::string path_of(std::string_view name) const;

    bool exists(std::string_view name) const;
    FileResult<Bytes> read(std::string_view name, const FileKind& kind) const;
    FileResult<std::string> read_text(std::string_view name, const FileKind& kind) const;

    // Replaces (or creates) `name` atomically. On failure the old file is
    // left as it was and no temporary file remains.
    FileStatus atomic_write(std::string_view name, const void* data, std::size_t size) const;
    FileStatus atomic_write(std::string_view name, std::string_view text) const {
        return atomic_write(name, text.data(), text.size());
    }
    FileStatus atomic_write(std::string_view name, const Bytes& bytes) const {
        return atomic_write(name, bytes.data(), bytes.size());
    }
    // The same, with the content produced piece by piece. The producer
    // returns false (or throws) to abandon the write; the target is then
    // untouched.
    FileStatus atomic_write_with(std::string_view name, const std::function<bool(FileSink&)>& producer) const;

    // Missing files are reported with `missing` set.
    FileStatus remove(std::string_view name) const;
    // Renames a file inside the folder; refuses to replace an existing one.
    FileStatus rename(std::string_view from, std::string_view to) const;
    // Names of the regular files in the folder, sorted; temporary files of
    // writes in progress are not listed.
    std::vector<std::string> list() const;

    // Prefix of the temporary files of atomic writes (refused as a name).
    static constexpr std::string_view temp_prefix = ".lk-tmp-";

    // Called when an atomic write's temporary file is on disk and about to
    // replace the target (tests end the process there to stand for a crash).
    static void set_before_replace(void (*hook)());

private:
    struct Claim;
    std::string root_;
    std::shared_ptr<const Claim> claim_;
};

// Writes a data folder's files on a thread of its own, so the game's thread
// never waits for the disk. Each write is atomic and durable (as
// DataFolder::atomic_write); a file asked for again while an earlier write
// of it waits is written once, with the latest content.
class FileWriter {
public:
    explicit FileWriter(DataFolder folder);
    ~FileWriter();  // drains
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void write(const std::string& name, Bytes content);
    // Waits until every file asked for is on disk.
    void drain();
    // Failures since the last call, for the game's thread to report.
    std::vector<std::string> take_failures();
    // Writes done so far (coalesced ones not counted).
    std::size_t writes_done() const;

private:
    void run();

    DataFolder folder_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<std::pair<std::string, Bytes>> pending_;  // in order of first request
    bool busy_ = false;
    bool stop_ = false;
    std::size_t writes_done_ = 0;
    std::vector<std::string> failures_;
    std::thread thread_;
};

}  // namespace lk
