// Picture decoding on any bytes, held to the pixel limit (kept small here so
// large declared sizes are refused quickly).
#include "platform/base/assets.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lk::set_picture_max_side(1024);
    lk::Image image;
    std::string why;
    lk::decode_image_memory(data, size, image, &why);
    return 0;
}
