// Fuzz target: a settings file's text through the parser, and what it gives
// written out and read back.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string problem;
    const Settings settings =
        ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size), &problem);
    const std::string text = FormatSettings(settings);
    std::string again;
    (void)FormatSettings(ParseSettings(text, &again));
    return 0;
}
