// The SDL graphics service: the graphics system that makes devices, the
// renderer choice, the textures' registry, installation (window and
// offscreen), and the shutdown that releases every SDL object.
#include <algorithm>
#include <cstring>

#include "../common/Picture.h"
#include "GfxDeviceSdl.h"
#include "GlProbe.h"
#include "SdlPlatform.h"

namespace {

// The memory surface of the offscreen graphics, and its renderer.
struct Offscreen {
    // The renderer draws straight into this surface's memory, so the surface must be freed after
    // the renderer.
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};
Offscreen g_offscreen;

// Hands out devices either for the memory surface or for a window, as fixed at construction.
class SdlGfxSystem : public GfxSystem {
public:
    explicit SdlGfxSystem(bool offscreen) : offscreen_(offscreen) {}

    Status GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) override {
        if (mode == nullptr || adapter != ADAPTER_DEFAULT) {
            return ERR_INVALIDCALL;
        }
        if (offscreen_) {
            if (g_offscreen.surface == nullptr) {
                return ERR_NOTAVAILABLE;
            }
            *mode = DisplayMode{static_cast<uint32_t>(g_offscreen.surface->w),
                                static_cast<uint32_t>(g_offscreen.surface->h), 60, FMT_X8R8G8B8};
            return S_OK_STATUS;
        }
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
            return ERR_NOTAVAILABLE;
        }
        mode->width = static_cast<uint32_t>(desktop.w);
        mode->height = static_cast<uint32_t>(desktop.h);
        mode->refreshRate = static_cast<uint32_t>(desktop.refresh_rate);
        // Only a 16-bit desktop is reported as R5G6B5; every other depth, 24 bits included, is
        // given as X8R8G8B8.
        mode->format = SDL_BITSPERPIXEL(desktop.format) == 16 ? FMT_R5G6B5 : FMT_X8R8G8B8;
        return S_OK_STATUS;
    }

    // Once `device` itself is valid, every failure leaves *device null. On success the size really
    // used is written back to params, so the caller should read it from there.
    Status CreateDevice(uint32_t adapter, uint32_t /*deviceType*/, WindowHandle focusWindow,
                        uint32_t /*behaviourFlags*/, PresentParams* params,
                        GfxDevice** device) override {
        if (device == nullptr) {
            return ERR_INVALIDCALL;
        }
        *device = nullptr;
        if (params == nullptr || adapter != ADAPTER_DEFAULT) {
            return ERR_INVALIDCALL;
        }
        // After SdlShutdownGraphics no device can be made until one of the install functions
        // clears the flag.
        if (Registry().shutDown) {
            return ERR_NOTAVAILABLE;
        }
        if (offscreen_) {
            if (g_offscreen.renderer == nullptr) {
                return ERR_NOTAVAILABLE;
            }
            // The requested size is ignored offscreen: the frame is always as large as the
            // surface.
            params->backBufferWidth = static_cast<uint32_t>(g_offscreen.surface->w);
            params->backBufferHeight = static_cast<uint32_t>(g_offscreen.surface->h);
            *device = new SdlGfxDevice(g_offscreen.renderer, nullptr, g_offscreen.surface->w,
                                       g_offscreen.surface->h, g_offscreen.surface);
            return S_OK_STATUS;
        }
        // The window named in params wins; the focus window only stands in when there is none.
        WindowHandle handle = params->deviceWindow != nullptr ? params->deviceWindow : focusWindow;
        SdlWindowContext* context = SdlContextOf(handle);
        if (context == nullptr || context->window == nullptr) {
            return ERR_INVALIDCALL;
        }
        // The renderer belongs to the window's context, so a second device for the same window
        // draws with the same one.
        SDL_Renderer* renderer = SdlGetOrCreateRenderer(*context);
        if (renderer == nullptr) {
            return ERR_NOTAVAILABLE;
        }
        int w = static_cast<int>(params->backBufferWidth);
        int h = static_cast<int>(params->backBufferHeight);
        // One missing dimension replaces both: a request for 800 x 0 gets the client area's width
        // and height, not 800.
        if (w <= 0 || h <= 0) {
            w = context->clientWidth;  // the client area, not the window's size on the screen
            h = context->clientHeight;
        }
        params->backBufferWidth = static_cast<uint32_t>(w);
        params->backBufferHeight = static_cast<uint32_t>(h);
        *device = new SdlGfxDevice(renderer, context, w, h);
        return S_OK_STATUS;
    }

