/*
 * Encodes RGBA images as PNG through stb_image_write, either to a file or into a string. Both
 * functions first check that the pixel buffer matches the dimensions, since stb reads it by width,
 * height and stride alone.
 */
#include "platform/draw/image_write.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace lk {

bool write_png(const std::string& file, const Image& image, std::string* error) {
    // Widened before multiplying, so large dimensions do not overflow int; a 2x3 image needs 24
    // bytes. Negative dimensions wrap here but are refused by the sign tests below.
    const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) {
        if (error) *error = "cannot write '" + file + "': the image is empty or its pixel buffer has the wrong size";
        return false;
    }
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) *error = "cannot write '" + file + "'";
        return false;
    }
    return true;
}

std::string encode_png(const Image& image) {
    const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
    std::string out;
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) return out;
    // The callback appends what it is given to out, which stays empty if encoding fails.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    return out;
}

}  // namespace lk
