#pragma once
// The program's command line: what a player may ask of one run. Options
// override the settings for that run only; they are never saved.
//
// Adding an option: a field here, its line in the option table of
// ParseCommandLine (src/app/CommandLine.cpp), and what it changes
// in ApplyCommandLine (or in the entry point, for what is not a setting).
#include <optional>
#include <string>

#include "app/Settings.h"

struct CommandLine {
    std::optional<bool> fullscreen;      // --fullscreen, --windowed
    std::optional<int> scale;            // --scale N: the window at N x 640 x 480
    std::optional<ScalingMode> scaling;  // --scaling smooth|sharp
    std::optional<FrameRate> frameRate;  // --fps display|max
    std::string dataDir;                 // --data-dir DIR; empty = DefaultDataDir()
    bool mute = false;                   // --mute: no music and no sound effects this run
    std::string recordFile;              // --record FILE: the game played is kept in FILE
    std::string replayFile;              // --replay FILE: the game in FILE is played again
    double replaySpeed = 1.0;            // --replay-speed N: N times as fast as it was played
    bool headless = false;               // --headless: the replay with no window and no sound,
                                         // as fast as it goes; prints the outcome
    std::string replaySounds;            // --replay-sounds FILE: the sounds a replay played
    bool trace = false;                  // --trace: the game's trace lines on standard error
};

// The largest --scale: beyond it no screen has room for the window.
constexpr int kMaxCommandLineScale = 16;

struct CommandLineOutcome {
    bool run = true;     // false: print and end with exitCode, nothing started
    int exitCode = 0;    // 0 after --help and --version, 2 after a bad option
    std::string output;  // for standard output (help, version)
    std::string error;   // for standard error (a bad option: what is wrong, then the usage)
};

// Reads the arguments (argv[0] is the program). `options` holds what was given.
CommandLineOutcome ParseCommandLine(int argc, const char* const* argv, CommandLine* options);

// The command line's overrides of this run's settings. --scale sets the
// window's size (the largest multiple up to N that fits the desktop), and
// starts the game in a window, not maximised, unless --fullscreen is given.
void ApplyCommandLine(const CommandLine& options, Settings* settings);

// Where the pictures and sounds are when --data-dir is not given: the build's
// data directory or the installed one (see app/Paths.h); empty when
// neither exists.
std::string DefaultDataDir();

// The version line of --version.
std::string VersionText();
