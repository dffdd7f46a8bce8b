// The sprite: its quad, loading, drawing at the truncated position, the
// labels of its failing calls, and who releases which texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/SpriteImg.h"
#include "render_fixture.h"

namespace {

// Runs the sprite classes against a graphics double, reached through gfx_, and a window double,
// reached through win_, and checks what reached them. Typically a test adds a picture under a
// name, loads a sprite from it, then reads back the buffer, the texture, the recorded calls or the
// live object counts. Failures are armed on the graphics double, and their reports are read from
// the window's message boxes. Records and message boxes pile up, so tests that go through several
// cases clear them in between. Mover gives MovingSprite empty updates, so that only its loading
// and resetting are seen.
class Mover : public MovingSprite {
public:
    void Update(double) override {}
    Status Reset(int32_t) override { return 0; }
};

class SpriteTest : public RenderTest {};

TEST_F(SpriteTest, LoadBuildsAQuadOfThePicturesSizeAroundTheOrigin) {
    struct Case {
        uint32_t width, height;
        float w, h;
    };
    // w and h are half the picture's size, since the quad is centred. The odd size 33 must give
    // 16.5; halving as integers would give 16 and shrink the quad by a pixel.
    const Case cases[] = {
        {100, 50, 50.0f, 25.0f}, {33, 33, 16.5f, 16.5f}, {640, 480, 320.0f, 240.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::string name = "Pic" + std::to_string(c.width) + ".tga";
        gfx_->AddPicture(name, c.width, c.height);
        SpriteImg sprite;
        // A position other than the origin, so that the zeros checked below can only come from
        // Load.
        sprite.SetPosition(5.0f, 5.0f);
        ASSERT_EQ(sprite.Load(name), 0);
        EXPECT_TRUE(sprite.ownsTexture);
        EXPECT_EQ(sprite.width, static_cast<int32_t>(c.width));
        EXPECT_EQ(sprite.height, static_cast<int32_t>(c.height));
        EXPECT_EQ(sprite.x, 0.0);
        EXPECT_EQ(sprite.y, 0.0);

        GfxDoubleTexture* texture = gfx_->TextureOf(sprite.texture);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->path, name);
        EXPECT_EQ(texture->colourKey, 0xFFFF00FFu);
        EXPECT_EQ(texture->format, FMT_A8R8G8B8);
        EXPECT_EQ(texture->pool, POOL_MANAGED);
        EXPECT_EQ(texture->mipLevels, 0u);

        GfxDoubleBuffer* buffer = gfx_->BufferOf(sprite.vertexBuffer);
        ASSERT_NE(buffer, nullptr);
        // Four vertices of 24 bytes: x, y, z, colour, u and v at 4 bytes each. The stride passed
        // at drawing must be the same 24.
        EXPECT_EQ(buffer->bytes.size(), 96u);
        EXPECT_EQ(buffer->usage, USAGE_WRITEONLY);
        EXPECT_EQ(buffer->fvf, 0x142u);
        EXPECT_EQ(buffer->pool, POOL_MANAGED);
        // Top left, top right, bottom right, bottom left; opaque white; the
        // picture's top row at the top.
        const float expected[4][4] = {
            {-c.w, c.h, 0, 0}, {c.w, c.h, 1, 0}, {c.w, -c.h, 1, 1}, {-c.w, -c.h, 0, 1}};
        for (size_t i = 0; i < 4; ++i) {
            const QuadVertex v = buffer->Quad(i);
            EXPECT_EQ(v.x, expected[i][0]) << i;
            EXPECT_EQ(v.y, expected[i][1]) << i;
            EXPECT_EQ(v.z, 1.0f) << i;
            EXPECT_EQ(v.colour, 0xFFFFFFFFu) << i;
            EXPECT_EQ(v.u, expected[i][2]) << i;
            EXPECT_EQ(v.v, expected[i][3]) << i;
        }
    }
    // The message boxes are not cleared in the loop, so a report from any of the three loads would
    // show here.
    EXPECT_TRUE(ShownLabels(*win_).empty());
}

TEST_F(SpriteTest, LoadSizedUsesTheGivenSizeAndKeepsOwnership) {
    gfx_->AddPicture("Big.tga", 256, 256);
    SpriteImg sprite;
    // The picture is 256 by 256 on purpose: a quad built from the picture's own size would have
    // its corners at 128.
    ASSERT_EQ(sprite.LoadSized("Big.tga", 64, 32), 0);
    EXPECT_FALSE(sprite.ownsTexture);
    EXPECT_EQ(sprite.width, 64);
    EXPECT_EQ(sprite.height, 32);
    // Corner 2 is the bottom right, so it shows both halves and both signs: 64 / 2 = 32 and -32 /
    // 2 = -16.
    EXPECT_EQ(gfx_->BufferOf(sprite.vertexBuffer)->Quad(2).x, 32.0f);
    EXPECT_EQ(gfx_->BufferOf(sprite.vertexBuffer)->Quad(2).y, -16.0f);
    EXPECT_EQ(gfx_->Count("GetImageInfoFromFile"), 0);
    // Not owned: the test gives it back itself.
    ReleaseObject(sprite.texture);
}

TEST_F(SpriteTest, DrawTruncatesThePositionTowardZero) {
    struct Case {
        float x, y;
        float drawnX, drawnY;
    };
    // The negative values tell truncation from rounding down: -10.7 must give -10, not -11, and
    // -0.5 must give 0, not -1. 10.7 giving 10 rules out rounding to the nearest.
    const Case cases[] = {{10.7f, -0.5f, 10.0f, 0.0f},
                          {-10.7f, 3.9f, -10.0f, 3.0f},
                          {0.0f, 0.0f, 0.0f, 0.0f},
                          {-319.99f, 239.99f, -319.0f, 239.0f}};
    gfx_->AddPicture("Hand.tga", 32, 32);
    SpriteImg sprite;
    ASSERT_EQ(sprite.Load("Hand.tga"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        gfx_->ClearRecords();
        sprite.SetPosition(c.x, c.y);
        ASSERT_EQ(g_pd3dDevice->BeginScene(), 0);
        EXPECT_EQ(sprite.Draw(), 0);
        ASSERT_EQ(g_pd3dDevice->EndScene(), 0);
        // The first and last entries are the test's own scene calls; the five between are Draw's.
        // The transform, texture, format and stream must be set before DrawPrimitive, which uses
        // them.
        EXPECT_EQ(gfx_->Ops(), (std::vector<std::string>{"BeginScene", "SetTransform", "SetTexture",
                                                         "SetVertexShader", "SetStreamSource",
                                                         "DrawPrimitive", "EndScene"}));
        ASSERT_EQ(gfx_->draws.size(), 1u);
        const GfxDraw& draw = gfx_->draws[0];
        EXPECT_EQ(draw.worldX(), c.drawnX);
        EXPECT_EQ(draw.worldY(), c.drawnY);
        EXPECT_EQ(draw.primitive, PT_TRIANGLEFAN);
        EXPECT_EQ(draw.startVertex, 0u);
        // A fan over four corners makes two triangles: 0, 1, 2 and 0, 2, 3. The corner order
        // checked in the loading test is what makes them cover the rectangle.
        EXPECT_EQ(draw.primitiveCount, 2u);
        EXPECT_EQ(draw.fvf, 0x142u);
        EXPECT_EQ(draw.stride, 24u);
        EXPECT_EQ(draw.texture, gfx_->TextureOf(sprite.texture));
        // The stored position keeps its fraction.
        EXPECT_EQ(sprite.x, static_cast<double>(c.x));
    }
}

TEST_F(SpriteTest, EachFailingDrawStepIsReportedAndTheNextStillRuns) {
    gfx_->AddPicture("Hand.tga", 32, 32);
    SpriteImg sprite;
    ASSERT_EQ(sprite.Load("Hand.tga"), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"SetTransform", "SetTransform(PIC)"},       {"SetTexture", "SetTexture(PIC)"},
        {"SetVertexShader", "SetVertexShader(PIC)"}, {"SetStreamSource", "SetStreamSource(PIC)"},
        {"DrawPrimitive", "DrawPrimitive(PIC)"},
    };
    ASSERT_EQ(g_pd3dDevice->BeginScene(), 0);
    for (const auto& [op, label] : cases) {
        SCOPED_TRACE(op);
        win_->messageBoxes.clear();
        gfx_->ClearRecords();
        // Armed for a single call. If the failure lasted, the next case would show two reports
        // instead of one.
        gfx_->Fail(op, ERR_INVALIDCALL, 1);
        // Draw returns 0 even when a step fails, so a caller learns of the failure from the report
        // alone.
        EXPECT_EQ(sprite.Draw(), 0);
        const std::vector<ShownReport> reports = ShownReports(*win_);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].label, label);
        EXPECT_EQ(reports[0].file, "SpriteImg");
        EXPECT_EQ(reports[0].error, win_->ErrorString(ERR_INVALIDCALL));
        // DrawPrimitive is the last step, so its call shows that the earlier failure did not end
        // Draw. In its own case the failing call is recorded too, and the count is still 1.
        EXPECT_EQ(gfx_->CallsOf("DrawPrimitive").size(), 1u);  // every step ran
    }
    ASSERT_EQ(g_pd3dDevice->EndScene(), 0);
}

