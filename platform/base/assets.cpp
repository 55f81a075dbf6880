#include "platform/base/assets.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <limits>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/base/log.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace lk {

namespace {
bool take_pixels(unsigned char* pixels, int w, int h, Image& out, std::string* error) {
    if (!pixels) {
        if (error) *error = std::string("cannot decode picture: ") + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

// Path components that would leave the scene folder are refused.
bool stays_inside(const std::string& rel) {
    std::filesystem::path p(rel);
    if (p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

// Prefetched pictures waiting for a decode thread, oldest first.
struct DecodeQueue {
    std::mutex mutex;
    std::condition_variable wake;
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
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty(); });
                job = jobs.front().lock();
                jobs.pop_front();
            }
            if (!job) continue;
            std::unique_lock<std::mutex> lock(job->mutex_);
            // The game's thread may have decoded it meanwhile.
            if (job->state_ == PictureFile::State::queued) job->decode_now(lock);
        }
    }
};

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

PictureFile::PictureFile(std::string file, std::string label, std::string where, int width, int height, bool arriving)
    : file_(std::move(file)),
      label_(std::move(label)),
      where_(std::move(where)),
      width_(width),
      height_(height),
      state_(arriving ? State::arriving : State::idle) {}

void PictureFile::decode_now(std::unique_lock<std::mutex>& lock) {
    state_ = State::decoding;
    lock.unlock();
    auto image = std::make_shared<Image>();
    std::string why;
    const bool ok = decode_image_file(file_, *image, &why);
    lock.lock();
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
    done_.notify_all();
}

void PictureFile::prefetch() {
    DecodeQueue& q = DecodeQueue::get();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != State::idle) return;
        {
            std::lock_guard<std::mutex> qlock(q.mutex);
            if (q.threads == 0) return;
            q.jobs.push_back(weak_from_this());
        }
        state_ = State::queued;
    }
    q.wake.notify_one();
}

std::shared_ptr<const Image> PictureFile::pixels() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        switch (state_) {
            case State::ready: return image_;
            case State::failed: report_failure(); return nullptr;
            case State::arriving: return nullptr;
            case State::decoding: done_.wait(lock); break;
            case State::idle:
            case State::queued: decode_now(lock); break;
        }
    }
}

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
    Image image;
    std::string why;
    if (decode_image_file(file_, image, &why)) return true;
    if (error) *error = "picture file '" + label_ + "': " + why;
    return false;
}

void PictureFile::provide(Image image) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The decode under way answers; a file still to come is not there to match.
    if (state_ == State::decoding || state_ == State::arriving) return;
    image_ = std::make_shared<const Image>(std::move(image));
    state_ = State::ready;
    done_.notify_all();
}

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
    if (state_ != State::arriving && !arrival_failed_) return;
    state_ = State::idle;
    error_.clear();
    reported_ = false;
    arrival_failed_ = false;
}

void PictureFile::not_arriving(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::arriving) return;
    error_ = "picture file '" + label_ + "': " + why;
    state_ = State::failed;
    arrival_failed_ = true;
    report_failure();
}

void ArrivingFiles::expect(const std::string& full_path, int width, int height) {
    Expected& e = files_[full_path];
    e.width = width;
    e.height = height;
}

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
    files_.erase(it);
    return true;
}

void ArrivingFiles::not_arriving(const std::string& full_path, const std::string& why) {
    if (auto it = files_.find(full_path); it != files_.end())
        for (const auto& weak : it->second.pictures)
            if (auto p = weak.lock()) p->not_arriving(why);
}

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

std::string picture_size_refusal(int width, int height) {
    const int limit = max_side;
    if (width <= limit && height <= limit) return {};
    return std::to_string(width) + " x " + std::to_string(height) + " pixels is beyond the limit of " +
           std::to_string(limit) + " x " + std::to_string(limit) + " (setting picture_max_side)";
}

bool decode_image_file(const std::string& file, Image& out, std::string* error) {
    int w = 0, h = 0, n = 0;
    if (stbi_info(file.c_str(), &w, &h, &n)) {
        if (std::string why = picture_size_refusal(w, h); !why.empty()) {
            if (error) *error = why;
            return false;
        }
    }
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
    return take_pixels(pixels, w, h, out, error);
}

bool decode_image_memory(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "cannot decode picture: too many bytes";
        return false;
    }
    int w = 0, h = 0, n = 0;
    if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &n)) {
        if (std::string why = picture_size_refusal(w, h); !why.empty()) {
            if (error) *error = why;
            return false;
        }
    }
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    return take_pixels(pixels, w, h, out, error);
}

Picture make_picture(std::string name, Image image) {
    auto p = std::make_shared<PictureAsset>();
    p->name = std::move(name);
    p->image = std::make_shared<const Image>(std::move(image));
    // Downloaded pictures are made on decode threads.
    static std::atomic<std::uint64_t> next_revision{1};
    p->revision = next_revision++;
    return p;
}

std::string AssetStore::full_path(const std::string& relative_path) const {
    return (std::filesystem::path(root_) / relative_path).string();
}

Picture AssetStore::picture(const std::string& relative_path, std::string* error, const std::string& where) {
    if (auto it = pictures_.find(relative_path); it != pictures_.end()) return it->second;
    if (!stays_inside(relative_path)) {
        if (error) *error = "picture path '" + relative_path + "' leaves the scene folder";
        return nullptr;
    }
    const std::string file = full_path(relative_path);
    if (int w = 0, h = 0; arriving_files().waiting_for(file, &w, &h) && w > 0 && h > 0) {
        if (std::string why = picture_size_refusal(w, h); !why.empty()) {
            if (error) *error = "picture file '" + relative_path + "': " + why;
            return nullptr;
        }
        auto p = std::make_shared<PictureAsset>();
        p->name = relative_path;
        p->file = std::make_shared<PictureFile>(file, relative_path, where, w, h, true);
        p->revision = 1;
        arriving_files().watch(file, p->file);
        pictures_[relative_path] = p;
        return p;
    }
    if (std::string why; !regular_file_at(file, &why)) {
        if (error) *error = "picture file '" + relative_path + "' " + why;
        return nullptr;
    }
    // The header alone: the size, and whether it is a picture at all.
    int w = 0, h = 0, n = 0;
    if (!stbi_info(file.c_str(), &w, &h, &n) || w <= 0 || h <= 0) {
        if (error) *error = "picture file '" + relative_path + "': cannot decode picture: " + stbi_failure_reason();
        return nullptr;
    }
    if (std::string why = picture_size_refusal(w, h); !why.empty()) {
        if (error) *error = "picture file '" + relative_path + "': " + why;
        return nullptr;
    }
    auto p = std::make_shared<PictureAsset>();
    p->name = relative_path;
    p->file = std::make_shared<PictureFile>(file, relative_path, where, w, h);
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
