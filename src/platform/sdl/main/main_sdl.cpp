// The program's entry point: installs the SDL2 implementation of our
// platform, runs the game's shell and returns its exit code.
#include <cstdio>

#include "../SdlPlatform.h"
#include "shell/TumbarooMain.h"

int main() {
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
