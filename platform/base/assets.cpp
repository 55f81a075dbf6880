#include "platform/base/assets.h"

#include <filesystem>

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

bool decode_image_file(const std::string& file, Image& out, std::string* error) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
    return take_pixels(pixels, w, h, out, error);
}

bool decode_image_memory(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    return take_pixels(pixels, w, h, out, error);
}

Picture make_picture(std::string name, Image image) {
    auto p = std::make_shared<PictureAsset>();
    p->name = std::move(name);
    p->image = std::make_shared<const Image>(std::move(image));
    static std::uint64_t next_revision = 1;
    p->revision = next_revision++;
    return p;
}

std::string AssetStore::full_path(const std::string& relative_path) const {
    return (std::filesystem::path(root_) / relative_path).string();
}

Picture AssetStore::picture(const std::string& relative_path, std::string* error) {
    if (auto it = pictures_.find(relative_path); it != pictures_.end()) return it->second;
    if (!stays_inside(relative_path)) {
        if (error) *error = "picture path '" + relative_path + "' leaves the scene folder";
        return nullptr;
    }
    const std::string file = full_path(relative_path);
    if (!std::filesystem::is_regular_file(file)) {
        if (error) *error = "picture file '" + relative_path + "' not found";
        return nullptr;
    }
    Image image;
    std::string why;
    if (!decode_image_file(file, image, &why)) {
        if (error) *error = "picture file '" + relative_path + "': " + why;
        return nullptr;
    }
    Picture p = make_picture(relative_path, std::move(image));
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
    if (!std::filesystem::is_regular_file(file)) {
        if (error) *error = "sound file '" + relative_path + "' not found";
        return nullptr;
    }
    auto s = std::make_shared<SoundAsset>();
    s->name = relative_path;
    s->file = file;
    sounds_[relative_path] = s;
    return s;
}

}  // namespace lk
