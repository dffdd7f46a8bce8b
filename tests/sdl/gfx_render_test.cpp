// Pixels of real offscreen frames: where pictures land in the game's screen
// coordinates, exact coverage at fractional positions on both drawing paths,
// blending, the texture-factor text, culling, the text font, and the calls a
// device refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gfx_fixtures.h"
#include "platform/InputDevices.h"
#include "platform/Sound.h"
#include "platform/Window.h"

namespace {
using namespace gfxtest;

// The blue byte here is 0x40 (64) while Marker writes 77 in every texel, so a Marker pixel can
// never be mistaken for the clear colour. Red and green are both below 64, which matters to tests
// that sort pixels by darkness.
constexpr uint32_t kClear = 0xFF203040;

// Within a 64 x 64 picture the steps of 4 run from 0 to 252 without wrapping, so no two texels are
// equal and a shift of one pixel changes the colour compared. A picture wider or higher than 64
// would repeat colours.
uint32_t Marker(int x, int y) {
    return Argb(255, 4 * x, 4 * y, 77);
}

// GoogleTest builds a new fixture for each test, so files, device and render states set through
// gfx do not carry over. The switches set by free functions, such as SetGfxCopyPath, take no
// device and are not part of that state.
class RenderTest : public ::testing::Test {
protected:
    // Declared before gfx on purpose or not, the order counts: members are destroyed in reverse,
    // so the device goes before the directory its pictures were loaded from.
    TempDir dir;
    OffscreenDevice gfx;
};

// A quad is centred on its position, the origin is the middle of the 640 x 480 window and y points
// up. A w x h quad at (x, y) therefore has its left edge at 320 - w/2 + x and its top edge at 240
// - h/2 - y.
TEST_F(RenderTest, QuadsLandWhereTheScreenCoordinatesSayAndCoverExactly64x64) {
    GfxTexture* picture =
        gfx.Load(dir.Write("marker.dds", Dds(64, 64, Make(64, 64, Marker), DdsLayout::Argb32)));
    ASSERT_NE(picture, nullptr);
    GfxVertexBuffer* quad = gfx.Quad(64, 64);
    struct Place {
        float x, y;
        int left, top;  // the window pixel of the top left texel
    };
    // The edge goes to the nearest pixel and an exact half to the lower one, as a pixel is covered
    // when its centre is on or past the edge. At (10.25, -3.75) the edges are 298.25 and 211.75,
    // giving 298 and 212; at (0.5, 0.5) they are 288.5 and 207.5, giving 288 and 207.
    const Place places[] = {{0, 0, 288, 208},           {-288, 208, 0, 0},
                            {10.25f, -3.75f, 298, 212}, {0.5f, 0.5f, 288, 207},
                            {-0.5f, -0.5f, 287, 208},   {100.75f, 50.9f, 389, 157},
                            {-287.99f, 207.01f, 0, 1}};
    // Both paths are held to one table of places, so a picture must not move by a pixel when the
    // device changes from a copy to triangles.
    for (bool copyPath : {true, false}) {
        SetGfxCopyPath(copyPath);
        for (const Place& p : places) {
            SCOPED_TRACE(testing::Message()
                         << (copyPath ? "copy" : "triangles") << " at " << p.x << ", " << p.y);
            // Frame clears to the given colour and runs the lambda inside a scene; a draw made
            // outside one is refused, as CallsOutOfTurnOrOutOfRangeAreRefused checks.
            OffscreenFrame frame = gfx.Frame(kClear, [&] { gfx.Draw(picture, quad, p.x, p.y); });
            int wrong = 0;
            // The scan takes in two pixels around the quad, so a row or column too many is caught
            // as well as one too few. The limits keep it in the frame where the quad touches the
            // edge: with top 0 it starts at row 0, not -2.
            for (int y = std::max(0, p.top - 2); y < std::min(480, p.top + 66); ++y) {
                for (int x = std::max(0, p.left - 2); x < std::min(640, p.left + 66); ++x) {
                    bool inside = x >= p.left && x < p.left + 64 && y >= p.top && y < p.top + 64;
                    uint32_t want = inside ? Marker(x - p.left, y - p.top) : kClear;
                    // The count goes up only on a mismatch, because && skips the right side
                    // otherwise. The first three wrong pixels are reported one by one; the rest
                    // are only counted for the check after the loops.
                    if (frame.At(x, y) != want && wrong++ < 3) {
                        ADD_FAILURE() << "pixel " << x << ", " << y << " is " << std::hex
                                      << frame.At(x, y) << " not " << want;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(RenderTest, ABackgroundQuadAtTheOriginCoversTheWindowExactly) {
    // The low byte of x repeats after 256 columns, so blue takes 0, 100 or 200 from x >> 8 to tell
    // the three stretches apart: columns 5, 261 and 517 share a red of 5 but differ in blue.
    auto texel = [](int x, int y) { return Argb(255, x & 0xFF, y & 0xFF, (x >> 8) * 100); };
    GfxTexture* background =
        gfx.Load(dir.Write("back.bmp", Bmp24(640, 480, Make(640, 480, texel))));
    ASSERT_NE(background, nullptr);
    GfxVertexBuffer* quad = gfx.Quad(640, 480);
    OffscreenFrame frame = gfx.Frame(kClear, [&] { gfx.Draw(background, quad, 0, 0); });
    // The left edge is 320 - 320 = 0 and the top 240 - 240 = 0, so the frame must equal the
    // picture texel for texel, with the alpha of 255 that a 24-bit bitmap has no room to store.
    EXPECT_EQ(frame.pixels, Make(640, 480, texel));
}

// A whole-frame clear that an opaque unscaled copy over the whole frame
// overwrites is left out; wherever the clear could show, it is done. Either
// way the pixels are those of a frame drawn with every clear.
TEST_F(RenderTest, AClearUnderAnOpaqueWholeFrameCopyIsLeftOutWithTheSamePixels) {
    auto texel = [](int x, int y) { return Argb(255, x & 0xFF, y & 0xFF, (x * y) & 0xFF); };
    GfxTexture* back = gfx.Load(dir.Write("back.bmp", Bmp24(640, 480, Make(640, 480, texel))));
    GfxTexture* narrow = gfx.Load(dir.Write("narrow.bmp", Bmp24(639, 480, Make(639, 480, texel))));
    // Half the window's size each way: on the 640 x 480 quad it covers the frame, but only
    // stretched to twice its size, so it cannot be an unscaled copy.
    GfxTexture* small = gfx.Load(dir.Write("small.bmp", Bmp24(320, 240, Make(320, 240, texel))));
    auto glassTexel = [](int x, int y) { return Argb(128, x & 0xFF, y & 0xFF, 200); };
    GfxTexture* glass =
        gfx.Load(dir.Write("glass.tga", Tga(640, 480, Make(640, 480, glassTexel), 32, false)));
    // The left half is translucent and the right half fully transparent. Drawn after the large
    // quad, it blends with what is already there, so a wrong pixel underneath would show through
    // it too.
    auto spriteTexel = [](int x, int) { return x < 16 ? 0x80FF8000u : 0x00000000u; };
    GfxTexture* sprite =
        gfx.Load(dir.Write("sprite.tga", Tga(32, 32, Make(32, 32, spriteTexel), 32, false)));
    ASSERT_TRUE(back && narrow && small && glass && sprite);
    GfxVertexBuffer* whole = gfx.Quad(640, 480);
    GfxVertexBuffer* narrowQuad = gfx.Quad(639, 480);
    GfxVertexBuffer* spriteQuad = gfx.Quad(32, 32);
    GfxDevice* d = gfx.device();
    // leftOut is the expected answer: whether the frame's clear may be dropped for this draw with
    // these switches.
    struct Case {
        const char* name;
        GfxTexture* texture;
        GfxVertexBuffer* quad;
        float x, y;
        bool additive, copyPath, leftOut;
    };
    // Only the first case meets every condition; each other one breaks a single condition. At x =
    // 1 column 0 stays uncovered. At y = 0.5 the top edge is -0.5 and goes to row -1, which leaves
    // row 479 bare. The 639-wide quad at x = -0.5 starts at 320 - 319.5 - 0.5 = 0 and ends at
    // column 638.
    const Case cases[] = {
        {"opaque over the whole frame", back, whole, 0, 0, false, true, true},
        {"one pixel to the right", back, whole, 1, 0, false, true, false},
        {"half a pixel up", back, whole, 0, 0.5f, false, true, false},
        {"a column short", narrow, narrowQuad, -0.5f, 0, false, true, false},
        {"scaled up, drawn as triangles", small, whole, 0, 0, false, true, false},
        {"translucent texels", glass, whole, 0, 0, false, true, false},
        {"added to the clear", back, whole, 0, 0, true, true, false},
        {"every quad as triangles", back, whole, 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGfxCopyPath(c.copyPath);
        auto draws = [&] {
            if (c.additive) {
                // With a destination factor of one the clear colour is added into the result, so
                // it shows even though the texels are opaque and cover the frame.
                d->SetRenderState(RS_DESTBLEND, BLEND_ONE);
            }
            gfx.Draw(c.texture, c.quad, c.x, c.y);
            // Render states outlast a draw and a frame. Without this the sprite, and the frames
            // after it, would still be drawn additively.
            d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
            gfx.Draw(sprite, spriteQuad, 10, 10);
        };
        // The reference frame is drawn with the skip off, so its clear is really done; the second
        // frame repeats the same draws with the skip on.
        SetGfxCoveredClearSkip(false);
        const OffscreenFrame reference = gfx.Frame(kClear, draws);
        SetGfxCoveredClearSkip(true);
        // The counter runs on across frames, so it is read just before the second frame and only
        // the difference is compared.
        const uint64_t before = GetGfxFrameCounts().clearsLeftOut;
        const OffscreenFrame frame = gfx.Frame(kClear, draws);
        EXPECT_EQ(GetGfxFrameCounts().clearsLeftOut - before, c.leftOut ? 1u : 0u);
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing the two pixel
        // vectors.
        EXPECT_TRUE(frame.pixels == reference.pixels);
        // The clear shows at the edge the copy leaves.
        if (c.x == 1) {
            // The quad moved right by one starts at column 1, so column 0 must hold the clear
            // colour. This checks the picture itself, as two equal frames could both be wrong.
            EXPECT_EQ(frame.At(0, 100), kClear);
        }
    }
    // The last case ran with the copy path off; the switch belongs to no device, so a new fixture
    // would not turn it back on.
    SetGfxCopyPath(true);
}

TEST_F(RenderTest, TranslucentTexelsBlendOverTheBackground) {
    // The transparent half is white rather than black, so a draw that ignored alpha would turn the
    // blue ground visibly white there.
    auto texel = [](int x, int) { return x < 32 ? 0x80FF0000u : 0x00FFFFFFu; };
    GfxTexture* glass =
        gfx.Load(dir.Write("glass.tga", Tga(64, 64, Make(64, 64, texel), 32, false)));
    ASSERT_NE(glass, nullptr);
    GfxVertexBuffer* quad = gfx.Quad(64, 64);
    OffscreenFrame frame = gfx.Frame(0xFF0000FF, [&] { gfx.Draw(glass, quad, 0, 0); });
    // The quad's top left is at (288, 208), so x + 5 falls in the translucent half (texels 0 to
    // 31) and x + 40 in the transparent one.
    uint32_t half = frame.At(288 + 5, 208 + 5);
    // Alpha 0x80 is 128, so red is 255 x 128/255 = 128 and the blue ground keeps 255 x 127/255 =
    // 127. The tolerance of 1 leaves room for rounding in the blend.
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 1);  // red x 128/255
    EXPECT_EQ((half >> 8) & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 127, 1);   // blue x 127/255
    EXPECT_EQ(frame.At(288 + 40, 208 + 5), 0xFF0000FFu);  // fully transparent
}

// The medals' picture-font text: pre-transformed glyph quads whose colour is
// the texture times the texture factor.
TEST_F(RenderTest, TextureFactorTextIsRedAndLeavesQuadsUnchanged) {
    // A 16 x 16 grid of 16-pixel cells; every glyph a white bar over the left half.
    auto fontTexel = [](int x, int) { return (x % 16) < 8 ? 0xFFFFFFFFu : 0x00FFFFFFu; };
    GfxTexture* font =
        gfx.Load(dir.Write("font.tga", Tga(256, 256, Make(256, 256, fontTexel), 32, true)));
    ASSERT_NE(font, nullptr);
    GfxTexture* marker =
        gfx.Load(dir.Write("marker.dds", Dds(64, 64, Make(64, 64, Marker), DdsLayout::Argb32)));
    GfxVertexBuffer* quad = gfx.Quad(64, 64);
    GfxVertexBuffer* text = nullptr;
    GfxDevice* d = gfx.device();
    // At the 24-byte stride this has room for 481 vertices; the three digits use 18 of them, or
    // 432 bytes.
    ASSERT_EQ(d->CreateVertexBuffer(11544, USAGE_DYNAMIC | USAGE_WRITEONLY, FVF_TEXT, POOL_DEFAULT,
                                    &text),
              S_OK_STATUS);
    const char* digits = "500";
    const float x0 = 100, y0 = 50, cell = 16;
    uint8_t* bytes = nullptr;
    ASSERT_EQ(text->Lock(0, 0, &bytes, LOCK_DISCARD), S_OK_STATUS);
    for (int i = 0; i < 3; ++i) {
        // The character code picks the cell in the 16 x 16 grid: '5' is 53, so column 5 and row 3,
        // which gives uL = 5/16 = 0.3125 and vT = 3/16 = 0.1875. The cast keeps codes above 127
        // from turning negative and pointing outside the texture.
        int c = static_cast<unsigned char>(digits[i]);
        float uL = (c % 16) / 16.0f, vT = (c / 16) / 16.0f, uR = uL + 1 / 16.0f,
              vB = vT + 1 / 16.0f;
        float left = x0 + i * cell, right = left + cell, top = y0, bottom = y0 + cell;
        // Positions are already in window pixels with y pointing down, unlike the quads'
        // coordinates. Each glyph is two triangles that share the diagonal from bottom left to top
        // right, both wound clockwise on the screen.
        TextVertex v[6] = {{left, bottom, 0, 1, uL, vB}, {left, top, 0, 1, uL, vT},
                           {right, top, 0, 1, uR, vT},   {left, bottom, 0, 1, uL, vB},
                           {right, top, 0, 1, uR, vT},   {right, bottom, 0, 1, uR, vB}};
        std::memcpy(bytes + i * sizeof(v), v, sizeof(v));
    }
    text->Unlock();
    for (bool copyPath : {true, false}) {
        SCOPED_TRACE(copyPath ? "copy" : "triangles");
        SetGfxCopyPath(copyPath);
        OffscreenFrame frame = gfx.Frame(kClear, [&] {
            // Colour and alpha are each the texel times the factor. A white texel times 0xFFFF0000
            // is opaque red; a texel with alpha 0 stays transparent whatever the factor.
            d->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
            d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
            d->SetTextureStageState(0, TSS_COLORARG2, TA_TFACTOR);
            d->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
            d->SetTextureStageState(0, TSS_ALPHAARG2, TA_TFACTOR);
            d->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
            d->SetTexture(0, font);
            d->SetStreamSource(0, text, 24);
            d->SetVertexShader(FVF_TEXT);
            uint32_t saved = 0;
            d->GetRenderState(RS_TEXTUREFACTOR, &saved);
            // The same device draws the second round of the loop, so this holds there only because
            // the factor is put back at the end of the text drawing.
            EXPECT_EQ(saved, 0xFFFFFFFFu);  // a fresh device's factor
            d->SetRenderState(RS_TEXTUREFACTOR, 0xFFFF0000);
            // Six triangles, two for each of the three glyphs, so 18 vertices are read from the
            // start of the buffer.
            EXPECT_EQ(d->DrawPrimitive(PT_TRIANGLELIST, 0, 6), S_OK_STATUS);
            d->SetTexture(0, nullptr);
            // The stage states still multiply by the factor. White leaves the marker's texels as
            // they are, while a factor left at red would wipe out their green and blue.
            d->SetRenderState(RS_TEXTUREFACTOR, saved);
            gfx.Draw(marker, quad, -200, -100);  // with the stage states the text left
        });
        for (int i = 0; i < 3; ++i) {
            // Column 3 of a cell lies in the bar (columns 0 to 7). Column 12 lies well to its
            // right, past the one-pixel dark ring that factor text gets just outside its strokes.
            EXPECT_EQ(frame.At(100 + i * 16 + 3, 55), 0xFFFF0000u) << i;
            EXPECT_EQ(frame.At(100 + i * 16 + 12, 55), kClear) << i;
        }
        // These three pixels are just outside the text: left of the first cell, below the row (50
        // + 16 = 66) and right of the third cell (100 + 3 x 16 = 148). Neither the glyphs nor
        // their ring may reach them.
        EXPECT_EQ(frame.At(99, 55), kClear);
        EXPECT_EQ(frame.At(100, 66), kClear);
        EXPECT_EQ(frame.At(148, 55), kClear);
        // The quad at (-200, -100): its top left texel at (88, 308).
        EXPECT_EQ(frame.At(88, 308), Marker(0, 0));
        EXPECT_EQ(frame.At(88 + 63, 308 + 63), Marker(63, 63));
    }
    text->Release();
}

TEST_F(RenderTest, TextureFactorLetteringIsRingedDarkInsideItsCell) {
    // One 16-pixel cell with a white square in its middle, drawn red at (100, 50):
    // the square stays red, a dark ring one pixel wide surrounds it, and the rest
    // of the cell and everything outside it keep the clear colour.
    auto texel = [](int x, int y) {
        // The square is texels 4 to 11 each way, 8 x 8 = 64 of them, with four transparent texels
        // on every side, so the ring has room within the cell. On the screen it covers columns 104
        // to 111 and rows 54 to 61.
        return x >= 4 && x < 12 && y >= 4 && y < 12 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    };
    GfxTexture* font = gfx.Load(dir.Write("cell.tga", Tga(16, 16, Make(16, 16, texel), 32, true)));
    ASSERT_NE(font, nullptr);
    GfxVertexBuffer* text = nullptr;
    GfxDevice* d = gfx.device();
    // Exactly one glyph: 6 vertices of 24 bytes are 144.
    ASSERT_EQ(
        d->CreateVertexBuffer(144, USAGE_DYNAMIC | USAGE_WRITEONLY, FVF_TEXT, POOL_DEFAULT, &text),
        S_OK_STATUS);
    uint8_t* bytes = nullptr;
    ASSERT_EQ(text->Lock(0, 0, &bytes, LOCK_DISCARD), S_OK_STATUS);
    // The texture coordinates run from 0 to 1 over 16 pixels, so each texel of the 16 x 16 picture
    // falls on one pixel and no filtering blurs the counts.
    const TextVertex v[6] = {{100, 66, 0, 1, 0, 1}, {100, 50, 0, 1, 0, 0}, {116, 50, 0, 1, 1, 0},
                             {100, 66, 0, 1, 0, 1}, {116, 50, 0, 1, 1, 0}, {116, 66, 0, 1, 1, 1}};
    std::memcpy(bytes, v, sizeof(v));
    text->Unlock();
    for (bool copyPath : {true, false}) {
        SCOPED_TRACE(copyPath ? "copy" : "triangles");
        SetGfxCopyPath(copyPath);
        OffscreenFrame frame = gfx.Frame(kClear, [&] {
            d->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
            d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
            d->SetTextureStageState(0, TSS_COLORARG2, TA_TFACTOR);
            d->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
            d->SetTexture(0, font);
            d->SetStreamSource(0, text, 24);
            d->SetVertexShader(FVF_TEXT);
            d->SetRenderState(RS_TEXTUREFACTOR, 0xFFFF0000);
            EXPECT_EQ(d->DrawPrimitive(PT_TRIANGLELIST, 0, 2), S_OK_STATUS);
            d->SetTexture(0, nullptr);
            d->SetRenderState(RS_TEXTUREFACTOR, 0xFFFFFFFF);
        });
        // Sorts a pixel into '.' for the clear colour, 'R' for pure red, 'd' for dark and '?' for
        // everything else, such as a blended edge, which the scan does not accept.
        auto kind = [&](int x, int y) {
            const uint32_t p = frame.At(x, y);
            // This test has to come first: the clear colour's red is 32 and its green 48, both
            // below 64, so the last test would call the ground dark.
            if (p == kClear)
                return '.';
            if (p == 0xFFFF0000u)
                return 'R';
            return ((p >> 16) & 0xFF) < 64 && ((p >> 8) & 0xFF) < 64 ? 'd' : '?';
        };
        int red = 0, dark = 0;
        // The scan reaches ten pixels beyond the cell on each side: rows 40 to 75 around 50 to 65,
        // columns 90 to 125 around 100 to 115.
        for (int y = 40; y < 76; ++y) {
            for (int x = 90; x < 126; ++x) {
                const char k = kind(x, y);
                const bool inCell = x >= 100 && x < 116 && y >= 50 && y < 66;
                EXPECT_TRUE(inCell || k == '.') << x << "," << y << " outside the cell";
                EXPECT_NE(k, '?') << x << "," << y;
                bool nearRed = false, touchesClear = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        // All eight neighbours count here, so the ring's corner pixels, which meet
                        // the square only diagonally, are accepted as near red.
                        nearRed |= kind(x + dx, y + dy) == 'R';
                        // Only the pixel and its four direct neighbours count here, so a red pixel
                        // must have no ground beside, above or below it; a diagonal touch is
                        // allowed.
                        touchesClear |= (dx == 0 || dy == 0) && kind(x + dx, y + dy) == '.';
                    }
                }
                if (k == 'R') {
                    ++red;
                    EXPECT_FALSE(touchesClear) << x << "," << y << ": red beside the ground";
                }
                if (k == 'd') {
                    ++dark;
                    EXPECT_TRUE(nearRed) << x << "," << y << ": dark away from the lettering";
                }
            }
        }
        // The whole 8 x 8 square must stay red, so the ring may not eat into the glyph. A ring one
        // pixel wide around it takes 10 x 10 - 64 = 36 pixels, corners included.
        EXPECT_GE(red, 64);
        EXPECT_GE(dark, 36);
    }
    text->Release();
}

TEST_F(RenderTest, MirroredQuadsAreCulledAndLightingLeavesThemBlack) {
    GfxTexture* marker =
        gfx.Load(dir.Write("marker.dds", Dds(64, 64, Make(64, 64, Marker), DdsLayout::Argb32)));
    // The negative width swaps left and right, which turns the winding round, so the quad is
    // culled as a back face and the middle of the window keeps the clear colour.
    GfxVertexBuffer* mirrored = gfx.Quad(-64, 64);
    GfxVertexBuffer* quad = gfx.Quad(64, 64);
    OffscreenFrame culled = gfx.Frame(kClear, [&] { gfx.Draw(marker, mirrored, 0, 0); });
    EXPECT_EQ(culled.At(320, 240), kClear);
    gfx.device()->SetRenderState(RS_LIGHTING, 1);
    OffscreenFrame lit = gfx.Frame(kClear, [&] { gfx.Draw(marker, quad, 0, 0); });
    // Lighting is turned on but the test adds no light. The quad is still drawn, in opaque black,
    // which tells it apart from a culled one that would leave the clear colour.
    EXPECT_EQ(lit.At(320, 240), 0xFF000000u);
    gfx.device()->SetRenderState(RS_LIGHTING, 0);
}

TEST_F(RenderTest, NoTextureDrawsTheVertexColour) {
    GfxVertexBuffer* quad = gfx.Quad(10, 10);
    OffscreenFrame frame = gfx.Frame(kClear, [&] { gfx.Draw(nullptr, quad, 0, 0); });
    EXPECT_EQ(frame.At(320, 240), 0xFFFFFFFFu);
    // The quad's left edge is 320 - 5 = 315, so column 314 is the first one outside it.
    EXPECT_EQ(frame.At(314, 240), kClear);
}

TEST_F(RenderTest, TextFontDrawsRedCourierInsideItsRectangle) {
    const FontDesc desc = ScoreFont();
    GfxFont* font = nullptr;
    ASSERT_EQ(CreateFontIndirect(gfx.device(), &desc, &font), S_OK_STATUS);
    // Counts the pixels that are more red than not, over columns x0 to x1 - 1 and rows y0 to y1 -
    // 1. The loose limits take in softened glyph edges but not the blue ground, whose red is 0.
    auto redPixels = [](const OffscreenFrame& f, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                uint32_t p = f.At(x, y);
                n += ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) < 64;
            }
        }
        return n;
    };
    int height = 0;
    Rect score{100, 0, 280, 30};
    OffscreenFrame frame = gfx.Frame(0xFF0000FF, [&] {
        height = font->DrawText("Score: 12345", -1, &score, DT_LEFT, 0xFFFF0000);
    });
    // One line of text is expected, so the height returned must be that of a single row.
    EXPECT_GE(height, 16);
    EXPECT_LE(height, 24);
    EXPECT_GT(redPixels(frame, 100, 280, 0, 30), 100);
    EXPECT_EQ(redPixels(frame, 0, 100, 0, 480) + redPixels(frame, 100, 640, 30, 480), 0);
    // Twelve characters of a fixed pitch near 10 pixels.
    int last = 0;
    // Finds the last column with red in it. The twelfth character starts after eleven advances, so
    // at a pitch of 10 it starts at 210 and ends by 220; the bounds of 199 and 232 allow pitches
    // of about 9 to 11.
    for (int x = 100; x < 280; ++x) {
        if (redPixels(frame, x, x + 1, 0, 30) > 0) {
            last = x;
        }
    }
    EXPECT_GT(last, 100 + 11 * 9);
    EXPECT_LT(last, 100 + 12 * 11);

    // Thirty pixels hold about three characters of this font, so the rest of the text must be cut
    // off at column 130.
    Rect narrow{100, 0, 130, 30};
    OffscreenFrame clipped = gfx.Frame(0xFF0000FF, [&] {
        EXPECT_GT(font->DrawText("FIRST PLACE!!", -1, &narrow, DT_LEFT, 0xFFFF0000), 0);
    });
    EXPECT_GT(redPixels(clipped, 100, 130, 0, 30), 0);
    EXPECT_EQ(redPixels(clipped, 130, 640, 0, 480), 0);
    // The rectangle has no width at all, so red to the right of column 480 can only come from
    // DT_NOCLIP. The length 13 is given outright: three spaces and the ten characters of "12th
    // Place".
    Rect open{480, 0, 480, 100};
    OffscreenFrame unclipped = gfx.Frame(0xFF0000FF, [&] {
        EXPECT_GT(font->DrawText("   12th Place", 13, &open, DT_NOCLIP, 0xFFFF0000), 0);
    });
    EXPECT_GT(redPixels(unclipped, 480, 640, 0, 30), 0);
    // A null text draws nothing and returns a height of 0.
    EXPECT_EQ(font->DrawText(nullptr, -1, &score, 0, 0xFFFF0000), 0);
    font->Release();
}

TEST_F(RenderTest, TextKeepsItsColourOverAThinDarkOutline) {
    // The score reads on the light and the dark parts of the scene: every glyph
    // keeps its red and is ringed by a dark line one pixel wide.
    const FontDesc desc = ScoreFont();
    GfxFont* font = nullptr;
    ASSERT_EQ(CreateFontIndirect(gfx.device(), &desc, &font), S_OK_STATUS);
    Rect score{100, 2, 280, 30};
    OffscreenFrame frame = gfx.Frame(0xFFFFFFFF, [&] {
        EXPECT_GT(font->DrawText("Score: 12345", -1, &score, DT_LEFT, 0xFFFF0000), 0);
    });
    auto channel = [&](int x, int y, int shift) { return (frame.At(x, y) >> shift) & 0xFF; };
    // The strict limits leave out pixels blended between glyph, outline and ground, so they count
    // as neither red nor dark.
    auto red = [&](int x, int y) {
        return channel(x, y, 16) > 200 && channel(x, y, 8) < 64 && channel(x, y, 0) < 64;
    };
    auto dark = [&](int x, int y) {
        return channel(x, y, 16) < 64 && channel(x, y, 8) < 64 && channel(x, y, 0) < 64;
    };
    int redCount = 0, darkCount = 0, redOnWhite = 0;
    for (int y = 1; y < 29; ++y) {
        for (int x = 99; x < 281; ++x) {
            redCount += red(x, y);
            if (dark(x, y)) {
                ++darkCount;
                // Outline pixels hug the glyphs: a glyph pixel is within two pixels.
                bool nearGlyph = false;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        nearGlyph |= channel(x + dx, y + dy, 16) > 128;
                    }
                }
                EXPECT_TRUE(nearGlyph) << x << "," << y;
            }
            // No red pixel touches the white ground directly.
            if (red(x, y)) {
                // Looks at the four direct neighbours, so the outline has to close every side of a
                // red pixel; each white neighbour found adds one.
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    redOnWhite += frame.At(x + dx, y + dy) == 0xFFFFFFFFu;
                }
            }
        }
    }
    EXPECT_GT(redCount, 100);
    // The strokes are thin, so a ring around them takes many pixels for each red one; a few stray
    // dark pixels would not reach half the red count.
    EXPECT_GT(darkCount, redCount / 2);
    EXPECT_EQ(redOnWhite, 0);
    font->Release();
}

