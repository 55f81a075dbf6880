// Pictures and sound clips of a scene folder, loaded once and shared.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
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

struct PictureAsset {
    std::string name;  // path inside the scene folder, or a made-up name
    std::shared_ptr<const Image> image;
    Vec2 pivot{0.5f, 0.5f};
    float pixels_per_unit = 100.0f;
    // Changes whenever the pixels change, so a renderer can re-upload.
    std::uint64_t revision = 0;
    Vec2 size_in_units() const {
        return image ? Vec2{image->width / pixels_per_unit, image->height / pixels_per_unit} : Vec2{};
    }
};
using Picture = std::shared_ptr<const PictureAsset>;

struct SoundAsset {
    std::string name;  // path inside the scene folder
    std::string file;  // full path on disk
    double length_seconds = 0;
};
using SoundClip = std::shared_ptr<const SoundAsset>;

// Decodes a PNG/JPEG/... file; false with `error` filled on failure.
bool decode_image_file(const std::string& file, Image& out, std::string* error);
bool decode_image_memory(const std::uint8_t* data, std::size_t size, Image& out, std::string* error);
// A picture covering the whole image, pivot at the centre, 100 px per unit.
Picture make_picture(std::string name, Image image);

class AssetStore {
public:
    explicit AssetStore(std::string root_folder = ".") : root_(std::move(root_folder)) {}
    const std::string& root() const { return root_; }
    // Null with `error` filled when the file is missing or unreadable.
    Picture picture(const std::string& relative_path, std::string* error);
    SoundClip sound(const std::string& relative_path, std::string* error);
    std::string full_path(const std::string& relative_path) const;

private:
    std::string root_;
    std::map<std::string, Picture> pictures_;
    std::map<std::string, SoundClip> sounds_;
};

}  // namespace lk
