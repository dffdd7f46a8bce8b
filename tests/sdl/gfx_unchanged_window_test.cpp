// The unchanged-frame check in a real window (dummy video driver, software
// renderer): an unchanged frame is not presented again, but an expose, a
// resize or a box over the window always has the next frame drawn and shown
// whole; a box shows the game's frame under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/Settings.h"
#include "gfx_fixtures.h"
#include "platform/Graphics.h"
#include "sdl/DialogSdl.h"
#include "sdl/GfxOffscreen.h"
#include "sdl/SdlPlatform.h"
#include "sdl/SdlShared.h"
#include "sdl/WindowSdl.h"
#include "support/game_window.h"
#include "support/modal_idle.h"

namespace {

constexpr uint32_t kFrameColour = 0xFF3050A0;

LResult Proc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return Win().DefWindowProc(window, message, wParam, lParam);
}

class UnchangedWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheSettings() = RunSettings{};
        Configure();
        ASSERT_TRUE(InstallSdlWindowSystem());
        ASSERT_TRUE(InstallSdlGraphics());
        window_ = OpenGameWindow(Proc);
        ASSERT_NE(window_, nullptr);
        context_ = SdlContextOf(window_);
        ASSERT_NE(context_, nullptr);
        system_ = CreateGfxSystem(GFX_SDK_VERSION);
        ASSERT_NE(system_, nullptr);
        PresentParams params;
        params.windowed = true;
        ASSERT_EQ(system_->CreateDevice(ADAPTER_DEFAULT, DEVTYPE_HAL, window_,
                                        CREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_),
                  S_OK_STATUS);
        InstallModalIdle(0);
        Pump();
    }
    void TearDown() override {
        RemoveModalIdle();
        if (device_ != nullptr) {
            device_->Release();
        }
        if (system_ != nullptr) {
            system_->Release();
        }
        SdlShutdownGraphics();
        CloseTestWindows();
    }

    virtual void Configure() {}

    // Every waiting window message, as the game's loop would take them.
    void Pump() {
        Msg msg;
        while (Win().PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Win().TranslateMessage(&msg);
            Win().DispatchMessage(&msg);
        }
    }
    // The game's frame: its colour, with a white square in the middle. Returns
    // whether it was drawn (or found unchanged and skipped).
    bool Frame() {
        const GfxFrameCounts before = GetGfxFrameCounts();
        EXPECT_EQ(device_->Clear(0, nullptr, CLEAR_TARGET, kFrameColour, 1.0f, 0), S_OK_STATUS);
        EXPECT_EQ(device_->BeginScene(), S_OK_STATUS);
        const Rect square{300, 220, 340, 260};
        EXPECT_EQ(device_->Clear(1, &square, CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), S_OK_STATUS);
        EXPECT_EQ(device_->EndScene(), S_OK_STATUS);
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK_STATUS);
        const GfxFrameCounts after = GetGfxFrameCounts();
        EXPECT_EQ(after.drawn + after.skipped, before.drawn + before.skipped + 1);
        return after.drawn > before.drawn;
    }
    // A pixel of the window as shown (the window surface), RGB.
    uint32_t Shown(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(context_->window);
        if (s == nullptr || x >= s->w || y >= s->h) {
            return 0xDEAD;
        }
        uint32_t pixel = 0;
        SDL_ConvertPixels(
            1, 1, s->format->format,
            static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
            s->pitch, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        return pixel & 0xFFFFFF;
    }
    // Wipes what the window shows, as a window over it would.
    void Scribble() {
        SDL_Surface* s = SDL_GetWindowSurface(context_->window);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255));
    }
    void WindowEvent(uint8_t what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(context_->window);
        e.window.event = what;
        SDL_PushEvent(&e);
        Pump();
    }
    bool ShowsTheFrame() {
        SDL_Surface* s = SDL_GetWindowSurface(context_->window);
        const int cx = s->w / 2, cy = s->h / 2;
        return Shown(cx, cy) == 0xFFFFFF && Shown(cx, s->h / 8) == (kFrameColour & 0xFFFFFF) &&
               Shown(s->w / 8, cy) == (kFrameColour & 0xFFFFFF);
    }

    WindowHandle window_ = nullptr;
    SdlWindowContext* context_ = nullptr;
    GfxSystem* system_ = nullptr;
    GfxDevice* device_ = nullptr;
};

