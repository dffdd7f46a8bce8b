// The program's entry point: reads the command line, finds the game's
// directories, reads the settings, installs the SDL2 implementation of our
// platform, runs the game's shell and returns its exit code. With --record
// or --replay a layer over the installed services keeps or gives back what
// enters the game (src/app/Replay).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <sys/stat.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "app/CommandLine.h"
#include "app/Files.h"
#include "app/Fnv1a.h"
#include "app/Paths.h"
#include "app/Replay.h"
#include "app/Settings.h"
#include "render/Scene.h"
#include "sdl/GfxOffscreen.h"
#include "sdl/PicturesAhead.h"
#include "sdl/SdlPlatform.h"
#include "shell/GameRecord.h"
#include "shell/TumbarooMain.h"

namespace {

// Exit codes of a replay: a file that cannot be replayed, a game that went
// another way than the recorded one.
constexpr int kBadRecordingExitCode = 2;
constexpr int kReplayDivergedExitCode = 3;

uint32_t s_lastFrameHash = 0;
bool s_haveLastFrame = false;

// The headless replay's last frame: the offscreen surface keeps it after the
// game has released its device.
void HashLastFrame() {
    OffscreenFrame frame;
    if (!ReadOffscreenFrame(&frame)) {
        return;
    }
    Fnv1a hash;  // each pixel's bytes, the lowest first
    for (uint32_t pixel : frame.pixels) {
        for (int i = 0; i < 4; ++i) {
            hash.AddByte(static_cast<uint8_t>(pixel >> (8 * i)));
        }
    }
    s_lastFrameHash = hash.Value();
    s_haveLastFrame = true;
    // For comparing two builds' last frames pixel by pixel: TUMBAROO_LAST_FRAME
    // names a file that gets the frame as a PAM image (RGBA rows).
    if (const char* dump = std::getenv("TUMBAROO_LAST_FRAME"); dump != nullptr && *dump != '\0') {
        std::ofstream out(dump, std::ios::binary);
        out << "P7\nWIDTH " << frame.width << "\nHEIGHT " << frame.height
            << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        for (uint32_t pixel : frame.pixels) {
            const char rgba[4] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                                  static_cast<char>(pixel), static_cast<char>(pixel >> 24)};
            out.write(rgba, 4);
        }
    }
}

// A replay keeps its high scores apart from the player's: the table the
// recorded game started with, in a directory of its own.
std::string ReplayTableDir(const std::string& table) {
    // Held while the replay runs; what a killed replay left is cleared.
    std::string dir = MakeHeldTemporaryDir("tumbaroo-replay-");
    if (!dir.empty() && !table.empty()) {
        std::ofstream(dir + "/hiscores.txt", std::ios::binary) << table;
    }
    return dir;
}

