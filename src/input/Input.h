#pragma once
// The keyboard and the mouse, polled once per frame.
//
// InitInput creates both devices at start-up; ProcessInput reads them every
// frame (except in STATE_INACTIVE), turns the readings into key events,
// clicks and middle clicks, and applies them to the game state. The mouse is
// exclusive during play and shared while paused (ReinitMouse). A click comes
// from the left or right button, once per press, not while g_clickBlockUntil
// lasts, and is dropped once when g_ignoreNextClick is set.
#include <cstdint>

#include "platform/InputDevices.h"
#include "platform/WindowTypes.h"

extern InputSystem* g_pDI;        // the input system
extern InputDevice* g_pKeyboard;  // the system keyboard (null if not created)
extern InputDevice* g_pMouse;     // the system mouse (null if not created)

extern uint8_t g_keyBuffer[256];  // this frame's raw key state by key code; bit 7 = down
extern bool g_keyDown[256];       // key down in this frame
extern bool g_keyWasDown[256];    // key down in the previous frame
extern MouseState g_mouseState;   // this frame's mouse reading; kept when a read fails

extern bool g_clickLatch;   // a left/right press has already produced its click
extern bool g_middleLatch;  // the middle press has already produced its middle click
extern bool g_pauseLatch;   // the pause key has already paused or unpaused

// Creates and sets up the keyboard (shared, background) and the mouse
// (exclusive, foreground). Failures are reported; the other steps still run.
void InitInput(WindowHandle hWnd);
// Unacquires and releases both devices, then the input system (shutdown);
// the device pointers are null afterwards.
void ReleaseInput();

// Switches the mouse to shared (true) or exclusive (false) use.
void ReinitMouse(bool shared);

// Reads the devices and applies this frame's events to the game state.
void ProcessInput();

// The hand cursor's movement limits in the menu.
constexpr double kHandMaxX = 395.0;
constexpr double kHandMinX = -235.0;
constexpr double kHandMaxY = 202.0;
constexpr double kHandMinY = -250.0;
