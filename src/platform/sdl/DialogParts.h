#pragma once
// What the files of the SDL dialogs share. A box (SdlModalUi, DialogSdl.h) is
// built and run in DialogSdl.cpp (layout from a template, the dialog calls,
// the modal loop), takes its keys, clicks and pad buttons in DialogInput.cpp,
// has its edit control in DialogEdit.cpp and is drawn in the game's look in
// DialogDraw.cpp; DialogFont.cpp opens the dialog font, MessageBoxSdl.cpp lays
// out message boxes. Private to src/platform/sdl.
#include <SDL.h>
#include <SDL_ttf.h>

#include <bitset>
#include <string>
#include <vector>

#include "platform/Window.h"

inline constexpr int kBorder = 3;      // the modal frame
inline constexpr int kCaption = 18;    // the caption bar
inline constexpr int kEditMargin = 2;  // between an edit's sunken frame and its text

// value * mul / div, rounded to the nearest: dialog units to pixels.
inline int MulDiv(int value, int mul, int div) {
    const long long product = static_cast<long long>(value) * mul;
    return static_cast<int>(product >= 0 ? (product + div / 2) / div : (product - div / 2) / div);
}

inline bool IsButton(DialogControlKind kind) {
    return kind == DLGCTL_PUSHBUTTON || kind == DLGCTL_DEFPUSHBUTTON;
}

// Tick boxes and choices: changed in place, they leave the box open.
inline bool IsSetting(DialogControlKind kind) {
    return kind == DLGCTL_CHECKBOX || kind == DLGCTL_CHOICE;
}

// The width of a choice's arrow, at each end of it.
inline int ChoiceArrowWidth(const SDL_Rect& rect) {
    return rect.h < 14 ? rect.h : 14;
}

// The width of a line of text in pixels; 0 for none, or without a font.
inline int TextWidth(const std::string& text, TTF_Font* font) {
    if (text.empty() || font == nullptr) {
        return 0;
    }
    int w = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, nullptr);
    return w;
}

// The keys and pad buttons that were down when a box opened, or whose press
// was still waiting to be handled then: they chose the box (Enter on a sign,
// the pad's A), so they count for it only after they have been let go. Every
// box and dialog takes its input through one of these.
class HeldAtOpen {
public:
    // What is down now and what presses are still queued (`queued`: events
    // already taken from SDL's queue that the box will handle first).
    void Take(const std::vector<SDL_Event>& queued);
    // True if the event is a press (or repeat, or release) of a key or pad
    // button held since the box opened; a release ends the hold.
    bool LeftOver(const SDL_Event& event);

private:
    std::bitset<SDL_NUM_SCANCODES> keys_;
    std::bitset<SDL_CONTROLLER_BUTTON_MAX> buttons_;
};
