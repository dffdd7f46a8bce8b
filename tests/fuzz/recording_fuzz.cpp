// Fuzz target: a recorded game's bytes through the recording reader. Whatever
// it gives back must hold together: every event's key changes and text lie
// inside what was kept, and no more bytes were kept than given.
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
    if (contents.validBytes > size || contents.body.size() > size) {
        __builtin_trap();
    }
    // Walked as a replay walks it: every event's key changes and text lie
    // inside what was kept, and the events counted are the events there.
    RecCursor cursor(contents);
    RecEvent e;
    size_t events = 0;
    while (cursor.Next(&e)) {
        ++events;
        if (e.kind == RecEventKind::Keys && e.count > 1 &&
            static_cast<size_t>(e.extra) + 2 * (static_cast<size_t>(e.count) - 1) >
                contents.body.size()) {
            __builtin_trap();
        }
        if (e.kind == RecEventKind::DialogText &&
            static_cast<size_t>(e.extra) + e.count > contents.body.size()) {
            __builtin_trap();
        }
    }
    if (events != contents.eventCount) {
        __builtin_trap();
    }
    return 0;
}
