// Popping: the 42-unit hit, points and the multiplier, deflection, the
// eleventh-pop turn, and the row-clear check with its bonuses and medals.
#include <cmath>

#include "SoundDouble.h"
#include "audio/SoundEffects.h"
#include "world_fixture.h"

namespace {

// Starts with no balloon in play, so a test shows just the ones it means to hit. The row counters
// still start at 10, and loops call SetUp again to restart score, counters and multiplier.
class ContactsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        HideAllBalloons();
    }
    static AnimObj& Show(AnimObj* row, int i) {
        row[i].hidden = false;
        row[i].popped = false;
        return row[i];
    }
};

TEST_F(ContactsTest, HitNeedsTheCentresStrictlyCloserThan42Units) {
    AnimObj& b = Show(g_redRow, 5);  // at (0, 180)
    // Exactly 42 apart is a miss, and 41.99 is a hit. The nonzero g_noDeflectLandings keeps
    // deflection out of the test.
    Flyer(42.0, 180.0, 0.0, 0.1);
    g_noDeflectLandings = 2;
    UpdateContacts();
    EXPECT_FALSE(b.popped);
    EXPECT_EQ(g_score, 0u);

    Flyer(0.0, 180.0 - 41.99, 0.0, 0.1);
    UpdateContacts();
    EXPECT_TRUE(b.popped);
    EXPECT_EQ(b.popping, 1);
    EXPECT_EQ(b.frame, 0);
    EXPECT_EQ(g_redLeft, 9);
    EXPECT_EQ(g_score, 100u);
    EXPECT_EQ(g_bouncePops, 1);
    EXPECT_EQ(g_bouncePopFrames, 1);

    UpdateContacts();  // a popped balloon cannot be hit again
    EXPECT_EQ(g_score, 100u);
}

TEST_F(ContactsTest, OnePassPopsEveryBalloonInReachButCountsOneFrame) {
    Show(g_blueRow, 4);  // at (-60, 150)
    Show(g_blueRow, 5);  // at (0, 150)
    // Both centres are 30 away, so one call pops both: 30 + 30 points and two pops, but a single
    // pop frame.
    Flyer(-30.0, 150.0, 0.0, 0.0);
    UpdateContacts();
    EXPECT_TRUE(g_blueRow[4].popped);
    EXPECT_TRUE(g_blueRow[5].popped);
    EXPECT_EQ(g_blueLeft, 8);
    EXPECT_EQ(g_bouncePops, 2);
    EXPECT_EQ(g_bouncePopFrames, 1);
    EXPECT_EQ(g_score, 60u);
}

TEST_F(ContactsTest, ClownAtHeightZeroIsNotTestedAgainstBalloons) {
    AnimObj& b = Show(g_yellowRow, 5);
    // Puts the balloon within reach of height zero, so the miss comes from the height test and not
    // from the distance.
    b.y = 10.0f;
    Flyer(0.0, 0.0, 0.0, 0.1);
    UpdateContacts();
    EXPECT_FALSE(b.popped);
    Flyer(0.0, 0.001, 0.0, 0.1);
    UpdateContacts();
    EXPECT_TRUE(b.popped);
}

struct MultiplierCase {
    const char* rows;  // the rows of the pops, in order: r, b, y
    std::vector<uint32_t> points;
};

TEST_F(ContactsTest, PointsUseTheMultiplierFromBeforeEachPop) {
    // Five yellows, five blues, three reds, or two yellows and a red raise the multiplier to 2.
    // The pop that raises it still pays the old rate, and the one after pays double: 20, 200 or
    // 60.
    const MultiplierCase cases[] = {
        {"yyyyyy", {10, 10, 10, 10, 10, 20}},
        {"yyrb", {10, 10, 100, 60}},
        {"bbbbbr", {30, 30, 30, 30, 30, 200}},
        {"rrrr", {100, 100, 100, 200}},
    };
    for (const MultiplierCase& mc : cases) {
        SetUp();
        g_noDeflectLandings = 2;
        int next[3] = {0, 0, 0};
        for (size_t k = 0; mc.rows[k] != '\0'; ++k) {
            const int r = mc.rows[k] == 'r' ? 0 : (mc.rows[k] == 'b' ? 1 : 2);
            AnimObj* row = r == 0 ? g_redRow : (r == 1 ? g_blueRow : g_yellowRow);
            // A popped balloon cannot be hit again, so next[] moves along the row to a fresh one
            // for each pop.
            AnimObj& b = Show(row, next[r]++);
            Flyer(b.x, b.y, 0.0, 0.1);
            const uint32_t before = g_score;
            UpdateContacts();
            EXPECT_EQ(g_score - before, mc.points[k]) << mc.rows << " pop " << k + 1;
        }
    }
}

