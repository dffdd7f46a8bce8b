// The settings file: INI text read with inih, written atomically.
#include "app/Settings.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/Files.h"
#include "app/Paths.h"

namespace {

bool ReadInt(std::string_view text, int low, int high, int* out) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

bool ReadBool(std::string_view text, bool* out) {
    for (const char* yes : {"true", "yes", "on", "1"}) {
        if (text == yes) {
            *out = true;
            return true;
        }
    }
    for (const char* no : {"false", "no", "off", "0"}) {
        if (text == no) {
            *out = false;
            return true;
        }
    }
    return false;
}

const char* BoolText(bool value) {
    return value ? "true" : "false";
}

// A window side: "auto" (0, the game chooses) or a number of desktop units.
bool ReadSize(std::string_view text, int low, int* out) {
    if (text == "auto") {
        *out = 0;
        return true;
    }
    return ReadInt(text, low, kMaxWindowSize, out);
}

std::string SizeText(int size) {
    return size > 0 ? std::to_string(size) : std::string("auto");
}

// Every setting the file holds, in the order it is written. A row reads the
// value's text into the settings (false: not understood, the setting keeps
// its default) and writes it back as text.
struct KeyRow {
    const char* section;
    const char* key;
    bool (*read)(std::string_view text, Settings& settings);
    std::string (*write)(const Settings& settings);
};

const KeyRow kKeys[] = {
    {"window", "width",
     [](std::string_view t, Settings& s) { return ReadSize(t, kMinWindowWidth, &s.windowWidth); },
     [](const Settings& s) { return SizeText(s.windowWidth); }},
    {"window", "height",
     [](std::string_view t, Settings& s) { return ReadSize(t, kMinWindowHeight, &s.windowHeight); },
     [](const Settings& s) { return SizeText(s.windowHeight); }},
    {"window", "maximised",
     [](std::string_view t, Settings& s) { return ReadBool(t, &s.maximised); },
     [](const Settings& s) { return std::string(BoolText(s.maximised)); }},
    {"window", "fullscreen",
     [](std::string_view t, Settings& s) { return ReadBool(t, &s.fullscreen); },
     [](const Settings& s) { return std::string(BoolText(s.fullscreen)); }},
    {"window", "scaling",
     [](std::string_view t, Settings& s) { return ParseScalingMode(t, &s.scaling); },
     [](const Settings& s) { return std::string(ScalingModeName(s.scaling)); }},
    {"display", "fps",
     [](std::string_view t, Settings& s) { return ParseFrameRate(t, &s.frameRate); },
     [](const Settings& s) { return std::string(FrameRateName(s.frameRate)); }},
    {"sound", "music", [](std::string_view t, Settings& s) { return ReadBool(t, &s.music); },
     [](const Settings& s) { return std::string(BoolText(s.music)); }},
    {"sound", "effects", [](std::string_view t, Settings& s) { return ReadBool(t, &s.effects); },
     [](const Settings& s) { return std::string(BoolText(s.effects)); }},
    {"sound", "volume",
     [](std::string_view t, Settings& s) {
         int volume = 0;
         if (!ReadInt(t, 0, 100, &volume) || volume % 10 != 0) {
             return false;
         }
         s.volume = volume;
         return true;
     },
     [](const Settings& s) { return std::to_string(s.volume); }},
};

// No settings file comes near this; anything larger is not one.
constexpr size_t kMaxFileBytes = 64 * 1024;

struct ParseState {
    Settings settings;
    std::string firstBadValue;
    int badValues = 0;
};

// A key we do not know is written back as "key = value" in its section, so it
// is kept only if that line reads back the same: printable text, a line short
// enough to be read whole, no blank at either end of the key or the value, a
// key that does not start a comment or a section, a value without an
// inline comment (it is written after " = ", so a value that begins with ';' would be one).
bool Keepable(std::string_view section, std::string_view key, std::string_view value) {
    auto printable = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x20 && u != 0x7f;
        });
    };
    // The reader takes a line of at most INI_MAX_LINE - 1 characters with its
    // line end; a longer one would come back as two.
    constexpr size_t kLongest = INI_MAX_LINE - 2;
    const bool fits = key.size() + 3 + value.size() <= kLongest && section.size() + 2 <= kLongest;
    // Blanks around a key or a value are not read back (a continuation line
    // can give a key cut short before a blank).
    auto trimmed = [](std::string_view text) {
        return text.empty() || (text.front() != ' ' && text.back() != ' ');
    };
    return fits && trimmed(key) && trimmed(value) && !key.empty() &&
           key.find_first_of("[;#") != 0 && section.find(']') == std::string_view::npos &&
           value.find(" ;") == std::string_view::npos && !value.starts_with(';') &&
           value.find("\t;") == std::string_view::npos && printable(section) && printable(key) &&
           printable(value);
}