int ReportReplay(const CommandLine& options, int exitCode, const std::string& tableDir) {
    const ReplayReport report = CurrentReplayReport();
    if (options.headless) {
        std::printf("frames %u\n", report.frames);
        std::printf("score %u\n", LastGameScore());
        std::printf("table\n%s", HighScoreTableText().c_str());
        if (s_haveLastFrame) {
            std::printf("frame hash %08x\n", s_lastFrameHash);
        }
    }
    if (report.truncated) {
        std::fprintf(stderr, "tumbaroo: %s ends early (after %zu bytes): replayed up to frame %u\n",
                     options.replayFile.c_str(), report.validBytes, report.frames);
    }
    if (report.stopped && !report.reachedEnd) {
        std::fprintf(stderr, "tumbaroo: replay stopped at frame %u\n", report.frames);
    }
    if (!tableDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tableDir, ec);
    }
    if (report.diverged) {
        std::fprintf(stderr, "tumbaroo: the replay differs from %s at frame %u: %s\n",
                     options.replayFile.c_str(), report.divergedFrame, report.divergence.c_str());
        return kReplayDivergedExitCode;
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // The page's C library starts with a file mask that takes every
    // permission away: the table and the settings it saves could not be
    // read back. The desktop's usual mask instead.
    umask(022);
#endif
    CommandLine options;
    const CommandLineOutcome outcome = ParseCommandLine(argc, argv, &options);
    if (!outcome.run) {
        std::fputs(outcome.output.c_str(), stdout);
        std::fputs(outcome.error.c_str(), stderr);
        return outcome.exitCode;
    }
    SdlSetTraceOutput(options.trace);
    // Recordings are named from where the player started the game.
    std::error_code ec;
    const std::filesystem::path startDir = std::filesystem::current_path(ec);
    auto fromStart = [&startDir](const std::string& file) {
        return file.empty() ? file : (startDir / file).string();
    };
    const std::string recordFile = fromStart(options.recordFile);
    const std::string replayFile = fromStart(options.replayFile);
    const std::string soundsFile = fromStart(options.replaySounds);

    // The game reads its pictures and sounds from its working directory: the
    // data directory becomes it; the high scores go to the player's own.
    if (!EnterGameDirectories(options.dataDir, GameDataDirLayout())) {
        return 2;
    }
    LoadRunSettings(SettingsFilePath());
    ApplyCommandLine(options, &TheSettings().current);
    const std::string dataDir = std::filesystem::current_path(ec).string();

    if (options.headless) {
        // No display and no sound device needed.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
#ifndef __EMSCRIPTEN__
        // (The page keeps the browser's audio: SDL's dummy driver needs a
        // thread the page does not have, and a game without its sounds
        // would draw other random numbers than the recorded one.)
        setenv("SDL_AUDIODRIVER", "dummy", 1);
#endif
    }

    // The first frames' pictures are decoded on a thread of their own while
    // SDL, the display and the window start on this one.
    DecodePicturesAhead({std::begin(kSetupPictures), std::end(kSetupPictures)});

    // A service SDL cannot start is reported by the game when it is first
    // used (no window: nothing to show; no sound device: the game is silent).
    if (!InstallSdlWindowSystem()) {
        std::fprintf(stderr, "tumbaroo: the window system could not be started\n");
        ShutdownSdlPlatform();
        return 1;
    }
    std::string tableDir;
    if (!replayFile.empty()) {
        ReplayOptions replay;
        replay.speed = options.headless ? 0.0 : options.replaySpeed;
        replay.watch = !options.headless;
        replay.soundsFile = soundsFile;
        replay.drawEveryFrame = !options.headless;
        std::string table, error;
        if (!StartReplay(replayFile, dataDir, replay, &table, &error)) {
            std::fprintf(stderr, "tumbaroo: cannot replay %s\n", error.c_str());
            ShutdownSdlPlatform();
            return kBadRecordingExitCode;
        }
        tableDir = ReplayTableDir(table);
        SetUserDataDir(tableDir);
        // The recorded player's sound keys and window changes apply to the
        // replay only: the viewer's settings file is never written.
        TheSettings().path.clear();
    } else if (!recordFile.empty()) {
        std::string error;
        if (!StartRecording(recordFile, dataDir, UserDataFile("hiscores.txt"), &error)) {
            std::fprintf(stderr, "tumbaroo: cannot record: %s\n", error.c_str());
            ShutdownSdlPlatform();
            return 1;
        }
    }
    if (options.headless) {
        InstallSdlOffscreenGraphics();
    } else {
        InstallSdlGraphics();
    }
    InstallSdlInput();
    InstallSdlSound();
    int exitCode = TumbarooMain();
    FinishRecording();
    if (options.headless) {
        HashLastFrame();
    }
    if (!replayFile.empty()) {
        exitCode = ReportReplay(options, exitCode, tableDir);
    }
    ShutdownSdlPlatform();
#ifdef __EMSCRIPTEN__
    // The page's program ends here even though its timers and the browser's
    // events would keep it running (the page then says that the game ended).
    emscripten_force_exit(exitCode);
#endif
    return exitCode;
}
