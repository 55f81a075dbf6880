/*
 * Keeps named files in one flat data folder and replaces them whole, so a reader finds either the
 * old content or the new. Names are checked before they become paths; reads are bounded by the
 * size limit of the file kind, and writes go to a temporary file that is flushed, closed and then
 * renamed over the target. prepare() comes first: it creates the folder, claims it against other
 * programs and sweeps out leftover temporary files. A background writer queues contents under one
 * mutex and passes them one at a time to the same atomic write, keeping errors until they are
 * collected.
 */
#include "platform/base/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

// The browser's file system keeps files in memory until the page flushes it.
#if !defined(__EMSCRIPTEN__)
#define LK_FILES_FSYNC 1
#endif

namespace fs = std::filesystem;

namespace lk {

namespace {

std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// Callers set errno to 0 before a stdio call, so a failure that sets no errno reads "unknown
// error" instead of some older call's reason.
std::string errno_text(int err) { return err ? std::strerror(err) : "unknown error"; }

// Writes into a FILE*, remembering the first failure.
class StdioSink final : public FileSink {
public:
    explicit StdioSink(std::FILE* f) : file_(f) {}
    bool write(const void* data, std::size_t size) override {
        // Once a write has failed, later ones are refused, so the content cannot go on with a gap
        // in it and the first error is the one reported.
        if (!error_.empty()) return false;
        if (size == 0) return true;
        errno = 0;
        if (std::fwrite(data, 1, size, file_) != size) {
            error_ = errno_text(errno);
            return false;
        }
        return true;
    }
    // Pushes everything to the disk; the error of the first failure.
    std::string finish() {
        if (!error_.empty()) return error_;
        errno = 0;
        if (std::fflush(file_) != 0) return error_ = errno_text(errno);
#ifdef LK_FILES_FSYNC
        if (::fsync(::fileno(file_)) != 0) return error_ = errno_text(errno);
#endif
        return {};
    }
    const std::string& error() const { return error_; }

private:
    // Borrowed: the sink never closes it, atomic_write_with() does.
    std::FILE* file_;
    std::string error_;
};

// Short whatever the target's name: a name near the file system's limit
// must still have room for its temporary file.
std::string temp_name() {
    // Atomic, so two threads writing at once get different names. The process id added below
    // separates programs: the second call in process 4711 gives the prefix followed by "4711-2".
    static std::atomic<unsigned> counter{0};
    std::string t(DataFolder::temp_prefix);
#ifdef LK_FILES_FSYNC
    t += std::to_string(static_cast<long>(::getpid())) + "-";
#endif
    return t + std::to_string(++counter);
}

// Makes a completed rename durable: the directory entry itself is on disk.
void sync_directory(const std::string& dir) {
#ifdef LK_FILES_FSYNC
    // A folder can be opened for reading only, which is enough for fsync. A failure goes
    // unreported, as the rename has already happened by then.
    const int fd = ::open(dir.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)dir;
#endif
}

}  // namespace

DataFolder::DataFolder(std::string root) : root_(std::move(root)) {}

// Returns the reason a name is refused, or an empty string when it may be used. With separators
// and the dot names excluded, a name cannot lead out of the folder.
std::string DataFolder::check_name(std::string_view name) {
    if (name.empty()) return "empty file name";
    if (name == "." || name == "..") return "file name " + quoted(name) + " names a folder";
    for (char c : name) {
        if (c == '/' || c == '\\') return "file name " + quoted(name) + " contains a path separator";
        if (c == ':') return "file name " + quoted(name) + " contains ':'";
        if (c == '\0') return "file name contains a NUL character";
    }
    // prepare() deletes files with this prefix and list() hides them, so a file stored under such
    // a name would be lost at the next start.
    if (name.substr(0, temp_prefix.size()) == temp_prefix)
        return "file name " + quoted(name) + " uses the reserved prefix " + std::string(temp_prefix);
    return {};
}

// An empty result stands for a refused name; exists() relies on this, the other methods call
// check_name() themselves to report the reason.
std::string DataFolder::path_of(std::string_view name) const {
    if (!check_name(name).empty()) return {};
    return (fs::path(root_) / fs::path(std::string(name))).string();
}

// The folder itself, open and locked; closing it drops the lock.
struct DataFolder::Claim {
    int fd = -1;
    ~Claim() {
        if (fd >= 0) ::close(fd);
    }
};

#ifndef __EMSCRIPTEN__
namespace {

// The claims this process holds, by folder: a second lock on a new
// descriptor of the same folder would conflict with the first even within
// one process, so every DataFolder on a folder shares one claim.
std::mutex claims_mutex;
std::map<std::string, std::weak_ptr<const void>>& claims() {
    // Allocated once and never freed, so a claim can still be looked up while static objects are
    // destroyed at exit. The entries are weak: the lock goes with the last DataFolder that shares
    // it, and an expired entry is replaced by the next prepare().
    static auto* held = new std::map<std::string, std::weak_ptr<const void>>;
    return *held;
}

}  // namespace
#endif

FileStatus DataFolder::prepare() {
    FileStatus st;
    std::error_code ec;
    fs::create_directories(root_, ec);
    if (ec || !fs::is_directory(root_)) {
        st.error = "cannot create data folder '" + root_ + "': " + (ec ? ec.message() : "not a folder");
        return st;
    }
#ifndef __EMSCRIPTEN__
    // A folder object that already holds its claim keeps it, so prepare() may be called again.
    if (!claim_) {
        // The canonical path makes different spellings of one folder, such as "data" and "./data",
        // find the same claim.
        const std::string key = fs::weakly_canonical(root_, ec).string();
        std::lock_guard<std::mutex> lock(claims_mutex);
        if (auto held = std::static_pointer_cast<const Claim>(claims()[key].lock())) {
            claim_ = std::move(held);
        } else {
            auto claim = std::make_shared<Claim>();
            claim->fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK. Returning here
            // destroys the local claim, which closes the descriptor, and leaves claim_ empty.
            if (claim->fd >= 0 && ::flock(claim->fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                st.in_use = true;
                st.error = "this game is already running: its data folder '" + root_ + "' is in use by another program";
                return st;
            }
            // A folder that takes no lock (a file system without them) is still used.
            claims()[key] = claim;
            claim_ = std::move(claim);
        }
    }
#endif
    // Removes temporary files left by writes that never finished. It runs after the claim because
    // the early return above keeps it away from the files another running program is still
    // writing.
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.compare(0, temp_prefix.size(), temp_prefix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    return st;
}

bool DataFolder::exists(std::string_view name) const {
    const std::string p = path_of(name);
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

std::string size_text(std::size_t bytes) {
    // In the largest unit that holds it whole: the limits are whole units.
    static const char* const units[] = {" bytes", " KiB", " MiB", " GiB"};
    int unit = 0;
    // Stops at the first unit that would leave a remainder: 1048576 becomes "1 MiB", while 1536
    // stays "1536 bytes".
    while (unit < 3 && bytes >= 1024 && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return std::to_string(bytes) + (bytes == 1 && unit == 0 ? " byte" : units[unit]);
}

namespace {

// Reads `fd` to its end or one byte past `limit`, whichever comes first.
// False on a read error, errno telling why.
bool read_bounded(int fd, std::size_t limit, std::size_t size_hint, Bytes& out) {
    // The extra byte lets a file of exactly the hinted size reach its end without growing the
    // buffer: with a hint of 10 the buffer is 11, the first read can bring 10 and the next returns
    // 0.
    out.resize(std::min(size_hint, limit) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            // Holding limit + 1 bytes proves the file too large, so reading stops there; the
            // caller sees this from the size of the result.
            if (used > limit) break;
            // Grows to at least 64 KiB and otherwise doubles, but never past limit + 1. A size
            // hint of 0 starts with one byte and goes to 64 KiB once that is filled.
            out.resize(std::min(std::max<std::size_t>(2 * used, 64 * 1024), limit + 1));
        }
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    out.resize(used);
    return true;
}

}  // namespace

FileResult<Bytes> read_whole_file(const std::string& path, const FileKind& kind) {
    FileResult<Bytes> r;
    const std::string what = std::string(kind.noun) + " '" + path + "'";
    // Non-blocking, so a FIFO is refused at once instead of waiting in open for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that isn't there counts as missing; one that exists but cannot be opened is
        // an ordinary error.
        r.missing = errno == ENOENT;
        r.error = "cannot open " + what + ": " + errno_text(errno);
        return r;
    }
    struct stat info {};
    Bytes bytes;
    // Asks the open descriptor, not the path, so the file checked is the one that is read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        r.error = "cannot read " + what + ": " + errno_text(errno);
    } else if (!S_ISREG(info.st_mode)) {
        r.error = what + " is not a regular file";
    } else if (static_cast<std::uintmax_t>(info.st_size) <= kind.max_bytes &&
               !read_bounded(fd, kind.max_bytes, static_cast<std::size_t>(info.st_size), bytes)) {
        r.error = "cannot read " + what + ": " + errno_text(errno);
    } else if (static_cast<std::uintmax_t>(info.st_size) > kind.max_bytes || bytes.size() > kind.max_bytes) {
        // Its size said so, or it grew while being read.
        r.error = what + " is larger than " + size_text(kind.max_bytes) + ", the most a " + std::string(kind.noun) +
                  " may hold";
    } else {
        r.value = std::move(bytes);
    }
    ::close(fd);
    return r;
}

FileResult<Bytes> DataFolder::read(std::string_view name, const FileKind& kind) const {
    FileResult<Bytes> r;
    if (std::string why = check_name(name); !why.empty()) {
        r.error = why;
        return r;
    }
    r = read_whole_file(path_of(name), kind);
    // Replaces the system's wording, full path included, with the name and folder the caller
    // knows.
    if (r.missing) r.error = "no file " + quoted(name) + " in '" + root_ + "'";
    return r;
}

FileResult<std::string> DataFolder::read_text(std::string_view name, const FileKind& kind) const {
    FileResult<Bytes> b = read(name, kind);
    FileResult<std::string> r;
    r.error = std::move(b.error);
    r.missing = b.missing;
    // The bytes are taken as they are, with no check of encoding or line ends; NUL characters
    // survive.
    if (b.value) r.value = std::string(b.value->begin(), b.value->end());
    return r;
}

FileStatus DataFolder::atomic_write(std::string_view name, const void* data, std::size_t size) const {
    return atomic_write_with(name, [data, size](FileSink& sink) { return sink.write(data, size); });
}

namespace {
// Called, when set, after the temporary file is complete and closed but before it replaces the
// target; null means no call.
void (*g_before_replace)() = nullptr;
}

void DataFolder::set_before_replace(void (*hook)()) { g_before_replace = hook; }

FileStatus DataFolder::atomic_write_with(std::string_view name, const std::function<bool(FileSink&)>& producer) const {
    FileStatus st;
    if (std::string why = check_name(name); !why.empty()) {
        st.error = why;
        return st;
    }
    const std::string target = path_of(name);
    // The temporary file lies in the same folder as the target, since a rename replaces a file in
    // one step only within one file system.
    const std::string temp = (fs::path(root_) / temp_name()).string();
    std::string failure;
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        st.error = "cannot write " + quoted(name) + " in '" + root_ + "': " + errno_text(errno);
        return st;
    }
    {
        StdioSink sink(f);
        bool produced = false;
        try {
            // The producer may write in as many pieces as it likes. Returning false or throwing a
            // std::exception gives up the write, and the target keeps its old content.
            produced = producer(sink);
        } catch (const std::exception& e) {
            failure = std::string("content failed: ") + e.what();
        }
        if (failure.empty()) {
            // The sink's own error comes first because it names the cause. It also fails the write
            // when the producer ignored a failed write() and returned true.
            if (!sink.error().empty()) failure = sink.error();
            else if (!produced) failure = "content was abandoned";
            else failure = sink.finish();
        }
    }
    errno = 0;
    // Closing can fail too, so its result counts before the rename; an earlier failure keeps its
    // message.
    if (std::fclose(f) != 0 && failure.empty()) failure = errno_text(errno);
    if (failure.empty()) {
        if (g_before_replace) g_before_replace();
        std::error_code ec;
        fs::rename(temp, target, ec);
        if (ec) failure = ec.message();
    }
    if (!failure.empty()) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        st.error = "cannot write " + quoted(name) + " in '" + root_ + "': " + failure;
        return st;
    }
    sync_directory(root_);
    return st;
}

FileStatus DataFolder::remove(std::string_view name) const {
    FileStatus st;
    if (std::string why = check_name(name); !why.empty()) {
        st.error = why;
        return st;
    }
    const std::string p = path_of(name);
    std::error_code ec;
    // Anything but a regular file is reported as missing, so a subfolder cannot be deleted through
    // this method.
    if (!fs::is_regular_file(p, ec)) {
        st.missing = true;
        st.error = "no file " + quoted(name) + " in '" + root_ + "'";
        return st;
    }
    if (!fs::remove(p, ec) || ec) st.error = "cannot delete " + quoted(name) + ": " + ec.message();
    return st;
}

FileStatus DataFolder::rename(std::string_view from, std::string_view to) const {
    FileStatus st;
    for (std::string_view name : {from, to})
        if (std::string why = check_name(name); !why.empty()) {
            st.error = why;
            return st;
        }
    std::error_code ec;
    if (!fs::is_regular_file(path_of(from), ec)) {
        st.missing = true;
        st.error = "no file " + quoted(from) + " in '" + root_ + "'";
        return st;
    }
    // An existing target is refused, as the rename would replace it silently. Renaming a file to
    // its own name is therefore refused as well.
    if (fs::exists(path_of(to), ec)) {
        st.error = "cannot rename " + quoted(from) + ": " + quoted(to) + " exists";
        return st;
    }
    fs::rename(path_of(from), path_of(to), ec);
    if (ec) st.error = "cannot rename " + quoted(from) + ": " + ec.message();
    return st;
}

std::vector<std::string> DataFolder::list() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from the loop's own code: an entry whose kind cannot be read is skipped,
        // where an error in `ec` would end the listing.
        std::error_code kind_ec;
        if (!it->is_regular_file(kind_ec)) continue;
        std::string file = it->path().filename().string();
        if (file.compare(0, temp_prefix.size(), temp_prefix) == 0) continue;
        names.push_back(std::move(file));
    }
    // Directory order is unspecified; sorting gives callers the same order each time. A folder
    // that cannot be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

