// The command line: what each option gives, and what a bad one does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Puts a program name in front of the arguments, as argv[0] has it, so a case lists only its
// options. The argument list ends at its count: no null pointer follows the last entry, so the
// parser has to go by argc.
CommandLineOutcome Parse(std::vector<std::string> args, CommandLine* options) {
    // The insert comes before any pointer is taken. It can move the strings, and pointers from
    // c_str() gathered earlier would then dangle. They stay valid until this function returns,
    // because args is its own copy.
    args.insert(args.begin(), "tumbaroo");
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options);
}

// Parsing only fills a CommandLine; ApplyCommandLine then lays it over a copy of the saved
// settings. The table checks that an option changes its own settings and leaves the others as they
// were saved.
TEST(CommandLine, OptionsOverrideTheSettingsOfTheRun) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // The settings expected after the options have been applied, not the values given on the
        // command line.
        int width, height;
        bool fullscreen;
        ScalingMode scaling;
    };
    // The saved settings the options start from.
    Settings saved;
    // 1000 x 700 is no whole multiple of 640 x 480, so a size that was kept can't be mistaken for
    // one that --scale worked out. The scaling mode isn't set here, so rows without --scaling
    // expect the default of Settings.
    saved.windowWidth = 1000;
    saved.windowHeight = 700;
    saved.fullscreen = true;
    // --scale multiplies 640 x 480: 2 gives 1280 x 960 and 3 gives 1920 x 1440. By itself it also
    // turns the saved fullscreen off, while --fullscreen beside it keeps it on. Values are given
    // both as "--scale 2" and as "--scale=3", since both forms must work.
    const Case cases[] = {
        {"nothing", {}, 1000, 700, true, ScalingMode::Smooth},
        {"windowed", {"--windowed"}, 1000, 700, false, ScalingMode::Smooth},
        {"scale starts a window", {"--scale", "2"}, 1280, 960, false, ScalingMode::Smooth},
        {"scale with fullscreen",
         {"--scale=3", "--fullscreen"},
         1920,
         1440,
         true,
         ScalingMode::Smooth},
        {"sharp", {"--scaling", "sharp"}, 1000, 700, true, ScalingMode::Sharp},
        {"smooth", {"--scaling=smooth"}, 1000, 700, true, ScalingMode::Smooth},
        {"all",
         {"--windowed", "--scale", "1", "--scaling", "sharp", "--data-dir", "."},
         640,
         480,
         false,
         ScalingMode::Sharp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLine options;
        const CommandLineOutcome outcome = Parse(c.args, &options);
        // A failed ASSERT leaves the whole test, so later cases don't run; the EXPECT checks below
        // let the loop go on.
        ASSERT_TRUE(outcome.run) << outcome.error;
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.error, "");
        // A fresh copy for the case, so nothing applied by an earlier row carries over.
        Settings s = saved;
        ApplyCommandLine(options, &s);
        EXPECT_EQ(s.windowWidth, c.width);
        EXPECT_EQ(s.windowHeight, c.height);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
        EXPECT_EQ(s.scaling, c.scaling);
    }
    // --scale is this run's whole multiple (the window system fits it to the
    // desktop) and a window that is not maximised; without it, both are as saved.
    {
        // Starts from a maximised window that is not fullscreen, so that clearing the maximised
        // flag can be put down to --scale alone. --windowed must leave it set, with a scale of 0
        // because no multiple was asked for.
        Settings maximised = saved;
        maximised.maximised = true;
        maximised.fullscreen = false;
        CommandLine scaled;
        ASSERT_TRUE(Parse({"--scale", "4"}, &scaled).run);
        Settings s = maximised;
        ApplyCommandLine(scaled, &s);
        EXPECT_EQ(s.scale, 4);
        EXPECT_FALSE(s.maximised);
        CommandLine windowed;
        ASSERT_TRUE(Parse({"--windowed"}, &windowed).run);
        s = maximised;
        ApplyCommandLine(windowed, &s);
        EXPECT_EQ(s.scale, 0);
        EXPECT_TRUE(s.maximised);
    }
    CommandLine options;
    ASSERT_TRUE(Parse({"--data-dir", "/"}, &options).run);
    EXPECT_EQ(options.dataDir, "/");

    // --fps: how often frames are drawn this run.
    for (const auto& [args, rate] :
         {std::pair{std::vector<std::string>{}, FrameRate::Display},
          std::pair{std::vector<std::string>{"--fps", "max"}, FrameRate::Max},
          std::pair{std::vector<std::string>{"--fps=display"}, FrameRate::Display}}) {
        ASSERT_TRUE(Parse(args, &options).run);
        Settings s = saved;
        // Starts from Max, so --fps=display has to change something to pass, and a run without the
        // option shows that the default rate doesn't overwrite the saved one.
        s.frameRate = FrameRate::Max;
        if (args.empty()) {
            ApplyCommandLine(options, &s);
            EXPECT_EQ(s.frameRate, FrameRate::Max);  // the saved setting stays
            continue;
        }
        ApplyCommandLine(options, &s);
        EXPECT_EQ(s.frameRate, rate);
    }

    // --mute: this run is silent; the music and effects settings stay as saved.
    for (const bool mute : {false, true}) {
        ASSERT_TRUE(
            Parse(mute ? std::vector<std::string>{"--mute"} : std::vector<std::string>{}, &options)
                .run);
        Settings s = saved;
        ApplyCommandLine(options, &s);
        EXPECT_EQ(s.muted, mute);
        EXPECT_EQ(s.music, saved.music);
        EXPECT_TRUE(s.effects);
        // Holds for the muted pass too: the settings' text must be the same whether or not the run
        // is muted.
        EXPECT_EQ(FormatSettings(s), FormatSettings(saved));  // never written
    }
}

