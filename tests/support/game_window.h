#pragma once
// The game's window on the real SDL window system, for the tests that draw
// into it: the class registered with the test's window procedure, the window
// made with the outer size that gives the game its 640 x 480 client area, and
// shown.
#include <gtest/gtest.h>

#include "platform/Window.h"
#include "sdl/WindowSdl.h"

// Null, with the test marked failed, when a step fails.
inline WindowHandle OpenGameWindow(WindowProc proc) {
    WindowClassDesc desc;
    desc.proc = proc;
    desc.className = "Tumbaroo";
    if (Win().RegisterClassEx(desc) == 0) {
        ADD_FAILURE() << "the window class was not registered";
        return nullptr;
    }
    WindowHandle window =
        Win().CreateWindowEx(0, "Tumbaroo", "Tumbaroo v1.0", WS_OVERLAPPEDWINDOW, 50, 50,
                             640 + kSdlFrameLeft + kSdlFrameRight,
                             480 + kSdlFrameTop + kSdlFrameBottom, nullptr, nullptr);
    if (window == nullptr) {
        ADD_FAILURE() << "the window was not made";
        return nullptr;
    }
    Win().ShowWindow(window, SW_SHOW);
    return window;
}
