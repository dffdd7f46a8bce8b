// The program's entry point: reads the command line, finds the game's
// directories, reads the settings, installs the SDL2 implementation of our
// platform, runs the game's shell and returns its exit code.
#include <cstdio>

#include "../../common/CommandLine.h"
#include "../SdlPlatform.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "shell/TumbarooMain.h"

int main(int argc, char** argv) {
    CommandLine options;
    const CommandLineOutcome outcome = ParseCommandLine(argc, argv, &options);
    if (!outcome.run) {
        std::fputs(outcome.output.c_str(), stdout);
        std::fputs(outcome.error.c_str(), stderr);
        return outcome.exitCode;
    }
    // The game reads its pictures and sounds from its working directory: the
    // data directory becomes it; the high scores go to the player's own.
    if (!EnterGameDirectories(options.dataDir, GameDataDirLayout())) {
        return 2;
    }
    LoadRunSettings(SettingsFilePath());
    ApplyCommandLine(options, &TheSettings().current);

    // A service SDL cannot start is reported by the game when it is first
    // used (no window: nothing to show; no sound device: the game is silent).
    if (!InstallSdlWindowSystem()) {
        std::fprintf(stderr, "tumbaroo: the window system could not be started\n");
        ShutdownSdlPlatform();
        return 1;
    }
    InstallSdlGraphics();
    InstallSdlInput();
    InstallSdlSound();
    const int exitCode = TumbarooMain();
    ShutdownSdlPlatform();
    return exitCode;
}
