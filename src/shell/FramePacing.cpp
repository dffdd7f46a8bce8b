// The main loop's pacing: steps 5 ms apart, at most one shown frame per refresh.
#include "shell/FramePacing.h"

#include "platform/Controls.h"
#include "platform/Window.h"
#include "shell/TumbarooMain.h"

namespace {
constexpr uint64_t kRateReadEveryUs = 1000000;  // the window may move to another display
}  // namespace

void FramePacer::Begin(FrameRate rate, bool presentWaits) {
    rate_ = rate;
    presentWaits_ = presentWaits;
    started_ = false;
    frameStarted_ = false;
    frameShown_ = false;
    ReadRefreshRate(Win().TimeGetMicroseconds());
}

void FramePacer::ReadRefreshRate(uint64_t now) {
    uint32_t hz = Win().GetRefreshRate(g_hWnd);
    if (hz == 0) {
        hz = kDefaultRefreshHz;
    }
    periodUs_ = (1000000u + hz - 1) / hz;  // rounded up: never more frames than refreshes
    rateReadUs_ = now;
}

void FramePacer::WaitForFrame() {
    WindowSystem& win = Win();
    StartFrame();
    uint64_t now = win.TimeGetMicroseconds();
    if (!started_) {
        lastUs_ = now;
        dueUs_ = now + periodUs_;
        return;  // the first frame at once
    }
    if (rate_ == FrameRate::Max) {
        // Until the millisecond clock reaches the next step. It had reached
        // the last reading no later than just after it was read, so it
        // reaches the next step no later than as many milliseconds after that.
        const int32_t ahead = static_cast<int32_t>(lastStep_ + kStepMs - readMs_);
        if (ahead > 0) {
            win.WaitUntil(readUs_ + static_cast<uint64_t>(ahead) * 1000u, false);
        }
        lastUs_ = win.TimeGetMicroseconds();
        return;
    }
    if (now - rateReadUs_ >= kRateReadEveryUs) {
        ReadRefreshRate(now);
    }
    if (presentWaits_) {
        // Present has waited for the refresh; half a period more guards
        // against a display that stops waiting (a hidden window).
        win.WaitUntil(lastUs_ + periodUs_ / 2, false);
    } else {
        win.WaitUntil(dueUs_, false);
    }
    now = win.TimeGetMicroseconds();
    lastUs_ = now;
    if (dueUs_ + periodUs_ <= now) {
        dueUs_ = now + periodUs_;  // a new rhythm after a stall
    } else {
        dueUs_ += periodUs_;  // the display's rhythm, whatever each wake-up's delay
    }
}

uint32_t FramePacer::StepsDue(uint32_t now) const {
    const uint32_t gap = now - lastStep_;  // unsigned: a wrap of the clock is harmless
    if (gap < kStepMs) {
        return 0;
    }
    if (gap > kMaxCatchUpMs) {
        return 1;
    }
    return gap / kStepMs;
}

bool FramePacer::NextStep(LoopStep* step) {
    if (frameShown_) {
        // One shown frame per refresh; at the max rate the next step, if it
        // is due already, comes in the next pass at once. Either way every
        // step reads the clock once before it, and nothing else does, so a
        // recording replays at either rate.
        return false;
    }
    WindowSystem& win = Win();
    const uint32_t now = win.TimeGetTime();
    readMs_ = now;
    readUs_ = win.TimeGetMicroseconds();
    const uint32_t due = started_ ? StepsDue(now) : 1;
    if (due == 0) {
        return false;
    }
    // The first step, or one over the whole gap; otherwise the next 5 ms on.
    const bool atNow = !started_ || now - lastStep_ > kMaxCatchUpMs;
    const uint32_t at = atNow ? now : lastStep_ + kStepMs;
    if (!frameStarted_) {
        frameStarted_ = true;
        SpreadMouseMotion(now, at, kStepMs, due);
    }
    lastStep_ = at;
    started_ = true;
    step->now = lastStep_;
    step->shown = rate_ == FrameRate::Max || due == 1;
    frameShown_ = frameShown_ || step->shown;
    return true;
}
