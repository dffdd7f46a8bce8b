#pragma once
// The "Options" box: F4 (or the pad's Y) in the menu, in play or while
// paused. It shows the window (fullscreen, smooth or sharp scaling, the
// window's size as a multiple of the frame), the frames (the display's rate or
// every 5 ms), the sound (music, effects, the master volume) and the list of
// every key and pad button. Changes show at once; OK keeps them in the
// settings file, Cancel (Esc, the pad's B, the close box) puts back what was
// there. F11 or Alt+Enter in the box switches the window as it does anywhere
// (kept at once): the box shows the switch, and Cancel leaves it. The game
// waits behind the box as it does behind the help box.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"

// F4 or the pad's Y asked for the box: it opens after this frame's drawing.
extern bool g_showOptions;

// Opens the box (the game's state is kept around it as for the help box) and
// clears g_showOptions.
void ShowOptions();

intptr_t OptionsDlgProc(WindowHandle hDlg, uint32_t message, WParam wParam, LParam lParam);

// One row of the list of keys: what it does, and the mouse, keyboard and pad
// controls that do it (empty: none). The README's table of controls has the
// same rows.
struct ControlRow {
    const char* what;
    const char* mouse;
    const char* keyboard;
    const char* pad;
};
const std::vector<ControlRow>& ControlRows();

// The texts of the box's choices.
std::vector<std::string> ScalingChoices();  // "Smooth", "Sharp"
std::vector<std::string> FrameChoices();    // "Display rate", "Every 5 ms"
std::vector<std::string> VolumeChoices();   // "0%" .. "100%"
std::string WindowSizeChoice(int scale, int frameWidth, int frameHeight);  // "2 x (1280 x 960)"
