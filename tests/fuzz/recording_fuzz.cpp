// Fuzz target: a game recording's bytes through the recording parser.
#include <cstdint>
#include <string>

#include "../../src/platform/common/RecordingFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecordingContents contents;
    std::string error;
    (void)ParseRecording(data, size, &contents, &error);
    return 0;
}
