#pragma once
// The SDL keyboard and mouse's pieces that the platform tests reach.
// Private to src/platform/sdl (and the platform tests).
#include <cstdint>

// Our key code (KEY_*) of an SDL scancode, or 0 for a key the game has no code for.
uint8_t KeyCodeOfScancode(int scancode);

// The pointer's place on the screen is taken afresh at the next mouse read
// (a box has moved the desktop's pointer; it is not the game's motion).
void SdlInputForgetPointer();
