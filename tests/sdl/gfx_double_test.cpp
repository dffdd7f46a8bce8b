// The graphics test double: what it records, the device state it keeps, and
// its failure injection.
#include <gtest/gtest.h>

#include <cstring>

#include "GfxDouble.h"
#include "gfx_fixtures.h"

namespace {
using namespace gfxtest;

// Runs each test against a newly installed double, with a system and a device created through the
// same calls a program makes. Tests drive the device, directly or through Quad, Draw and Texture,
// and then read what the double recorded through gfx: the calls in order, the successful draws
// with the state they saw, and the counts of live objects. The tests release the buffers, textures
// and fonts they create; TearDown releases only the device and the system, and uninstalls the
// double last.
class GfxDoubleTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx = &InstallGfxDouble();
        system = CreateGfxSystem(GFX_SDK_VERSION);
        ASSERT_NE(system, nullptr);
        PresentParams params;
        ASSERT_EQ(system->CreateDevice(ADAPTER_DEFAULT, DEVTYPE_HAL, nullptr, 0, &params, &device),
                  S_OK_STATUS);
    }
    void TearDown() override {
        device->Release();
        system->Release();
        UninstallGfxDouble();
    }
    // The 96 bytes hold four vertices of 24 bytes. Only vertex 0 is filled, which is enough
    // because the tests read back no other. The caller releases the buffer.
    GfxVertexBuffer* Quad() {
        GfxVertexBuffer* vb = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(96, USAGE_WRITEONLY, FVF_QUAD, POOL_MANAGED, &vb),
                  S_OK_STATUS);
        uint8_t* bytes = nullptr;
        EXPECT_EQ(vb->Lock(0, 96, &bytes, 0), S_OK_STATUS);
        QuadVertex v{-32, 32, 1, 0xFFFFFFFF, 0, 0};
        std::memcpy(bytes, &v, sizeof(v));
        vb->Unlock();
        return vb;
    }
    // The order of these five calls is itself checked by the first test, so reordering them breaks
    // it. Statuses are dropped here; a test that expects a failure calls the device directly.
    void Draw(GfxTexture* t, GfxVertexBuffer* vb, float x, float y) {
        Matrix4 m;
        MatrixTranslation(&m, x, y, 0);
        device->SetTransform(TS_WORLD, &m);
        device->SetTexture(0, t);
        device->SetVertexShader(FVF_QUAD);
        device->SetStreamSource(0, vb, 24);
        device->DrawPrimitive(PT_TRIANGLEFAN, 0, 2);
    }
    // A failed load gives null, because t starts null and the status is not returned; tests find
    // the status in the recorded call. The sizes of 0 leave the texture with the picture's own
    // size.
    GfxTexture* Texture(const char* path, uint32_t key = 0xFFFF00FF) {
        GfxTexture* t = nullptr;
        CreateTextureFromFileEx(device, path, 0, 0, 0, 0, FMT_A8R8G8B8, POOL_MANAGED,
                                FILTER_DEFAULT, FILTER_DEFAULT, key, nullptr, nullptr, &t);
        return t;
    }

    GfxDouble* gfx = nullptr;
    GfxSystem* system = nullptr;
    GfxDevice* device = nullptr;
};

