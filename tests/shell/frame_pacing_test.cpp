// The main loop's pacing on the test clock: frames per second at the
// display's rate, the max rate, input bringing a frame forward, vertical
// sync, the frame step's 5 ms rule, and the wait placed before the frame
// reads its input.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/Settings.h"
#include "double/GfxDouble.h"
#include "double/InputDouble.h"
#include "double/SoundDouble.h"
#include "double/WindowDouble.h"
#include "frontend/Menu.h"
#include "game/GameState.h"
#include "shell/FramePacing.h"
#include "shell/TumbarooMain.h"

namespace {

class FramePacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        win_->SetTime(10000);
        g_frameTime = 0;
    }

    // Runs the pacer for `seconds` of the test clock, each frame taking
    // `frameCostUs` (the frame step stamps g_frameTime as it starts); returns
    // the microsecond times at which the frames started.
    std::vector<uint64_t> Run(FramePacer& pacer, double seconds, uint64_t frameCostUs = 1000) {
        std::vector<uint64_t> starts;
        const uint64_t end = win_->TimeGetMicroseconds() + static_cast<uint64_t>(seconds * 1e6);
        while (win_->TimeGetMicroseconds() < end) {
            pacer.WaitForFrame();
            starts.push_back(win_->TimeGetMicroseconds());
            g_frameTime = win_->TimeGetTime();
            Advance(frameCostUs);
        }
        return starts;
    }
    void Advance(uint64_t us) {
        const uint64_t t = win_->TimeGetMicroseconds() + us;
        win_->now = static_cast<uint32_t>(t / 1000);
        win_->subMicros = static_cast<uint32_t>(t % 1000);
    }
    static size_t FramesWithin(const std::vector<uint64_t>& starts, uint64_t from, uint64_t to) {
        size_t n = 0;
        for (uint64_t s : starts) {
            n += s >= from && s < to;
        }
        return n;
    }

    WindowDouble* win_ = nullptr;
};

TEST_F(FramePacingTest, FramesFollowTheDisplaysRefreshRate) {
    struct Case {
        uint32_t reported;  // what the display says (0 = nothing)
        size_t perSecond;
    };
    for (const Case c : {Case{60, 60}, Case{144, 144}, Case{75, 75}, Case{0, 60}}) {
        SCOPED_TRACE(c.reported);
        win_->refreshRate = c.reported;
        FramePacer pacer;
        pacer.Begin(FrameRate::Display, false);
        const std::vector<uint64_t> starts = Run(pacer, 3.0);
        // The second second, away from the start.
        const uint64_t from = starts.front() + 1000000;
        const size_t frames = FramesWithin(starts, from, from + 1000000);
        EXPECT_GE(frames, c.perSecond - 1);
        EXPECT_LE(frames, c.perSecond + 1);
        // Evenly spaced: the rhythm does not drift with each wake-up.
        const uint64_t period = 1000000 / (c.reported == 0 ? 60 : c.reported);
        for (size_t i = 2; i < starts.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(starts[i] - starts[i - 1]), double(period), 1.0);
        }
        // Nothing but precise waits: no 1 ms sleeps.
        EXPECT_TRUE(win_->sleeps.empty());
    }
}

TEST_F(FramePacingTest, ADisplayThatChangesItsRateIsFollowedWithinASecond) {
    win_->refreshRate = 60;
    FramePacer pacer;
    pacer.Begin(FrameRate::Display, false);
    Run(pacer, 0.5);
    win_->refreshRate = 120;  // the window moved to another screen
    const std::vector<uint64_t> starts = Run(pacer, 2.5);
    const uint64_t from = starts.front() + 1500000;
    const size_t frames = FramesWithin(starts, from, from + 1000000);
    EXPECT_GE(frames, 119u);
    EXPECT_LE(frames, 121u);
}

