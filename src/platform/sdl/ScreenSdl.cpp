// The game's frame in a window of any size: scaled (smooth or sharp) with
// black bars, the mouse carried back from the window to the frame, and the
// fullscreen keys.
#include <vector>

#include "SdlShared.h"
#include "app/Settings.h"
#include "helpers/FrameScaler.h"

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

// The changed rectangles clipped to the frame, in `out`. False when they
// cover more than about half of it: then the whole frame goes (fewer, larger
// copies cost less than many that overlap).
bool ClipChanges(const SDL_Rect* changed, int count, int w, int h, std::vector<SDL_Rect>* out) {
    out->clear();
    int64_t area = 0;
    const SDL_Rect frame{0, 0, w, h};
    for (int i = 0; i < count; ++i) {
        SDL_Rect part;
        if (SDL_IntersectRect(&changed[i], &frame, &part) == SDL_TRUE) {
            out->push_back(part);
            area += int64_t{part.w} * part.h;
        }
    }
    return area * 2 <= int64_t{w} * h;
}

// The software renderer draws into the window's own surface. Its scaled copy
// is slow (bilinear above all), so a scaled frame is read out and scaled into
// the surface by our own loops instead: the whole frame, or only the parts
// that changed (`parts`, frame pixels; the frame read before is kept for the
// rest), their window rectangles added to `sent`. False if that cannot be
// done here (the caller then lets SDL copy the whole frame).
bool PresentScaledInSoftware(SdlWindowContext& context, SDL_Texture* frame, const FitRect& fit,
                             bool smooth, const std::vector<SDL_Rect>* parts,
                             std::vector<SDL_Rect>* sent) {
    static FrameScaler scaler;
    SDL_Renderer* r = context.renderer;
    SDL_Surface* surface = SDL_GetWindowSurface(context.window);
    Uint32 format = 0;
    int w = 0, h = 0;
    if (surface == nullptr || surface->format->BytesPerPixel != 4 ||
        SDL_QueryTexture(frame, &format, nullptr, &w, &h) != 0 || SDL_BYTESPERPIXEL(format) != 4 ||
        fit.x < 0 || fit.y < 0 || fit.x + fit.width > surface->w ||
        fit.y + fit.height > surface->h) {
        context.shownWidth = 0;
        return false;
    }
    std::vector<uint32_t>& pixels = context.shownPixels;
    if (parts != nullptr && (context.shownWidth != w || context.shownHeight != h)) {
        return false;  // nothing kept to scale the rest from
    }
    pixels.resize(static_cast<size_t>(w) * h);
    SDL_SetRenderTarget(r, frame);
    bool read = true;
    if (parts == nullptr) {
        read = SDL_RenderReadPixels(r, nullptr, surface->format->format, pixels.data(), w * 4) == 0;
    } else {
        for (const SDL_Rect& part : *parts) {
            read = read &&
                   SDL_RenderReadPixels(r, &part, surface->format->format,
                                        pixels.data() + static_cast<size_t>(part.y) * w + part.x,
                                        w * 4) == 0;
        }
    }
    SDL_SetRenderTarget(r, nullptr);
    context.shownWidth = read ? w : 0;
    context.shownHeight = h;
    if (!read || SDL_LockSurface(surface) != 0) {
        context.shownWidth = 0;
        return false;
    }
    const int pitch = surface->pitch / 4;
    const PixelRows src{pixels.data(), w, h, w};
    const PixelRows dst{
        static_cast<uint32_t*>(surface->pixels) + static_cast<size_t>(fit.y) * pitch + fit.x,
        fit.width, fit.height, pitch};
    if (parts == nullptr) {
        scaler.Scale(src, dst, smooth);
    } else {
        for (const SDL_Rect& part : *parts) {
            const ScaleRect reach = FrameScaler::Reach(w, h, fit.width, fit.height, smooth,
                                                       ScaleRect{part.x, part.y, part.w, part.h});
            if (!reach.Empty()) {
                scaler.ScalePart(src, dst, smooth, reach);
                sent->push_back(
                    SDL_Rect{fit.x + reach.x, fit.y + reach.y, reach.width, reach.height});
            }
        }
    }
    SDL_UnlockSurface(surface);
    return true;
}

