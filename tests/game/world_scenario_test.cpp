// Whole stretches of play driven frame by frame through StepFrame with the
// test clock, a scripted mouse that steers the seesaw under the falling clown,
// and scripted clicks.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>

#include "InputDouble.h"
#include "highscores/HighScores.h"
#include "support/scripted_player.h"
#include "support/temp_dir.h"
#include "world_fixture.h"

namespace {

class ScenarioTest : public WorldTest {
protected:
    void SetUp() override {
        workDir_.emplace("world");
        ASSERT_FALSE(workDir_->path().empty());
        WorldTest::SetUp();
        std::srand(20240611);
        input_ = &InstallInputDouble();
        InitInput(nullptr);
        SetDefaultHighScores();
        g_clickBlockUntil = 0;
        g_ignoreNextClick = false;
        g_clickLatch = g_middleLatch = g_pauseLatch = false;
        g_extraLivesGiven = 0;
        g_angelsOwed = 0;
        g_nextSpeedUpScore = 1000.0;
        player_.emplace(*input_, *win_, g_frameTime);
    }

    void TearDown() override {
        ReleaseInput();
        workDir_.reset();
    }

    static ClownObj* Flying() { return FlyingClown(); }
    void Frame(Aim aim) { player_->Frame(aim); }

    void Click() {
        player_->Click();
        Frame(Aim::Medium);
        Frame(Aim::Medium);
    }

    // Frames until `done` holds; false when it does not within `limit` frames.
    template <typename Done>
    bool RunUntil(Done done, Aim aim, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            Frame(aim);
        }
        return done();
    }

    // Waits out the click block of a new game, then starts play with a click.
    void StartPlaying() {
        StartNewGame();
        ASSERT_EQ(g_gameState, STATE_BEGIN);
        for (int i = 0; i < 15; ++i) {
            Frame(Aim::Medium);
        }
        ASSERT_EQ(g_gameState, STATE_BEGIN);
        Click();
        ASSERT_EQ(g_gameState, STATE_RUNNING);
    }

    std::optional<ScopedWorkingDir> workDir_;
    InputDouble* input_ = nullptr;
    std::optional<ScriptedPlayer> player_;
};

TEST_F(ScenarioTest, OneWholeLife) {
    StartPlaying();
    ClownObj& first = g_clownStartA;
    ClownObj& seated = g_clownStartB;
    EXPECT_EQ(first.x, -300.0);
    EXPECT_GT(first.y, -125.0);  // rising straight up

    // The entry bounce off the left trampoline throws the clown into the field.
    ASSERT_TRUE(RunUntil([] { return g_trampolines[0].pressed; }, Aim::Medium, 300));
    EXPECT_EQ(first.vx, static_cast<double>(0.13f));
    EXPECT_EQ(first.vy, static_cast<double>(0.44f));
    EXPECT_EQ(g_noDeflectLandings, 0);

    // Caught on the raised left end: the seated clown is launched.
    ASSERT_TRUE(RunUntil([&] { return first.seated; }, Aim::Strong, 600));
    EXPECT_FALSE(g_seesawSide);
    EXPECT_TRUE(g_seesawTilting);
    EXPECT_FALSE(seated.seated);
    EXPECT_EQ(seated.clownState, CLOWN_JUMP);
    EXPECT_EQ(seated.launchPower, 3);
    Frame(Aim::Strong);
    EXPECT_EQ(seated.vy, static_cast<double>(0.62f) - 11.0 * static_cast<double>(0.0005f));
    EXPECT_EQ(g_seesawPicture, SEESAW_LUP);
    ASSERT_TRUE(RunUntil([] { return g_seesawPicture == SEESAW_RUP; }, Aim::Strong, 10));
    EXPECT_FALSE(g_seesawTilting);

    // The strong launch reaches the rows: pops with points.
    ASSERT_TRUE(RunUntil([] { return g_score > 0; }, Aim::Strong, 600));
    EXPECT_EQ(g_score % 10, 0u);
    EXPECT_GE(g_bouncePops, 1);
    EXPECT_LT(g_redLeft + g_blueLeft + g_yellowLeft, 30);

    // Play on until a row is cleared and pays its bonus.
    bool cleared = false;
    uint32_t bonus = 0;
    for (int i = 0; i < 200000 && !cleared; ++i) {
        ASSERT_EQ(g_gameState, STATE_RUNNING) << "frame " << i;
        const int left[3] = {g_redLeft, g_blueLeft, g_yellowLeft};
        const uint32_t score = g_score;
        Frame(Aim::Strong);
        const int after[3] = {g_redLeft, g_blueLeft, g_yellowLeft};
        for (int r = 0; r < 3; ++r) {
            if (left[r] < 1 && after[r] == 10) {
                cleared = true;
                bonus = g_score - score;
            }
        }
    }
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(bonus == 100 || bonus == 300 || bonus == 1000 || bonus == 400 || bonus == 1100 ||
                bonus == 1300 || bonus == 1400)
        << bonus;

    // The player lets the flying clown fall: it dies on the floor.
    ClownObj* victim = Flying();
    ASSERT_NE(victim, nullptr);
    ASSERT_TRUE(RunUntil([] { return g_gameState == STATE_CLOWNDEATH; }, Aim::Miss, 3000));
    EXPECT_EQ(g_lives, 4);
    EXPECT_EQ(victim->clownState, CLOWN_DEATH);
    EXPECT_EQ(victim->y, -200.0);
    EXPECT_EQ(g_lifeSpeed, kBaseSpeed);
    ClownObj* survivor = victim == g_pClownA ? g_pClownB : g_pClownA;
    EXPECT_TRUE(survivor->seated);

    // A click sends in the next clown; it dives from its place in the row
    // after its hold pictures and is caught on the raised end.
    Click();
    ASSERT_EQ(g_gameState, STATE_RUNNING);
    ClownObj& diver = g_clownWait4;
    EXPECT_TRUE(g_pClownA == &diver || g_pClownB == &diver);
    EXPECT_EQ(diver.clownState, CLOWN_DIVE);
    EXPECT_EQ(g_waitingClowns.size(), 3u);
    EXPECT_EQ(g_spareClowns.back(), victim);
    EXPECT_EQ(victim->clownState, CLOWN_HIDDEN);
    const double rowY = diver.y;
    ASSERT_TRUE(RunUntil([&] { return diver.y < rowY; }, Aim::Medium, 200));
    EXPECT_GE(diver.frame, 13);
    EXPECT_EQ(diver.x, 10.0);
    ASSERT_TRUE(RunUntil([&] { return diver.seated; }, Aim::Medium, 400));
    EXPECT_FALSE(survivor->seated);
    EXPECT_EQ(survivor->launchPower, 2);
    EXPECT_EQ(g_gameState, STATE_RUNNING);
}

