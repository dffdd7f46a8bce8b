#pragma once
// Where the player's window opens and how large: the size the settings or the
// command line ask for, fitted to the desktop's usable area (the screen less
// its panels) with the window's frame around it. No SDL here: plain arithmetic.
#include <string>
#include <string_view>

// The game's frame, which the player's window shows scaled.
constexpr int kGameFrameWidth = 640;
constexpr int kGameFrameHeight = 480;

// The desktop's usable area in desktop units; empty when there is no desktop
// to fit (a virtual video driver), and then nothing is fitted.
struct DesktopArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool Known() const { return width > 0 && height > 0; }
};

// What the window manager's frame adds around the client area (zero while it
// is not known: before the window is first shown, or without a window manager).
struct WindowDecorations {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowAsk {
    int width = 0, height = 0;  // the client size asked for; 0 x 0 = automatic
    int scale = 0;              // --scale N: N times the frame; 0 = not asked
    int desktopScale = 1;       // the desktop's own scale factor (high density), 1 = none
    int x = 0, y = 0;           // where the client area is asked to be
};

struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;  // the client area on the desktop
    int scale = 0;     // the whole multiple of the frame it is, 0 for a free size
    std::string note;  // one line for the log when the ask could not be met as it stands
    bool operator==(const WindowPlacement&) const = default;
};

// The window for `ask` around a frame of frameWidth x frameHeight:
// - --scale N: the largest whole multiple up to N whose window fits;
// - a size (one side alone takes the other from the frame's shape): as it is
//   if it fits, else shrunk to fit with its shape kept;
// - automatic: the desktop's scale factor, or the largest whole multiple
//   whose window takes at most half the usable width and half the usable
//   height, whichever is larger, as long as it fits.
// What fits no whole multiple is shrunk with the frame's shape (never below
// the smallest window). The place asked for is kept when the window fits
// there, else it is moved just enough to lie inside the usable area.
WindowPlacement PlaceWindow(const WindowAsk& ask, const DesktopArea& desktop,
                            const WindowDecorations& decorations, int frameWidth, int frameHeight);

// The desktop's scale factor from the hints an X desktop gives: GDK_SCALE
// (a whole number, GTK's window scale) when set, else Xft.dpi from the X
// resources (96 dots per inch = 1; 192 = 2), rounded down. 1 without hints.
int DesktopScaleFromHints(const char* gdkScale, std::string_view xResources);
