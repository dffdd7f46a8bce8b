// The lettering's pixels (the prompts, the medals' points): picture-font
// characters tinted by the texture factor over their dark outline, at any
// scale and sub-pixel position, against an image computed here by the rule:
// a pixel is covered when its centre lies inside the character's rectangle
// (left and top edges included) and shows the texel under its centre; the
// outline is the character moved one pixel in each of the eight directions
// in the dark colour at the character's opacity, inside the pixels the
// character covers, under the character; a pixel's layers are made into one
// colour by exact source-over, rounded to 8 bits, and blended once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx_fixtures.h"

namespace {
using namespace gfxtest;

constexpr uint32_t kClear = 0xFF203040;
constexpr int kFontW = 64, kFontH = 32;
constexpr double kDark[3] = {24, 10, 28};

// Every texel differs (red from x, green from y), at alphas 0, 0x40, 0x80
// and 0xFF in a pattern that gives each character edges inside it.
uint32_t FontTexel(int x, int y) {
    static const uint32_t alphas[7] = {255, 255, 0, 0x80, 0, 255, 0x40};
    return Argb(alphas[(x * 3 + y * 5) % 7], 4 * x, 8 * y, (x * 7 + y * 3) & 0xFF);
}

struct Glyph {
    int sx, sy, sw, sh;  // texels of the font
};
const Glyph kGlyphs[] = {{0, 0, 16, 16}, {16, 0, 9, 16}, {25, 3, 16, 13}, {48, 16, 16, 16}};

struct Character {
    int glyph;
    float left, top;  // multiples of 1/256, as the device keeps them
};
struct Call {
    uint32_t factor;
    float scale;
    std::vector<Character> characters;
};

// The colour one call adds, per frame pixel (ARGB, not premultiplied).
Texels Expected(const Call& call) {
    Texels layer(640 * 480, 0);
    for (const Character& c : call.characters) {
        const Glyph& g = kGlyphs[c.glyph];
        const double left = c.left * 256.0, top = c.top * 256.0;
        const double right = left + g.sw * call.scale * 256.0;
        const double bottom = top + g.sh * call.scale * 256.0;
        // The texel a pixel shows, if the character covers it.
        auto sample = [&](int px, int py, uint32_t* texel) {
            const double cx = px * 256.0 + 128.0, cy = py * 256.0 + 128.0;
            if (cx < left || cx >= right || cy < top || cy >= bottom) {
                return false;
            }
            const int tx = g.sx + static_cast<int>((cx - left) * g.sw / (right - left));
            const int ty = g.sy + static_cast<int>((cy - top) * g.sh / (bottom - top));
            *texel = FontTexel(tx, ty);
            return true;
        };
        const double factor[4] = {((call.factor >> 16) & 0xFF) / 255.0,
                                  ((call.factor >> 8) & 0xFF) / 255.0, (call.factor & 0xFF) / 255.0,
                                  (call.factor >> 24) / 255.0};
        const double dark[3] = {kDark[0] / 255.0, kDark[1] / 255.0, kDark[2] / 255.0};
        for (int py = static_cast<int>(top / 256) - 2; py < bottom / 256 + 2; ++py) {
            for (int px = static_cast<int>(left / 256) - 2; px < right / 256 + 2; ++px) {
                uint32_t own = 0;
                if (px < 0 || px >= 640 || py < 0 || py >= 480 || !sample(px, py, &own)) {
                    continue;
                }
                double colour[3] = {0, 0, 0}, alpha = 0;
                auto over = [&](uint32_t t, const double* tint) {
                    const double a = static_cast<double>(t >> 24) / 255.0 * factor[3];
                    for (int k = 0; k < 3; ++k) {
                        const double v = static_cast<double>((t >> (16 - 8 * k)) & 0xFF) / 255.0;
                        colour[k] = v * tint[k] * a + colour[k] * (1.0 - a);
                    }
                    alpha = a + alpha * (1.0 - a);
                };
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        uint32_t shifted = 0;
                        if ((dx != 0 || dy != 0) && sample(px - dx, py - dy, &shifted)) {
                            over(shifted, dark);
                        }
                    }
                }
                over(own, factor);
                const long a8 = std::lround(alpha * 255.0);
                if (a8 == 0) {
                    continue;
                }
                uint32_t argb = static_cast<uint32_t>(a8) << 24;
                for (int k = 0; k < 3; ++k) {
                    argb |= static_cast<uint32_t>(
                                std::clamp(std::lround(colour[k] / alpha * 255.0), 0L, 255L))
                            << (16 - 8 * k);
                }
                layer[static_cast<size_t>(py) * 640 + px] = argb;
            }
        }
    }
    return layer;
}

class LetteringTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = gfx.Load(
            dir.Write("font.tga", Tga(kFontW, kFontH, Make(kFontW, kFontH, FontTexel), 32, false)));
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(gfx.device()->CreateVertexBuffer(6 * 64 * sizeof(TextVertex),
                                                   USAGE_DYNAMIC | USAGE_WRITEONLY, FVF_TEXT,
                                                   POOL_DEFAULT, &text),
                  S_OK_STATUS);
    }
    void TearDown() override {
        if (text != nullptr) {
            text->Release();
        }
    }
    // One call as the bitmap-font text makes it: six vertices per character,
    // bottom left, top left, top right, bottom left, top right, bottom right.
    void Draw(const Call& call) {
        uint8_t* bytes = nullptr;
        ASSERT_EQ(text->Lock(0, 0, &bytes, LOCK_DISCARD), S_OK_STATUS);
        for (size_t i = 0; i < call.characters.size(); ++i) {
            const Character& c = call.characters[i];
            const Glyph& g = kGlyphs[c.glyph];
            const float uL = static_cast<float>(g.sx) / kFontW;
            const float uR = static_cast<float>(g.sx + g.sw) / kFontW;
            const float vT = static_cast<float>(g.sy) / kFontH;
            const float vB = static_cast<float>(g.sy + g.sh) / kFontH;
            const float l = c.left, t = c.top;
            const float r = l + g.sw * call.scale, b = t + g.sh * call.scale;
            const TextVertex v[6] = {{l, b, 0, 1, uL, vB}, {l, t, 0, 1, uL, vT},
                                     {r, t, 0, 1, uR, vT}, {l, b, 0, 1, uL, vB},
                                     {r, t, 0, 1, uR, vT}, {r, b, 0, 1, uR, vB}};
            std::memcpy(bytes + i * sizeof(v), v, sizeof(v));
        }
        text->Unlock();
        GfxDevice* d = gfx.device();
        d->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
        d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
        d->SetTextureStageState(0, TSS_COLORARG2, TA_TFACTOR);
        d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
        d->SetTextureStageState(0, TSS_ALPHAARG2, TA_TFACTOR);
        d->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
        d->SetTexture(0, font);
        d->SetStreamSource(0, text, sizeof(TextVertex));
        d->SetVertexShader(FVF_TEXT);
        d->SetRenderState(RS_TEXTUREFACTOR, call.factor);
        EXPECT_EQ(
            d->DrawPrimitive(PT_TRIANGLELIST, 0, static_cast<uint32_t>(2 * call.characters.size())),
            S_OK_STATUS);
        d->SetTexture(0, nullptr);
        d->SetRenderState(RS_TEXTUREFACTOR, 0xFFFFFFFF);
        d->SetTextureStageState(0, TSS_COLORARG2, TA_CURRENT);
        d->SetTextureStageState(0, TSS_ALPHAARG2, TA_CURRENT);
    }

    TempDir dir;
    OffscreenDevice gfx;
    GfxTexture* font = nullptr;
    GfxVertexBuffer* text = nullptr;
};

// A line of characters from `left`, each after the one before at its scale.
std::vector<Character> Line(std::initializer_list<int> glyphs, float left, float top, float scale) {
    std::vector<Character> out;
    for (int g : glyphs) {
        out.push_back({g, left, top});
        left += kGlyphs[g].sw * scale;
    }
    return out;
}

TEST_F(LetteringTest, EveryPixelFollowsTheRuleAtAnyScalePositionAndOpacity) {
    struct Case {
        const char* what;
        std::vector<Call> calls;
    };
    const uint32_t gold = 0xFFFFD21E, shadow = 0xC0000000, glass = 0x80FF8040;
    const Case cases[] = {
        {"1:1 at a whole pixel", {{0xFFFFFFFF, 1.0f, Line({0, 1, 2, 3}, 100, 50, 1.0f)}}},
        {"1:1 between pixels", {{gold, 1.0f, Line({0, 1, 2, 3}, 100.5f, 50.25f, 1.0f)}}},
        {"1:1 translucent, partly off the left and top",
         {{glass, 1.0f, Line({3, 0, 1}, -10.75f, -6.5f, 1.0f)}}},
        {"1.25 between pixels",
         {{0xFFFFFFFF, 1.25f, Line({0, 1, 2, 3, 1}, 37.375f, 120.625f, 1.25f)}}},
        {"1.25 translucent", {{glass, 1.25f, Line({2, 1, 0}, 301.1171875f, 33.87890625f, 1.25f)}}},
        {"2 at a whole pixel", {{gold, 2.0f, Line({0, 1, 2, 3}, 200, 300, 2.0f)}}},
        {"2 between pixels", {{gold, 2.0f, Line({1, 3, 0}, 200.75f, 300.5f, 2.0f)}}},
        {"2 with its shadow under it",
         {{shadow, 2.0f, Line({0, 1, 2}, 123.0f, 203.0f, 2.0f)},
          {gold, 2.0f, Line({0, 1, 2}, 120.0f, 200.0f, 2.0f)}}},
        {"1.9375 (a line made to fit)",
         {{0xFFFFFFFF, 1.9375f, Line({2, 3, 1, 0}, 17.4375f, 401.25f, 1.9375f)}}},
        {"2 partly off the right and bottom",
         {{gold, 2.0f, Line({0, 2}, 600.25f, 455.75f, 2.0f)},
          {shadow, 1.25f, Line({3}, 630.5f, -9.375f, 1.25f)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OffscreenFrame drawn = gfx.Frame(kClear, [&] {
            for (const Call& call : c.calls) {
                Draw(call);
            }
        });
        // The expected frame: each call's colours blended once over the
        // clear colour, as a 640 x 480 picture copied 1:1.
        std::vector<GfxTexture*> layers;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            layers.push_back(gfx.Load(dir.Write("layer" + std::to_string(i) + ".tga",
                                                Tga(640, 480, Expected(c.calls[i]), 32, true))));
            ASSERT_NE(layers.back(), nullptr);
        }
        GfxVertexBuffer* screen = gfx.Quad(640, 480);
        const OffscreenFrame expected = gfx.Frame(kClear, [&] {
            for (GfxTexture* layer : layers) {
                gfx.Draw(layer, screen, 0, 0);
            }
        });
        int wrong = 0, changed = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                changed += expected.At(x, y) != kClear;
                if (drawn.At(x, y) != expected.At(x, y) && wrong++ < 5) {
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << std::hex
                                  << drawn.At(x, y) << " not " << expected.At(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(changed, 100);  // the case draws something
    }
}

}  // namespace
