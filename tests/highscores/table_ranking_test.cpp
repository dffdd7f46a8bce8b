// Ranking, insertion and the default entries of the high-score table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "highscores/HighScores.h"

namespace {

// Each test starts from the full default table in the globals g_hiScores and g_hiNames, changes it
// with SetEntry or InsertScore, and checks the slots directly. Slots 0 to 19 are the ranking; slot
// 20 is a spare that takes what is pushed off the end. The table outlives a test, so SetUp has to
// refill it before each one.
class HighScoreTable : public ::testing::Test {
protected:
    void SetUp() override { SetDefaultHighScores(); }

    // Writes the slot in place without shifting or sorting, so a test can build tables that are
    // out of order.
    static void SetEntry(int index, uint32_t score, const char* name) {
        g_hiScores[index] = score;
        std::snprintf(g_hiNames[index], kHiNameSize, "%s", name);
    }
};

TEST_F(HighScoreTable, DefaultTableFallsFromOneThousandToNine) {
    // The first ten fall by 100; from index 10 on the value is (20 - i) * 9, the step being 100 /
    // 11 in whole numbers.
    const uint32_t expected[20] = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100,
                                   90,   81,  72,  63,  54,  45,  36,  27,  18,  9};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(g_hiScores[i], expected[i]) << "index " << i;
        EXPECT_STREQ(g_hiNames[i], "  (Default)") << "index " << i;
    }
}

TEST_F(HighScoreTable, RankCountsOnlyGreaterScores) {
    struct Case {
        uint32_t score;
        int rank;
    };
    // Rank is one more than the number of strictly greater scores: 950 and 900 both have only 1000
    // above them, so both are 2, and 5 is below all twenty, so 21.
    const Case cases[] = {{1234, 1}, {1000, 1}, {999, 2}, {950, 2}, {900, 2},
                          {100, 10}, {99, 11},  {9, 20},  {5, 21},  {0, 21}};
    for (const Case& c : cases) {
        EXPECT_EQ(RankOfScore(c.score), c.rank) << "score " << c.score;
    }
}

TEST_F(HighScoreTable, ZeroRanksFirstAgainstAnEmptyTable) {
    std::memset(g_hiScores, 0, sizeof g_hiScores);
    EXPECT_EQ(RankOfScore(0), 1);
}

TEST_F(HighScoreTable, EqualScoreGoesBelowTheEarlierEntry) {
    // The result is an index from 0, not a rank: 1000 ranks 1 but is stored at index 1, under its
    // equal.
    EXPECT_EQ(InsertScore(1000, "Alice"), 1);
    EXPECT_EQ(g_hiScores[0], 1000u);
    EXPECT_STREQ(g_hiNames[0], "  (Default)");
    EXPECT_EQ(g_hiScores[1], 1000u);
    EXPECT_STREQ(g_hiNames[1], "Alice");
    EXPECT_EQ(g_hiScores[2], 900u);
    // What was entry 19 is now in the spare slot.
    EXPECT_EQ(g_hiScores[20], 9u);
    EXPECT_EQ(g_hiScores[19], 18u);
}

TEST_F(HighScoreTable, GreaterScoreGoesOnTop) {
    EXPECT_EQ(InsertScore(1001, "Bob"), 0);
    EXPECT_STREQ(g_hiNames[0], "Bob");
    EXPECT_EQ(g_hiScores[1], 1000u);
}

TEST_F(HighScoreTable, ScoreNotAboveTheLastEntryLandsInTheSpareSlot) {
    uint32_t before[21];
    std::memcpy(before, g_hiScores, sizeof before);
    EXPECT_EQ(InsertScore(9, "Carol"), 20);
    EXPECT_EQ(g_hiScores[20], 9u);
    EXPECT_STREQ(g_hiNames[20], "Carol");
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(g_hiScores[i], before[i]);
    }
}

TEST_F(HighScoreTable, InsertedNameKeepsThirtyCharacters) {
    const std::string longName(45, 'x');
    // Index 0 here, so the next insertion moves this cut name to index 1.
    const int index = InsertScore(5000, longName.c_str());
    EXPECT_EQ(std::string(g_hiNames[index]), std::string(30, 'x'));
    // A name moved down keeps its terminator too.
    InsertScore(6000, "Top");
    EXPECT_EQ(std::string(g_hiNames[1]), std::string(30, 'x'));
}

TEST_F(HighScoreTable, DefaultsBelowTheLowestRealEntryAreRecomputed) {
    // A real entry at index 12: only 13 to 19 follow from it, in steps of 72 / 8.
    SetEntry(12, 72, "Dave");
    SetEntry(11, 5, "  (Default)");  // a default above a real entry stays as it is
    FillDefaultEntries();
    EXPECT_EQ(g_hiScores[11], 5u);
    EXPECT_EQ(g_hiScores[12], 72u);
    // Index 13 gets 7 * 9 = 63 and index 19 gets 9.
    for (int i = 13; i < 20; ++i) {
        EXPECT_EQ(g_hiScores[i], static_cast<uint32_t>(20 - i) * 9u) << "index " << i;
        EXPECT_STREQ(g_hiNames[i], "  (Default)");
    }
}

TEST_F(HighScoreTable, AllFillerBelowTenIsComputedFromEntryNine) {
    // Entry 9 is 11 steps above zero: 550 / 11 = 50, so index 10 becomes 500.
    SetEntry(9, 550, "Eve");
    FillDefaultEntries();
    for (int i = 10; i < 20; ++i) {
        EXPECT_EQ(g_hiScores[i], static_cast<uint32_t>(20 - i) * 50u) << "index " << i;
    }
}

TEST_F(HighScoreTable, PlayerNamedDefaultIsFiller) {
    // The name alone marks an entry as filler, so its 40 is overwritten with 100.
    SetEntry(15, 40, "  (Default)");
    SetEntry(9, 220, "Real");
    FillDefaultEntries();
    EXPECT_EQ(g_hiScores[15], 5u * 20u);  // recomputed from entry 9: step 220 / 11
}

}  // namespace
