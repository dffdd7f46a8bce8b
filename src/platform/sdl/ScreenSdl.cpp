// The game's frame in a window of any size: scaled (smooth or sharp) with
// black bars, the mouse carried back from the window to the frame, and the
// fullscreen keys.
#include <cstring>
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

// What is shown: a texture of the window's renderer, or a frame in memory of
// ours in the window surface's format.
struct FrameSource {
    SDL_Texture* texture = nullptr;
    const SDL_Surface* pixels = nullptr;
    bool Empty() const { return texture == nullptr && pixels == nullptr; }
};

// Rows of our frame into the window's surface: the frame rectangle `part`
// to `to` (its top left in the surface).
bool CopyRows(SDL_Surface* surface, const SDL_Surface* frame, const SDL_Rect& part, SDL_Point to) {
    const SDL_Rect target{to.x, to.y, part.w, part.h};
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    const SDL_Rect source{0, 0, frame->w, frame->h};
    SDL_Rect inside, from;
    if (SDL_IntersectRect(&target, &whole, &inside) == SDL_FALSE ||
        SDL_IntersectRect(&part, &source, &from) == SDL_FALSE || from.w != part.w ||
        from.h != part.h || inside.w != part.w || inside.h != part.h) {
        return false;
    }
    const auto* in = static_cast<const uint8_t*>(frame->pixels);
    auto* out = static_cast<uint8_t*>(surface->pixels);
    for (int row = 0; row < part.h; ++row) {
        std::memcpy(out + static_cast<size_t>(to.y + row) * surface->pitch + size_t{4} * to.x,
                    in + static_cast<size_t>(part.y + row) * frame->pitch + size_t{4} * part.x,
                    size_t{4} * part.w);
    }
    return true;
}

