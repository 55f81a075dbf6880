// Picture decoding on any bytes, as downloaded: the signature and header
// checks, then both decoders (the desktop build's system libraries through
// decode_image_memory, and the browser build's stb_image) on what passes.
// The limit is kept small here so large declared sizes are refused quickly.
#include "platform/base/assets.h"
#include "platform/base/picture_decoders.h"
#include "platform/base/picture_format.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kMaxSide = 1024;
    lk::Image image;
    std::string why;
    const bool decoded = lk::decode_image_memory(data, size, image, &why, kMaxSide);
    if (decoded && image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) __builtin_trap();
    lk::PictureHeader header;
    if (lk::read_picture_header(data, size, header, &why) != lk::HeaderRead::ok) return 0;
    if (header.width > kMaxSide || header.height > kMaxSide) return 0;
    lk::Image other;
    if (lk::decode_with_stb(header, data, size, other, &why) &&
        other.rgba.size() != static_cast<std::size_t>(other.width) * other.height * 4)
        __builtin_trap();
    return 0;
}
