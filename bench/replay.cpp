// Headless replay of the long golden recording (several minutes of play):
// how many times faster than the game was played the program replays it,
// start-up and loading included. Target: at least 50 x real time.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/RecordingFile.h"

int main() {
    const std::string recording =
        std::string(TUMBAROO_SOURCE_DIR) + "/tests/replay/golden/long.rec";
    RecordingContents contents;
    std::string error;
    if (ReadRecordingFile(recording, &contents, &error) != RecReadResult::Ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The game's length: from its first clock reading to its last.
    bool first = true;
    uint32_t start = 0, end = 0;
    for (const RecEvent& e : AllEvents(contents)) {
        if (e.kind == RecEventKind::Clock) {
            if (first) {
                start = e.value;
                first = false;
            }
            end = e.value + e.delta * e.repeat;
        }
    }
    const double playedMs = static_cast<double>(end - start);
    const std::string command = std::string("'") + TUMBAROO_BINARY + "' --replay '" + recording +
                                "' --headless >/dev/null 2>&1";
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto t1 = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the replay failed (status %d)\n", status);
            return 1;
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    const double factor = playedMs / best;
    std::printf(
        "headless replay of %.1f s of play: %.0f ms (best of 3), %.0f x real time "
        "(target >= 50 x)\n",
        playedMs / 1000.0, best, factor);
    return factor >= 50.0 ? 0 : 1;
}