// The window's surface, when our frame can be written into it as it is.
SDL_Surface* SurfaceFor(const SdlWindowContext& context, const SDL_Surface* frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(context.window);
    if (surface == nullptr || frame == nullptr || surface->format->BytesPerPixel != 4 ||
        surface->format->format != frame->format->format) {
        return nullptr;
    }
    return surface;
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

// The frame's pixels scaled into the locked window surface at `fit`: all of
// them, or only `parts` (frame pixels), their window rectangles added to `sent`.
void ScaleInto(SDL_Surface* surface, const PixelRows& src, const FitRect& fit, bool smooth,
               const std::vector<SDL_Rect>* parts, std::vector<SDL_Rect>* sent,
               FrameScaler& scaler) {
    const int pitch = surface->pitch / 4;
    const PixelRows dst{
        static_cast<uint32_t*>(surface->pixels) + static_cast<size_t>(fit.y) * pitch + fit.x,
        fit.width, fit.height, pitch};
    if (parts == nullptr) {
        scaler.Scale(src, dst, smooth);
        return;
    }
    for (const SDL_Rect& part : *parts) {
        const ScaleRect reach =
            FrameScaler::Reach(src.width, src.height, fit.width, fit.height, smooth,
                               ScaleRect{part.x, part.y, part.w, part.h});
        if (!reach.Empty()) {
            scaler.ScalePart(src, dst, smooth, reach);
            sent->push_back(SDL_Rect{fit.x + reach.x, fit.y + reach.y, reach.width, reach.height});
        }
    }
}

// The software renderer draws into the window's own surface. Its scaled copy
// is slow (bilinear above all), so a scaled frame is scaled into the surface
// by our own loops instead: the whole frame, or only the parts that changed
// (`parts`, frame pixels), their window rectangles added to `sent`. A frame in
// memory of ours is scaled from where it lies; a texture is read out first
// (only its changed parts, the frame read before kept for the rest). False if
// that cannot be done here (the caller then lets SDL copy the whole frame).
bool PresentScaledInSoftware(SdlWindowContext& context, FrameSource source, const FitRect& fit,
                             bool smooth, const std::vector<SDL_Rect>* parts,
                             std::vector<SDL_Rect>* sent) {
    static FrameScaler scaler;
    SDL_Renderer* r = context.renderer;
    SDL_Surface* surface = SDL_GetWindowSurface(context.window);
    SDL_Texture* frame = source.texture;
    Uint32 format = 0;
    int w = 0, h = 0;
    if (source.pixels != nullptr) {
        format = source.pixels->format->format;
        w = source.pixels->w;
        h = source.pixels->h;
    } else if (SDL_QueryTexture(frame, &format, nullptr, &w, &h) != 0) {
        format = 0;
    }
    if (surface == nullptr || surface->format->BytesPerPixel != 4 ||
        SDL_BYTESPERPIXEL(format) != 4 || fit.x < 0 || fit.y < 0 ||
        fit.x + fit.width > surface->w || fit.y + fit.height > surface->h ||
        (source.pixels != nullptr && SurfaceFor(context, source.pixels) == nullptr)) {
        context.shownWidth = 0;
        return false;
    }
    if (source.pixels != nullptr) {
        // Our own frame holds every pixel: scaled from where it lies.
        context.shownWidth = 0;
        if (SDL_LockSurface(surface) != 0) {
            return false;
        }
        const PixelRows src{static_cast<uint32_t*>(source.pixels->pixels), w, h,
                            source.pixels->pitch / 4};
        ScaleInto(surface, src, fit, smooth, parts, sent, scaler);
        SDL_UnlockSurface(surface);
        return true;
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
    ScaleInto(surface, PixelRows{pixels.data(), w, h, w}, fit, smooth, parts, sent, scaler);
    SDL_UnlockSurface(surface);
    return true;
}

// Only the changed parts of the frame into the software renderer's window
// surface, and only their window rectangles sent. False if that cannot be
// done (the caller presents the whole frame).
bool PresentParts(SdlWindowContext& context, FrameSource source, const FitRect& fit, bool unscaled,
                  bool smooth, const std::vector<SDL_Rect>& parts) {
    std::vector<SDL_Rect> sent;
    SDL_Texture* frame = source.texture;
    if (unscaled && source.pixels != nullptr) {
        SDL_Surface* surface = SurfaceFor(context, source.pixels);
        if (surface == nullptr || SDL_LockSurface(surface) != 0) {
            return false;
        }
        bool copied = true;
        for (const SDL_Rect& part : parts) {
            const SDL_Point to{fit.x + part.x, fit.y + part.y};
            copied = copied && CopyRows(surface, source.pixels, part, to);
            sent.push_back(SDL_Rect{to.x, to.y, part.w, part.h});
        }
        SDL_UnlockSurface(surface);
        context.shownWidth = 0;
        if (!copied) {
            return false;
        }
    } else if (unscaled) {
        for (const SDL_Rect& part : parts) {
            const SDL_Rect to{fit.x + part.x, fit.y + part.y, part.w, part.h};
            SDL_RenderCopy(context.renderer, frame, &part, &to);
            sent.push_back(to);
        }
        SDL_RenderFlush(context.renderer);
        context.shownWidth = 0;  // the scaled path's copy of the frame is not kept up
    } else if (!PresentScaledInSoftware(context, source, fit, smooth, &parts, &sent)) {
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

namespace {

void PresentFrom(SdlWindowContext& context, FrameSource frame, const SDL_Rect* changed, int count) {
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
    const bool box = frame.texture != nullptr && frame.texture == context.boxFrame;
    // Parts only where the window shows the frame they were changed from: the
    // same surface and place, nothing over it or exposed since.
    if (count >= 0 && !frame.Empty() && software && barsKept && !box && !context.shownBox) {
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
    if (!frame.Empty() && fit.width > 0 && fit.height > 0) {
        if ((!unscaled || frame.pixels != nullptr) && software) {
            SDL_RenderFlush(r);  // the bars are in the surface before it is written
        }
        if (!unscaled && software) {
            scaledByUs = PresentScaledInSoftware(context, frame, fit, !sharp, nullptr, nullptr);
        } else if (frame.pixels != nullptr && software) {
            SDL_Surface* surface = SurfaceFor(context, frame.pixels);
            if (surface != nullptr && SDL_LockSurface(surface) == 0) {
                scaledByUs = CopyRows(surface, frame.pixels,
                                      SDL_Rect{0, 0, frame.pixels->w, frame.pixels->h},
                                      SDL_Point{fit.x, fit.y});
                SDL_UnlockSurface(surface);
            }
        }
        if (!scaledByUs && frame.pixels != nullptr) {
            // The window's surface took another format since: SDL converts.
            SDL_Surface* surface = SDL_GetWindowSurface(context.window);
            SDL_Rect dst{fit.x, fit.y, fit.width, fit.height};
            scaledByUs =
                surface != nullptr &&
                SDL_BlitScaled(const_cast<SDL_Surface*>(frame.pixels), nullptr, surface, &dst) == 0;
        }
        if (!scaledByUs && frame.texture != nullptr) {
            SDL_SetTextureScaleMode(frame.texture,
                                    sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            const SDL_Rect dst{fit.x, fit.y, fit.width, fit.height};
            SDL_RenderCopy(r, frame.texture, nullptr, &dst);
        }
    }
    if (!scaledByUs) {
        context.shownWidth = 0;
    }
    SDL_RenderPresent(r);
    context.shownBox = box || frame.Empty();
    context.shownChanges = ++context.windowChanges;
}

}  // namespace

void SdlPresentFrame(SdlWindowContext& context, SDL_Texture* frame, const SDL_Rect* changed,
                     int count) {
    PresentFrom(context, FrameSource{frame, nullptr}, changed, count);
}

void SdlPresentFrame(SdlWindowContext& context, const SDL_Surface* frame, const SDL_Rect* changed,
                     int count) {
    PresentFrom(context, FrameSource{nullptr, frame}, changed, count);
    context.framePixels = frame;
    ++context.framePixelsStamp;
}

SDL_Texture* SdlLastFrame(SdlWindowContext& context) {
    if (context.framePixels == nullptr) {
        return context.lastFrame;
    }
    const SDL_Surface* frame = context.framePixels;
    SDL_Texture*& copy = context.framePixelsCopy;
    int w = 0, h = 0;
    Uint32 format = 0;
    if (copy != nullptr && (SDL_QueryTexture(copy, &format, nullptr, &w, &h) != 0 ||
                            w != frame->w || h != frame->h || format != frame->format->format)) {
        SDL_DestroyTexture(copy);
        copy = nullptr;
    }
    if (copy == nullptr && context.renderer != nullptr) {
        copy = SDL_CreateTexture(context.renderer, frame->format->format, SDL_TEXTUREACCESS_STATIC,
                                 frame->w, frame->h);
        if (copy != nullptr) {
            SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
        }
        context.framePixelsCopied = ~uint64_t{0};
    }
    if (copy != nullptr && context.framePixelsCopied != context.framePixelsStamp) {
        SDL_UpdateTexture(copy, nullptr, frame->pixels, frame->pitch);
        context.framePixelsCopied = context.framePixelsStamp;
    }
    return copy;
}

SDL_Renderer* SdlFrameRenderer(SdlWindowContext& context, int width, int height) {
    if (context.renderer == nullptr || context.window == nullptr || !IsSoftware(context.renderer)) {
        return nullptr;
    }
    // The window surface's own format (the window's may say otherwise, as in
    // a browser): only one with the pictures' byte order is drawn into by us.
    const SDL_Surface* window = SDL_GetWindowSurface(context.window);
    const Uint32 format = window != nullptr ? window->format->format : 0;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
        return nullptr;
    }
    SDL_Surface* s = context.frameSurface;
    if (s != nullptr) {
        return s->w == width && s->h == height && s->format->format == format
                   ? context.frameRenderer
                   : nullptr;
    }
    s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    SDL_Renderer* r = s != nullptr ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (r == nullptr) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);  // copied as it is where SDL must copy it
    context.frameSurface = s;
    context.frameRenderer = r;
    return r;
}

void SdlReleaseFrameRenderer(SdlWindowContext& context) {
    if (context.frameRenderer != nullptr) {
        SDL_DestroyRenderer(context.frameRenderer);  // its textures go with it
    }
    SDL_FreeSurface(context.frameSurface);
    context.frameRenderer = nullptr;
    context.frameSurface = nullptr;
    context.framePixels = nullptr;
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
    if (context.framePixels != nullptr) {
        format = context.framePixels->format->format;
    } else if (context.lastFrame != nullptr) {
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
