// Where the game's files live: the data directory (command line, build tree,
// installed tree), the player's XDG directories, and the one-time take-over
// of a high-score table an older version kept in the data directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/Paths.h"
#include "support/file_text.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test (nullopt: unset) and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tumbaroo-paths-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = fs::canonical(pattern);
        previous_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(previous_);
        ClearUserDataDir();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A build tree (build/tumbaroo beside build/data) and an installed tree
    // (prefix/games/tumbaroo, prefix/share/tumbaroo) in the temporary directory.
    DataDirLayout MakeTrees() {
        fs::create_directories(root_ / "build" / "data");
        fs::create_directories(root_ / "prefix" / "games");
        fs::create_directories(root_ / "prefix" / "share" / "tumbaroo");
        return {(root_ / "build").string(), (root_ / "build" / "data").string(),
                "../share/tumbaroo"};
    }

    fs::path root_;
    fs::path previous_;
};

TEST_F(PathsTest, DataDirectoryFromOptionBuildTreeOrInstalledTree) {
    const DataDirLayout layout = MakeTrees();
    fs::create_directories(root_ / "mine");
    fs::create_directory_symlink(root_ / "prefix" / "games", root_ / "linked-games");
    struct Case {
        std::string option;
        fs::path exeDir;
        DataDirSource source;
        fs::path expected;
    };
    const Case cases[] = {
        // The build tree's executable reads the build's data.
        {"", root_ / "build", DataDirSource::BuildTree, root_ / "build" / "data"},
        // The installed one its <prefix>/share/tumbaroo, wherever the prefix is.
        {"", root_ / "prefix" / "games", DataDirSource::Installed,
         root_ / "prefix" / "share" / "tumbaroo"},
        {"", root_ / "linked-games", DataDirSource::Installed,
         root_ / "prefix" / "share" / "tumbaroo"},
        // --data-dir wins over both; a relative one is made absolute.
        {(root_ / "mine").string(), root_ / "build", DataDirSource::CommandLine, root_ / "mine"},
        {(root_ / "mine").string(), root_ / "prefix" / "games", DataDirSource::CommandLine,
         root_ / "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " from " + c.exeDir.string());
        const DataDirChoice choice = ResolveDataDir(c.option, c.exeDir.string(), layout);
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.path, c.expected.string());
        EXPECT_EQ(choice.problem, "");
    }
    fs::current_path(root_);
    const DataDirChoice relative = ResolveDataDir("mine", (root_ / "build").string(), layout);
    EXPECT_EQ(relative.path, (root_ / "mine").string());
}

TEST_F(PathsTest, MissingDataDirectoryIsToldClearly) {
    const DataDirLayout layout = MakeTrees();
    // A --data-dir that does not exist is not silently replaced by another.
    DataDirChoice choice =
        ResolveDataDir((root_ / "nowhere").string(), (root_ / "build").string(), layout);
    EXPECT_EQ(choice.path, "");
    EXPECT_EQ(choice.source, DataDirSource::None);
    EXPECT_NE(choice.problem.find((root_ / "nowhere").string()), std::string::npos);
    EXPECT_NE(choice.problem.find("--data-dir"), std::string::npos);

    // An installed tree without its data, and a build whose data was not made.
    fs::remove_all(root_ / "prefix" / "share");
    choice = ResolveDataDir("", (root_ / "prefix" / "games").string(), layout);
    EXPECT_EQ(choice.path, "");
    EXPECT_NE(choice.problem.find("share/tumbaroo"), std::string::npos) << choice.problem;
    fs::remove_all(root_ / "build" / "data");
    choice = ResolveDataDir("", (root_ / "build").string(), layout);
    EXPECT_EQ(choice.path, "");
    EXPECT_NE(choice.problem.find((root_ / "build" / "data").string()), std::string::npos);

    choice = ResolveDataDir("", "", layout);
    EXPECT_EQ(choice.path, "");
    EXPECT_FALSE(choice.problem.empty());
}