TEST_F(FramePacingTest, MaxGivesAFrameEvery5MsWithOneWaitPerGap) {
    win_->refreshRate = 60;
    FramePacer pacer;
    pacer.Begin(FrameRate::Max, false);
    const std::vector<uint64_t> starts = Run(pacer, 2.0);
    const uint64_t from = starts.front() + 500000;
    const size_t frames = FramesWithin(starts, from, from + 1000000);
    EXPECT_GE(frames, 199u);
    EXPECT_LE(frames, 201u);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], kMinFrameGapUs);
    }
    // The rest of each gap is slept at once, never in 1 ms steps.
    EXPECT_TRUE(win_->sleeps.empty());
    for (const WindowDouble::Wait& w : win_->waits) {
        EXPECT_FALSE(w.wakeOnEvent);
    }
}

TEST_F(FramePacingTest, InputBringsTheFrameForwardButNeverCloserThan5Ms) {
    win_->refreshRate = 60;
    FramePacer pacer;
    pacer.Begin(FrameRate::Display, false);
    Run(pacer, 0.2);  // settled into the rhythm
    struct Case {
        uint64_t inputAfterUs;  // after the last frame's start
        uint64_t frameAfterUs;  // when the next frame starts
    };
    for (const Case c : {Case{9000, 9000}, Case{2000, kMinFrameGapUs}, Case{5000, 5000},
                         Case{16000, 16000}, Case{30000, 16666}}) {
        SCOPED_TRACE(c.inputAfterUs);
        pacer.WaitForFrame();
        const uint64_t last = win_->TimeGetMicroseconds();
        g_frameTime = win_->TimeGetTime();
        win_->eventAtMicros = last + c.inputAfterUs;
        Advance(1000);
        pacer.WaitForFrame();
        const uint64_t next = win_->TimeGetMicroseconds();
        EXPECT_NEAR(static_cast<double>(next - last), static_cast<double>(c.frameAfterUs), 1.0);
        EXPECT_GE(win_->TimeGetTime() - g_frameTime, 5u);  // the frame step will run it
        g_frameTime = win_->TimeGetTime();
        win_->eventAtMicros = UINT64_MAX;
        Advance(1000);
    }
    // After a frame brought forward the next one comes a whole period later.
    pacer.WaitForFrame();
    const uint64_t last = win_->TimeGetMicroseconds();
    g_frameTime = win_->TimeGetTime();
    win_->eventAtMicros = last + 7000;
    pacer.WaitForFrame();
    const uint64_t early = win_->TimeGetMicroseconds();
    g_frameTime = win_->TimeGetTime();
    EXPECT_EQ(early - last, 7000u);
    pacer.WaitForFrame();
    EXPECT_NEAR(static_cast<double>(win_->TimeGetMicroseconds() - early), 16666.0, 1.0);
}

TEST_F(FramePacingTest, WithVerticalSyncPresentWaitsAndThePacerOnlyGuards) {
    win_->refreshRate = 60;
    FramePacer pacer;
    pacer.Begin(FrameRate::Display, true);
    // Present waits for the refresh: each frame takes the whole period.
    std::vector<uint64_t> starts = Run(pacer, 1.0, 16667);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(starts[i] - starts[i - 1]), 16667.0, 1.0);
    }
    // A display that stops waiting (a hidden window) still gets at most
    // two frames per refresh.
    starts = Run(pacer, 1.0, 100);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 8333u);
    }
}

// The frame step's own millisecond clock may read a 5 ms gap as 4 ms (its
// stamp is taken a little after the pacer let the frame go); the pacer never
// lets a frame go that the frame step would skip.
TEST_F(FramePacingTest, AFrameWaitsForTheFrameStepsClockToo) {
    for (const uint32_t phase : {0u, 500u, 850u, 999u}) {
        SCOPED_TRACE(phase);
        FramePacer pacer;
        pacer.Begin(FrameRate::Max, false);
        win_->SetTime(20000);
        win_->subMicros = phase;
        for (int i = 0; i < 20; ++i) {
            pacer.WaitForFrame();
            Advance(150);  // the messages of the iteration
            const uint32_t gap = win_->TimeGetTime() - g_frameTime;
            if (i > 0) {
                EXPECT_GE(gap, 5u);
                EXPECT_LE(gap, 6u);
            }
            g_frameTime = win_->TimeGetTime();
            Advance(333);
        }
    }
}

