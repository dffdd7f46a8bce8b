// A frame drawn only in the parts that changed: every kind of quad and
// triangle the game draws, cut by those parts (unscaled, scaled, rotated, at
// half pixels, translucent, additive, opaque, partly off the frame), gives
// exactly the pixels of the whole frame drawn afresh.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gfx_fixtures.h"
#include "platform/Graphics.h"
#include "sdl/GfxOffscreen.h"
#include "support/temp_dir.h"

namespace {

using namespace gfxtest;

constexpr uint32_t kClear = 0xFF203040;

enum class Blend { Off, Alpha, Add };

struct Cut {
    const char* name;
    float w, h;      // the quad's size in screen units
    float x, y;      // its centre, from the frame's centre (y up)
    float angle;     // turned by, in radians
    uint32_t alpha;  // of its vertex colour
    Blend blend;
    bool triangle = false;  // one triangle of the quad only
};

const Cut kCuts[] = {
    {"unscaled", 64, 64, 0, 0, 0, 255, Blend::Alpha},
    {"unscaled at half pixels", 64, 64, 10.5f, -20.5f, 0, 255, Blend::Alpha},
    {"unscaled at a quarter pixel", 64, 64, 3.25f, 7.75f, 0, 255, Blend::Alpha},
    {"scaled up", 100, 90, 0, 0, 0, 255, Blend::Alpha},
    {"scaled up at half pixels", 101, 77, 0.5f, 0.5f, 0, 255, Blend::Alpha},
    {"scaled down", 40, 28, 13.25f, 7.75f, 0, 255, Blend::Alpha},
    {"rotated", 64, 64, 0, 0, 0.5f, 255, Blend::Alpha},
    {"rotated and scaled", 96, 80, -30, 12, -0.3f, 255, Blend::Alpha},
    {"translucent", 64, 64, 0, 0, 0, 128, Blend::Alpha},
    {"translucent and scaled", 90, 70, 0, 0, 0, 100, Blend::Alpha},
    {"additive", 64, 64, 0, 0, 0, 255, Blend::Add},
    {"additive, scaled and rotated", 80, 100, 5, 5, 0.9f, 200, Blend::Add},
    {"opaque, blending off", 64, 64, 0, 0, 0, 255, Blend::Off},
    {"opaque, scaled", 120, 50, 0, 0, 0, 255, Blend::Off},
    {"partly off the frame, top left", 100, 90, -300, 220, 0, 255, Blend::Alpha},
    {"partly off the frame, rotated", 100, 90, 310, -230, 0.2f, 255, Blend::Alpha},
    {"one triangle", 90, 90, 0, 0, 0, 255, Blend::Alpha, true},
    {"one triangle, rotated", 90, 70, 0, 0, 1.1f, 180, Blend::Alpha, true},
};

class FramePartsTest : public ::testing::TestWithParam<Cut> {
protected:
    void SetUp() override {
        // Texels that differ from every neighbour, with alpha from 0 to 255:
        // a texel taken from one place over shows.
        auto texel = [](int x, int y) {
            return Argb(static_cast<uint32_t>((x * 37 + y * 11) & 0xFF), (x * 4 + 3) & 0xFF,
                        (y * 4 + 5) & 0xFF, (x * y * 7) & 0xFF);
        };
        picture_ = gfx_.Load(dir_.Write("cut.tga", Tga(64, 64, Make(64, 64, texel), 32, false)));
        auto solid = [](int x, int y) { return Argb(255, x * 4, y * 4, (x * y) & 0xFF); };
        opaque_ = gfx_.Load(dir_.Write("solid.tga", Tga(64, 64, Make(64, 64, solid), 32, false)));
        ASSERT_TRUE(picture_ != nullptr && opaque_ != nullptr);
        ASSERT_EQ(
            gfx_.device()->CreateVertexBuffer(96, USAGE_WRITEONLY, FVF_QUAD, POOL_MANAGED, &quad_),
            S_OK_STATUS);
        const Cut& c = GetParam();
        const float cs = std::cos(c.angle), sn = std::sin(c.angle);
        const float corners[4][2] = {
            {-c.w / 2, c.h / 2}, {c.w / 2, c.h / 2}, {c.w / 2, -c.h / 2}, {-c.w / 2, -c.h / 2}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        QuadVertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = QuadVertex{c.x + corners[i][0] * cs - corners[i][1] * sn,
                              c.y + corners[i][0] * sn + corners[i][1] * cs,
                              1.0f,
                              c.alpha << 24 | 0xFFFFFFu,
                              uv[i][0],
                              uv[i][1]};
        }
        uint8_t* bytes = nullptr;
        ASSERT_EQ(quad_->Lock(0, 96, &bytes, 0), S_OK_STATUS);
        std::memcpy(bytes, v, sizeof v);
        quad_->Unlock();
        marker_ = gfx_.Quad(1, 1);
    }
    void TearDown() override {
        if (quad_ != nullptr) {
            quad_->Release();
        }
        SetGfxUnchangedFrameCheck(true);
    }

