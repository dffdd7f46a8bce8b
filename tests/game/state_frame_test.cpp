// The frame step: timing, the two paths, the score-driven events, the new-game
// reset and the end of a game.
#include <gtest/gtest.h>

#include <vector>

#include "game/BalloonRows.h"
#include "game/state_fixture.h"
#include "render/Scene.h"

namespace {

using FrameStep = GameStateFixture;

// Frames run on the menu path here, so nothing else moves.
TEST_F(FrameStep, TimingSkipsClampsAndMeasuresFromTheLastRealFrame) {
    g_gameState = STATE_MENU;
    struct Case {
        uint32_t gap;
        bool runs;
        uint32_t delta;
    };
    // A gap under 5 ms is skipped and one over 100 ms is cut to a delta of 100. The frame time
    // still moves by the whole gap: after 250 ms it is 250 further on, and the 150 ms cut off are
    // not made up later.
    const Case cases[] = {{4, false, 4},    {5, true, 5},     {100, true, 100},
                          {101, true, 100}, {250, true, 100}, {0, false, 0}};
    for (const Case& c : cases) {
        const uint32_t before = g_frameTime;
        const std::size_t sleeps = win_->sleeps.size();
        StepFrame(before + c.gap);
        EXPECT_EQ(g_frameDelta, c.delta) << "gap " << c.gap;
        if (c.runs) {
            EXPECT_EQ(g_frameTime, before + c.gap) << "gap " << c.gap;
            EXPECT_EQ(win_->sleeps.size(), sleeps);
        } else {
            // A skipped call sleeps for 1 ms and leaves g_frameTime alone, so short gaps add up
            // until they make a frame.
            EXPECT_EQ(g_frameTime, before) << "gap " << c.gap;
            ASSERT_EQ(win_->sleeps.size(), sleeps + 1);
            EXPECT_EQ(win_->sleeps.back(), 1u);
        }
    }
    // Two skipped calls of 3 ms each: the third call measures 6 ms from the frame.
    const uint32_t frame = g_frameTime;
    // All three times are measured from the same frame: 3 and 4 ms are below the limit of 5, and 6
    // ms runs.
    StepFrame(frame + 3);
    StepFrame(frame + 4);
    StepFrame(frame + 6);
    EXPECT_EQ(g_frameTime, frame + 6);
    EXPECT_EQ(g_frameDelta, 6u);
}

TEST_F(FrameStep, ClockWrapIsAnOrdinaryGap) {
    g_gameState = STATE_MENU;
    // Four milliseconds before the 32-bit clock wraps. The unsigned difference 6 - 0xFFFFFFFC is
    // 10, so the wrap needs no case of its own.
    g_frameTime = 0xFFFFFFFCu;
    StepFrame(6);
    EXPECT_EQ(g_frameDelta, 10u);
    EXPECT_EQ(g_frameTime, 6u);
}

// Each frame adds g_score - g_prevScore to the life's score. The menu path leaves g_prevScore at
// 0, so 300 is added twice and gives 600; the game path stores 300 there, and its second frame
// adds nothing.
TEST_F(FrameStep, LifeScoreFollowsTheScoreOnBothPaths) {
    g_gameState = STATE_MENU;
    g_score = 300;
    Frame();
    EXPECT_EQ(g_lifeScore, 300u);  // the menu path adds but does not take the new score
    Frame();
    EXPECT_EQ(g_lifeScore, 600u);
    g_gameState = STATE_PAUSED;
    g_lastState = STATE_RUNNING;
    g_lifeScore = 0;
    g_prevScore = 0;
    Frame();
    EXPECT_EQ(g_lifeScore, 300u);
    EXPECT_EQ(g_prevScore, 300u);
    Frame();
    EXPECT_EQ(g_lifeScore, 300u);
}

// STATE_PAUSED and STATE_INACTIVE take the path of the state they interrupted, while
// STATE_GAMEOVER takes the game path even over STATE_MENU. The threshold serves as the witness:
// with a score of 2000 the game path moves it from 1000 to 2000.
TEST_F(FrameStep, PathFollowsTheStateAndItsLastState) {
    struct Case {
        int state;
        int last;
        bool gamePath;
    };
    const Case cases[] = {
        {STATE_MENU, STATE_GNONE, false},    {STATE_PAUSED, STATE_MENU, false},
        {STATE_INACTIVE, STATE_MENU, false}, {STATE_PAUSED, STATE_RUNNING, true},
        {STATE_INACTIVE, STATE_BEGIN, true}, {STATE_GAMEOVER, STATE_MENU, true},
    };
    for (const Case& c : cases) {
        g_gameState = c.state;
        g_lastState = c.last;
        g_score = 2000;
        g_gameSpeed = kBaseSpeed;
        g_nextSpeedUpScore = 1000.0;
        Frame();
        // Only the game path runs the speed-up step.
        EXPECT_EQ(g_nextSpeedUpScore, c.gamePath ? 2000.0 : 1000.0)
            << StateName(c.state) << " over " << StateName(c.last);
    }
}

TEST_F(FrameStep, SpeedUpNeedsAScoreAboveTheThreshold) {
    // The increments are floats widened to double. 0.07f widened is not the double 0.07, so the
    // exact comparison needs the same conversion.
    const double f07 = static_cast<double>(0.07f);
    g_score = 1000;
    UpdateGameSpeed();
    EXPECT_EQ(g_gameSpeed, kBaseSpeed);
    EXPECT_EQ(g_nextSpeedUpScore, 1000.0);
    g_score = 1001;
    UpdateGameSpeed();
    EXPECT_EQ(g_gameSpeed, kBaseSpeed + f07);
    EXPECT_EQ(g_nextSpeedUpScore, 2000.0);
}

// The score at the moment of the step picks the increment, and each band includes its lower end:
// 4999 still gives 0.07 and 5000 gives 0.05. The last score does not fit a signed 32-bit integer,
// so it also guards the unsigned comparison.
TEST_F(FrameStep, SpeedUpIncrementFollowsTheScore) {
    struct Case {
        uint32_t score;
        float increment;
    };
    const Case cases[] = {{1001, 0.07f},        {4999, 0.07f},   {5000, 0.05f},   {9999, 0.05f},
                          {10000, 0.03f},       {15000, 0.02f},  {20000, 0.015f}, {25000, 0.012f},
                          {30000, 0.01f},       {35000, 0.008f}, {39999, 0.008f}, {40000, 0.007f},
                          {4000000000u, 0.007f}};
    for (const Case& c : cases) {
        g_gameSpeed = kBaseSpeed;
        g_nextSpeedUpScore = 1000.0;
        g_score = c.score;
        UpdateGameSpeed();
        EXPECT_EQ(g_gameSpeed, kBaseSpeed + static_cast<double>(c.increment)) << c.score;
    }
}

TEST_F(FrameStep, ScoreJumpCatchesUpOneThresholdPerFrame) {
    g_gameState = STATE_PAUSED;  // a game-path state in which the world stands still
    g_lastState = STATE_RUNNING;
    g_score = 900;
    g_prevScore = 900;
    Frame();
    EXPECT_EQ(g_gameSpeed, kBaseSpeed);
    g_score = 3500;
    std::vector<double> thresholds;
    // 3500 is above 1000, 2000 and 3000, and one threshold is passed per frame. The fourth frame
    // finds 4000 still ahead and changes nothing.
    for (int i = 0; i < 4; ++i) {
        Frame();
        thresholds.push_back(g_nextSpeedUpScore);
    }
    EXPECT_EQ(thresholds, (std::vector<double>{2000.0, 3000.0, 4000.0, 4000.0}));
    const double f07 = static_cast<double>(0.07f);
    // Added one at a time, as the frames do it: 3 * f07 could round differently and fail the exact
    // comparison.
    EXPECT_EQ(g_gameSpeed, kBaseSpeed + f07 + f07 + f07);
}

// Each factor is the smaller one once, so a function that returned the same one every time would
// fail.
TEST_F(FrameStep, EffectiveSpeedIsTheSmallerFactor) {
    g_gameSpeed = 1.2;
    g_lifeSpeed = 0.9;
    EXPECT_EQ(EffectiveSpeed(), 0.9);
    g_lifeSpeed = 1.5;
    EXPECT_EQ(EffectiveSpeed(), 1.2);
}

// A running game with three lives, two clowns waiting and three hidden ones in the spare pool. The
// effects are not loaded here, so tests that count sounds call LoadEffects themselves.
class ExtraLife : public GameStateFixture {
protected:
    void SetUp() override {
        // The base must run first: it resets the globals that the lines below fill.
        GameStateFixture::SetUp();
        g_gameState = STATE_RUNNING;
        g_lives = 3;
        g_waitingClowns = {&g_clownWait1, &g_clownWait2};
        g_spareClowns = {&g_clownSpare1, &g_clownSpare2, &g_clownSpare3};
        for (ClownObj* spare : g_spareClowns) {
            spare->clownState = CLOWN_HIDDEN;
        }
    }
};

// The next life is due at 10000 times one more than g_extraLivesGiven, with the exact score
// included: 10000 for the first and 20000 for the second.
TEST_F(ExtraLife, ExactlyTenThousandGivesALifeAndAnAngel) {
    LoadEffects();
    g_score = 9999;
    CheckExtraLife();
    EXPECT_EQ(g_lives, 3);
    EXPECT_EQ(Plays(g_sndHallelu), 0);
    g_score = 10000;
    CheckExtraLife();
    EXPECT_EQ(g_lives, 4);
    EXPECT_EQ(Plays(g_sndHallelu), 1);
    EXPECT_EQ(g_extraLivesGiven, 1u);
    ASSERT_EQ(g_waitingClowns.size(), 3u);
    ClownObj* angel = g_waitingClowns.back();
    EXPECT_EQ(angel, &g_clownSpare3);  // the last of the pool
    EXPECT_EQ(g_spareClowns.size(), 2u);
    EXPECT_EQ(angel->clownState, CLOWN_ANGEL);
    // The 4 is the number of lives after the gain, so the place is 2 * 30 - 80 = -20.
    EXPECT_EQ(angel->x, (4 - 2) * 30.0 - 80.0);  // the next free place of the row
    EXPECT_EQ(angel->y, 120.0);
    EXPECT_EQ(angel->vx, 0.0);
    EXPECT_EQ(angel->vy, static_cast<double>(0.05f));
    EXPECT_EQ(angel->frame, 0);
    EXPECT_EQ(angel->nextFrameTime, g_frameTime + 100);
    // 19999 is not yet the second one.
    g_score = 19999;
    CheckExtraLife();
    EXPECT_EQ(g_lives, 4);
    g_score = 20000;
    CheckExtraLife();
    EXPECT_EQ(g_lives, 5);
}

// 35000 is past three limits, yet two calls give only two lives. The third is left for the next
// call.
TEST_F(ExtraLife, AtMostOneLifePerFrame) {
    g_score = 35000;
    CheckExtraLife();
    CheckExtraLife();
    EXPECT_EQ(g_lives, 5);
    EXPECT_EQ(g_extraLivesGiven, 2u);
}

TEST_F(ExtraLife, NoneDuringTheGameOver) {
    g_score = 10000;
    for (int state : {STATE_GAMEOVER, STATE_GAMEOVERING}) {
        g_gameState = state;
        CheckExtraLife();
        EXPECT_EQ(g_lives, 3) << StateName(state);
    }
}

// The life, its sound and the count of lives given do not depend on a free clown. Only the angel
// waits, remembered in g_angelsOwed, and the later calls pay that debt without giving anything
// twice.
TEST_F(ExtraLife, EmptyPoolStillCountsTheLife) {
    g_spareClowns.clear();
    LoadEffects();
    g_score = 10000;
    CheckExtraLife();
    EXPECT_EQ(g_lives, 4);
    EXPECT_EQ(g_waitingClowns.size(), 2u);
    EXPECT_EQ(Plays(g_sndHallelu), 1);
    EXPECT_EQ(g_angelsOwed, 1u);
    // The life's angel flies as soon as a clown is free, to the row's next
    // free place, with no second life or sound.
    CheckExtraLife();
    // The pool is still empty, so the debt stays open and the row does not grow.
    EXPECT_EQ(g_waitingClowns.size(), 2u);
    g_clownSpare1.clownState = CLOWN_HIDDEN;
    g_spareClowns = {&g_clownSpare1};
    CheckExtraLife();
    EXPECT_EQ(g_lives, 4);
    EXPECT_EQ(g_extraLivesGiven, 1u);
    EXPECT_EQ(g_angelsOwed, 0u);
    EXPECT_EQ(Plays(g_sndHallelu), 1);
    ASSERT_EQ(g_waitingClowns.size(), 3u);
    EXPECT_EQ(g_waitingClowns.back(), &g_clownSpare1);
    EXPECT_EQ(g_clownSpare1.clownState, CLOWN_ANGEL);
    EXPECT_EQ(g_clownSpare1.x, 2 * 30.0 - 80.0);
    EXPECT_TRUE(g_spareClowns.empty());
    // A new game owes nothing.
    g_angelsOwed = 3;
    StartNewGame();
    EXPECT_EQ(g_angelsOwed, 0u);
}

// With no effect loaded the life is still given, and the sound double sees no call at all.
TEST_F(ExtraLife, MissingSoundOnlySilencesIt) {
    g_score = 10000;
    CheckExtraLife();
    EXPECT_EQ(g_lives, 4);
    EXPECT_TRUE(sound_->calls.empty());
}

using ScoreMedals = GameStateFixture;

TEST_F(ScoreMedals, MilestonesAwardOnceWithConsecutiveNumbers) {
    LoadEffects();
    g_gameState = STATE_RUNNING;
    // A medal's order is the count after its award, so with one already given the three new ones
    // get 2, 3 and 4.
    g_medalsAwarded = 1;  // a row medal came first
    g_score = 25000;
    g_lifeScore = 10000;
    g_bouncePopFrames = 10;
    CheckScoreMedals();
    EXPECT_TRUE(g_gotMedal25000);
    EXPECT_TRUE(g_gotMedal10000);
    EXPECT_FALSE(g_gotMedal10Mini);
    EXPECT_TRUE(g_gotMedal10Bounce);
    EXPECT_EQ(g_medalsAwarded, 4u);
    // In the order of the checks.
    EXPECT_EQ(g_medal25000.order, 2);
    EXPECT_EQ(g_medal10000.order, 3);
    EXPECT_EQ(g_medal10Bounce.order, 4);
    EXPECT_EQ(g_medal10Mini.order, 0);
    EXPECT_EQ(Plays(g_sndOohLala), 1);  // one sound for the three
    // Once per game.
    CheckScoreMedals();
    EXPECT_EQ(g_medalsAwarded, 4u);
    EXPECT_EQ(Plays(g_sndOohLala), 1);
    g_miniLaunchStreak = 10;
    CheckScoreMedals();
    EXPECT_EQ(g_medal10Mini.order, 5);
}

// The frame must update the life's score before it checks the medals. Otherwise g_lifeScore would
// still be 0 at the check, and the second medal would come a frame late.
TEST_F(ScoreMedals, TwoMedalsInOneFrameOfPlay) {
    LoadEffects();
    g_gameState = STATE_PAUSED;
    g_lastState = STATE_RUNNING;
    g_score = 25000;
    g_prevScore = 0;  // the frame adds 25000 to the life's score too
    Frame();
    EXPECT_EQ(g_medal25000.order, 1);
    EXPECT_EQ(g_medal10000.order, 2);
    // The bonus is a sum, so the second medal of a frame must add to the first one's points and
    // not replace them.
    EXPECT_EQ(g_medalBonus, g_medal25000.points + g_medal10000.points);
    EXPECT_EQ(Plays(g_sndOohLala), 1);
}

// Every value is one below its limit; the test of the milestones above covers the exact values.
TEST_F(ScoreMedals, ThresholdsAreInclusive) {
    g_gameState = STATE_RUNNING;
    g_score = 24999;
    g_lifeScore = 9999;
    g_miniLaunchStreak = 9;
    g_bouncePopFrames = 9;
    CheckScoreMedals();
    EXPECT_EQ(g_medalsAwarded, 0u);
}

TEST_F(ScoreMedals, NoneDuringTheGameOver) {
    g_score = 30000;
    g_lifeScore = 30000;
    for (int state : {STATE_GAMEOVER, STATE_GAMEOVERING}) {
        g_gameState = state;
        CheckScoreMedals();
        EXPECT_EQ(g_medalsAwarded, 0u) << StateName(state);
    }
}

using NewGame = GameStateFixture;

// The values set first differ from those of a fresh game, so a field that the reset forgets shows
// up.
TEST_F(NewGame, ResetsTheGameAndBlocksClicks) {
    g_gameState = STATE_GAMEOVER;
    g_lastState = STATE_RUNNING;
    g_lives = 0;
    g_score = 12345;
    g_gameSpeed = 2.0;
    g_lifeSpeed = 1.5;
    g_nextSpeedUpScore = 13000.0;
    g_extraLivesGiven = 1;
    g_medalsPaid = -1;
    g_medalsAwarded = 12;
    g_seesawTilting = true;
    g_frameTime = 50000;
    StartNewGame();
    EXPECT_EQ(g_gameState, STATE_BEGIN);
    EXPECT_EQ(g_lastState, STATE_RUNNING);  // not changed
    EXPECT_EQ(g_lives, 5);
    EXPECT_EQ(g_score, 0u);
    // The frame time of 50000 plus 200 ms, during which clicks are blocked.
    EXPECT_EQ(g_clickBlockUntil, 50200u);
    EXPECT_EQ(g_ranking, 12);
    EXPECT_EQ(g_gameSpeed, kBaseSpeed);
    EXPECT_EQ(g_lifeSpeed, kBaseSpeed);
    EXPECT_EQ(g_nextSpeedUpScore, 1000.0);
    EXPECT_EQ(g_extraLivesGiven, 0u);
    EXPECT_EQ(g_medalsPaid, 0);
    EXPECT_EQ(g_medalsAwarded, 0u);
    EXPECT_FALSE(g_seesawTilting);
    EXPECT_EQ(g_redLeft, 10);
    EXPECT_EQ(g_blueLeft, 10);
    EXPECT_EQ(g_yellowLeft, 10);
}

using Death = GameStateFixture;

// LoseLife goes to STATE_CLOWNDEATH even when it takes the last life; it does not start the game
// over itself.
TEST_F(Death, LosingALifeStartsTheLifeAgain) {
    g_gameState = STATE_RUNNING;
    g_lives = 2;
    g_lifeSpeed = 1.3;
    g_lifeScore = 4000;
    g_miniLaunchStreak = 4;
    g_bouncePopFrames = 6;
    LoseLife();
    EXPECT_EQ(g_gameState, STATE_CLOWNDEATH);
    EXPECT_EQ(g_lives, 1);
    EXPECT_EQ(g_lifeSpeed, kBaseSpeed);
    EXPECT_EQ(g_lifeScore, 0u);
    EXPECT_EQ(g_miniLaunchStreak, 0);
    EXPECT_EQ(g_bouncePopFrames, 0);
    LoseLife();
    EXPECT_EQ(g_lives, 0);
    EXPECT_EQ(g_gameState, STATE_CLOWNDEATH);
}

// Starts with no lives left and the game over under way, so that a single Frame is enough to run
// its step.
class GameOver : public GameStateFixture {
protected:
    void SetUp() override {
        GameStateFixture::SetUp();
        g_gameState = STATE_GAMEOVERING;
        g_lastState = STATE_GNONE;
        g_lives = 0;
    }
};

TEST_F(GameOver, WithoutMedalsEndsInTheFirstFrame) {
    LoadEffects();
    g_score = 500;
    g_prevScore = 500;
    win_->ScriptDialog({.typed = "Winner"});
    Frame();
    EXPECT_EQ(g_gameState, STATE_GAMEOVER);
    EXPECT_EQ(g_score, 0u);
    EXPECT_EQ(g_medalsPaid, -1);
    // The game over adds 10 to the count when it begins: 0 becomes 10 here, and the three medals
    // of a later test become 13. The -1 in g_medalsPaid marks that it has finished.
    EXPECT_EQ(g_medalsAwarded, 10u);
    EXPECT_EQ(Plays(g_sndElvis), 1);
    // The name went into the table, the list was shown, the table was saved.
    EXPECT_EQ(RankOfScore(500), 6);
    EXPECT_STREQ(g_hiNames[6], "Winner");
    // The name entry and then the list.
    EXPECT_EQ(win_->dialogs.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists("hiscores.txt"));
}

// A score that misses the table skips only the name dialog; the list is still shown and the file
// still saved.
TEST_F(GameOver, ScoreBelowTheTableSkipsTheNameEntry) {
    g_score = 9;  // equal to the last place is not enough
    g_prevScore = 9;
    Frame();
    EXPECT_EQ(g_gameState, STATE_GAMEOVER);
    ASSERT_EQ(win_->dialogs.size(), 1u);  // only the list
    EXPECT_TRUE(std::filesystem::exists("hiscores.txt"));
}

TEST_F(GameOver, WaitsUntilEveryMedalIsPaid) {
    // Fixed points make the total known: 2000 + 2000 + 500 = 4500.
    g_medal25000.points = 2000;
    g_medal10000.points = 2000;
    g_medal10Mini.points = 500;
    g_gameState = STATE_RUNNING;
    AwardMedal(g_medal25000, g_gotMedal25000);
    AwardMedal(g_medal10000, g_gotMedal10000);
    AwardMedal(g_medal10Mini, g_gotMedal10Mini);
    g_gameState = STATE_GAMEOVERING;
    g_score = 0;
    uint32_t start = now_;
    Frame();
    EXPECT_EQ(g_medalsAwarded, 13u);
    uint32_t endedAt = 0;
    // The limit of 1000 frames turns a game over that never ends into a failed check instead of a
    // hang.
    for (int i = 0; i < 1000 && g_gameState == STATE_GAMEOVERING; ++i) {
        Frame(20);
        endedAt = now_;
    }
    EXPECT_EQ(g_gameState, STATE_GAMEOVER);
    // The third medal pays at 3000 ms and rises for 2000 ms more.
    EXPECT_GE(endedAt - start, 5000u);
    // The 100 ms of slack cover five frames of 20 ms, since the end can only fall on a frame.
    EXPECT_LE(endedAt - start, 5100u);
    EXPECT_EQ(g_medalsPaid, -1);
    EXPECT_EQ(g_score, 0u);
    // The medals' points went into the score before it was reset: the name
    // entry ran, and the table holds the 4500 points.
    EXPECT_EQ(win_->dialogs.size(), 2u);
    EXPECT_EQ(g_hiScores[RankOfScore(4500) - 1], 4500u);
}

TEST_F(GameOver, OnlyActsInItsOwnState) {
    for (int state : {STATE_RUNNING, STATE_GAMEOVER, STATE_MENU, STATE_CLOWNDEATH}) {
        g_gameState = state;
        g_medalsAwarded = 0;
        UpdateGameOver();
        // Had the step run, the 10 it adds to the count would show here.
        EXPECT_EQ(g_medalsAwarded, 0u) << StateName(state);
        EXPECT_EQ(g_gameState, state);
    }
    EXPECT_FALSE(std::filesystem::exists("hiscores.txt"));
}

// The first game over leaves -1 in g_medalsPaid. StartNewGame has to put back 0, so that the next
// game over starts from an unpaid count and reaches its own end.
TEST_F(GameOver, NewGameFromTheMenuAfterAGameOverEndsItsOwnGameOver) {
    Frame();
    ASSERT_EQ(g_gameState, STATE_GAMEOVER);
    ASSERT_EQ(g_medalsPaid, -1);
    StartNewGame();
    EXPECT_EQ(g_medalsPaid, 0);
    g_gameState = STATE_GAMEOVERING;
    Frame();
    EXPECT_EQ(g_gameState, STATE_GAMEOVER);
}

using HighScoreListKey = GameStateFixture;

TEST_F(HighScoreListKey, ListThatCannotBeCreatedIsReportedOnceAndTheRequestCleared) {
    g_gameState = STATE_GAMEOVER;
    win_->Fail("DialogBoxParam", SYSERR_RESOURCE_NAME_NOT_FOUND);  // every list fails
    input_->SetKey(KEY_F3, true);
    Frame();
    input_->SetKey(KEY_F3, false);
    // The key is already up, so only a request left set could open the list again. These frames
    // would then add further dialogs and reports.
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    ASSERT_EQ(win_->dialogs.size(), 1u);
    int reports = 0;
    for (const MessageBoxRecord& box : win_->messageBoxes) {
        // The comparison adds 1 for each matching box, so boxes with other texts do not count.
        reports += box.text.find("Extra Info: Creating dialog-box") != std::string::npos;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(g_showHighScores);
    EXPECT_FALSE(g_quit);
    EXPECT_EQ(g_gameState, STATE_GAMEOVER);
    // The key asks again, and the list is shown once it can be.
    win_->ClearFailures();
    input_->SetKey(KEY_F3, true);
    Frame();
    // The failed attempt is on record too, which makes this the second dialog.
    EXPECT_EQ(win_->dialogs.size(), 2u);
    EXPECT_FALSE(g_showHighScores);
}

using Startup = GameStateFixture;

// While the window is active, SetStartupState changes g_gameState. After a focus loss it changes
// only g_lastState, so start-up goes on behind STATE_INACTIVE and regaining the focus leads to the
// latest state set, here the menu.
TEST_F(Startup, StartupStatesRespectAnEarlierFocusLoss) {
    g_gameState = STATE_BEGIN;
    SetStartupState(STATE_SPLASHLOGO);
    EXPECT_EQ(g_gameState, STATE_SPLASHLOGO);
    OnFocusLost();
    EXPECT_EQ(g_lastState, STATE_SPLASHLOGO);
    SetStartupState(STATE_SPLASH);
    SetStartupState(STATE_MENU);
    EXPECT_EQ(g_gameState, STATE_INACTIVE);
    EXPECT_EQ(g_lastState, STATE_MENU);
    OnFocusRegained();
    EXPECT_EQ(g_gameState, STATE_MENU);
    EXPECT_EQ(g_lastState, STATE_GNONE);
}

}  // namespace
