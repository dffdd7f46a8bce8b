// The clown: pictures, launches, walls, ceiling, floor, dive, death, angels,
// the twelve objects and their reset.
#include <cmath>

#include "world_fixture.h"

namespace {

// Adds nothing to the shared fixture. Clock, game state and clown must be set before Update, which
// takes the elapsed milliseconds as its argument.
class ClownTest : public WorldTest {};

struct HeightCase {
    double vy;
    double y;
    int expectedFrame;
};

TEST_F(ClownTest, BasicJumpPictureFollowsHeight) {
    // The sign of vy picks the half of the jump, and zero counts as rising. Rising pictures run
    // from 0 to 9 with height; falling ones run from 10 to 24 on the way down, but at 215 a
    // falling clown still shows 9.
    const HeightCase cases[] = {
        {0.2, -167.0, 0},   {0.2, -30.0, 1},    {0.2, 229.0, 9},   {0.2, 230.0, 9},
        {0.2, 250.0, 9},    {0.0, -50.0, 1},    {-0.2, 205.0, 10}, {-0.2, 215.0, 9},
        {-0.2, -135.0, 23}, {-0.2, -150.0, 24}, {-0.2, 0.0, 17},
    };
    g_gameState = STATE_BEGIN;  // pictures only, no motion
    for (const HeightCase& c : cases) {
        ClownObj& clown = Flyer(0.0, c.y, 0.0, c.vy);
        clown.Update(0.0);
        EXPECT_EQ(clown.frame, c.expectedFrame) << "y " << c.y << " vy " << c.vy;
    }
}

TEST_F(ClownTest, TimedJumpAnimationWrapsAndSpinStartsAfterOneMs) {
    ClownObj& clown = Flyer(0.0, 100.0, 0.0, 0.0);
    g_gameState = STATE_BEGIN;
    clown.animIndex = 1;  // side flip, 16 pictures of 70 ms
    // Picture 15 is the last of the sixteen, so the next step wraps to 0. A due time one
    // millisecond in the past makes that step happen in this call.
    clown.frame = 15;
    clown.nextFrameTime = g_frameTime - 1;
    clown.Update(0.0);
    EXPECT_EQ(clown.frame, 0);
    // The new due time counts from the current clock; counting from the old due time would give 69
    // here.
    EXPECT_EQ(clown.nextFrameTime, g_frameTime + 70);
    g_frameTime += 70;  // not yet past the due time
    clown.Update(0.0);
    EXPECT_EQ(clown.frame, 0);
    g_frameTime += 1;
    clown.Update(0.0);
    EXPECT_EQ(clown.frame, 1);

    clown.animIndex = 3;  // spin: the first picture is due 1 ms after it is entered
    clown.frame = 23;
    clown.nextFrameTime = g_frameTime - 1;
    clown.Update(0.0);
    EXPECT_EQ(clown.frame, 0);
    EXPECT_EQ(clown.nextFrameTime, g_frameTime + 1);

    // The due time wraps with the clock like every other timer.
    g_frameTime = 0xFFFFFFF0u;
    // Sixteen milliseconds remain before the 32-bit clock wraps, so a 50 ms picture comes due at
    // 34, which is 0x22. A due time kept in a wider type would lie beyond what the clock can
    // reach.
    clown.nextFrameTime = g_frameTime - 1;
    clown.Update(0.0);
    EXPECT_EQ(clown.frame, 1);
    EXPECT_EQ(clown.nextFrameTime, 0x22u);  // 0xFFFFFFF0 + 50
}

struct LaunchCase {
    int power;
    double vxBefore;
    double vx;
    double vy;
};

TEST_F(ClownTest, LaunchSpeedByPowerAndSign) {
    // A launch replaces the old speed and takes just its sign: with power 1, 0.3 becomes 0.1. Zero
    // and negative zero both go right, as neither is below zero. The comparison is exact, so the
    // float literals matter.
    const LaunchCase cases[] = {
        {1, 0.3, 0.1f, 0.49f},    {1, -0.3, -0.1f, 0.49f},   {2, 0.0, 0.1f, 0.59f},
        {2, -0.01, -0.1f, 0.59f}, {3, -0.13, -0.15f, 0.62f}, {3, 0.0, 0.15f, 0.62f},
        {3, -0.0, 0.15f, 0.62f},
    };
    for (const LaunchCase& c : cases) {
        ClownObj& clown = Flyer(0.0, -167.0, c.vxBefore, 0.0);
        clown.launchPower = c.power;
        clown.Update(0.0);  // no time passes: only the launch
        EXPECT_EQ(clown.vx, c.vx) << "power " << c.power << " vx " << c.vxBefore;
        EXPECT_EQ(clown.vy, c.vy) << "power " << c.power;
        EXPECT_EQ(clown.launchPower, 0);
        EXPECT_EQ(clown.y, -167.0);
    }
}

// With gravity 0.0005 the rise is vy * vy / 0.001. Power 3 would climb about 384 from -167 and
// pass the ceiling at 200; power 1 climbs about 240, less nearly 3 lost to the 11 ms steps.
TEST_F(ClownTest, StrongLaunchEndsAtTheCeilingAndWeakOneTurnsBelowIt) {
    for (int power : {3, 1}) {
        ClownObj& clown = Flyer(0.0, -167.0, 0.0, 0.0);
        clown.launchPower = power;
        double top = clown.y;
        bool hitCeiling = false;
        // The condition must accept zero, because vy is zero until the first Update applies the
        // launch. A ceiling hit leaves vy at zero too, hence the separate break.
        for (int i = 0; i < 400 && clown.vy >= 0.0; ++i) {
            clown.Update(11.0);
            top = std::max(top, clown.y);
            hitCeiling = hitCeiling || (clown.y == 200.0 && clown.vy == 0.0);
            if (hitCeiling) {
                break;
            }
        }
        if (power == 3) {
            EXPECT_TRUE(hitCeiling);
        } else {
            EXPECT_FALSE(hitCeiling);
            EXPECT_NEAR(top - -167.0, 237.0, 3.0);
        }
    }
}

TEST_F(ClownTest, IntegratesVelocityFirstThenPosition) {
    ClownObj& clown = Flyer(10.0, 0.0, 0.1, 0.2);
    clown.Update(11.0);
    // Gravity is a float widened to double, so the expected value is built the same way. vy
    // becomes 0.1945 and y 2.1395; moving before slowing would give 2.2.
    const double vy = 0.2 - 11.0 * static_cast<double>(0.0005f);
    EXPECT_DOUBLE_EQ(clown.vy, vy);
    EXPECT_DOUBLE_EQ(clown.y, vy * 11.0);
    EXPECT_DOUBLE_EQ(clown.x, 10.0 + 0.1 * 11.0);
}

TEST_F(ClownTest, UpdateClownsStepsInWholeScaledMilliseconds) {
    ClownObj& clown = Flyer(0.0, 0.0, 0.1, 0.0);
    g_frameDelta = 16;  // 16 x 0.7 = 11.2 -> 11
    UpdateClowns();
    EXPECT_DOUBLE_EQ(clown.x, 1.1);
    // 3.5 becomes 3 and not 4, so the scaled time is cut off, not rounded.
    g_frameDelta = 5;  // 3.5 -> 3
    UpdateClowns();
    EXPECT_DOUBLE_EQ(clown.x, 1.1 + 0.3);
}

TEST_F(ClownTest, WallsCeilingAndFloor) {
    ClownObj& right = Flyer(299.0, 0.0, 0.2, 0.0);
    // The acceleration must turn together with the speed, or it would go on pushing the clown into
    // the wall. Unclamped, this step would end near 301.
    right.ax = 0.001;
    right.Update(10.0);
    EXPECT_EQ(right.x, 300.0);
    EXPECT_LT(right.vx, 0.0);
    EXPECT_LT(right.ax, 0.0);

    ClownObj& left = Flyer(-299.0, 0.0, -0.2, 0.0);
    left.Update(10.0);
    EXPECT_EQ(left.x, -300.0);
    EXPECT_GT(left.vx, 0.0);

    ClownObj& up = Flyer(0.0, 199.0, 0.1, 0.5);
    up.Update(10.0);
    EXPECT_EQ(up.y, 200.0);
    EXPECT_EQ(up.vy, 0.0);
    EXPECT_DOUBLE_EQ(up.vx, 0.1);  // the horizontal motion goes on

    ClownObj& down = Flyer(0.0, -199.0, 0.1, -0.5);
    down.Update(10.0);
    EXPECT_EQ(down.y, -200.0);
    EXPECT_EQ(down.vx, 0.0);
    EXPECT_EQ(down.vy, 0.0);
}

TEST_F(ClownTest, SeatedClownFollowsThePlank) {
    ClownObj& seated = *g_pClownB;
    g_seesawX = 167.0f;
    g_seesawSide = true;
    seated.Update(11.0);
    // The seat lies 90 from the plank's centre, on the side given by g_seesawSide: 167 + 90 = 257,
    // and 167 - 90 = 77 after the flip.
    EXPECT_EQ(seated.x, 257.0);
    EXPECT_EQ(seated.y, -167.0);
    g_seesawSide = false;
    seated.Update(11.0);
    EXPECT_EQ(seated.x, 77.0);
}

TEST_F(ClownTest, DiverHoldsStillUntilItsJumpPictureThenDropsStraightDown) {
    ClownObj& diver = g_clownWait4;
    diver.clownState = CLOWN_DIVE;
    diver.frame = 0;
    diver.vx = 0.0;
    diver.vy = 0.0;
    diver.nextFrameTime = g_frameTime;
    const double x0 = diver.x;
    const double y0 = diver.y;
    int frames = 0;
    while (diver.frame < 13 && frames < 1000) {
        g_frameTime += 16;
        diver.Update(11.0);
        ++frames;
        // The step that enters picture 13 is left out, so the test does not fix whether the drop
        // begins on that step or the next.
        if (diver.frame < 13) {
            ASSERT_EQ(diver.y, y0);
        }
    }
    ASSERT_EQ(diver.frame, 13);
    // 5 x 30 ms and 8 x 100 ms of pictures, each just past its due time.
    EXPECT_GE(frames * 16, 5 * 30 + 8 * 100);
    g_frameTime += 16;
    diver.Update(11.0);
    EXPECT_LT(diver.y, y0);
    EXPECT_EQ(diver.x, x0);
    EXPECT_LT(diver.vy, 0.0);
}

TEST_F(ClownTest, DeathAnimationEndsInGameOverWithoutLives) {
    for (int lives : {0, 2}) {
        ClownObj& dead = Flyer(0.0, -200.0, 0.0, 0.0);
        dead.clownState = CLOWN_DEATH;
        dead.deathPhase = 2;
        dead.frame = 0;
        dead.nextFrameTime = g_frameTime + 33;
        g_lives = lives;
        g_gameState = STATE_CLOWNDEATH;
        int steps = 0;
        while (dead.deathPhase == 2 && steps < 100) {
            // 34 ms is one past the 33 ms due time, so each step advances one picture. Step 20
            // finds picture 19 already shown, keeps it and moves deathPhase from 2 to 1.
            g_frameTime += 34;
            dead.Update(0.0);
            ++steps;
        }
        EXPECT_EQ(steps, 20);  // 19 further pictures, then the end
        EXPECT_EQ(dead.frame, 19);
        EXPECT_EQ(dead.deathPhase, 1);
        EXPECT_EQ(g_gameState, lives > 0 ? STATE_CLOWNDEATH : STATE_GAMEOVERING);
    }
}

TEST_F(ClownTest, AngelRisesIntoTheReserveRow) {
    ClownObj& angel = g_clownSpare6;
    angel.clownState = CLOWN_ANGEL;
    angel.x = 40.0;
    angel.y = 120.0;
    angel.vy = static_cast<double>(0.05f);
    g_gameState = STATE_PAUSED;  // angels rise in every game-path state
    // 159 steps of 10 ms at 0.05 rise 79.5, to 199.5. The next step lands almost exactly on 200,
    // where rounding decides, so two more steps are taken before the new state is checked.
    for (int i = 0; i < 159; ++i) {
        angel.Update(10.0);
    }
    EXPECT_EQ(angel.clownState, CLOWN_ANGEL);
    EXPECT_LT(angel.y, 200.0);
    angel.Update(10.0);
    angel.Update(10.0);
    EXPECT_EQ(angel.clownState, CLOWN_BREATHE);
    EXPECT_EQ(angel.y, 220.0);
    EXPECT_EQ(angel.x, 40.0);
}

TEST_F(ClownTest, PauseFreezesTheJumpButNotTheBreathing) {
    ClownObj& clown = Flyer(0.0, 100.0, 0.1, 0.1);
    clown.animIndex = 2;
    clown.frame = 4;
    clown.nextFrameTime = g_frameTime - 1;
    ClownObj& waiting = g_clownWait1;
    waiting.nextFrameTime = g_frameTime - 1;
    const int breathing = waiting.frame;
    // Both clowns are overdue for a new picture, so the paused state alone holds the jump back.
    // Otherwise x would have moved by 1.1.
    g_gameState = STATE_PAUSED;
    clown.Update(11.0);
    waiting.Update(11.0);
    EXPECT_EQ(clown.frame, 4);
    EXPECT_EQ(clown.x, 0.0);
    EXPECT_EQ(waiting.frame, (breathing + 1) % 10);
}

TEST_F(ClownTest, FullResetPlacesTheTwelveClowns) {
    EXPECT_EQ(g_pClownA, &g_clownStartA);
    EXPECT_EQ(g_pClownB, &g_clownStartB);
    EXPECT_EQ(g_clownStartA.x, -300.0);
    EXPECT_EQ(g_clownStartA.y, -125.0);
    EXPECT_EQ(g_clownStartA.vy, static_cast<double>(0.4f));
    EXPECT_TRUE(g_clownStartB.seated);
    EXPECT_EQ(g_clownStartB.x, 90.0);
    EXPECT_TRUE(g_seesawSide);
    EXPECT_EQ(g_seesawPicture, SEESAW_LUP);
    ASSERT_EQ(g_waitingClowns.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(g_waitingClowns[k]->x, -80.0 + 30.0 * static_cast<double>(k));
        EXPECT_EQ(g_waitingClowns[k]->y, 220.0);
        EXPECT_EQ(g_waitingClowns[k]->clownState, CLOWN_BREATHE);
    }
    ASSERT_EQ(g_spareClowns.size(), 6u);
    EXPECT_EQ(g_spareClowns.back(), &g_clownSpare6);
    EXPECT_EQ(g_clownSpare1.clownState, CLOWN_HIDDEN);
    EXPECT_TRUE(g_firstTrampBounce);
    EXPECT_TRUE(win_->messageBoxes.empty());
}

TEST_F(ClownTest, NextLifeSendsTheLastWaitingClownIntoTheDeadClownsSlot) {
    ClownObj& dead = *g_pClownA;
    dead.clownState = CLOWN_DEATH;
    dead.deathPhase = 1;
    g_noDeflectLandings = 2;
    g_gameState = STATE_CLOWNDEATH;
    // ResetClowns relies on a clown being marked dead to find the slot to refill. The diver comes
    // from the back of the waiting row, and the dead clown goes to the back of the spares.
    ResetClowns();
    EXPECT_EQ(g_noDeflectLandings, 0);
    EXPECT_EQ(g_pClownA, &g_clownWait4);
    EXPECT_EQ(g_clownWait4.clownState, CLOWN_DIVE);
    EXPECT_EQ(g_clownWait4.x, 10.0);  // dives from its place in the row
    EXPECT_EQ(g_waitingClowns.size(), 3u);
    EXPECT_EQ(g_spareClowns.back(), &dead);
    EXPECT_EQ(dead.clownState, CLOWN_HIDDEN);
}

TEST_F(ClownTest, MisplacedResetsAreReported) {
    g_gameState = STATE_CLOWNDEATH;  // nobody is dead
    ResetClowns();
    g_gameState = STATE_MENU;
    ResetClowns();
    const int32_t before = g_clownWait1.clownState;
    // An argument that Reset does not handle is reported and leaves the clown's state as it was.
    g_clownWait1.Reset(4);
    EXPECT_EQ(g_clownWait1.clownState, before);
    EXPECT_EQ(g_clownWait1.radius, 30.0f);
    const std::vector<std::string> labels = ReportedLabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0], "ResetClowns() - STATE_CLOWNDEATH, but no clowns marked dead");
    EXPECT_EQ(labels[1], "Inside Reset_Clowns(), shouldn't be here...");
    EXPECT_EQ(labels[2], "Inside Reset(), forgot to add to this...");
    EXPECT_EQ(g_pClownA, &g_clownStartA);
    EXPECT_EQ(g_waitingClowns.size(), 4u);
}

TEST_F(ClownTest, LowFlyingClownRefillsEmptiedRows) {
    g_yellowLeft = 0;
    ClownObj& clown = Flyer(0.0, -60.0, 0.0, -0.1);
    g_gameState = STATE_BEGIN;
    clown.Update(0.0);
    EXPECT_EQ(g_yellowLeft, 0);  // above the line
    // The refill line lies between -60 and -71. Update itself notices the empty row there and sets
    // the count from 0 back to 10.
    clown.y = -71.0;
    clown.Update(0.0);
    EXPECT_EQ(g_yellowLeft, 10);
    EXPECT_EQ(g_score, 0u);  // no bonus while the game has not begun
}

}  // namespace
