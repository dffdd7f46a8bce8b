#pragma once
// Input pushed into SDL's event queue for a window, as the keyboard sends it:
// a key pressed and let go, text one character an event. A box that is open
// takes its input before SDL queues it (the push then answers 0); a push that
// fails fails the test.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

inline void PushEvent(SDL_Event event) {
    ASSERT_GE(SDL_PushEvent(&event), 0);
}

inline void PushKey(Uint32 windowId, SDL_Keycode key, SDL_Scancode scancode, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    PushEvent(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    PushEvent(e);
}

inline void PushText(Uint32 windowId, std::string_view text) {
    for (char c : text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        e.text.text[0] = c;
        PushEvent(e);
    }
}