// Recording and replaying: the files and the replay's speed and form.
TEST(CommandLine, RecordAndReplayOptionsAreRead) {
    // One object goes through all the parses below, so a parse must not keep what an earlier one
    // set.
    CommandLine options;
    EXPECT_TRUE(Parse({"--record", "game.rec"}, &options).run);
    EXPECT_EQ(options.recordFile, "game.rec");
    EXPECT_EQ(options.replayFile, "");
    // The speed and headless options are given together with --replay, as they are refused without
    // it.
    EXPECT_TRUE(Parse({"--replay", "game.rec", "--replay-speed", "2.5", "--headless",
                       "--replay-sounds", "s.txt"},
                      &options)
                    .run);
    EXPECT_EQ(options.replayFile, "game.rec");
    EXPECT_DOUBLE_EQ(options.replaySpeed, 2.5);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.replaySounds, "s.txt");
    EXPECT_FALSE(options.trace);
    EXPECT_TRUE(Parse({"--trace"}, &options).run);
    EXPECT_TRUE(options.trace);
    // The earlier replay left 2.5 and headless in this object; a plain --replay must bring back
    // normal speed and a visible run.
    EXPECT_TRUE(Parse({"--replay", "game.rec"}, &options).run);
    EXPECT_DOUBLE_EQ(options.replaySpeed, 1.0);
    EXPECT_FALSE(options.headless);
}

TEST(CommandLine, HelpAndVersionPrintAndEndTheRun) {
    CommandLine options;
    const CommandLineOutcome help = Parse({"--help"}, &options);
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.error, "");
    // Looks for the pieces anywhere in the text, so the help can be reworded or reordered as long
    // as it still mentions them.
    for (const char* part :
         {"--fullscreen", "--windowed", "--scale", "--scaling", "--fps", "--mute", "--data-dir",
          "--record", "--replay", "--replay-speed", "--headless", "--trace", "--version",
          "settings.ini", "hiscores.txt", "F11", "F4"}) {
        EXPECT_NE(help.output.find(part), std::string::npos) << part << " in\n" << help.output;
    }
    EXPECT_EQ(Parse({"-h"}, &options).output, help.output);

    const CommandLineOutcome version = Parse({"--version"}, &options);
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, VersionText() + "\n");
    // rfind from position 0 can match only at the very start, so this is a prefix check: 0 when
    // the text begins so, npos otherwise.
    EXPECT_EQ(version.output.rfind("tumbaroo 1.", 0), 0u) << version.output;
}

// A bad option starts nothing: exit code 2, a message that names the option,
// and the usage.
TEST(CommandLine, BadOptionsNameTheOptionAndShowTheUsage) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Text that the first line of the error must contain.
        const char* named;
    };
    // Covers unknown words, values that are missing or out of range, and options that clash or
    // need another one. For --record with --replay the expected text is "--re", which both names
    // begin with, so the message may name either.
    const Case cases[] = {
        {"unknown option", {"--fulscreen"}, "--fulscreen"},
        {"stray argument", {"level2"}, "level2"},
        {"scale not a number", {"--scale", "big"}, "--scale"},
        {"scale zero", {"--scale", "0"}, "--scale"},
        {"scale too large", {"--scale", "17"}, "--scale"},
        {"scale missing its value", {"--scale"}, "--scale"},
        {"scaling unknown", {"--scaling", "blurry"}, "--scaling"},
        {"fps unknown", {"--fps", "fast"}, "--fps"},
        {"fps missing its value", {"--fps"}, "--fps"},
        {"both fullscreen and windowed", {"--fullscreen", "--windowed"}, "--windowed"},
        {"data dir missing", {"--data-dir", "/no/such/dir/here"}, "--data-dir"},
        {"flag with a value", {"--fullscreen=yes-please"}, "--fullscreen"},
        {"record and replay at once", {"--record", "a.rec", "--replay", "b.rec"}, "--re"},
        {"replay speed without a replay", {"--replay-speed", "2"}, "--replay-speed"},
        {"replay speed too high",
         {"--replay", "a.rec", "--replay-speed", "1000"},
         "--replay-speed"},
        {"headless without a replay", {"--headless"}, "--headless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLine options;
        const CommandLineOutcome outcome = Parse(c.args, &options);
        EXPECT_FALSE(outcome.run);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.output, "");
        // Only the first line is searched, because the usage after it lists option names itself
        // and could match without the message naming the culprit. With no line break, find gives
        // npos and substr keeps the whole text.
        const std::string firstLine = outcome.error.substr(0, outcome.error.find('\n'));
        EXPECT_NE(firstLine.find(c.named), std::string::npos) << outcome.error;
        // The usage belongs in the error text here, while the normal output stays empty.
        EXPECT_NE(outcome.error.find("Usage: tumbaroo"), std::string::npos) << outcome.error;
        EXPECT_NE(outcome.error.find("[--scaling smooth|sharp]"), std::string::npos)
            << outcome.error;
    }
}

}  // namespace
