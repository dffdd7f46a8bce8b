// The main loop's pacing to the display's refresh rate.
#include "shell/FramePacing.h"

#include "game/GameState.h"
#include "platform/Window.h"
#include "shell/TumbarooMain.h"

namespace {
constexpr uint64_t kRateReadEveryUs = 1000000;  // the window may move to another display
constexpr uint32_t kMinFrameMs = 5;             // the frame step's minimum, on its own clock
constexpr uint64_t kClockTickPollUs = 100;
constexpr int kClockTickPolls = 20;  // at most 2 ms: the clock has ticked long before
}  // namespace

void FramePacer::Begin(FrameRate rate, bool presentWaits) {
    rate_ = rate;
    presentWaits_ = presentWaits;
    started_ = false;
    ReadRefreshRate(Win().TimeGetMicroseconds());
}

void FramePacer::ReadRefreshRate(uint64_t now) {
    uint32_t hz = Win().GetRefreshRate(g_hWnd);
    if (hz == 0) {
        hz = kDefaultRefreshHz;
    }
    periodUs_ = 1000000u / hz;
    rateReadUs_ = now;
}

void FramePacer::WaitForFrame() {
    WindowSystem& win = Win();
    uint64_t now = win.TimeGetMicroseconds();
    if (!started_) {
        started_ = true;
        lastUs_ = now;
        dueUs_ = now + periodUs_;
        return;  // the first frame at once
    }
    if (rate_ == FrameRate::Display && now - rateReadUs_ >= kRateReadEveryUs) {
        ReadRefreshRate(now);
    }

    // Never closer than the frame step's minimum. Its millisecond clock may
    // round the gap down, so a frame waits for that clock too.
    win.WaitUntil(lastUs_ + kMinFrameGapUs, false);
    for (int i = 0; i < kClockTickPolls && win.TimeGetTime() - g_frameTime < kMinFrameMs; ++i) {
        win.WaitUntil(win.TimeGetMicroseconds() + kClockTickPollUs, false);
    }

    bool byEvent = false;
    if (rate_ == FrameRate::Display) {
        if (presentWaits_) {
            // Present has waited for the refresh; half a period more guards
            // against a display that stops waiting (a hidden window).
            win.WaitUntil(lastUs_ + periodUs_ / 2, false);
        } else {
            byEvent = win.WaitUntil(dueUs_, true);
        }
    }
    now = win.TimeGetMicroseconds();
    lastUs_ = now;
    if (byEvent || dueUs_ + periodUs_ <= now) {
        dueUs_ = now + periodUs_;  // a new rhythm from this frame (input, or after a stall)
    } else {
        dueUs_ += periodUs_;  // the display's rhythm, whatever each wake-up's delay
    }
}
