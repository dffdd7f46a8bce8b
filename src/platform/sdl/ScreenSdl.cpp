// The game's frame in a window of any size: scaled (smooth or sharp) with
// black bars, the mouse carried back from the window to the frame, and the
// fullscreen keys.
#include <vector>

#include "../common/FrameScaler.h"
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

bool IsSoftware(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The software renderer draws into the window's own surface. Its scaled copy
// is slow (bilinear above all), so a scaled frame is read out and scaled into
// the surface by our own loops instead. False if that cannot be done here
// (the caller then lets SDL copy).
bool PresentScaledInSoftware(SdlWindowContext& context, SDL_Texture* frame, const FitRect& fit,
                             bool smooth) {
    static FrameScaler scaler;
    static std::vector<uint32_t> pixels;
    SDL_Renderer* r = context.renderer;
    SDL_Surface* surface = SDL_GetWindowSurface(context.window);
    Uint32 format = 0;
    int w = 0, h = 0;
    if (surface == nullptr || surface->format->BytesPerPixel != 4 ||
        SDL_QueryTexture(frame, &format, nullptr, &w, &h) != 0 || SDL_BYTESPERPIXEL(format) != 4 ||
        fit.x < 0 || fit.y < 0 || fit.x + fit.width > surface->w ||
        fit.y + fit.height > surface->h) {
        return false;
    }
    pixels.resize(static_cast<size_t>(w) * h);
    SDL_SetRenderTarget(r, frame);
    const bool read =
        SDL_RenderReadPixels(r, nullptr, surface->format->format, pixels.data(), w * 4) == 0;
    SDL_SetRenderTarget(r, nullptr);
    if (!read || SDL_LockSurface(surface) != 0) {
        return false;
    }
    const int pitch = surface->pitch / 4;
    const PixelRows src{pixels.data(), w, h, w};
    const PixelRows dst{
        static_cast<uint32_t*>(surface->pixels) + static_cast<size_t>(fit.y) * pitch + fit.x,
        fit.width, fit.height, pitch};
    scaler.Scale(src, dst, smooth);
    SDL_UnlockSurface(surface);
    return true;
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
    ++context.windowChanges;
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    int outW = 0, outH = 0;
    const FitRect fit = SdlFrameFit(context, &outW, &outH);
    const bool software = IsSoftware(r);
    // A renderer's back buffer is undefined after each present, so its bars
    // are drawn every time; the software renderer's window surface keeps them.
    const SDL_Surface* surface = software ? SDL_GetWindowSurface(context.window) : nullptr;
    const bool barsKept = surface != nullptr && surface == context.barsSurface &&
                          surface->w == context.barsWidth && surface->h == context.barsHeight &&
                          fit == context.barsFit;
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
    if (count > 0 && !barsKept) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderFillRects(r, bars, count);
    }
    context.barsSurface = surface;
    if (surface != nullptr) {
        context.barsWidth = surface->w;
        context.barsHeight = surface->h;
        context.barsFit = fit;
    }
    if (frame != nullptr && fit.width > 0 && fit.height > 0) {
        const bool unscaled =
            fit.width == FrameWidth(context) && fit.height == FrameHeight(context);
        const bool sharp = TheSettings().current.scaling == ScalingMode::Sharp || unscaled;
        bool done = false;
        if (!unscaled && software) {
            SDL_RenderFlush(r);  // the bars are in the surface before it is written
            done = PresentScaledInSoftware(context, frame, fit, !sharp);
        }
        if (!done) {
            SDL_SetTextureScaleMode(frame, sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            const SDL_Rect dst{fit.x, fit.y, fit.width, fit.height};
            SDL_RenderCopy(r, frame, nullptr, &dst);
        }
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
