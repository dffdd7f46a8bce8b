#pragma once
// What the window system's files share (WindowSdl.cpp: the classes and
// windows; WindowSdlMessages.cpp: the message queue and the boxes' input;
// WindowSdlDesktop.cpp: the window's size and state on the desktop).
#include <SDL.h>

#include <atomic>

#include "WindowSdl.h"
#include "helpers/WindowPlace.h"

// The system whose open box takes the keyboard and mouse events, or null.
extern std::atomic<SdlWindowSystem*> g_modalInput;
// The event filter that was installed before the boxes' own, and its data.
extern SDL_EventFilter g_previousFilter;
extern void* g_previousFilterUser;

// The usable area (the screen less its panels) of the display that holds the
// point, in desktop units; empty on a video driver without a desktop.
DesktopArea UsableArea(int x, int y);
