// Shared by the fuzz targets: a quiet log that does not grow, the text of an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/log.h"

namespace fuzz {

inline void quiet_log() {
    static const bool once = [] {
        lk::log().set_echo(false);
        return true;
    }();
    (void)once;
    lk::log().clear();
}

inline std::string text_of(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz

// Every target defines this; libFuzzer calls it, and so does the regression runner.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
