// Fuzz target: a recorded game's bytes through the recording reader. Whatever
// it gives back must hold together: every event's key changes and text lie
// inside what was read, and no more bytes were taken than given.
#include <cstdint>
#include <string>

#include "app/RecordingFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecordingContents contents;
    std::string error;
    if (ParseRecording(data, size, &contents, &error) != RecReadResult::Ok) {
        if (error.empty()) {
            __builtin_trap();  // a refusal always says why
        }
        return 0;
    }
    if (contents.validBytes > size) {
        __builtin_trap();
    }
    for (const RecEvent& e : contents.events) {
        if (e.kind == RecEventKind::Keys && e.count > 1 &&
            static_cast<size_t>(e.extra) + e.count - 1 > contents.keyChanges.size()) {
            __builtin_trap();
        }
        if (e.kind == RecEventKind::DialogText && e.extra >= contents.texts.size()) {
            __builtin_trap();
        }
    }
    return 0;
}