TEST_F(SpriteTest, BuildQuadRefusesAZeroSizeAndReportsLockAndUnlock) {
    gfx_->AddPicture("Pic.tga", 100, 50);
    SpriteImg sprite;
    ASSERT_EQ(sprite.Load("Pic.tga"), 0);
    GfxDoubleBuffer* buffer = gfx_->BufferOf(sprite.vertexBuffer);
    // A copy, because BuildQuad writes into the buffer's own bytes and a reference would compare
    // them with themselves.
    const std::vector<uint8_t> before = buffer->bytes;

    // Each side is zero in turn, so either one alone must be enough for the refusal.
    sprite.SetSize(0, 40);
    EXPECT_EQ(sprite.BuildQuad(), -1);
    sprite.SetSize(40, 0);
    EXPECT_EQ(sprite.BuildQuad(), -1);
    EXPECT_EQ(buffer->bytes, before);  // the previous quad stays
    const std::vector<ShownReport> zero = ShownReports(*win_);
    ASSERT_EQ(zero.size(), 2u);
    EXPECT_EQ(zero[0].label, "Width or Height is ZERO!");
    // No device call failed here, so the report carries the text for code 0.
    EXPECT_EQ(zero[0].error, win_->ErrorString(0));

    struct Case {
        const char* op;
        const char* label;
    };
    for (const Case& c :
         {Case{"Lock", "Vertices->Lock(BACKGROUND)"}, Case{"Unlock", "Unlock(BACKGROUND)"}}) {
        win_->messageBoxes.clear();
        sprite.SetSize(20, 20);
        gfx_->Fail(c.op, ERR_INVALIDCALL, 1);
        // Unlike Draw, BuildQuad hands the device's error code back as well as reporting it.
        EXPECT_EQ(sprite.BuildQuad(), ERR_INVALIDCALL);
        EXPECT_EQ(ShownLabels(*win_), std::vector<std::string>{c.label});
        // A failed Unlock can leave the buffer locked; it is unlocked here so that the next
        // BuildQuad starts from an unlocked one.
        if (buffer->locked) {
            ASSERT_EQ(buffer->Unlock(), 0);
        }
    }
    // A negative size is not refused: it mirrors the quad.
    sprite.SetSize(-20, 10);
    EXPECT_EQ(sprite.BuildQuad(), 0);
    // The left corner is at minus half the width: -(-20) / 2 = 10, where a width of 20 would give
    // -10.
    EXPECT_EQ(buffer->Quad(0).x, 10.0f);
}

