// Picture bytes from anywhere: only PNG and JPEG, known by their signature;
// declared sizes held to the limits before any pixel is allocated; both
// decoders (the desktop's system libraries, the browser's stb_image)
// delivering the same pictures.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/assets.h"
#include "platform/base/picture_decoders.h"
#include "platform/base/picture_format.h"
#include "platform/draw/image_write.h"
#include "tests/support/temp_path.h"

namespace {

namespace fs = std::filesystem;

// Most significant byte first, as PNG stores its integers: 13 becomes 00 00 00 0d.
std::string be32(std::uint32_t v) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// A PNG's signature and header chunk (the checksum is not read for the header).
std::string png_header(std::uint32_t w, std::uint32_t h, int depth = 8, int colour = 6) {
    // The header chunk's length is 13: four bytes each for width and height, then depth, colour
    // type and three zero bytes for compression, filter and interlacing. The explicit 8 fixes the
    // length of the signature.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + static_cast<char>(depth) +
           static_cast<char>(colour) + std::string(3, '\0') + be32(0);
}

// A JPEG's start and one frame header of `marker` (0xc0 baseline ...).
std::string jpeg_header(int marker, int precision, int w, int h, int components) {
    // The first two bytes start the image; the third, 0xff, introduces the marker appended next.
    std::string s("\xff\xd8\xff", 3);
    s += static_cast<char>(marker);
    // The length counts its own two bytes, then precision (1), height (2), width (2) and component
    // count (1), which makes 8, plus 3 for each component: 17 for three components. Height comes
    // before width in the file.
    const int length = 8 + 3 * components;
    s += {static_cast<char>(length >> 8), static_cast<char>(length),    static_cast<char>(precision),
          static_cast<char>(h >> 8),      static_cast<char>(h),         static_cast<char>(w >> 8),
          static_cast<char>(w),           static_cast<char>(components)};
    // A component's three bytes are its id, its sampling factors (1 x 1) and its quantisation
    // table.
    for (int c = 0; c < components; ++c) s += {static_cast<char>(c + 1), '\x11', '\0'};
    return s;
}

// A file that cannot be opened gives an empty string, which then fails in the decoder and not
// here.
std::string file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool decode(const std::string& bytes, lk::Image& image, std::string* why, int max_side = 0) {
    return lk::decode_image_memory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image, why,
                                   max_side);
}

// Returns the reason for a refusal, or "(decoded)" if the picture was accepted. It also checks
// that a refused picture leaves no pixels behind, so a caller that ignores the result has nothing
// half-decoded to draw.
std::string refusal(const std::string& bytes, int max_side = 0) {
    lk::Image image;
    std::string why;
    if (decode(bytes, image, &why, max_side)) return "(decoded)";
    EXPECT_TRUE(image.rgba.empty());
    return why;
}

// Built from the source directory fixed at compile time, so the tests do not depend on the
// directory they are started from.
const fs::path kCorpus = fs::path(LATCHKEY_SOURCE_DIR) / "tests/fuzz/corpus/picture";

TEST(PictureDecode, OnlyPngAndJpegAreDecodedKnownByTheirFirstBytes) {
    const std::string no = "cannot decode picture: not a PNG or JPEG picture";
    // The reasons are compared in full. Cut-off headers, damaged headers and valid but unsupported
    // codings each have their own wording, and a signature cut short counts as a file that ends
    // too early, not as an unknown format.
    const struct {
        std::string bytes, why;
    } cases[] = {
        // A 16-bit grey map declaring a million pixels, its data cut short: once read past its end.
        {"P5\n1000 1000\n65535\n" + std::string(10, '\0'), no},
        {"GIF89a\x01\x00\x01\x00\x00\x00\x00", no},
        {"BM" + std::string(60, '\0'), no},
        {"#?RADIANCE\n", no},
        {"8BPS" + std::string(40, '\0'), no},
        {"", "cannot decode picture: the file ends inside its header"},
        {std::string("\x89PNG\r\n", 6), "cannot decode picture: the file ends inside its header"},
        {png_header(8, 8).substr(0, 20), "cannot decode picture: the file ends inside its header"},
        {png_header(8, 8, 3, 6), "cannot decode picture: damaged PNG: bit depth 3 with colour type 6"},
        {png_header(8, 8, 16, 3), "cannot decode picture: damaged PNG: bit depth 16 with colour type 3"},
        {png_header(8, 8, 8, 5), "cannot decode picture: damaged PNG: colour type 5"},
        {png_header(0, 8), "cannot decode picture: damaged PNG: no valid size"},
        {jpeg_header(0xc0, 12, 8, 8, 3), "cannot decode picture: 12-bit JPEG not supported"},
        {jpeg_header(0xc9, 8, 8, 8, 3),
         "cannot decode picture: JPEG coding not supported (lossless, hierarchical or arithmetic)"},
        {jpeg_header(0xc3, 8, 8, 8, 3),
         "cannot decode picture: JPEG coding not supported (lossless, hierarchical or arithmetic)"},
        {jpeg_header(0xc0, 8, 8, 0, 3), "cannot decode picture: damaged JPEG: no size in the frame header"},
        {jpeg_header(0xc0, 8, 8, 8, 2), "cannot decode picture: JPEG with 2 components not supported"},
        {std::string("\xff\xd8\xff\xda\x00\x02", 6), "cannot decode picture: damaged JPEG: no frame header"},
        {std::string("\xff\xd8\xff\xe0\x00\x10", 6), "cannot decode picture: the file ends inside its header"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.bytes), c.why) << c.bytes.size() << " bytes";
}

