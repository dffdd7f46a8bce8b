// The SDL2 game window's size and state on the desktop: fullscreen and back,
// and the size and maximised state kept in the settings.
#include "WindowSdl.h"

#include <algorithm>

#include "DesktopX11.h"
#include "WindowSdlParts.h"
#include "app/Settings.h"

namespace {

// Without a window manager nobody answers SDL's request for fullscreen: the
// window covers its display by itself, without a border, and comes back
// bordered (the caller gives it its place and size).
void BareFullscreen(SdlWindowContext& context, bool fill) {
    SDL_Window* window = context.window;
    context.bareFullscreen = fill;
    if (!fill) {
        SDL_SetWindowBordered(window, SDL_TRUE);
        return;
    }
    SDL_Rect bounds{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    if (SDL_GetDisplayBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        return;
    }
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_RaiseWindow(window);
}

}  // namespace

void SdlFullscreenWithoutWindowManager(SdlWindowContext& context) {
    SDL_Window* window = context.window;
    if (window == nullptr || !context.fullscreen || context.bareFullscreen ||
        SdlX11HasWindowManager(window)) {
        return;
    }
    SDL_SetWindowFullscreen(window, 0);  // asked for at creation, answered by nobody
    BareFullscreen(context, true);
}

void SdlSetFullscreen(SdlWindowContext& context, bool fullscreen, bool save) {
    SDL_Window* window = context.window;
    if (window == nullptr) {
        return;
    }
    const bool now =
        context.bareFullscreen || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                                      SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (now != fullscreen) {
        if (fullscreen) {
            SdlNoteWindowSize(context);
        }
        if (fullscreen ? !SdlX11HasWindowManager(window) : context.bareFullscreen) {
            BareFullscreen(context, fullscreen);
        } else if (SDL_SetWindowFullscreen(window,
                                           fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            SDL_Log("tumbaroo: fullscreen could not be %s: %s", fullscreen ? "entered" : "left",
                    SDL_GetError());
            return;
        }
        if (!fullscreen && context.windowed.w > 0 && context.windowed.h > 0) {
            // Back to the place and size the window had (not every desktop
            // restores them by itself), and maximised again if it was.
            SDL_SetWindowSize(window, context.windowed.w, context.windowed.h);
            SDL_SetWindowPosition(window, context.windowed.x, context.windowed.y);
        }
        if (!fullscreen && context.maximised) {
            SDL_MaximizeWindow(window);
        }
    }
    context.fullscreen = fullscreen;
    ++context.windowChanges;
    if (save) {
        ChangeSetting([fullscreen](Settings& s) { s.fullscreen = fullscreen; });
    } else {
        TheSettings().current.fullscreen = fullscreen;
    }
}

void SdlNoteWindowSize(SdlWindowContext& context) {
    if (context.window == nullptr || context.fullscreen) {
        return;
    }
    const Uint32 flags = SDL_GetWindowFlags(context.window);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) != 0) {
        return;
    }
    context.maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    if (context.maximised) {
        return;
    }
    SDL_GetWindowPosition(context.window, &context.windowed.x, &context.windowed.y);
    SDL_GetWindowSize(context.window, &context.windowed.w, &context.windowed.h);
}

void SdlSaveWindowState(const SdlWindowContext& context) {
    const int w = std::clamp(context.windowed.w, kMinWindowWidth, kMaxWindowSize);
    const int h = std::clamp(context.windowed.h, kMinWindowHeight, kMaxWindowSize);
    const Settings& current = TheSettings().current;
    const bool resized =
        context.windowed.w > 0 && (current.windowWidth != w || current.windowHeight != h);
    const bool maximised = context.maximised;
    if (!resized && current.maximised == maximised) {
        return;
    }
    ChangeSetting([resized, w, h, maximised](Settings& s) {
        if (resized) {
            s.windowWidth = w;
            s.windowHeight = h;
        }
        s.maximised = maximised;
    });
}
