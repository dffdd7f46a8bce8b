// A whole game-path StepFrame, drawing included, through the SDL offscreen
// graphics: the real device and software renderer, SDL sound on its dummy
// driver, every data file, the window double (an error report is recorded
// instead of opening a box) and a scripted mouse. The player steers the
// seesaw under the falling clown, misses every fifth one and clicks the next
// one in; lives are topped up, so the game never ends and nothing is written.
// Prints the median and the spread per frame.
//
// Usage: bench_frame_step [data directory] [frames]
//        (default: $TUMBAROO_DATA_DIR, else build/data; 5000 frames)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "double/InputDouble.h"
#include "double/WindowDouble.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Seesaw.h"
#include "input/Input.h"
#include "render/Scene.h"
#include "sdl/GfxOffscreen.h"
#include "sdl/SdlPlatform.h"
#include "shell/TumbarooMain.h"
#include "support/game_start.h"
#include "support/scripted_player.h"

namespace {

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("TUMBAROO_DATA_DIR");
    const std::string dataDir = argc > 1 ? argv[1] : (env != nullptr ? env : "build/data");
    const int frames = argc > 2 ? std::max(100, std::atoi(argv[2])) : 5000;
    std::error_code error;
    std::filesystem::current_path(dataDir, error);
    if (error) {
        std::fprintf(stderr, "frame_step: cannot enter the data directory %s\n", dataDir.c_str());
        return 1;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    WindowDouble& win = InstallWindowDouble();
    InputDouble& input = InstallInputDouble();
    if (!InstallSdlOffscreenGraphics(640, 480)) {
        std::fprintf(stderr, "frame_step: the offscreen graphics did not start\n");
        return 1;
    }
    const bool sound = InstallSdlSound();

    std::string problem;
    if (!StartGameWindow(&problem)) {
        std::fprintf(stderr, "frame_step: %s\n", problem.c_str());
        return 1;
    }
    std::srand(7);
    uint32_t now = 100000;
    win.SetTime(now);
    g_frameTime = now;
    const auto loadStart = std::chrono::steady_clock::now();
    LoadGameResources(640.0f, 480.0f, g_hWnd);
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart)
            .count();
    const size_t startupReports = win.messageBoxes.size();
    g_showHelp = false;  // a first run would open the help box
    StartNewGame();

    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(frames));
    const int warmUp = 200;
    int running = 0;
    int launches = 0;
    bool buttonDown = false;
    const ClownObj* lastSeated = nullptr;
    for (int i = 0; i < warmUp + frames; ++i) {
        bool click = false;
        if (g_gameState == STATE_BEGIN || g_gameState == STATE_CLOWNDEATH) {
            click = now - g_clickBlockUntil < 0x80000000u;  // once the block is over
        }
        if (ClownObj* f = FlyingClown()) {
            bool flip = false;
            const double target =
                SteerTarget(*f, launches % 5 == 4 ? Aim::Miss : Aim::Strong, &flip);
            if (flip && g_gameState == STATE_RUNNING) {
                click = true;  // flip: the other end reaches
            }
            input.MoveMouse(static_cast<int32_t>(std::lround(target - g_seesawX)), 0);
        }
        const bool press = click && !buttonDown;
        input.SetButton(0, press);
        buttonDown = press;
        if (g_lives < 2)
            g_lives = 5;  // no game over: its dialogs would save the table

        now += 16;
        win.SetTime(now);
        const int stateBefore = g_gameState;
        const auto t0 = std::chrono::steady_clock::now();
        StepFrame(now);
        const auto t1 = std::chrono::steady_clock::now();
        if (i >= warmUp) {
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            if (stateBefore == STATE_RUNNING)
                ++running;
        }
        const ClownObj* seated =
            g_pClownA->seated ? g_pClownA : (g_pClownB->seated ? g_pClownB : nullptr);
        if (seated != nullptr && lastSeated != nullptr && seated != lastSeated)
            ++launches;
        lastSeated = seated;
        if (stateBefore == STATE_RUNNING && g_gameState == STATE_CLOWNDEATH)
            ++launches;
    }

    double sum = 0.0;
    for (double m : micros)
        sum += m;
    OffscreenFrame frame;
    const bool drawn = ReadOffscreenFrame(&frame);
    // The background covers the whole frame: no pixel keeps the clear colour.
    size_t clearPixels = 0;
    for (uint32_t pixel : frame.pixels)
        clearPixels += (pixel | 0xFF000000u) == 0xFF0000FFu;
    std::printf(
        "frame_step: %zu game-path frames after %d warm-up frames (%d running), "
        "%d catches and misses, score %u, sound %s\n",
        micros.size(), warmUp, running, launches, g_score, sound ? "on" : "off");
    std::printf(
        "frame_step: resources loaded in %.1f ms; %zu error reports at start-up, %zu "
        "during play; last frame %s, %zu of its pixels show the clear colour\n",
        loadMs, startupReports, win.messageBoxes.size() - startupReports,
        drawn ? "read back" : "not readable", clearPixels);
    std::printf(
        "frame_step: StepFrame with drawing: median %.1f us, p90 %.1f us, p99 %.1f us, "
        "max %.1f us, mean %.1f us (target: median <= 1500 us)\n",
        Percentile(micros, 0.5), Percentile(micros, 0.9), Percentile(micros, 0.99),
        Percentile(micros, 1.0), sum / static_cast<double>(micros.size()));
    for (const MessageBoxRecord& box : win.messageBoxes) {
        const size_t at = box.text.find("Extra Info: ");
        std::printf("frame_step: reported: %s\n",
                    at == std::string::npos ? box.title.c_str() : box.text.c_str() + at + 12);
    }
    Cleanup();
    ShutdownSdlPlatform();
    return 0;
}