TEST_F(PathsTest, UserDirectoriesFollowTheXdgVariables) {
    const std::string home = (root_ / "home").string();
    struct Case {
        UserDirKind kind;
        std::optional<std::string> value;  // of XDG_DATA_HOME / XDG_CONFIG_HOME
        std::string expected;
        bool problem;
    };
    const Case cases[] = {
        {UserDirKind::Data, "/srv/scores", "/srv/scores/tumbaroo", false},
        {UserDirKind::Data, std::nullopt, home + "/.local/share/tumbaroo", false},
        {UserDirKind::Data, "", home + "/.local/share/tumbaroo", false},
        {UserDirKind::Data, "relative/dir", home + "/.local/share/tumbaroo", true},
        {UserDirKind::Config, "/etc/player", "/etc/player/tumbaroo", false},
        {UserDirKind::Config, std::nullopt, home + "/.config/tumbaroo", false},
        {UserDirKind::Config, "cfg", home + "/.config/tumbaroo", true},
    };
    ScopedEnv homeVar("HOME", home);
    for (const Case& c : cases) {
        const char* name = c.kind == UserDirKind::Data ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME";
        SCOPED_TRACE(std::string(name) + "=" + c.value.value_or("(unset)"));
        ScopedEnv var(name, c.value);
        const UserDir dir = ResolveUserDir(c.kind);
        EXPECT_EQ(dir.path, c.expected);
        EXPECT_EQ(!dir.problem.empty(), c.problem) << dir.problem;
        if (c.problem) {
            EXPECT_NE(dir.problem.find(name), std::string::npos) << dir.problem;
        }
    }
}

