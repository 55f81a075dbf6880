/*
 * Loads pictures in two stages: AssetStore learns the size, from the file's header or from the
 * list of downloads, and PictureFile decodes the pixels later. A PictureFile is a state machine
 * under its own mutex: prefetch() queues it for the decode threads, pixels() decodes on the
 * caller's thread if none has begun, and release() drops the pixels so that the next request
 * decodes again. Files still downloading are held in arriving_files() by full path, and must be
 * registered there before the store is asked for them. File decodes end in decode_image_memory,
 * which checks the limits before it decodes.
 */
#include "platform/base/assets.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/base/log.h"
#include "platform/base/picture_decoders.h"
#include "platform/base/picture_format.h"

namespace lk {

namespace {
// Path components that would leave the scene folder are refused.
bool stays_inside(const std::string& rel) {
    std::filesystem::path p(rel);
    // Joining an absolute path to root_ would discard the root altogether.
    if (p.is_absolute()) return false;
    // Whole components are compared: "a..b.png" passes, while "a/../b.png" is refused even though
    // it would end up inside.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

// Prefetched pictures waiting for a decode thread, oldest first.
struct DecodeQueue {
    // Guards `jobs` and `threads`. prefetch() takes it while holding a picture's mutex, so a
    // thread must never wait for a picture's mutex while holding this one.
    std::mutex mutex;
    std::condition_variable wake;
    // Weak, so that a picture dropped before its turn is freed at once and its job is skipped.
    std::deque<std::weak_ptr<PictureFile>> jobs;
    int threads = 0;

    // Never destroyed: the threads are detached and may still wait on it
    // while the program ends.
    static DecodeQueue& get() {
        static DecodeQueue* queue = new DecodeQueue;
        return *queue;
    }

    void work() {
        for (;;) {
            std::shared_ptr<PictureFile> job;
            {
                // The queue's lock ends with this block; held through a decode, it would stop the
                // other threads and prefetch().
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty(); });
                // From here the picture is kept alive until its decode is over, even if the game
                // lets go of it.
                job = jobs.front().lock();
                jobs.pop_front();
            }
            if (!job) continue;
            // Declared after `job`, the lock is released before `job`, which may be the last owner
            // of the picture and its mutex.
            std::unique_lock<std::mutex> lock(job->mutex_);
            // The game's thread may have decoded it meanwhile.
            if (job->state_ == PictureFile::State::queued) job->decode_now(lock);
        }
    }
};

// Raises the number of decode threads to `count` and never lowers it: with 2 running, 4 starts two
// more and 1 changes nothing. Until the first call there are none, and pictures are decoded by
// whoever asks for their pixels.
void set_picture_decode_threads(int count) {
#ifdef __GLIBC__
    // Pixel buffers are large and short-lived. Each one mapped on its own goes
    // back to the system once freed; with glibc's sliding threshold the later
    // ones would come from the decode threads' arenas and stay there, freed but
    // resident, after the pictures have gone to the GPU.
    static std::once_flag fixed_threshold;
    std::call_once(fixed_threshold, [] { mallopt(M_MMAP_THRESHOLD, 256 * 1024); });
#endif
    DecodeQueue& q = DecodeQueue::get();
    std::lock_guard<std::mutex> lock(q.mutex);
    for (; q.threads < count; ++q.threads) std::thread([&q] { q.work(); }).detach();
}

// Reads nothing from disk. The width and height are the size the scene relies on, and decode_now()
// holds the file to them.
PictureFile::PictureFile(std::string file, std::string label, std::string where, int width, int height, bool arriving)
    : file_(std::move(file)),
      label_(std::move(label)),
      where_(std::move(where)),
      width_(width),
      height_(height),
      state_(arriving ? State::arriving : State::idle) {}

// Call with the lock held; it is held again on return, with the state ready or failed. In between
// it is let go, so that other threads can query the picture during a long decode. The state
// `decoding` set beforehand keeps them from starting a second one.
void PictureFile::decode_now(std::unique_lock<std::mutex>& lock) {
    state_ = State::decoding;
    lock.unlock();
    auto image = std::make_shared<Image>();
    std::string why;
    const bool ok = decode_image_file(file_, *image, &why);
    lock.lock();
    // The scene was laid out with the size known at loading, so a sound picture of another size
    // counts as a failure as well.
    if (ok && (image->width != width_ || image->height != height_)) {
        why = "the file changed size since the scene was loaded";
    }
    if (why.empty()) {
        image_ = std::move(image);
        state_ = State::ready;
    } else {
        error_ = "picture file '" + label_ + "': " + why;
        state_ = State::failed;
    }
    // Wakes pixels() and verify() calls that found this decode under way.
    done_.notify_all();
}

void PictureFile::prefetch() {
    DecodeQueue& q = DecodeQueue::get();
    {
        // Held until the state is `queued`. A decode thread may take the job the moment it is
        // pushed, but then waits for this mutex and so cannot see the old state `idle`, on which
        // it would skip the job.
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != State::idle) return;
        {
            std::lock_guard<std::mutex> qlock(q.mutex);
            // With no thread to serve the queue the picture stays idle, and pixels() decodes it
            // when it is needed.
            if (q.threads == 0) return;
            q.jobs.push_back(weak_from_this());
        }
        state_ = State::queued;
    }
    q.wake.notify_one();
}

