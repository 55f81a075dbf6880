// Condition lists and removal lists on any text, against tables with some entries set.
#include "core/conditions.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_log();
    static const FlagTable some = [] {
        FlagTable t = empty_table();
        for (int i = 0; i < kFlagCount; i += 3) t[i] = true;
        return t;
    }();
    static const FlagTable none = empty_table();
    const std::string text = fuzz::text_of(data, size);
    condition_list_holds(text, ProgressTables{some, none, some, some});
    for (int item : parse_removal_list(text))
        if (item < 0) __builtin_trap();  // a removal names item numbers, or nothing
    return 0;
}
