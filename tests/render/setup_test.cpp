// The device creation, the fixed render states, the splash and logo, and the
// bitmap font with its texture, width table and buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/Medals.h"
#include "render/Scene.h"
#include "render_fixture.h"

namespace {

// Adds nothing to RenderTest but a suite name. The first test reads a live device without calling
// InitD3D, so the base fixture has one ready before a body starts, and the tests that need a fresh
// start release the globals themselves.
class InitD3DTest : public RenderTest {};

TEST_F(InitD3DTest, CreatesTheSystemAndOneDevice) {
    EXPECT_NE(g_pD3D, nullptr);
    EXPECT_NE(g_pd3dDevice, nullptr);
    EXPECT_EQ(gfx_->liveDevices, 1);
    EXPECT_FALSE(g_quit);
}

TEST_F(InitD3DTest, FailuresAreReportedAndEndTheStart) {
    struct Case {
        const char* op;
        const char* label;
    };
    // The first name picks the call the double fails, the second is the text the user's report
    // must carry. They differ for the device, whose report names the object as well.
    const Case cases[] = {{"GetAdapterDisplayMode", "GetAdapterDisplayMode"},
                          {"CreateDevice", "g_pD3D->CreateDevice"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Drops the device left by the fixture, so the null check at the end of the case shows
        // that the failed start left none behind.
        ReleaseSceneGlobals();
        win_->messageBoxes.clear();
        gfx_->Fail(c.op, ERR_NOTAVAILABLE, 1);
        EXPECT_EQ(InitD3D(kWindow()), ERR_FAIL);
        const std::vector<ShownReport> reports = ShownReports(*win_);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].label, c.label);
        EXPECT_EQ(reports[0].error, win_->ErrorString(ERR_NOTAVAILABLE));
        EXPECT_EQ(g_pd3dDevice, nullptr);
    }
}

TEST_F(InitD3DTest, AMissingGraphicsPlatformShowsItsOwnMessageAndQuits) {
    ReleaseSceneGlobals();
    // Comes after the release, so that the scene's objects are given up while the double that made
    // them is still installed.
    UninstallGfxDouble();
    EXPECT_EQ(InitD3D(kWindow()), ERR_FAIL);
    EXPECT_TRUE(g_quit);
    ASSERT_EQ(win_->messageBoxes.size(), 1u);
    const MessageBoxRecord& box = win_->messageBoxes[0];
    EXPECT_EQ(box.owner, kWindow());
    EXPECT_EQ(box.title, "Tumbaroo encountered an error!");
    EXPECT_EQ(box.style & MB_ICONSTOP, MB_ICONSTOP);
    const std::string lines[] = {"I'm sorry, but you are running a very old version of DirectX,\n",
                                 "one that this game does not support.  Please go to\n",
                                 " and download the latest version."};
    // Each search starts where the last match ended, so the pieces must appear in this order, but
    // other text may stand between them, as it does between the second and the third.
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = box.text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + line.size();
    }
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // test for the prefix.
    EXPECT_EQ(box.text.rfind("I'm sorry", 0), 0u);
    // The first two pieces already hold one line break each, so the text between the pieces may
    // not add another.
    EXPECT_EQ(std::count(box.text.begin(), box.text.end(), '\n'), 2);
    // Puts a double back and points gfx_ at it, since the one it named was uninstalled above.
    gfx_ = &InstallGfxDouble();
}

