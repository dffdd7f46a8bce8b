// The high-score file "hiscores.txt": saving, loading, damaged files and a
// save that cannot complete. Every test runs in a temporary directory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "double/WindowDouble.h"
#include "game/GameState.h"
#include "highscores/HighScores.h"
#include "support/as_player.h"
#include "support/file_text.h"
#include "support/game_globals.h"
#include "support/shown_reports.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class HighScoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        workDir_.emplace("hiscores");
        ASSERT_FALSE(workDir_->path().empty());
        dir_ = workDir_->path();
        // Open to the unprivileged player of the permission tests.
        fs::permissions(dir_, fs::perms::all);
        win_ = &InstallWindowDouble();
        ResetGameGlobals();
        LoadHighScores();    // nothing here yet: whatever an earlier load saw is forgotten
        g_showHelp = false;  // that load asked for the first run's help
        std::memset(g_hiScores, 0, sizeof g_hiScores);
        std::memset(g_hiNames, 0, sizeof g_hiNames);
    }
    void TearDown() override {
        workDir_.reset();
        ResetGameGlobals();
    }

    static void SetEntry(int index, uint32_t score, const std::string& name) {
        g_hiScores[index] = score;
        std::snprintf(g_hiNames[index], kHiNameSize, "%s", name.c_str());
    }

    // Saves the table, empties it, loads it again.
    static void SaveAndReload() {
        SaveHighScores();
        std::memset(g_hiScores, 0xAB, sizeof g_hiScores);
        std::memset(g_hiNames, 'z', sizeof g_hiNames);
        LoadHighScores();
    }

    void ExpectDefaultTable() const {
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(g_hiScores[i], 1000u - 100u * static_cast<uint32_t>(i));
        }
        EXPECT_EQ(g_hiScores[10], 90u);
        EXPECT_EQ(g_hiScores[19], 9u);
        for (int i = 0; i < 20; ++i) {
            EXPECT_STREQ(g_hiNames[i], "  (Default)");
        }
    }

    // The names in the test's directory, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static unsigned Mode(const fs::path& path) {
        struct stat st = {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }

    // The one report shown so far: its label and the name of its error code.
    void ExpectOneReport(const std::string& label, const std::string& error) const {
        const std::vector<ShownReport> reports = ShownReports(*win_);
        ASSERT_EQ(reports.size(), 1u) << label;
        EXPECT_EQ(reports[0].label, label);
        EXPECT_EQ(reports[0].error, error);
    }

    // A table of ten real entries, as a player's file holds it.
    static std::string PlayersTable() {
        SetDefaultHighScores();
        for (int i = 0; i < 10; ++i) {
            SetEntry(i, 5000u - 100u * static_cast<uint32_t>(i), "Player " + std::to_string(i));
        }
        SaveHighScores();
        return ReadFile("hiscores.txt");
    }

    std::optional<ScopedWorkingDir> workDir_;
    fs::path dir_;
    WindowDouble* win_ = nullptr;
};

TEST_F(HighScoreFile, SavedTableKeepsTenEntriesAndRebuildsTheFiller) {
    SetDefaultHighScores();
    const uint32_t scores[11] = {98765, 50000, 25010, 12345, 9000, 5000,
                                 4000,  3000,  2000,  770,   600};
    const char* names[11] = {"Alice", "Bob",         " lead blank", "trail blank ",
                             "Zoë",   "~!@#$%^&*()", "a",           "  (Default)",
                             "",      "Ninth",       "Tenth"};
    for (int i = 0; i < 11; ++i) {
        SetEntry(i, scores[i], names[i]);
    }
    SaveAndReload();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(g_hiScores[i], scores[i]) << "index " << i;
        EXPECT_STREQ(g_hiNames[i], names[i]) << "index " << i;
    }
    // Entries 11-20 are filler computed from entry 10 (index 9): 770 / 11 = 70.
    for (int i = 10; i < 20; ++i) {
        EXPECT_EQ(g_hiScores[i], static_cast<uint32_t>(20 - i) * 70u) << "index " << i;
        EXPECT_STREQ(g_hiNames[i], "  (Default)");
    }
    EXPECT_FALSE(g_showHelp);
    EXPECT_TRUE(win_->messageBoxes.empty());
}

