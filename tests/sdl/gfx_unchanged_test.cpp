// The unchanged-frame check of the SDL device on the offscreen surface: a
// frame the same as the one presented is neither drawn nor presented, every
// change is drawn with exactly the pixels of a device without the check, and
// whatever reads the pixels sees the draws made before it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "gfx_fixtures.h"

namespace {
using namespace gfxtest;

constexpr uint32_t kClear = 0xFF203040;

// What a frame draws: a picture, another over it, a text.
struct Scene {
    int picture = 0;       // which of the two pictures is below
    float x = 0;           // where the top picture stands
    bool opaque = false;   // blending off: the top picture's translucent texels drawn as they are
    uint32_t tint = 0xFF;  // blue of the top quad's vertex colour (rewritten in its buffer)
    bool medal = false;    // a third quad drawn after the others
    const char* score = "Score: 10";
    bool operator<(const Scene& o) const {
        return std::tie(picture, x, opaque, tint, medal, score) <
               std::tie(o.picture, o.x, o.opaque, o.tint, o.medal, o.score);
    }
};

class UnchangedFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto marker = [](int x, int y) { return Argb(255, 4 * x, 4 * y, 77); };
        auto glass = [](int x, int y) { return (x + y) % 3 == 0 ? 0x00000000u : 0x80FFFF00u; };
        pictures_[0] =
            gfx_.Load(dir_.Write("a.dds", Dds(64, 64, Make(64, 64, marker), DdsLayout::Argb32)));
        pictures_[1] = gfx_.Load(dir_.Write(
            "b.dds",
            Dds(64, 64, Make(64, 64, [](int, int) { return 0xFF10A020u; }), DdsLayout::Argb32)));
        top_ = gfx_.Load(dir_.Write("glass.tga", Tga(32, 32, Make(32, 32, glass), 32, false)));
        ASSERT_TRUE(pictures_[0] != nullptr && pictures_[1] != nullptr && top_ != nullptr);
        quad_ = gfx_.Quad(64, 64);
        topQuad_ = gfx_.Quad(32, 32);
        const FontDesc desc = ScoreFont();
        ASSERT_EQ(CreateFontIndirect(gfx_.device(), &desc, &font_), S_OK_STATUS);
    }
    void TearDown() override {
        if (font_ != nullptr) {
            font_->Release();
        }
        SetGfxUnchangedFrameCheck(true);
    }

    void SetTint(uint32_t blue) {
        uint8_t* bytes = nullptr;
        ASSERT_EQ(topQuad_->Lock(0, 96, &bytes, 0), S_OK_STATUS);
        for (int i = 0; i < 4; ++i) {
            const uint32_t colour = 0xFFFFFF00u | blue;
            std::memcpy(bytes + i * 24 + 12, &colour, 4);
        }
        topQuad_->Unlock();
    }

    OffscreenFrame Draw(const Scene& s) {
        SetTint(s.tint);
        return gfx_.Frame(kClear, [&] {
            gfx_.Draw(pictures_[s.picture], quad_, 0, 0);
            gfx_.device()->SetRenderState(RS_ALPHABLENDENABLE, s.opaque ? 0 : 1);
            gfx_.Draw(top_, topQuad_, s.x, 10);
            gfx_.device()->SetRenderState(RS_ALPHABLENDENABLE, 1);
            if (s.medal) {
                gfx_.Draw(pictures_[1], topQuad_, -200, -150);
            }
            Rect r{100, 0, 280, 30};
            EXPECT_GT(font_->DrawText(s.score, -1, &r, DT_LEFT, 0xFFFF0000), 0);
        });
    }

    TempDir dir_;
    OffscreenDevice gfx_;
    GfxTexture* pictures_[2] = {};
    GfxTexture* top_ = nullptr;
    GfxVertexBuffer* quad_ = nullptr;
    GfxVertexBuffer* topQuad_ = nullptr;
    GfxFont* font_ = nullptr;
};