TEST_F(UnchangedWindowTest, AnExposeOrAResizeShowsTheUnchangedFrameAgain) {
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(ShowsTheFrame());
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(ShowsTheFrame());

    for (uint8_t event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED,
                          SDL_WINDOWEVENT_SIZE_CHANGED}) {
        SCOPED_TRACE(static_cast<int>(event));
        Scribble();
        WindowEvent(event);
        const uint64_t inParts = GetGfxFrameCounts().drawnInParts;
        EXPECT_TRUE(Frame());
        EXPECT_EQ(GetGfxFrameCounts().drawnInParts, inParts) << "drawn whole";
        EXPECT_TRUE(ShowsTheFrame());
        EXPECT_FALSE(Frame());
    }

    // A real resize: the frame is shown scaled into the larger window.
    SDL_SetWindowSize(context_->window, 1280, 960);
    Pump();
    const uint64_t inParts = GetGfxFrameCounts().drawnInParts;
    EXPECT_TRUE(Frame());
    EXPECT_EQ(GetGfxFrameCounts().drawnInParts, inParts) << "drawn whole";
    EXPECT_TRUE(ShowsTheFrame());
    EXPECT_EQ(Shown(1279, 959), kFrameColour & 0xFFFFFF);
    EXPECT_FALSE(Frame());
}

TEST_F(UnchangedWindowTest, ABoxShowsTheFrameUnderItAndTheFrameAfterItIsShownWhole) {
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(Frame());
    uint32_t underBox = 0, boxCentre = 0;
    g_modalIdle.next = [&] {
        // The box is drawn over the last frame: the frame shows around it.
        underBox = Shown(20, 20);
        boxCentre = Shown(320, 240);
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = SDL_GetWindowID(context_->window);
        key.key.state = SDL_PRESSED;
        key.key.keysym.sym = SDLK_RETURN;
        key.key.keysym.scancode = SDL_SCANCODE_RETURN;
        SDL_PushEvent(&key);
        key.type = SDL_KEYUP;
        key.key.state = SDL_RELEASED;
        SDL_PushEvent(&key);
    };
    EXPECT_EQ(Win().MessageBox(window_, "Over the frame.", "Box", MB_OK), IDOK);
    // The frame, shaded a little behind the box.
    for (int shift : {0, 8, 16}) {
        const int want = static_cast<int>((kFrameColour >> shift) & 255) * (255 - 80) / 255;
        EXPECT_NEAR(static_cast<int>((underBox >> shift) & 255), want, 2) << std::hex << underBox;
    }
    EXPECT_NE(boxCentre, 0xFFFFFFu) << "the box covers the middle of the frame";
    // The window still shows the box: the same frame is drawn whole and shown again.
    Pump();
    const uint64_t inParts = GetGfxFrameCounts().drawnInParts;
    EXPECT_TRUE(Frame());
    EXPECT_EQ(GetGfxFrameCounts().drawnInParts, inParts);
    EXPECT_TRUE(ShowsTheFrame());
    EXPECT_FALSE(Frame());
}

// The window's size and the scaling: the frame shown unscaled, sharp (2 x 2)
// and smooth (1.5 x and 2.25 x).
struct Shape {
    int width, height;
    ScalingMode scaling;
};