TEST_F(RenderTest, TextInAnyColourAfterAnotherDrawsAsAFreshFontDoes) {
    // Glyphs are kept in the colour they were last drawn in: drawn in
    // another colour, and then in the first again, the text is what a font
    // that never drew another colour draws.
    const FontDesc desc = ScoreFont();
    // Draws the same text at the same place on the same ground, so two frames can differ only
    // through the font object and the colour.
    auto draw = [&](GfxFont* font, uint32_t colour) {
        Rect score{100, 2, 280, 30};
        return gfx.Frame(0xFF406080, [&] {
            EXPECT_GT(font->DrawText("Score: 12345", -1, &score, DT_LEFT, colour), 0);
        });
    };
    GfxFont* kept = nullptr;
    ASSERT_EQ(CreateFontIndirect(gfx.device(), &desc, &kept), S_OK_STATUS);
    // Red comes first and again fourth, after two other colours, to cover the return to an earlier
    // colour. The third has an alpha of 0x80, so a change of alpha is covered as well.
    const uint32_t colours[] = {0xFFFF0000, 0xFF20E040, 0x80FFFF00, 0xFFFF0000, 0xFFFFFFFF};
    for (uint32_t colour : colours) {
        SCOPED_TRACE(colour);
        const OffscreenFrame after = draw(kept, colour);
        // The font compared with is made anew for every colour and released after one drawing,
        // while kept carries its glyphs through all five.
        GfxFont* fresh = nullptr;
        ASSERT_EQ(CreateFontIndirect(gfx.device(), &desc, &fresh), S_OK_STATUS);
        const OffscreenFrame first = draw(fresh, colour);
        fresh->Release();
        EXPECT_TRUE(after.pixels == first.pixels);
        // Two empty frames would also be equal, so at least one pixel must differ from the ground
        // colour.
        EXPECT_NE(std::count(after.pixels.begin(), after.pixels.end(), 0xFF406080u),
                  static_cast<std::ptrdiff_t>(after.pixels.size()));
    }
    kept->Release();
}

