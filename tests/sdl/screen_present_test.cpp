// Presenting only the changed parts of the frame (the software renderer on
// SDL's dummy video driver): after every frame of a sequence the window holds
// exactly what whole presents leave there, unscaled and scaled both ways, and
// an expose, a resize or a box makes the next present whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "sdl/DialogSdl.h"
#include "sdl/SdlPlatform.h"
#include "sdl/SdlShared.h"
#include "sdl/WindowSdl.h"
#include "support/game_window.h"

namespace {

LResult Proc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return Win().DefWindowProc(window, message, wParam, lParam);
}

struct Shape {
    int width, height;
    ScalingMode mode;
};

using Pixels = std::vector<uint32_t>;

class ScreenPresentTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        TheSettings() = RunSettings{};
        TheSettings().current.windowWidth = GetParam().width;
        TheSettings().current.windowHeight = GetParam().height;
        TheSettings().current.scaling = GetParam().mode;
        ASSERT_TRUE(InstallSdlWindowSystem());
        window_ = OpenGameWindow(Proc);
        ASSERT_NE(window_, nullptr);
        context_ = SdlContextOf(window_);
        ASSERT_NE(context_, nullptr);
        renderer_ = SdlGetOrCreateRenderer(*context_);
        ASSERT_NE(renderer_, nullptr);
        SDL_RendererInfo info{};
        ASSERT_EQ(SDL_GetRendererInfo(renderer_, &info), 0);
        ASSERT_NE(info.flags & SDL_RENDERER_SOFTWARE, 0u) << info.name;
        frame_ = SDL_CreateTexture(renderer_, SDL_GetWindowPixelFormat(context_->window),
                                   SDL_TEXTUREACCESS_TARGET, 640, 480);
        ASSERT_NE(frame_, nullptr);
        SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
        Pump();
    }
    void TearDown() override { CloseTestWindows(); }

    // The window's events reach the window system as in the game's loop.
    void Pump() {
        Msg msg;
        while (Win().PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Win().DispatchMessage(&msg);
        }
    }
    // The window as shown: the software renderer's window surface.
    Pixels Window() {
        SDL_Surface* s = SDL_GetWindowSurface(context_->window);
        Pixels out;
        EXPECT_NE(s, nullptr);
        if (s == nullptr || s->format->BytesPerPixel != 4) {
            return out;
        }
        out.resize(size_t(s->w) * s->h);
        for (int y = 0; y < s->h; ++y) {
            std::memcpy(&out[size_t(y) * s->w],
                        static_cast<const uint8_t*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
        }
        return out;
    }
    uint32_t* WindowAt(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(context_->window);
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch) + x;
    }
    // Blocks of 3 x 3 pixels in colours of their own over a rectangle of
    // the frame, so every scaled pixel depends on its neighbours.
    void Paint(const SDL_Rect& r, std::mt19937& random) {
        SDL_SetRenderTarget(renderer_, frame_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        for (int y = r.y; y < r.y + r.h; y += 3) {
            for (int x = r.x; x < r.x + r.w; x += 3) {
                const uint32_t c = random();
                SDL_SetRenderDrawColor(renderer_, c & 255, (c >> 8) & 255, (c >> 16) & 255, 255);
                SDL_Rect block{x, y, std::min(3, r.x + r.w - x), std::min(3, r.y + r.h - y)};
                SDL_RenderFillRect(renderer_, &block);
            }
        }
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    // A few changed rectangles, at the frame's edges too (never the top left
    // corner, which keeps the first frame's pixels).
    std::vector<SDL_Rect> Changes(std::mt19937& random) {
        std::vector<SDL_Rect> rects;
        const int n = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < n; ++i) {
            const int w = 1 + static_cast<int>(random() % 90),
                      h = 1 + static_cast<int>(random() % 70);
            int x = 40 + static_cast<int>(random() % (640 - 40)) - w / 2;
            int y = 40 + static_cast<int>(random() % (480 - 40)) - h / 2;
            switch (random() % 5) {
                case 0:
                    x = 640 - w;  // the right edge
                    break;
                case 1:
                    y = 480 - h;  // the bottom edge
                    break;
                case 2:
                    x = 640 - w / 2;  // partly outside the frame
                    break;
                default:
                    break;
            }
            rects.push_back(SDL_Rect{x, y, w, h});
        }
        return rects;
    }
    // The sequence of frames, presented in parts or whole; the window after each.
    std::vector<Pixels> Sequence(bool parts, int frames) {
        std::mt19937 random(1234);
        std::vector<Pixels> shown;
        ++context_->windowChanges;  // the first frame goes whole
        Paint(SDL_Rect{0, 0, 640, 480}, random);
        SdlPresentFrame(*context_, frame_);
        shown.push_back(Window());
        const SDL_Point corner = SdlFrameToWindow(*context_, 2, 2);
        for (int i = 1; i < frames; ++i) {
            const std::vector<SDL_Rect> rects = Changes(random);
            for (const SDL_Rect& r : rects) {
                SDL_Rect inside;
                const SDL_Rect all{0, 0, 640, 480};
                if (SDL_IntersectRect(&r, &all, &inside) == SDL_TRUE) {
                    Paint(inside, random);
                }
            }
            // A pixel no change reaches: a present in parts leaves it alone.
            uint32_t* marker = WindowAt(corner.x, corner.y);
            const uint32_t kept = *marker;
            *marker = kept ^ 0x00FFFFFFu;
            if (parts) {
                SdlPresentFrame(*context_, frame_, rects.data(), static_cast<int>(rects.size()));
            } else {
                SdlPresentFrame(*context_, frame_);
            }
            EXPECT_EQ(*marker == (kept ^ 0x00FFFFFFu), parts) << "frame " << i;
            *marker = kept;
            shown.push_back(Window());
        }
        return shown;
    }

    WindowHandle window_ = nullptr;
    SdlWindowContext* context_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;
};

