// Where the high-score table is kept: in the player's data directory once the
// program has set it, made when the table is first written; a directory that
// is missing, cannot be made or does not exist at all gives what a file that
// cannot be opened gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Paths.h"
#include "double/WindowDouble.h"
#include "game/GameState.h"
#include "highscores/HighScores.h"
#include "support/as_player.h"
#include "support/shown_reports.h"

namespace fs = std::filesystem;

namespace {

class HighScorePlace : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "tumbaroo-place-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "work");
        fs::current_path(root_ / "work");  // where the data files would be
        win_ = &InstallWindowDouble();
        g_quit = false;
        g_showHelp = false;
        std::memset(g_hiScores, 0, sizeof g_hiScores);
        std::memset(g_hiNames, 0, sizeof g_hiNames);
    }
    void TearDown() override {
        fs::current_path(previous_);
        ClearUserDataDir();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        g_quit = false;
        g_showHelp = false;
    }

    bool WorkingDirectoryIsEmpty() const { return fs::is_empty(root_ / "work"); }

    fs::path root_;
    fs::path previous_;
    WindowDouble* win_ = nullptr;
};

TEST_F(HighScorePlace, TableIsMadeInTheUserDirectoryAndReadBackFromIt) {
    const fs::path dir = root_ / "xdg" / "tumbaroo";
    SetUserDataDir(dir.string());

    LoadHighScores();  // nothing there yet: a first run
    EXPECT_TRUE(g_showHelp);
    EXPECT_EQ(g_hiScores[0], 1000u);
    EXPECT_FALSE(fs::exists(dir)) << "reading must not make the directory";

    InsertScore(4321, "Pip");
    FillDefaultEntries();
    SaveHighScores();
    EXPECT_TRUE(win_->messageBoxes.empty());
    ASSERT_TRUE(fs::is_regular_file(dir / "hiscores.txt"));
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(WorkingDirectoryIsEmpty());
    // Nothing but the table is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    std::memset(g_hiScores, 0, sizeof g_hiScores);
    std::memset(g_hiNames, 0, sizeof g_hiNames);
    g_showHelp = false;
    LoadHighScores();
    EXPECT_FALSE(g_showHelp);
    EXPECT_EQ(g_hiScores[0], 4321u);
    EXPECT_STREQ(g_hiNames[0], "Pip");
}

TEST_F(HighScorePlace, DirectoryThatCannotBeMadeIsReportedAndTheGameGoesOn) {
    {
        std::ofstream file(root_ / "file");
        file << "in the way\n";
    }
    SetUserDataDir((root_ / "file" / "tumbaroo").string());
    LoadHighScores();  // ENOTDIR on reading: reported, the table stays empty
    ASSERT_EQ(ShownLabels(*win_).size(), 1u);
    EXPECT_EQ(ShownLabels(*win_)[0], "fopen(hiscores.txt) for loading");
    EXPECT_FALSE(g_showHelp);

    SetDefaultHighScores();
    testing::internal::CaptureStderr();
    SaveHighScores();
    const std::string told = testing::internal::GetCapturedStderr();
    const std::vector<ShownReport> reports = ShownReports(*win_);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].label, "fopen(hiscores.txt) for saving");
    EXPECT_EQ(reports[1].file, "TumbarooMain");
    EXPECT_NE(reports[1].error, "");
    // Standard error says which directory and why.
    EXPECT_NE(told.find((root_ / "file").string()), std::string::npos) << told;
    EXPECT_NE(told.find("Not a directory"), std::string::npos) << told;
    EXPECT_EQ(g_hiScores[0], 1000u);  // the table in memory is kept
    EXPECT_TRUE(WorkingDirectoryIsEmpty());
}

// The box names the reason the directory could not be made, as standard
// error does, not the missing file that follows from it.
TEST_F(HighScorePlace, DirectoryThePlayerMayNotMakeIsReportedAsAccessDenied) {
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(root_ / "locked");
    fs::permissions(root_ / "locked",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    SetUserDataDir((root_ / "locked" / "tumbaroo").string());
    SetDefaultHighScores();
    std::string told;
    {
        AsPlayer player;
        if (!player.Limited() && geteuid() == 0) {
            GTEST_SKIP() << "cannot take the rights of an ordinary user";
        }
        testing::internal::CaptureStderr();
        SaveHighScores();
        told = testing::internal::GetCapturedStderr();
    }
    const std::vector<ShownReport> reports = ShownReports(*win_);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].label, "fopen(hiscores.txt) for saving");
    EXPECT_EQ(reports[0].error, "ERROR_ACCESS_DENIED");
    EXPECT_NE(told.find("Permission denied"), std::string::npos) << told;
    EXPECT_FALSE(fs::exists(root_ / "locked" / "tumbaroo"));
}

TEST_F(HighScorePlace, NoUserDirectoryAtAllIsAFileThatCannotBeOpened) {
    SetUserDataDir("");
    LoadHighScores();  // as a missing file: the default table and the help box
    EXPECT_TRUE(win_->messageBoxes.empty());
    EXPECT_TRUE(g_showHelp);
    EXPECT_EQ(g_hiScores[0], 1000u);

    testing::internal::CaptureStderr();
    SaveHighScores();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ShownLabels(*win_), std::vector<std::string>{"fopen(hiscores.txt) for saving"});
    EXPECT_NE(told.find("the high scores cannot be kept"), std::string::npos) << told;
    EXPECT_TRUE(WorkingDirectoryIsEmpty());
}

}  // namespace