private:
    bool offscreen_;
};

class SdlGraphics : public GraphicsBackend {
public:
    explicit SdlGraphics(bool offscreen) : offscreen_(offscreen) {}
    GfxSystem* CreateGfxSystem(uint32_t sdkVersion) override {
        // A caller built against another GFX_SDK_VERSION gets null, as does one that asks after
        // the shutdown.
        if (sdkVersion != GFX_SDK_VERSION || Registry().shutDown) {
            return nullptr;
        }
        return new SdlGfxSystem(offscreen_);
    }
    Status GetImageInfoFromFile(const char* path, ImageInfo* info) override {
        return picture::ReadFileInfo(path, info);
    }

private:
    bool offscreen_;
};

// One backend for each mode, alive for the whole run because the install functions hand out their
// addresses.
SdlGraphics g_windowGraphics(false);
SdlGraphics g_offscreenGraphics(true);

// Whether OpenGL, which SDL's accelerated renderer would use, is itself drawn
// by the CPU (Mesa's llvmpipe and friends): SDL's software renderer is then
// far cheaper. Asked once, of the probe's remembered answer.
bool GlIsSoftwareRasteriser() {
    // -1 means not asked yet; 0 and 1 are the remembered answer, which holds for the rest of the
    // run.
    static int answer = -1;
    if (answer >= 0) {
        return answer == 1;
    }
    answer = 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers have no real display to probe, so the answer stays 0 and the renderer choice
    // is left to SDL.
    if (driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
        std::strcmp(driver, "offscreen") == 0) {
        return false;
    }
    // Until the probe has answered for this display (on a first start it
    // answers for the next one), the software renderer, which draws anywhere.
    const GlRendererAnswer gl = QueryGlRenderer();
    // An unknown renderer counts as software, giving 1.
    answer = !gl.known || IsSoftwareGlRenderer(gl.renderer) ? 1 : 0;
    return answer == 1;
}

}  // namespace

// ---- Textures ----

SdlGfxTexture::SdlGfxTexture(SDL_Texture* t, uint32_t w, uint32_t h)
    : texture(t), width(w), height(h) {
    // The registry keeps a bare pointer, so that the shutdown can release the SDL texture while
    // the object lives on with its owner.
    Registry().textures.insert(this);
}

SdlGfxTexture::~SdlGfxTexture() {
    // Recorded draws refer to the texture by bare pointer, and Replay uses it, so the flush has to
    // come before anything is released.
    SdlFlushRecordedDrawing();  // what was drawn with it before it goes
    Detach();
    Registry().textures.erase(this);
}

// May run twice, at the shutdown and again in the destructor; the nulled pointers make the second
// call do nothing. The size and the kept texels stay.
void SdlGfxTexture::Detach() {
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (plain != nullptr) {
        SDL_DestroyTexture(plain);
        plain = nullptr;
    }
}

Status SdlGfxTexture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) {
    if (desc == nullptr || level != 0) {
        return ERR_INVALIDCALL;  // one level
    }
    desc->format = FMT_A8R8G8B8;
    desc->width = width;
    desc->height = height;
    return S_OK_STATUS;
}

GfxRegistry& Registry() {
    static GfxRegistry* registry = new GfxRegistry;  // outlives every static object
    return *registry;
}

// ---- The renderer choice ----

