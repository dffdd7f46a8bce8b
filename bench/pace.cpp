// The game's pace under each way of driving its frame step, on the test
// doubles (the window double's clock, a scripted mouse): a new game's first
// clown sent off with one click and the seesaw left alone, at the first three
// speeds of a game. Printed per speed: the time from the click to the first
// trampoline bounce and the clown's height a second into the flight, with the
// main loop's pacer at 60 and 144 Hz, with steps handed to StepFrame 5 ms
// apart (the pace the game is tuned to), and with one frame step per refresh
// on the measured time (the pacing before the steps were fixed).
//
// Usage: bench_pace
#include <cmath>
#include <cstdio>

#include "InputDouble.h"
#include "WindowDouble.h"
#include "input/Input.h"
#include "support/pace_loops.h"
#include "support/temp_dir.h"

int main() {
    ScopedWorkingDir workDir("bench");  // nothing is saved, but a game over would
    if (workDir.path().empty()) {
        std::fprintf(stderr, "pace: no temporary directory\n");
        return 1;
    }
    WindowDouble& win = InstallWindowDouble();
    InputDouble& input = InstallInputDouble();
    InitInput(nullptr);
    constexpr uint32_t kStart = 200000;

    struct Way {
        PaceLoop loop;
        uint32_t hz;
    };
    const Way ways[] = {{PaceLoop::Steps5Ms, 0},
                        {PaceLoop::Display, 60},
                        {PaceLoop::Display, 144},
                        {PaceLoop::FramePerRefresh, 60},
                        {PaceLoop::FramePerRefresh, 144}};
    std::printf("pace: a first flight, one click, the seesaw left alone\n");
    std::printf("%-6s %-28s %8s %16s %12s\n", "speed", "driven by", "refresh", "click to bounce",
                "y after 1 s");
    bool same = true;
    for (int speedUps = 0; speedUps < 3; ++speedUps) {
        const double speed = kBaseSpeed + speedUps * static_cast<double>(0.07f);
        // The main loop at 60 Hz takes the click first; the others take it in
        // the same step where they have it, else in their first frame after.
        const FirstFlight first =
            FlyFirstClown(PaceLoop::Display, 60, win, input, kStart, kStart + 500, speed);
        FirstFlight reference;
        for (const Way& w : ways) {
            const FirstFlight f =
                FlyFirstClown(w.loop, w.hz, win, input, kStart, first.clickMs, speed);
            if (w.loop == PaceLoop::Steps5Ms) {
                reference = f;
            } else if (w.loop == PaceLoop::Display) {
                same = same && f.bounceMs - f.clickMs == reference.bounceMs - reference.clickMs &&
                       f.height == reference.height;
            }
            char refresh[16] = "-";
            if (w.hz != 0) {
                std::snprintf(refresh, sizeof refresh, "%u Hz", w.hz);
            }
            std::printf("%-6.2f %-28s %8s %13u ms %12.2f\n", speed, PaceLoopName(w.loop), refresh,
                        f.bounceMs != 0 ? f.bounceMs - f.clickMs : 0u, f.height);
        }
    }
    std::printf(
        "the main loop's steps against steps 5 ms apart: %s (target: equal to the "
        "millisecond and the pixel)\n",
        same ? "equal" : "DIFFERENT");
    ReleaseInput();
    return same ? 0 : 1;
}
