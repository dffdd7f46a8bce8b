// Where the 640 x 480 frame stands in windows of every shape, the way back
// from a window point to the frame, and the CPU scaler that fills it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sdl/helpers/FrameScaler.h"
#include "sdl/helpers/ScreenFit.h"

namespace {

TEST(ScreenFit, TheFrameInWindowsOfEveryShape) {
    struct Case {
        int w, h;
        ScalingMode mode;
        FitRect fit;
    };
    const ScalingMode smooth = ScalingMode::Smooth, sharp = ScalingMode::Sharp;
    const Case cases[] = {
        {640, 480, smooth, {0, 0, 640, 480}},
        {640, 480, sharp, {0, 0, 640, 480}},
        {1280, 960, smooth, {0, 0, 1280, 960}},
        {1280, 960, sharp, {0, 0, 1280, 960}},
        {1920, 1080, smooth, {240, 0, 1440, 1080}},   // bars left and right
        {1920, 1080, sharp, {320, 60, 1280, 960}},    // twice, bars all round
        {2560, 1440, sharp, {320, 0, 1920, 1440}},    // three times fills the height
        {3840, 2160, smooth, {480, 0, 2880, 2160}},   // 4K
        {3840, 2160, sharp, {640, 120, 2560, 1920}},  // four times
        {1920, 1200, smooth, {160, 0, 1600, 1200}},
        {642, 480, smooth, {1, 0, 640, 480}},       // a one-pixel bar on each side
        {641, 480, smooth, {0, 0, 640, 480}},       // the odd pixel on the right
        {640, 482, smooth, {0, 1, 640, 480}},       // one pixel above and below
        {1279, 959, sharp, {319, 239, 640, 480}},   // just short of twice: once, centred
        {1279, 959, smooth, {0, 0, 1279, 959}},     // 1279 x 959.25 rounds to the window
        {1000, 2000, smooth, {0, 625, 1000, 750}},  // tall: bars above and below
        {1000, 2000, sharp, {180, 760, 640, 480}},
        {321, 240, smooth, {0, 0, 320, 240}},  // smaller than the frame: shrunk
        {320, 240, sharp, {0, 0, 320, 240}},   // sharp cannot shrink by a whole multiple
        {1, 1, smooth, {0, 0, 1, 1}},
        {0, 480, smooth, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << ScalingModeName(c.mode));
        const FitRect fit = FitFrame(640, 480, c.w, c.h, c.mode);
        EXPECT_EQ(fit.x, c.fit.x);
        EXPECT_EQ(fit.y, c.fit.y);
        EXPECT_EQ(fit.width, c.fit.width);
        EXPECT_EQ(fit.height, c.fit.height);
        EXPECT_LE(fit.x + fit.width, c.w);
        EXPECT_LE(fit.y + fit.height, c.h);
    }
}

// A window point goes back to the frame pixel drawn under it; the bars fall
// outside the frame. Windows of high density have more pixels than points.
TEST(ScreenFit, WindowPointsMapBackToFramePixels) {
    struct Case {
        const char* what;
        int pointsW, pointsH, pixelsW, pixelsH;
        ScalingMode mode;
        int x, y;          // window point
        FramePoint frame;  // frame pixel
    };
    const ScalingMode smooth = ScalingMode::Smooth, sharp = ScalingMode::Sharp;
    const Case cases[] = {
        {"unscaled", 640, 480, 640, 480, smooth, 123, 456, {123, 456}},
        {"top left of a 1080p frame", 1920, 1080, 1920, 1080, smooth, 240, 0, {0, 0}},
        {"bottom right of it", 1920, 1080, 1920, 1080, smooth, 1679, 1079, {639, 479}},
        {"the left bar", 1920, 1080, 1920, 1080, smooth, 239, 500, {-1, 222}},
        {"the right bar", 1920, 1080, 1920, 1080, smooth, 1680, 500, {640, 222}},
        {"centre", 1920, 1080, 1920, 1080, smooth, 960, 540, {320, 240}},
        {"sharp: a pixel is 2 x 2", 1920, 1080, 1920, 1080, sharp, 321, 61, {0, 0}},
        {"sharp: the next one", 1920, 1080, 1920, 1080, sharp, 322, 62, {1, 1}},
        {"sharp: the bar above", 1920, 1080, 1920, 1080, sharp, 700, 59, {190, -1}},
        {"sharp: last pixel", 1920, 1080, 1920, 1080, sharp, 1599, 1019, {639, 479}},
        {"one-pixel bars", 642, 480, 642, 480, smooth, 0, 0, {-1, 0}},
        {"one-pixel bars, first frame column", 642, 480, 642, 480, smooth, 1, 0, {0, 0}},
        {"one-pixel bars, right bar", 642, 480, 642, 480, smooth, 641, 0, {640, 0}},
        {"HiDPI: points are half the pixels", 960, 540, 1920, 1080, smooth, 120, 0, {0, 0}},
        {"HiDPI: centre", 960, 540, 1920, 1080, smooth, 480, 270, {320, 240}},
        {"HiDPI sharp", 960, 540, 1920, 1080, sharp, 160, 30, {0, 0}},
        {"odd window, smooth", 1001, 751, 1001, 751, smooth, 1000, 750, {639, 479}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FitRect fit = FitFrame(640, 480, c.pixelsW, c.pixelsH, c.mode);
        const FramePoint p =
            WindowToFrame(fit, 640, 480, c.pointsW, c.pointsH, c.pixelsW, c.pixelsH, c.x, c.y);
        EXPECT_EQ(p.x, c.frame.x);
        EXPECT_EQ(p.y, c.frame.y);
    }
}

// From every frame pixel to the window and back lands on the same pixel.
TEST(ScreenFit, FrameToWindowAndBackIsTheSamePixel) {
    struct Shape {
        int pointsW, pointsH, pixelsW, pixelsH;
    };
    const Shape shapes[] = {{640, 480, 640, 480},   {1920, 1080, 1920, 1080},
                            {1001, 751, 1001, 751}, {960, 540, 1920, 1080},
                            {642, 480, 642, 480},   {3840, 2160, 3840, 2160}};
    for (const Shape& s : shapes) {
        for (ScalingMode mode : {ScalingMode::Smooth, ScalingMode::Sharp}) {
            const FitRect fit = FitFrame(640, 480, s.pixelsW, s.pixelsH, mode);
            int wrong = 0;
            for (int y = 0; y < 480; y += 7) {
                for (int x = 0; x < 640; x += 3) {
                    const FramePoint w = FrameToWindow(fit, 640, 480, s.pointsW, s.pointsH,
                                                       s.pixelsW, s.pixelsH, x, y);
                    const FramePoint back = WindowToFrame(fit, 640, 480, s.pointsW, s.pointsH,
                                                          s.pixelsW, s.pixelsH, w.x, w.y);
                    wrong += !(back == FramePoint{x, y});
                }
            }
            EXPECT_EQ(wrong, 0) << s.pointsW << "x" << s.pointsH << " " << ScalingModeName(mode);
        }
    }
}

uint32_t Channel(uint32_t p, int c) {
    return (p >> (8 * c)) & 255;
}

// The bilinear value of a picture at a point, in floating point: what the
// scaler must give within one step of rounding.
double Reference(const std::vector<uint32_t>& src, int w, int h, double x, double y, int c) {
    x = std::clamp(x, 0.0, double(w - 1));
    y = std::clamp(y, 0.0, double(h - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) { return double(Channel(src[size_t(py) * w + px], c)); };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
           (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

TEST(FrameScaler, SharpRepeatsEachPixelAndSmoothBlendsItsNeighbours) {
    const int sw = 37, sh = 23;  // odd sizes reach the scalar ends of every loop
    std::vector<uint32_t> src(size_t(sw) * sh);
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            src[size_t(y) * sw + x] = uint32_t(x * 7 % 256) | uint32_t(y * 11 % 256) << 8 |
                                      uint32_t((x * y) % 256) << 16 | 0xFF000000u;
        }
    }
    struct Case {
        int w, h;
        bool smooth;
    };
    const Case cases[] = {{74, 46, false}, {111, 69, false}, {37, 23, false},
                          {50, 30, false}, {83, 52, true},   {74, 46, true},
                          {37, 23, true},  {201, 99, true},  {20, 12, true}};
    FrameScaler scaler;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.smooth ? " smooth" : " sharp"));
        // The target sits inside a larger surface: nothing around it is touched.
        const int pitch = c.w + 5;
        std::vector<uint32_t> dst(size_t(pitch) * (c.h + 2), 0x12345678u);
        scaler.Scale(PixelRows{src.data(), sw, sh, sw},
                     PixelRows{dst.data() + pitch + 2, c.w, c.h, pitch}, c.smooth);
        int worst = 0;
        int untouched = 0;
        for (int y = 0; y < c.h + 2; ++y) {
            for (int x = 0; x < pitch; ++x) {
                const uint32_t got = dst[size_t(y) * pitch + x];
                if (y == 0 || y == c.h + 1 || x < 2 || x >= c.w + 2) {
                    untouched += got == 0x12345678u;
                    continue;
                }
                const int dx = x - 2, dy = y - 1;
                const double sx = (dx + 0.5) * sw / c.w - 0.5, sy = (dy + 0.5) * sh / c.h - 0.5;
                for (int ch = 0; ch < 4; ++ch) {
                    const double want =
                        c.smooth ? Reference(src, sw, sh, sx, sy, ch)
                                 : double(Channel(src[size_t((dy * 2 + 1) * sh / (2 * c.h)) * sw +
                                                      (dx * 2 + 1) * sw / (2 * c.w)],
                                                  ch));
                    worst = std::max(worst, int(std::lround(std::fabs(want - Channel(got, ch)))));
                }
            }
        }
        EXPECT_LE(worst, c.smooth ? 2 : 0);
        EXPECT_EQ(untouched, pitch * (c.h + 2) - c.w * c.h);
    }
}

