#pragma once
// Installs the SDL2 implementation of each platform service. The entry point
// calls all four before it runs the game; each returns false if SDL itself
// could not start that service (the game then reports what fails).
bool InstallSdlWindowSystem();
bool InstallSdlGraphics();
bool InstallSdlInput();
bool InstallSdlSound();
// Releases what the services still hold, at program exit.
void ShutdownSdlPlatform();
