// One frame of the game's shape through our graphics layer, against the same
// quads drawn directly with SDL, and the CPU a real window costs per frame.
//
// The frame: the 640 x 480 background, 30 balloons of 64 x 64 at fractional
// positions, 2 trampolines, the 256 x 128 seesaw, 14 clown draws, 6 medals of
// 32 x 32, the score line in the text font and a 3-character medal text in
// the picture font (texture factor red). Every call goes the way the game's
// drawing makes it: world transform, texture, vertex format, stream, draw.
//
// The pictures are the game's data files when the working directory (or
// $TUMBAROO_DATA_DIR) has them, else generated stand-ins of the same sizes.
//
// Usage: bench_gfx_frame [frames] [--window [--size WxH] [--scaling smooth|sharp] [--whole]
//                        [--still-rows]]
//   offscreen (always): median ms per frame, ours and direct SDL, in one run.
//   --window: a real window (needs a display: `Xvfb :99 & DISPLAY=:99`), CPU
//   time per frame of the whole process (all threads), and the renderer chosen.
//   --size: the 640 x 480 frame scaled into a player's window of that size
//   (the display must be at least as large), smooth unless --scaling says.
//   --whole: every frame goes whole into the window (as after an expose),
//   not only the rectangles in which it differs from the one before.
//   --still-rows: only the seesaw and the score change between frames.
#include <SDL.h>
#include <SDL_ttf.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "platform/Graphics.h"
#include "platform/Window.h"
#include "sdl/GfxOffscreen.h"
#include "sdl/GfxSdl.h"
#include "sdl/SdlPlatform.h"
#include "sdl/SdlShared.h"

