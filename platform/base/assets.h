// Pictures and sound clips of a scene folder, loaded once and shared.
//
// A picture file's size is read at load; its pixels are decoded when a drawn
// node first needs them (in the background where decode threads run, else
// where they are asked for) and dropped again once the renderer has them.
//
// A file may still be on its way when the scene loads (the browser build
// downloads most pictures and sounds after the first frame): the files
// expected are named, with a picture's size, in the arriving-files list
// below. Such a picture waits (its node draws nothing, nothing is reported)
// until the file is in, and draws from the next frame on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace lk {

// Decoded RGBA8 pixels, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The pixels of one picture file, made on demand. Safe to use from the
// decode threads and the game's thread at once.
class PictureFile : public std::enable_shared_from_this<PictureFile> {
public:
    // `file`: full path; `label`: the path inside the scene folder; `where`:
    // the scene place that first named it, for the error report.
    PictureFile(std::string file, std::string label, std::string where, int width, int height, bool arriving = false);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& where() const { return where_; }

    // Asks for the pixels ahead of their first use; a decode thread makes
    // them when there is one.
    void prefetch();
    // The pixels, decoded now (or waited for) when they are not there yet.
    // Null once decoding failed; the failure is logged once, with the scene
    // place, as a load error would read.
    std::shared_ptr<const Image> pixels();
    // Decodes without keeping the result: false with `error` filled.
    bool check(std::string* error);
    // Where nothing draws (headless play): decodes once, the first time the
    // picture would be drawn, without keeping the pixels, so that a file
    // that does not decode fails and is reported as on a first draw.
    void verify();
    // Pixels decoded elsewhere (by the browser), taken as if decoded here.
    void provide(Image image);
    // Forgets the decoded pixels; a later pixels() reads the file again.
    void release();
    bool failed() const;
    bool resident() const;
    // The file is not there yet: no pixels, and no failure either.
    bool arriving() const;
    // The file is written in full (again, after a failed download).
    void arrived();
    // The file will not come: a failure, logged now as a broken file would be.
    void not_arriving(const std::string& why);

private:
    enum class State { arriving, idle, queued, decoding, ready, failed };
    friend struct DecodeQueue;
    void decode_now(std::unique_lock<std::mutex>& lock);
    // Logs the failure once; the caller holds the lock.
    void report_failure() const;

    const std::string file_, label_, where_;
    const int width_, height_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::idle;
    std::shared_ptr<const Image> image_;
    std::string error_;
    mutable bool reported_ = false;
    bool arrival_failed_ = false;  // failed for want of the file: a later arrival mends it
    bool verified_ = false;
};

// Threads that decode prefetched pictures; 0 (the default) decodes every
// picture where it is first needed. Set once by a backend that can draw.
void set_picture_decode_threads(int count);

struct PictureAsset {
    std::string name;  // path inside the scene folder, or a made-up name
    // Pixels held in memory (pictures made at run time). Pictures of the
    // scene folder have none and take theirs from `file`.
    std::shared_ptr<const Image> image;
    std::shared_ptr<PictureFile> file;
    Vec2 pivot{0.5f, 0.5f};
    float pixels_per_unit = 100.0f;
    // Changes whenever the pixels change, so a renderer can re-upload.
    std::uint64_t revision = 0;

    int width() const { return image ? image->width : file ? file->width() : 0; }
    int height() const { return image ? image->height : file ? file->height() : 0; }
    Vec2 size_in_units() const {
        return Vec2{static_cast<float>(width()) / pixels_per_unit, static_cast<float>(height()) / pixels_per_unit};
    }
    // Has pixels to draw, or may still get them.
    bool drawable() const { return width() > 0 && height() > 0 && (image || (file && !file->failed())); }
    std::shared_ptr<const Image> pixels() const { return image ? image : file ? file->pixels() : nullptr; }
    void prefetch() const {
        if (!image && file) file->prefetch();
    }
    // After an upload: pixels that can be decoded again are let go.
    void release_pixels() const {
        if (!image && file) file->release();
    }
};
using Picture = std::shared_ptr<const PictureAsset>;

