#pragma once
// The game's pace under the ways its frame step can be driven, on the test
// doubles: the main loop's pacer at a display's refresh rate (its steps, only
// the last of each frame shown, the frame's mouse motion shared among them),
// steps handed straight to StepFrame 5 ms apart (the pace the game is tuned
// to), and one frame step per refresh on the measured time (how the game was
// paced before its steps were fixed). For the pace tests and the pace benchmark.
//
//     PaceWorld(start);                       // a new game, the same every time
//     RunLoop(PaceLoop::Display, 60, win, start, 20000, input, observe);
//
// `input(now, sinceMs)` sets the devices before each frame (each step in the
// 5 ms loop) from the clock; `observe()` runs after every step and returns
// false to stop.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/ControlFeed.h"
#include "double/WindowDouble.h"
#include "game/BalloonRows.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Seesaw.h"
#include "render/Scene.h"
#include "shell/FramePacing.h"
#include "support/game_globals.h"

enum class PaceLoop { Steps5Ms, Display, FramePerRefresh };

inline const char* PaceLoopName(PaceLoop loop) {
    switch (loop) {
        case PaceLoop::Steps5Ms:
            return "steps 5 ms apart";
        case PaceLoop::Display:
            return "the main loop's steps";
        case PaceLoop::FramePerRefresh:
            return "a frame step per refresh";
    }
    return "?";
}

// A new game in STATE_BEGIN at `start` (its click block over 100 ms later):
// the rows, trampolines and seesaw in their loaded places, the random
// generator seeded, the game's speed `speed`.
inline void PaceWorld(uint32_t start, double speed = kBaseSpeed) {
    ResetGameGlobals();
    Controls().Reset();
    std::srand(20270103);
    AnimObj* rows[3] = {g_redRow, g_blueRow, g_yellowRow};
    const float ys[3] = {180.0f, 150.0f, 120.0f};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < kBalloonsPerRow; ++i) {
            AnimObj& b = rows[r][i];
            b = AnimObj{};
            b.x = static_cast<float>(60 * i - 300);
            b.y = ys[r];
            b.speed = (r == 1 ? -1.0 : 1.0) * static_cast<double>(0.1f);
            b.radius = 12.0f;
            b.nextFrameTime = start;
        }
    }
    for (int i = 0; i < 2; ++i) {
        AnimObj& t = g_trampolines[i];
        t.x = i == 0 ? -295.0f : 295.0f;
        t.y = -170.0f;
        t.radius = 5.0f;
        t.frame = 0;
        t.popping = 0;
        t.pressed = false;
    }
    g_seesawX = 0.0f;
    g_seesawY = -135.0f;
    g_seesawRadius = 5.0f;
    g_seesawTilting = false;
    g_frameTime = start - 100;  // the first step is 100 ms after the last
    StartNewGame();
    g_gameSpeed = speed;
    g_lifeSpeed = speed;
}

// Runs the game from `start` for at most `forMs` of the clock, or until
// `observe` returns false.
template <typename Input, typename Observe>
void RunLoop(PaceLoop loop, uint32_t hz, WindowDouble& win, uint32_t start, uint32_t forMs,
             Input input, Observe observe) {
    win.SetTime(start);
    uint32_t last = start;
    switch (loop) {
        case PaceLoop::Steps5Ms:
            for (uint32_t t = start; t - start < forMs; t += kStepMs) {
                win.SetTime(t);
                input(t, t - last);
                last = t;
                StepFrame(t);
                if (!observe()) {
                    return;
                }
            }
            return;
        case PaceLoop::Display: {
            win.refreshRate = hz;
            FramePacer pacer;
            pacer.Begin(FrameRate::Display, false);
            while (win.TimeGetTime() - start < forMs) {
                pacer.WaitForFrame();
                const uint32_t now = win.TimeGetTime();
                input(now, now - last);
                last = now;
                LoopStep step;
                while (pacer.NextStep(&step)) {
                    SetFrameShown(step.shown);
                    StepFrame(step.now);
                    SetFrameShown(true);
                    if (!observe()) {
                        return;
                    }
                }
            }
            return;
        }
        case PaceLoop::FramePerRefresh:
            for (uint64_t k = 0;; ++k) {
                const uint32_t t = start + static_cast<uint32_t>(k * 1000 / hz);
                if (t - start >= forMs) {
                    return;
                }
                win.SetTime(t);
                input(t, t - last);
                last = t;
                StepFrame(t);
                if (!observe()) {
                    return;
                }
            }
    }
}

// The playing clown in the air, if any.
inline ClownObj* PaceFlyingClown() {
    for (ClownObj* c : {g_pClownA, g_pClownB}) {
        if (c != nullptr && !c->seated && c->clownState != CLOWN_DEATH) {
            return c;
        }
    }
    return nullptr;
}

// A new game's first clown sent off with one click and the seesaw left alone.
struct FirstFlight {
    uint32_t clickMs = 0;          // the step that took the click (0: none)
    uint32_t bounceMs = 0;         // the first trampoline bounce after it (0: none in 20 s)
    uint32_t heightAtMs = 0;       // the first step at least 1 s after the click
    double height = std::nan("");  // the flying clown's y then
};

// The button goes down at `clickAt` on the clock for 40 ms.
template <typename Input>
FirstFlight FlyFirstClown(PaceLoop loop, uint32_t hz, WindowDouble& win, Input& devices,
                          uint32_t start, uint32_t clickAt, double speed) {
    PaceWorld(start, speed);
    FirstFlight flight;
    bool wasPressed = false;
    RunLoop(
        loop, hz, win, start, 30000,
        [&](uint32_t now, uint32_t) { devices.SetButton(0, now >= clickAt && now < clickAt + 40); },
        [&] {
            if (flight.clickMs == 0) {
                if (g_gameState == STATE_RUNNING) {
                    flight.clickMs = g_frameTime;
                }
                return true;
            }
            if (flight.heightAtMs == 0 && g_frameTime - flight.clickMs >= 1000) {
                flight.heightAtMs = g_frameTime;
                const ClownObj* c = PaceFlyingClown();
                flight.height = c != nullptr ? c->y : std::nan("");
            }
            const bool pressed = g_trampolines[0].pressed || g_trampolines[1].pressed;
            if (pressed && !wasPressed && flight.bounceMs == 0) {
                flight.bounceMs = g_frameTime;
            }
            wasPressed = pressed;
            return !(flight.bounceMs != 0 && flight.heightAtMs != 0) &&
                   g_frameTime - flight.clickMs < 20000;
        });
    devices.SetButton(0, false);
    return flight;
}
