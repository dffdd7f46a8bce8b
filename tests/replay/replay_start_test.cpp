// Starting a recording or a replay that cannot write its file: the start
// fails with the reason, nothing of it stays laid over the window system, and
// the next start runs as if it had never been tried.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/Replay.h"
#include "double/WindowDouble.h"
#include "support/temp_dir.h"

namespace {

const std::string kRecording =
    std::string(TUMBAROO_TEST_SOURCE_DIR) + "/tests/replay/golden/short.rec";

bool Replay(const std::string& soundsFile, std::string* error) {
    ReplayOptions options;
    options.speed = 0.0;
    options.watch = false;
    options.soundsFile = soundsFile;
    options.drawEveryFrame = false;
    std::string table;
    return StartReplay(kRecording, TUMBAROO_TEST_DATA_DIR, options, &table, error);
}

bool Record(const std::string& file, std::string* error) {
    return StartRecording(file, TUMBAROO_TEST_DATA_DIR, std::string(), error);
}

TEST(StartingARecordingOrReplay, AFileThatCannotBeWrittenLeavesNothingRunning) {
    struct Case {
        const char* what;
        std::function<bool(const std::string& file, std::string* error)> start;
        bool replaying;
    };
    const Case cases[] = {
        {"the replay's list of sounds", Replay, true},
        {"the recording", Record, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("start");
        WindowDouble& win = InstallWindowDouble();
        // A directory where the file should go.
        const std::string blocked = dir.Path("blocked");
        ASSERT_TRUE(std::filesystem::create_directory(blocked));
        std::string error;
        EXPECT_FALSE(c.start(blocked, &error));
        EXPECT_NE(error.find("cannot write " + blocked + ": "), std::string::npos) << error;
        EXPECT_EQ(&Win(), &win);

        // The next start, with a file it can write, runs and ends.
        error.clear();
        ASSERT_TRUE(c.start(dir.Path("file"), &error)) << error;
        EXPECT_NE(&Win(), &win);
        EXPECT_EQ(CurrentReplayReport().replaying, c.replaying);
        FinishRecording();
        EXPECT_EQ(&Win(), &win);
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path("file")));
    }
}

}  // namespace
