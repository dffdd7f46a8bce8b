#pragma once
// What the SDL services share about the one game window: the window itself,
// its renderer (created once, by whichever service needs it first), the copy
// of the last presented frame that boxes and dialogs are drawn over, who
// holds the mouse, and how the frame is scaled into the window. Private to
// src/platform/sdl.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "helpers/ScreenFit.h"
#include "platform/Window.h"

struct SdlWindowContext {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // see SdlGetOrCreateRenderer
    SDL_Texture* lastFrame = nullptr;  // the last presented game frame, or null: see SdlLastFrame
    // With the software renderer the game's frame is drawn into memory of
    // our own, by a renderer of its own (made once per window), and written
    // into the window's surface at Present without an SDL copy.
    // `framePixels` is the last presented frame there (or null);
    // `framePixelsCopy` its texture for boxes and dialogs, brought up to date
    // when they ask (`framePixelsStamp` counts the frames presented there).
    SDL_Surface* frameSurface = nullptr;
    SDL_Renderer* frameRenderer = nullptr;
    const SDL_Surface* framePixels = nullptr;
    SDL_Texture* framePixelsCopy = nullptr;
    uint64_t framePixelsStamp = 0, framePixelsCopied = ~uint64_t{0};
    bool mouseExclusive = false;  // relative mouse mode held by the input service
    bool hasFocus = false;
    // Counts what changed the window's pixels besides the device's own
    // frames: every frame shown by SdlPresentFrame (a box or dialog's too),
    // an expose, a resize, the fullscreen switch. When it moved since the
    // device's last frame, the next frame is drawn and presented whole.
    uint64_t windowChanges = 0;

    // The client area the game asked for (CreateWindowEx, MoveWindow): the
    // size of its frame and of the space boxes are laid out in. The window on
    // the screen may be larger or smaller; the frame is scaled into it.
    int clientWidth = 0;
    int clientHeight = 0;
    SDL_Texture* boxFrame = nullptr;  // frame-sized target the boxes are drawn into
    bool fullscreen = false;
    // Fullscreen by the window itself, borderless over its display: there is
    // no window manager to ask (a bare X session, a kiosk).
    bool bareFullscreen = false;
    bool maximised = false;  // when in a window (kept while fullscreen, for the way back)
    SDL_Rect
        windowed{};  // place and size (points) of the window when neither maximised nor fullscreen
    // The software renderer's window surface keeps its pixels between frames:
    // the bars drawn into it, and for which surface, size and frame place.
    const SDL_Surface* barsSurface = nullptr;
    int barsWidth = 0, barsHeight = 0;
    FitRect barsFit;
    // What SdlPresentFrame last showed, so a present of only the changed
    // parts knows the window still holds the rest: the window changes after
    // it, whether it was a box's frame, and (software renderer, scaled) the
    // shown frame's pixels, which the scaler reads.
    uint64_t shownChanges = ~uint64_t{0};
    bool shownBox = false;
    std::vector<uint32_t> shownPixels;
    int shownWidth = 0, shownHeight = 0;
};

// The context of a window handle made by the SDL window system (null if none).
SdlWindowContext* SdlContextOf(WindowHandle window);
// The main (first) game window's context, or null before it exists.
SdlWindowContext* SdlMainContext();
// The window's renderer, created on first use with the renderer choice of the
// graphics service (implemented in the graphics files).
SDL_Renderer* SdlGetOrCreateRenderer(SdlWindowContext& context);

// ---- The frame in the window (ScreenSdl.cpp) ----

// Where the frame stands in the renderer's output, in output pixels (the
// bars are what is left); outWidth/outHeight receive the output's size.
FitRect SdlFrameFit(const SdlWindowContext& context, int* outWidth = nullptr,
                    int* outHeight = nullptr);
// Shows a frame-sized texture in the window: scaled as the settings say,
// black bars around it, and presented. `changed`/`count`: the rectangles
// (frame pixels) in which the frame differs from the one the window shows;
// count < 0 or no rectangles = everything, count == 0 = nothing. Only those
// parts are scaled and sent where that is cheaper (the software renderer);
// the whole window goes when it changed since (an expose, a box), or when
// they cover more than about half the frame.
void SdlPresentFrame(SdlWindowContext& context, SDL_Texture* frame,
                     const SDL_Rect* changed = nullptr, int count = -1);
// The same for a frame in memory of ours in the window surface's format
// (the software renderer's): written into the window's surface directly,
// and kept as the window's last frame.
void SdlPresentFrame(SdlWindowContext& context, const SDL_Surface* frame, const SDL_Rect* changed,
                     int count);
// The last presented game frame as a texture of the window's renderer (for
// boxes and dialogs to draw over), or null.
SDL_Texture* SdlLastFrame(SdlWindowContext& context);
// The renderer that draws the game's frame into memory of ours for a
// software-rendered window: made on first use for a frame of that size in
// the window surface's format; null where there is none (an accelerated
// renderer, another size or format), and the device then renders into a
// texture of the window's renderer.
SDL_Renderer* SdlFrameRenderer(SdlWindowContext& context, int width, int height);
// Frees the frame renderer and its memory (after the graphics service
// released what it made with it).
void SdlReleaseFrameRenderer(SdlWindowContext& context);
// The frame-sized target boxes and dialogs draw into (made on first use;
// null if the renderer has no render targets).
SDL_Texture* SdlBoxFrame(SdlWindowContext& context);
// A mouse event with its position carried from window points to frame
// pixels; any other event as it is.
SDL_Event SdlEventToFrame(const SdlWindowContext& context, const SDL_Event& event);
// The frame pixel's centre as a window point (for tests and pointers).
SDL_Point SdlFrameToWindow(const SdlWindowContext& context, int x, int y);

// F11, or Enter with Alt: the switch between window and fullscreen.
bool SdlIsFullscreenKey(const SDL_Event& event);

// ---- The window's size and state on the desktop (WindowSdl.cpp) ----

// Fullscreen on the desktop (no mode change), or back to the window's place
// and size. The player's choice is saved in the settings unless `save` is
// false (the options box keeps it only on OK).
void SdlSetFullscreen(SdlWindowContext& context, bool fullscreen, bool save = true);
// A window that started fullscreen where no window manager runs fills its
// display by itself (called when it is shown).
void SdlFullscreenWithoutWindowManager(SdlWindowContext& context);
// The window's size or state changed: whether it is maximised, and its size
// when it is neither maximised nor fullscreen (the size it gets back when
// restored), are remembered for the next start.
void SdlNoteWindowSize(SdlWindowContext& context);
// At exit: the window size and maximised state the player left are saved if
// they changed.
void SdlSaveWindowState(const SdlWindowContext& context);