TEST_F(PathsTest, UserDirectoryIsMadeForTheUserOnlyWhenMissing) {
    const fs::path dir = root_ / "a" / "b" / "tumbaroo";
    std::string problem;
    ASSERT_TRUE(MakeUserDir(dir.string(), &problem)) << problem;
    EXPECT_TRUE(fs::is_directory(dir));
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    // An existing one is fine as it is.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(MakeUserDir(dir.string(), &problem));
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST_F(PathsTest, UserDirectoryThatCannotBeMadeIsToldClearly) {
    WriteFile(root_ / "file", "not a directory\n");
    std::string problem;
    EXPECT_FALSE(MakeUserDir((root_ / "file" / "tumbaroo").string(), &problem));
    EXPECT_NE(problem.find((root_ / "file").string()), std::string::npos) << problem;
    EXPECT_NE(problem.find("Not a directory"), std::string::npos) << problem;

    problem.clear();
    EXPECT_FALSE(MakeUserDir("relative/tumbaroo", &problem));
    EXPECT_FALSE(problem.empty());
    if (geteuid() != 0) {  // permissions do not hold back root
        fs::create_directory(root_ / "locked");
        fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        problem.clear();
        EXPECT_FALSE(MakeUserDir((root_ / "locked" / "tumbaroo").string(), &problem));
        EXPECT_NE(problem.find("Permission denied"), std::string::npos) << problem;
        fs::permissions(root_ / "locked", fs::perms::owner_all);
    }
}

TEST_F(PathsTest, UserDataFileIsInTheUserDirectoryOnceItIsSet) {
    EXPECT_EQ(UserDataFile("hiscores.txt"), "hiscores.txt");  // not set: the working directory
    SetUserDataDir("/home/pip/.local/share/tumbaroo");
    EXPECT_EQ(UserDataFile("hiscores.txt"), "/home/pip/.local/share/tumbaroo/hiscores.txt");
    SetUserDataDir("");  // the player has none: no name that opens anything
    EXPECT_EQ(UserDataFile("hiscores.txt"), "");
    ClearUserDataDir();
    EXPECT_EQ(UserDataFile("hiscores.txt"), "hiscores.txt");
}

TEST_F(PathsTest, OldTableIsTakenOverOnce) {
    const fs::path oldTable = root_ / "data" / "hiscores.txt";
    const fs::path newTable = root_ / "xdg" / "tumbaroo" / "hiscores.txt";
    fs::create_directories(oldTable.parent_path());
    WriteFile(oldTable, "Version 6\nold table\n");
    std::string problem;
    EXPECT_EQ(TakeOverOldFile(oldTable, newTable, &problem), TakeOverResult::TakenOver);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(ReadFile(newTable), "Version 6\nold table\n");
    EXPECT_FALSE(fs::exists(oldTable));
    // Nothing but the table is left in the new place.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(newTable.parent_path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
    // The second start finds nothing to take: a table deleted by the player
    // stays deleted.
    EXPECT_EQ(TakeOverOldFile(oldTable, newTable, &problem), TakeOverResult::NothingToTake);
    fs::remove(newTable);
    EXPECT_EQ(TakeOverOldFile(oldTable, newTable, &problem), TakeOverResult::NothingToTake);
    EXPECT_FALSE(fs::exists(newTable));
}

TEST_F(PathsTest, TakeOverNeverReplacesATableInTheNewPlace) {
    const fs::path oldTable = root_ / "data" / "hiscores.txt";
    const fs::path newTable = root_ / "xdg" / "tumbaroo" / "hiscores.txt";
    fs::create_directories(oldTable.parent_path());
    fs::create_directories(newTable.parent_path());
    WriteFile(oldTable, "old\n");
    WriteFile(newTable, "newer\n");
    std::string problem;
    EXPECT_EQ(TakeOverOldFile(oldTable, newTable, &problem), TakeOverResult::NewerKept);
    EXPECT_EQ(ReadFile(newTable), "newer\n");
    EXPECT_EQ(ReadFile(oldTable), "old\n");  // left for the player to look at
    // Not even a dangling link in the new place is written through.
    fs::remove(newTable);
    fs::create_symlink(root_ / "elsewhere", newTable);
    EXPECT_EQ(TakeOverOldFile(oldTable, newTable, &problem), TakeOverResult::NewerKept);
    EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
}

TEST_F(PathsTest, TakeOverThatCannotWriteKeepsTheOldTable) {
    const fs::path oldTable = root_ / "data" / "hiscores.txt";
    fs::create_directories(oldTable.parent_path());
    WriteFile(oldTable, "old\n");
    WriteFile(root_ / "file", "x");
    std::string problem;
    EXPECT_EQ(TakeOverOldFile(oldTable, root_ / "file" / "tumbaroo" / "hiscores.txt", &problem),
              TakeOverResult::Failed);
    EXPECT_NE(problem.find("Not a directory"), std::string::npos) << problem;
    EXPECT_EQ(ReadFile(oldTable), "old\n");
    // A directory where the old table would be is not a table.
    fs::remove(oldTable);
    fs::create_directory(oldTable);
    EXPECT_EQ(TakeOverOldFile(oldTable, root_ / "new" / "hiscores.txt", &problem),
              TakeOverResult::NothingToTake);
}

TEST_F(PathsTest, StartUpEntersTheDataDirectoryAndTakesOverTheOldTable) {
    // The test program itself stands in for an installed game: its own
    // directory, with the data directory named relative to it.
    const fs::path exeDir = ExecutableDir();
    ASSERT_FALSE(exeDir.empty());
    fs::create_directories(root_ / "data");
    WriteFile(root_ / "data" / "hiscores.txt", "old table\n");
    const DataDirLayout layout{"", "", fs::relative(root_ / "data", exeDir).string()};
    ScopedEnv xdg("XDG_DATA_HOME", (root_ / "xdg").string());

    testing::internal::CaptureStderr();
    EXPECT_TRUE(EnterGameDirectories("", layout));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::current_path(), root_ / "data");
    EXPECT_EQ(UserDataDir(), (root_ / "xdg" / "tumbaroo").string());
    EXPECT_EQ(ReadFile(root_ / "xdg" / "tumbaroo" / "hiscores.txt"), "old table\n");
    EXPECT_NE(told.find("moved from " + (root_ / "data" / "hiscores.txt").string()),
              std::string::npos)
        << told;

    // A --data-dir that does not exist ends the start-up with a clear word.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(EnterGameDirectories((root_ / "none").string(), layout));
    EXPECT_NE(testing::internal::GetCapturedStderr().find((root_ / "none").string()),
              std::string::npos);
}

TEST_F(PathsTest, StartUpWithAnIgnoredXdgVariableGoesOn) {
    // No old table: nothing is written, so the real home stays untouched.
    fs::create_directories(root_ / "data");
    ScopedEnv xdg("XDG_DATA_HOME", "not/absolute");
    ScopedEnv home("HOME", std::nullopt);
    const DataDirLayout layout{"", "", ""};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(EnterGameDirectories((root_ / "data").string(), layout));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::current_path(), root_ / "data");
    EXPECT_NE(told.find("XDG_DATA_HOME (not/absolute) is not an absolute path"), std::string::npos)
        << told;
    // Without HOME the password database names the home directory; only if
    // it had none would there be no place for the table at all.
    const std::string fallback = "/.local/share/tumbaroo";
    if (!UserDataDir().empty()) {
        ASSERT_GT(UserDataDir().size(), fallback.size());
        EXPECT_EQ(UserDataDir().substr(UserDataDir().size() - fallback.size()), fallback);
    } else {
        EXPECT_NE(told.find("the high scores cannot be kept"), std::string::npos) << told;
    }
    EXPECT_FALSE(fs::exists(root_ / "data" / "hiscores.txt"));
}

}  // namespace
