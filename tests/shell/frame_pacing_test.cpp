// The main loop's pacing on the test clock: steps 5 ms apart at any display
// rate, with and without vertical sync or input, one shown frame per refresh,
// every step shown at the max rate, late steps caught up and a stall taken as
// one step, the mouse motion of a frame shared by its steps, and the wait
// placed before the frame reads its input.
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
#include "input/Input.h"
#include "platform/Controls.h"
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

    struct Run {
        std::vector<LoopStep> steps;
        std::vector<uint64_t> shownAt;  // microsecond clock at each shown step
    };
    // Runs the pacer for `seconds` of the test clock. Each step costs
    // `stepCostUs`; with `vsync` Present holds a shown step until the next
    // refresh; with `moving` an input event arrives in the middle of every frame.
    Run RunFor(FramePacer& pacer, double seconds, bool vsync = false, bool moving = false,
               uint64_t stepCostUs = 100) {
        Run run;
        const uint64_t end = win_->TimeGetMicroseconds() + static_cast<uint64_t>(seconds * 1e6);
        while (win_->TimeGetMicroseconds() < end) {
            pacer.WaitForFrame();
            if (moving) {
                win_->eventAtMicros = win_->TimeGetMicroseconds() + pacer.PeriodUs() / 3;
            }
            LoopStep step;
            while (pacer.NextStep(&step)) {
                run.steps.push_back(step);
                Advance(stepCostUs);
                if (step.shown) {
                    run.shownAt.push_back(win_->TimeGetMicroseconds());
                    if (vsync) {
                        const uint64_t period = pacer.PeriodUs();
                        Advance(period - win_->TimeGetMicroseconds() % period);
                    }
                }
            }
        }
        return run;
    }
    void Advance(uint64_t us) {
        const uint64_t t = win_->TimeGetMicroseconds() + us;
        win_->now = static_cast<uint32_t>(t / 1000);
        win_->subMicros = static_cast<uint32_t>(t % 1000);
    }
    static size_t Within(const std::vector<uint64_t>& times, uint64_t from, uint64_t to) {
        size_t n = 0;
        for (uint64_t t : times) {
            n += t >= from && t < to;
        }
        return n;
    }
    static void ExpectStepsFiveMsApart(const std::vector<LoopStep>& steps) {
        for (size_t i = 1; i < steps.size(); ++i) {
            ASSERT_EQ(steps[i].now - steps[i - 1].now, kStepMs) << "step " << i;
        }
    }

    WindowDouble* win_ = nullptr;
};

TEST_F(FramePacingTest, StepsAre5MsApartAndOneIsShownPerRefreshAtAnyRate) {
    struct Case {
        uint32_t reported;  // what the display says (0 = nothing)
        bool vsync;
        bool moving;
    };
    const Case cases[] = {{60, false, false}, {60, false, true},   {60, true, false},
                          {60, true, true},   {144, false, false}, {144, false, true},
                          {144, true, true},  {0, false, true}};
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.reported << " Hz, vsync " << c.vsync << ", moving " << c.moving);
        win_->refreshRate = c.reported;
        win_->waits.clear();
        FramePacer pacer;
        pacer.Begin(FrameRate::Display, c.vsync);
        const Run run = RunFor(pacer, 3.0, c.vsync, c.moving);
        ExpectStepsFiveMsApart(run.steps);
        // The second second: 200 steps, and as many shown frames as refreshes.
        const uint32_t hz = c.reported == 0 ? 60 : c.reported;
        const uint64_t from = run.shownAt.front() + 1000000;
        EXPECT_LE(Within(run.shownAt, from, from + 1000000), hz);
        EXPECT_GE(Within(run.shownAt, from, from + 1000000), hz - 1);
        // Every frame shows its last step and no other.
        for (size_t i = 0; i + 1 < run.steps.size(); ++i) {
            if (run.steps[i].shown) {
                EXPECT_GE(run.steps[i + 1].now - run.steps[i].now, kStepMs);
            }
        }
        // Input never brings a frame forward, and nothing sleeps in 1 ms steps.
        for (const WindowDouble::Wait& w : win_->waits) {
            EXPECT_FALSE(w.wakeOnEvent);
        }
        EXPECT_TRUE(win_->sleeps.empty());
    }
}

TEST_F(FramePacingTest, ADisplayThatChangesItsRateIsFollowedWithinASecond) {
    win_->refreshRate = 60;
    FramePacer pacer;
    pacer.Begin(FrameRate::Display, false);
    RunFor(pacer, 0.5);
    win_->refreshRate = 120;  // the window moved to another screen
    const Run run = RunFor(pacer, 2.5);
    const uint64_t from = run.shownAt.front() + 1500000;
    const size_t frames = Within(run.shownAt, from, from + 1000000);
    EXPECT_GE(frames, 119u);
    EXPECT_LE(frames, 120u);
    ExpectStepsFiveMsApart(run.steps);
}