namespace {

using Texels = std::vector<uint32_t>;

struct Picture {
    std::string name;  // the file, in the data directory or the temporary one
    int w, h;
    Texels texels;  // as decoded, colour key applied
    uint32_t key = 0xFFFF00FF;
};

// A round sprite: opaque inside a circle, transparent corners, a soft rim.
Texels Round(int w, int h, uint32_t rgb) {
    Texels t(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float dx = (x + 0.5f - w * 0.5f) / (w * 0.5f), dy = (y + 0.5f - h * 0.5f) / (h * 0.5f);
            float d = std::sqrt(dx * dx + dy * dy);
            uint32_t a = d < 0.9f ? 255 : d < 1.0f ? static_cast<uint32_t>((1.0f - d) * 2550) : 0;
            t[static_cast<size_t>(y) * w + x] = a << 24 | (rgb ^ static_cast<uint32_t>(x * 3));
        }
    }
    return t;
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// A 32-bit ARGB .dds file.
void WriteDds(const std::string& path, const Picture& p) {
    std::vector<uint8_t> b = {'D', 'D', 'S', ' '};
    const uint32_t header[31] = {124,
                                 0x100F,
                                 static_cast<uint32_t>(p.h),
                                 static_cast<uint32_t>(p.w),
                                 static_cast<uint32_t>(p.w * 4),
                                 0,
                                 1,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 32,
                                 0x41,
                                 0,
                                 32,
                                 0xFF0000,
                                 0xFF00,
                                 0xFF,
                                 0xFF000000,
                                 0x1000,
                                 0,
                                 0,
                                 0,
                                 0};
    for (uint32_t v : header) {
        Put32(b, v);
    }
    for (uint32_t t : p.texels) {
        Put32(b, t);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// One draw of the frame: which picture, where (screen units, centre), and
// whether the position is snapped to whole units (sprites) or kept.
struct Draw {
    int picture;
    float x, y;
};

enum PictureId { BACK, RED, BLUE, YELLOW, TRAMP_L, TRAMP_R, SEESAW, CLOWN, MEDAL, FONT, PICTURES };

// The game's own pictures when the data directory has them.
bool LoadGamePictures(const std::string& dataDir, std::vector<Picture>* out) {
    const char* files[PICTURES] = {"CircusBack2.bmp",     "RedBaloon1.dds",  "BlueBaloon1.dds",
                                   "YellowBaloon1.dds",   "Trampoline1.dds", "TrampolineR1.dds",
                                   "SeaSaw1.dds",         "Breathe1.tga",    "10000Small.tga",
                                   "font_courier_new.tga"};
    out->clear();
    for (int i = 0; i < PICTURES; ++i) {
        Picture p;
        p.name = dataDir + "/" + files[i];
        p.key = i == FONT ? 0 : 0xFFFF00FF;
        DecodedPicture decoded;
        if (Failed(LoadPictureFile(p.name.c_str(), &decoded))) {
            return false;
        }
        p.w = static_cast<int>(decoded.width);
        p.h = static_cast<int>(decoded.height);
        p.texels = std::move(decoded.texels);
        for (uint32_t& t : p.texels) {
            t = p.key != 0 && t == p.key ? 0 : t;
        }
        out->push_back(std::move(p));
    }
    return true;
}

// Stand-ins of the same sizes, written as .dds files into `dir`.
std::vector<Picture> MakePictures(const std::string& dir) {
    std::vector<Picture> p(PICTURES);
    p[BACK] = {"back.dds", 640, 480, Texels(640 * 480)};
    for (size_t i = 0; i < p[BACK].texels.size(); ++i) {
        p[BACK].texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    }
    p[RED] = {"red.dds", 64, 64, Round(64, 64, 0xE02020)};
    p[BLUE] = {"blue.dds", 64, 64, Round(64, 64, 0x2020E0)};
    p[YELLOW] = {"yellow.dds", 64, 64, Round(64, 64, 0xE0E020)};
    p[TRAMP_L] = {"trampl.dds", 64, 32, Round(64, 32, 0x2020E0)};
    p[TRAMP_R] = {"trampr.dds", 64, 32, Round(64, 32, 0x2020E0)};
    p[SEESAW] = {"seesaw.dds", 256, 128, Round(256, 128, 0x806020)};
    p[CLOWN] = {"clown.dds", 64, 64, Round(64, 64, 0xF0C080)};
    p[MEDAL] = {"medal.dds", 32, 32, Round(32, 32, 0xE0C000)};
    p[FONT] = {"font.dds", 256, 256, Round(256, 256, 0xFFFFFF)};
    for (Picture& picture : p) {
        picture.name = dir + "/" + picture.name;
        WriteDds(picture.name, picture);
    }
    return p;
}

// --still-rows: the balloon rows stand still, so only the seesaw and the
// score change from frame to frame (a few rectangles, as in the menu or a
// pause) instead of more than half the frame.
bool g_stillRows = false;

// The frame's draws at frame number n: the rows drift, the seesaw moves, the rest stays.
std::vector<Draw> FrameDraws(int n) {
    const int drift = g_stillRows ? 0 : n;
    std::vector<Draw> d;
    d.push_back({BACK, 0, 0});
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 10; ++i) {
            float x = std::fmod(-320.0f + i * 64.0f + (row % 2 ? -1 : 1) * 0.37f * drift + 6400.0f,
                                704.0f) -
                      352.0f;
            d.push_back({RED + row, x, 200.0f - row * 64.0f - 0.25f * row});
        }
    }
    d.push_back({TRAMP_L, -288.5f, -200.0f});
    d.push_back({TRAMP_R, 288.5f, -200.0f});
    d.push_back({SEESAW, 40.3f + 0.11f * (n % 100), -176.0f});
    for (int i = 0; i < 14; ++i) {
        d.push_back(
            {CLOWN, std::trunc(-300.0f + i * 40.7f), std::trunc(-100.0f + (i % 5) * 30.3f)});
    }
    for (int i = 0; i < 6; ++i) {
        d.push_back({MEDAL, -302.0f + i * 35.0f, -215.0f});
    }
    return d;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Cpu() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// ---- Through our layer ----

class Ours {
public:
    bool Init(const std::vector<Picture>& pictures, WindowHandle window) {
        system_ = CreateGfxSystem(GFX_SDK_VERSION);
        if (system_ == nullptr) {
            return false;
        }
        PresentParams params;
        params.windowed = true;
        params.swapEffect = SWAPEFFECT_DISCARD;
        params.backBufferFormat = FMT_X8R8G8B8;
        if (Failed(system_->CreateDevice(ADAPTER_DEFAULT, DEVTYPE_HAL, window,
                                         CREATE_SOFTWARE_VERTEXPROCESSING, &params, &d_))) {
            return false;
        }
        Matrix4 m;
        MatrixOrthoLH(&m, 640, 480, 0, 1);
        d_->SetTransform(TS_PROJECTION, &m);
        MatrixIdentity(&m);
        d_->SetTransform(TS_WORLD, &m);
        d_->SetTransform(TS_VIEW, &m);
        d_->SetRenderState(RS_ALPHABLENDENABLE, 1);
        d_->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        d_->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        d_->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
        d_->SetRenderState(RS_LIGHTING, 0);
        for (const Picture& p : pictures) {
            GfxTexture* t = nullptr;
            if (Failed(CreateTextureFromFileEx(d_, p.name.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8,
                                               POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT, p.key,
                                               nullptr, nullptr, &t))) {
                return false;
            }
            textures_.push_back(t);
            GfxVertexBuffer* vb = nullptr;
            d_->CreateVertexBuffer(96, USAGE_WRITEONLY, FVF_QUAD, POOL_MANAGED, &vb);
            uint8_t* bytes = nullptr;
            vb->Lock(0, 96, &bytes, 0);
            float w = p.w * 0.5f, h = p.h * 0.5f;
            QuadVertex q[4] = {{-w, h, 1, 0xFFFFFFFF, 0, 0},
                               {w, h, 1, 0xFFFFFFFF, 1, 0},
                               {w, -h, 1, 0xFFFFFFFF, 1, 1},
                               {-w, -h, 1, 0xFFFFFFFF, 0, 1}};
            std::memcpy(bytes, q, sizeof(q));
            vb->Unlock();
            quads_.push_back(vb);
        }
        d_->CreateVertexBuffer(11544, USAGE_DYNAMIC | USAGE_WRITEONLY, FVF_TEXT, POOL_DEFAULT,
                               &text_);
        FontDesc desc;
        desc.height = -16;
        desc.weight = 700;
        std::strcpy(desc.faceName, "Courier New");
        return Succeeded(CreateFontIndirect(d_, &desc, &font_));
    }

    void Frame(int n) {
        d_->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        d_->BeginScene();
        for (const Draw& draw : FrameDraws(n)) {
            Matrix4 m;
            MatrixTranslation(&m, draw.x, draw.y, 0);
            d_->SetTransform(TS_WORLD, &m);
            d_->SetTexture(0, textures_[draw.picture]);
            d_->SetVertexShader(FVF_QUAD);
            d_->SetStreamSource(0, quads_[draw.picture], 24);
            d_->DrawPrimitive(PT_TRIANGLEFAN, 0, 2);
        }
        MedalText();
        char score[32];
        std::snprintf(score, sizeof(score), "Score: %d", 12340 + n % 7);
        Rect r{100, 0, 280, 30};
        font_->DrawText(score, -1, &r, 0, 0xFFFF0000);
        d_->EndScene();
        d_->Present(nullptr, nullptr, nullptr, nullptr);
    }

    void Release() {
        for (GfxTexture* t : textures_) {
            t->Release();
        }
        for (GfxVertexBuffer* q : quads_) {
            q->Release();
        }
        if (text_ != nullptr) {
            text_->Release();
        }
        if (font_ != nullptr) {
            font_->Release();
        }
        if (d_ != nullptr) {
            d_->Release();
        }
        if (system_ != nullptr) {
            system_->Release();
        }
    }

private:
    // "500" in 16 x 16 cells at (100, 400), red through the texture factor.
    void MedalText() {
        d_->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
        d_->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
        d_->SetTextureStageState(0, TSS_COLORARG2, TA_TFACTOR);
        d_->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
        d_->SetTextureStageState(0, TSS_ALPHAARG2, TA_TFACTOR);
        d_->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
        d_->SetTexture(0, textures_[FONT]);
        d_->SetStreamSource(0, text_, 24);
        d_->SetVertexShader(FVF_TEXT);
        uint32_t saved = 0;
        d_->GetRenderState(RS_TEXTUREFACTOR, &saved);
        d_->SetRenderState(RS_TEXTUREFACTOR, 0xFFFF0000);
        uint8_t* bytes = nullptr;
        text_->Lock(0, 0, &bytes, LOCK_DISCARD);
        const char* digits = "500";
        for (int i = 0; i < 3; ++i) {
            int c = static_cast<unsigned char>(digits[i]);
            float uL = (c % 16) / 16.0f, vT = (c / 16) / 16.0f, uR = uL + 1 / 16.0f,
                  vB = vT + 1 / 16.0f;
            float l = 100.0f + i * 16, r = l + 16, t = 400, b = 416;
            TextVertex v[6] = {{l, b, 0, 1, uL, vB}, {l, t, 0, 1, uL, vT}, {r, t, 0, 1, uR, vT},
                               {l, b, 0, 1, uL, vB}, {r, t, 0, 1, uR, vT}, {r, b, 0, 1, uR, vB}};
            std::memcpy(bytes + i * sizeof(v), v, sizeof(v));
        }
        text_->Unlock();
        d_->DrawPrimitive(PT_TRIANGLELIST, 0, 6);
        d_->SetTexture(0, nullptr);
        d_->SetRenderState(RS_TEXTUREFACTOR, saved);
    }

    GfxSystem* system_ = nullptr;
    GfxDevice* d_ = nullptr;
    std::vector<GfxTexture*> textures_;
    std::vector<GfxVertexBuffer*> quads_;
    GfxVertexBuffer* text_ = nullptr;
    GfxFont* font_ = nullptr;
};

// ---- The same quads directly with SDL ----

class Direct {
public:
    bool Init(const std::vector<Picture>& pictures) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
        r_ = SDL_CreateSoftwareRenderer(surface_);
        if (r_ == nullptr) {
            return false;
        }
        for (const Picture& p : pictures) {
            SDL_Texture* t =
                SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
            SDL_UpdateTexture(t, nullptr, p.texels.data(), p.w * 4);
            // The background is opaque: drawn as a copy, as anyone drawing it directly would.
            SDL_SetTextureBlendMode(t,
                                    textures_.empty() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            textures_.push_back(t);
            sizes_.push_back({p.w, p.h});
        }
        TTF_Init();
        font_ = TTF_OpenFont("/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf", 16);
        for (int c = 32; c < 128 && font_ != nullptr; ++c) {
            SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, static_cast<uint32_t>(c),
                                                       SDL_Color{255, 255, 255, 255});
            glyphs_[c] = s != nullptr ? SDL_CreateTextureFromSurface(r_, s) : nullptr;
            if (s != nullptr) {
                glyphSize_[c] = {s->w, s->h};
                SDL_FreeSurface(s);
            }
        }
        return true;
    }

    void Frame(int n) {
        SDL_SetRenderDrawColor(r_, 0, 0, 255, 255);
        SDL_RenderClear(r_);
        for (const Draw& d : FrameDraws(n)) {
            auto [w, h] = sizes_[d.picture];
            SDL_Rect dst{static_cast<int>(std::ceil(d.x + 320 - w * 0.5f - 0.5f)),
                         static_cast<int>(std::ceil(240 - d.y - h * 0.5f - 0.5f)), w, h};
            SDL_RenderCopy(r_, textures_[d.picture], nullptr, &dst);
        }
        SDL_Texture* font = textures_[FONT];
        SDL_SetTextureColorMod(font, 255, 0, 0);
        for (int i = 0; i < 3; ++i) {
            int c = "500"[i];
            SDL_Rect src{(c % 16) * 16, (c / 16) * 16, 16, 16}, dst{100 + i * 16, 400, 16, 16};
            SDL_RenderCopy(r_, font, &src, &dst);
        }
        SDL_SetTextureColorMod(font, 255, 255, 255);
        char score[32];
        std::snprintf(score, sizeof(score), "Score: %d", 12340 + n % 7);
        int x = 100;
        SDL_Rect clip{100, 0, 180, 30};
        SDL_RenderSetClipRect(r_, &clip);
        for (const char* p = score; *p != 0; ++p) {
            SDL_Texture* g = glyphs_[static_cast<unsigned char>(*p) & 127];
            if (g != nullptr) {
                SDL_SetTextureColorMod(g, 255, 0, 0);
                SDL_Rect dst{x, 0, glyphSize_[*p & 127].first, glyphSize_[*p & 127].second};
                SDL_RenderCopy(r_, g, nullptr, &dst);
            }
            x += 10;
        }
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_RenderFlush(r_);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* r_ = nullptr;
    std::vector<SDL_Texture*> textures_;
    std::vector<std::pair<int, int>> sizes_;
    TTF_Font* font_ = nullptr;
    SDL_Texture* glyphs_[128] = {};
    std::pair<int, int> glyphSize_[128] = {};
};

// A line for frames drawn only where they changed: the median time, the
// frames drawn in parts and the share of the frame's pixels they drew.
void PrintParts(const char* what, std::vector<double> times, const GfxFrameCounts& before,
                int frames) {
    const GfxFrameCounts after = GetGfxFrameCounts();
    const double inParts = static_cast<double>(after.drawnInParts - before.drawnInParts);
    const double pixels = static_cast<double>(after.pixelsInParts - before.pixelsInParts);
    const size_t count = times.size();
    std::printf(
        "%s, median of %zu frames: %.3f ms; %.0f%% of the frames drawn in parts, "
        "%.1f%% of their pixels drawn\n",
        what, count, Median(std::move(times)), 100.0 * inParts / frames,
        inParts > 0 ? 100.0 * pixels / inParts / (640.0 * 480.0) : 0.0);
}

int Offscreen(const std::vector<Picture>& pictures, int frames) {
    if (!InstallSdlOffscreenGraphics(640, 480)) {
        std::fprintf(stderr, "gfx_frame: no offscreen graphics\n");
        return 1;
    }
    Ours ours;
    Direct direct;
    if (!ours.Init(pictures, nullptr) || !direct.Init(pictures)) {
        std::fprintf(stderr, "gfx_frame: set-up failed\n");
        return 1;
    }
    std::vector<double> a, b;
    // Whole frames first: every frame drawn whole, as after an expose.
    SetGfxUnchangedFrameCheck(false);
    for (int warm = 0; warm < 50; ++warm) {
        ours.Frame(warm);
        direct.Frame(warm);
    }
    // Alternating blocks of 100 frames, so both see the same machine.
    for (int n = 0; n < frames; n += 100) {
        for (int i = n; i < n + 100; ++i) {
            double t0 = Now();
            ours.Frame(i);
            a.push_back(Now() - t0);
        }
        for (int i = n; i < n + 100; ++i) {
            double t0 = Now();
            direct.Frame(i);
            b.push_back(Now() - t0);
        }
    }
    SetGfxUnchangedFrameCheck(true);
    double ma = Median(a), mb = Median(b);
    std::printf(
        "offscreen frame, median of %zu frames: ours %.3f ms, direct SDL %.3f ms, "
        "ratio %.2f (targets: <= 0.6 ms, <= 1.10)\n",
        a.size(), ma, mb, ma / mb);
    // The same frames drawn only where each changed from the one before.
    std::vector<double> parts;
    const GfxFrameCounts before = GetGfxFrameCounts();
    for (int i = 0; i < frames; ++i) {
        double t0 = Now();
        ours.Frame(i);
        parts.push_back(Now() - t0);
    }
    PrintParts("offscreen frame drawn in parts", parts, before, frames);
    // The same frame again and again (a menu or a pause that does not move):
    // recorded and compared, neither drawn nor presented.
    std::vector<double> same;
    for (int i = 0; i < frames; ++i) {
        double t0 = Now();
        ours.Frame(0);
        same.push_back(Now() - t0);
    }
    std::printf("unchanged offscreen frame, median of %zu frames: %.4f ms\n", same.size(),
                Median(same));
    ours.Release();
    return 0;
}

// The window's size on the screen; 0 x 0 = the frame's own 640 x 480.
int Window(const std::vector<Picture>& pictures, int frames, int width, int height, bool whole) {
    const bool scaled = width > 0 && height > 0;
    if (scaled) {
        // A captioned window is the player's: it opens at the settings' size.
        TheSettings().current.windowWidth = width;
        TheSettings().current.windowHeight = height;
    }
    if (!InstallSdlWindowSystem() || !InstallSdlGraphics()) {
        std::fprintf(stderr, "gfx_frame: no window system (is DISPLAY set?)\n");
        return 1;
    }
    WindowClassDesc cls;
    cls.className = "GfxBench";
    cls.proc = [](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
        return Win().DefWindowProc(w, m, wp, lp);
    };
    Win().RegisterClassEx(cls);
    WindowHandle window = Win().CreateWindowEx(
        0, "GfxBench", "gfx_frame", scaled ? WS_OVERLAPPEDWINDOW : WS_POPUP, scaled ? 0 : 50,
        scaled ? 0 : 50, 640 + (scaled ? 16 : 0), 480 + (scaled ? 39 : 0), nullptr, nullptr);
    if (window == nullptr) {
        return 1;
    }
    Win().ShowWindow(window, SW_SHOWNORMAL);
    Ours ours;
    if (!ours.Init(pictures, window)) {
        std::fprintf(stderr, "gfx_frame: set-up failed\n");
        return 1;
    }
    SDL_RendererInfo info{};
    SdlWindowContext* context = SdlMainContext();
    if (context != nullptr && context->renderer != nullptr) {
        SDL_GetRendererInfo(context->renderer, &info);
    }
    // As the game's loop: at most one window message per frame, then the frame.
    auto pump = [] {
        Msg msg;
        if (Win().PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Win().TranslateMessage(&msg);
            Win().DispatchMessage(&msg);
        }
    };
    for (int warm = 0; warm < 50; ++warm) {
        pump();
        ours.Frame(warm);
    }
    std::vector<double> cpu, wall;
    const GfxFrameCounts before = GetGfxFrameCounts();
    for (int n = 0; n < frames; ++n) {
        double c0 = Cpu(), t0 = Now();
        pump();
        if (whole && context != nullptr) {
            ++context->windowChanges;  // the window no longer shows the last frame
        }
        ours.Frame(n);
        cpu.push_back(Cpu() - c0);
        wall.push_back(Now() - t0);
    }
    int shownW = 0, shownH = 0;
    if (context != nullptr) {
        SDL_GetWindowSizeInPixels(context->window, &shownW, &shownH);
    }
    const bool sharp = TheSettings().current.scaling == ScalingMode::Sharp;
    std::printf(
        "window frame %dx%d%s (%s renderer), median of %zu frames: CPU %.3f ms (all threads), "
        "wall %.3f ms (target: CPU <= %s ms)\n",
        shownW, shownH,
        (std::string(!scaled ? ""
                     : sharp ? " sharp"
                             : " smooth") +
         (whole ? ", whole frames" : "") + (g_stillRows ? ", rows still" : ""))
            .c_str(),
        info.name != nullptr ? info.name : "?", cpu.size(), Median(cpu), Median(wall),
        !scaled ? "1"
        : sharp ? "1.2"
                : "2.0");
    if (!whole) {
        PrintParts("  the same frames' CPU", cpu, before, frames);
    }
    ours.Release();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 3000;
    bool window = false;
    int width = 0, height = 0;
    bool whole = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            window = true;
        } else if (std::strcmp(argv[i], "--whole") == 0) {
            whole = true;
        } else if (std::strcmp(argv[i], "--still-rows") == 0) {
            g_stillRows = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) {
                width = height = 0;
            }
        } else if (std::strcmp(argv[i], "--scaling") == 0 && i + 1 < argc) {
            ParseScalingMode(argv[++i], &TheSettings().current.scaling);
        } else {
            frames = std::max(2000, std::atoi(argv[i]));
        }
    }
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tumbaroo-gfx-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const char* env = std::getenv("TUMBAROO_DATA_DIR");
    std::vector<Picture> pictures;
    bool game =
        LoadGamePictures(".", &pictures) || (env != nullptr && LoadGamePictures(env, &pictures));
    if (!game) {
        pictures = MakePictures(dir.string());
    }
    std::printf("pictures: %s\n", game ? "the game's data files" : "generated stand-ins");
    int result =
        window ? Window(pictures, frames, width, height, whole) : Offscreen(pictures, frames);
    std::filesystem::remove_all(dir);
    return result;
}
