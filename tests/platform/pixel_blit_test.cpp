// The device's own row loops: the blend's rounding, the same from its
// four- and eight-pixel loops for every alpha and row length, and copies cut
// by the clip, the frame and the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sdl/helpers/PixelBlit.h"

namespace {

uint32_t Mix(uint32_t seed) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    return seed ^ (seed << 5);
}

TEST(PixelBlitTest, OnePixelRoundsEachByteDownOnItsOwn) {
    struct Case {
        uint32_t pixel, texel, expected;
    };
    const Case cases[] = {
        {0xFF0000FFu, 0x80FF0000u, 0xFD7F007Eu},  // half red over blue: 127 + 0, 0 + 126, 127 + 126
        {0x89ABCDEFu, 0x00123456u, 0x89ABCDEFu},  // clear: the pixel stays
        {0x89ABCDEFu, 0xFF102030u, 0xFF102030u},  // opaque: the texel
        {0x00000000u, 0x01FFFFFFu, 0x00000000u},  // 255 * 1 >> 8 = 0
        {0xFFFFFFFFu, 0x01FFFFFFu, 0xFDFDFDFDu},  // 0 + 255 * 254 >> 8 = 253
        {0x00000000u, 0xFEFFFFFFu, 0xFDFDFDFDu},  // 255 * 254 >> 8 = 253
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendPixel(c.pixel, c.texel), c.expected)
            << std::hex << c.texel << " over " << c.pixel;
    }
}

// The four- and eight-pixel loops and the tail give what the one-pixel rule
// gives, for every alpha, with clear and opaque texels in the same groups.
TEST(PixelBlitTest, TheRowLoopsBlendAsTheOnePixelRuleForEveryAlphaAndRowLength) {
    uint32_t seed = 2027;
    for (int length = 1; length <= 19; ++length) {
        for (uint32_t a = 0; a < 256; ++a) {
            std::vector<uint32_t> texels(length), pixels(length), expected(length);
            for (int i = 0; i < length; ++i) {
                seed = Mix(seed);
                const uint32_t alpha = i % 3 == 1 ? (seed >> 8) % 2 * 255 : a;
                texels[i] = alpha << 24 | (seed & 0xFFFFFF);
                seed = Mix(seed);
                pixels[i] = seed;
                expected[i] = BlendPixel(pixels[i], texels[i]);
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