TEST_F(GfxDoubleTest, RecordsDrawsWithTheirTextureTranslationStatesAndVertices) {
    TempDir dir;
    std::string file =
        dir.Write("Red.dds", Dds(32, 16, Texels(32 * 16, 0xFF000000), DdsLayout::Argb32));
    // One texture comes from a real file, this one from a registered name with no file behind it.
    // It is registered with '\' and loaded with '/', so the lookup must treat the two alike, while
    // the record keeps the path as the caller wrote it.
    gfx->AddPicture("\\Blue.tga", 64, 48);
    GfxTexture* red = Texture(file.c_str());
    GfxTexture* blue = Texture("/Blue.tga");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(gfx->TextureOf(red)->width, 32u);
    EXPECT_EQ(gfx->TextureOf(blue)->height, 48u);
    EXPECT_EQ(gfx->TextureOf(red)->path, file);
    EXPECT_EQ(gfx->TextureOf(red)->colourKey, 0xFFFF00FFu);
    GfxVertexBuffer* vb = Quad();
    // Set once before the scene, so both draws must carry it: each record holds the whole state in
    // force, not just what changed since the previous draw.
    device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    device->BeginScene();
    Draw(red, vb, 10, -20);
    Draw(blue, vb, -5.5f, 7);
    device->EndScene();

    ASSERT_EQ(gfx->draws.size(), 2u);
    EXPECT_EQ(gfx->draws[0].texture, gfx->TextureOf(red));
    EXPECT_EQ(gfx->draws[0].worldX(), 10.0f);
    EXPECT_EQ(gfx->draws[0].worldY(), -20.0f);
    EXPECT_EQ(gfx->draws[1].texture->path, "/Blue.tga");
    EXPECT_EQ(gfx->draws[1].worldX(), -5.5f);
    EXPECT_EQ(gfx->draws[1].State(RS_ALPHABLENDENABLE), 1u);
    // Nothing in the test sets this state or the stage state below, so these are the values a new
    // device starts with.
    EXPECT_EQ(gfx->draws[1].State(RS_TEXTUREFACTOR), 0xFFFFFFFFu);
    EXPECT_EQ(gfx->draws[1].stageStates[TSS_ALPHAOP], TOP_SELECTARG1);
    // A fan of n triangles uses n + 2 vertices: 2 triangles, 4 vertices.
    EXPECT_EQ(gfx->draws[0].VertexCount(), 4u);
    EXPECT_EQ(gfx->draws[0].Quad(0).x, -32.0f);
    EXPECT_EQ(gfx->BufferOf(vb)->Quad(0).colour, 0xFFFFFFFFu);
    EXPECT_EQ(gfx->Count("DrawPrimitive"), 2);
    const std::vector<std::string> order = {"SetTransform", "SetTexture", "SetVertexShader",
                                            "SetStreamSource", "DrawPrimitive"};
    std::vector<std::string> ops = gfx->Ops();
    // The + 1 steps past BeginScene itself, so the five names compared are those of the first
    // Draw.
    auto first = std::find(ops.begin(), ops.end(), "BeginScene") + 1;
    EXPECT_EQ(std::vector<std::string>(first, first + 5), order);
    // Index 1 is the call made for the second draw. A recorded call holds the texture handle the
    // caller passed, whereas a recorded draw points to the double's own record, hence TextureOf
    // above.
    EXPECT_EQ(gfx->CallsOf("SetTexture")[1]->texture, blue);

    vb->Release();
    red->Release();
    blue->Release();
    EXPECT_EQ(gfx->liveTextures, 0);
    EXPECT_EQ(gfx->liveBuffers, 0);
    // The buffer and the two textures; the device and the system are released only in TearDown,
    // after this count.
    EXPECT_EQ(gfx->Count("Release"), 3);
}

TEST_F(GfxDoubleTest, FailsTheChosenCallsWithTheChosenCode) {
    GfxVertexBuffer* vb = Quad();
    gfx->AddPicture("a.tga", 8, 8);
    gfx->AddPicture("dir\\b.tga", 8, 8);
    gfx->Fail("SetTexture", ERR_INVALIDCALL, 1);        // the next call only
    gfx->FailNth("DrawPrimitive", 2, ERR_OUTOFMEMORY);  // the second call of the run
    gfx->FailFile("dir/b.tga", ERR_FILENOTFOUND);       // '\' and '/' compare equal
    GfxTexture* a = Texture("a.tga");
    // The condition sees each call's arguments: below, a translation of 3 is refused and one of 4
    // goes through.
    gfx->FailWhen("SetTransform", ERR_FAIL,
                  [](const GfxCall& c) { return c.translationX() == 3.0f; });
    EXPECT_EQ(Texture("dir\\b.tga"), nullptr);
    EXPECT_EQ(gfx->CallsOf("CreateTextureFromFile").back()->result, ERR_FILENOTFOUND);

    device->BeginScene();
    EXPECT_EQ(device->SetTexture(0, a), ERR_INVALIDCALL);
    EXPECT_EQ(device->SetTexture(0, a), S_OK_STATUS);
    Matrix4 m;
    MatrixTranslation(&m, 3, 0, 0);
    EXPECT_EQ(device->SetTransform(TS_WORLD, &m), ERR_FAIL);
    MatrixTranslation(&m, 4, 0, 0);
    EXPECT_EQ(device->SetTransform(TS_WORLD, &m), S_OK_STATUS);
    device->SetVertexShader(FVF_QUAD);
    device->SetStreamSource(0, vb, 24);
    EXPECT_EQ(device->DrawPrimitive(PT_TRIANGLEFAN, 0, 2), S_OK_STATUS);
    EXPECT_EQ(device->DrawPrimitive(PT_TRIANGLEFAN, 0, 2), ERR_OUTOFMEMORY);
    EXPECT_EQ(device->DrawPrimitive(PT_TRIANGLEFAN, 0, 2), S_OK_STATUS);
    device->EndScene();
    // Three draws were tried and the second was refused, which leaves two.
    EXPECT_EQ(gfx->draws.size(), 2u);         // a failed draw leaves no record
    EXPECT_EQ(gfx->draws[0].worldX(), 4.0f);  // nor does a failed transform change state

    // Every call, and a font whose DrawText returns 0.
    FontDesc desc;
    desc.height = -16;
    std::strcpy(desc.faceName, "Courier New");
    GfxFont* font = nullptr;
    ASSERT_EQ(CreateFontIndirect(device, &desc, &font), S_OK_STATUS);
    Rect r{100, 0, 280, 30};
    EXPECT_GT(font->DrawText("Score: 5", -1, &r, 0, 0xFFFF0000), 0);
    gfx->Fail("DrawText", ERR_FAIL);
    // DrawText reports failure by a height of 0 rather than by a status, and the refused text must
    // not join the recorded ones.
    EXPECT_EQ(font->DrawText("Score: 6", -1, &r, 0, 0xFFFF0000), 0);
    ASSERT_EQ(gfx->texts.size(), 1u);
    EXPECT_EQ(gfx->texts[0].text, "Score: 5");
    EXPECT_EQ(gfx->texts[0].rect.right, 280);
    EXPECT_EQ(gfx->texts[0].colour, 0xFFFF0000u);
    gfx->Fail("CreateFont", ERR_NOTAVAILABLE);
    GfxFont* none = nullptr;
    EXPECT_EQ(CreateFontIndirect(device, &desc, &none), ERR_NOTAVAILABLE);
    EXPECT_EQ(none, nullptr);
    gfx->Fail("CreateGfxSystem", ERR_FAIL);
    EXPECT_EQ(CreateGfxSystem(GFX_SDK_VERSION), nullptr);
    // Drops what is still set, such as the condition on SetTransform, before the last failure is
    // chosen.
    gfx->ClearFailures();
    gfx->Fail("Lock", ERR_INVALIDCALL);
    // Starts as a non-null pointer, so that the check below proves the failed Lock cleared it.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&r);
    EXPECT_EQ(vb->Lock(0, 96, &bytes, 0), ERR_INVALIDCALL);
    EXPECT_EQ(bytes, nullptr);
    font->Release();
    vb->Release();
    a->Release();
}