TEST_F(HighScoreFile, FileHasTheVersionLineAndElevenDisguisedEntries) {
    SetDefaultHighScores();
    SetEntry(0, 4242, "Plain Name");
    SaveHighScores();
    const std::string content = ReadFile("hiscores.txt");
    std::vector<std::string> lines;
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], "Version 6");
    EXPECT_EQ(lines[1].size(), std::strlen("Plain Name"));
    EXPECT_NE(lines[1], "Plain Name");
    EXPECT_NE(lines[2], "4242");
    EXPECT_EQ(content.back(), '\n');
    EXPECT_EQ(Entries(), std::vector<std::string>{"hiscores.txt"});  // no temporary file left
}

// Every byte a name can hold (printable ASCII and UTF-8), at every stored
// index, comes back unchanged, and no disguised byte breaks the file's lines.
TEST_F(HighScoreFile, EveryNameByteRoundTripsAtEveryIndex) {
    std::vector<unsigned char> bytes;
    for (int b = 0x20; b <= 0x7E; ++b) {
        bytes.push_back(static_cast<unsigned char>(b));
    }
    for (int b = 0x80; b <= 0xF4; ++b) {
        bytes.push_back(static_cast<unsigned char>(b));
    }
    for (std::size_t offset = 0; offset < bytes.size(); offset += 29) {
        SetDefaultHighScores();
        std::string expected[10];
        for (int k = 0; k < 10; ++k) {
            std::string name;
            for (std::size_t i = 0; i < 29; ++i) {
                name.push_back(static_cast<char>(bytes[(offset + i + k) % bytes.size()]));
            }
            expected[k] = name;
            SetEntry(k, 10000u - static_cast<uint32_t>(k), name);
        }
        // Index 10 is written too: give it the same treatment.
        SetEntry(10, 1, std::string(29, static_cast<char>(bytes[offset])));
        SaveAndReload();
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(std::string(g_hiNames[k]), expected[k])
                << "index " << k << " offset " << offset;
            EXPECT_EQ(g_hiScores[k], 10000u - static_cast<uint32_t>(k));
        }
        const std::string content = ReadFile("hiscores.txt");
        EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 23);
    }
}

TEST_F(HighScoreFile, LargeScoresRoundTripWithLongNames) {
    const std::string longName(30, 'W');
    const uint32_t scores[] = {
        104000000u, 99999999u, 2147483647u / 41u, 12345678u, 1000000u, 65536u, 40000u, 25000u,
        1u,         0u};
    SetDefaultHighScores();
    for (int k = 0; k < 10; ++k) {
        SetEntry(k, scores[k], longName);
    }
    SaveAndReload();
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(g_hiScores[k], scores[k]) << "index " << k;
        EXPECT_EQ(std::string(g_hiNames[k]), longName);
    }
}

TEST_F(HighScoreFile, MissingFileGivesDefaultsAndTheHelpBox) {
    LoadHighScores();
    ExpectDefaultTable();
    EXPECT_TRUE(g_showHelp);
    EXPECT_TRUE(win_->messageBoxes.empty());
}

TEST_F(HighScoreFile, UnrecognisedFirstLineGivesDefaultsAndTheHelpBox) {
    const std::string firstLines[] = {"Version 5\n",
                                      "Versio 6\n",
                                      "Versions 6\n",
                                      "version 6\n",
                                      "Version\n",
                                      "Version x\n",
                                      std::string(100000, 'V') + " 6\n",
                                      "",
                                      "\n"};
    for (const std::string& first : firstLines) {
        WriteFile("hiscores.txt", first + "abc\n123\n");
        g_showHelp = false;
        std::memset(g_hiScores, 0, sizeof g_hiScores);
        LoadHighScores();
        ExpectDefaultTable();
        EXPECT_TRUE(g_showHelp) << first.substr(0, 20);
    }
    // A later version is still read.
    WriteFile("hiscores.txt", "Version 7\n");
    g_showHelp = false;
    LoadHighScores();
    EXPECT_FALSE(g_showHelp);
}