    // A small square of one colour under the quad, w x h at (x, y): the part of
    // the frame that changes when its colour does.
    void Marker(float x, float y, float w, float h, uint32_t colour) {
        uint8_t* bytes = nullptr;
        ASSERT_EQ(marker_->Lock(0, 96, &bytes, 0), S_OK_STATUS);
        const QuadVertex v[4] = {{x, y + h, 1.0f, colour, 0, 0},
                                 {x + w, y + h, 1.0f, colour, 0, 0},
                                 {x + w, y, 1.0f, colour, 0, 0},
                                 {x, y, 1.0f, colour, 0, 0}};
        std::memcpy(bytes, v, sizeof v);
        marker_->Unlock();
        GfxDevice* d = gfx_.device();
        d->SetRenderState(RS_ALPHABLENDENABLE, 0);
        gfx_.Draw(nullptr, marker_, 0, 0);
        // Drawn now, while the buffer holds this marker.
        d->SetRenderState(RS_ALPHABLENDENABLE, 1);
    }

    OffscreenFrame Frame(int n) {
        const Cut& c = GetParam();
        return gfx_.Frame(kClear, [&] {
            GfxDevice* d = gfx_.device();
            // Strips and squares that cut through the quad, its edges and a
            // corner, apart from each other (parts that overlap are joined).
            const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(n * 0x352917);
            Marker(c.x - 3, c.y - c.h, 7, c.h * 7 / 8, colour);               // up its middle
            Marker(c.x - c.w, c.y + c.h / 2 - 2, c.w - 8, 5, colour ^ 0xFF);  // across its top
            Marker(c.x + c.w / 4, c.y + c.h / 8, 9, 9, colour ^ 0xFF00);      // inside it
            Marker(c.x + c.w / 2 - 5, c.y - c.h / 2 - 5, 11, 11, colour);     // on a corner
            d->SetRenderState(RS_ALPHABLENDENABLE, c.blend == Blend::Off ? 0 : 1);
            d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
            d->SetRenderState(RS_DESTBLEND, c.blend == Blend::Add ? BLEND_ONE : BLEND_INVSRCALPHA);
            Matrix4 identity;
            MatrixIdentity(&identity);
            d->SetTransform(TS_WORLD, &identity);
            d->SetTexture(0, c.blend == Blend::Off ? opaque_ : picture_);
            d->SetVertexShader(FVF_QUAD);
            d->SetStreamSource(0, quad_, 24);
            d->DrawPrimitive(PT_TRIANGLEFAN, 0, c.triangle ? 1 : 2);
            d->SetRenderState(RS_ALPHABLENDENABLE, 1);
            d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        });
    }

    TempDir dir_;
    OffscreenDevice gfx_;
    GfxTexture* picture_ = nullptr;
    GfxTexture* opaque_ = nullptr;
    GfxVertexBuffer* quad_ = nullptr;
    GfxVertexBuffer* marker_ = nullptr;
};

TEST_P(FramePartsTest, CutByThePartsThatChangedGivesThePixelsOfTheWholeFrame) {
    Frame(0);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const uint64_t before = GetGfxFrameCounts().drawnInParts;
        const OffscreenFrame parts = Frame(n);
        ASSERT_EQ(GetGfxFrameCounts().drawnInParts, before + 1) << "drawn in parts";
        SetGfxUnchangedFrameCheck(false);
        const OffscreenFrame whole = Frame(n);
        SetGfxUnchangedFrameCheck(true);
        ASSERT_EQ(parts.pixels.size(), whole.pixels.size());
        int wrong = 0;
        for (int y = 0; y < whole.height; ++y) {
            for (int x = 0; x < whole.width; ++x) {
                if (parts.At(x, y) != whole.At(x, y) && wrong++ < 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << parts.At(x, y)
                                  << " drawn in parts, " << whole.At(x, y) << " whole";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, FramePartsTest, ::testing::ValuesIn(kCuts),
                         [](const ::testing::TestParamInfo<Cut>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

}  // namespace
