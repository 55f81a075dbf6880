// PNG through libpng's simplified reader, JPEG through libjpeg-turbo; the
// desktop build's decoder for every picture (see picture_decoders.h).
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <vector>

#include "platform/base/picture_decoders.h"

namespace lk {

namespace {

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// libpng and libjpeg report a fatal error by a call that must not return:
// it jumps back to the decode's start. Every object the jump crosses lives
// in a struct outside the function that set the jump.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0, at = 0;
    char message[200] = {};
};

void png_failed(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "%s", message);
    png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}

void png_read_bytes(png_structp png, png_bytep to, png_size_t count) {
    auto* d = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (count > d->size - d->at) png_error(png, "cut short");
    std::memcpy(to, d->data + d->at, count);
    d->at += count;
}

bool run_png(PngDecode& d, const PictureHeader& header, std::uint8_t* const* rows) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, &d, png_read_bytes);
    // The header was checked already; ancillary chunks get a small allowance.
    png_set_user_limits(d.png, static_cast<png_uint_32>(header.width), static_cast<png_uint_32>(header.height));
    png_set_chunk_malloc_max(d.png, 1 << 20);
    png_read_info(d.png, d.info);
    if (static_cast<int>(png_get_image_width(d.png, d.info)) != header.width ||
        static_cast<int>(png_get_image_height(d.png, d.info)) != header.height)
        png_error(d.png, "two sizes");
    // Whatever is stored becomes 8-bit RGBA.
    png_set_expand(d.png);
    png_set_strip_16(d.png);
    png_set_gray_to_rgb(d.png);
    png_set_add_alpha(d.png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    if (png_get_rowbytes(d.png, d.info) != static_cast<std::size_t>(header.width) * 4) png_error(d.png, "row size");
    png_read_image(d.png, const_cast<png_bytepp>(rows));
    return true;
}

bool decode_png(const PictureHeader& header, const std::uint8_t* data, std::size_t size, Image& out,
                std::string* error) {
    const std::size_t row_bytes = static_cast<std::size_t>(header.width) * 4;
    out.rgba.resize(row_bytes * header.height);
    std::vector<std::uint8_t*> rows(header.height);
    for (int y = 0; y < header.height; ++y) rows[y] = out.rgba.data() + row_bytes * y;
    PngDecode d;
    d.data = data;
    d.size = size;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, png_failed, png_warned);
    if (d.png) d.info = png_create_info_struct(d.png);
    const bool ok = d.info && run_png(d, header, rows.data());
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    if (!ok) return fail(error, std::string("damaged PNG: ") + (d.message[0] ? d.message : "no memory"));
    return true;
}

struct JpegDecode {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf back{};
    char message[JMSG_LENGTH_MAX] = {};
};

// A progressive file may hold any number of scans, each a pass over the
// whole picture; real encoders write about ten.
constexpr int kMaxJpegScans = 500;

void jpeg_failed(j_common_ptr info) {
    JpegDecode* d = static_cast<JpegDecode*>(info->client_data);
    (*info->err->format_message)(info, d->message);
    std::longjmp(d->back, 1);
}

// Data the decoder would have to guess at (a cut file, a broken code) fails
// the picture instead of being drawn as grey: a damaged file is reported.
void jpeg_message(j_common_ptr info, int level) {
    if (level < 0) jpeg_failed(info);
}

void jpeg_progress(j_common_ptr info) {
    auto* d = static_cast<JpegDecode*>(info->client_data);
    if (d->info.input_scan_number > kMaxJpegScans) {
        std::snprintf(d->message, sizeof d->message, "more than %d scans", kMaxJpegScans);
        std::longjmp(d->back, 1);
    }
}

bool run_jpeg(JpegDecode& d, const std::uint8_t* data, std::size_t size, std::uint8_t* const* rows, int height,
              std::size_t memory) {
    if (setjmp(d.back)) return false;
    jpeg_create_decompress(&d.info);
    d.info.client_data = &d;
    d.info.progress = &d.progress;
    d.info.mem->max_memory_to_use = static_cast<long>(memory);
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.info, TRUE);
    d.info.out_color_space = d.info.num_components == 4 ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = rows[d.info.output_scanline];
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return static_cast<int>(d.info.output_scanline) == height;
}

bool decode_jpeg(const PictureHeader& header, const std::uint8_t* data, std::size_t size, Image& out,
                 std::string* error) {
    const std::size_t row_bytes = static_cast<std::size_t>(header.width) * 4;
    out.rgba.resize(row_bytes * header.height);
    std::vector<std::uint8_t*> rows(header.height);
    for (int y = 0; y < header.height; ++y) rows[y] = out.rgba.data() + row_bytes * y;
    JpegDecode d;
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = jpeg_failed;
    d.errors.emit_message = jpeg_message;
    d.progress.progress_monitor = jpeg_progress;
    const std::size_t spent = out.rgba.size() + rows.size() * sizeof(std::uint8_t*);
    const bool ok = run_jpeg(d, data, size, rows.data(), header.height,
                             picture_byte_budget() > spent ? picture_byte_budget() - spent : 1);
    const bool sizes_agree =
        static_cast<int>(d.info.image_width) == header.width && static_cast<int>(d.info.image_height) == header.height;
    const bool cmyk = d.info.out_color_space == JCS_CMYK;
    jpeg_destroy_decompress(&d.info);
    if (!ok) return fail(error, std::string("damaged JPEG: ") + (d.message[0] ? d.message : "cut short"));
    if (!sizes_agree) return fail(error, "damaged JPEG: two sizes");
    if (cmyk) {
        // Stored inverted (as every CMYK JPEG writer does): each colour is
        // its ink's complement, darkened by the black.
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
            const unsigned k = out.rgba[i + 3];
            for (int c = 0; c < 3; ++c) out.rgba[i + c] = static_cast<std::uint8_t>((out.rgba[i + c] * k + 127) / 255);
            out.rgba[i + 3] = 255;
        }
    }
    return true;
}

}  // namespace

bool decode_with_system_libraries(const PictureHeader& header, const std::uint8_t* data, std::size_t size, Image& out,
                                  std::string* error) {
    out.width = header.width;
    out.height = header.height;
    return header.format == PictureFormat::png ? decode_png(header, data, size, out, error)
                                               : decode_jpeg(header, data, size, out, error);
}

}  // namespace lk