TEST_F(UnchangedFrameTest, AnUnchangedFrameIsNotDrawnAndEveryChangeIsDrawnExactly) {
    const Scene base;
    Scene texture = base, moved = base, opaque = base, tinted = base, added = base, text = base;
    texture.picture = 1;
    moved.x = 1.5f;
    opaque.opaque = true;
    tinted.tint = 0x40;
    added.medal = true;
    text.score = "Score: 20";
    struct Step {
        const char* what;
        Scene scene;
        bool drawn;
    };
    const Step steps[] = {
        {"the first frame", base, true},
        {"the same frame", base, false},
        {"the same frame again", base, false},
        {"another texture", texture, true},
        {"the first texture again", base, true},
        {"a moved picture", moved, true},
        {"blending off", opaque, true},
        {"another vertex colour in the same buffer", tinted, true},
        {"the same", tinted, false},
        {"an added call", added, true},
        {"the call removed", base, true},
        {"another text", text, true},
        {"the same text", text, false},
    };
    // What a device without the check draws for each scene.
    std::map<Scene, std::vector<uint32_t>> reference;
    SetGfxUnchangedFrameCheck(false);
    for (const Step& step : steps) {
        const GfxFrameCounts before = GetGfxFrameCounts();
        reference[step.scene] = Draw(step.scene).pixels;
        EXPECT_EQ(GetGfxFrameCounts().drawn, before.drawn + 1) << "without the check";
    }
    SetGfxUnchangedFrameCheck(true);
    Draw(Scene{.score = "a frame of its own"});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const GfxFrameCounts before = GetGfxFrameCounts();
        const OffscreenFrame frame = Draw(step.scene);
        const GfxFrameCounts after = GetGfxFrameCounts();
        EXPECT_EQ(after.drawn - before.drawn, step.drawn ? 1u : 0u);
        EXPECT_EQ(after.skipped - before.skipped, step.drawn ? 0u : 1u);
        EXPECT_TRUE(frame.pixels == reference[step.scene]);
    }
}

TEST_F(UnchangedFrameTest, WhatReadsThePixelsSeesTheDrawsMadeBeforeIt) {
    const Scene base;
    const OffscreenFrame whole = Draw(base);
    GfxDevice* d = gfx_.device();
    // Drawn, not presented: the pixels show it already.
    ASSERT_EQ(d->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK_STATUS);
    ASSERT_EQ(d->BeginScene(), S_OK_STATUS);
    gfx_.Draw(pictures_[0], quad_, 0, 0);
    OffscreenFrame half;
    ASSERT_TRUE(ReadOffscreenFrame(&half));
    EXPECT_EQ(half.At(288, 208), whole.At(288, 208));
    EXPECT_EQ(half.At(10, 10), 0xFF000000u);
    // A texture released before Present: what was drawn with it stays.
    GfxTexture* once = nullptr;
    ASSERT_EQ(
        CreateTextureFromFileEx(
            d,
            dir_.Write("once.bmp", Bmp24(8, 8, Make(8, 8, [](int, int) { return 0xFFFF8000u; })))
                .c_str(),
            0, 0, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT, 0, nullptr,
            nullptr, &once),
        S_OK_STATUS);
    GfxVertexBuffer* small = gfx_.Quad(8, 8);
    gfx_.Draw(once, small, -300, 200);
    once->Release();
    ASSERT_EQ(d->EndScene(), S_OK_STATUS);
    const GfxFrameCounts before = GetGfxFrameCounts();
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), S_OK_STATUS);
    EXPECT_EQ(GetGfxFrameCounts().drawn, before.drawn + 1);
    OffscreenFrame frame;
    ASSERT_TRUE(ReadOffscreenFrame(&frame));
    EXPECT_EQ(frame.At(20, 40), 0xFFFF8000u);
    EXPECT_EQ(frame.At(288, 208), whole.At(288, 208));
}

TEST_F(UnchangedFrameTest, AnotherDrawingPathOrAnotherDeviceDrawsTheFrameAgain) {
    const Scene base;
    Draw(base);
    const GfxFrameCounts start = GetGfxFrameCounts();
    Draw(base);
    EXPECT_EQ(GetGfxFrameCounts().skipped, start.skipped + 1);
    SetGfxCopyPath(false);  // the same draws through the triangle path
    const OffscreenFrame triangles = Draw(base);
    EXPECT_EQ(GetGfxFrameCounts().drawn, start.drawn + 1);
    SetGfxCopyPath(true);
    const OffscreenFrame copies = Draw(base);
    EXPECT_EQ(GetGfxFrameCounts().drawn, start.drawn + 2);
    EXPECT_TRUE(triangles.pixels == copies.pixels);

    // A second device on the same surface draws something else: the first
    // device's unchanged frame must be drawn again to show.
    {
        OffscreenDevice other;
        other.Frame(0xFF00FF00, [] {});
    }
    const OffscreenFrame again = Draw(base);
    EXPECT_EQ(GetGfxFrameCounts().drawn, start.drawn + 4);
    EXPECT_TRUE(again.pixels == copies.pixels);
}

}  // namespace