int Differing(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size()) {
        return -1;
    }
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    }
    return n;
}

TEST_P(ScreenPresentTest, FramesPresentedInPartsLeaveTheWindowAsWholePresentsDo) {
    const int frames = 16;
    const std::vector<Pixels> whole = Sequence(false, frames);
    const std::vector<Pixels> parts = Sequence(true, frames);
    ASSERT_EQ(whole.size(), parts.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(Differing(parts[i], whole[i]), 0) << "frame " << i;
    }
    // A frame that did not change sends nothing.
    const Pixels before = Window();
    *WindowAt(5, 5) ^= 0x00FFFFFFu;
    SdlPresentFrame(*context_, frame_, nullptr, 0);
    EXPECT_EQ(Differing(Window(), before), 1);
    *WindowAt(5, 5) ^= 0x00FFFFFFu;
}

TEST_P(ScreenPresentTest, AnExposeAResizeOrABoxMakesTheNextPresentWhole) {
    std::mt19937 random(99);
    Paint(SDL_Rect{0, 0, 640, 480}, random);
    SdlPresentFrame(*context_, frame_);
    const Pixels shown = Window();
    const SDL_Rect one{300, 200, 4, 4};
    auto spoil = [&] {
        SDL_Surface* s = SDL_GetWindowSurface(context_->window);
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                *WindowAt(x, y) = 0x00123456u;
            }
        }
    };
    // Without anything happening, a present of one changed part leaves the
    // spoilt window spoilt but there.
    spoil();
    SdlPresentFrame(*context_, frame_, &one, 1);
    EXPECT_GT(Differing(Window(), shown), 600 * 400);

    // The window was exposed: the whole window again.
    SdlPresentFrame(*context_, frame_);
    spoil();
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    expose.window.windowID = SDL_GetWindowID(context_->window);
    SDL_PushEvent(&expose);
    Pump();
    SdlPresentFrame(*context_, frame_, &one, 1);
    EXPECT_EQ(Differing(Window(), shown), 0) << "after an expose";
    spoil();
    SDL_PushEvent(&expose);
    Pump();
    SdlPresentFrame(*context_, frame_, nullptr, 0);
    EXPECT_EQ(Differing(Window(), shown), 0) << "an unchanged frame after an expose";

    // A box was drawn over the frame.
    SDL_Texture* canvas = SdlBoxFrame(*context_);
    ASSERT_NE(canvas, nullptr);
    SDL_SetRenderTarget(renderer_, canvas);
    SDL_SetRenderDrawColor(renderer_, 200, 30, 30, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    SdlPresentFrame(*context_, canvas);
    EXPECT_GT(Differing(Window(), shown), 600 * 400);
    SdlPresentFrame(*context_, frame_, &one, 1);
    EXPECT_EQ(Differing(Window(), shown), 0) << "after a box";

    // The window changed its size: everything in the new window.
    SDL_SetWindowSize(context_->window, GetParam().width + 100, GetParam().height + 60);
    Pump();
    SdlPresentFrame(*context_, frame_, &one, 1);
    const Pixels resized = Window();
    SdlPresentFrame(*context_, frame_);
    EXPECT_EQ(Differing(resized, Window()), 0) << "after a resize";
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenPresentTest,
                         ::testing::Values(Shape{640, 480, ScalingMode::Smooth},
                                           Shape{1920, 1080, ScalingMode::Smooth},
                                           Shape{1920, 1080, ScalingMode::Sharp},
                                           Shape{1000, 700, ScalingMode::Smooth},
                                           Shape{1000, 700, ScalingMode::Sharp}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) +
                                    ScalingModeName(info.param.mode);
                         });

}  // namespace
