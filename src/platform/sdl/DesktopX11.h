#pragma once
// What an X desktop says about itself beyond what SDL reports. Kept apart
// from the other SDL files because it needs the X headers, whose macros
// (Status, None, Bool) clash with the platform's names. Private to
// src/platform/sdl.
#include <SDL.h>

#include <string>

// The X resources of the window's display (what xrdb loaded: "Xft.dpi: 192"
// and the like); empty on another video driver or when there are none.
std::string SdlX11Resources(SDL_Window* window);

// Whether a window manager runs on the window's X display (one that names
// itself on the root window, as EWMH window managers do). Without one, nobody
// answers a request for fullscreen. True on any other video driver.
bool SdlX11HasWindowManager(SDL_Window* window);

// Where the pointer is on the screen of the window's X display; false on any
// other video driver or when the display does not tell.
bool SdlX11PointerPosition(SDL_Window* window, int* x, int* y);

// A function of the X library SDL has already loaded (the library stays
// loaded for the whole run); null when there is no such library or function.
void* SdlX11Function(const char* name);