// A part of the target scaled alone is exactly the whole scale there, and
// what a change of the source reaches, scaled again over the old picture,
// gives the picture of the changed source: the window's changed rectangles.
TEST(FrameScaler, APartIsTheWholeScaleThereAndAChangeReachesNoFurther) {
    const int sw = 41, sh = 29;
    auto picture = [&](uint32_t seed) {
        std::vector<uint32_t> p(size_t(sw) * sh);
        for (size_t i = 0; i < p.size(); ++i) {
            p[i] = uint32_t(i * 2654435761u + seed * 40503u) ^ (uint32_t(i) << 13);
        }
        return p;
    };
    const std::vector<uint32_t> before = picture(1);
    struct Size {
        int w, h;
    };
    // Whole multiples, the smooth 2.25 of a 1080-line window, the same size,
    // odd shapes and a shrink.
    const Size sizes[] = {{82, 58}, {123, 87}, {92, 65}, {41, 29}, {60, 40}, {200, 143}, {30, 20}};
    const ScaleRect changes[] = {
        {0, 0, 1, 1},            // the top left pixel
        {sw - 1, sh - 1, 1, 1},  // the bottom right one
        {0, 0, sw, sh},          // everything
        {10, 7, 9, 5},           // inside
        {sw - 3, 0, 3, sh},      // the right edge, top to bottom
        {0, sh - 2, sw, 2},      // the bottom rows
        {-5, -5, 8, 9},          // partly outside
        {sw - 2, 20, 10, 30},    // partly outside at the far corner
        {17, 11, 1, 1},          // one pixel
    };
    FrameScaler scaler, reference;
    for (const bool smooth : {false, true}) {
        for (const Size& size : sizes) {
            const int pitch = size.w + 3;
            auto whole = [&](const std::vector<uint32_t>& src) {
                std::vector<uint32_t> out(size_t(pitch) * size.h, 0x5A5A5A5Au);
                reference.Scale(PixelRows{const_cast<uint32_t*>(src.data()), sw, sh, sw},
                                PixelRows{out.data(), size.w, size.h, pitch}, smooth);
                return out;
            };
            const std::vector<uint32_t> old = whole(before);
            for (const ScaleRect& change : changes) {
                SCOPED_TRACE(testing::Message()
                             << size.w << "x" << size.h << (smooth ? " smooth" : " sharp")
                             << " change " << change.x << "," << change.y << " " << change.width
                             << "x" << change.height);
                std::vector<uint32_t> after = before;
                for (int y = std::max(change.y, 0); y < std::min(change.y + change.height, sh);
                     ++y) {
                    for (int x = std::max(change.x, 0); x < std::min(change.x + change.width, sw);
                         ++x) {
                        after[size_t(y) * sw + x] = ~after[size_t(y) * sw + x] ^ 0x00808080u;
                    }
                }
                const std::vector<uint32_t> want = whole(after);
                const ScaleRect reach = FrameScaler::Reach(sw, sh, size.w, size.h, smooth, change);
                // (A shrink may skip a changed pixel altogether: then nothing is reached.)
                if (!reach.Empty()) {
                    EXPECT_GE(reach.x, 0);
                    EXPECT_GE(reach.y, 0);
                    EXPECT_LE(reach.x + reach.width, size.w);
                    EXPECT_LE(reach.y + reach.height, size.h);
                }
                // The part alone over the old picture: every pixel as the
                // whole new scale, nothing outside the target touched.
                std::vector<uint32_t> got = old;
                scaler.ScalePart(PixelRows{after.data(), sw, sh, sw},
                                 PixelRows{got.data(), size.w, size.h, pitch}, smooth, reach);
                int wrong = 0, outside = 0;
                for (int y = 0; y < size.h; ++y) {
                    for (int x = 0; x < pitch; ++x) {
                        const size_t i = size_t(y) * pitch + x;
                        const bool in = x >= reach.x && x < reach.x + reach.width && y >= reach.y &&
                                        y < reach.y + reach.height;
                        wrong += got[i] != want[i];
                        outside += !in && got[i] != old[i];
                    }
                }
                EXPECT_EQ(wrong, 0);
                EXPECT_EQ(outside, 0);
                // The reach is no larger than the change needs: a whole
                // multiple reaches exactly its block of pixels.
                if (!smooth && size.w % sw == 0 && size.h % sh == 0 && change.x >= 0 &&
                    change.y >= 0 && change.x + change.width <= sw &&
                    change.y + change.height <= sh) {
                    const int kx = size.w / sw, ky = size.h / sh;
                    EXPECT_EQ(reach, (ScaleRect{change.x * kx, change.y * ky, change.width * kx,
                                                change.height * ky}));
                }
            }
        }
    }
    // Nothing of the source: nothing to scale again.
    EXPECT_TRUE(FrameScaler::Reach(sw, sh, 92, 65, true, ScaleRect{sw, 0, 4, 4}).Empty());
    EXPECT_TRUE(FrameScaler::Reach(sw, sh, 92, 65, false, ScaleRect{3, 3, 0, 5}).Empty());
}

}  // namespace