TEST_F(ContactsTest, WithoutDeflectionTheClownFliesOnUntilTheEleventhPopTurnsItDown) {
    g_noDeflectLandings = 2;
    g_bouncePops = 9;
    AnimObj& b = Show(g_yellowRow, 2);
    ClownObj& c = Flyer(b.x, b.y, 0.1, 0.3);
    UpdateContacts();
    EXPECT_EQ(c.vx, 0.1);
    EXPECT_EQ(c.vy, 0.3);  // tenth pop
    AnimObj& b2 = Show(g_yellowRow, 3);
    // Flyer sets up the same clown again, so c also shows this second flight.
    Flyer(b2.x, b2.y, 0.1, 0.3);
    UpdateContacts();
    EXPECT_EQ(c.vx, 0.1);
    EXPECT_EQ(c.vy, -0.3);  // eleventh
}

TEST_F(ContactsTest, DeflectionReversesTheComponentsThatPointAtTheBalloon) {
    int reversedAgain = 0;
    for (int trial = 0; trial < 300; ++trial) {
        // Restarts the pop count for each trial, or the eleventh-pop turn would interfere.
        SetUp();
        AnimObj& b = Show(g_blueRow, 5);  // at (0, 150)
        // The clown comes from below left, about 28 away, with both components towards the
        // balloon. Both reverse and are scaled by 0.81 to 1.19, so vy ends between -0.357 and
        // -0.243. vx is checked by size because the extra turn may restore its sign.
        ClownObj& c = Flyer(-20.0, 130.0, 0.2, 0.3);
        UpdateContacts();
        ASSERT_TRUE(b.popped);
        ASSERT_GE(std::fabs(c.vx), 0.2 * 0.81 - 1e-12);
        ASSERT_LE(std::fabs(c.vx), 0.2 * 1.19 + 1e-12);
        ASSERT_LE(c.vy, -0.3 * 0.81);
        ASSERT_GE(c.vy, -0.3 * 1.19);
        reversedAgain += c.vx > 0.0 ? 1 : 0;
    }
    // One time in three the horizontal velocity is turned once more.
    EXPECT_GT(reversedAgain, 60);
    // 300 trials give about 100 extra turns; the bounds leave 40 either way for chance.
    EXPECT_LT(reversedAgain, 140);

    // Moving away from the balloon, or exactly above its centre: kept.
    AnimObj& b = Show(g_blueRow, 6);  // at (60, 150)
    // The clown is 10 below the centre and falling, so vy already leads away from the balloon.
    ClownObj& c = Flyer(60.0, 140.0, 0.0, -0.2);
    g_popMultiplier = 1;
    UpdateContacts();
    ASSERT_TRUE(b.popped);
    EXPECT_EQ(std::fabs(c.vx), 0.0);
    EXPECT_EQ(c.vy, -0.2);
}

TEST_F(ContactsTest, VaryPercentStaysWithinItsBound) {
    for (int i = 0; i < 500; ++i) {
        const double v = VaryPercent(-2.0, 20);
        // The value is negative, so the smaller size is the upper bound: the range runs from -1.62
        // down to -2.38. The change stays below the given percentage, so 20 allows up to 19 and 1
        // allows none.
        ASSERT_LE(v, -2.0 * 0.81);
        ASSERT_GE(v, -2.0 * 1.19);
        ASSERT_EQ(VaryPercent(5.0, 1), 5.0);
    }
}

struct ClearCase {
    const char* name;
    bool red, blue, yellow;  // emptied in this call
    int streakBefore;
    int streakAfter;
    uint32_t bonus;
    bool allRowsMedal, threeBlueMedal;
};

TEST_F(ContactsTest, ClearedRowsPayTheirBonusesAndMayAwardARowMedal) {
    // A yellow clear also sets the streak to zero before a blue clear adds one, so a streak of 2
    // with both rows ends at 1 and wins no medal. The third blue alone reaches 3 and wins it.
    const ClearCase cases[] = {
        {"yellow", false, false, true, 2, 0, 100, false, false},
        {"blue", false, true, false, 0, 1, 300, false, false},
        {"third blue", false, true, false, 2, 3, 300, false, true},
        {"third blue with yellow", false, true, true, 2, 1, 400, false, false},
        {"red", true, false, false, 1, 0, 1000, false, false},
        {"all three", true, true, true, 0, 1, 400, true, false},
        {"all three ending a streak of 2", true, true, true, 2, 1, 400, true, false},
        {"nothing", false, false, false, 2, 2, 0, false, false},
    };
    for (const ClearCase& cc : cases) {
        SetUp();
        g_redLeft = cc.red ? 0 : 3;
        g_blueLeft = cc.blue ? 0 : 3;
        g_yellowLeft = cc.yellow ? 0 : 3;
        g_blueClearStreak = cc.streakBefore;
        CheckClearedRows();
        EXPECT_EQ(g_blueClearStreak, cc.streakAfter) << cc.name;
        EXPECT_EQ(g_score, cc.bonus) << cc.name;
        EXPECT_EQ(g_gotMedalAllRows, cc.allRowsMedal) << cc.name;
        EXPECT_EQ(g_gotMedal3Blue, cc.threeBlueMedal) << cc.name;
        // The red row is refilled to 10 even where its bonus is not paid; a count of 3 means not
        // empty and must stay untouched.
        EXPECT_EQ(g_redLeft, cc.red ? 10 : 3) << cc.name;
        EXPECT_EQ(g_medalsAwarded, (cc.allRowsMedal ? 1u : 0u) + (cc.threeBlueMedal ? 1u : 0u));
    }
}