// Everything SetupRenderStates reads, in a temporary working directory.
class SetupTest : public RenderTest {
protected:
    // The base runs first because the lines below already use win_ and gfx_. The pictures are
    // registered with the double by name and size; no picture file is written to the directory.
    void SetUp() override {
        RenderTest::SetUp();
        old_ = std::filesystem::current_path();
        // The test's name is part of the path, so tests running side by side in separate processes
        // do not share a directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("tumbaroo_render_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        // The window double keeps a current directory of its own, so it is set along with the
        // process's. The first serves GetCurrentDirectory, the second the bare file names opened
        // with fopen.
        win_->currentDirectory = dir_.string();
        gfx_->AddPicture("SplahScreen.tga", 640, 480);
        gfx_->AddPicture("LogoScreen2.bmp", 640, 480);
        gfx_->AddPicture("font_courier_new.tga", 512, 256);
    }
    void TearDown() override {
        // Leaves the directory before deleting it, as some systems refuse to remove the current
        // one. The error_code form below keeps a failed removal from throwing.
        std::filesystem::current_path(old_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        RenderTest::TearDown();
    }
    // Writes count bytes, byte i holding i % 19, so the value at 18 is 18 and at 19 it is 0 again.
    // A failed open ends only this helper, not the test that called it.
    void WriteWidths(size_t count) {
        std::FILE* f = std::fopen("font_courier_new.dat", "wb");
        ASSERT_NE(f, nullptr);
        for (size_t i = 0; i < count; ++i)
            std::fputc(static_cast<int>(i % 19), f);
        std::fclose(f);
    }

    std::filesystem::path old_, dir_;
};

TEST_F(SetupTest, SetsTheProjectionTheStatesAndTheStartDirectory) {
    WriteWidths(256);
    SetupRenderStates(640.0f, 480.0f);
    EXPECT_TRUE(ShownLabels(*win_).empty());
    EXPECT_EQ(std::string(g_startDir), dir_.string());

    Matrix4 ortho, identity;
    MatrixOrthoLH(&ortho, 640.0f, 480.0f, 0.0f, 1.0f);
    MatrixIdentity(&identity);
    // Compares exactly, without a tolerance: the expected matrices come from the same functions
    // and arguments, so the bits should agree.
    const auto same = [](const Matrix4& a, const Matrix4& b) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (a.m[r][c] != b.m[r][c])
                    return false;
        return true;
    };
    const GfxDouble::DeviceState& s = gfx_->state;
    EXPECT_TRUE(same(s.projection, ortho));
    EXPECT_TRUE(same(s.world, identity));
    EXPECT_TRUE(same(s.view, identity));
    EXPECT_EQ(s.renderStates.at(RS_ALPHABLENDENABLE), 1u);
    // Together with the next line this is ordinary transparency: a pixel with alpha 0.25 gives a
    // quarter of its colour and keeps three quarters of what lies behind.
    EXPECT_EQ(s.renderStates.at(RS_SRCBLEND), BLEND_SRCALPHA);
    EXPECT_EQ(s.renderStates.at(RS_DESTBLEND), BLEND_INVSRCALPHA);
    EXPECT_EQ(s.renderStates.at(RS_LIGHTING), 0u);
    EXPECT_EQ(s.stageStates[0][TSS_ALPHAOP], TOP_MODULATE);
    // The colour operation keeps the device's default.
    EXPECT_EQ(s.stageStates[0][TSS_COLOROP], TOP_MODULATE);
    // One call in all, the alpha operation's, so the setup cannot have written the colour value
    // read above.
    EXPECT_EQ(gfx_->CallsOf("SetTextureStageState").size(), 1u);

    // The splash and the logo by their bare names.
    EXPECT_EQ(gfx_->TextureOf(g_splashScreen.texture)->path, "SplahScreen.tga");
    EXPECT_EQ(gfx_->TextureOf(g_logoScreen.texture)->path, "LogoScreen2.bmp");
    EXPECT_EQ(g_splashScreen.width, 640);
}

// The picture loads differ only in size, mip chain and colour key; every quad
// is written through one lock of its whole 96 bytes without flags.
TEST_F(SetupTest, PicturesAreCreatedWithTheirOwnSizesMipsAndKeys) {
    // Registered with a slash although the load is expected with a backslash below, so the double
    // has to treat both as the same path.
    gfx_->AddPicture(dir_.string() + "/CircusBack2.bmp", 640, 480);
    SetupRenderStates(640.0f, 480.0f);
    LoadBackground();
    struct Case {
        std::string path;
        uint32_t size, mipLevels, colourKey;
    };
    // Listed in the order of loading, because call i is compared with case i: three pictures from
    // SetupRenderStates, then the background.
    const Case cases[] = {
        {"SplahScreen.tga", 0, 0, 0xFFFF00FF},
        {"LogoScreen2.bmp", 0, 0, 0xFFFF00FF},
        {"font_courier_new.tga", SIZE_DEFAULT, 1, 0},
        {dir_.string() + "\\CircusBack2.bmp", 0, 0, 0xFFFF00FF},
    };
    const std::vector<const GfxCall*> calls = gfx_->CallsOf("CreateTextureFromFile");
    ASSERT_EQ(calls.size(), std::size(cases));
    for (size_t i = 0; i < calls.size(); ++i) {
        const GfxCall& call = *calls[i];
        const Case& c = cases[i];
        SCOPED_TRACE(c.path);
        EXPECT_EQ(call.path, c.path);
        EXPECT_EQ(call.width, c.size);
        EXPECT_EQ(call.height, c.size);
        EXPECT_EQ(call.mipLevels, c.mipLevels);
        EXPECT_EQ(call.usage, 0u);
        EXPECT_EQ(call.format, FMT_A8R8G8B8);
        EXPECT_EQ(call.pool, POOL_MANAGED);
        EXPECT_EQ(call.filter, FILTER_DEFAULT);
        EXPECT_EQ(call.mipFilter, FILTER_DEFAULT);
        EXPECT_EQ(call.colourKey, c.colourKey);
    }
    const std::vector<const GfxCall*> locks = gfx_->CallsOf("Lock");
    // Four textures but three locks: the font's vertex buffer is not filled during setup.
    ASSERT_EQ(locks.size(), 3u);  // splash, logo, background
    for (const GfxCall* lock : locks) {
        EXPECT_EQ(lock->offset, 0u);
        EXPECT_EQ(lock->size, 96u);
        EXPECT_EQ(lock->flags, 0u);
    }
    EXPECT_TRUE(ShownLabels(*win_).empty());
}

