#pragma once
// The game's window on the real SDL window system, for the tests that draw
// into it: the game's window (support/game_start.h) with the test's window
// procedure, made with the outer size that gives the game its 640 x 480
// client area, and shown.
#include <gtest/gtest.h>

#include "platform/Window.h"
#include "sdl/WindowSdl.h"
#include "support/game_start.h"

// Null, with the test marked failed, when it could not be made.
inline WindowHandle OpenGameWindow(WindowProc proc) {
    GameWindowPlace place;
    place.width = 640 + kSdlFrameLeft + kSdlFrameRight;
    place.height = 480 + kSdlFrameTop + kSdlFrameBottom;
    WindowHandle window = MakeGameWindow(proc, place);
    if (window == nullptr) {
        ADD_FAILURE() << "the game's window was not made";
        return nullptr;
    }
    Win().ShowWindow(window, SW_SHOW);
    return window;
}