TEST_F(ContactsTest, RedClearedWithAThirdBlueClearIsRefilledSilently) {
    // The red clear restarts the streak first, so no medal here ...
    g_redLeft = 0;
    g_blueLeft = 0;
    g_blueClearStreak = 2;
    CheckClearedRows();
    EXPECT_FALSE(g_gotMedal3Blue);
    EXPECT_EQ(g_score, 1300u);
    // ... but with the medal won by all rows at once the red bonus is dropped.
    SetUp();
    g_redLeft = g_blueLeft = g_yellowLeft = 0;
    CheckClearedRows();
    EXPECT_EQ(g_medalAllRows.order, 1);
    EXPECT_EQ(g_medalBonus, 3000);
    EXPECT_EQ(g_score, 400u);
    // Each row medal is awarded once per game.
    g_redLeft = g_blueLeft = g_yellowLeft = 0;
    CheckClearedRows();
    EXPECT_EQ(g_medalsAwarded, 1u);
    // With the medal already won, the second clear pays red as well: 1000 + 300 + 100. The 3000 in
    // g_medalBonus is not part of the score here.
    EXPECT_EQ(g_score, 400u + 1400u);
}

TEST_F(ContactsTest, PopSoundIsPannedByTheTruncatedBalloonPositionAndReportedByRow) {
    SoundDouble& sound = InstallSoundDouble();
    SoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(nullptr, &device), 0);
    WaveFormat pcm{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    SoundBufferDesc desc;
    desc.flags = SNDBUF_CTRLFREQUENCY | SNDBUF_CTRLPAN | SNDBUF_CTRLVOLUME;
    desc.bufferBytes = 4410;
    desc.format = &pcm;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &g_sndPop), 0);

    struct Case {
        AnimObj* row;
        float x;
        int32_t pan;
        std::vector<std::string> labels;  // with SetPan and Play failing
    };
    // The pan is x cut toward zero, times 7: -299.6 gives -299 and so -2093, where rounding down
    // would give -2100. The same two failures are reported differently by row: yellow names both,
    // red just Play, blue neither.
    const Case cases[] = {
        {g_yellowRow, -299.6f, -2093, {"SetPan popping-noise", "Playing popping-noise"}},
        {g_redRow, 0.9f, 0, {"Playing popping-noise"}},
        {g_blueRow, 42.7f, 294, {}},
    };
    for (const Case& k : cases) {
        win_->messageBoxes.clear();
        AnimObj& b = Show(k.row, 5);
        b.x = k.x;
        Flyer(b.x, b.y, 0.0, 0.1);
        UpdateContacts();
        ASSERT_TRUE(b.popped);
        const SoundBufferRecord* pop = sound.Find(g_sndPop);
        EXPECT_EQ(pop->pan, k.pan) << k.x;
        EXPECT_GE(pop->frequency, 22050u);
        EXPECT_LE(pop->frequency, 27049u);
        EXPECT_TRUE(pop->playing);

        sound.FailOn(SoundOp::SetPan, g_sndPop, ERR_SND_INVALIDCALL, kFailOnce);
        sound.FailOn(SoundOp::Play, g_sndPop, ERR_SND_INVALIDCALL, kFailOnce);
        AnimObj& next = Show(k.row, 6);
        Flyer(next.x, next.y, 0.0, 0.1);
        UpdateContacts();
        EXPECT_TRUE(next.popped);  // the pop goes on
        EXPECT_EQ(ReportedLabels(), k.labels) << k.x;
        sound.ClearFailures();
    }
    // The buffer is released before its device, and the global is cleared so that nothing run
    // later uses a released buffer.
    g_sndPop->Release();
    g_sndPop = nullptr;
    device->Release();
}

TEST_F(ContactsTest, SeatedClownsTakePartInNoContacts) {
    AnimObj& b = Show(g_redRow, 5);
    ClownObj& c = Flyer(b.x, b.y, 0.0, 0.1);
    // The clown is right on the balloon's centre, where a flying one would pop it, so the flag
    // alone prevents the hit.
    c.seated = true;
    UpdateContacts();
    EXPECT_FALSE(b.popped);
}

}  // namespace