TEST_F(ScenarioTest, GameOverPaysOutTwoMedals) {
    StartPlaying();
    // Ten weak catches in a row earn the mini-launch medal.
    ASSERT_TRUE(RunUntil([] { return g_gotMedal10Mini; }, Aim::Weak, 20000));
    EXPECT_EQ(g_medal10Mini.order, 1);
    EXPECT_EQ(g_medal10Mini.medalState, MEDAL_SLIDING);
    const uint32_t played = g_score;

    // The player reaches 10000 points within this life (scripted here): the
    // second medal and an extra life in the same frame.
    g_score += 10000;
    Frame(Aim::Weak);
    EXPECT_TRUE(g_gotMedal10000);
    EXPECT_EQ(g_medal10000.order, 2);
    EXPECT_EQ(g_medalBonus, 500 + 2000);
    EXPECT_EQ(g_lives, 6);
    ASSERT_TRUE(RunUntil(
        [] {
            return g_medal10Mini.medalState == MEDAL_PARKED &&
                   g_medal10000.medalState == MEDAL_PARKED;
        },
        Aim::Weak, 200));
    EXPECT_EQ(g_medal10Mini.x, -302.0);
    EXPECT_EQ(g_medal10000.x, -267.0);

    // Every clown is let fall; each death waits for the click.
    for (int life = 6; life > 0; --life) {
        ASSERT_TRUE(RunUntil([] { return g_gameState != STATE_RUNNING; }, Aim::Miss, 5000))
            << "life " << life;
        ASSERT_EQ(g_lives, life - 1);
        if (g_lives > 0) {
            ASSERT_EQ(g_gameState, STATE_CLOWNDEATH);
            Click();
            ASSERT_EQ(g_gameState, STATE_RUNNING);
        }
    }
    EXPECT_EQ(g_gameState, STATE_CLOWNDEATH);
    Click();  // no life left: the click does nothing
    EXPECT_EQ(g_gameState, STATE_CLOWNDEATH);

    // The death animation ends the game; the payout starts in the next frame.
    ASSERT_TRUE(RunUntil([] { return g_gameState == STATE_GAMEOVERING; }, Aim::Miss, 100));
    const uint32_t start = player_->now;
    const uint32_t scoreBefore = g_score;
    std::vector<uint32_t> paidAt;
    uint32_t score = g_score;
    while (g_gameState == STATE_GAMEOVERING && player_->now - start < 10000) {
        Frame(Aim::Miss);
        if (g_score > score) {
            paidAt.push_back(player_->now - start);
        }
        score = g_score;
        if (g_gameState == STATE_GAMEOVERING) {
            EXPECT_GE(g_medalsAwarded, 10u);
        }
    }
    ASSERT_EQ(g_gameState, STATE_GAMEOVER);
    ASSERT_EQ(paidAt.size(), 2u);
    EXPECT_GE(paidAt[0], 1000u);
    EXPECT_LE(paidAt[0], 1050u);
    EXPECT_GE(paidAt[1], 2000u);
    EXPECT_LE(paidAt[1], 2050u);
    EXPECT_GE(player_->now - start, 4000u);
    EXPECT_EQ(g_medalsPaid, -1);
    EXPECT_EQ(g_score, 0u);
    EXPECT_EQ(g_medalBonus, 0);
    // The paid score went into the table and its file.
    EXPECT_EQ(scoreBefore, played + 10000u);
    bool entered = false;
    for (uint32_t s : g_hiScores) {
        entered = entered || s == scoreBefore + 500u + 2000u;
    }
    EXPECT_TRUE(entered);
    EXPECT_TRUE(std::filesystem::exists(kHiScoreFile));
}

