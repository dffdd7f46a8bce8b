// The save path of the player's files: a save ended at any step leaves the old
// file or the new one and, once the game starts again, nothing else; what it
// makes is never writable by others, whatever the umask; and it follows only
// the player's own symbolic links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Files.h"
#include "app/RecordingFile.h"
#include "app/Settings.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

unsigned Mode(const fs::path& path) {
    struct stat st = {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

ReplaceStep g_killAt = ReplaceStep::Opened;
void KillAtStep(ReplaceStep step) {
    if (step == g_killAt) {
        raise(SIGKILL);
    }
}

// The umask of a test, given back at its end.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(umask(mask)) {}
    ~Umask() { umask(previous_); }

private:
    mode_t previous_;
};

}  // namespace

TEST(FileReplace, ASaveKilledAtEachStepLeavesNoFileOfOursOnceTheGameStartsAgain) {
    const ReplaceStep steps[] = {ReplaceStep::Opened, ReplaceStep::Written, ReplaceStep::Linked,
                                 ReplaceStep::Renamed};
    for (const ReplaceStep step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        TempDir dir("replace");
        const fs::path table = dir.path() / "hiscores.txt";
        std::ofstream(table, std::ios::binary) << "the old table\n";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_killAt = step;
            SetReplaceStepHook(KillAtStep);
            const std::string text = "the new table\n";
            ReplaceFileAtomically(table.c_str(), text.data(), text.size());
            _exit(0);  // a step that was never reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status);
        // Where the file system has unnamed files, a save killed before its
        // file is complete leaves nothing at all.
        const int probe = open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (probe >= 0) {
            close(probe);
            if (step == ReplaceStep::Opened || step == ReplaceStep::Written) {
                EXPECT_TRUE(killed);
                EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"hiscores.txt"});
            }
        }
        // The next start clears what a kill left.
        ClearStaleReplacements(table.c_str());
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"hiscores.txt"});
        const std::string now = ReadText(table);
        EXPECT_TRUE(now == "the old table\n" || now == "the new table\n") << now;
    }
}

TEST(FileReplace, ASaveInProgressIsNeverTakenForALeftover) {
    TempDir dir("replace");
    const fs::path table = dir.path() / "settings.ini";
    // Another start clears leftovers while this save has its temporary name.
    static fs::path s_table;
    s_table = table;
    SetReplaceStepHook([](ReplaceStep step) {
        if (step == ReplaceStep::Linked || step == ReplaceStep::Written) {
            ClearStaleReplacements(s_table.c_str());
        }
    });
    const std::string text = "[sound]\nmusic = true\n";
    EXPECT_EQ(ReplaceFileAtomically(table.c_str(), text.data(), text.size()), 0);
    SetReplaceStepHook(nullptr);
    EXPECT_EQ(ReadText(table), text);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"settings.ini"});
}

TEST(FileReplace, UnderUmaskZeroNothingMadeIsWritableByOthers) {
    const Umask open(0);
    TempDir dir("replace");
    // The settings' directories, made where they are missing: the player's only.
    const fs::path settings = dir.path() / "config" / "tumbaroo" / "settings.ini";
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(settings.string(), Settings{}, &error)) << error;
    EXPECT_EQ(Mode(dir.path() / "config"), 0700u);
    EXPECT_EQ(Mode(settings.parent_path()), 0700u);
    EXPECT_EQ(Mode(settings), 0644u);
    // A file of ours that others could write to (an older build's) is
    // replaced without that right.
    ASSERT_EQ(chmod(settings.c_str(), 0666), 0);
    ASSERT_TRUE(WriteSettingsFile(settings.string(), Settings{}, &error)) << error;
    EXPECT_EQ(Mode(settings), 0664u);
    // A recording.
    RecordingWriter writer;
    ASSERT_TRUE(writer.Open((dir.path() / "game.rec").string(), RecHeader{}, &error)) << error;
    writer.Close();
    EXPECT_EQ(Mode(dir.path() / "game.rec"), 0644u);
}

TEST(FileReplace, OnlyThePlayersOwnLinksAreFollowed) {
    TempDir dir("replace");
    const fs::path mine = dir.path() / "mine.txt";
    std::ofstream(mine, std::ios::binary) << "the player's file\n";
    const fs::path link = dir.path() / "settings.ini";
    fs::create_symlink(mine, link);
    // Another user's link in the player's place: only the superuser can make one.
    if (geteuid() != 0) {
        GTEST_SKIP() << "making a link of another user needs the superuser";
    }
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    const std::string text = "planted\n";
    EXPECT_EQ(ReplaceFileAtomically(link.c_str(), text.data(), text.size()), EPERM);
    EXPECT_EQ(ReadText(mine), "the player's file\n");
    EXPECT_TRUE(fs::is_symlink(link));
    // The player's own link is followed, as before.
    ASSERT_EQ(lchown(link.c_str(), geteuid(), getegid()), 0);
    EXPECT_EQ(ReplaceFileAtomically(link.c_str(), text.data(), text.size()), 0);
    EXPECT_EQ(ReadText(mine), text);
}

// A replay's own directory (its high-score table): one that a killed replay
// left is removed when the next one starts; one a running program holds stays.
TEST(FileReplace, TemporaryDirectoriesOfKilledProgramsAreClearedAtTheNextStart) {
    TempDir top("replace");
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string previous = tmpdir != nullptr ? tmpdir : "";
    setenv("TMPDIR", top.path().c_str(), 1);
    auto makeOld = [](const std::string& dir) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
        utimensat(AT_FDCWD, dir.c_str(), times, 0);
    };
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string dir = MakeHeldTemporaryDir("tumbaroo-replay-");
        std::ofstream(dir + "/hiscores.txt") << "a table\n";
        (void)!write(fds[1], dir.c_str(), dir.size());
        raise(SIGKILL);
    }
    close(fds[1]);
    char buffer[512] = {};
    const ssize_t n = read(fds[0], buffer, sizeof(buffer) - 1);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(n, 0);
    const std::string left(buffer, size_t(n));
    ASSERT_TRUE(fs::is_directory(left));
    makeOld(left);
    const std::string held = MakeHeldTemporaryDir("tumbaroo-replay-");  // this program's
    makeOld(held);
    const std::string next = MakeHeldTemporaryDir("tumbaroo-replay-");
    setenv("TMPDIR", previous.c_str(), 1);
    if (previous.empty()) {
        unsetenv("TMPDIR");
    }
    EXPECT_FALSE(fs::exists(left)) << "the killed replay's directory is still there";
    EXPECT_TRUE(fs::is_directory(held));
    EXPECT_TRUE(fs::is_directory(next));
    EXPECT_EQ(Mode(next), 0700u);
}