TEST_F(SpriteTest, FailedLoadsAreReportedAndTheSpriteStaysUsable) {
    {
        gfx_->Fail("CreateVertexBuffer", ERR_OUTOFVIDEOMEMORY, 1);
        gfx_->AddPicture("Pic.tga", 100, 50);
        SpriteImg sprite;
        EXPECT_EQ(sprite.Load("Pic.tga"), ERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(ShownLabels(*win_), std::vector<std::string>{"CreateVertexBuffer(Sprite)"});
        EXPECT_EQ(sprite.texture, nullptr);
        EXPECT_EQ(sprite.vertexBuffer, nullptr);
        // Load creates the buffer before the texture and stops at the first failure, so the
        // picture is not even asked for.
        EXPECT_EQ(gfx_->Count("CreateTextureFromFile"), 0);
    }
    {
        win_->messageBoxes.clear();
        SpriteImg sprite;
        EXPECT_LT(sprite.Load("Missing.tga"), 0);
        const std::vector<ShownReport> reports = ShownReports(*win_);
        // Just one report: BuildQuad on the zero size would have added its own, so Load ends
        // before building the quad.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].label, "D3DXCreateTextureFromFileEx(Sprite)");
        EXPECT_EQ(reports[0].file, "SpriteImg");
        EXPECT_EQ(sprite.texture, nullptr);
        EXPECT_NE(sprite.vertexBuffer, nullptr);  // the buffer stays
        EXPECT_EQ(sprite.width, 0);
        EXPECT_EQ(sprite.height, 0);
        // Still drawable: the calls go to the device with what it has.
        ASSERT_EQ(g_pd3dDevice->BeginScene(), 0);
        EXPECT_EQ(sprite.Draw(), 0);
        ASSERT_EQ(g_pd3dDevice->EndScene(), 0);
    }
}

TEST_F(SpriteTest, MovingSpriteLoadClearsMotionAndResetStateKeepsTheRadius) {
    gfx_->AddPicture("Medal.tga", 30, 30);
    Mover mover;
    // All the motion is set before Load, so the zeros after it are Load's work and not starting
    // values.
    mover.SetVelocity(0.5f, -0.25f);
    mover.ax = 1.0;
    mover.ay = 2.0;
    mover.radius = 30.0f;
    ASSERT_EQ(mover.Load("Medal.tga"), 0);  // runs the override of BuildQuad
    EXPECT_EQ(mover.vx, 0.0);
    EXPECT_EQ(mover.vy, 0.0);
    EXPECT_EQ(mover.ax, 0.0);
    EXPECT_EQ(mover.ay, 0.0);
    EXPECT_EQ(mover.radius, 0.0f);

    mover.SetVelocity(0.1f, 0.2f);
    // The float is widened to double as it is: 0.1f stored as a double is not equal to the double
    // 0.1, hence the cast.
    EXPECT_EQ(mover.vx, static_cast<double>(0.1f));
    mover.ay = 3.0;
    mover.radius = 30.0f;
    EXPECT_EQ(mover.ResetState(), 0);
    EXPECT_EQ(mover.vx, 0.0);
    EXPECT_EQ(mover.vy, 0.0);
    EXPECT_EQ(mover.ay, 0.0);
    EXPECT_EQ(mover.radius, 30.0f);
}

TEST_F(SpriteTest, OnlyTheOwnerReleasesItsTexture) {
    gfx_->AddPicture("Frame.tga", 64, 64);
    // Counts are compared with these starting values, so objects already alive do not matter.
    const int texturesBefore = gfx_->liveTextures;
    const int buffersBefore = gfx_->liveBuffers;
    {
        SpriteImg owner;
        ASSERT_EQ(owner.Load("Frame.tga"), 0);
        {
            SpriteImg borrower;
            // The size must be set before BuildQuad, which refuses zero; without a Load, nothing
            // else gives the borrower a size or a buffer.
            borrower.SetSize(64, 64);
            borrower.vertexBuffer = MakeQuadBuffer();
            ASSERT_EQ(borrower.BuildQuad(), 0);
            EXPECT_EQ(borrower.SetTexture(owner.texture), 0);
            EXPECT_FALSE(borrower.ownsTexture);
            // With the count still 1, the owner's release ends the texture, so the owner has to
            // outlive the borrower's use of it. The nested scopes keep that order.
            EXPECT_EQ(owner.texture->RefCount(), 1u);  // no reference taken
        }
        // The borrower released its own buffer only.
        EXPECT_EQ(gfx_->liveTextures, texturesBefore + 1);
        EXPECT_EQ(gfx_->liveBuffers, buffersBefore + 1);
    }
    EXPECT_EQ(gfx_->liveTextures, texturesBefore);
    EXPECT_EQ(gfx_->liveBuffers, buffersBefore);
    {
        SpriteImg never;  // never loaded: releases nothing
    }
    EXPECT_EQ(gfx_->liveTextures, texturesBefore);
}

TEST_F(SpriteTest, ReplaceTextureSwapsThePictureOverTheSameQuad) {
    gfx_->AddPicture("One.tga", 100, 50);
    gfx_->AddPicture("Two.tga", 20, 20);
    SpriteImg sprite;
    ASSERT_EQ(sprite.Load("One.tga"), 0);
    sprite.SetPosition(3.0f, 4.0f);
    const int textures = gfx_->liveTextures;
    EXPECT_EQ(sprite.ReplaceTexture("Two.tga"), 0);
    EXPECT_EQ(gfx_->liveTextures, textures);  // the old one went
    EXPECT_EQ(gfx_->TextureOf(sprite.texture)->path, "Two.tga");
    // The size stays that of One.tga: the 20 by 20 picture is stretched over the 100 by 50 quad.
    EXPECT_EQ(sprite.width, 100);
    EXPECT_EQ(sprite.x, 3.0);
    EXPECT_TRUE(sprite.ownsTexture);

    // A failure is returned, not reported; the sprite has no texture then.
    EXPECT_LT(sprite.ReplaceTexture("Missing.tga"), 0);
    EXPECT_EQ(sprite.texture, nullptr);
    // The old texture is released even though the new one fails to load, so one fewer is alive.
    EXPECT_EQ(gfx_->liveTextures, textures - 1);
    EXPECT_TRUE(ShownLabels(*win_).empty());
}

TEST_F(SpriteTest, TheBaseOperationsWithoutWork) {
    SpriteImg sprite;
    EXPECT_EQ(sprite.ResetState(), 0);
    EXPECT_FALSE(sprite.ownsTexture);
    EXPECT_EQ(sprite.LoadExtra(7, 9), 0);
    EXPECT_TRUE(sprite.ownsTexture);
    // Cleared again, so that the true checked below comes from LoadPictures and not from
    // LoadExtra.
    sprite.ownsTexture = false;
    EXPECT_EQ(sprite.LoadPictures(), 0);
    EXPECT_TRUE(sprite.ownsTexture);
    EXPECT_EQ(gfx_->calls.size(), 0u);  // no device call
}

}  // namespace
