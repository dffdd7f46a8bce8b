// The command line, read with CLI11.
#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include "app/Paths.h"

#ifndef TUMBAROO_VERSION
// Applies when the build passes no version of its own; --version then prints "tumbaroo unknown".
#define TUMBAROO_VERSION "unknown"
#endif

namespace {

// The picture's size at scale 1. ApplyCommandLine multiplies both numbers by --scale, so 3 asks
// for a 1920 x 1440 window.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

// One line naming every option with its value, built from the option table.
std::string UsageLine(const CLI::App& app) {
    std::string usage = "Usage: " + app.get_name();
    for (const CLI::Option* option : app.get_options()) {
        // The value's name, without the checks CLI11 appends after a colon.
        std::string value = option->get_type_name();
        // Without a colon, find gives npos and substr keeps the whole name.
        value = value.substr(0, value.find(':'));
        // Flags carry no type name, so they print as [--mute], while an option with a value prints
        // as [--scale N].
        usage += " [" + option->get_name() + (value.empty() ? "" : " " + value) + "]";
    }
    return usage;
}

// Part of the help's footer. The paths are resolved when the footer is built, before the arguments
// are parsed, so a --data-dir given in the same run does not show up in them.
std::string FilesText() {
    const std::string settings = SettingsFilePath();
    const std::string data = DefaultDataDir();
    std::string text = "Files:\n";
    text += "  settings     " +
            (settings.empty() ? std::string("(none: no home directory)") : settings) + "\n";
    text += "  data files   " + (data.empty() ? std::string("the working directory") : data) +
            ", or the --data-dir directory\n";
    const UserDir scores = ResolveUserDir(UserDirKind::Data);
    text += "  high scores  " +
            (scores.path.empty() ? std::string("(none: no home directory)")
                                 : scores.path + "/hiscores.txt") +
            "\n";
    return text;
}

}  // namespace

std::string DefaultDataDir() {
    return ResolveDataDir("", ExecutableDir(), GameDataDirLayout()).path;
}

std::string VersionText() {
    return std::string("tumbaroo ") + TUMBAROO_VERSION;
}

