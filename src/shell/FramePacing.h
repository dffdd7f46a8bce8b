#pragma once
// The main loop's pacing.
//
// The game always advances in steps 5 ms apart on its millisecond clock: the
// frame step is handed `now` values 5, 10, 15 ... ms after the first, however
// fast the display is and whatever the input does. The clowns' game time is
// cut to whole milliseconds in every step, so their speed depends on the
// length of a step; the game is tuned to steps of 5 ms. Steps that fell
// behind (a slow frame, a busy machine) are caught up one after another, up to
// 100 ms of them; a longer gap (a box, a stalled window) is one step over the
// whole gap, which the frame step clamps to 100 ms.
//
// FrameRate::Display (the default): at most one shown frame per refresh of
// the display (60 Hz when the display does not say). The loop sleeps to the
// next refresh; where the renderer has vertical sync Present has done that
// waiting, and the pacer only guards against a display that stops waiting.
// Then every step that fell due since the last shown frame runs, one after
// another, and only the last is drawn and presented (the others draw nothing,
// SetFrameShown). The mouse motion gathered since the last shown frame is
// shared among the steps' readings by time (SpreadMouseMotion): each gets
// what a steadily moving mouse gave between the step before it and its own
// time, as steps that each ran at their own time would have read it. Keys and
// buttons reach the first step.
// FrameRate::Max (the setting [display] fps = max, the option --fps max): a
// step every 5 ms, every one drawn and shown.
//
// Only the millisecond clock (which a recording keeps) decides which steps run
// and which are shown; the microsecond clock only times the sleeps, so a
// replay runs the same steps.
#include <cstdint>

#include "app/Settings.h"

// One step of the main loop.
struct LoopStep {
    uint32_t now = 0;    // the frame step's clock value
    bool shown = false;  // drawn and presented
};

// The frame pacing of one run of the main loop.
class FramePacer {
public:
    // Starts pacing; `presentWaits` = Present waits for the display itself.
    void Begin(FrameRate rate, bool presentWaits);
    // Returns when the next shown frame is due, and starts it (StartFrame).
    // Call it before the frame's messages and input are read.
    void WaitForFrame();
    // A new shown frame begins now (a host that calls the program once per
    // refresh of its own, such as a browser's frame callback, starts each
    // frame so instead of waiting for it).
    void StartFrame() {
        frameStarted_ = false;
        frameShown_ = false;
    }
    // The frame's next step, or false when the frame has no more: reads the
    // clock once. The first step of the frame tells the input which steps
    // share the frame's mouse motion. A shown step ends the frame.
    bool NextStep(LoopStep* step);

    // The time between shown frames now, in microseconds.
    uint64_t PeriodUs() const { return periodUs_; }

private:
    void ReadRefreshRate(uint64_t now);
    // Steps due at `now` after the last one (a long gap counts as one).
    uint32_t StepsDue(uint32_t now) const;

    FrameRate rate_ = FrameRate::Display;
    bool presentWaits_ = false;
    bool started_ = false;       // a step has run
    bool frameStarted_ = false;  // the current frame has run a step
    bool frameShown_ = false;    // ... and shown one
    uint32_t lastStep_ = 0;      // the last step's clock value
    uint64_t periodUs_ = 0;
    uint64_t lastUs_ = 0;      // when the previous frame was let go
    uint64_t dueUs_ = 0;       // when the next refresh is due
    uint64_t rateReadUs_ = 0;  // when the display's rate was last read
    uint64_t readUs_ = 0;      // the microsecond clock just after the last clock read
    uint32_t readMs_ = 0;      // that read
};

// The steps' spacing on the frame step's clock.
constexpr uint32_t kStepMs = 5;
// Steps behind by more than this are not caught up: one step takes the gap.
constexpr uint32_t kMaxCatchUpMs = 100;
// The rate used when the display does not report one.
constexpr uint32_t kDefaultRefreshHz = 60;