// Returns the pixels, decoding or waiting for a decode if necessary; null when the picture failed
// or its file has not arrived. A download is not waited for, so the caller has to ask again later.
std::shared_ptr<const Image> PictureFile::pixels() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        switch (state_) {
            case State::ready: return image_;
            case State::failed: report_failure(); return nullptr;
            case State::arriving: return nullptr;
            case State::decoding: done_.wait(lock); break;
            case State::idle:
            // A queued picture is decoded here rather than waited for, since its turn may be far
            // off. The job left in the queue finds the state changed and does nothing. After the
            // decode the loop reads the new state and returns.
            case State::queued: decode_now(lock); break;
        }
    }
}

// Tells whether the file decodes without changing the picture's state, logging a failure or
// keeping the pixels.
bool PictureFile::check(std::string* error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ == State::ready) return true;
        if (state_ == State::arriving) {
            if (error) *error = "picture file '" + label_ + "' has not arrived yet";
            return false;
        }
        if (state_ == State::failed) {
            if (error) *error = error_;
            return false;
        }
    }
    // Decoded into a local image and outside the lock, so other threads can use the picture
    // meanwhile.
    Image image;
    std::string why;
    if (decode_image_file(file_, image, &why)) return true;
    if (error) *error = "picture file '" + label_ + "': " + why;
    return false;
}

// Makes sure once that the file decodes, and logs it if not. A file still to come is left
// unverified, and arrived() clears the mark so that a new file is tested again.
void PictureFile::verify() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (verified_ || state_ == State::arriving) return;
    while (state_ == State::decoding) done_.wait(lock);
    if (state_ == State::idle || state_ == State::queued) {
        decode_now(lock);
        if (state_ == State::ready) {
            // Only the outcome was wanted. Keeping the pixels would hold every verified picture in
            // memory, so they go and a later pixels() decodes again.
            image_.reset();
            state_ = State::idle;
        }
    }
    verified_ = true;
    if (state_ == State::failed) report_failure();
}

// Takes pixels obtained elsewhere in place of a decode. A picture that is idle, queued or failed
// becomes ready, and a job still in the queue is then skipped.
void PictureFile::provide(Image image) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The decode under way answers; a file still to come is not there to match.
    if (state_ == State::decoding || state_ == State::arriving) return;
    image_ = std::make_shared<const Image>(std::move(image));
    state_ = State::ready;
    done_.notify_all();
}

// Drops this object's hold on the pixels; anyone who still has the pointer from pixels() keeps
// them alive. Other states are left alone, so a failure is not forgotten.
void PictureFile::release() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::ready) return;
    image_.reset();
    state_ = State::idle;
}

bool PictureFile::failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A decode thread may fail first; whoever learns of it on the game's
    // thread reports it, since a failed picture's pixels are never asked for.
    if (state_ == State::failed) report_failure();
    return state_ == State::failed;
}

// Logs the failure once per picture, however many callers run into it. The caller must hold
// mutex_, which guards error_ and reported_.
void PictureFile::report_failure() const {
    if (reported_) return;
    reported_ = true;
    log_error((where_.empty() ? "" : where_ + ": ") + error_);
}

bool PictureFile::resident() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return image_ != nullptr;
}

bool PictureFile::arriving() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::arriving;
}

void PictureFile::arrived() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A picture whose download failed may still arrive later and gets a fresh start. One that
    // failed to decode does not, and a picture already in use is not disturbed.
    if (state_ != State::arriving && !arrival_failed_) return;
    state_ = State::idle;
    error_.clear();
    reported_ = false;
    arrival_failed_ = false;
    verified_ = false;
}

