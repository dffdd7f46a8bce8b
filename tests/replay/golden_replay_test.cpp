// Whole recorded games, replayed headless by the real program: each must end
// with the score, table, last frame and sounds written beside its recording.
// A change of any rule shows as a replay that goes another way, and the
// program names the first frame whose state differs. Also: a recording cut
// short by a crash replays up to where it ends, and files that cannot be
// replayed end the program with exit code 2 and a message.
#include <gtest/gtest.h>
#include <zlib.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Golden(const std::string& name) {
    return std::string(TUMBAROO_TEST_SOURCE_DIR) + "/tests/replay/golden/" + name;
}

struct GameRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the game with these arguments from the data directory; standard
// output and error are kept apart (the trace goes to standard error).
GameRun RunGame(const std::vector<std::string>& args, const TempDir& dir) {
    std::string command = "cd '" + std::string(TUMBAROO_TEST_DATA_DIR) +
                          "' && ASAN_OPTIONS=detect_leaks=0 '" + TUMBAROO_TEST_BINARY + "'";
    for (const std::string& a : args) {
        command += " '" + a + "'";
    }
    command += " >'" + dir.Path("out.txt") + "' 2>'" + dir.Path("err.txt") + "'";
    GameRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(dir.Path("out.txt"));
    run.err = ReadText(dir.Path("err.txt"));
    return run;
}

// The program's own messages on standard error, without the trace lines.
std::string Messages(const std::string& err) {
    std::string kept;
    size_t start = 0;
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        const std::string line = err.substr(start, end - start);
        if (line.rfind("tumbaroo:", 0) == 0) {
            kept += line;
        }
        start = end;
    }
    return kept;
}

// The blocks of a recording: the header's fields at byte 10, then the body's;
// each one's offset and payload length.
std::vector<std::pair<size_t, size_t>> Blocks(const std::string& bytes) {
    std::vector<std::pair<size_t, size_t>> blocks;
    for (size_t at = 10; at + 10 <= bytes.size();) {
        size_t length = 0;
        for (int i = 0; i < 4; ++i) {
            length |= size_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
        }
        blocks.emplace_back(at, length);
        at += 10 + length;
    }
    return blocks;
}

// A recording changed on purpose, its checksums made to match again, as if
// it had been recorded so.
void Reseal(std::string* bytes) {
    auto* data = reinterpret_cast<uint8_t*>(bytes->data());
    for (const auto& [at, length] : Blocks(*bytes)) {
        if (at + 10 + length > bytes->size()) {
            break;
        }
        const auto check = static_cast<uint32_t>(crc32(0, data + at, 4));
        data[at + 4] = static_cast<uint8_t>(check);
        data[at + 5] = static_cast<uint8_t>(check >> 8);
        const auto crc = static_cast<uint32_t>(crc32(0, data + at + 10, uInt(length)));
        for (int i = 0; i < 4; ++i) {
            data[at + 6 + i] = static_cast<uint8_t>(crc >> (8 * i));
        }
    }
}

class GoldenReplay : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(GoldenReplay, EndsAsRecorded) {
    const std::string name = GetParam();
    TempDir dir("golden");
    const std::string sounds = dir.Path("sounds.txt");
    const GameRun run =
        RunGame({"--replay", Golden(name + ".rec"), "--headless", "--replay-sounds", sounds}, dir);
    EXPECT_EQ(run.exitCode, 0) << Messages(run.err);
    EXPECT_EQ(Messages(run.err), "");
    EXPECT_EQ(run.out, ReadText(Golden(name + ".out")));
    EXPECT_EQ(ReadText(sounds), ReadText(Golden(name + ".sounds")));
}

INSTANTIATE_TEST_SUITE_P(Recordings, GoldenReplay, ::testing::Values("short", "long", "breaks"));

// The short game was recorded at the max frame rate and replays above at the
// display's; the breaks game, recorded at the display's rate, replays the
// same at the max rate (scripts/make-golden-recordings.sh).
TEST(GoldenReplayFiles, ARecordingReplaysTheSameAtTheOtherFrameRate) {
    TempDir dir("golden");
    const GameRun run =
        RunGame({"--replay", Golden("breaks.rec"), "--headless", "--fps", "max"}, dir);
    EXPECT_EQ(run.exitCode, 0) << Messages(run.err);
    EXPECT_EQ(run.out, ReadText(Golden("breaks.out")));
}

