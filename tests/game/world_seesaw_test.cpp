// The seesaw and trampolines: the mouse, the flip, the tilt, landings,
// launches, trampoline bounces and the floor.
#include <cmath>

#include "world_fixture.h"

namespace {

// Drives the plank, the contacts and the trampolines one call at a time by writing the game's
// globals, calling an update and reading the globals back. Time moves only where a test changes
// g_frameTime, so limits can be checked to the millisecond. Most tests put one clown in the air
// with Flyer while g_pClownB sits on an end of the plank. g_seesawSide ties the parts together:
// true means the left end is raised and the seated clown is on the right, and a landing or a flip
// reverses it.
class SeesawTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        HideAllBalloons();
    }
};

TEST_F(SeesawTest, MouseMovesThePlankWithinItsLimits) {
    g_seesawX = 100.0f;
    // 100 + 500 would be 600, so the plank stops at 167. The next move, 167 - 1000, stops at -167
    // in the same way.
    g_mouseState.lX = 500;
    UpdateSeesaw();
    EXPECT_EQ(g_seesawX, 167.0f);
    g_mouseState.lX = -1000;
    UpdateSeesaw();
    EXPECT_EQ(g_seesawX, -167.0f);
    // A small move from the limit counts at once, -167 + 3 = -164, so the overshoot of the earlier
    // move is not kept.
    g_mouseState.lX = 3;
    UpdateSeesaw();
    EXPECT_EQ(g_seesawX, -164.0f);

    // lX still holds 3: an update that ignored the pause would give -161.
    g_gameState = STATE_PAUSED;
    UpdateSeesaw();
    EXPECT_EQ(g_seesawX, -164.0f);
}

TEST_F(SeesawTest, ClickFlipsOnlyWhileRunning) {
    // Outside STATE_RUNNING the request is neither carried out nor dropped; it stays pending for
    // the update below.
    g_flipRequest = true;
    g_gameState = STATE_BEGIN;
    UpdateSeesaw();
    EXPECT_TRUE(g_seesawSide);
    EXPECT_TRUE(g_flipRequest);

    g_gameState = STATE_RUNNING;
    // A flip in the middle of a tilt cuts the tilt short: the picture jumps from SEESAW_MID
    // straight to the end position.
    g_seesawTilting = true;
    g_seesawPicture = SEESAW_MID;
    UpdateSeesaw();
    EXPECT_FALSE(g_seesawSide);
    EXPECT_EQ(g_seesawPicture, SEESAW_RUP);
    EXPECT_FALSE(g_seesawTilting);
    EXPECT_FALSE(g_flipRequest);

    g_pClownB->Update(0.0);  // the seated clown is on the other end at once
    EXPECT_EQ(g_pClownB->x, -90.0);

    g_flipRequest = true;
    UpdateSeesaw();
    EXPECT_TRUE(g_seesawSide);
    EXPECT_EQ(g_seesawPicture, SEESAW_LUP);
}

TEST_F(SeesawTest, LandingTiltsThroughTheLevelPictureAtSpeedSeventenths) {
    // Catch on the raised left end; the plank tilts from LUP to RUP.
    ClownObj& c = Flyer(-85.0, -150.0, 0.0, -0.2);
    const uint32_t t0 = g_frameTime;
    UpdateContacts();
    ASSERT_TRUE(c.seated);
    EXPECT_FALSE(g_seesawSide);
    EXPECT_TRUE(g_seesawTilting);
    // The step lengths fit 30 ms divided by the speed, cut to whole milliseconds: 30 / 0.7 = 42.86
    // gives 42, and speed 1.0 gives 30.
    EXPECT_EQ(g_seesawNextStep, t0 + 42);
    struct Step {
        uint32_t at;
        int picture;
        bool tilting;
    };
    // A step is due only once the time is past the deadline, so +42 still shows the old picture.
    // The next deadline counts from the frame that took the step, 43 + 42 = 85, hence the change
    // at +86. The rows build on each other and must stay in rising order.
    const Step steps[] = {{42, SEESAW_LUP, true},
                          {43, SEESAW_MID, true},
                          {85, SEESAW_MID, true},
                          {86, SEESAW_RUP, false},
                          {500, SEESAW_RUP, false}};
    for (const Step& s : steps) {
        g_frameTime = t0 + s.at;
        UpdateSeesaw();
        EXPECT_EQ(g_seesawPicture, s.picture) << "at +" << s.at;
        EXPECT_EQ(g_seesawTilting, s.tilting) << "at +" << s.at;
    }
    EXPECT_EQ(SeesawTiltStepMs(1.0), 30u);
}

