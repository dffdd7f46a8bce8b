// The game's pace does not depend on the display: a first flight, and a
// falling clown caught on the edge of a moving seesaw, come out the same at
// 60 Hz and 144 Hz under the main loop's pacer as with steps 5 ms apart.
#include <gtest/gtest.h>

#include <cmath>

#include "InputDouble.h"
#include "WindowDouble.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Seesaw.h"
#include "input/Input.h"
#include "support/pace_loops.h"

namespace {

constexpr uint32_t kStart = 200000;

class PaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        input_ = &InstallInputDouble();
        InitInput(nullptr);
    }
    void TearDown() override { ReleaseInput(); }

    WindowDouble* win_ = nullptr;
    InputDouble* input_ = nullptr;
};

// From the click to the first trampoline bounce, and the clown's height a
// second into the flight, at the first three speeds of a game.
TEST_F(PaceTest, AFirstFlightTakesAsLongAtAnyDisplayRateAsWithSteps5MsApart) {
    for (int speedUps = 0; speedUps < 3; ++speedUps) {
        const double speed = kBaseSpeed + speedUps * static_cast<double>(0.07f);
        for (const uint32_t hz : {60u, 144u}) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << ", " << hz << " Hz");
            const FirstFlight shown =
                FlyFirstClown(PaceLoop::Display, hz, *win_, *input_, kStart, kStart + 500, speed);
            ASSERT_NE(shown.clickMs, 0u);
            ASSERT_NE(shown.bounceMs, 0u);
            // The 5 ms loop takes the click in the same step.
            const FirstFlight steps =
                FlyFirstClown(PaceLoop::Steps5Ms, 0, *win_, *input_, kStart, shown.clickMs, speed);
            EXPECT_EQ(steps.clickMs, shown.clickMs);
            EXPECT_EQ(steps.bounceMs - steps.clickMs, shown.bounceMs - shown.clickMs);
            EXPECT_EQ(steps.heightAtMs - steps.clickMs, 1000u);
            EXPECT_EQ(shown.heightAtMs - shown.clickMs, 1000u);
            EXPECT_FALSE(std::isnan(shown.height));
            EXPECT_EQ(steps.height, shown.height);
        }
    }
}

// A clown drops straight down on the raised (left) end of a seesaw that the
// mouse slides to the right at one unit per millisecond; over a range of
// places, some are caught (weak, medium, strong), some land just off the end.
struct Drop {
    bool caught = false;
    uint32_t atMs = 0;  // the step of the catch or the death
    float seesawX = 0.0f;
    int32_t launchPower = 0;
    bool operator==(const Drop&) const = default;
};

Drop DropOnMovingSeesaw(PaceLoop loop, uint32_t hz, WindowDouble& win, InputDouble& input,
                        double clownX) {
    PaceWorld(kStart);
    g_gameState = STATE_RUNNING;
    ClownObj* falling = PaceFlyingClown();
    ClownObj* seated = falling == g_pClownA ? g_pClownB : g_pClownA;
    falling->x = clownX;
    falling->y = -125.0;
    falling->vx = 0.0;
    falling->vy = -0.3;
    g_seesawX = -kSeesawLimit;
    Drop drop;
    RunLoop(
        loop, hz, win, kStart, 5000,
        [&](uint32_t, uint32_t sinceMs) { input.MoveMouse(static_cast<int32_t>(sinceMs), 0); },
        [&] {
            if (falling->seated || g_gameState != STATE_RUNNING) {
                drop.caught = falling->seated;
                drop.atMs = g_frameTime - kStart;
                drop.seesawX = g_seesawX;
                drop.launchPower = seated->launchPower;
                return false;
            }
            return true;
        });
    return drop;
}

TEST_F(PaceTest, ACatchAtTheSeesawsEdgeIsCaughtTheSameAtAnyDisplayRate) {
    int caught = 0;
    int missed = 0;
    for (double x = -200.0; x <= 0.0; x += 1.0) {
        SCOPED_TRACE(x);
        const Drop steps = DropOnMovingSeesaw(PaceLoop::Steps5Ms, 0, *win_, *input_, x);
        (steps.caught ? caught : missed) += 1;
        for (const uint32_t hz : {60u, 144u}) {
            SCOPED_TRACE(hz);
            const Drop shown = DropOnMovingSeesaw(PaceLoop::Display, hz, *win_, *input_, x);
            EXPECT_EQ(shown.caught, steps.caught);
            EXPECT_EQ(shown.atMs, steps.atMs);
            EXPECT_EQ(shown.seesawX, steps.seesawX);
            EXPECT_EQ(shown.launchPower, steps.launchPower);
        }
    }
    // The range crosses the end's edges.
    EXPECT_GT(caught, 3);
    EXPECT_GT(missed, 3);
}

}  // namespace
