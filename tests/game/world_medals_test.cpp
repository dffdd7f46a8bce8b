// The medals: award order, slots, the game-over payout and its timing.
#include "world_fixture.h"

namespace {

// Drives the medals through their states by stepping the clock and calling UpdateMedals.
// AwardMedal gives a medal the next slot and starts its slide; BeginPayout makes it wait according
// to its order, after which UpdateMedals pays its points into g_score and lets it rise. The tests
// compare positions, scores and times with the frame clock.
class MedalsTest : public WorldTest {
protected:
    // Runs UpdateMedals for `ms` of real time in 16 ms frames.
    static void Run(int ms) {
        g_frameDelta = 16;
        // The time is rounded up to whole frames: Run(100) makes 7 frames, or 112 ms.
        for (int t = 0; t < ms; t += 16) {
            g_frameTime += 16;
            UpdateMedals();
        }
    }
};

TEST_F(MedalsTest, AwardedMedalsSlideFromTheRightIntoTheirSlots) {
    MedalObj* order[3] = {&g_medal10Mini, &g_medal25000, &g_medal10Bounce};
    AwardMedal(g_medal10Mini, g_gotMedal10Mini);
    AwardMedal(g_medal25000, g_gotMedal25000);
    AwardMedal(g_medal10Bounce, g_gotMedal10Bounce);
    EXPECT_TRUE(g_gotMedal10Mini && g_gotMedal25000 && g_gotMedal10Bounce);
    EXPECT_EQ(g_medalsAwarded, 3u);
    EXPECT_EQ(g_medalBonus, 500 + 2000 + 1000);
    EXPECT_EQ(g_score, 0u);  // paid only at the game over
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(order[i]->order, i + 1);
        EXPECT_EQ(order[i]->medalState, MEDAL_SLIDING);
        EXPECT_EQ(order[i]->x, 340.0);
        EXPECT_EQ(order[i]->y, -215.0);
    }
    // The slide covers 0.5 units per ms: from 340 to -302 is 642 units, or 1284 ms. The third slot
    // is 70 units nearer and is reached after 1144 ms.
    Run(1200);  // the first slot needs 1284 ms, the second 1214 ms
    EXPECT_EQ(g_medal10Mini.medalState, MEDAL_SLIDING);
    EXPECT_EQ(g_medal10Bounce.medalState, MEDAL_PARKED);
    Run(100);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(order[i]->medalState, MEDAL_PARKED);
        EXPECT_EQ(order[i]->x, -302.0 + 35.0 * i);
        EXPECT_EQ(order[i]->y, -215.0);
    }
    EXPECT_EQ(g_medalAllRows.medalState, MEDAL_IDLE);

    // Reset with a slot number starts the slide without an award. The slot lies at -302 + 35 * 5 =
    // -127, 467 units away, so 1000 ms is enough.
    g_medal3Blue.Reset(6);  // the sixth slot
    Run(1000);
    EXPECT_EQ(g_medal3Blue.x, -127.0);
}

TEST_F(MedalsTest, PayoutPaysOneMedalPerSecondThenLetsThePointsRise) {
    AwardMedal(g_medalAllRows, g_gotMedalAllRows);
    AwardMedal(g_medal3Blue, g_gotMedal3Blue);
    AwardMedal(g_medal10000, g_gotMedal10000);
    Run(2000);
    for (MedalObj* m : {&g_medalAllRows, &g_medal3Blue, &g_medal10000, &g_medal10Mini}) {
        m->BeginPayout();
    }
    EXPECT_EQ(g_medal10Mini.medalState, MEDAL_IDLE);  // not awarded
    EXPECT_EQ(g_medal3Blue.medalState, MEDAL_WAITING);
    // The wait is 1000 ms times the medal's order.
    EXPECT_EQ(g_medal3Blue.timer, 2000.0);

    std::vector<int> paidAt;
    int finishedAt = -1;
    uint32_t score = g_score;
    for (int t = 16; t <= 6000; t += 16) {
        g_frameTime += 16;
        UpdateMedals();
        if (g_score != score) {
            paidAt.push_back(t);
            score = g_score;
        }
        if (finishedAt < 0 && g_medalsPaid == 3) {
            finishedAt = t;
        }
    }
    ASSERT_EQ(paidAt.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Payment falls in the first frames after the full second, so two frames of slack are
        // allowed.
        EXPECT_GT(paidAt[i], 1000 * (i + 1));
        EXPECT_LE(paidAt[i], 1000 * (i + 1) + 32);
    }
    // The third medal is paid after 3000 ms and counts as finished when its points have risen for
    // another 2000 ms.
    EXPECT_GT(finishedAt, 5000);
    EXPECT_LE(finishedAt, 5000 + 64);
    EXPECT_EQ(g_score, 3000u + 5000u + 2000u);
    EXPECT_EQ(g_medalBonus, 0);
    EXPECT_EQ(g_medal3Blue.medalState, MEDAL_IDLE);
    EXPECT_EQ(g_medal3Blue.order, 2);  // kept until the next new game
}

TEST_F(MedalsTest, MedalStillSlidingAtGameOverLeavesTheScreenAndIsPaidAllTheSame) {
    AwardMedal(g_medal10Bounce, g_gotMedal10Bounce);
    Run(100);
    g_medal10Bounce.BeginPayout();
    Run(1100);
    EXPECT_EQ(g_medal10Bounce.medalState, MEDAL_RISING);
    EXPECT_EQ(g_score, 1000u);
    const double y = g_medal10Bounce.y;
    Run(1000);
    EXPECT_LT(g_medal10Bounce.x, -320.0);            // past its slot and off the screen
    // Run(1000) is 63 frames or 1008 ms, a rise of 100.8, hence the tolerance.
    EXPECT_NEAR(g_medal10Bounce.y - y, 100.0, 2.0);  // rises at 0.1 per ms
}

TEST_F(MedalsTest, NewGameResetsMedalsAndTrickShotCounters) {
    AwardMedal(g_medal25000, g_gotMedal25000);
    g_miniLaunchStreak = 7;
    g_bouncePopFrames = 3;
    g_blueClearStreak = 2;
    g_lifeScore = 900;
    ResetMedals();
    EXPECT_FALSE(g_gotMedal25000);
    EXPECT_EQ(g_medalsAwarded, 0u);
    EXPECT_EQ(g_medalBonus, 0);
    EXPECT_EQ(g_miniLaunchStreak, 0);
    EXPECT_EQ(g_bouncePopFrames, 0);
    EXPECT_EQ(g_blueClearStreak, 0);
    EXPECT_EQ(g_lifeScore, 0u);
    EXPECT_EQ(g_medal25000.order, 0);
    EXPECT_EQ(g_medal25000.medalState, MEDAL_IDLE);
    EXPECT_EQ(g_medal25000.x, 340.0);
    Run(500);
    // An idle medal stays at its starting place however long the updates run.
    EXPECT_EQ(g_medal25000.x, 340.0);
}

}  // namespace