TEST(PictureDecode, DeclaredSizesAreHeldToTheLimitsBeforeAnythingIsAllocated) {
    // Headers alone: a decoder that allocated for them first would ask for gigabytes.
    EXPECT_EQ(refusal(png_header(0x7fffffff, 0x7fffffff, 16, 6)),
              "2147483647 x 2147483647 pixels is beyond the limit of 8192 x 8192 (setting picture_max_side)");
    EXPECT_EQ(refusal(jpeg_header(0xc2, 8, 65535, 65535, 3)),
              "65535 x 65535 pixels is beyond the limit of 8192 x 8192 (setting picture_max_side)");
    // Within the sides, 16-bit RGBA is past the byte budget; 8-bit RGBA of the same size is not.
    EXPECT_EQ(refusal(png_header(8192, 8192, 16, 6)),
              "8192 x 8192 pixels of 4 channels at 16 bits needs 768 MiB to decode, beyond the budget of 512 MiB");
    // Filled in by hand, since there is no need for a real file to work out the cost. At 8 bits
    // the RGBA pixels alone take 8192 x 8192 x 4 bytes, 256 MiB, where the 16-bit header above was
    // charged 768 MiB.
    lk::PictureHeader rgba8;
    rgba8.width = rgba8.height = 8192;
    rgba8.channels = 4;
    rgba8.bit_depth = 8;
    EXPECT_LE(lk::picture_decode_bytes(rgba8), lk::picture_byte_budget());
    // A use with a smaller limit (a feed's icon), and one asking more than the setting allows.
    EXPECT_EQ(refusal(png_header(600, 200), 512), "600 x 200 pixels is beyond the limit of 512 x 512 for this use");
    // A use may lower the limit but not raise it: asking for 10000 still leaves 8192, and the
    // message then names the setting.
    EXPECT_EQ(refusal(png_header(9000, 20), 10000),
              "9000 x 20 pixels is beyond the limit of 8192 x 8192 (setting picture_max_side)");
    // With the setting at 256 and the use at 512, the smaller one wins and is the one named.
    lk::set_picture_max_side(256);
    EXPECT_EQ(refusal(png_header(300, 20), 512),
              "300 x 20 pixels is beyond the limit of 256 x 256 (setting picture_max_side)");
    // The setting is shared by the whole process, so it has to go back to its default or later
    // tests would refuse larger pictures.
    lk::set_picture_max_side(lk::kDefaultPictureMaxSide);
}

TEST(PictureDecode, BothDecodersDeliverTheSamePictures) {
    // PNG is lossless: the same bytes; JPEG decoders may round differently by a few levels.
    std::vector<fs::path> files;
    // Any file added to the corpus directory takes part automatically, and must therefore be a
    // picture that both decoders accept.
    for (const auto& e : fs::directory_iterator(kCorpus)) files.push_back(e.path());
    for (const char* demo : {"scenes/demo/art/title_bg.jpg", "scenes/demo/art/arrow_left.png"})
        files.push_back(fs::path(LATCHKEY_SOURCE_DIR) / demo);
    // Without this, an almost empty corpus directory would let the test pass having compared next
    // to nothing. Two of the files come from the demo scene.
    ASSERT_GE(files.size(), 8u);
    for (const fs::path& f : files) {
        const std::string bytes = file_bytes(f);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        lk::PictureHeader header;
        std::string why;
        // The header is read once and handed to both decoders, so a difference between them cannot
        // come from reading the header differently.
        ASSERT_EQ(lk::read_picture_header(data, bytes.size(), header, &why), lk::HeaderRead::ok) << f << why;
        lk::Image system, stb;
        ASSERT_TRUE(lk::decode_with_system_libraries(header, data, bytes.size(), system, &why)) << f << why;
        ASSERT_TRUE(lk::decode_with_stb(header, data, bytes.size(), stb, &why)) << f << why;
        ASSERT_EQ(system.width, header.width) << f;
        ASSERT_EQ(system.height, header.height) << f;
        ASSERT_EQ(stb.width, header.width) << f;
        // The cast comes first so that the product is computed as std::size_t and not as int.
        ASSERT_EQ(system.rgba.size(), static_cast<std::size_t>(header.width) * header.height * 4) << f;
        // Has to stop the test on failure: the loop below indexes both buffers by the size of the
        // first.
        ASSERT_EQ(stb.rgba.size(), system.rgba.size()) << f;
        const int tolerance = header.format == lk::PictureFormat::png ? 0 : 4;
        // Keeps the largest difference and checks it once, so a bad picture gives one failure
        // instead of one for each byte.
        int worst = 0;
        for (std::size_t i = 0; i < system.rgba.size(); ++i)
            worst = std::max(worst, std::abs(system.rgba[i] - stb.rgba[i]));
        EXPECT_LE(worst, tolerance) << f;
    }
    // Pixels written are the pixels read, transparency included.
    lk::Image made;
    made.width = 3;
    made.height = 2;
    // Six RGBA pixels chosen to expose alpha handling. The third is fully transparent yet blue,
    // and 1, 2, 3 with alpha 4 would collapse to zeros if colours were multiplied by alpha on the
    // way.
    made.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4, 250, 251, 252, 253, 9, 8, 7, 255};
    lk::Image read;
    std::string why;
    ASSERT_TRUE(decode(lk::encode_png(made), read, &why)) << why;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.rgba, made.rgba);
}