TEST_F(HighScoreFile, ShortFileKeepsWhatWasReadAndFillsTheRest) {
    SetDefaultHighScores();
    SetEntry(0, 5000, "First");
    SetEntry(1, 3000, "Second");
    SetEntry(2, 2100, "Third");
    SaveHighScores();
    // Keep the version line and three entries; the third score has lost its line break.
    std::string content = ReadFile("hiscores.txt");
    std::size_t cut = 0;
    for (int lines = 0; lines < 7; ++lines) {
        cut = content.find('\n', cut) + 1;
    }
    WriteFile("hiscores.txt", content.substr(0, cut - 1));
    LoadHighScores();
    EXPECT_STREQ(g_hiNames[0], "First");
    EXPECT_STREQ(g_hiNames[2], "Third");
    EXPECT_EQ(g_hiScores[2], 2100u);
    // Below the last entry read, the table falls in equal steps: 2100 / 18.
    for (int i = 3; i < 20; ++i) {
        EXPECT_EQ(g_hiScores[i], static_cast<uint32_t>(20 - i) * (2100u / 18u)) << "index " << i;
        EXPECT_STREQ(g_hiNames[i], "  (Default)");
    }
    EXPECT_FALSE(g_showHelp);
}

TEST_F(HighScoreFile, VersionLineOnlyGivesTheDefaultTable) {
    WriteFile("hiscores.txt", "Version 6\n");
    LoadHighScores();
    ExpectDefaultTable();
}

TEST_F(HighScoreFile, ScoreLineThatIsNotANumberReadsAsZero) {
    SetDefaultHighScores();
    SaveHighScores();
    std::string content = ReadFile("hiscores.txt");
    // Replace the first score line (line 3) with text.
    std::size_t start = content.find('\n', content.find('\n') + 1) + 1;
    std::size_t end = content.find('\n', start);
    content.replace(start, end - start, "not a number");
    WriteFile("hiscores.txt", content);
    LoadHighScores();
    EXPECT_EQ(g_hiScores[0], 0u);
    EXPECT_STREQ(g_hiNames[0], "  (Default)");
    EXPECT_EQ(g_hiScores[1], 900u);
}

TEST_F(HighScoreFile, OverlongNameLineKeepsThirtyCharacters) {
    std::string content = "Version 6\n" + std::string(500000, 'Q') + "\n100\n";
    WriteFile("hiscores.txt", content);
    LoadHighScores();
    EXPECT_EQ(std::strlen(g_hiNames[0]), 30u);
    EXPECT_EQ(g_hiNames[0][0], static_cast<char>('Q' - 1));
}

TEST_F(HighScoreFile, GarbageFilesNeverBreakTheTable) {
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        std::string content = "Version 6\n";
        const int length = static_cast<int>(random() % 4000);
        for (int i = 0; i < length; ++i) {
            // Many line breaks and digits, so that entries do get parsed.
            const uint32_t r = random() % 10;
            content.push_back(r < 2   ? '\n'
                              : r < 5 ? static_cast<char>('0' + random() % 10)
                                      : static_cast<char>(random() % 256));
        }
        WriteFile("hiscores.txt", content);
        LoadHighScores();
        for (int i = 0; i < kHiScoreSlots; ++i) {
            EXPECT_LE(strnlen(g_hiNames[i], kHiNameSize), 30u);
        }
        for (int i = 10; i < 20; ++i) {
            EXPECT_STREQ(g_hiNames[i], "  (Default)");
        }
    }
}

