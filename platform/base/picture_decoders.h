// The two picture decoders behind decode_image_memory. Each is handed bytes
// whose header read_picture_header accepted and the size checks passed, and
// delivers RGBA8 of exactly that size, or false with `error` filled.
//
// The desktop build decodes with the system's libpng and libjpeg-turbo: they
// are fuzzed without pause by their makers, the JPEG one runs SIMD code, and
// both decode row by row into the delivered pixels. The browser build has no
// such libraries (the toolchain's ports need the network), and decodes with
// stb_image built for PNG and JPEG alone, every allocation it makes counted
// against the byte budget; the fuzz target runs both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/assets.h"
#include "platform/base/picture_format.h"

namespace lk {

bool decode_with_system_libraries(const PictureHeader& header, const std::uint8_t* data, std::size_t size, Image& out,
                                  std::string* error);
bool decode_with_stb(const PictureHeader& header, const std::uint8_t* data, std::size_t size, Image& out,
                     std::string* error);

}  // namespace lk
