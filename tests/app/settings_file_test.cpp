// The settings file: its text both ways, what garbage gives, where it lives,
// and the atomic write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/Settings.h"
#include "support/as_player.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.emplace("settings");
        ASSERT_FALSE(temp_->path().empty());
        dir_ = temp_->path();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        temp_.reset();
    }
    void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::optional<TempDir> temp_;
    fs::path dir_;
};

Settings Changed() {
    Settings s;
    s.windowWidth = 1917;
    s.windowHeight = 1001;
    s.fullscreen = true;
    s.scaling = ScalingMode::Sharp;
    s.frameRate = FrameRate::Max;
    return s;
}

TEST_F(SettingsFileTest, WrittenSettingsReadBackTheSameAndUnknownKeysSurvive) {
    const fs::path file = dir_ / "tumbaroo" / "settings.ini";  // the directory is made
    Write(dir_ / "seed.ini",
          "; a newer version's file\n[window]\nwidth=1917\nheight = 1001\nfullscreen=yes\n"
          "scaling=sharp\nvsync = adaptive\n\n[future]\nshine = 40\nsparkle=70\n"
          "[display]\nfps = max\n");
    std::string warning;
    Settings read = ReadSettingsFile((dir_ / "seed.ini").string(), &warning);
    EXPECT_EQ(warning, "");
    Settings expected = Changed();
    expected.extras = {
        {"window", "vsync", "adaptive"}, {"future", "shine", "40"}, {"future", "sparkle", "70"}};
    EXPECT_EQ(read, expected);

    std::string error;
    ASSERT_TRUE(WriteSettingsFile(file.string(), read, &error)) << error;
    EXPECT_EQ(ReadSettingsFile(file.string(), &warning), expected);
    EXPECT_EQ(warning, "");
    // Our keys first in their section, the others kept beside them.
    const std::string text = Read(file);
    EXPECT_NE(text.find("[window]\nwidth = 1917\nheight = 1001\nmaximised = false\n"
                        "fullscreen = true\nscaling = sharp\nvsync = adaptive\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[future]\nshine = 40\nsparkle = 70\n"), std::string::npos) << text;
    // Nothing is left beside the file.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file.parent_path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// The window keys: an automatic size and the maximised state read back as
// themselves, and the files older versions wrote (always a number for the
// size, no maximised key) read as they did.
TEST(SettingsText, WindowSizeAndMaximisedStateOfOldAndNewFiles) {
    struct Case {
        const char* name;
        const char* text;
        int width, height;
        bool maximised;
        const char* written;  // the [window] lines it is written back as
    };
    const Case cases[] = {
        {"nothing: automatic", "", 0, 0, false, "width = auto\nheight = auto\nmaximised = false\n"},
        {"an older version's file", "[window]\nwidth = 640\nheight = 480\nfullscreen = false\n",
         640, 480, false, "width = 640\nheight = 480\nmaximised = false\n"},
        {"maximised, with the size it gets back",
         "[window]\nwidth = 1000\nheight = 750\nmaximised = true\n", 1000, 750, true,
         "width = 1000\nheight = 750\nmaximised = true\n"},
        {"automatic, maximised", "[window]\nwidth = auto\nheight = auto\nmaximised = yes\n", 0, 0,
         true, "width = auto\nheight = auto\nmaximised = true\n"},
        {"one side given", "[window]\nwidth = 1280\nheight = auto\n", 1280, 0, false,
         "width = 1280\nheight = auto\nmaximised = false\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        const Settings read = ParseSettings(c.text, &problem);
        EXPECT_EQ(problem, "");
        EXPECT_EQ(read.windowWidth, c.width);
        EXPECT_EQ(read.windowHeight, c.height);
        EXPECT_EQ(read.maximised, c.maximised);
        const std::string written = FormatSettings(read);
        EXPECT_NE(written.find(std::string("[window]\n") + c.written), std::string::npos)
            << written;
        EXPECT_EQ(ParseSettings(written, &problem), read);
        EXPECT_EQ(problem, "");
    }
    // --scale is this run's alone: it is never written.
    Settings scaled;
    scaled.scale = 3;
    std::string problem;
    EXPECT_EQ(ParseSettings(FormatSettings(scaled), &problem).scale, 0);
    // A maximised state that is no truth keeps the default and says so.
    const Settings bad = ParseSettings("[window]\nmaximised = sometimes\nwidth = 800\n", &problem);
    EXPECT_FALSE(bad.maximised);
    EXPECT_EQ(bad.windowWidth, 800);
    EXPECT_NE(problem.find("[window] maximised"), std::string::npos) << problem;
    EXPECT_EQ(ParseSettings("[window]\nwidth = automatic\n", &problem).windowWidth, 0);
    EXPECT_NE(problem.find("[window] width"), std::string::npos) << problem;
}

// Lines of other keys that would not read back as themselves (a stray
// continuation line, control characters, an inline comment, a value that
// would start one) are not written back, so a file the game wrote never warns
// on the next start; the others are kept in the order the file has them (by
// section), so that they read back the same.
TEST(SettingsText, WhatTheGameWritesReadsBackTheSame) {
    const std::string cases[] = {
        "[display]fps\n = dis\x94l.y\x14",  // found by the fuzzer
        "[future]\nshine = a\tb\n",
        "[future]\nshine = 40 ; bright\nsparkle = 70\n",
        "[future]\n=70\n",
        "[fu\x01ture]\nshine = 40\n",
        "[future]\nshine=;bright\n",  // written as "shine = ;bright": a comment
        "\xee:;%\xee\xec \nZ=\xeeY",  // found by the fuzzer (':' parts key and value)
        "[future]\nshine = 1\n[past]\nglow = 2\n[future]\nsparkle = 3\n",  // met twice
        "[future]\nshine = 1\n[display]\nglow = 2\n",            // another key in a section of ours
        "[future]\nshine=" + std::string(196, 'x') + "\n",       // read in two pieces
        "[future]\nshine=" + std::string(190, 'x') + "\n",       // the longest line kept
        "[future]\n" + std::string(48, 'k') + " x=1\n  more\n",  // continued under a cut key
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::string problem;
        const Settings first = ParseSettings(text, &problem);
        const std::string written = FormatSettings(first);
        std::string again;
        const Settings second = ParseSettings(written, &again);
        EXPECT_EQ(again, "") << written;
        EXPECT_EQ(second, first) << written;
        EXPECT_EQ(FormatSettings(second), written);
    }
}

TEST_F(SettingsFileTest, AMissingFileGivesTheDefaultsWithoutAWord) {
    std::string warning = "stale";
    EXPECT_EQ(ReadSettingsFile((dir_ / "none" / "settings.ini").string(), &warning), Settings{});
    EXPECT_EQ(warning, "");
}

// What cannot be understood keeps its default; what can is still read; the
// warning is one line naming the first problem.
TEST_F(SettingsFileTest, GarbageGivesDefaultsAndOneLineOfWarning) {
    struct Case {
        const char* name;
        std::string text;
        Settings expected;
        const char* warningHas;  // null: no warning
    };
    Settings wideOnly;
    wideOnly.windowWidth = 800;
    Settings sharpOnly;
    sharpOnly.scaling = ScalingMode::Sharp;
    const Case cases[] = {
        {"empty file", "", Settings{}, nullptr},
        {"binary",
         std::string("\x7f"
                     "ELF\0\0\x01\x02[window]\nwidth=800\n",
                     22),
         Settings{}, "not a text file"},
        {"not INI at all", "this is not\nan ini file\n", Settings{}, "line 1 is not a setting"},
        {"good keys among bad lines", "[window]\nwidth=800\n)))\nheight\n", wideOnly,
         "line 3 is not a setting"},
        {"width not a number", "[window]\nwidth=wide\nscaling=sharp\n", sharpOnly,
         "\"wide\" is not a value for [window] width"},
        {"width with trailing junk", "[window]\nwidth=800px\n", Settings{}, "800px"},
        {"width too small", "[window]\nwidth=10\n", Settings{}, "[window] width"},
        {"height too large", "[window]\nheight=99999999999\n", Settings{}, "[window] height"},
        {"negative height", "[window]\nheight=-480\n", Settings{}, "[window] height"},
        {"fullscreen not a truth", "[window]\nfullscreen=maybe\n", Settings{}, "fullscreen"},
        {"unknown scaling", "[window]\nscaling=blurry\n", Settings{}, "scaling"},
        {"unknown frame rate", "[display]\nfps=fast\n", Settings{}, "[display] fps"},
        // The keys after it belong to no section of ours.
        {"unclosed section", "[window\nwidth=800\n", Settings{}, "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / "garbage.ini";
        Write(file, c.text);
        std::string warning;
        Settings read = ReadSettingsFile(file.string(), &warning);
        read.extras.clear();
        EXPECT_EQ(read, c.expected);
        if (c.warningHas == nullptr) {
            EXPECT_EQ(warning, "");
        } else {
            EXPECT_NE(warning.find(c.warningHas), std::string::npos) << warning;
            EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
        }
    }
}

TEST_F(SettingsFileTest, AHugeFileIsNotReadAndAnUnreadableOneIsNamed) {
    const fs::path huge = dir_ / "huge.ini";
    Write(huge, "[window]\nwidth=800\n" + std::string(200000, ';') + "\n");
    std::string warning;
    EXPECT_EQ(ReadSettingsFile(huge.string(), &warning), Settings{});
    EXPECT_NE(warning.find("too large"), std::string::npos) << warning;

    // A directory where the file should be.
    fs::create_directories(dir_ / "dir.ini");
    EXPECT_EQ(ReadSettingsFile((dir_ / "dir.ini").string(), &warning), Settings{});
    EXPECT_NE(warning.find("cannot be read"), std::string::npos) << warning;
}

TEST_F(SettingsFileTest, AFailedWriteLeavesTheOldFileAsItWas) {
    const std::string old = "[window]\nwidth=800\n" + std::string(400, ';') + "\n";
    const fs::path file = dir_ / "settings.ini";
    Write(file, old);
    // A full disk: no file may grow beyond 16 bytes while the write runs.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WriteSettingsFile(file.string(), Changed(), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
    EXPECT_EQ(Read(file), old);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) {
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "the temporary file is removed";

    // A directory that cannot be made.
    Write(dir_ / "plain", "a file, not a directory");
    EXPECT_FALSE(WriteSettingsFile((dir_ / "plain" / "settings.ini").string(), Changed(), &error));
    EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

// A settings file the player could not read or could not write stays as it
// was when a setting changes: the write is refused, not a new file put in its
// place (the directory itself is the player's to write).
TEST_F(SettingsFileTest, AProtectedFileIsNotReplaced) {
    const std::string old = "[window]\nwidth=800\n";
    const fs::path file = dir_ / "settings.ini";
    Write(file, old);
    fs::permissions(dir_, fs::perms::all);
    for (const mode_t mode : {mode_t{0}, mode_t{0444}}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        std::string error;
        bool written = false;
        {
            AsPlayer player;
            if (!player.Limited() && geteuid() == 0) {
                GTEST_SKIP() << "cannot take the rights of an ordinary user";
            }
            written = WriteSettingsFile(file.string(), Changed(), &error);
        }
        EXPECT_FALSE(written);
        EXPECT_NE(error.find("cannot be written (Permission denied)"), std::string::npos) << error;
        EXPECT_EQ(Read(file), old);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

// The write goes through a temporary file renamed over the old one: a reader
// that holds the old file open keeps reading the old text whole.
TEST_F(SettingsFileTest, TheWriteReplacesTheFileInOneStep) {
    const fs::path file = dir_ / "settings.ini";
    Write(file, "[window]\nwidth=800\n");
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(file.string(), Changed(), &error)) << error;
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
}

TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    const std::string savedHome = oldHome != nullptr ? oldHome : "";

    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(SettingsFilePath(), "/tmp/cfg/tumbaroo/settings.ini");
    // A relative XDG_CONFIG_HOME is not valid and is passed over, as is an empty one.
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(SettingsFilePath(), "/home/player/.config/tumbaroo/settings.ini");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(SettingsFilePath(), "/home/player/.config/tumbaroo/settings.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFilePath(), "/home/player/.config/tumbaroo/settings.ini");

    if (oldXdg != nullptr) {
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    }
    if (oldHome != nullptr) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

// What the player changes in the game is saved; what the command line asked
// for this run is not.
TEST_F(SettingsFileTest, ChangesInTheGameAreSavedOverridesAreNot) {
    const fs::path file = dir_ / "tumbaroo" / "settings.ini";
    Write(file, "[window]\nwidth=800\nheight=600\n[later]\nkey=kept\n");
    LoadRunSettings(file.string());
    RunSettings& run = TheSettings();
    EXPECT_EQ(run.current.windowWidth, 800);
    run.current.scaling = ScalingMode::Sharp;  // an option of this run
    ChangeSetting([](Settings& s) { s.fullscreen = true; });
    std::string warning;
    Settings onDisk = ReadSettingsFile(file.string(), &warning);
    EXPECT_TRUE(onDisk.fullscreen);
    EXPECT_EQ(onDisk.scaling, ScalingMode::Smooth);
    EXPECT_EQ(onDisk.windowWidth, 800);
    ASSERT_EQ(onDisk.extras.size(), 1u);
    EXPECT_EQ(onDisk.extras[0].value, "kept");
    EXPECT_TRUE(run.current.fullscreen);
    EXPECT_EQ(run.current.scaling, ScalingMode::Sharp);
    TheSettings() = RunSettings{};
}

}  // namespace
