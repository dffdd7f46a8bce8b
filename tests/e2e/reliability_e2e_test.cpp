// The real program where nothing may hang: started with no display it can
// open, and replays in a real window that are cut short or ended by SIGTERM.
#include <gtest/gtest.h>

#include <iterator>

#include "e2e_harness.h"

namespace e2e {
namespace {

// Starts the built game as a child process and judges it by its exit code, its output and what it
// leaves in its temporary directory. The first fixture takes the binary, the data and the
// recordings from three environment variables and gives each test a new directory, into which
// BaseEnv points the game. The windowed fixture adds a virtual display, and its Env ties the game
// to it. Each wait for a replay's end has a limit, so a hang becomes a failed test.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReliabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* binary = std::getenv("TUMBAROO_BINARY");
        const char* data = std::getenv("TUMBAROO_DATA_DIR");
        const char* source = std::getenv("TUMBAROO_SOURCE_DIR");
        // Checked before the assignments below, because a path cannot be built from a null
        // pointer.
        ASSERT_TRUE(binary != nullptr && data != nullptr && source != nullptr);
        binary_ = binary;
        data_ = data;
        golden_ = fs::path(source) / "tests" / "replay" / "golden";
        std::string pattern = (fs::temp_directory_path() / "tumbaroo-rel-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a writable string, and pattern holds
        // the real name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // The game's environment: the player's directories and the temporary
    // directory inside the test's own.
    std::map<std::string, std::string> BaseEnv() const {
        // TMPDIR is only named here; the windowed fixture creates it. Leak detection is off
        // because a leak report would change the exit code that the tests compare.
        return {{"XDG_DATA_HOME", (dir_ / "data").string()},
                {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                {"TMPDIR", (dir_ / "tmp").string()},
                {"SDL_AUDIODRIVER", "dummy"},
                {"ASAN_OPTIONS", "detect_leaks=0"}};
    }

    bool WindowShown(const std::string& display) {
        // xdotool takes the name as a regular expression: the anchors demand the whole title, and
        // the escaped dot matches only a dot.
        const CommandResult r = RunCommand({"xdotool", "search", "--name", "^Tumbaroo v1\\.0$"},
                                           MakeEnvironment({{"DISPLAY", display}}), dir_);
        return r.exitCode == 0 && !r.output.empty();
    }

    fs::path binary_, data_, golden_, dir_;
};

TEST_F(ReliabilityTest, WithoutADisplayTheGameSaysSoAndExitsOne) {
    // No DISPLAY at all, and one that names a display with no server.
    for (const char* display : {"", ":97"}) {
        SCOPED_TRACE(std::string("DISPLAY=") + display);
        std::map<std::string, std::string> env = BaseEnv();
        env["DISPLAY"] = display;
        env["WAYLAND_DISPLAY"] = "";
        std::vector<std::string> environment = MakeEnvironment(env);
        // "DISPLAY=" is compared whole, so the empty case loses the variable while "DISPLAY=:97"
        // stays. SDL_VIDEODRIVER goes by its prefix, whatever its value, since a driver named
        // there could let SDL start without a display.
        std::erase_if(environment, [](const std::string& e) {
            return e.rfind("SDL_VIDEODRIVER=", 0) == 0 || e == "DISPLAY=" ||
                   e == "WAYLAND_DISPLAY=";
        });
        const CommandResult r =
            RunCommand({binary_.string(), "--data-dir", data_.string()}, environment, dir_, 20000);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        // Exit code 1 alone could come from another failure; the message shows that it was the
        // display.
        EXPECT_NE(r.output.find("tumbaroo: no display could be opened"), std::string::npos)
            << r.output;
    }
}

class WindowedReplayTest : public ReliabilityTest {
protected:
    void SetUp() override {
        // Comes first because the display is started with dir_, which the base fixture makes.
        ReliabilityTest::SetUp();
        std::string error;
        ASSERT_TRUE(display_.Start(dir_, &error)) << error;
        // The directory must exist even if the game never writes to it: is_empty throws on a
        // missing path.
        fs::create_directories(dir_ / "tmp");
    }
    void TearDown() override {
        display_.Stop();
        ReliabilityTest::TearDown();
    }
    std::vector<std::string> Env() const {
        std::map<std::string, std::string> env = BaseEnv();
        env["DISPLAY"] = display_.display();
        env["SDL_VIDEODRIVER"] = "x11";
        return MakeEnvironment(env);
    }
    // No replay leaves its table's directory in the temporary directory.
    bool TemporaryDirectoryEmpty() const { return fs::is_empty(dir_ / "tmp"); }

    VirtualDisplay display_;
};

TEST_F(WindowedReplayTest, ACutRecordingEndsEarlyWhereverItIsCut) {
    const std::string game = ReadText(golden_ / "short.rec");
    // The header: 10 bytes, then the block of its fields (its length first).
    size_t header = 20;
    for (int i = 0; i < 4; ++i) {
        // The length is four bytes, lowest first: 2C 01 00 00 adds 44 + 256 = 300, so header
        // becomes 320. The cast to uint8_t keeps a byte of 128 or more from counting as negative
        // where char is signed.
        header += size_t{static_cast<uint8_t>(game[10 + i])} << (8 * i);
    }
    // Cut in the logo's wait, the splash's, the menu, a second into it.
    for (const size_t more : {1, 10, 22, 30, 380}) {
        // Each cut lies past the header; with a header of 320 bytes the lengths run from 321 to
        // 700. The recording must be longer than the last of them, as substr would otherwise
        // return it whole.
        const size_t length = header + more;
        SCOPED_TRACE("the first " + std::to_string(length) + " bytes");
        const fs::path cut = dir_ / "cut.rec";
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the replay opens it.
        std::ofstream(cut, std::ios::binary) << game.substr(0, length);
        const fs::path log = dir_ / ("replay-" + std::to_string(length) + ".log");
        Child replay;
        ASSERT_TRUE(replay.Start({binary_.string(), "--replay", cut.string()}, Env(), data_, log));
        const std::optional<int> code = replay.WaitExit(60000);
        ASSERT_TRUE(code.has_value()) << "the replay hangs";
        // A recording that stops short counts as a normal end, not as an error.
        EXPECT_EQ(*code, 0) << ReadText(log);
        EXPECT_NE(ReadText(log).find("ends early"), std::string::npos) << ReadText(log);
        EXPECT_TRUE(TemporaryDirectoryEmpty());
    }
}

TEST_F(WindowedReplayTest, EscEndsAReplayDuringTheStartUpsWaits) {
    // A tenth of the speed: the logo's wait alone lasts twelve seconds.
    Child replay;
    ASSERT_TRUE(replay.Start(
        {binary_.string(), "--replay", (golden_ / "short.rec").string(), "--replay-speed", "0.1"},
        Env(), data_, dir_ / "replay.log"));
    const auto deadline = Clock::now() + milliseconds(60000);
    std::string window;
    // Ends when the window is found, when the replay exits or when the time is up; the assertion
    // after the loop tells the first from the other two.
    while (Clock::now() < deadline && replay.Running() && window.empty()) {
        const CommandResult r =
            RunCommand({"xdotool", "search", "--name", "^Tumbaroo v1\\.0$"},
                       MakeEnvironment({{"DISPLAY", display_.display()}}), dir_);
        if (r.exitCode == 0 && !r.output.empty()) {
            // xdotool prints one window id per line, and the first is enough.
            window = r.output.substr(0, r.output.find('\n'));
        }
        SleepMs(100);
    }
    ASSERT_FALSE(window.empty()) << ReadText(dir_ / "replay.log");
    SleepMs(1500);  // the input devices are made during the logo
    const auto env = MakeEnvironment({{"DISPLAY", display_.display()}});
    // The keydown below names no window, so the key goes to the one that has the focus.
    RunCommand({"xdotool", "windowfocus", window}, env, dir_);
    // Held for 0.3 seconds, since a press and release at the same instant could fall between two
    // readings of the keyboard.
    RunCommand({"xdotool", "keydown", "Escape", "sleep", "0.3", "keyup", "Escape"}, env, dir_);
    // The limit is shorter than what is left of the logo's wait, about 12 - 1.5 - 0.3 = 10.2
    // seconds, so a replay that noticed Esc only after that wait would fail here.
    const std::optional<int> code = replay.WaitExit(8000);
    ASSERT_TRUE(code.has_value()) << "Esc did not end the replay";
    EXPECT_EQ(*code, 0);
    EXPECT_NE(ReadText(dir_ / "replay.log").find("replay stopped"), std::string::npos)
        << ReadText(dir_ / "replay.log");
}

TEST_F(WindowedReplayTest, SigtermEndsAReplayDuringTheStartUpsWaits) {
    // A tenth of the speed: the logo's wait alone lasts twelve seconds.
    Child replay;
    ASSERT_TRUE(replay.Start(
        {binary_.string(), "--replay", (golden_ / "short.rec").string(), "--replay-speed", "0.1"},
        Env(), data_, dir_ / "replay.log"));
    const auto deadline = Clock::now() + milliseconds(60000);
    while (Clock::now() < deadline && replay.Running() && !WindowShown(display_.display())) {
        SleepMs(100);
    }
    // A replay that had already ended would leave nothing to signal, and its exit would prove
    // nothing about SIGTERM.
    ASSERT_TRUE(replay.Running()) << ReadText(dir_ / "replay.log");
    kill(replay.pid(), SIGTERM);
    const std::optional<int> code = replay.WaitExit(8000);
    ASSERT_TRUE(code.has_value()) << "SIGTERM did not end the replay";
    // An exit code of 0 with the log line below means the game handled the signal; SIGTERM's
    // default action would kill it with neither.
    EXPECT_EQ(*code, 0);
    EXPECT_NE(ReadText(dir_ / "replay.log").find("replay stopped"), std::string::npos)
        << ReadText(dir_ / "replay.log");
    EXPECT_TRUE(TemporaryDirectoryEmpty());
}

}  // namespace
}  // namespace e2e