// Every clown object is in exactly one place: a playing slot, the reserve row
// or the spare pool.
void ExpectEveryClownOnce() {
    std::multiset<ClownObj*> seen = {g_pClownA, g_pClownB};
    seen.insert(g_waitingClowns.begin(), g_waitingClowns.end());
    seen.insert(g_spareClowns.begin(), g_spareClowns.end());
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_EQ(std::set<ClownObj*>(seen.begin(), seen.end()).size(), 12u);
}

TEST_F(ScenarioTest, ManyExtraLivesAreEachPlayedWithTheirOwnClown) {
    StartPlaying();
    // Eight extra lives in a row (scripted points): the first six take the
    // six spares; the last two find every clown in use and wait for theirs.
    for (int given = 1; given <= 8; ++given) {
        g_score = static_cast<uint32_t>(given) * 10000u;
        Frame(Aim::Strong);
        ASSERT_EQ(g_lives, 5 + given);
        ExpectEveryClownOnce();
    }
    EXPECT_TRUE(g_spareClowns.empty());
    EXPECT_EQ(g_waitingClowns.size(), 10u);
    EXPECT_EQ(g_angelsOwed, 2u);

    // Every clown is let fall. Each death but the last is followed by a
    // click that sends in a reserve clown of its own; a clown freed by a
    // death carries an owed life back to the row.
    int deaths = 0;
    int livesGivenLater = 0;
    while (g_gameState == STATE_RUNNING) {
        ASSERT_TRUE(RunUntil([] { return g_gameState != STATE_RUNNING; }, Aim::Miss, 5000))
            << "death " << deaths;
        ++deaths;
        ASSERT_LE(deaths, 16);
        ExpectEveryClownOnce();
        if (g_lives == 0) {
            break;
        }
        ASSERT_EQ(g_gameState, STATE_CLOWNDEATH);
        ClownObj* dead = g_pClownA->deathPhase != 0 ? g_pClownA : g_pClownB;
        ASSERT_FALSE(g_waitingClowns.empty()) << "no clown for life " << g_lives;
        ClownObj* next = g_waitingClowns.back();
        Click();
        ASSERT_EQ(g_gameState, STATE_RUNNING);
        EXPECT_TRUE(g_pClownA == next || g_pClownB == next);
        EXPECT_NE(next, dead);
        // The dead clown is a spare again, or already the angel of an owed life.
        EXPECT_TRUE(dead->clownState == CLOWN_HIDDEN ||
                    (dead->clownState == CLOWN_ANGEL && g_waitingClowns.back() == dead))
            << dead->clownState;
        ExpectEveryClownOnce();
        if (deaths == 4) {
            // One more life in the middle of it, with a free clown by now.
            g_score = 90000;
            Frame(Aim::Miss);
            ++livesGivenLater;
            ExpectEveryClownOnce();
        }
        // With lives left over, the row is never empty while a life is played.
        EXPECT_EQ(g_waitingClowns.size() + 1, static_cast<size_t>(std::min(g_lives, 11)))
            << "lives " << g_lives;
    }
    EXPECT_EQ(deaths, 5 + 8 + livesGivenLater);
    EXPECT_EQ(g_angelsOwed, 0u);

    // The last death ends the game: a click does nothing, the animation's end
    // starts the game over, and the table is saved.
    EXPECT_EQ(g_gameState, STATE_CLOWNDEATH);
    Click();
    EXPECT_EQ(g_gameState, STATE_CLOWNDEATH);
    ASSERT_TRUE(RunUntil([] { return g_gameState == STATE_GAMEOVER; }, Aim::Miss, 2000));
    EXPECT_TRUE(std::filesystem::exists(kHiScoreFile));
}

}  // namespace
