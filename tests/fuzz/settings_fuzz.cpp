// Fuzz target: a settings file's text through the parser, and what it gives
// written out and read back.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem;
    const Settings settings =
        ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size), &problem);
    // What the game writes reads back the same, without a warning.
    const std::string text = FormatSettings(settings);
    std::string again;
    const Settings second = ParseSettings(text, &again);
    if (!again.empty() || !(second == settings) || FormatSettings(second) != text) {
        __builtin_trap();
    }
    return 0;
}