TEST(GoldenReplayFiles, TheLongGameHoldsMinutesOfPlayAndTheShortOneEndsSoon) {
    // The replays' frame counts, from the outcomes beside the recordings.
    auto frames = [](const std::string& name) {
        const std::string out = ReadText(Golden(name + ".out"));
        return std::stoul(out.substr(out.find("frames ") + 7));
    };
    EXPECT_GT(frames("long"), 60u * 60 * 3);  // more than three minutes at 60 frames a second
    EXPECT_LT(frames("short"), frames("long"));
}

TEST(GoldenReplayFiles, TheLongGameEarnsAnExtraLifeAndPaysOutAMedal) {
    // From the replay's own outcome beside the recording (checked against the
    // replay above): its score, and the sounds it played. Sound buffers are
    // numbered in the order they are made: the primary buffer, then the
    // effects in their loading order (pop, boing, boing2, vault, clap, elvis,
    // sexygroo, hallelu, ooh-la-la, register).
    constexpr int kHalleluBuffer = 8;    // an extra life: the angel joins the row
    constexpr int kRegisterBuffer = 10;  // a medal's points paid into the score
    const std::string out = ReadText(Golden("long.out"));
    EXPECT_GE(std::stoul(out.substr(out.find("score ") + 6)), 10000u);
    std::ifstream sounds(Golden("long.sounds"));
    std::string line;
    int hallelus = 0, registers = 0;
    while (std::getline(sounds, line)) {
        unsigned frame = 0;
        int buffer = -1;
        if (std::sscanf(line.c_str(), "frame %u buffer %d", &frame, &buffer) == 2) {
            hallelus += buffer == kHalleluBuffer ? 1 : 0;
            registers += buffer == kRegisterBuffer ? 1 : 0;
        }
    }
    EXPECT_GE(hallelus, 1) << "no extra life in the long game";
    EXPECT_GE(registers, 1) << "no medal paid out in the long game";
}

TEST(ReplayOfAChangedGame, NamesTheFirstFrameThatDiffers) {
    // The short game with one mouse reading changed in the middle: the game
    // goes another way from there, and the replay says where.
    TempDir dir("golden");
    std::string bytes = ReadText(Golden("short.rec"));
    // The mouse readings with motion: flags 0x81 (lX follows). Change the
    // motion of the one in the middle.
    std::vector<size_t> motions;
    for (size_t i = 40; i + 1 < bytes.size(); ++i) {
        if (static_cast<uint8_t>(bytes[i]) == 0x81) {
            motions.push_back(i + 1);
        }
    }
    ASSERT_GT(motions.size(), 20u);
    const size_t at = motions[motions.size() / 2];
    bytes[at] = static_cast<char>(bytes[at] ^ 0x08);
    Reseal(&bytes);
    std::ofstream(dir.Path("changed.rec"), std::ios::binary) << bytes;
    const GameRun run = RunGame({"--replay", dir.Path("changed.rec"), "--headless"}, dir);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("the replay differs from"), std::string::npos) << Messages(run.err);
    EXPECT_NE(run.err.find(" at frame "), std::string::npos);
}

// The breaks game turns the volume down and the music on: in the replay that
// changes what the replay plays, never the viewer's settings file.
TEST(ReplayOfAGameThatChangesSettings, LeavesTheViewersSettingsFileAsItWas) {
    TempDir dir("golden");
    const std::string viewers = "; the viewer's own\n[sound]\nmusic = false\nvolume = 100\n";
    std::filesystem::create_directories(dir.Path("config/tumbaroo"));
    const std::string settings = dir.Path("config/tumbaroo/settings.ini");
    std::ofstream(settings, std::ios::binary) << viewers;
    struct stat before = {};
    ASSERT_EQ(stat(settings.c_str(), &before), 0);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string previous = config != nullptr ? config : "";
    setenv("XDG_CONFIG_HOME", dir.Path("config").c_str(), 1);
    const GameRun run = RunGame({"--replay", Golden("breaks.rec"), "--headless"}, dir);
    setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    EXPECT_EQ(run.exitCode, 0) << Messages(run.err);
    EXPECT_EQ(ReadText(settings), viewers);
    struct stat after = {};
    ASSERT_EQ(stat(settings.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(std::vector<std::string>{"settings.ini"}, [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path("config/tumbaroo"))) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }());
}

