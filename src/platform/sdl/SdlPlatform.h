#pragma once
// Installs the SDL2 implementation of each platform service. The entry point
// calls all four before it runs the game; each returns false if SDL itself
// could not start that service (the game then reports what fails).
bool InstallSdlWindowSystem();
bool InstallSdlGraphics();
bool InstallSdlInput();
bool InstallSdlSound();
// Closes every window of the installed window system (each framed window's
// size goes into the settings, as at exit) and installs none; SDL itself
// stays. A test ends its windows with it, so that none outlives the test.
void UninstallSdlWindowSystem();
// Releases what the services still hold, at program exit.
void ShutdownSdlPlatform();
// The game's trace lines go to standard error when on; by default nowhere.
void SdlSetTraceOutput(bool on);
