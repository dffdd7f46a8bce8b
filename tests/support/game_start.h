#pragma once
// The game's window and start-up as the shell makes them, on whatever window
// system, graphics and input are installed (the doubles or SDL's), for the
// tests and the benchmarks that run the game without its main program.
#include <string>

#include "input/Input.h"
#include "platform/Window.h"
#include "render/Scene.h"
#include "report/Program.h"
#include "shell/TumbarooMain.h"

// Where the window is made, and how large; the game's own start-up makes it
// 640 x 480 at 50, 50 and then gives it a 640 x 480 client area.
struct GameWindowPlace {
    int x = 50;
    int y = 50;
    int width = 640;
    int height = 480;
    uint32_t style = WS_OVERLAPPEDWINDOW;
};

// The class "Tumbaroo" with `proc` in the window system's module and the
// window "Tumbaroo v1.0" at `place`. Null when either could not be made.
inline WindowHandle MakeGameWindow(WindowProc proc, const GameWindowPlace& place = {}) {
    WindowSystem& win = Win();
    WindowClassDesc wc;
    wc.style = CS_CLASSDC;
    wc.proc = proc;
    wc.instance = win.GetModuleHandle(nullptr);
    wc.className = "Tumbaroo";
    if (win.RegisterClassEx(wc) == 0) {
        return nullptr;
    }
    return win.CreateWindowEx(0, wc.className, "Tumbaroo v1.0", place.style, place.x, place.y,
                              place.width, place.height, win.GetDesktopWindow(), wc.instance);
}

// The start-up up to the resources: g_hInstance, the window system's module,
// and g_hWnd made with the game's window procedure and given its 640 x 480 client area (which shows
// it), the graphics device and the render states, the input devices. False, with the step that
// failed in `problem`, when one did. The caller loads the resources (LoadGameResources) when it
// wants them.
inline bool StartGameWindow(std::string* problem, const GameWindowPlace& place = {}) {
    g_hInstance = Win().GetModuleHandle(nullptr);
    g_hWnd = MakeGameWindow(WndProc, place);
    if (g_hWnd == nullptr) {
        *problem = "the game's window was not made";
        return false;
    }
    SetClientSize(640, 480);
    if (Failed(InitD3D(g_hWnd))) {
        *problem = "no graphics device";
        return false;
    }
    SetupRenderStates(640.0f, 480.0f);
    InitInput(g_hWnd);
    return true;
}
