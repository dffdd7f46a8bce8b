#pragma once
// The game's window on the real SDL window system, for the tests that draw
// into it: the game's window (support/game_start.h) with the test's window
// procedure, made with the outer size that gives the game its 640 x 480
// client area, and shown.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/Settings.h"
#include "platform/Window.h"
#include "sdl/DialogSdl.h"
#include "sdl/SdlPlatform.h"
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

// Ends a test's windows as the program ends them: the dialog fonts, then the
// window system, which closes every window with its renderers. No window
// outlives the test (a window left open would be the next test's main window,
// or keep SDL from giving the gamepads' input); the settings its size went
// into, and SDL's waiting events, are put back and thrown away.
inline void CloseTestWindows() {
    SdlCloseDialogFonts();
    UninstallSdlWindowSystem();
    TheSettings() = RunSettings{};
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