struct SoundAsset {
    std::string name;  // path inside the scene folder
    std::string file;  // full path on disk
    double length_seconds = 0;
};
using SoundClip = std::shared_ptr<const SoundAsset>;

// Files of scene folders still on their way, by full path, and the
// pictures waiting for them. Used on the game's thread only.
class ArrivingFiles {
public:
    // A file that will be written later; a picture's size is known before
    // its bytes (0 x 0 for other files).
    void expect(const std::string& full_path, int width = 0, int height = 0);
    // Whether the file is expected and not in yet; `width`/`height` get a
    // picture's size.
    bool waiting_for(const std::string& full_path, int* width = nullptr, int* height = nullptr) const;
    // A picture loaded from an expected file hears when it comes.
    void watch(const std::string& full_path, const std::shared_ptr<PictureFile>& picture);
    // The file is in: its pictures decode when next drawn. False when it
    // was not expected.
    bool arrived(const std::string& full_path);
    // The file will not come (for now: a later arrived() still counts).
    void not_arriving(const std::string& full_path, const std::string& why);
    // Expected pictures not in yet (failed downloads included).
    int pictures_waiting() const;
    int files_waiting() const { return static_cast<int>(files_.size()); }
    void clear();

private:
    struct Expected {
        int width = 0, height = 0;
        std::vector<std::weak_ptr<PictureFile>> pictures;
    };
    std::map<std::string, Expected> files_;
};
ArrivingFiles& arriving_files();

// Whether `path` names a regular file, never throwing: a name too long for
// the file system or a loop of symbolic links is a reason in `error`
// ("not found" when there is simply nothing there).
bool regular_file_at(const std::string& path, std::string* error);

// The largest picture side decoded, in pixels: a picture file declaring more
// is refused from its header, before any memory is taken for its pixels. The
// setting "picture_max_side" changes it when a scene loads.
constexpr int kDefaultPictureMaxSide = 8192;
void set_picture_max_side(int pixels);
int picture_max_side();
// The bytes one decode may hold (see picture_decode_bytes): enough for any
// 8-bit picture within picture_max_side, and 512 MiB at the least, so that
// at the default side 16-bit pictures of the full size are refused.
std::size_t picture_byte_budget();
// Empty when a picture of this declared size may be decoded, else why not.
// `max_side` above 0 is a smaller limit for one use (a feed's icon).
std::string picture_size_refusal(int width, int height, int max_side = 0);

// Decodes a PNG or JPEG file, false with `error` filled on failure. The
// format is told by the signature; the header's size, channels and bit depth
// are checked against picture_max_side (or the smaller `max_side` of this
// use) and the byte budget before anything is allocated for the pixels.
bool decode_image_file(const std::string& file, Image& out, std::string* error, int max_side = 0);
bool decode_image_memory(const std::uint8_t* data, std::size_t size, Image& out, std::string* error, int max_side = 0);
// A picture covering the whole image, pivot at the centre, 100 px per unit.
Picture make_picture(std::string name, Image image);

class AssetStore {
public:
    explicit AssetStore(std::string root_folder = ".") : root_(std::move(root_folder)) {}
    const std::string& root() const { return root_; }
    // Null with `error` filled when the file is missing or not a picture.
    // Only the size is read here; `where` names the scene place for a
    // decoding error reported later.
    Picture picture(const std::string& relative_path, std::string* error, const std::string& where = {});
    bool has_picture(const std::string& relative_path) const { return pictures_.count(relative_path) > 0; }
    // Every picture loaded so far, by path.
    const std::map<std::string, Picture>& pictures() const { return pictures_; }
    SoundClip sound(const std::string& relative_path, std::string* error);
    std::string full_path(const std::string& relative_path) const;

private:
    std::string root_;
    std::map<std::string, Picture> pictures_;
    std::map<std::string, SoundClip> sounds_;
};

}  // namespace lk