// Counts only while the picture waits. The mark arrival_failed_ tells this failure from a broken
// file, so that arrived() can undo it.
void PictureFile::not_arriving(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::arriving) return;
    error_ = "picture file '" + label_ + "': " + why;
    state_ = State::failed;
    arrival_failed_ = true;
    report_failure();
}

// Registering a path again updates its size and keeps the pictures already watching it. No method
// here locks files_, so they all belong on one thread.
void ArrivingFiles::expect(const std::string& full_path, int width, int height) {
    Expected& e = files_[full_path];
    e.width = width;
    e.height = height;
}

// Leaves `width` and `height` untouched when the path is not expected. The path must be spelled as
// it was registered, since keys are compared as plain text.
bool ArrivingFiles::waiting_for(const std::string& full_path, int* width, int* height) const {
    const auto it = files_.find(full_path);
    if (it == files_.end()) return false;
    if (width) *width = it->second.width;
    if (height) *height = it->second.height;
    return true;
}

void ArrivingFiles::watch(const std::string& full_path, const std::shared_ptr<PictureFile>& picture) {
    if (auto it = files_.find(full_path); it != files_.end()) it->second.pictures.push_back(picture);
}

bool ArrivingFiles::arrived(const std::string& full_path) {
    const auto it = files_.find(full_path);
    if (it == files_.end()) return false;
    for (const auto& weak : it->second.pictures)
        if (auto p = weak.lock()) p->arrived();
    // Once erased, the path is an ordinary file on disk to AssetStore, and a second report of its
    // arrival returns false.
    files_.erase(it);
    return true;
}

// The entry stays in the list, so that a later arrived() still finds the pictures and revives
// them.
void ArrivingFiles::not_arriving(const std::string& full_path, const std::string& why) {
    if (auto it = files_.find(full_path); it != files_.end())
        for (const auto& weak : it->second.pictures)
            if (auto p = weak.lock()) p->not_arriving(why);
}

// Counts files and not PictureFile objects; entries registered without a size, such as sounds, are
// left out.
int ArrivingFiles::pictures_waiting() const {
    int n = 0;
    for (const auto& [path, e] : files_)
        if (e.width > 0 && e.height > 0) ++n;
    return n;
}

void ArrivingFiles::clear() { files_.clear(); }

ArrivingFiles& arriving_files() {
    static ArrivingFiles files;
    return files;
}

bool regular_file_at(const std::string& path, std::string* error) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    // A missing file or folder is not an error at this point: it falls through to the plain "not
    // found", which a directory gets too. Other errors, such as a denied permission, keep the
    // system's message.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        if (error) *error = "cannot be reached: " + ec.message();
        return false;
    }
    if (!std::filesystem::is_regular_file(st)) {
        if (error) *error = "not found";
        return false;
    }
    return true;
}

namespace {
std::atomic<int> max_side{kDefaultPictureMaxSide};
}

void set_picture_max_side(int pixels) { max_side = pixels > 0 ? pixels : kDefaultPictureMaxSide; }
int picture_max_side() { return max_side; }

std::size_t picture_byte_budget() {
    const std::size_t side = static_cast<std::size_t>(max_side.load());
    // The floor of 512 MiB holds up to a side of 8192, where 8192 x 8192 x 8 bytes is exactly that
    // much. A side of 16384 raises the budget to 2 GiB.
    return std::max<std::size_t>(std::size_t{512} << 20, side * side * 8);
}

std::string picture_size_refusal(int width, int height, int use_limit) {
    // A use can only tighten the general limit. With a general limit of 4096, a use limit of 512
    // refuses 600 x 100 "for this use", while a use limit of 8192 still means 4096 and the message
    // names the setting. A side equal to the limit passes.
    const int limit = use_limit > 0 ? std::min<int>(use_limit, max_side) : max_side.load();
    if (width <= limit && height <= limit) return {};
    return std::to_string(width) + " x " + std::to_string(height) + " pixels is beyond the limit of " +
           std::to_string(limit) + " x " + std::to_string(limit) +
           (use_limit > 0 && use_limit < max_side ? " for this use" : " (setting picture_max_side)");
}

