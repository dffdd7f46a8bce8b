// Fuzz target: the high-score file's bytes through the table's loader, then
// the ranking and insertion that use what it read.
#include <cstdint>

#include "double/WindowDouble.h"
#include "fuzz_support.h"
#include "highscores/HighScores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WindowDouble& win = InstallWindowDouble();
    static bool entered = (fuzz::EnterScratchDirectory(), true);
    (void)entered;
    fuzz::WriteInput("hiscores.txt", data, size);
    win.messageBoxes.clear();
    win.calls.clear();
    win.traces.clear();
    LoadHighScores();
    const int rank = RankOfScore(12345);
    if (rank < 1 || rank > 21) {
        __builtin_trap();
    }
    InsertScore(12345, "Fuzz");
    FillDefaultEntries();
    return 0;
}