TEST_F(HighScoreFile, WindowsLineBreaksAreAccepted) {
    SetDefaultHighScores();
    SetEntry(0, 1234, "Crlf");
    SaveHighScores();
    std::string content = ReadFile("hiscores.txt");
    std::string crlf;
    for (char c : content) {
        if (c == '\n') {
            crlf += "\r\n";
        } else {
            crlf.push_back(c);
        }
    }
    WriteFile("hiscores.txt", crlf);
    LoadHighScores();
    EXPECT_STREQ(g_hiNames[0], "Crlf");
    EXPECT_EQ(g_hiScores[0], 1234u);
}

TEST_F(HighScoreFile, FileThatCannotBeOpenedIsReportedAndLeavesTheTable) {
    fs::create_symlink("hiscores.txt", "hiscores.txt");  // a loop: ELOOP, not ENOENT
    LoadHighScores();
    ASSERT_EQ(win_->messageBoxes.size(), 1u);
    const std::string& text = win_->messageBoxes[0].text;
    EXPECT_NE(text.find("Extra Info: fopen(hiscores.txt) for loading"), std::string::npos);
    EXPECT_NE(text.find("  Filename: TumbarooMain\n"), std::string::npos);
    EXPECT_NE(text.find("  Error: ERROR_CANT_RESOLVE_FILENAME\n"), std::string::npos);
    EXPECT_EQ(g_hiScores[0], 0u);
    EXPECT_STREQ(g_hiNames[0], "");
    EXPECT_FALSE(g_showHelp);
}

// A directory of the table's name opens, but cannot be read: it is reported at
// load with the system's own reason, and the save leaves it alone.
TEST_F(HighScoreFile, DirectoryOfTheNameIsReportedAtLoadAndKept) {
    fs::create_directories("hiscores.txt/keep");
    LoadHighScores();
    ExpectOneReport("fopen(hiscores.txt) for loading", "EISDIR");
    EXPECT_NE(win_->messageBoxes[0].text.find("  Error Desc: Is a directory\n"), std::string::npos);
    EXPECT_EQ(g_hiScores[0], 0u);
    EXPECT_FALSE(g_showHelp);

    win_->messageBoxes.clear();
    SaveHighScores();
    ExpectOneReport("fopen(hiscores.txt) for saving", "EISDIR");
    EXPECT_TRUE(fs::is_directory("hiscores.txt/keep"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"hiscores.txt"});
}

// What is not a regular file in the table's place (a FIFO that would hold
// the start-up up for ever, a device that never ends a line) is reported at
// load as any file that cannot be read, at once, and the save leaves it alone.
TEST_F(HighScoreFile, AFifoOrADeviceInPlaceOfTheTableIsReportedAndKept) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
        win_->messageBoxes.clear();
        if (fifo) {
            ASSERT_EQ(mkfifo("hiscores.txt", 0600), 0);
        } else {
            fs::create_symlink("/dev/zero", "hiscores.txt");
        }
        LoadHighScores();
        ExpectOneReport("fopen(hiscores.txt) for loading", "EOPNOTSUPP");
        EXPECT_EQ(g_hiScores[0], 0u);
        EXPECT_FALSE(g_showHelp);

        win_->messageBoxes.clear();
        SaveHighScores();
        ExpectOneReport("fopen(hiscores.txt) for saving", "EOPNOTSUPP");
        EXPECT_EQ(fs::symlink_status("hiscores.txt").type(),
                  fifo ? fs::file_type::fifo : fs::file_type::symlink);
        fs::remove("hiscores.txt");
    }
}