class ChangedPartsTest : public UnchangedWindowTest, public ::testing::WithParamInterface<Shape> {
protected:
    void Configure() override { TheSettings().current.scaling = GetParam().scaling; }
    // What the window shows, every pixel.
    std::vector<uint32_t> Window() {
        SDL_Surface* s = SDL_GetWindowSurface(context_->window);
        std::vector<uint32_t> pixels(static_cast<size_t>(s->w) * s->h);
        SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                          SDL_PIXELFORMAT_ARGB8888, pixels.data(), s->w * 4);
        for (uint32_t& p : pixels) {
            p &= 0xFFFFFF;
        }
        return pixels;
    }
    // A frame of stripes with a few squares in it: square i at place[i].
    void Draw(const std::vector<SDL_Point>& places) {
        ASSERT_EQ(device_->Clear(0, nullptr, CLEAR_TARGET, kFrameColour, 1.0f, 0), S_OK_STATUS);
        ASSERT_EQ(device_->BeginScene(), S_OK_STATUS);
        for (int y = 0; y < 480; y += 32) {
            const Rect stripe{0, y, 640, y + 9};
            device_->Clear(1, &stripe, CLEAR_TARGET, 0xFF000000u | static_cast<uint32_t>(y * 500),
                           1.0f, 0);
        }
        for (size_t i = 0; i < places.size(); ++i) {
            const Rect square{places[i].x, places[i].y, places[i].x + 23, places[i].y + 17};
            device_->Clear(1, &square, CLEAR_TARGET, 0xFFFF0000u | static_cast<uint32_t>(i * 40),
                           1.0f, 0);
        }
        ASSERT_EQ(device_->EndScene(), S_OK_STATUS);
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK_STATUS);
    }
};

TEST_P(ChangedPartsTest, AFrameSentInPartsShowsThePixelsOfTheWholeFrame) {
    SDL_SetWindowSize(context_->window, GetParam().width, GetParam().height);
    Pump();
    std::vector<SDL_Point> places = {{10, 10}, {300, 200}, {600, 440}, {0, 463}};
    Draw(places);
    SDL_Surface* surface = SDL_GetWindowSurface(context_->window);
    ASSERT_EQ(surface->w, GetParam().width);
    ASSERT_EQ(surface->h, GetParam().height);
    // A probe where the frame never changes: a frame sent in parts leaves it.
    const int probeX = surface->w - 1, probeY = surface->h / 2;
    const size_t probe = static_cast<size_t>(probeY) * surface->w + probeX;
    int inParts = 0, probeKept = 0;
    const uint64_t drawnBefore = GetGfxFrameCounts().drawnInParts;
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE(step);
        // Squares move by whole and odd pixels, to the edges and back.
        places[0].x += 7;
        places[1].y += step % 2 == 0 ? 3 : -5;
        places[2].x = step % 3 == 0 ? 617 : 580 + step;
        if (step == 6) {
            places.pop_back();  // a call removed
        }
        if (step == 9) {
            places.push_back(SDL_Point{620, 0});  // and one added
        }
        SDL_Rect one{probeX, probeY, 1, 1};
        SDL_FillRect(surface, &one, SDL_MapRGB(surface->format, 1, 2, 3));
        Draw(places);
        const ChangedArea changes = LastGfxFrameChanges();
        inParts += changes.everything ? 0 : 1;
        std::vector<uint32_t> parts = Window();
        probeKept += parts[probe] == 0x010203;
        // The same frame drawn and sent whole.
        SetGfxUnchangedFrameCheck(false);
        Draw(places);
        SetGfxUnchangedFrameCheck(true);
        const std::vector<uint32_t> whole = Window();
        ASSERT_EQ(parts.size(), whole.size());
        parts[probe] = whole[probe];
        size_t wrong = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            wrong += parts[i] != whole[i];
        }
        EXPECT_EQ(wrong, 0u) << "pixels of the window differ from the whole frame's";
    }
    EXPECT_GE(inParts, 10) << "the device found the frames changed in parts";
    EXPECT_GE(GetGfxFrameCounts().drawnInParts - drawnBefore, 10u) << "and drew them in parts";
    EXPECT_GE(probeKept, 10) << "the window was sent only those parts";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ChangedPartsTest,
                         ::testing::Values(Shape{640, 480, ScalingMode::Smooth},
                                           Shape{1280, 960, ScalingMode::Sharp},
                                           Shape{960, 720, ScalingMode::Smooth},
                                           Shape{1440, 1080, ScalingMode::Smooth}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) +
                                    ScalingModeName(info.param.scaling);
                         });

