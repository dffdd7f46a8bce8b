// The device's own row loops: the blend's rounding for every alpha and at
// every row length (the four-pixel loop and its tail), and copies cut by the
// clip, the frame and the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sdl/helpers/PixelBlit.h"

namespace {

// Each byte as texel * a / 256 + pixel * (255 - a) / 256, rounded down
// separately, with 255 for the top byte's texel factor; alpha 0 keeps the
// pixel and 255 takes the texel.
uint32_t Reference(uint32_t pixel, uint32_t texel) {
    const uint32_t a = texel >> 24;
    if (a == 0) {
        return pixel;
    }
    if (a == 255) {
        return texel;
    }
    uint32_t out = 0;
    for (int byte = 0; byte < 4; ++byte) {
        const uint32_t s = (texel >> (8 * byte)) & 0xFF, d = (pixel >> (8 * byte)) & 0xFF;
        out |= ((s * (byte == 3 ? 255 : a)) / 256 + (d * (255 - a)) / 256) << (8 * byte);
    }
    return out;
}

uint32_t Mix(uint32_t seed) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    return seed ^ (seed << 5);
}

TEST(PixelBlitTest, TheBlendRoundsLikeTheReferenceForEveryAlphaAndRowLength) {
    uint32_t seed = 2027;
    for (int length = 1; length <= 11; ++length) {
        for (uint32_t a = 0; a < 256; ++a) {
            std::vector<uint32_t> texels(length), pixels(length), expected(length);
            for (int i = 0; i < length; ++i) {
                seed = Mix(seed);
                // Mostly this alpha; some clear and opaque texels in the same group of four.
                const uint32_t alpha = i % 3 == 1 ? (seed >> 8) % 2 * 255 : a;
                texels[i] = alpha << 24 | (seed & 0xFFFFFF);
                seed = Mix(seed);
                pixels[i] = seed;
                expected[i] = Reference(pixels[i], texels[i]);
            }
            BlendRow(pixels.data(), texels.data(), length);
            ASSERT_EQ(pixels, expected) << "alpha " << a << ", " << length << " pixels";
        }
    }
}

TEST(PixelBlitTest, CopiesStayInsideTheClipTheFrameAndThePicture) {
    constexpr int kW = 8, kH = 6;
    std::vector<uint32_t> texels(4 * 3);
    for (size_t i = 0; i < texels.size(); ++i) {
        texels[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
    }
    const TexelRows picture{texels.data(), 4, 3, 4};
    struct Case {
        const char* what;
        PixelRect clip, from;
        int x, y;
        int drawn;           // pixels written
        int firstX, firstY;  // where texel (from.left, from.top) or the first kept one lands
        uint32_t first;
    };
    const Case cases[] = {
        {"whole, inside", {0, 0, kW, kH}, {0, 0, 4, 3}, 2, 1, 12, 2, 1, 0xFF000001u},
        {"off the left and top", {0, 0, kW, kH}, {0, 0, 4, 3}, -2, -1, 4, 0, 0, 0xFF000007u},
        {"off the right and bottom", {0, 0, kW, kH}, {0, 0, 4, 3}, 6, 4, 4, 6, 4, 0xFF000001u},
        {"cut by the clip", {3, 2, 5, 3}, {0, 0, 4, 3}, 2, 1, 2, 3, 2, 0xFF000006u},
        {"a source reaching past the picture",
         {0, 0, kW, kH},
         {2, 1, 9, 9},
         0,
         0,
         4,
         0,
         0,
         0xFF000007u},
        {"nothing left", {0, 0, kW, kH}, {0, 0, 4, 3}, kW, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> frame(kW * kH, 0);
        BlitTexels(FramePixels{frame.data(), kW, kH, kW}, c.clip, picture, c.from, c.x, c.y,
                   BlitMode::Copy);
        int drawn = 0;
        for (uint32_t p : frame) {
            drawn += p != 0 ? 1 : 0;
        }
        EXPECT_EQ(drawn, c.drawn) << c.what;
        if (c.drawn > 0) {
            EXPECT_EQ(frame[c.firstY * kW + c.firstX], c.first) << c.what;
        }
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool inClip =
                    x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
                EXPECT_TRUE(inClip || frame[y * kW + x] == 0) << c.what << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
