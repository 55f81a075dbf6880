#include "platform/base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#if __has_include(<unistd.h>) && __has_include(<fcntl.h>) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#define LK_FILES_FSYNC 1
#endif

namespace fs = std::filesystem;

namespace lk {

namespace {

std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

std::string errno_text(int err) { return err ? std::strerror(err) : "unknown error"; }

// Writes into a FILE*, remembering the first failure.
class StdioSink final : public FileSink {
public:
    explicit StdioSink(std::FILE* f) : file_(f) {}
    bool write(const void* data, std::size_t size) override {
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
    std::FILE* file_;
    std::string error_;
};

std::string temp_name_for(std::string_view name) {
    static unsigned counter = 0;
    std::string t(DataFolder::temp_prefix);
#ifdef LK_FILES_FSYNC
    t += std::to_string(static_cast<long>(::getpid())) + "-";
#endif
    t += std::to_string(++counter) + "-";
    t += name;
    return t;
}

// Makes a completed rename durable: the directory entry itself is on disk.
void sync_directory(const std::string& dir) {
#ifdef LK_FILES_FSYNC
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

std::string DataFolder::check_name(std::string_view name) {
    if (name.empty()) return "empty file name";
    if (name == "." || name == "..") return "file name " + quoted(name) + " names a folder";
    for (char c : name) {
        if (c == '/' || c == '\\') return "file name " + quoted(name) + " contains a path separator";
        if (c == ':') return "file name " + quoted(name) + " contains ':'";
        if (c == '\0') return "file name contains a NUL character";
    }
    if (name.substr(0, temp_prefix.size()) == temp_prefix)
        return "file name " + quoted(name) + " uses the reserved prefix " + std::string(temp_prefix);
    return {};
}

std::string DataFolder::path_of(std::string_view name) const {
    if (!check_name(name).empty()) return {};
    return (fs::path(root_) / fs::path(std::string(name))).string();
}

FileStatus DataFolder::prepare() const {
    FileStatus st;
    std::error_code ec;
    fs::create_directories(root_, ec);
    if (ec || !fs::is_directory(root_)) {
        st.error = "cannot create data folder '" + root_ + "': " + (ec ? ec.message() : "not a folder");
        return st;
    }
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

std::optional<Bytes> read_whole_file(const std::string& path, bool* opened) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (opened) *opened = f != nullptr;
    if (!f) return std::nullopt;
    Bytes out;
    std::size_t used = 0;
    for (;;) {
        if (out.size() - used < 4096) out.resize(std::max<std::size_t>(2 * out.size(), 64 * 1024));
        const std::size_t n = std::fread(out.data() + used, 1, out.size() - used, f);
        used += n;
        if (n == 0 || std::feof(f) || std::ferror(f)) break;
    }
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) {
        errno = err;
        return std::nullopt;
    }
    out.resize(used);
    return out;
}

FileResult<Bytes> DataFolder::read(std::string_view name) const {
    FileResult<Bytes> r;
    if (std::string why = check_name(name); !why.empty()) {
        r.error = why;
        return r;
    }
    const std::string p = path_of(name);
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) {
        r.missing = !fs::exists(p, ec);
        r.error = r.missing ? "no file " + quoted(name) + " in '" + root_ + "'"
                            : quoted(name) + " in '" + root_ + "' is not a regular file";
        return r;
    }
    bool opened = false;
    std::optional<Bytes> bytes = read_whole_file(p, &opened);
    if (!bytes) {
        r.error = (opened ? "cannot read " : "cannot open ") + quoted(name) + ": " + errno_text(errno);
        return r;
    }
    r.value = std::move(bytes);
    return r;
}

FileResult<std::string> DataFolder::read_text(std::string_view name) const {
    FileResult<Bytes> b = read(name);
    FileResult<std::string> r;
    r.error = std::move(b.error);
    r.missing = b.missing;
    if (b.value) r.value = std::string(b.value->begin(), b.value->end());
    return r;
}

FileStatus DataFolder::atomic_write(std::string_view name, const void* data, std::size_t size) const {
    return atomic_write_with(name, [data, size](FileSink& sink) { return sink.write(data, size); });
}

namespace {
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
    const std::string temp = (fs::path(root_) / temp_name_for(name)).string();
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
            produced = producer(sink);
        } catch (const std::exception& e) {
            failure = std::string("content failed: ") + e.what();
        }
        if (failure.empty()) {
            if (!sink.error().empty()) failure = sink.error();
            else if (!produced) failure = "content was abandoned";
            else failure = sink.finish();
        }
    }
    errno = 0;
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
        std::error_code kind_ec;
        if (!it->is_regular_file(kind_ec)) continue;
        std::string file = it->path().filename().string();
        if (file.compare(0, temp_prefix.size(), temp_prefix) == 0) continue;
        names.push_back(std::move(file));
    }
    std::sort(names.begin(), names.end());
    return names;
}

FileWriter::FileWriter(DataFolder folder) : folder_(std::move(folder)), thread_([this] { run(); }) {}

FileWriter::~FileWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FileWriter::write(const std::string& name, Bytes content) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == name; });
        if (it != pending_.end()) it->second = std::move(content);
        else pending_.emplace_back(name, std::move(content));
    }
    wake_.notify_one();
}

void FileWriter::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

std::vector<std::string> FileWriter::take_failures() {
    std::lock_guard<std::mutex> lock(mutex_);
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
        if (pending_.empty()) return;  // stopping, nothing left
        auto [name, content] = std::move(pending_.front());
        pending_.erase(pending_.begin());
        busy_ = true;
        lock.unlock();
        const FileStatus st = folder_.atomic_write(name, content);
        lock.lock();
        busy_ = false;
        ++writes_done_;
        if (!st.ok()) failures_.push_back(st.error);
        if (pending_.empty()) idle_.notify_all();
    }
}

}  // namespace lk
