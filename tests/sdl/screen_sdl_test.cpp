// The game's 640 x 480 space shown in a 1920 x 1080 window through the SDL
// window system (dummy video driver, software renderer): a box is drawn
// scaled with the frame, and its buttons answer where they are drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/Settings.h"
#include "sdl/DialogSdl.h"
#include "sdl/SdlPlatform.h"
#include "sdl/SdlShared.h"
#include "sdl/WindowSdl.h"
#include "support/game_window.h"
#include "support/modal_idle.h"

namespace {

LResult Proc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return Win().DefWindowProc(window, message, wParam, lParam);
}

class ScreenSdlTest : public ::testing::TestWithParam<ScalingMode> {
protected:
    void SetUp() override {
        TheSettings() = RunSettings{};
        TheSettings().current.windowWidth = 1920;
        TheSettings().current.windowHeight = 1080;
        TheSettings().current.scaling = GetParam();
        ASSERT_TRUE(InstallSdlWindowSystem());
        window_ = OpenGameWindow(Proc);
        ASSERT_NE(window_, nullptr);
        context_ = SdlContextOf(window_);
        ASSERT_NE(context_, nullptr);
        ASSERT_NE(SdlGetOrCreateRenderer(*context_), nullptr);
        InstallModalIdle();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        RemoveModalIdle();
        CloseTestWindows();
    }

    void Click(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(context_->window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    // One pixel of the window as shown (the software renderer's window
    // surface, which the window displays), and of the box's frame-sized drawing.
    uint32_t WindowPixel(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(context_->window);
        uint32_t pixel = 0;
        EXPECT_NE(s, nullptr);
        if (s == nullptr || x < 0 || y < 0 || x >= s->w || y >= s->h) {
            return 0xDEAD;
        }
        SDL_ConvertPixels(
            1, 1, s->format->format,
            static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
            s->pitch, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        return pixel & 0xFFFFFF;
    }
    uint32_t FramePixel(int x, int y) {
        uint32_t pixel = 0;
        SDL_Rect one{x, y, 1, 1};
        SDL_SetRenderTarget(context_->renderer, context_->boxFrame);
        EXPECT_EQ(
            SDL_RenderReadPixels(context_->renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
        SDL_SetRenderTarget(context_->renderer, nullptr);
        return pixel & 0xFFFFFF;
    }

    WindowHandle window_ = nullptr;
    SdlWindowContext* context_ = nullptr;
};

SDL_Point Centre(const SDL_Rect& r) {
    return SDL_Point{r.x + r.w / 2, r.y + r.h / 2};
}

TEST_P(ScreenSdlTest, ABoxIsDrawnScaledAndItsButtonsHitWhereTheyAreShown) {
    // The game keeps its 640 x 480 client area in the large window.
    Rect client;
    ASSERT_TRUE(Win().GetClientRect(window_, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    int w = 0, h = 0;
    SDL_GetWindowSize(context_->window, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    const FitRect expected = GetParam() == ScalingMode::Sharp ? FitRect{320, 60, 1280, 960}
                                                              : FitRect{240, 0, 1440, 1080};
    EXPECT_EQ(SdlFrameFit(*context_), expected);

    SDL_Rect ok{}, cancel{}, box{};
    uint32_t shownOk = 0, drawnOk = 0, shownCaption = 0, drawnCaption = 0, bar = 1;
    g_modalIdle.next = [&] {
        SdlModalUi* modal = SdlWindows()->modal;
        ASSERT_TRUE(modal->ControlRect(IDOK, &ok));
        ASSERT_TRUE(modal->ControlRect(IDCANCEL, &cancel));
        box = modal->BoxRect();
        // What the window shows at a scaled place is what the box drew there
        // (on the button's face, beside its text).
        const SDL_Point okAt{ok.x + 5, ok.y + ok.h / 2};
        const SDL_Point okShown = SdlFrameToWindow(*context_, okAt.x, okAt.y);
        shownOk = WindowPixel(okShown.x, okShown.y);
        drawnOk = FramePixel(okAt.x, okAt.y);
        const SDL_Point captionAt{box.x + box.w / 2, box.y + 10};
        const SDL_Point captionShown = SdlFrameToWindow(*context_, captionAt.x, captionAt.y);
        shownCaption = WindowPixel(captionShown.x, captionShown.y);
        drawnCaption = FramePixel(captionAt.x, captionAt.y);
        bar = WindowPixel(expected.x / 2, expected.y + expected.height / 2);
        // A click where OK would be in a 640 x 480 window hits nothing here.
        Click(okAt.x, okAt.y);
        g_modalIdle.next = [&] {
            const SDL_Point at = Centre(cancel);
            const SDL_Point shown = SdlFrameToWindow(*context_, at.x, at.y);
            Click(shown.x, shown.y);
        };
    };
    EXPECT_EQ(Win().MessageBox(window_, "Scaled with the frame.", "Box", MB_OKCANCEL), IDCANCEL);
    EXPECT_GT(cancel.w, 0);
    EXPECT_EQ(bar, 0u) << "the bars are black";
    EXPECT_NE(shownCaption, 0u);
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 12) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(near(shownOk, drawnOk)) << std::hex << shownOk << " " << drawnOk;
    EXPECT_TRUE(near(shownCaption, drawnCaption))
        << std::hex << shownCaption << " " << drawnCaption;
    // The box is laid out in the game's 640 x 480 space, not the window's.
    EXPECT_LE(box.x + box.w, 640);
    EXPECT_LE(box.y + box.h, 480);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenSdlTest,
                         ::testing::Values(ScalingMode::Smooth, ScalingMode::Sharp),
                         [](const ::testing::TestParamInfo<ScalingMode>& info) {
                             return std::string(ScalingModeName(info.param));
                         });

}  // namespace
