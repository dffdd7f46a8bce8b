#pragma once
// The player's settings: kept in a small INI file in the user's configuration
// directory ($XDG_CONFIG_HOME/tumbaroo/settings.ini, ~/.config/tumbaroo/ by
// default), read once at start-up, changed by the command line for one run,
// and written back whenever the player changes one in the game.
//
// Adding a setting: a field in Settings with its default, and one row in the
// key table at the top of src/app/Settings.cpp (section, key, how
// the value is read and written). Nothing else reads or writes the file.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How the 640 x 480 frame fills a window of another size.
enum class ScalingMode {
    Smooth,  // as large as fits, aspect kept, filtered
    Sharp,   // the largest whole multiple that fits, nearest neighbour
};
const char* ScalingModeName(ScalingMode mode);  // "smooth", "sharp"
bool ParseScalingMode(std::string_view text, ScalingMode* mode);

// How often the game draws a frame.
enum class FrameRate {
    Display,  // once per refresh of the display
    Max,      // as often as the frame step allows (a frame every 5 ms, about 200 a second)
};
const char* FrameRateName(FrameRate rate);  // "display", "max"
bool ParseFrameRate(std::string_view text, FrameRate* rate);

struct Settings {
    // [window] The window's client size in desktop units (used whenever the
    // game is not fullscreen; 0 x 0, written "auto", lets the game choose for
    // the desktop), whether it is maximised (the size is then the one it gets
    // back when restored), whether it starts fullscreen, and the scaling.
    int windowWidth = 0;
    int windowHeight = 0;
    bool maximised = false;
    bool fullscreen = false;
    ScalingMode scaling = ScalingMode::Smooth;
    // [display] fps: display or max.
    FrameRate frameRate = FrameRate::Display;

    // [sound] Music and sound effects on or off, the master volume in percent
    // (0 to 100, in steps of 10).
    bool music = false;
    bool effects = true;
    int volume = 100;
    // --mute: this run starts silent. Only ever set by the command line; never written.
    bool muted = false;
    // --scale N: this run's window at N times the frame, or the largest
    // multiple that fits. Only ever set by the command line; never written.
    int scale = 0;

    // Keys this version does not know ("section", "key", value), kept as they
    // were read so that a newer version's settings survive our writes.
    struct Extra {
        std::string section, key, value;
        bool operator==(const Extra&) const = default;
    };
    std::vector<Extra> extras;

    bool operator==(const Settings&) const = default;
};

// Limits of the window size a setting or option may ask for.
constexpr int kMinWindowWidth = 160;
constexpr int kMinWindowHeight = 120;
constexpr int kMaxWindowSize = 16384;

// The settings file's text for `settings`, and the settings a text holds.
// Whatever cannot be understood (a line that is not INI, a value out of
// range or of the wrong kind) leaves that setting at its default; `problem`
// then describes the first such thing in one line (empty when all was read).
std::string FormatSettings(const Settings& settings);
Settings ParseSettings(std::string_view text, std::string* problem);

// Where the settings file lives: $XDG_CONFIG_HOME/tumbaroo/settings.ini when
// that variable holds an absolute path, otherwise ~/.config/tumbaroo/...;
// empty when no home directory is known (the settings are then not kept).
std::string SettingsFilePath();

// Reads the file at `path`. A missing file gives the defaults silently (the
// first run); an unreadable file, one larger than any settings file would be,
// or content that is not understood gives the defaults for what could not be
// read, and `warning` says so in one line.
Settings ReadSettingsFile(const std::string& path, std::string* warning);
// Writes the file atomically: a temporary file beside it, then a rename over
// it; the directory is made if it is missing. False, with `error` in one line,
// if it could not be written (the old file is then untouched).
bool WriteSettingsFile(const std::string& path, const Settings& settings, std::string* error);

// The settings of this run, shared by the entry point, the platform and the
// game. `saved` is what the file holds; `current` is what this run uses: the
// saved settings with the command line's overrides on top.
struct RunSettings {
    std::string path;  // the settings file; empty = nothing is written
    Settings saved;
    Settings current;
};
RunSettings& TheSettings();

// Start-up: reads the file at `path` into both the saved and the current
// settings; a warning goes to standard error as one line.
void LoadRunSettings(const std::string& path);

// Writes the saved settings to the file (see ChangeSetting).
void SaveRunSettings();

// The player changed a setting in the game: the change applies to this run
// and to the saved settings, and the file is written at once if the saved
// settings changed (a failure is one line on standard error; the game goes on).
template <class Change>
void ChangeSetting(Change&& change) {
    RunSettings& run = TheSettings();
    change(run.current);
    const Settings before = run.saved;
    change(run.saved);
    if (!(run.saved == before)) {
        SaveRunSettings();
    }
}
