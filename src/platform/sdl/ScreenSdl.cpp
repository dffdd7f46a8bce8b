// The game's frame in a window of any size: scaled (smooth or sharp) with
// black bars, the mouse carried back from the window to the frame, and the
// switch between window and fullscreen.
#include <algorithm>

#include "SdlShared.h"
#include "platform/Settings.h"

namespace {

int FrameWidth(const SdlWindowContext& context) {
    return context.clientWidth > 0 ? context.clientWidth : 640;
}
int FrameHeight(const SdlWindowContext& context) {
    return context.clientHeight > 0 ? context.clientHeight : 480;
}

void OutputSize(const SdlWindowContext& context, int* w, int* h) {
    *w = 0;
    *h = 0;
    if (context.renderer == nullptr || SDL_GetRendererOutputSize(context.renderer, w, h) != 0 ||
        *w <= 0 || *h <= 0) {
        if (context.window != nullptr) {
            SDL_GetWindowSizeInPixels(context.window, w, h);
        }
    }
}

}  // namespace

FitRect SdlFrameFit(const SdlWindowContext& context, int* outWidth, int* outHeight) {
    int w = 0, h = 0;
    OutputSize(context, &w, &h);
    if (outWidth != nullptr) {
        *outWidth = w;
    }
    if (outHeight != nullptr) {
        *outHeight = h;
    }
    return FitFrame(FrameWidth(context), FrameHeight(context), w, h, TheSettings().current.scaling);
}

void SdlPresentFrame(SdlWindowContext& context, SDL_Texture* frame) {
    SDL_Renderer* r = context.renderer;
    if (r == nullptr) {
        return;
    }
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    int outW = 0, outH = 0;
    const FitRect fit = SdlFrameFit(context, &outW, &outH);
    // The bars: at most four strips around the frame.
    SDL_Rect bars[4];
    int count = 0;
    if (fit.y > 0) {
        bars[count++] = SDL_Rect{0, 0, outW, fit.y};
    }
    if (fit.y + fit.height < outH) {
        bars[count++] = SDL_Rect{0, fit.y + fit.height, outW, outH - fit.y - fit.height};
    }
    if (fit.x > 0) {
        bars[count++] = SDL_Rect{0, fit.y, fit.x, fit.height};
    }
    if (fit.x + fit.width < outW) {
        bars[count++] = SDL_Rect{fit.x + fit.width, fit.y, outW - fit.x - fit.width, fit.height};
    }
    if (count > 0) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderFillRects(r, bars, count);
    }
    if (frame != nullptr && fit.width > 0 && fit.height > 0) {
        const bool sharp = TheSettings().current.scaling == ScalingMode::Sharp ||
                           (fit.width == FrameWidth(context) && fit.height == FrameHeight(context));
        SDL_SetTextureScaleMode(frame, sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        const SDL_Rect dst{fit.x, fit.y, fit.width, fit.height};
        SDL_RenderCopy(r, frame, nullptr, &dst);
    }
    SDL_RenderPresent(r);
}

SDL_Texture* SdlBoxFrame(SdlWindowContext& context) {
    SDL_Renderer* r = context.renderer;
    if (r == nullptr || !SDL_RenderTargetSupported(r)) {
        return nullptr;
    }
    const int w = FrameWidth(context), h = FrameHeight(context);
    if (context.boxFrame != nullptr) {
        int tw = 0, th = 0;
        if (SDL_QueryTexture(context.boxFrame, nullptr, nullptr, &tw, &th) == 0 && tw == w &&
            th == h) {
            return context.boxFrame;
        }
        SDL_DestroyTexture(context.boxFrame);
        context.boxFrame = nullptr;
    }
    // The last frame's pixel format, so copying it in is a plain copy.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (context.lastFrame != nullptr) {
        SDL_QueryTexture(context.lastFrame, &format, nullptr, nullptr, nullptr);
    }
    context.boxFrame = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (context.boxFrame != nullptr) {
        SDL_SetTextureBlendMode(context.boxFrame, SDL_BLENDMODE_NONE);
    }
    return context.boxFrame;
}

SDL_Event SdlEventToFrame(const SdlWindowContext& context, const SDL_Event& event) {
    SDL_Event mapped = event;
    int* x = nullptr;
    int* y = nullptr;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            x = &mapped.button.x;
            y = &mapped.button.y;
            break;
        case SDL_MOUSEMOTION:
            x = &mapped.motion.x;
            y = &mapped.motion.y;
            break;
        default:
            return mapped;
    }
    if (context.window == nullptr) {
        return mapped;
    }
    int pointsW = 0, pointsH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(context.window, &pointsW, &pointsH);
    const FitRect fit = SdlFrameFit(context, &outW, &outH);
    const FramePoint p = WindowToFrame(fit, FrameWidth(context), FrameHeight(context), pointsW,
                                       pointsH, outW, outH, *x, *y);
    *x = p.x;
    *y = p.y;
    return mapped;
}

SDL_Point SdlFrameToWindow(const SdlWindowContext& context, int x, int y) {
    if (context.window == nullptr) {
        return SDL_Point{x, y};
    }
    int pointsW = 0, pointsH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(context.window, &pointsW, &pointsH);
    const FitRect fit = SdlFrameFit(context, &outW, &outH);
    const FramePoint p = FrameToWindow(fit, FrameWidth(context), FrameHeight(context), pointsW,
                                       pointsH, outW, outH, x, y);
    return SDL_Point{p.x, p.y};
}

bool SdlIsFullscreenKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) {
        return false;
    }
    const SDL_Keycode key = event.key.keysym.sym;
    return key == SDLK_F11 ||
           ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT) != 0);
}

void SdlSetFullscreen(SdlWindowContext& context, bool fullscreen) {
    SDL_Window* window = context.window;
    if (window == nullptr) {
        return;
    }
    const bool now = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                     SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (now != fullscreen) {
        if (fullscreen) {
            SdlNoteWindowSize(context);
        }
        if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            SDL_Log("tumbaroo: fullscreen could not be %s: %s", fullscreen ? "entered" : "left",
                    SDL_GetError());
            return;
        }
        if (!fullscreen && context.windowed.w > 0 && context.windowed.h > 0) {
            // Back to the place and size the window had (not every desktop
            // restores them by itself).
            SDL_SetWindowSize(window, context.windowed.w, context.windowed.h);
            SDL_SetWindowPosition(window, context.windowed.x, context.windowed.y);
        }
    }
    context.fullscreen = fullscreen;
    ChangeSetting([fullscreen](Settings& s) { s.fullscreen = fullscreen; });
}

void SdlNoteWindowSize(SdlWindowContext& context) {
    if (context.window == nullptr) {
        return;
    }
    const Uint32 flags = SDL_GetWindowFlags(context.window);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) {
        return;
    }
    SDL_GetWindowPosition(context.window, &context.windowed.x, &context.windowed.y);
    SDL_GetWindowSize(context.window, &context.windowed.w, &context.windowed.h);
}

void SdlSaveWindowSize(const SdlWindowContext& context) {
    const int w = std::clamp(context.windowed.w, kMinWindowWidth, kMaxWindowSize);
    const int h = std::clamp(context.windowed.h, kMinWindowHeight, kMaxWindowSize);
    const Settings& current = TheSettings().current;
    if (context.windowed.w <= 0 || (current.windowWidth == w && current.windowHeight == h)) {
        return;
    }
    ChangeSetting([w, h](Settings& s) {
        s.windowWidth = w;
        s.windowHeight = h;
    });
}