int OnValue(void* user, const char* section, const char* key, const char* value) {
    auto* state = static_cast<ParseState*>(user);
    for (const KeyRow& row : kKeys) {
        if (std::strcmp(row.section, section) == 0 && std::strcmp(row.key, key) == 0) {
            if (!row.read(value, state->settings)) {
                if (state->badValues++ == 0) {
                    state->firstBadValue = std::string("\"") + value + "\" is not a value for [" +
                                           section + "] " + key;
                }
            }
            return 1;
        }
    }
    // Someone else's key (a newer version's): kept as it is, the last one wins;
    // a line that would not read back as the same key and value is dropped.
    if (!Keepable(section, key, value)) {
        return 1;
    }
    for (Settings::Extra& extra : state->settings.extras) {
        if (extra.section == section && extra.key == key) {
            extra.value = value;
            return 1;
        }
    }
    state->settings.extras.push_back(Settings::Extra{section, key, value});
    return 1;  // a value never stops the reading; only lines that are not INI count
}

}  // namespace

const char* ScalingModeName(ScalingMode mode) {
    return mode == ScalingMode::Sharp ? "sharp" : "smooth";
}

bool ParseScalingMode(std::string_view text, ScalingMode* mode) {
    if (text == "smooth") {
        *mode = ScalingMode::Smooth;
        return true;
    }
    if (text == "sharp") {
        *mode = ScalingMode::Sharp;
        return true;
    }
    return false;
}

const char* FrameRateName(FrameRate rate) {
    return rate == FrameRate::Max ? "max" : "display";
}

bool ParseFrameRate(std::string_view text, FrameRate* rate) {
    if (text == "display") {
        *rate = FrameRate::Display;
        return true;
    }
    if (text == "max") {
        *rate = FrameRate::Max;
        return true;
    }
    return false;
}

namespace {
// The sections in the order the file has them: ours, then the others' in the
// order their keys were met.
std::vector<std::string> SectionOrder(const Settings& settings) {
    std::vector<std::string> sections;
    auto addSection = [&](const std::string& name) {
        if (std::find(sections.begin(), sections.end(), name) == sections.end()) {
            sections.push_back(name);
        }
    };
    for (const KeyRow& row : kKeys) {
        addSection(row.section);
    }
    for (const Settings::Extra& extra : settings.extras) {
        addSection(extra.section);
    }
    return sections;
}
}  // namespace

std::string FormatSettings(const Settings& settings) {
    std::string text =
        "; Tumbaroo settings, written by the game. Keys it does not know are kept.\n";
    const std::vector<std::string> sections = SectionOrder(settings);
    for (const std::string& section : sections) {
        text += "\n[" + section + "]\n";
        for (const KeyRow& row : kKeys) {
            if (section == row.section) {
                text += std::string(row.key) + " = " + row.write(settings) + "\n";
            }
        }
        for (const Settings::Extra& extra : settings.extras) {
            if (extra.section == section) {
                text += extra.key + " = " + extra.value + "\n";
            }
        }
    }
    return text;
}