TEST_F(SetupTest, EachFailingStateCallIsReportedWithItsLabel) {
    struct Case {
        const char* op;
        int nth;
        const char* label;
    };
    // The number counts calls of the same operation within the setup, so the table also fixes
    // their order: projection, world, view, then the four render states.
    const Case cases[] = {
        {"SetTransform", 1, "SetTransform(D3DTS_PROJECTION)"},
        {"SetTransform", 2, "SetTransform(D3DTS_WORLD)"},
        {"SetTransform", 3, "SetTransform(D3DTS_VIEW)"},
        {"SetRenderState", 1, "SetRenderState(D3DRS_ALPHABLENDENABLE)"},
        {"SetRenderState", 2, "SetRenderState(D3DRS_SRCBLEND)"},
        {"SetRenderState", 3, "SetRenderState(D3DRS_DESTBLEND)"},
        {"SetRenderState", 4, "SetRenderState(D3DRS_LIGHTING)"},
        {"SetTextureStageState", 1, "SetTextureStageState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ReleaseSceneGlobals();
        // A new double for each case starts without the pictures SetUp registered, so the splash
        // and logo are added again. The font's is left out, which adds no report because a failed
        // font load is silent.
        gfx_ = &InstallGfxDouble();
        gfx_->AddPicture("SplahScreen.tga", 640, 480);
        gfx_->AddPicture("LogoScreen2.bmp", 640, 480);
        ASSERT_EQ(InitD3D(kWindow()), 0);
        win_->messageBoxes.clear();
        // Armed only after InitD3D has succeeded, so the failure falls on a call of the setup.
        gfx_->FailNth(c.op, c.nth, ERR_INVALIDCALL);
        SetupRenderStates(640.0f, 480.0f);
        EXPECT_EQ(ShownLabels(*win_), std::vector<std::string>{c.label});
        // The later steps still ran.
        EXPECT_NE(g_logoScreen.texture, nullptr);
    }

    ReleaseSceneGlobals();
    gfx_ = &InstallGfxDouble();
    ASSERT_EQ(InitD3D(kWindow()), 0);
    win_->messageBoxes.clear();
    win_->Fail("GetCurrentDirectory", SYSERR_ACCESS_DENIED, 1);
    SetupRenderStates(640.0f, 480.0f);
    const std::vector<ShownReport> reports = ShownReports(*win_);
    // No pictures are registered for this part, so later steps may report as well. Only the first
    // report is checked, which also shows that the directory is read before anything else that
    // fails.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].label, "GetCurrentDirectory");
    EXPECT_STREQ(g_startDir, "");
}

TEST_F(SetupTest, BitmapFontTakesWhatItCanAndReportsNothing) {
    struct Case {
        const char* what;
        int widthBytes;  // -1: no width file
        const char* failOp;
        bool texture, bufferReady, widthsLoaded;
    };
    // A width file counts as loaded from 256 bytes up, and a longer one is accepted. Without a
    // texture the widths stay unloaded even though the file is complete, while a failed buffer
    // leaves both texture and widths in place.
    const Case cases[] = {
        {"complete", 256, nullptr, true, true, true},
        {"longer width file", 300, nullptr, true, true, true},
        {"short width file", 100, nullptr, true, true, false},
        {"empty width file", 0, nullptr, true, true, false},
        {"no width file", -1, nullptr, true, true, false},
        {"no texture", 256, "CreateTextureFromFile", false, false, false},
        {"no buffer", 256, "CreateVertexBuffer", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReleaseSceneGlobals();
        ASSERT_EQ(InitD3D(kWindow()), 0);
        // The double is kept from case to case, so the failure set for the last one must go before
        // the setup runs again.
        gfx_->ClearFailures();
        gfx_->ClearRecords();
        win_->messageBoxes.clear();
        // Without this, the case with no width file would find the one written by the case before
        // it.
        std::filesystem::remove("font_courier_new.dat");
        if (c.widthBytes >= 0)
            WriteWidths(static_cast<size_t>(c.widthBytes));
        if (c.failOp != nullptr) {
            // The splash and logo go through the same two operations, so the condition picks out
            // the font's own calls, by path for the texture and by length for the buffer.
            gfx_->FailWhen(c.failOp, ERR_OUTOFVIDEOMEMORY, [](const GfxCall& call) {
                return call.path == "font_courier_new.tga" || call.length == 11544;
            });
        }
        SetupRenderStates(640.0f, 480.0f);
        EXPECT_TRUE(ShownLabels(*win_).empty());

        ASSERT_NE(g_pBitmapFont, nullptr);
        const BitmapFont& font = *g_pBitmapFont;
        EXPECT_EQ(font.device, g_pd3dDevice);
        EXPECT_EQ(font.texture != nullptr, c.texture);
        EXPECT_EQ(font.bufferReady, c.bufferReady);
        EXPECT_EQ(font.vertexBuffer != nullptr, c.bufferReady);
        EXPECT_EQ(font.widthsLoaded, c.widthsLoaded);
        if (c.texture) {
            EXPECT_EQ(font.texWidth, 512);
            EXPECT_EQ(font.texHeight, 256);
            // 512 / 32 gives 16 columns and 256 / 16 gives 16 rows, 256 cells in all, one for each
            // byte of the width table.
            EXPECT_EQ(font.cellWidth, 32.0f);
            EXPECT_EQ(font.cellHeight, 16.0f);
            const GfxDoubleTexture* texture = gfx_->TextureOf(font.texture);
            EXPECT_EQ(texture->colourKey, 0u);  // no transparent colour
            EXPECT_EQ(texture->mipLevels, 1u);
        }
        if (c.widthsLoaded) {
            EXPECT_EQ(font.charWidths[0], 0);
            EXPECT_EQ(font.charWidths[65], 65 % 19);
            EXPECT_EQ(font.charWidths[255], 255 % 19);
        }
        if (c.bufferReady) {
            const GfxDoubleBuffer* buffer = gfx_->BufferOf(font.vertexBuffer);
            EXPECT_EQ(buffer->bytes.size(), 11544u);
            EXPECT_EQ(buffer->usage, USAGE_DYNAMIC | USAGE_WRITEONLY);
            EXPECT_EQ(buffer->fvf, 0x104u);
            // Direct3D 9 does not allow a dynamic buffer in the managed pool, so this goes with
            // the usage checked above.
            EXPECT_EQ(buffer->pool, POOL_DEFAULT);
        }
    }
}

}  // namespace

namespace {

// The medals write their points with the bitmap font; what that leaves set
// must still draw the next quads with their texture's colour unchanged.
TEST_F(SetupTest, MedalTextDrawsWithTheFontAndLeavesQuadsUntinted) {
    WriteWidths(256);
    SetupRenderStates(640.0f, 480.0f);
    ASSERT_NE(g_pBitmapFont, nullptr);
    ASSERT_TRUE(g_pBitmapFont->bufferReady);

    gfx_->AddPicture("500.tga", 30, 30);
    MedalObj medal;
    ASSERT_EQ(medal.LoadWithPoints("500.tga", 500), 0);
    medal.order = 1;
    medal.medalState = MEDAL_RISING;
    // Forgets the calls made while loading, so the draws counted below come from this scene alone.
    gfx_->ClearRecords();
    ASSERT_EQ(g_pd3dDevice->BeginScene(), 0);
    // The medal must draw before the splash, since the test is about what the text leaves set for
    // the quad after it.
    medal.Draw();
    g_splashScreen.Draw();
    ASSERT_EQ(g_pd3dDevice->EndScene(), 0);

    // The medal contributes one draw, its text, and the splash the other.
    ASSERT_EQ(gfx_->draws.size(), 2u);
    const GfxDraw& text = gfx_->draws[0];
    EXPECT_EQ(text.texture, gfx_->TextureOf(g_pBitmapFont->texture));
    EXPECT_EQ(text.fvf, 0x104u);
    EXPECT_EQ(text.primitive, PT_TRIANGLELIST);
    EXPECT_EQ(text.primitiveCount, 6u);  // "500": two triangles a character
    EXPECT_EQ(text.State(RS_TEXTUREFACTOR), 0xFFFF0000u);
    const GfxDraw& quad = gfx_->draws[1];
    EXPECT_EQ(quad.fvf, 0x142u);
    // Multiplying by opaque white changes nothing, whereas the red left from the text would take
    // the green and blue out of anything multiplied by it.
    EXPECT_EQ(quad.State(RS_TEXTUREFACTOR), 0xFFFFFFFFu);
    EXPECT_EQ(quad.State(RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(quad.stageStates[TSS_COLOROP], TOP_MODULATE);
    EXPECT_EQ(quad.stageStates[TSS_ALPHAOP], TOP_MODULATE);
    EXPECT_TRUE(ShownLabels(*win_).empty());
}

}  // namespace
