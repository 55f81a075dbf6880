// Writing decoded pixels back to a PNG file (test fixtures, screenshots).
#pragma once

#include <string>

#include "platform/base/assets.h"

namespace lk {

// False with `error` filled when the image is empty or the file cannot be written.
bool write_png(const std::string& file, const Image& image, std::string* error);
// The PNG bytes of `image`; empty when the image is empty.
std::string encode_png(const Image& image);

}  // namespace lk
