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