TEST_F(RenderTest, CallsOutOfTurnOrOutOfRangeAreRefused) {
    GfxDevice* d = gfx.device();
    GfxVertexBuffer* quad = gfx.Quad(64, 64);
    uint8_t* bytes = nullptr;
    // A size of 0 locks the whole buffer. Locks do not nest: a second one is refused until Unlock,
    // and an Unlock without a lock is refused too.
    EXPECT_EQ(quad->Lock(0, 0, &bytes, 0), S_OK_STATUS);
    EXPECT_EQ(quad->Lock(0, 0, &bytes, 0), ERR_INVALIDCALL);
    EXPECT_EQ(quad->Unlock(), S_OK_STATUS);
    EXPECT_EQ(quad->Unlock(), ERR_INVALIDCALL);
    // The quad has 4 vertices of 24 bytes, 96 in all, and bytes 90 to 99 would run past its end.
    EXPECT_EQ(quad->Lock(90, 10, &bytes, 0), ERR_INVALIDCALL);

    // Format and stream are set before the first draw, so being outside a scene is the only reason
    // left for its refusal.
    d->SetVertexShader(FVF_QUAD);
    d->SetStreamSource(0, quad, 24);
    EXPECT_EQ(d->DrawPrimitive(PT_TRIANGLEFAN, 0, 2), ERR_INVALIDCALL);  // outside a scene
    EXPECT_EQ(d->EndScene(), ERR_INVALIDCALL);
    ASSERT_EQ(d->BeginScene(), S_OK_STATUS);
    EXPECT_EQ(d->BeginScene(), ERR_INVALIDCALL);
    // A fan of two triangles reads four vertices; starting at vertex 1 it would need vertex 4, and
    // the quad ends at vertex 3.
    EXPECT_EQ(d->DrawPrimitive(PT_TRIANGLEFAN, 1, 2), ERR_INVALIDCALL);  // past the end
    EXPECT_EQ(d->DrawPrimitive(PT_TRIANGLEFAN, 0, 0), ERR_INVALIDCALL);
    // The scene is still open and the range is valid again, so this draw is refused for want of a
    // vertex buffer alone.
    d->SetStreamSource(0, nullptr, 24);
    EXPECT_EQ(d->DrawPrimitive(PT_TRIANGLEFAN, 0, 2), ERR_INVALIDCALL);
    EXPECT_EQ(d->EndScene(), S_OK_STATUS);
    EXPECT_EQ(d->SetVertexShader(0x00E), ERR_INVALIDCALL);
    EXPECT_EQ(d->Clear(0, nullptr, 0x2, 0, 1.0f, 0), ERR_INVALIDCALL);  // no depth buffer
    EXPECT_EQ(d->SetTransform(static_cast<TransformKind>(99), nullptr), ERR_INVALIDCALL);
    EXPECT_EQ(CreateGfxSystem(219), nullptr);
}