// Each picture is read twice, by GetImageInfoFromFile and by texture creation, and both must agree
// on the size or on the error. No picture is square, so a swapped width and height would show.
TEST_F(GfxDoubleTest, PictureSizesComeFromTheRealFiles) {
    TempDir dir;
    auto texel = [](int x, int y) { return Argb(255, x, y, 0); };
    struct Case {
        const char* name;
        Bytes file;
        uint32_t width, height;
        Status result;
    };
    Bytes junk(64, 0x5A);
    const Case cases[] = {
        {"a.tga", Tga(12, 5, Make(12, 5, texel), 32, true), 12, 5, S_OK_STATUS},
        {"b.bmp", Bmp24(7, 3, Make(7, 3, texel)), 7, 3, S_OK_STATUS},
        {"c.dds", Dxt(8, 16, Make(8, 16, texel), 1), 8, 16, S_OK_STATUS},
        {"junk.tga", junk, 0, 0, ERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write(c.name, c.file);
        // The file was written under a '/' path; asking for it with '\' shows that both readers
        // convert separators before opening it.
        for (char& ch : path) {
            if (ch == '/') {
                ch = '\\';  // the game's separator
            }
        }
        ImageInfo info;
        ASSERT_EQ(GetImageInfoFromFile(path.c_str(), &info), c.result);
        GfxTexture* texture = Texture(path.c_str());
        // For a broken file the texture stays null and the recorded call carries the same code as
        // the size query; there is no size to compare.
        if (c.result != S_OK_STATUS) {
            EXPECT_EQ(texture, nullptr);
            EXPECT_EQ(gfx->CallsOf("CreateTextureFromFile").back()->result, c.result);
            continue;
        }
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        ASSERT_NE(texture, nullptr);
        SurfaceDesc desc;
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK_STATUS);
        EXPECT_EQ(desc.width, c.width);
        EXPECT_EQ(desc.height, c.height);
        texture->Release();
    }
}

// First come calls that break the device's rules, each with the rest of the set-up in order so
// that only one cause is left. Then the double is replaced while its objects are still held.
TEST_F(GfxDoubleTest, RefusesWhatTheDeviceRefusesAndObjectsOutliveTheDouble) {
    GfxVertexBuffer* vb = Quad();
    device->SetVertexShader(FVF_QUAD);
    device->SetStreamSource(0, vb, 24);
    EXPECT_EQ(device->DrawPrimitive(PT_TRIANGLEFAN, 0, 2), ERR_INVALIDCALL);  // no scene
    device->BeginScene();
    EXPECT_EQ(device->BeginScene(), ERR_INVALIDCALL);
    // Starting at vertex 1, two triangles need vertices 1 to 4, but the buffer ends at vertex 3.
    EXPECT_EQ(device->DrawPrimitive(PT_TRIANGLEFAN, 1, 2), ERR_INVALIDCALL);
    device->EndScene();
    EXPECT_EQ(Texture("no such file.bmp"), nullptr);
    EXPECT_EQ(gfx->CallsOf("CreateTextureFromFile").back()->result, ERR_FILENOTFOUND);

    // A fresh double: the old objects stay usable and record nothing.
    GfxDouble& fresh = InstallGfxDouble();
    uint8_t* bytes = nullptr;
    // An offset and a size of 0 ask for the whole buffer.
    EXPECT_EQ(vb->Lock(0, 0, &bytes, 0), S_OK_STATUS);
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(vb->Unlock(), S_OK_STATUS);
    EXPECT_TRUE(fresh.calls.empty());
    vb->Release();
    // The double this pointed to has been replaced. The device and the system still date from the
    // old one, and TearDown releases them with the new one installed.
    gfx = &fresh;
}

}  // namespace