TEST(ReplayOfBadFiles, EndWithExitCodeTwoAndSayWhy) {
    TempDir dir("golden");
    const std::string good = ReadText(Golden("short.rec"));
    std::string otherFormat = good;
    otherFormat[8] = 9;
    // The header: "TUMBAREC", the format (2 bytes), then the block of its
    // fields (10 bytes of length and checks): the game version's length and
    // text, the data files' checksum.
    const size_t versionLength = static_cast<uint8_t>(good[20]);
    std::string otherVersion = good;
    otherVersion[21] = 'X';
    Reseal(&otherVersion);
    std::string otherData = good;
    otherData[21 + versionLength] = static_cast<char>(otherData[21 + versionLength] ^ 0x55);
    Reseal(&otherData);
    // Damage as a disk or a copy does it: a header byte zeroed, four bytes
    // flipped in the middle of the body. The damaged block is named by the
    // byte where it begins.
    std::string zeroed = good;
    zeroed[20] = 0;
    std::string flipped = good;
    const size_t middle = good.size() / 2;
    for (size_t i = middle; i < middle + 4; ++i) {
        flipped[i] = static_cast<char>(flipped[i] ^ 0x10);
    }
    std::string flippedBlock;
    for (const auto& [at, length] : Blocks(good)) {
        if (at <= middle && middle < at + 10 + length) {
            flippedBlock = "damaged at byte " + std::to_string(at) + ":";
        }
    }
    ASSERT_FALSE(flippedBlock.empty());
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"text.rec", "not a recording\n", "not a Tumbaroo recording"},
        {"format.rec", otherFormat, "format 9"},
        {"version.rec", otherVersion, "recorded with tumbaroo"},
        {"data.rec", otherData, "other data files"},
        {"header.rec", good.substr(0, 15), "cut short"},
        {"zeroed.rec", zeroed, "damaged at byte 10:"},
        {"flipped.rec", flipped, flippedBlock.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir.Path(c.name), std::ios::binary) << c.bytes;
        const GameRun run = RunGame({"--replay", dir.Path(c.name), "--headless"}, dir);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(Messages(run.err).find(c.says), std::string::npos) << run.err;
    }
    const GameRun missing = RunGame({"--replay", dir.Path("none.rec"), "--headless"}, dir);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(Messages(missing.err).find("none.rec"), std::string::npos);
}

TEST(ReplayOfACrashedRecording, ReplaysUpToWhereItEndsAndSaysSo) {
    TempDir dir("golden");
    const std::string file = dir.Path("crashed.rec");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(TUMBAROO_TEST_DATA_DIR) != 0) {
            _exit(1);
        }
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(TUMBAROO_MAKE_RECORDING, TUMBAROO_MAKE_RECORDING, "long", file.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The recording grows as the game goes; kill the program in the middle.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadText(file).size() < 20000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(ReadText(file).size(), 20000u);

    const GameRun run = RunGame({"--replay", file, "--headless"}, dir);
    EXPECT_EQ(run.exitCode, 0) << Messages(run.err);
    EXPECT_NE(Messages(run.err).find("ends early"), std::string::npos) << Messages(run.err);
    EXPECT_NE(Messages(run.err).find("replayed up to frame"), std::string::npos);
    EXPECT_EQ(Messages(run.err).find("differs"), std::string::npos) << Messages(run.err);
    const size_t framesAt = run.out.find("frames ");
    ASSERT_NE(framesAt, std::string::npos);
    EXPECT_GT(std::stoul(run.out.substr(framesAt + 7)), 1000u);
}
