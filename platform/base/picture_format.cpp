/*
 * Tells PNG from JPEG by the leading bytes, takes the declared size, channels and depth, and works
 * out from them how much memory a decode may need. The signature picks one of two readers, which
 * checks each field it relies on and answers needs_more when the bytes at hand end too early. The
 * caller's header is filled only after the last check passes, and the error text is written only
 * on refusal. No state is kept between calls, so a read can be repeated from the start with a
 * longer prefix.
 */
#include "platform/base/picture_format.h"

#include <cstring>
#include <limits>

namespace lk {

namespace {
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t big_endian32(const std::uint8_t* p) {
    // Each byte is widened before its shift: a plain uint8_t would promote to signed int, and a
    // top byte of 0x80 or more would not fit there once shifted by 24.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
unsigned big_endian16(const std::uint8_t* p) { return unsigned{p[0]} << 8 | p[1]; }

HeaderRead refuse(std::string* error, const std::string& why) {
    if (error) *error = why;
    return HeaderRead::refused;
}

HeaderRead read_png(const std::uint8_t* data, std::size_t size, PictureHeader& out, std::string* error) {
    // Signature, then the IHDR chunk: length, type, 13 bytes of fields.
    if (size < 8 + 8 + 13) return HeaderRead::needs_more;
    if (big_endian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return refuse(error, "damaged PNG: no image header");
    // The fields start at 16: 8 bytes of signature, 4 of length, 4 of type. The last one read,
    // f[12], is byte 28, which the 29-byte minimum above covers.
    const std::uint8_t* f = data + 16;
    const std::uint32_t width = big_endian32(f), height = big_endian32(f + 4);
    const int depth = f[8], colour = f[9];
    // The upper bound keeps the casts to int below from turning negative.
    if (width == 0 || height == 0 || width > std::numeric_limits<std::int32_t>::max() ||
        height > std::numeric_limits<std::int32_t>::max())
        return refuse(error, "damaged PNG: no valid size");
    // The colour types and bit depths the format allows, and their channels.
    int channels = 0;
    bool depth_ok = false;
    switch (colour) {
        case 0:
            channels = 1;
            depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            break;
        case 2:
            channels = 3;
            depth_ok = depth == 8 || depth == 16;
            break;
        case 3:
            channels = 1;
            depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8;
            break;
        case 4:
            channels = 2;
            depth_ok = depth == 8 || depth == 16;
            break;
        case 6:
            channels = 4;
            depth_ok = depth == 8 || depth == 16;
            break;
        default: return refuse(error, "damaged PNG: colour type " + std::to_string(colour));
    }
    if (!depth_ok)
        return refuse(
            error, "damaged PNG: bit depth " + std::to_string(depth) + " with colour type " + std::to_string(colour));
    if (f[10] != 0 || f[11] != 0 || f[12] > 1) return refuse(error, "damaged PNG: unknown compression or filter");
    out.format = PictureFormat::png;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    // A palette's pixels are held expanded while decoding.
    out.channels = colour == 3 ? 4 : channels;
    // With the four channels above, a palette picture counts as 4 stored bytes per pixel in
    // picture_decode_bytes, even if its indices take a single bit.
    out.bit_depth = colour == 3 ? 8 : depth;
    out.progressive = f[12] == 1;
    return HeaderRead::ok;
}

HeaderRead read_jpeg(const std::uint8_t* data, std::size_t size, PictureHeader& out, std::string* error) {
    // Segments after the start marker up to the frame header; the scan may
    // not come before it.
    std::size_t at = 2;
    for (;;) {
        // Also reached when a skipped segment's length led past the bytes at hand; `at` may then
        // lie well beyond size, so it is tested before any read.
        if (at >= size) return HeaderRead::needs_more;
        if (data[at] != 0xff) return refuse(error, "damaged JPEG: a marker expected");
        while (at < size && data[at] == 0xff) ++at;  // fill bytes
        if (at >= size) return HeaderRead::needs_more;
        const std::uint8_t marker = data[at++];
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda || marker == 0x00)
            return refuse(error, "damaged JPEG: no frame header");
        if (at + 2 > size) return HeaderRead::needs_more;
        // The length counts its own two bytes but not the marker, so `at + length` is the next
        // marker; below 2 it would contradict itself.
        const std::size_t length = big_endian16(data + at);
        if (length < 2) return refuse(error, "damaged JPEG: a segment of length " + std::to_string(length));
        // Within 0xc0 to 0xcf, the three left out are no frame headers: 0xc4 holds Huffman tables,
        // 0xc8 is reserved and 0xcc holds arithmetic coding conditions.
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (!frame) {
            at += length;
            continue;
        }
        // Baseline, extended and progressive Huffman coding only.
        if (marker > 0xc2) return refuse(error, "JPEG coding not supported (lossless, hierarchical or arithmetic)");
        if (at + length > size) return HeaderRead::needs_more;
        const std::uint8_t* f = data + at + 2;
        // Must precede the reads below: f starts after the length, so f[5] is the segment's eighth
        // byte.
        if (length < 8) return refuse(error, "damaged JPEG: frame header too short");
        const int precision = f[0], components = f[5];
        const unsigned height = big_endian16(f + 1), width = big_endian16(f + 3);
        if (precision != 8) return refuse(error, std::to_string(precision) + "-bit JPEG not supported");
        if (components != 1 && components != 3 && components != 4)
            return refuse(error, "JPEG with " + std::to_string(components) + " components not supported");
        // Three components need 8 + 9 = 17 bytes. The exact match also keeps f[7 + 3 * c] inside
        // the segment for each component.
        if (length != 8 + 3 * static_cast<std::size_t>(components))
            return refuse(error, "damaged JPEG: frame header of the wrong length");
        for (int c = 0; c < components; ++c) {
            // One byte holds both factors, horizontal in the high half: 0x21 gives h = 2, v = 1.
            const int h = f[7 + 3 * c] >> 4, v = f[7 + 3 * c] & 15;
            if (h < 1 || h > 4 || v < 1 || v > 4) return refuse(error, "damaged JPEG: sampling factor out of range");
        }
        if (width == 0 || height == 0) return refuse(error, "damaged JPEG: no size in the frame header");
        out.format = PictureFormat::jpeg;
        out.width = static_cast<int>(width);
        out.height = static_cast<int>(height);
        out.channels = components;
        out.bit_depth = 8;
        out.progressive = marker == 0xc2;
        return HeaderRead::ok;
    }
}
}  // namespace

HeaderRead read_picture_header(const std::uint8_t* data, std::size_t size, PictureHeader& out, std::string* error) {
    // Fewer than 8 bytes are compared as far as they go, so a short but matching start asks for
    // more instead of being refused; so does an empty input.
    const std::size_t png_prefix = size < 8 ? size : 8;
    if (std::memcmp(data, kPngSignature, png_prefix) == 0)
        return size < 8 ? HeaderRead::needs_more : read_png(data, size, out, error);
    if (size >= 1 && data[0] == 0xff && (size < 2 || data[1] == 0xd8))
        return size < 2 ? HeaderRead::needs_more : read_jpeg(data, size, out, error);
    return refuse(error, "not a PNG or JPEG picture");
}

std::size_t picture_decode_bytes(const PictureHeader& header) {
    const std::size_t pixels = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height);
    // Sides up to 2^31 each: their product fits, twelve times it may not.
    if (pixels > std::numeric_limits<std::size_t>::max() / 16) return std::numeric_limits<std::size_t>::max();
    // Bits per pixel rounded up to whole bytes: 1-bit grey gives (1 + 7) / 8 = 1, so 5 bytes per
    // pixel in all; 16-bit RGBA gives 71 / 8 = 8, so 12.
    const std::size_t stored = (static_cast<std::size_t>(header.channels) * header.bit_depth + 7) / 8;
    return pixels * (4 + stored);
}

}  // namespace lk