// d is the distance in x from the centre of the landing end. Up to and including 8 units either
// way gives power 2; further towards the tip gives 3, further towards the middle gives 1. The sign
// of d therefore means the opposite on the left end.
struct OffsetCase {
    bool rightEnd;
    double d;
    int power;
};

TEST_F(SeesawTest, LaunchPowerByLandingOffset) {
    const OffsetCase cases[] = {
        {true, 8.0, 2},    {true, 8.01, 3},  {true, -8.0, 2}, {true, -8.01, 1}, {true, 0.0, 2},
        {false, -8.01, 3}, {false, -8.0, 2}, {false, 8.0, 2}, {false, 8.01, 1}, {false, 20.0, 1},
    };
    for (const OffsetCase& oc : cases) {
        // Each case needs a fresh world, since the landing before it seated one clown and launched
        // the other.
        SetUp();
        // An off-centre plank shows that the ends move with it: here they are at 125 and -45.
        g_seesawX = 40.0f;
        g_seesawSide = !oc.rightEnd;  // the seated clown sits on the other end
        const double endX = 40.0 + (oc.rightEnd ? 85.0 : -85.0);
        ClownObj& c = Flyer(endX + oc.d, -150.0, 0.05, -0.3);
        ClownObj& o = *g_pClownB;
        // Values other than the reset ones, so that the checks below can see each counter being
        // cleared.
        g_miniLaunchStreak = 4;
        g_popMultiplier = 2;
        g_bouncePops = 7;
        g_bouncePopFrames = 3;
        UpdateContacts();
        ASSERT_TRUE(c.seated) << "d " << oc.d;
        EXPECT_EQ(c.clownState, CLOWN_SEESAW);
        EXPECT_EQ(g_seesawSide, oc.rightEnd);
        EXPECT_FALSE(o.seated);
        EXPECT_EQ(o.clownState, CLOWN_JUMP);
        EXPECT_EQ(o.launchPower, oc.power) << "right " << oc.rightEnd << " d " << oc.d;
        // The launched clown takes over the landing clown's sideways speed with its sign reversed.
        EXPECT_EQ(o.vx, -0.05);
        // Only a launch of power 1 extends the streak, 4 + 1 = 5; the other powers clear it.
        EXPECT_EQ(g_miniLaunchStreak, oc.power == 1 ? 5 : 0);
        EXPECT_EQ(g_popMultiplier, 1);
        EXPECT_EQ(g_bouncePops, 0);
        EXPECT_EQ(g_bouncePopFrames, 0);
    }
}

TEST_F(SeesawTest, CatchesOnlyWithin35UnitsWhileFalling) {
    // The left end's contact centre is at (-85, -155).
    struct Case {
        double dy;
        double vy;
        bool caught;
    };
    // The clown is straight above or at the centre's x, so dy is the whole distance. Exactly 35 is
    // already too far, and a vy of zero does not count as falling.
    const Case cases[] = {
        {35.0, -0.1, false}, {34.99, -0.1, true}, {10.0, 0.1, false}, {10.0, 0.0, false}};
    for (const Case& k : cases) {
        SetUp();
        ClownObj& c = Flyer(-85.0, -155.0 + k.dy, 0.0, k.vy);
        UpdateContacts();
        EXPECT_EQ(c.seated, k.caught) << "dy " << k.dy << " vy " << k.vy;
    }
}

TEST_F(SeesawTest, LoweredEndLetsTheClownFallThroughToItsDeath) {
    g_noDeflectLandings = 2;
    ClownObj& c = Flyer(85.0, -150.0, 0.0, -0.3);  // the seated clown is on the right
    UpdateContacts();
    EXPECT_FALSE(c.seated);
    EXPECT_EQ(g_noDeflectLandings, 1);
    EXPECT_TRUE(g_pClownB->seated);
    // At most 100 frames of 16 ms. The loop stops on the frame of the death, so g_frameTime still
    // holds that frame's time for the nextFrameTime check.
    for (int i = 0; i < 100 && g_gameState == STATE_RUNNING; ++i) {
        g_frameTime += 16;
        UpdateClowns();
        UpdateContacts();
    }
    EXPECT_EQ(g_gameState, STATE_CLOWNDEATH);
    EXPECT_EQ(c.y, -200.0);
    EXPECT_EQ(c.clownState, CLOWN_DEATH);
    EXPECT_EQ(c.deathPhase, 2);
    EXPECT_EQ(c.nextFrameTime, g_frameTime + 33);
    EXPECT_EQ(g_lives, 4);
    EXPECT_EQ(g_lifeSpeed, kBaseSpeed);
}

