#pragma once
// What the SDL services share about the one game window: the window itself,
// its renderer (created once, by whichever service needs it first), the copy
// of the last presented frame that boxes and dialogs are drawn over, and who
// holds the mouse. Private to src/platform/sdl.
#include <SDL.h>

#include "platform/Window.h"

struct SdlWindowContext {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // see SdlGetOrCreateRenderer
    SDL_Texture* lastFrame = nullptr;  // the last presented game frame, or null
    bool mouseExclusive = false;       // relative mouse mode held by the input service
    bool hasFocus = false;
};

// The context of a window handle made by the SDL window system (null if none).
SdlWindowContext* SdlContextOf(WindowHandle window);
// The main (first) game window's context, or null before it exists.
SdlWindowContext* SdlMainContext();
// The window's renderer, created on first use with the renderer choice of the
// graphics service (implemented in the graphics files).
SDL_Renderer* SdlGetOrCreateRenderer(SdlWindowContext& context);