// In the window's own frame format, the clear under the background is left
// out and the window shows exactly what it shows with every clear done, with
// opaque pictures copied plain, tinted, translucent and scaled over it.
TEST_F(UnchangedWindowTest, TheClearUnderTheBackgroundIsLeftOutWithTheSamePixels) {
    using namespace gfxtest;
    TempDir dir;
    OffscreenDevice gfx(device_);
    auto texel = [](int x, int y) { return Argb(255, x & 0xFF, y & 0xFF, (x * y) & 0xFF); };
    GfxTexture* back = gfx.Load(dir.Write("back.bmp", Bmp24(640, 480, Make(640, 480, texel))));
    GfxTexture* badge = gfx.Load(dir.Write("badge.bmp", Bmp24(64, 64, Make(64, 64, texel))));
    auto spriteTexel = [](int x, int y) { return Argb(x * 8, 255, y * 8, 40); };
    GfxTexture* sprite =
        gfx.Load(dir.Write("sprite.tga", Tga(32, 32, Make(32, 32, spriteTexel), 32, false)));
    ASSERT_TRUE(back && badge && sprite);
    GfxVertexBuffer* whole = gfx.Quad(640, 480);
    GfxVertexBuffer* square = gfx.Quad(64, 64);
    GfxVertexBuffer* scaled = gfx.Quad(100, 90);
    GfxVertexBuffer* small = gfx.Quad(32, 32);
    auto frame = [&] {
        EXPECT_EQ(device_->Clear(0, nullptr, CLEAR_TARGET, kFrameColour, 1.0f, 0), S_OK_STATUS);
        EXPECT_EQ(device_->BeginScene(), S_OK_STATUS);
        gfx.Draw(back, whole, 0, 0);
        gfx.Draw(badge, square, 100.25f, 50.5f);
        gfx.Draw(badge, scaled, -150, -100);  // scaled: triangles
        gfx.Draw(sprite, small, 10, 10);
        // Tinted by the texture factor, half transparent, then fully opaque.
        device_->SetTextureStageState(0, TSS_COLORARG2, TA_TFACTOR);
        device_->SetTextureStageState(0, TSS_ALPHAARG2, TA_TFACTOR);
        for (uint32_t factor : {0x80C08040u, 0xFF40C080u}) {
            device_->SetRenderState(RS_TEXTUREFACTOR, factor);
            gfx.Draw(badge, square, factor == 0xFF40C080u ? -200.0f : 200.0f, 150);
        }
        device_->SetTextureStageState(0, TSS_COLORARG2, TA_CURRENT);
        device_->SetTextureStageState(0, TSS_ALPHAARG2, TA_CURRENT);
        device_->SetRenderState(RS_TEXTUREFACTOR, 0xFFFFFFFF);
        EXPECT_EQ(device_->EndScene(), S_OK_STATUS);
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK_STATUS);
        std::vector<uint32_t> shown;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                shown.push_back(Shown(x, y));
            }
        }
        return shown;
    };
    SetGfxCoveredClearSkip(false);
    const std::vector<uint32_t> reference = frame();
    SetGfxCoveredClearSkip(true);
    const uint64_t before = GetGfxFrameCounts().clearsLeftOut;
    const std::vector<uint32_t> shown = frame();
    EXPECT_EQ(GetGfxFrameCounts().clearsLeftOut, before + 1);
    EXPECT_TRUE(shown == reference);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kFrameColour & 0xFFFFFF), 0)
        << "the background covers the clear";
}

}  // namespace