// Declares the options to CLI11, parses, then turns the result into an outcome. Plain values are
// bound straight to fields of options; the optional ones go through locals and are copied after
// the parse if they were given. CLI11 keeps references to these targets, so they must live until
// the parse is over.
CommandLineOutcome ParseCommandLine(int argc, const char* const* argv, CommandLine* options) {
    *options = CommandLine{};
    CLI::App app("Tumbaroo: a seesaw, two clowns and three rows of balloons.", "tumbaroo");
    app.set_version_flag("--version", VersionText(), "Show the version and end");
    app.set_help_flag("-h,--help", "Show this help and end");

    // The option table.
    bool fullscreen = false, windowed = false;
    int scale = 0;
    std::string scaling;
    CLI::Option* full = app.add_flag("--fullscreen", fullscreen, "Start fullscreen");
    CLI::Option* window = app.add_flag("--windowed", windowed, "Start in a window");
    // Giving both is a parse error, so the code after the parse never has to choose between them.
    full->excludes(window);
    // The range check makes 0 or 17 a parse error. Its empty description keeps CLI11 from adding
    // the range to the N shown in the help.
    CLI::Option* scaleOption =
        app.add_option(
               "--scale", scale,
               "Start in a window of N x 640 x 480 (1 to 16; the largest that fits the screen)")
            ->type_name("N")
            ->check(CLI::Range(1, kMaxCommandLineScale).description(""));
    CLI::Option* scalingOption =
        app.add_option("--scaling", scaling,
                       "How the picture fills the window: smooth (filtered) or sharp "
                       "(whole multiples, square pixels)")
            ->type_name("smooth|sharp")
            ->check(CLI::IsMember({"smooth", "sharp"}).description(""));
    std::string fps;
    CLI::Option* fpsOption =
        app.add_option("--fps", fps,
                       "How often a frame is drawn: display (once per refresh of the "
                       "display) or max (about 200 a second)")
            ->type_name("display|max")
            ->check(CLI::IsMember({"display", "max"}).description(""));
    app.add_flag("--mute", options->mute,
                 "Start without music and sound effects (M and N turn them on)");
    // The check works on a copy, so clearing the description leaves CLI11's shared
    // ExistingDirectory as it is. A path that is not an existing directory ends in a parse error.
    app.add_option("--data-dir", options->dataDir, "Where the pictures and sounds are")
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    CLI::Option* record =
        app.add_option("--record", options->recordFile, "Keep the game played in FILE")
            ->type_name("FILE");
    CLI::Option* replay = app.add_option("--replay", options->replayFile,
                                         "Play the game kept in FILE again (Esc stops it)")
                              ->type_name("FILE");
    // A run either records or replays; asking for both is refused by the parse.
    record->excludes(replay);
    // Bound straight to the field, so the default of 1.0 stands when the option is absent. Without
    // --replay it is a parse error.
    app.add_option("--replay-speed", options->replaySpeed,
                   "Replay N times as fast as the game was played (0.1 to 100)")
        ->type_name("N")
        ->needs(replay)
        ->check(CLI::Range(0.1, 100.0).description(""));
    app.add_flag("--headless", options->headless,
                 "Replay without a window or sound, as fast as it goes, and print the "
                 "final score, the high-score table and a hash of the last frame")
        ->needs(replay);
    app.add_option("--replay-sounds", options->replaySounds,
                   "Write the sounds the replay plays to FILE, one a line")
        ->type_name("FILE")
        ->needs(replay);
    app.add_flag("--trace", options->trace,
                 "Write the game's trace lines (focus changes, dropped clicks) to standard "
                 "error");
    app.footer(FilesText() +
               "\nKeys: F4 opens the options box (window, frames, sound and every key); F11 or "
               "Alt+Enter switch between window and fullscreen; M music, N sound effects, - and = "
               "the volume.\n"
               "Options are used for this run only; the settings file keeps what is changed "
               "in the game.");

    CommandLineOutcome outcome;
    // CLI11 reports help and version by throwing too, with types derived from ParseError. Their
    // handlers must stay ahead of the general one, or --help would end with exit code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        outcome.run = false;
        outcome.output = app.help();
        return outcome;
    } catch (const CLI::CallForVersion& version) {
        outcome.run = false;
        outcome.output = std::string(version.what()) + "\n";
        return outcome;
    } catch (const CLI::ParseError& e) {
        // The parse may have filled some bound fields before it failed, so options is set back to
        // its defaults below and the caller never sees half a command line.
        outcome.run = false;
        outcome.exitCode = 2;
        outcome.error = "tumbaroo: " + std::string(e.what()) + "\n" + UsageLine(app) +
                        "\nRun 'tumbaroo --help' for more.\n";
        *options = CommandLine{};
        return outcome;
    }
    // The count tells "not given" from a value: with neither flag the optional stays empty and the
    // player's setting is kept.
    if (full->count() > 0) {
        options->fullscreen = true;
    } else if (window->count() > 0) {
        options->fullscreen = false;
    }
    if (scaleOption->count() > 0) {
        options->scale = scale;
    }
    ScalingMode mode = ScalingMode::Smooth;
    // The starting value of mode never reaches options by itself; the option must have been given
    // and its name understood.
    if (scalingOption->count() > 0 && ParseScalingMode(scaling, &mode)) {
        options->scaling = mode;
    }
    FrameRate rate = FrameRate::Display;
    if (fpsOption->count() > 0 && ParseFrameRate(fps, &rate)) {
        options->frameRate = rate;
    }
    return outcome;
}

// Fields that were not given leave their setting untouched. The order matters: the scale block
// comes first because it also sets fullscreen.
void ApplyCommandLine(const CommandLine& options, Settings* settings) {
    if (options.scale) {
        // With --scale 2 this gives 1280 x 960.
        settings->windowWidth = kFrameWidth * *options.scale;
        settings->windowHeight = kFrameHeight * *options.scale;
        settings->scale = *options.scale;
        settings->maximised = false;
        settings->fullscreen = false;
    }
    // Comes after the scale so that "--scale 2 --fullscreen" starts fullscreen, with 1280 x 960
    // kept as the window's size.
    if (options.fullscreen) {
        settings->fullscreen = *options.fullscreen;
    }
    if (options.scaling) {
        settings->scaling = *options.scaling;
    }
    if (options.frameRate) {
        settings->frameRate = *options.frameRate;
    }
    // Can turn the sound off but not on: without --mute, a muted setting stays muted.
    if (options.mute) {
        settings->muted = true;
    }
}