// The thread may enter run() before this constructor returns, so the members run() uses must be
// declared ahead of thread_, as members are initialised in declaration order.
FileWriter::FileWriter(DataFolder folder) : folder_(std::move(folder)), thread_([this] { run(); }) {}

FileWriter::~FileWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Waits until run() has written everything still queued, so destroying the writer loses no
    // pending content.
    thread_.join();
}

void FileWriter::write(const std::string& name, Bytes content) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == name; });
        // A newer content takes the place of one still waiting under the same name, keeping its
        // turn: A1, B1, then A2 writes A2 and B1. Content already being written has left the
        // queue, so a newer one is queued behind it.
        if (it != pending_.end()) it->second = std::move(content);
        else pending_.emplace_back(name, std::move(content));
    }
    wake_.notify_one();
}

void FileWriter::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The queue alone is not enough: run() takes an entry out before writing it, and busy_ covers
    // that time. Returning means the writes were tried, not that they succeeded.
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

std::vector<std::string> FileWriter::take_failures() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Hands the messages over and leaves the list empty, so each failure is reported once.
    return std::exchange(failures_, {});
}

std::size_t FileWriter::writes_done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_done_;
}

void FileWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        // stop_ is only obeyed when the queue is empty, so entries left at shutdown are still
        // written.
        if (pending_.empty()) return;  // stopping, nothing left
        auto [name, content] = std::move(pending_.front());
        pending_.erase(pending_.begin());
        busy_ = true;
        // Unlocked during the disk work, so write() does not wait for it. The entry was moved out
        // first, as the queue may change meanwhile.
        lock.unlock();
        const FileStatus st = folder_.atomic_write(name, content);
        lock.lock();
        busy_ = false;
        // Counts failed attempts too; contents replaced while waiting are not counted.
        ++writes_done_;
        if (!st.ok()) failures_.push_back(st.error);
        if (pending_.empty()) idle_.notify_all();
    }
}

}  // namespace lk