// A table the game could not read is never replaced: the table in memory
// does not hold its entries.
TEST_F(HighScoreFile, UnreadableTableIsReportedAndNeverReplaced) {
    const std::string table = PlayersTable();
    ASSERT_EQ(chmod("hiscores.txt", 0), 0);
    std::memset(g_hiScores, 0, sizeof g_hiScores);  // as at start-up
    std::memset(g_hiNames, 0, sizeof g_hiNames);
    {
        AsPlayer player;
        if (!player.Limited()) {
            GTEST_SKIP() << "cannot take the rights of an ordinary user";
        }
        LoadHighScores();
        ExpectOneReport("fopen(hiscores.txt) for loading", "ERROR_ACCESS_DENIED");
        EXPECT_NE(win_->messageBoxes[0].text.find("  Error Desc: Access is denied.\n"),
                  std::string::npos);
        EXPECT_EQ(g_hiScores[0], 0u);
        win_->messageBoxes.clear();
        SaveHighScores();
        ExpectOneReport("fopen(hiscores.txt) for saving", "ERROR_ACCESS_DENIED");
    }
    EXPECT_EQ(ReadFile("hiscores.txt"), table);
    EXPECT_EQ(Mode("hiscores.txt"), 0u);

    // Readable again later in the run: still not replaced by the empty table.
    ASSERT_EQ(chmod("hiscores.txt", 0644), 0);
    win_->messageBoxes.clear();
    SaveHighScores();
    ExpectOneReport("fopen(hiscores.txt) for saving", "ERROR_ACCESS_DENIED");
    EXPECT_EQ(ReadFile("hiscores.txt"), table);
    // Once the player has moved it away, the next game's table is saved.
    fs::rename("hiscores.txt", "kept.txt");
    win_->messageBoxes.clear();
    SaveHighScores();
    EXPECT_TRUE(win_->messageBoxes.empty());
    EXPECT_TRUE(fs::exists("hiscores.txt"));
}

// A write-protected table stays as it is, protected, as opening it for
// writing would have failed.
TEST_F(HighScoreFile, WriteProtectedTableIsReportedAndKept) {
    const std::string table = PlayersTable();
    ASSERT_EQ(chmod("hiscores.txt", 0444), 0);
    AsPlayer player;
    if (!player.Limited()) {
        GTEST_SKIP() << "cannot take the rights of an ordinary user";
    }
    LoadHighScores();
    EXPECT_EQ(g_hiScores[0], 5000u);
    SetEntry(0, 9999, "New");
    SaveHighScores();
    ExpectOneReport("fopen(hiscores.txt) for saving", "ERROR_ACCESS_DENIED");
    EXPECT_EQ(ReadFile("hiscores.txt"), table);
    EXPECT_EQ(Mode("hiscores.txt"), 0444u);
    EXPECT_EQ(g_hiScores[0], 9999u);  // the table in memory is unchanged
}

// The new file keeps the old one's permissions; a first one is made as fopen
// makes files.
TEST_F(HighScoreFile, SaveKeepsThePermissionsOfTheFile) {
    SetDefaultHighScores();
    const mode_t mask = umask(022);
    SaveHighScores();
    EXPECT_EQ(Mode("hiscores.txt"), 0644u);
    ASSERT_EQ(chmod("hiscores.txt", 0640), 0);
    SaveHighScores();
    EXPECT_EQ(Mode("hiscores.txt"), 0640u);
    umask(mask);
    EXPECT_TRUE(win_->messageBoxes.empty());
}

// A link is saved through: its target gets the new table, the link stays a
// link; a link to a file that does not exist yet makes that file.
TEST_F(HighScoreFile, SaveGoesThroughASymbolicLinkToItsTarget) {
    fs::create_directory("elsewhere");
    WriteFile("elsewhere/table.txt", "old table\n");
    fs::create_symlink("elsewhere/table.txt", "hiscores.txt");
    SetDefaultHighScores();
    SetEntry(0, 7777, "Linked");
    SaveHighScores();
    EXPECT_TRUE(win_->messageBoxes.empty());
    EXPECT_TRUE(fs::is_symlink("hiscores.txt"));
    EXPECT_EQ(ReadFile("elsewhere/table.txt").rfind("Version 6\n", 0), 0u);
    std::vector<std::string> inElsewhere;
    for (const fs::directory_entry& e : fs::directory_iterator("elsewhere")) {
        inElsewhere.push_back(e.path().filename().string());
    }
    EXPECT_EQ(inElsewhere, std::vector<std::string>{"table.txt"});
    std::memset(g_hiScores, 0, sizeof g_hiScores);
    LoadHighScores();
    EXPECT_EQ(g_hiScores[0], 7777u);

    fs::remove("hiscores.txt");
    fs::create_symlink("elsewhere/later.txt", "hiscores.txt");
    SaveHighScores();
    EXPECT_TRUE(fs::is_symlink("hiscores.txt"));
    EXPECT_EQ(ReadFile("elsewhere/later.txt"), ReadFile("elsewhere/table.txt"));
}

