// The CPU of a game frame with and without an on-screen prompt, in a real
// window: the game's own resources and DrawGameFrame on the SDL window
// system and graphics (software renderer where OpenGL is a software
// rasteriser), the input double, SDL sound on its dummy driver. The same new
// game is drawn in play (no prompt), before its first clown ("Click to send
// in the next clown") and paused ("PAUSED" and its hint); the prompt frames
// should cost at most about twice the frame in play.
//
// Usage: bench_prompt_frame [data directory] [frames]
//        (default: $TUMBAROO_DATA_DIR, else build/data; 1000 frames a state)
//        Needs a display: `Xvfb :99 & DISPLAY=:99 bench_prompt_frame`.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "double/InputDouble.h"
#include "game/GameState.h"
#include "input/Input.h"
#include "platform/Window.h"
#include "render/Scene.h"
#include "sdl/SdlPlatform.h"
#include "shell/TumbarooMain.h"
#include "support/game_start.h"

namespace {

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);  // all threads of the process
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median CPU of `frames` game frames drawn in a state, after a warm-up.
double Frames(int state, int lastState, int frames) {
    g_gameState = state;
    g_lastState = lastState;
    std::vector<double> cpu;
    for (int n = -50; n < frames; ++n) {
        const double c0 = CpuMs();
        Msg msg;
        if (Win().PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Win().TranslateMessage(&msg);
            Win().DispatchMessage(&msg);
        }
        DrawGameFrame();
        if (n >= 0) {
            cpu.push_back(CpuMs() - c0);
        }
    }
    return Median(cpu);
}

}  // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("TUMBAROO_DATA_DIR");
    const std::string dataDir = argc > 1 ? argv[1] : (env != nullptr ? env : "build/data");
    const int frames = argc > 2 ? std::max(100, std::atoi(argv[2])) : 1000;
    std::error_code error;
    std::filesystem::current_path(dataDir, error);
    if (error) {
        std::fprintf(stderr, "prompt_frame: cannot enter the data directory %s\n", dataDir.c_str());
        return 1;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!InstallSdlWindowSystem() || !InstallSdlGraphics()) {
        std::fprintf(stderr, "prompt_frame: no window system (is DISPLAY set?)\n");
        return 1;
    }
    InstallInputDouble();
    InstallSdlSound();

    std::string problem;
    GameWindowPlace popup;
    popup.style = WS_POPUP;
    if (!StartGameWindow(&problem, popup)) {
        std::fprintf(stderr, "prompt_frame: %s\n", problem.c_str());
        return 1;
    }
    g_frameTime = Win().TimeGetTime();
    LoadGameResources(640.0f, 480.0f, g_hWnd);
    g_showHelp = false;
    StartNewGame();

    const double play = Frames(STATE_RUNNING, STATE_GNONE, frames);
    const double begin = Frames(STATE_BEGIN, STATE_GNONE, frames);
    const double paused = Frames(STATE_PAUSED, STATE_RUNNING, frames);
    std::printf("prompt_frame: median CPU per game frame in a 640 x 480 window (all threads)\n");
    std::printf("prompt_frame: in play, no prompt:          %.3f ms\n", play);
    std::printf("prompt_frame: before the first clown:      %.3f ms (%.2f x play)\n", begin,
                begin / play);
    std::printf("prompt_frame: paused:                      %.3f ms (%.2f x play)\n", paused,
                paused / play);
    std::printf("prompt_frame: target: a prompt frame <= 2 x the frame in play\n");
    Cleanup();
    ShutdownSdlPlatform();
    return 0;
}
