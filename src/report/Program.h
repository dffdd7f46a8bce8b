#pragma once
// What every layer of the game knows of the program it runs in, kept below all
// of them so that none has to include the shell or the game to reach it.
#include "platform/WindowTypes.h"

// The main window: owner of every message box and dialog (the shell creates it).
extern WindowHandle g_hWnd;
// The program's module (the shell sets it): the window class and the dialogs
// are made from it.
extern ModuleHandle g_hInstance;
// The main loop ends after this iteration (false). The menu's quit, the Q key,
// the old-DirectX message and a cancelled error report all set it.
extern bool g_quit;

// The source module that the reports of the main program name. The game grew
// out of one main module; its state machine, balloon rows and seesaw, the
// sounds and their reader, the input, the scene and the high-score table and
// dialogs were moved into files of their own since, but their reports (nine
// files beside the shell) still name the main program, so that a report reads
// the same to the player as before. Only the clowns (ClownObj) and the sprites
// (SpriteImg) report under their own names.
constexpr const char* kMainModule = "TumbarooMain";