// The temporary file has a name of its own: no file or directory in the way
// blocks the save, and none is touched.
TEST_F(HighScoreFile, TemporaryFileNeverCollides) {
    WriteFile("hiscores.txt", "old table\n");
    fs::create_directory("hiscores.txt.new");
    WriteFile("hiscores.txt.tmp", "someone's file\n");
    SetDefaultHighScores();
    SaveHighScores();
    EXPECT_TRUE(win_->messageBoxes.empty());
    EXPECT_EQ(ReadFile("hiscores.txt").rfind("Version 6\n", 0), 0u);
    EXPECT_EQ(ReadFile("hiscores.txt.tmp"), "someone's file\n");
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"hiscores.txt", "hiscores.txt.new", "hiscores.txt.tmp"}));
}

TEST_F(HighScoreFile, SaveThatCannotStartIsReportedAndKeepsTheOldFile) {
    WriteFile("hiscores.txt", "old table\n");
    SetDefaultHighScores();
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(chmod("hiscores.txt", 0666), 0);
    {
        // The file may be written, but no new file can be made beside it.
        AsPlayer player;
        if (!player.Limited()) {
            GTEST_SKIP() << "cannot take the rights of an ordinary user";
        }
        SaveHighScores();
    }
    fs::permissions(dir_, fs::perms::all);
    ExpectOneReport("fopen(hiscores.txt) for saving", "ERROR_ACCESS_DENIED");
    EXPECT_EQ(ReadFile("hiscores.txt"), "old table\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"hiscores.txt"});
    EXPECT_EQ(g_hiScores[0], 1000u);
}

// A disk that fills up while the new table is written (here the file size
// limit) leaves the old table whole and no temporary file behind.
TEST_F(HighScoreFile, SaveThatRunsOutOfSpaceKeepsTheOldTable) {
    const std::string table = PlayersTable();
    SetEntry(0, 9999, "New");
    struct rlimit previous = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SaveHighScores();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    std::signal(SIGXFSZ, handler);
    ExpectOneReport("fopen(hiscores.txt) for saving", "ERROR_FILE_TOO_LARGE");
    EXPECT_EQ(ReadFile("hiscores.txt"), table);
    EXPECT_EQ(Entries(), std::vector<std::string>{"hiscores.txt"});
}

TEST_F(HighScoreFile, SaveThatCannotReplaceIsReportedAndLeavesNoTempFile) {
    fs::create_directories("hiscores.txt/keep");  // a directory is never replaced
    SetDefaultHighScores();
    win_->ScriptMessageBox(IDCANCEL);
    SaveHighScores();
    ASSERT_EQ(win_->messageBoxes.size(), 1u);
    EXPECT_NE(win_->messageBoxes[0].text.find("fopen(hiscores.txt) for saving"), std::string::npos);
    EXPECT_TRUE(fs::is_directory("hiscores.txt"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"hiscores.txt"});
    EXPECT_TRUE(g_quit);
}

TEST_F(HighScoreFile, SaveReplacesAnEarlierFile) {
    WriteFile("hiscores.txt", std::string(10000, 'x'));
    SetDefaultHighScores();
    SetEntry(0, 7777, "New");
    SaveHighScores();
    EXPECT_EQ(ReadFile("hiscores.txt").rfind("Version 6\n", 0), 0u);
    std::memset(g_hiScores, 0, sizeof g_hiScores);
    LoadHighScores();
    EXPECT_EQ(g_hiScores[0], 7777u);
}

}  // namespace
