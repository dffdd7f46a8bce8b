// The world step of a game frame: StepFrame with everything but the drawing
// (no graphics device is installed, so the frame draws nothing), on the test
// doubles of the window, input and sound services. A scripted player steers
// the seesaw under the falling clown, lets every fifth clown fall, and clicks
// the next one in (the scripted player of the whole-play tests). Prints the mean, median and 99th
// percentile per frame.
//
// Usage: bench_world_step [frames]   (default 10000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "InputDouble.h"
#include "WindowDouble.h"
#include "game/BalloonRows.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Seesaw.h"
#include "highscores/HighScores.h"
#include "input/Input.h"
#include "support/scripted_player.h"
#include "support/temp_dir.h"

namespace {

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void PlaceRows() {
    AnimObj* rows[3] = {g_redRow, g_blueRow, g_yellowRow};
    const float ys[3] = {180.0f, 150.0f, 120.0f};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < kBalloonsPerRow; ++i) {
            AnimObj& b = rows[r][i];
            b.x = static_cast<float>(60 * i - 300);
            b.y = ys[r];
            b.speed = (r == 1 ? -1.0 : 1.0) * static_cast<double>(0.1f);
            b.radius = 12.0f;
        }
    }
    for (int i = 0; i < 2; ++i) {
        g_trampolines[i].x = i == 0 ? -295.0f : 295.0f;
        g_trampolines[i].y = -170.0f;
        g_trampolines[i].radius = 5.0f;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;

    // A game over saves the high-score table: work in a directory of our own.
    ScopedWorkingDir workDir("bench");
    if (workDir.path().empty()) {
        std::fprintf(stderr, "world_step: no temporary directory\n");
        return 1;
    }

    WindowDouble& win = InstallWindowDouble();
    InputDouble& input = InstallInputDouble();
    InitInput(nullptr);
    SetDefaultHighScores();
    std::srand(7);
    PlaceRows();
    LoadClowns();  // no device: the clowns report their missing quads and play on
    win.messageBoxes.clear();

    g_frameTime = 100000;
    ScriptedPlayer player(input, win, g_frameTime);
    StartNewGame();

    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(frames));
    int launches = 0;  // catches and deaths
    const ClownObj* lastSeated = nullptr;
    int deaths = 0;
    int games = 1;
    for (int i = 0; i < frames; ++i) {
        // Strong catches, every fifth clown let fall, the next one clicked in
        // once the click block is over.
        if ((g_gameState == STATE_BEGIN || g_gameState == STATE_CLOWNDEATH ||
             g_gameState == STATE_GAMEOVER) &&
            player.now - g_clickBlockUntil < 0x80000000u) {
            player.Click();
        }
        player.PrepareFrame(launches % 5 == 4 ? Aim::Miss : Aim::Strong);
        const int stateBefore = g_gameState;
        const auto t0 = std::chrono::steady_clock::now();
        StepFrame(player.now);
        const auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());

        // A catch puts the other clown on the seat.
        const ClownObj* seated =
            g_pClownA->seated ? g_pClownA : (g_pClownB->seated ? g_pClownB : nullptr);
        if (seated != nullptr && lastSeated != nullptr && seated != lastSeated) {
            ++launches;
        }
        lastSeated = seated;
        if (stateBefore == STATE_RUNNING && g_gameState == STATE_CLOWNDEATH) {
            ++deaths;
            ++launches;
        }
        if (stateBefore == STATE_GAMEOVER && g_gameState == STATE_BEGIN) {
            ++games;
        }
    }

    double sum = 0.0;
    for (double m : micros) {
        sum += m;
    }
    std::printf("world_step: %d frames of scripted play (%d catches, %d deaths, %d games)\n",
                frames, launches - deaths, deaths, games);
    std::printf(
        "world step per frame (StepFrame without drawing): mean %.2f us, median %.2f us, "
        "p99 %.2f us, max %.2f us (target <= 20 us)\n",
        sum / static_cast<double>(micros.size()), Percentile(micros, 0.5), Percentile(micros, 0.99),
        Percentile(micros, 1.0));

    ReleaseInput();
    return 0;
}