TEST_F(FramePacingTest, MaxShowsAStepEvery5Ms) {
    win_->refreshRate = 60;
    FramePacer pacer;
    pacer.Begin(FrameRate::Max, false);
    const Run run = RunFor(pacer, 2.0, false, true);
    ExpectStepsFiveMsApart(run.steps);
    for (const LoopStep& s : run.steps) {
        EXPECT_TRUE(s.shown);
    }
    const uint64_t from = run.shownAt.front() + 500000;
    EXPECT_EQ(Within(run.shownAt, from, from + 1000000), 200u);
    // The rest of each gap is slept at once, never in 1 ms steps.
    EXPECT_TRUE(win_->sleeps.empty());
    for (const WindowDouble::Wait& w : win_->waits) {
        EXPECT_FALSE(w.wakeOnEvent);
    }
}

// Steps that fell behind are caught up 5 ms apart, the last of them shown; a
// gap longer than 100 ms is one step, which the frame step clamps to 100 ms.
TEST_F(FramePacingTest, LateStepsAreCaughtUpAndAStallIsOneStep) {
    for (const FrameRate rate : {FrameRate::Display, FrameRate::Max}) {
        SCOPED_TRACE(FrameRateName(rate));
        win_->refreshRate = 60;
        FramePacer pacer;
        pacer.Begin(rate, false);
        const Run before = RunFor(pacer, 0.2);
        const uint32_t last = before.steps.back().now;
        struct Case {
            uint32_t lateMs;  // past the step that was due next
            size_t steps;     // run at once
        };
        for (const Case c : {Case{40, 9}, Case{95, 20}, Case{250, 1}}) {
            SCOPED_TRACE(c.lateMs);
            const Run settle = RunFor(pacer, 0.05);
            const uint32_t due = settle.steps.back().now + kStepMs;
            Advance((due + c.lateMs - win_->TimeGetTime()) * 1000);
            // What is due now: one frame at the display's rate; at the max
            // rate one pass of the loop per step, each shown.
            pacer.WaitForFrame();
            std::vector<LoopStep> steps;
            for (bool more = true; more; pacer.StartFrame()) {
                more = false;
                LoopStep step;
                while (pacer.NextStep(&step)) {
                    steps.push_back(step);
                    more = rate == FrameRate::Max;
                }
            }
            ASSERT_EQ(steps.size(), c.steps);
            if (c.steps > 1) {
                EXPECT_EQ(steps.front().now, due);
                ExpectStepsFiveMsApart(steps);
            } else {
                EXPECT_EQ(steps.front().now, win_->TimeGetTime());  // the whole gap
            }
            EXPECT_TRUE(steps.back().shown);
            for (size_t i = 0; i + 1 < steps.size(); ++i) {
                EXPECT_EQ(steps[i].shown, rate == FrameRate::Max);
            }
        }
        EXPECT_GT(last, 0u);
    }
}

// The steps of a shown frame share its mouse motion by time: a mouse moving
// one unit per millisecond gives every step 5 units, whatever the frames, as
// steps that each read the mouse at their own time would have seen it.
TEST_F(FramePacingTest, TheStepsOfAFrameShareItsMouseMotionByTime) {
    InputDouble& input = InstallInputDouble();
    InitInput(nullptr);
    ASSERT_NE(g_pMouse, nullptr);
    struct Frame {
        uint32_t now;        // the frame's clock read
        uint32_t firstStep;  // its steps, 5 ms apart
        uint32_t steps;
        int32_t dx;                  // the motion that came in since the frame before
        std::vector<int32_t> reads;  // what the steps' readings get
    };
    const Frame frames[] = {
        {1000, 1000, 1, 7, {7}},          // the first frame: everything
        {1017, 1005, 3, 17, {5, 5, 5}},   // 2 units came after the last step
        {1033, 1020, 3, 16, {5, 5, 5}},   // ... and reach the next frame's first
        {1040, 1035, 1, 7, {5}},          // 144 Hz
        {1047, 1040, 2, -7, {5, -5}},     // turning back
        {1300, 1300, 1, -40, {-42}},      // a stall: one step takes everything
        {1317, 1305, 3, 17, {5}},         // a frame whose later steps did not read ...
        {1333, 1320, 3, 16, {15, 5, 5}},  // ... gives its rest to the next
        {1350, 1335, 4, -34, {-1, -10, -10, -10}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.now);
        input.MoveMouse(f.dx, -f.dx);
        SpreadMouseMotion(f.now, f.firstStep, kStepMs, f.steps);
        for (const int32_t expected : f.reads) {
            MouseState state;
            ASSERT_EQ(g_pMouse->GetDeviceState(sizeof state, &state), S_OK_STATUS);
            EXPECT_EQ(state.lX, expected);
            EXPECT_EQ(state.lY, -expected);
        }
    }
    ReleaseInput();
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
    // Q is pressed, and the step that reads it is the last; at the display's rate it is not shown);
    // returns the microsecond clock at every Present of the loop.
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
    ASSERT_EQ(presents.size(), 61u);
    // A second of frames at the display's rate.
    EXPECT_NEAR(static_cast<double>(presents[60] - presents[0]), 1e6, 100.0);
    EXPECT_TRUE(readsAfterWait_);
    // A message read before each of the second's 200 steps, shown or not, and
    // one that finds the frame has no more.
    int peeks = 0;
    for (const std::string& call : win_->calls) {
        peeks += call == "PeekMessage";
    }
    EXPECT_GE(peeks, 200 + 60);
    EXPECT_LE(peeks, 206 + 62);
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
