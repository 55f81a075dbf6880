// stb_image for PNG and JPEG alone: the browser build's decoder (see
// picture_decoders.h). Its allocations are counted against the byte budget,
// so a stream that inflates beyond what its header declared stops there.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/base/picture_decoders.h"

namespace {
// What the decode under way on this thread may still allocate.
thread_local std::size_t stb_bytes_left = 0;

// Each block carries its size ahead of it, so that a free gives it back.
constexpr std::size_t kBlockHead = 16;

void* stb_budget_malloc(std::size_t size) {
    if (size > stb_bytes_left || size > stb_bytes_left - kBlockHead) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHead));
    if (!block) return nullptr;
    stb_bytes_left -= size + kBlockHead;
    std::memcpy(block, &size, sizeof size);
    return block + kBlockHead;
}

void stb_budget_free(void* p) {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - kBlockHead;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    stb_bytes_left += size + kBlockHead;
    std::free(block);
}

void* stb_budget_realloc(void* p, std::size_t size) {
    if (!p) return stb_budget_malloc(size);
    std::size_t old = 0;
    std::memcpy(&old, static_cast<unsigned char*>(p) - kBlockHead, sizeof old);
    void* grown = stb_budget_malloc(size);
    if (!grown) return nullptr;
    std::memcpy(grown, p, old < size ? old : size);
    stb_budget_free(p);
    return grown;
}
}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65535
#define STBI_MALLOC(size) stb_budget_malloc(size)
#define STBI_REALLOC(p, size) stb_budget_realloc(p, size)
#define STBI_FREE(p) stb_budget_free(p)
#include <stb/stb_image.h>

namespace lk {

namespace {
// Debian's stb_image (2.27) trusts a JPEG's Huffman tables further than it
// should: it builds a table from its counts before checking them (counts
// adding up past 256 write beyond the table), reads what a segment lacks at
// the end of the file as zeros, and decodes a scan with a table that was
// never defined (reading past its limits). Every segment of the file is
// checked here first.
bool jpeg_tables_sound(const std::uint8_t* data, std::size_t size) {
    bool defined[2][4] = {};  // DC, AC
    bool progressive = false;
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xff) {
            // Entropy-coded data after a scan: on to the next marker.
            ++at;
            continue;
        }
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xff || marker == 0x00 || (marker >= 0xd0 && marker <= 0xd7)) {
            ++at;
            continue;
        }
        if (marker == 0xd9) return true;
        const std::size_t length = std::size_t{data[at + 2]} << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size) return false;
        const std::size_t body = at + 4, end = at + 2 + length;
        if (marker == 0xc2) progressive = true;
        if (marker == 0xc4) {
            for (std::size_t t = body; t < end;) {
                if (t + 17 > end || (data[t] >> 4) > 1 || (data[t] & 15) > 3) return false;
                std::size_t symbols = 0;
                for (int i = 1; i <= 16; ++i) symbols += data[t + i];
                if (symbols > 256 || t + 17 + symbols > end) return false;
                defined[data[t] >> 4][data[t] & 15] = true;
                t += 17 + symbols;
            }
        }
        if (marker == 0xda) {
            const std::size_t components = body < end ? data[body] : 0;
            if (components < 1 || components > 4 || body + 1 + 2 * components + 3 != end) return false;
            const std::uint8_t first = data[body + 1 + 2 * components];
            const std::uint8_t refining = data[body + 3 + 2 * components] >> 4;
            // A DC scan codes with the DC tables (not when it refines), any
            // other with the AC ones; a sequential scan with both.
            const bool dc = !progressive || (first == 0 && refining == 0);
            const bool ac = !progressive || first > 0;
            for (std::size_t c = 0; c < components; ++c) {
                const std::uint8_t tables = data[body + 2 + 2 * c];
                if ((tables >> 4) > 3 || (tables & 15) > 3) return false;
                if ((dc && !defined[0][tables >> 4]) || (ac && !defined[1][tables & 15])) return false;
            }
        }
        at = end;
    }
    return true;
}
}  // namespace

// The PNG without its empty data chunks, or nothing when it has none. stb
// copies an empty first data chunk into a buffer it has not made yet (a copy
// of no bytes from a null pointer: harmless, but undefined); a chunk of no
// data adds nothing to the picture, so dropping it changes no pixel.
std::vector<std::uint8_t> without_empty_data_chunks(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kSignature = 8, kChunkFrame = 12;  // length, type, CRC
    const auto empty_idat = [&](std::size_t at) {
        return at + kChunkFrame <= size && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 0 &&
               data[at + 3] == 0 && std::memcmp(data + at + 4, "IDAT", 4) == 0;
    };
    std::vector<std::uint8_t> out;
    std::size_t at = kSignature, copied = 0;
    while (at + kChunkFrame <= size) {
        const std::size_t length = (std::size_t{data[at]} << 24) | (std::size_t{data[at + 1]} << 16) |
                                   (std::size_t{data[at + 2]} << 8) | data[at + 3];
        if (length > size - at - kChunkFrame) break;
        if (empty_idat(at)) {
            out.insert(out.end(), data + copied, data + at);
            copied = at + kChunkFrame;
        }
        at += kChunkFrame + length;
    }
    if (copied == 0) return {};
    out.insert(out.end(), data + copied, data + size);
    return out;
}

bool decode_with_stb(const PictureHeader& header, const std::uint8_t* data, std::size_t size, Image& out,
                     std::string* error) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "too many bytes";
        return false;
    }
    if (header.format == PictureFormat::jpeg && !jpeg_tables_sound(data, size)) {
        if (error) *error = "damaged JPEG: bad Huffman table";
        return false;
    }
    const std::vector<std::uint8_t> trimmed =
        header.format == PictureFormat::png ? without_empty_data_chunks(data, size) : std::vector<std::uint8_t>{};
    if (!trimmed.empty()) {
        data = trimmed.data();
        size = trimmed.size();
    }
    stb_bytes_left = picture_byte_budget();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!pixels) {
        if (error)
            *error = std::string(header.format == PictureFormat::png ? "damaged PNG: " : "damaged JPEG: ") +
                     stbi_failure_reason();
        return false;
    }
    if (w != header.width || h != header.height) {
        stbi_image_free(pixels);
        if (error) *error = "two sizes";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace lk