// Only the changed parts of the frame into the software renderer's window
// surface, and only their window rectangles sent. False if that cannot be
// done (the caller presents the whole frame).
bool PresentParts(SdlWindowContext& context, SDL_Texture* frame, const FitRect& fit, bool unscaled,
                  bool smooth, const std::vector<SDL_Rect>& parts) {
    std::vector<SDL_Rect> sent;
    if (unscaled) {
        for (const SDL_Rect& part : parts) {
            const SDL_Rect to{fit.x + part.x, fit.y + part.y, part.w, part.h};
            SDL_RenderCopy(context.renderer, frame, &part, &to);
            sent.push_back(to);
        }
        SDL_RenderFlush(context.renderer);
        context.shownWidth = 0;  // the scaled path's copy of the frame is not kept up
    } else if (!PresentScaledInSoftware(context, frame, fit, smooth, &parts, &sent)) {
        return false;
    }
    return sent.empty() || SDL_UpdateWindowSurfaceRects(context.window, sent.data(),
                                                        static_cast<int>(sent.size())) == 0;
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

void SdlPresentFrame(SdlWindowContext& context, SDL_Texture* frame, const SDL_Rect* changed,
                     int count) {
    SDL_Renderer* r = context.renderer;
    if (r == nullptr) {
        return;
    }
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    int outW = 0, outH = 0;
    const FitRect fit = SdlFrameFit(context, &outW, &outH);
    const bool software = IsSoftware(r);
    // A renderer's back buffer is undefined after each present, so its bars
    // are drawn every time; the software renderer's window surface keeps them.
    const SDL_Surface* surface = software ? SDL_GetWindowSurface(context.window) : nullptr;
    // Nothing may have drawn over the window since (an expose loses them).
    const bool barsKept = surface != nullptr && surface == context.barsSurface &&
                          surface->w == context.barsWidth && surface->h == context.barsHeight &&
                          fit == context.barsFit && context.shownChanges == context.windowChanges;
    const bool unscaled = fit.width == FrameWidth(context) && fit.height == FrameHeight(context);
    const bool sharp = TheSettings().current.scaling == ScalingMode::Sharp || unscaled;
    const bool box = frame != nullptr && frame == context.boxFrame;
    // Parts only where the window shows the frame they were changed from: the
    // same surface and place, nothing over it or exposed since.
    if (count >= 0 && frame != nullptr && software && barsKept && !box && !context.shownBox) {
        if (count == 0) {
            return;  // nothing changed: the window already shows this frame
        }
        std::vector<SDL_Rect> parts;
        if (changed != nullptr && fit.width > 0 && fit.height > 0 &&
            ClipChanges(changed, count, FrameWidth(context), FrameHeight(context), &parts) &&
            PresentParts(context, frame, fit, unscaled, !sharp, parts)) {
            context.shownChanges = ++context.windowChanges;
            return;
        }
    }
    // The bars: at most four strips around the frame.
    SDL_Rect bars[4];
    int bar = 0;
    if (fit.y > 0) {
        bars[bar++] = SDL_Rect{0, 0, outW, fit.y};
    }
    if (fit.y + fit.height < outH) {
        bars[bar++] = SDL_Rect{0, fit.y + fit.height, outW, outH - fit.y - fit.height};
    }
    if (fit.x > 0) {
        bars[bar++] = SDL_Rect{0, fit.y, fit.x, fit.height};
    }
    if (fit.x + fit.width < outW) {
        bars[bar++] = SDL_Rect{fit.x + fit.width, fit.y, outW - fit.x - fit.width, fit.height};
    }
    if (bar > 0 && !barsKept) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderFillRects(r, bars, bar);
    }
    context.barsSurface = surface;
    if (surface != nullptr) {
        context.barsWidth = surface->w;
        context.barsHeight = surface->h;
        context.barsFit = fit;
    }
    bool scaledByUs = false;
    if (frame != nullptr && fit.width > 0 && fit.height > 0) {
        if (!unscaled && software) {
            SDL_RenderFlush(r);  // the bars are in the surface before it is written
            scaledByUs = PresentScaledInSoftware(context, frame, fit, !sharp, nullptr, nullptr);
        }
        if (!scaledByUs) {
            SDL_SetTextureScaleMode(frame, sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            const SDL_Rect dst{fit.x, fit.y, fit.width, fit.height};
            SDL_RenderCopy(r, frame, nullptr, &dst);
        }
    }
    if (!scaledByUs) {
        context.shownWidth = 0;
    }
    SDL_RenderPresent(r);
    context.shownBox = box || frame == nullptr;
    context.shownChanges = ++context.windowChanges;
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
