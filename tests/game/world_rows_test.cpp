// The balloon rows: motion, wrap, animation, popping and refill.
#include "world_fixture.h"

namespace {

// Checks how the rows move, wrap, animate, pop and refill, by setting balloons and the clock
// directly and calling the move or refill functions. One move call handles both position and
// picture: position follows g_frameDelta, while pictures follow g_frameTime against each balloon's
// nextFrameTime. Both depend on g_gameState, which the fixture leaves at running.
class RowsTest : public WorldTest {
protected:
    // Speed factor 0.5 and 100 ms: every balloon moves 5 units.
    static void FiveUnitFrame() {
        g_gameSpeed = g_lifeSpeed = 0.5;
        g_frameDelta = 100;
    }
    static void MoveRows() {
        MoveRedRow();
        MoveBlueRow();
        MoveYellowRow();
    }
};

TEST_F(RowsTest, RowsMoveSevenUnitsPerTenthOfASecondAtTheStartingSpeed) {
    g_frameDelta = 100;
    MoveRows();
    for (int i = 0; i < kBalloonsPerRow; ++i) {
        const float start = static_cast<float>(60 * i - 300);
        EXPECT_NEAR(g_redRow[i].x - start, 7.0, 1e-4);
        EXPECT_NEAR(g_yellowRow[i].x - start, 7.0, 1e-4);
        // Blue moves left, so balloon 0 goes from -300 to -307, passes the edge and comes back 600
        // further right at 293.
        EXPECT_NEAR(g_blueRow[i].x - start, i == 0 ? 600.0 - 7.0 : -7.0, 1e-4);
    }
}

// A starting position and where one 5 unit step leaves the balloon. From 298 a red one reaches
// 303, past 300, and wraps by 600 to -297; from 295 it lands on 300 exactly and stays.
struct WrapCase {
    AnimObj* row;
    float from;
    float expected;
};

TEST_F(RowsTest, WrapsPastTheBandEdgeButNotAtIt) {
    FiveUnitFrame();
    const WrapCase cases[] = {
        {g_redRow, 298.0f, -297.0f}, {g_yellowRow, 298.0f, -297.0f}, {g_blueRow, -298.0f, 297.0f},
        {g_redRow, 295.0f, 300.0f},  {g_blueRow, -295.0f, -300.0f},  {g_redRow, -298.0f, -293.0f},
    };
    for (const WrapCase& c : cases) {
        c.row[3].x = c.from;
        MoveRows();
        EXPECT_FLOAT_EQ(c.row[3].x, c.expected) << "from " << c.from;
    }
    g_redRow[3].x = 300.0f;  // exactly at the edge: the next step takes it past
    MoveRedRow();
    EXPECT_FLOAT_EQ(g_redRow[3].x, -295.0f);
}

TEST_F(RowsTest, IdleAnimationCyclesFourPicturesEvery150Ms) {
    AnimObj& b = g_redRow[0];
    b.frame = 3;
    b.nextFrameTime = g_frameTime;
    MoveRedRow();
    EXPECT_EQ(b.frame, 3);  // not strictly past yet
    g_frameTime += 1;
    MoveRedRow();
    EXPECT_EQ(b.frame, 0);
    // The next deadline counts from the current time, not from the old deadline, so lost time is
    // not caught up.
    EXPECT_EQ(b.nextFrameTime, g_frameTime + 150);
    g_frameTime += 1000;  // late: still only one step
    MoveRedRow();
    EXPECT_EQ(b.frame, 1);
}

TEST_F(RowsTest, PoppedBalloonShowsBothPopPicturesThenDisappears) {
    AnimObj& b = g_yellowRow[4];
    const uint32_t popAt = g_frameTime;
    b.nextFrameTime = popAt + 10;  // the idle step was 10 ms away
    b.popped = true;
    b.popping = 1;
    b.frame = 0;
    struct Step {
        uint32_t at;
        int frame;
        bool hidden;
    };
    // The pending deadline at +10 must be strictly past, so the second picture comes at +11 and
    // sets a new one at +161. The balloon is hidden at +162 and stays so.
    const Step steps[] = {
        {10, 0, false}, {11, 1, false}, {161, 1, false}, {162, 1, true}, {400, 1, true}};
    for (const Step& s : steps) {
        g_frameTime = popAt + s.at;
        MoveYellowRow();
        EXPECT_EQ(b.frame, s.frame) << "at +" << s.at;
        EXPECT_EQ(b.hidden, s.hidden) << "at +" << s.at;
    }
    EXPECT_EQ(b.popping, 1);
}

TEST_F(RowsTest, RowsStandStillWhilePausedOrInTheMenu) {
    for (int state : {STATE_PAUSED, STATE_MENU, STATE_INACTIVE, STATE_EXTWINDOW}) {
        g_gameState = state;
        const float x = g_blueRow[5].x;
        // Makes the animation overdue, so an unchanged picture proves that the row was not updated
        // at all.
        g_redRow[2].nextFrameTime = 0;
        const int frame = g_redRow[2].frame;
        MoveRows();
        EXPECT_EQ(g_blueRow[5].x, x);
        EXPECT_EQ(g_redRow[2].frame, frame);
    }
    for (int state : {STATE_BEGIN, STATE_CLOWNDEATH, STATE_GAMEOVER, STATE_GAMEOVERING}) {
        g_gameState = state;
        const float x = g_blueRow[5].x;
        MoveRows();
        EXPECT_LT(g_blueRow[5].x, x);
    }
}

TEST_F(RowsTest, RefillBringsBackEveryBalloonWhereItIsAndPaysTheRowReward) {
    for (int i : {1, 4, 7}) {
        g_blueRow[i].popped = g_blueRow[i].hidden = true;
        g_blueRow[i].popping = 1;
        g_blueRow[i].x += 13.0f;
    }
    g_blueLeft = 7;
    RefillBlueRow(false);  // a game is running: the bonus is paid without the clap
    EXPECT_EQ(g_blueLeft, 10);
    EXPECT_EQ(g_score, 300u);
    for (int i = 0; i < kBalloonsPerRow; ++i) {
        EXPECT_FALSE(g_blueRow[i].hidden);
        EXPECT_FALSE(g_blueRow[i].popped);
        EXPECT_EQ(g_blueRow[i].popping, 0);
        // Refill may leave a balloon on any of the four idle pictures, so only the range is
        // checked.
        EXPECT_GE(g_blueRow[i].frame, 0);
        EXPECT_LE(g_blueRow[i].frame, 3);
    }
    // Refill keeps the shifted position: 60 * 4 - 300 = -60, plus the 13 added above.
    EXPECT_FLOAT_EQ(g_blueRow[4].x, -60.0f + 13.0f);

    // For red the argument decides the reward: false leaves the score at 300, true adds 1000. Blue
    // was paid its 300 with false above.
    RefillRedRow(false);
    EXPECT_EQ(g_score, 300u);
    RefillRedRow(true);
    EXPECT_EQ(g_score, 1300u);
    RefillYellowRow(true);
    EXPECT_EQ(g_score, 1400u);

    g_gameState = STATE_BEGIN;  // a new game's refills pay nothing
    RefillBlueRow(true);
    RefillYellowRow(true);
    EXPECT_EQ(g_score, 1400u);
}

}  // namespace
