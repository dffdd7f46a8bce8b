#pragma once
// The program's shell: the entry point with its start-up order, the game
// window and its window procedure, the DirectX version check, the loading of
// every resource during the splash, the main loop and the ordered shutdown.
#include <cstdint>

#include "platform/Window.h"
#include "report/Program.h"

// g_hWnd, the main window that owns every message box and dialog, and
// g_hInstance, the program's module, are in report/Program.h.
// The standard arrow cursor, set on every WM_SETCURSOR.
extern CursorHandle g_hCursor;

// The entry point: start-up, the main loop, shutdown. Returns the exit code:
// 0 when the game ends (the quit message's code when the window was closed),
// 1 when start-up gives up (no DirectX 8, no graphics device).
int WinMain(ModuleHandle hInstance, ModuleHandle hPrevInstance, const char* cmdLine, int showCmd);
// WinMain with the program's own module and no command line: what the
// platform's entry point calls once it has installed its services.
int TumbarooMain();

class FramePacer;
// One pass of the main loop: the pacer's wait for the next shown frame, then
// each step that fell due, after at most one window message, the last of them
// drawn and shown (shell/FramePacing.h). False when the loop ends, with the
// program's exit code in `exitCode`.
bool RunLoopPass(FramePacer& pacer, int* exitCode);
// The pass without its wait: the steps that fell due by the clock. A host that
// calls the program once per refresh of its own (a browser's frame callback)
// calls this each time instead.
bool RunDueSteps(FramePacer& pacer, int* exitCode);

// The window procedure of the class "Tumbaroo".
LResult WndProc(WindowHandle hWnd, uint32_t message, WParam wParam, LParam lParam);

// Sizes g_hWnd so that its client area is width x height.
void SetClientSize(int width, int height);
// The outer rectangle of g_hWnd that gives a client area of width x height,
// keeping the window's left and top.
Rect ClientToWindowRect(int width, int height);

// Reads the installed DirectX version from the registry; a missing key or a
// version below 8 shows the DirectX message and sets g_quit.
void CheckDirectXVersion();

// Loads the high-score table, the sounds, the fonts, the background and every
// game object's pictures, in that order (run while the splash is shown).
// The width, height and window are not used.
void LoadGameResources(float width, float height, WindowHandle hWnd);

// Releases the devices in order: graphics device and object, primary sound
// buffer, COM, text font, mouse, keyboard, input object.
void Cleanup();