Settings ParseSettings(std::string_view text, std::string* problem) {
    problem->clear();
    if (text.find('\0') != std::string_view::npos) {
        *problem = "it is not a text file";
        return Settings{};
    }
    ParseState state;
    const std::string terminated(text);
    const int firstBadLine = ini_parse_string(terminated.c_str(), &OnValue, &state);
    if (firstBadLine > 0) {
        *problem = "line " + std::to_string(firstBadLine) + " is not a setting";
    } else if (firstBadLine < 0) {
        *problem = "it could not be read";
        return Settings{};
    }
    if (state.badValues > 0) {
        *problem += (problem->empty() ? "" : "; ") + state.firstBadValue;
    }
    // Other keys in the order the file will have them (grouped by section),
    // so that what is read back from our own file is the same.
    const std::vector<std::string> sections = SectionOrder(state.settings);
    auto rank = [&](const Settings::Extra& e) {
        return std::find(sections.begin(), sections.end(), e.section) - sections.begin();
    };
    std::stable_sort(
        state.settings.extras.begin(), state.settings.extras.end(),
        [&](const Settings::Extra& a, const Settings::Extra& b) { return rank(a) < rank(b); });
    return state.settings;
}

std::string SettingsFilePath() {
    const UserDir dir = ResolveUserDir(UserDirKind::Config);
    return dir.path.empty() ? std::string() : dir.path + "/settings.ini";
}

Settings ReadSettingsFile(const std::string& path, std::string* warning) {
    warning->clear();
    errno = 0;
    std::FILE* file = OpenReadableFile(path.c_str());
    if (file == nullptr) {
        if (errno != ENOENT) {
            *warning = std::string("cannot be read (") + std::strerror(errno) + ")";
        }
        return Settings{};
    }
    std::string text(kMaxFileBytes + 1, '\0');
    const size_t n = std::fread(text.data(), 1, text.size(), file);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        *warning = std::string("cannot be read (") + std::strerror(error) + ")";
        return Settings{};
    }
    if (n > kMaxFileBytes) {
        *warning = "too large to be a settings file";
        return Settings{};
    }
    text.resize(n);
    std::string problem;
    Settings settings = ParseSettings(text, &problem);
    if (!problem.empty()) {
        *warning = problem;
    }
    return settings;
}

bool WriteSettingsFile(const std::string& path, const Settings& settings, std::string* error) {
    namespace fs = std::filesystem;
    error->clear();
    const fs::path target(path);
    std::error_code ec;
    // The player's own directory: made for the player only (0700).
    if (target.has_parent_path() && !fs::is_directory(target.parent_path(), ec)) {
        const std::string dir = fs::absolute(target.parent_path(), ec).string();
        std::string problem;
        int failure = 0;
        if (!MakeUserDir(dir, &problem, &failure)) {
            *error = "cannot make " + dir + " (" + std::strerror(failure) + ")";
            return false;
        }
    }
    // The new settings replace the old file only once they are complete on
    // disk; a file the player could not read or write is left as it is.
    const std::string text = FormatSettings(settings);
    if (const int failure = ReplaceFileAtomically(path.c_str(), text.data(), text.size());
        failure != 0) {
        *error = std::string("cannot be written (") + std::strerror(failure) + ")";
        return false;
    }
    return true;
}

RunSettings& TheSettings() {
    static RunSettings run;
    return run;
}

void LoadRunSettings(const std::string& path) {
    RunSettings& run = TheSettings();
    run.path = path;
    ClearStaleReplacements(path.c_str());  // what a save cut short left
    std::string warning;
    run.saved = path.empty() ? Settings{} : ReadSettingsFile(path, &warning);
    run.current = run.saved;
    if (!warning.empty()) {
        std::fprintf(stderr, "tumbaroo: settings file %s: %s; defaults used\n", path.c_str(),
                     warning.c_str());
    }
}

void SaveRunSettings() {
    RunSettings& run = TheSettings();
    if (run.path.empty()) {
        return;
    }
    std::string error;
    if (!WriteSettingsFile(run.path, run.saved, &error)) {
        std::fprintf(stderr, "tumbaroo: settings file %s: %s\n", run.path.c_str(), error.c_str());
    }
}