// Needs no device. The list is kept by hand, so a status code added to the layer is checked only
// once it is added here too.
TEST(StatusTextTest, EveryCodeOfTheLayerHasANameAndADescription) {
    const Status codes[] = {
        S_OK_STATUS,
        INPUT_NOEFFECT,
        ERR_FAIL,
        ERR_OUTOFMEMORY,
        ERR_INVALIDARG,
        ERR_NOINTERFACE,
        ERR_FILENOTFOUND,
        ERR_INPUTLOST,
        ERR_NOTACQUIRED,
        ERR_OTHERAPPHASPRIO,
        ERR_INVALIDCALL,
        ERR_NOTAVAILABLE,
        ERR_OUTOFVIDEOMEMORY,
        ERR_INVALIDDATA,
        ERR_SND_NODRIVER,
        ERR_SND_BADFORMAT,
        ERR_SND_INVALIDCALL,
        ERR_SND_CONTROLUNAVAIL,
        ERR_SND_BUFFERLOST,
        // System errors, reported from GetLastError and the registry calls.
        SYSERR_FILE_NOT_FOUND,
        SYSERR_ACCESS_DENIED,
        SYSERR_INVALID_HANDLE,
        SYSERR_NOT_ENOUGH_MEMORY,
        SYSERR_INVALID_PARAMETER,
        SYSERR_MOD_NOT_FOUND,
        SYSERR_INSUFFICIENT_BUFFER,
        SYSERR_MORE_DATA,
        SYSERR_INVALID_WINDOW_HANDLE,
        SYSERR_CANNOT_FIND_WND_CLASS,
        SYSERR_CLASS_ALREADY_EXISTS,
        SYSERR_CONTROL_ID_NOT_FOUND,
        SYSERR_RESOURCE_NAME_NOT_FOUND,
    };
    for (Status code : codes) {
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(code));
        // 0x7FFF1234 is not in the list and stands for an unknown code. A listed code that gives
        // the same text as it has no entry of its own.
        EXPECT_STRNE(StatusName(code), StatusName(0x7FFF1234));
        EXPECT_STRNE(StatusDescription(code), StatusDescription(0x7FFF1234));
    }
}

}  // namespace
