// The two picture decoders behind decode_image_memory. Each is handed bytes
// whose header read_picture_header accepted and the size checks passed, and
// delivers RGBA8 of exactly that size, or false with `error` filled.
//
// The desktop build decodes with the system's libpng and libjpeg-turbo:
// fuzzed without pause by their makers, they check what stb_image trusts (a
// three-minute run of the fuzz target found stb_image writing past its
// Huffman tables and decoding with tables never defined; nothing through
// them), and they decode row by row into the delivered pixels. The price, on the
// demo's pictures: PNG a third slower (106 ms against 79 ms for 222 files),
// JPEG a third faster (17 ms against 25 ms for 6). The browser build has no
// such libraries (the toolchain's ports need the network) and keeps
// stb_image, built for PNG and JPEG alone (6.7 KB less code than with every
// format), its allocations counted against the byte budget and the JPEG
// segments it mishandles refused before it runs; the fuzz target runs both.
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