// The whole program on the doubles: every iteration of the main loop waits
// first, then reads its messages and input, then draws.
class PacedLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        gfx_ = &InstallGfxDouble();
        input_ = &InstallInputDouble();
        InstallSoundDouble();
        win_->SetTime(50000);
        g_quit = false;
        g_gameState = STATE_BEGIN;
        g_lastState = STATE_GNONE;
        g_menu.screenStack.clear();
        saved_ = TheSettings().current;
    }
    void TearDown() override {
        g_quit = false;
        TheSettings().current = saved_;
    }

    // Runs the program until `frames` frames of the loop were presented (then
    // Q is pressed, and the frame that reads it is the last); returns the
    // microsecond clock at every Present of the loop.
    std::vector<uint64_t> RunFrames(int frames) {
        std::vector<uint64_t> presents;
        readsAfterWait_ = true;
        size_t readsAtWait = 0;
        win_->onWait = [&](const WindowDouble::Wait&) { readsAtWait = input_->calls.size(); };
        gfx_->FailWhen("Present", ERR_FAIL, [&](const GfxCall&) {
            if (g_gameState == STATE_MENU) {
                presents.push_back(win_->TimeGetMicroseconds());
                // Since the last wait the frame has read the keyboard and the mouse.
                readsAfterWait_ = readsAfterWait_ && input_->calls.size() > readsAtWait;
                if (static_cast<int>(presents.size()) == frames) {
                    input_->SetKey(KEY_Q, true);
                }
            }
            return false;
        });
        EXPECT_EQ(TumbarooMain(), 0);
        win_->onWait = nullptr;
        return presents;
    }

    WindowDouble* win_ = nullptr;
    GfxDouble* gfx_ = nullptr;
    InputDouble* input_ = nullptr;
    Settings saved_;
    bool readsAfterWait_ = true;
};

TEST_F(PacedLoopTest, TheLoopWaitsBeforeEachFrameReadsItsInput) {
    win_->refreshRate = 60;
    TheSettings().current.frameRate = FrameRate::Display;
    const std::vector<uint64_t> presents = RunFrames(61);
    ASSERT_EQ(presents.size(), 62u);
    // A second of frames at the display's rate.
    EXPECT_NEAR(static_cast<double>(presents[60] - presents[0]), 1e6, 100.0);
    EXPECT_TRUE(readsAfterWait_);
    // In every iteration but the first (at once) the wait comes before the
    // message and the frame.
    bool waited = true;
    bool waitedBeforeEveryPeek = true;
    int peeks = 0;
    for (const std::string& call : win_->calls) {
        if (call == "WaitUntil") {
            waited = true;
        } else if (call == "PeekMessage") {
            waitedBeforeEveryPeek = waitedBeforeEveryPeek && waited;
            waited = false;
            ++peeks;
        }
    }
    EXPECT_TRUE(waitedBeforeEveryPeek);
    EXPECT_GE(peeks, 61);
    // Vertical sync was asked for; the double's renderer has none, so the loop sleeps.
    EXPECT_EQ(gfx_->Count("SetPresentInterval"), 1);
    EXPECT_EQ(gfx_->presentInterval, 0u);
}

TEST_F(PacedLoopTest, TheMaxSettingGivesBackTheOldRate) {
    win_->refreshRate = 60;
    TheSettings().current.frameRate = FrameRate::Max;
    const std::vector<uint64_t> presents = RunFrames(201);
    ASSERT_EQ(presents.size(), 202u);
    EXPECT_NEAR(static_cast<double>(presents[200] - presents[0]), 1e6, 2000.0);
    EXPECT_EQ(gfx_->Count("SetPresentInterval"), 0);  // never waits for the display
    EXPECT_TRUE(readsAfterWait_);
}

TEST_F(PacedLoopTest, WhereTheRendererHasVerticalSyncPresentWaits) {
    win_->refreshRate = 60;
    gfx_->offersVsync = true;
    TheSettings().current.frameRate = FrameRate::Display;
    RunFrames(10);
    EXPECT_EQ(gfx_->presentInterval, 1u);
}

}  // namespace