SDL_Renderer* SdlGetOrCreateRenderer(SdlWindowContext& context) {
    // A context without a window gives back whatever it has, which may be null.
    if (context.renderer != nullptr || context.window == nullptr) {
        return context.renderer;
    }
    SDL_Renderer* renderer = nullptr;
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // A driver named through SDL's hint is respected: the software choice is made only when the
    // hint is missing or empty.
    if ((forced == nullptr || *forced == '\0') && GlIsSoftwareRasteriser()) {
        // The window's own framebuffer, not an OpenGL texture standing in for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(context.window, -1, SDL_RENDERER_SOFTWARE);
    }
    // Reached when the software renderer was not wanted or could not be made. With no flags SDL
    // picks the driver itself.
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(context.window, -1, 0);
    }
    // A failure is stored as null, so the next call tries again.
    context.renderer = renderer;
    return renderer;
}

// ---- Installation ----

bool InstallSdlGraphics() {
    // SDL counts the initialisations of a subsystem, so video is started only if nobody has done
    // it yet.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    Registry().shutDown = false;
    InstallGraphicsBackend(&g_windowGraphics);
    return true;
}

// Calling again with the same size keeps the surface, its pixels and the devices made for it.
// Another size, or an earlier shutdown, builds the surface and renderer anew.
bool InstallSdlOffscreenGraphics(int width, int height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (g_offscreen.surface == nullptr || g_offscreen.surface->w != width ||
        g_offscreen.surface->h != height || Registry().shutDown) {
        if (g_offscreen.renderer != nullptr) {
            // The order matters: destroying a renderer also frees its textures, so the texture
            // objects must let go of theirs first, and the renderer must go before the surface it
            // draws into.
            SdlShutdownGraphics();  // what was made for the old surface goes with it
            SDL_DestroyRenderer(g_offscreen.renderer);
            g_offscreen.renderer = nullptr;
        }
        if (g_offscreen.surface != nullptr) {
            SDL_FreeSurface(g_offscreen.surface);
        }
        g_offscreen.surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (g_offscreen.surface == nullptr) {
            return false;
        }
        g_offscreen.renderer = SDL_CreateSoftwareRenderer(g_offscreen.surface);
        if (g_offscreen.renderer == nullptr) {
            return false;
        }
    }
    // The shutdown above may just have set this flag; left set, it would make CreateDevice refuse.
    Registry().shutDown = false;
    // No device may take its next frame as unchanged after this, since the stamp it remembered no
    // longer matches.
    ++Registry().drawStamp;
    InstallGraphicsBackend(&g_offscreenGraphics);
    return true;
}

bool ReadOffscreenFrame(OffscreenFrame* frame) {
    if (frame == nullptr || g_offscreen.renderer == nullptr) {
        return false;
    }
    SdlFlushRecordedDrawing();
    // SDL may queue drawing commands; this carries them out, so that the surface holds the
    // finished pixels before they are read.
    SDL_RenderFlush(g_offscreen.renderer);
    SDL_Surface* s = g_offscreen.surface;
    frame->width = s->w;
    frame->height = s->h;
    frame->pixels.resize(static_cast<size_t>(s->w) * s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Copies row by row because the surface's pitch may be larger than a row's pixels: at a
        // width of 10, 40 bytes are taken from each row and the rest is left out, so the result is
        // tightly packed.
        std::memcpy(&frame->pixels[static_cast<size_t>(y) * s->w],
                    static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    }
    SDL_UnlockSurface(s);
    return true;
}

// Draws what is pending while the renderers still work, then cuts every target, texture and font
// off from SDL. The objects themselves stay with their owners and may be destroyed later. The
// renderers are not destroyed here.
void SdlShutdownGraphics() {
    SdlFlushRecordedDrawing();
    GfxRegistry& registry = Registry();
    for (const std::weak_ptr<SdlDrawTarget>& weak : registry.targets) {
        if (std::shared_ptr<SdlDrawTarget> target = weak.lock()) {
            target->DestroyFrames();
            // Makes Usable() false, so a device that outlives the shutdown returns from Flush and
            // DrawParts without touching SDL.
            target->renderer = nullptr;
        }
    }
    registry.targets.clear();
    for (SdlGfxTexture* t : registry.textures) {
        t->Detach();
    }
    for (SdlGfxFont* f : registry.fonts) {
        f->Detach();
    }
    registry.shutDown = true;
}