namespace {
// A picture file's bytes are read whole to be decoded; no picture within the
// byte budget is stored in more.
constexpr std::size_t kPictureFileMaxBytes = std::size_t{512} << 20;
// Enough for any PNG header and for a JPEG's frame after ordinary metadata.
constexpr std::size_t kHeaderProbeBytes = 64 * 1024;

// Up to `limit` bytes from the start of `file`; `whole` tells whether that
// was all of it. C's streams: the browser build has no other use for C++'s,
// whose code would double what a picture's reading costs there.
bool read_file_start(const std::string& file, std::size_t limit, std::vector<std::uint8_t>& bytes, bool* whole,
                     std::string* error) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
        if (error) *error = "cannot be opened";
        return false;
    }
    bytes.clear();
    std::size_t got = 0;
    bool ended = false;
    while (got < limit && !ended) {
        // The buffer grows by at most 1 MiB at a time, so a small file read with a large limit
        // does not claim all that memory first.
        const std::size_t chunk = std::min<std::size_t>(limit - got, 1 << 20);
        bytes.resize(got + chunk);
        const std::size_t n = std::fread(bytes.data() + got, 1, chunk, in);
        got += n;
        ended = n < chunk;
    }
    // A short read ends the loop on an error as well as at the file's end, and ferror tells them
    // apart. A file of exactly `limit` bytes gives no short read, so one more byte is tried below
    // to learn whether anything follows.
    const bool failed = std::ferror(in) != 0;
    *whole = ended || std::fgetc(in) == EOF;
    std::fclose(in);
    if (failed) {
        if (error) *error = "cannot be read";
        return false;
    }
    bytes.resize(got);
    return true;
}

// The header of a picture file, read from its first bytes (further on only
// for a JPEG whose frame lies past them).
bool read_file_header(const std::string& file, PictureHeader& header, std::string* error) {
    std::vector<std::uint8_t> bytes;
    // Each round reads from the start again with four times the bytes: 64 KiB, 256 KiB, 1 MiB and
    // so on up to 256 MiB, then the cap of 512 MiB. The loop ends there at the latest, or as soon
    // as the whole file was read.
    for (std::size_t probe = kHeaderProbeBytes;; probe = std::min(probe * 4, kPictureFileMaxBytes)) {
        bool whole = false;
        if (!read_file_start(file, probe, bytes, &whole, error)) return false;
        std::string why;
        switch (read_picture_header(bytes.data(), bytes.size(), header, &why)) {
            case HeaderRead::ok: return true;
            case HeaderRead::refused:
                if (error) *error = "cannot decode picture: " + why;
                return false;
            case HeaderRead::needs_more:
                if (whole || probe == kPictureFileMaxBytes) {
                    if (error) *error = "cannot decode picture: the file ends inside its header";
                    return false;
                }
        }
    }
}
}  // namespace

namespace {
// Empty when a picture of this header may be decoded, else why not.
std::string picture_header_refusal(const PictureHeader& header, int max_side) {
    if (std::string why = picture_size_refusal(header.width, header.height, max_side); !why.empty()) return why;
    const std::size_t budget = picture_byte_budget();
    if (picture_decode_bytes(header) <= budget) return {};
    const std::size_t mib = std::size_t{1} << 20;
    // The need is rounded up and the budget down, so the message never shows two equal numbers:
    // one byte over 512 MiB reads as 513 against 512.
    return std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels of " +
           std::to_string(header.channels) + " channels at " + std::to_string(header.bit_depth) + " bits needs " +
           std::to_string((picture_decode_bytes(header) + mib - 1) / mib) + " MiB to decode, beyond the budget of " +
           std::to_string(budget / mib) + " MiB";
}
}  // namespace

// `max_side` is the limit for this use, with 0 for the general one; it hides the file's variable
// of the same name.
bool decode_image_file(const std::string& file, Image& out, std::string* error, int max_side) {
    std::vector<std::uint8_t> bytes;
    bool whole = false;
    std::string why;
    if (!regular_file_at(file, &why) || !read_file_start(file, kPictureFileMaxBytes, bytes, &whole, &why)) {
        if (error) *error = "the file " + why;
        return false;
    }
    if (!whole) {
        if (error) *error = "the file is larger than " + std::to_string(kPictureFileMaxBytes >> 20) + " MiB";
        return false;
    }
    return decode_image_memory(bytes.data(), bytes.size(), out, error, max_side);
}

