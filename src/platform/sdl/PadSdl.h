#pragma once
// The SDL gamepads. Private to src/platform/sdl (and the platform tests).

// Installs the pads as the pad backend; false if SDL's game-controller
// service cannot start (the game then plays without pads).
bool InstallSdlPads();
// Presses gathered so far are forgotten (a box or dialog took them).
void SdlPadsForgetPresses();
// A pad is open (as of the last reading).
bool SdlPadsOpen();