TEST_F(SeesawTest, LifeSpeedCreepsUpWithEachLaunchWhileBelowTheGameSpeed) {
    g_gameSpeed = 0.9;
    Flyer(-85.0, -150.0, 0.0, -0.2);
    UpdateContacts();
    // The step is a float widened to double; a plain 0.06 would differ by more than
    // EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(g_lifeSpeed, kBaseSpeed + static_cast<double>(0.06f));
    // With the life speed already equal to the game speed, the next landing must add nothing.
    g_lifeSpeed = 0.9;
    g_pClownB->seated = false;
    g_pClownB->clownState = CLOWN_JUMP;
    g_pClownB->x = 85.0;  // now the right end is raised
    g_pClownB->y = -150.0;
    g_pClownB->vy = -0.2;
    UpdateContacts();
    EXPECT_TRUE(g_pClownB->seated);
    EXPECT_DOUBLE_EQ(g_lifeSpeed, 0.9);
}

TEST_F(SeesawTest, TrampolineBounceThrowsTheClownBackAndEndsThePass) {
    ClownObj& a = Flyer(-295.0, -140.0, 0.0, -0.3);
    ClownObj& b = *g_pClownB;  // lying on the floor, not yet tested
    b.seated = false;
    b.clownState = CLOWN_JUMP;
    b.x = 0.0;
    b.y = -200.0;
    UpdateContacts();
    // The bounce sets both speeds to fixed values, with vx pointing into the field. The right
    // trampoline below gives -0.13 although the clown arrives with 0.2.
    EXPECT_EQ(a.vx, static_cast<double>(0.13f));
    EXPECT_EQ(a.vy, static_cast<double>(0.44f));
    EXPECT_EQ(a.clownState, CLOWN_JUMP);
    EXPECT_TRUE(g_trampolines[0].pressed);
    EXPECT_EQ(g_trampolines[0].frame, 1);
    EXPECT_EQ(g_noDeflectLandings, 0);  // the first bounce after a reset
    EXPECT_FALSE(g_firstTrampBounce);
    EXPECT_EQ(g_gameState, STATE_RUNNING);
    EXPECT_EQ(b.deathPhase, 0);

    UpdateContacts();  // the next pass reaches the other clown
    EXPECT_EQ(g_gameState, STATE_CLOWNDEATH);
    EXPECT_EQ(b.deathPhase, 2);

    // The death above ended the running state, which the second bounce needs again.
    g_gameState = STATE_RUNNING;
    ClownObj& again = Flyer(295.0, -150.0, 0.2, -0.1);
    UpdateContacts();
    EXPECT_EQ(again.vx, -static_cast<double>(0.13f));
    // From the second bounce on the counter is set to 2; the first one left it at 0.
    EXPECT_EQ(g_noDeflectLandings, 2);
}

TEST_F(SeesawTest, PressedTrampolineIsReleasedJustOver150MsLater) {
    Flyer(-295.0, -140.0, 0.0, -0.3);
    const uint32_t t0 = g_frameTime;
    UpdateContacts();
    // Exactly 150 ms is not enough; the release comes at 151.
    g_frameTime = t0 + 150;
    ReleaseTrampolines();
    EXPECT_TRUE(g_trampolines[0].pressed);
    g_frameTime = t0 + 151;
    ReleaseTrampolines();
    EXPECT_FALSE(g_trampolines[0].pressed);
    EXPECT_EQ(g_trampolines[0].frame, 0);
}

TEST_F(SeesawTest, FirstClownOfANewGameBouncesOffTheLeftTrampolineIntoTheField) {
    ClownObj& a = *g_pClownA;
    bool bounced = false;
    // The limit of 400 frames, 6.4 seconds of game time, keeps a clown that never bounces from
    // hanging the test.
    for (int i = 0; i < 400 && !bounced; ++i) {
        g_frameTime += 16;
        UpdateClowns();
        UpdateContacts();
        bounced = g_trampolines[0].pressed;
        ASSERT_LT(a.y, 40.0);  // apex near y = 35
    }
    ASSERT_TRUE(bounced);
    EXPECT_EQ(a.x, -300.0);
    EXPECT_GT(a.vx, 0.0);
    EXPECT_EQ(g_noDeflectLandings, 0);
}

}  // namespace
