// Recordings cut short in their first seconds, as a game killed while it
// started leaves them: each one replays as far as it goes and ends by itself,
// with the "ends early" message and exit code 0, wherever the cut falls (in
// the logo's wait, the splash's, the menu, the middle of an event).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/RecordingFile.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ShortGame() {
    return ReadText(std::string(TUMBAROO_TEST_SOURCE_DIR) + "/tests/replay/golden/short.rec");
}

// The recorded clock (ms since its first reading) where a file of these
// bytes ends; -1 while it holds no clock reading yet.
int64_t ClockAtEnd(const std::string& bytes) {
    RecordingContents contents;
    std::string error;
    if (ParseRecording(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &contents,
                       &error) != RecReadResult::Ok) {
        return -1;
    }
    int64_t first = -1, last = -1;
    for (const RecEvent& e : AllEvents(contents)) {
        if (e.kind == RecEventKind::Clock) {
            last = static_cast<int64_t>(e.value) + static_cast<int64_t>(e.delta) * e.repeat;
            first = first < 0 ? e.value : first;
        }
    }
    return last < 0 ? -1 : last - first;
}

struct ReplayRun {
    pid_t pid = -1;
    size_t length = 0;
    std::string out, err;
    std::chrono::steady_clock::time_point started;
};

// A headless replay of the first `length` bytes, started in the data directory.
ReplayRun StartReplay(const TempDir& dir, const std::string& bytes, size_t length) {
    ReplayRun run;
    run.length = length;
    const std::string file = dir.Path("cut-" + std::to_string(length) + ".rec");
    std::ofstream(file, std::ios::binary) << bytes.substr(0, length);
    run.out = dir.Path("out-" + std::to_string(length));
    run.err = dir.Path("err-" + std::to_string(length));
    const std::string command = "cd '" + std::string(TUMBAROO_TEST_DATA_DIR) +
                                "' && ASAN_OPTIONS=detect_leaks=0 exec '" + TUMBAROO_TEST_BINARY +
                                "' --replay '" + file + "' --headless >'" + run.out + "' 2>'" +
                                run.err + "'";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    posix_spawn(&run.pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    run.started = std::chrono::steady_clock::now();
    return run;
}

// Waits for the run; a replay that does not end within 20 seconds hangs and is
// killed. The exit code, or -1 for a hang.
int Finish(ReplayRun& run) {
    for (;;) {
        int status = 0;
        if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() - run.started > std::chrono::seconds(20)) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

TEST(CutRecording, EveryCutInTheFirstSecondsEndsEarlyAndExitsZero) {
    const std::string game = ShortGame();
    ASSERT_GT(ClockAtEnd(game), 4000);
    // Every length from the end of the header until the first frame (the
    // start-up's waits: the cuts that hung), then every 13th byte to the
    // first 4 seconds of the recorded clock.
    std::vector<size_t> lengths;
    size_t firstFrame = 0;
    for (size_t n = 1;
         n <= game.size() && (firstFrame == 0 || ClockAtEnd(game.substr(0, n)) <= 4000); ++n) {
        if (ClockAtEnd(game.substr(0, n)) < 0) {
            continue;  // the header, or no clock yet
        }
        RecordingContents contents;
        std::string error;
        ParseRecording(reinterpret_cast<const uint8_t*>(game.data()), n, &contents, &error);
        bool frame = false;
        for (const RecEvent& e : AllEvents(contents)) {
            frame = frame || e.kind == RecEventKind::Frame;
        }
        if (frame && firstFrame == 0) {
            firstFrame = n;
        }
        if (firstFrame == 0 || (n - firstFrame) % 13 == 0) {
            lengths.push_back(n);
        }
    }
    ASSERT_GT(lengths.size(), 50u);
    TempDir dir("cut");
    size_t next = 0;
    std::vector<ReplayRun> running;
    while (next < lengths.size() || !running.empty()) {
        while (running.size() < 4 && next < lengths.size()) {
            running.push_back(StartReplay(dir, game, lengths[next++]));
        }
        ReplayRun run = running.front();
        running.erase(running.begin());
        const int code = Finish(run);
        SCOPED_TRACE("the first " + std::to_string(run.length) + " bytes");
        EXPECT_EQ(code, 0) << ReadText(run.err);
        EXPECT_NE(ReadText(run.err).find("ends early"), std::string::npos) << ReadText(run.err);
    }
}