bool decode_image_memory(const std::uint8_t* data, std::size_t size, Image& out, std::string* error, int max_side) {
    PictureHeader header;
    std::string why;
    switch (read_picture_header(data, size, header, &why)) {
        case HeaderRead::ok: break;
        case HeaderRead::refused:
            if (error) *error = "cannot decode picture: " + why;
            return false;
        case HeaderRead::needs_more:
            if (error) *error = "cannot decode picture: the file ends inside its header";
            return false;
    }
    // Tested on the header's numbers before decoding, so a small file that claims a huge picture
    // costs no pixel memory. Up to here `out` is unchanged.
    if (std::string refusal = picture_header_refusal(header, max_side); !refusal.empty()) {
        if (error) *error = refusal;
        return false;
    }
#ifdef __EMSCRIPTEN__
    const bool ok = decode_with_stb(header, data, size, out, &why);
#else
    const bool ok = decode_with_system_libraries(header, data, size, out, &why);
#endif
    if (!ok) {
        // A decoder may stop halfway, so what it left in `out` is thrown away.
        out = Image{};
        if (error) *error = "cannot decode picture: " + why;
    }
    return ok;
}

Picture make_picture(std::string name, Image image) {
    auto p = std::make_shared<PictureAsset>();
    p->name = std::move(name);
    p->image = std::make_shared<const Image>(std::move(image));
    // Downloaded pictures are made on decode threads.
    static std::atomic<std::uint64_t> next_revision{1};
    // The number is taken and raised in one atomic step, so two threads never get the same one.
    p->revision = next_revision++;
    return p;
}

std::string AssetStore::full_path(const std::string& relative_path) const {
    return (std::filesystem::path(root_) / relative_path).string();
}

// Returns one shared asset per path as spelled, so "a.png" and "./a.png" are separate entries.
// Failures are not kept, and the next request tries again. `where` goes into the log line of a
// later failure, and the first request's is the one used.
Picture AssetStore::picture(const std::string& relative_path, std::string* error, const std::string& where) {
    if (auto it = pictures_.find(relative_path); it != pictures_.end()) return it->second;
    if (!stays_inside(relative_path)) {
        if (error) *error = "picture path '" + relative_path + "' leaves the scene folder";
        return nullptr;
    }
    const std::string file = full_path(relative_path);
    // The file is not on disk yet, so the announced size stands in for the header and the size
    // limit is applied to it now. The byte budget has to wait for the decode, when depth and
    // channels are known.
    if (int w = 0, h = 0; arriving_files().waiting_for(file, &w, &h) && w > 0 && h > 0) {
        if (std::string why = picture_size_refusal(w, h); !why.empty()) {
            if (error) *error = "picture file '" + relative_path + "': " + why;
            return nullptr;
        }
        auto p = std::make_shared<PictureAsset>();
        p->name = relative_path;
        p->file = std::make_shared<PictureFile>(file, relative_path, where, w, h, true);
        p->revision = 1;
        // Without this the picture would never hear of its file's arrival and would stay in the
        // state `arriving`.
        arriving_files().watch(file, p->file);
        pictures_[relative_path] = p;
        return p;
    }
    if (std::string why; !regular_file_at(file, &why)) {
        if (error) *error = "picture file '" + relative_path + "' " + why;
        return nullptr;
    }
    // The header alone: the size, and whether it is a picture at all.
    PictureHeader header;
    std::string why;
    // If the header cannot be read, the second half is skipped and `why` keeps that reason;
    // otherwise it takes the refusal, empty when the picture is acceptable.
    if (!read_file_header(file, header, &why) || !(why = picture_header_refusal(header, 0)).empty()) {
        if (error) *error = "picture file '" + relative_path + "': " + why;
        return nullptr;
    }
    auto p = std::make_shared<PictureAsset>();
    p->name = relative_path;
    p->file = std::make_shared<PictureFile>(file, relative_path, where, header.width, header.height);
    p->revision = 1;
    pictures_[relative_path] = p;
    return p;
}

SoundClip AssetStore::sound(const std::string& relative_path, std::string* error) {
    if (auto it = sounds_.find(relative_path); it != sounds_.end()) return it->second;
    if (!stays_inside(relative_path)) {
        if (error) *error = "sound path '" + relative_path + "' leaves the scene folder";
        return nullptr;
    }
    const std::string file = full_path(relative_path);
    std::string why;
    // A sound still downloading is accepted on the list's word. The asset holds just the path, and
    // the contents are not examined here.
    if (!arriving_files().waiting_for(file) && !regular_file_at(file, &why)) {
        if (error) *error = "sound file '" + relative_path + "' " + why;
        return nullptr;
    }
    auto s = std::make_shared<SoundAsset>();
    s->name = relative_path;
    s->file = file;
    sounds_[relative_path] = s;
    return s;
}

}  // namespace lk
