#pragma once
// The main loop's pacing: one frame per refresh of the display, with the wait
// placed before the frame reads its input, so what is drawn is at most about
// a millisecond old. The frame step keeps its own rules (a frame closer than
// 5 ms is skipped, a gap is clamped at 100 ms) and advances by the measured
// time, so the game plays the same at any rate.
//
// FrameRate::Display (the default): the frames follow the display's refresh
// rate (60 Hz when the display does not say). Where the renderer can wait
// for the display (vertical sync) Present does the waiting; otherwise the
// loop sleeps to the next refresh, and input (a key, the mouse) that arrives
// while it sleeps brings the frame forward, but never closer than 5 ms to the
// previous one.
// FrameRate::Max (the setting [display] fps = max, the option --fps max): a
// frame every 5 ms (about 200 a second), the rest of each gap slept at once
// instead of in 1 ms steps.
#include <cstdint>

#include "app/Settings.h"

// The frame pacing of one run of the main loop.
class FramePacer {
public:
    // Starts pacing; `presentWaits` = Present waits for the display itself.
    void Begin(FrameRate rate, bool presentWaits);
    // Returns when the next frame is due. Call it before the frame's messages
    // and input are read.
    void WaitForFrame();

    // The time between frames now, in microseconds.
    uint64_t PeriodUs() const { return periodUs_; }

private:
    void ReadRefreshRate(uint64_t now);

    FrameRate rate_ = FrameRate::Display;
    bool presentWaits_ = false;
    bool started_ = false;
    uint64_t periodUs_ = 0;
    uint64_t lastUs_ = 0;      // when the previous frame was let go
    uint64_t dueUs_ = 0;       // when the next refresh is due
    uint64_t rateReadUs_ = 0;  // when the display's rate was last read
};

// Frames are never closer than this: the frame step's own minimum.
constexpr uint64_t kMinFrameGapUs = 5000;
// The rate used when the display does not report one.
constexpr uint32_t kDefaultRefreshHz = 60;
