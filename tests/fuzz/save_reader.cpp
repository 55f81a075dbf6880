// The save reader on any bytes: refused or read, and what is read writes back the same.
#include <cstdlib>

#include "core/save_data.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    SaveData d;
    std::string why;
    if (!decode_save_data(bytes, d, &why)) return 0;
    // A save that reads must read back to itself once written again.
    SaveData again;
    if (!decode_save_data(encode_save_data(d), again, &why) || !(again == d)) std::abort();
    return 0;
}
