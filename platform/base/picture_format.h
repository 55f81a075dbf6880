// What a picture file declares about itself, read from its first bytes
// before any decoder sees them: PNG and JPEG are the only formats, told
// apart by their signatures; anything else is refused here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lk {

enum class PictureFormat { png, jpeg };

struct PictureHeader {
    PictureFormat format = PictureFormat::png;
    int width = 0;
    int height = 0;
    int channels = 0;          // as stored: 1 to 4
    int bit_depth = 0;         // bits per channel as stored: 1 to 16
    bool progressive = false;  // an interlaced PNG, a progressive JPEG
};

enum class HeaderRead { ok, refused, needs_more };

// Reads the header from `data`, the file's first `size` bytes. needs_more:
// what is there is sound so far, but the header lies further on (a JPEG's
// frame may follow large metadata).
HeaderRead read_picture_header(const std::uint8_t* data, std::size_t size, PictureHeader& out, std::string* error);

// Bytes a decode may hold at once: the delivered RGBA rows and a whole copy
// of the pixels as stored (a decoder may keep both). A header asking more
// than the budget is refused before anything is allocated.
std::size_t picture_decode_bytes(const PictureHeader& header);

}  // namespace lk