TEST(PictureDecode, DamagedDataFailsWithAReason) {
    const std::string png = lk::encode_png([] {
        lk::Image i;
        i.width = i.height = 64;
        // The first channel follows the pixel's index modulo 256, so the picture is not one flat
        // colour.
        for (int p = 0; p < 64 * 64; ++p) i.rgba.insert(i.rgba.end(), {static_cast<std::uint8_t>(p), 7, 9, 255});
        return i;
    }());
    const std::string jpeg = file_bytes(kCorpus / "baseline_420.jpg");
    const std::string progressive = file_bytes(kCorpus / "progressive_444.jpg");
    // Three files are cut short: two by half, the progressive one by its last 200 bytes, which
    // must fail rather than deliver a coarser picture. The last case replaces 300 bytes with 298
    // of filler and the two-byte end marker, so its length and ending look right and the fault has
    // to be found in the coded data.
    const struct {
        std::string bytes, why;
    } cases[] = {
        {png.substr(0, png.size() / 2), "cannot decode picture: damaged PNG"},
        {jpeg.substr(0, jpeg.size() / 2), "cannot decode picture: damaged JPEG"},
        {progressive.substr(0, progressive.size() - 200), "cannot decode picture: damaged JPEG"},
        // The same frame size, the entropy-coded data garbled.
        {jpeg.substr(0, jpeg.size() - 300) + std::string(298, '\x55') + "\xff\xd9",
         "cannot decode picture: damaged JPEG"},
    };
    for (const auto& c : cases) {
        const std::string why = refusal(c.bytes);
        // Compares the start alone, since what follows is the detail from whichever decoder ran.
        EXPECT_EQ(why.substr(0, c.why.size()), c.why) << why;
    }
    // Huffman counts adding up past 256: stb_image would write past its table before checking them.
    const std::string counts =
        file_bytes(fs::path(LATCHKEY_SOURCE_DIR) / "tests/fuzz/regressions/picture/jpeg_huffman_counts_past_256.jpg");
    const auto* data = reinterpret_cast<const std::uint8_t*>(counts.data());
    lk::PictureHeader header;
    std::string why;
    // The header reads without complaint because the bad table is not part of what it covers;
    // refusing the file is left to each decoder, so both are called directly.
    ASSERT_EQ(lk::read_picture_header(data, counts.size(), header, &why), lk::HeaderRead::ok) << why;
    lk::Image image;
    EXPECT_FALSE(lk::decode_with_stb(header, data, counts.size(), image, &why));
    EXPECT_EQ(why, "damaged JPEG: bad Huffman table");
    EXPECT_FALSE(lk::decode_with_system_libraries(header, data, counts.size(), image, &why));
    // The system library words its own detail, so just the 13 characters of the common prefix are
    // compared.
    EXPECT_EQ(why.substr(0, 13), "damaged JPEG:") << why;
}

TEST(PictureDecode, AJpegFrameAfterLargeMetadataIsFoundInTheFile) {
    // Two full application segments (128 KiB) before the frame header: beyond a first read of the file.
    const std::string jpeg = file_bytes(kCorpus / "baseline_420.jpg");
    // Keeps the two-byte start marker in front, as the new segments must come after it and before
    // everything else in the file.
    std::string big = jpeg.substr(0, 2);
    // A segment's length field counts its own two bytes, so the largest value, 0xffff, leaves
    // 0xfffd bytes of payload. With the marker that is 65,537 bytes a segment.
    for (int i = 0; i < 2; ++i) big += std::string("\xff\xe1\xff\xff", 4) + std::string(0xfffd, 'm');
    big += jpeg.substr(2);
    const fs::path dir = test_temp_path("lk_picture_metadata");
    fs::create_directories(dir);
    std::ofstream(dir / "big.jpg", std::ios::binary) << big;
    lk::AssetStore store(dir.string());
    std::string why;
    // Goes through the asset store and a real file, since the point is how much of the file is
    // read while looking for the frame header; decoding from memory would have all the bytes at
    // hand.
    const lk::Picture p = store.picture("big.jpg", &why);
    ASSERT_TRUE(p) << why;
    EXPECT_EQ(p->width(), 32);
    ASSERT_TRUE(p->pixels());
    EXPECT_EQ(p->pixels()->height, 32);
    fs::remove_all(dir);
}

}  // namespace
