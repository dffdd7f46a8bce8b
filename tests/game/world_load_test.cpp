// Loading and drawing of the world objects on the graphics double: textures,
// quads, colour keys, and the labels of every failure.
#include <cstring>

#include "GfxDouble.h"
#include "render/Scene.h"
#include "world_fixture.h"

namespace {

// Runs the real loaders and Draw methods of rows, seesaw, trampolines, clowns and medals against a
// graphics double, then checks what reached it. SetUp resets the world, creates a device in
// g_pd3dDevice and registers the pictures; a test scripts its failures, calls a loader or Draw,
// and reads back the recorded calls, the buffers and the labels of the message boxes. Failures
// have to be scripted before the call they are meant for. The loaded objects sit in globals that
// outlive a test, so TearDown releases them and clears the pointers for the next one.
class LoadTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gfx_ = &InstallGfxDouble();
        system_ = CreateGfxSystem(GFX_SDK_VERSION);
        ASSERT_NE(system_, nullptr);
        PresentParams params;
        params.windowed = true;
        ASSERT_EQ(system_->CreateDevice(ADAPTER_DEFAULT, DEVTYPE_HAL, nullptr,
                                        CREATE_SOFTWARE_VERTEXPROCESSING, &params, &g_pd3dDevice),
                  0);
        // The tests call Draw directly with no scene begun around it, so the double must not
        // insist on one.
        gfx_->requireScene = false;
        std::strcpy(g_startDir, "data");
        for (const char* colour : {"Red", "Blue", "Yellow"}) {
            for (int k = 1; k <= 3; ++k) {
                // The spelling "Baloon" is the one the loaders ask for; with another spelling here
                // the row pictures would count as missing. The names are registered with forward
                // slashes although the loaders ask with a backslash, as in data\RedBaloon1.dds.
                gfx_->AddPicture(
                    std::string("data/") + colour + "Baloon" + std::to_string(k) + ".dds", 64, 64);
            }
        }
        for (const char* name : {"SeaSaw1", "SeaSaw2", "SeaSaw3", "Trampoline1", "Trampoline2",
                                 "TrampolineR1", "TrampolineR2"}) {
            gfx_->AddPicture(std::string("data/") + name + ".dds", 256, 128);
        }
        // Drops whatever the set-up recorded, so that counts such as the six texture loads of a
        // row cover the test's own calls alone.
        gfx_->ClearRecords();
    }

    void TearDown() override {
        // The world keeps its buffers and textures for the whole run; here they
        // go with each test.
        auto release = [](auto*& object) {
            // A null pointer is skipped, which covers buffers and textures whose creation was made
            // to fail. Setting the pointer to null afterwards lets TearDown run more than once in
            // a test.
            if (object) {
                object->Release();
                object = nullptr;
            }
        };
        for (AnimObj* row : {g_redRow, g_blueRow, g_yellowRow}) {
            GfxTexture* shared[6];
            // The ten balloons of a row hold the same six texture handles. They are copied from
            // balloon 0 before the loop clears the arrays, then released once each; releasing them
            // per balloon would drop every handle ten times.
            std::memcpy(shared, row[0].textures, sizeof(shared));
            for (int i = 0; i < kBalloonsPerRow; ++i) {
                release(row[i].vertexBuffer);
                std::memset(row[i].textures, 0, sizeof(row[i].textures));
            }
            for (GfxTexture*& t : shared) {
                release(t);
            }
        }
        for (AnimObj& t : g_trampolines) {
            release(t.vertexBuffer);
        }
        for (GfxTexture** t : {&g_trampTexL[0], &g_trampTexL[1], &g_trampTexR[0], &g_trampTexR[1],
                               &g_seesawTex[0], &g_seesawTex[1], &g_seesawTex[2]}) {
            release(*t);
        }
        release(g_seesawVB);
        // Only this clown is loaded by the tests here, so only its buffer needs releasing.
        release(g_pClownA->vertexBuffer);
        // The device goes after the buffers and textures made on it, and the system that created
        // the device goes last.
        release(g_pd3dDevice);
        release(system_);
        std::memset(g_startDir, 0, sizeof(g_startDir));
    }

    GfxDouble* gfx_ = nullptr;
    GfxSystem* system_ = nullptr;
};

TEST_F(LoadTest, RowLoadsSixSlotsFromThreePicturesAndTenQuads) {
    LoadRedRow();
    EXPECT_TRUE(win_->messageBoxes.empty());
    const auto loads = gfx_->CallsOf("CreateTextureFromFile");
    ASSERT_EQ(loads.size(), 6u);
    const char* expected[6] = {"data\\RedBaloon1.dds", "data\\RedBaloon1.dds",
                               "data\\RedBaloon1.dds", "data\\RedBaloon1.dds",
                               "data\\RedBaloon2.dds", "data\\RedBaloon3.dds"};
    // Comparing with balloon 7 shows that the row shares one set of handles: ten balloons cost six
    // loads, not sixty.
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(loads[slot]->path, expected[slot]);
        EXPECT_EQ(loads[slot]->colourKey, 0xFFFF00FFu);
        EXPECT_EQ(loads[slot]->format, FMT_A8R8G8B8);
        EXPECT_EQ(g_redRow[7].textures[slot], loads[slot]->texture);
    }
    EXPECT_NE(g_redRow[0].textures[0], g_redRow[0].textures[1]);  // four handles, one image
    for (int i = 0; i < kBalloonsPerRow; ++i) {
        const GfxDoubleBuffer* vb = gfx_->BufferOf(g_redRow[i].vertexBuffer);
        ASSERT_NE(vb, nullptr);
        EXPECT_EQ(vb->fvf, FVF_QUAD);
        // Corner 0 is the top left and corner 2 the bottom right. A 64 by 64 quad centred on the
        // origin therefore runs from -32 to 32 on both axes.
        const QuadVertex tl = vb->Quad(0), br = vb->Quad(2);
        EXPECT_EQ(tl.x, -32.0f);
        EXPECT_EQ(tl.y, 32.0f);
        EXPECT_EQ(br.x, 32.0f);
        EXPECT_EQ(br.y, -32.0f);
        EXPECT_EQ(br.u, 1.0f);
        EXPECT_EQ(tl.colour, 0xFFFFFFFFu);
        EXPECT_EQ(g_redRow[i].x, 60.0f * i - 300.0f);
        EXPECT_EQ(g_redRow[i].y, 180.0f);
        EXPECT_EQ(g_redRow[i].radius, 12.0f);
        EXPECT_EQ(g_redRow[i].nextFrameTime, g_frameTime + 150);
    }
}

// One missing picture and its expected effect: load fills row, the report carries label, and the
// texture in slot stays null while the others load.
struct RowFailure {
    void (*load)();
    const char* file;  // the picture that is missing
    const char* label;
    AnimObj* row;
    // Index into the textures array, which is not the number in the label: slot 4 and slot 5 are
    // both reported as BALL3.
    int slot;
};

TEST_F(LoadTest, MissingPicturesAreReportedWithTheirSlotLabel) {
    const RowFailure cases[] = {
        {LoadYellowRow, "YellowBaloon3.dds",
         "D3DXCreateTextureFromFileEx(YBALL3, data\\YellowBaloon3.dds)", g_yellowRow, 5},
        {LoadRedRow, "RedBaloon2.dds", "D3DXCreateTextureFromFileEx(RBALL3, data\\RedBaloon2.dds)",
         g_redRow, 4},
    };
    for (const RowFailure& rf : cases) {
        win_->messageBoxes.clear();
        gfx_->ClearFailures();
        // The failure is matched by the bare file name, so the remaining pictures of the row still
        // load and exactly one report appears.
        gfx_->FailFile(rf.file, ERR_FILENOTFOUND);
        rf.load();
        const auto labels = ReportedLabels();
        ASSERT_EQ(labels.size(), 1u) << rf.file;
        EXPECT_EQ(labels[0], rf.label);
        EXPECT_EQ(rf.row[3].textures[rf.slot], nullptr);
        EXPECT_NE(rf.row[3].textures[0], nullptr);
        // A full tear-down and set-up gives each case an unloaded row and a new device. After the
        // last case it also leaves a fresh fixture for the blue row below.
        TearDown();
        SetUp();
    }

    // Without a count the failure applies to every call, so all six slots are reported; with a
    // count of 1, as in later tests, only the first call fails.
    gfx_->Fail("CreateTextureFromFile", ERR_FILENOTFOUND);
    LoadBlueRow();
    const auto labels = ReportedLabels();
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[0], "D3DXCreateTextureFromFileEx(BBALL0, data\\BlueBaloon1.dds)");
    EXPECT_EQ(labels[3], "D3DXCreateTextureFromFileEx(BBALL3, data\\BlueBaloon1.dds)");
    EXPECT_EQ(labels[5], "D3DXCreateTextureFromFileEx(BBALL3, data\\BlueBaloon3.dds)");
}

TEST_F(LoadTest, BalloonBufferFailuresAreReportedWithTheBalloonsIndex) {
    gfx_->FailNth("CreateVertexBuffer", 4, ERR_OUTOFVIDEOMEMORY);
    // Calls are counted from 1 and a failed step skips the later ones for that balloon. Balloon 3
    // has no buffer, so the locks go to 0, 1, 2, 4, 5, 6 and the sixth is balloon 6. The unlocks
    // go to 0, 1, 2, 4, 5, 7, 8, 9 and the eighth is balloon 9.
    gfx_->FailNth("Lock", 6, ERR_INVALIDCALL);
    gfx_->FailNth("Unlock", 8, ERR_INVALIDCALL);  // balloons 3 and 6 are never unlocked
    LoadBlueRow();
    const auto labels = ReportedLabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0], "CreateVertexBuffer(BBALL3)");
    EXPECT_EQ(labels[1], "Vertices->Lock(BBALL6)");    // the 4th balloon has no buffer to lock
    EXPECT_EQ(labels[2], "Vertices->Unlock(BBALL9)");  // the 8th unlock
    EXPECT_EQ(g_blueRow[3].vertexBuffer, nullptr);
    EXPECT_EQ(g_blueRow[3].x, -120.0f);  // the balloon is built all the same
    EXPECT_EQ(gfx_->BufferOf(g_blueRow[6].vertexBuffer)->Quad(0).x, 0.0f);  // never written
}

TEST_F(LoadTest, SeesawAndTrampolinesLoadTheirPicturesAndQuads) {
    // Moved off centre first, because the fixture already puts it at 0 and the check below would
    // otherwise prove nothing.
    g_seesawX = 50.0f;
    LoadSeesaw();
    LoadTrampolines();
    EXPECT_TRUE(win_->messageBoxes.empty());
    EXPECT_EQ(g_seesawX, 0.0f);
    EXPECT_EQ(g_seesawY, -135.0f);
    EXPECT_TRUE(g_seesawSide);
    const GfxDoubleBuffer* plank = gfx_->BufferOf(g_seesawVB);
    ASSERT_NE(plank, nullptr);
    EXPECT_EQ(plank->Quad(0).x, -128.0f);
    EXPECT_EQ(plank->Quad(0).y, 64.0f);
    EXPECT_EQ(plank->Quad(2).x, 128.0f);
    EXPECT_EQ(gfx_->TextureOf(g_seesawTex[1])->path, "data\\SeaSaw2.dds");
    EXPECT_EQ(gfx_->TextureOf(g_trampTexR[1])->path, "data\\TrampolineR2.dds");
    const auto loads = gfx_->CallsOf("CreateTextureFromFile");
    // Three seesaw pictures come first, then four for the trampolines, so index 3 is the first
    // trampoline load.
    ASSERT_EQ(loads.size(), 7u);
    EXPECT_EQ(loads[0]->colourKey, 0xFFFF00FFu);
    EXPECT_EQ(loads[3]->colourKey, 0x00FF00FFu);  // trampolines: magenta with zero alpha
    EXPECT_EQ(loads[3]->filter, FILTER_NONE);     // and no filtering
    EXPECT_EQ(gfx_->BufferOf(g_trampolines[1].vertexBuffer)->Quad(1).x, 32.0f);
    EXPECT_EQ(g_trampolines[1].x, 295.0f);
    EXPECT_EQ(g_trampolines[0].y, -170.0f);
}

TEST_F(LoadTest, SeesawAndTrampolineFailuresAreReported) {
    gfx_->Fail("CreateVertexBuffer", ERR_OUTOFVIDEOMEMORY, 1);
    gfx_->FailFile("SeaSaw3.dds", ERR_FILENOTFOUND);
    gfx_->FailFile("TrampolineR1.dds", ERR_FILENOTFOUND);
    // The seesaw's buffer fails and is never locked, so the first lock belongs to trampoline 0 and
    // the second to trampoline 1.
    gfx_->FailNth("Lock", 2, ERR_INVALIDCALL);
    LoadSeesaw();
    LoadTrampolines();
    const auto labels = ReportedLabels();
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0], "CreateVertexBuffer(SEESAW)");
    EXPECT_EQ(labels[1], "D3DXCreateTextureFromFileEx(SEESAW_RUP, data\\SeaSaw3.dds)");
    EXPECT_EQ(labels[2], "D3DXCreateTextureFromFileEx(TRAMP0, data\\TrampolineR1.dds)");
    EXPECT_EQ(labels[3], "Vertices->Lock(TRAMP1)");
    EXPECT_EQ(g_seesawVB, nullptr);
    EXPECT_EQ(g_seesawTex[2], nullptr);
    EXPECT_EQ(g_trampTexR[0], nullptr);
    EXPECT_EQ(g_trampolines[1].radius, 5.0f);
}

TEST_F(LoadTest, ClownWithoutAQuadBufferReportsAndKeepsItsState) {
    s_clownFramesLoaded = true;  // the shared pictures are not what is tested here
    ClownObj& clown = *g_pClownA;
    clown.x = 12.0;
    gfx_->Fail("CreateVertexBuffer", ERR_OUTOFVIDEOMEMORY, 1);
    EXPECT_EQ(clown.LoadClown(CLOWN_HIDDEN), ERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(clown.x, 12.0);
    ASSERT_EQ(ReportedLabels(), std::vector<std::string>{"CreateVertexBuffer(Sprite)"});
    // Searched in the whole box text, since ReportedLabels cuts away everything before the label.
    EXPECT_NE(win_->messageBoxes[0].text.find("Filename: ClownObj"), std::string::npos);

    // The single scripted failure is used up, so the same clown now loads and takes its starting
    // values.
    EXPECT_EQ(clown.LoadClown(CLOWN_JUMP), 0);
    EXPECT_EQ(clown.width, 64);
    // The clown only points at pictures kept in ClownFrames, so it must not count as their owner.
    EXPECT_FALSE(clown.ownsTexture);
    EXPECT_EQ(clown.radius, 30.0f);
    EXPECT_EQ(clown.y, -125.0);
    EXPECT_EQ(gfx_->BufferOf(clown.vertexBuffer)->Quad(0).x, -32.0f);
}

TEST_F(LoadTest, ClownDrawsThePictureOfItsRoleAtItsTruncatedPosition) {
    s_clownFramesLoaded = true;
    ClownObj& clown = *g_pClownA;
    ASSERT_EQ(clown.LoadClown(CLOWN_JUMP), 0);
    // Both fractions are cut toward zero: 10.7 becomes 10 and -20.5 becomes -20, where rounding
    // down would give -21.
    clown.x = 10.7;
    clown.y = -20.5;
    clown.animIndex = 2;
    clown.frame = 5;
    // The flag above keeps the shared pictures from loading, so the test puts its own into the
    // entry that animIndex 2 and frame 5 select.
    gfx_->AddPicture("BackFlip06.tga", 64, 64);
    GfxTexture* flip = nullptr;
    ASSERT_EQ(CreateTextureFromFileEx(g_pd3dDevice, "BackFlip06.tga", 0, 0, 0, 0, FMT_A8R8G8B8,
                                      POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT, 0xFFFF00FF,
                                      nullptr, nullptr, &flip),
              0);
    ClownFrames.jump[2][5].texture = flip;
    gfx_->ClearRecords();
    gfx_->Fail("SetTexture", ERR_INVALIDCALL, 1);
    clown.Draw();
    // Taken out of the shared table again, because the test releases this texture itself further
    // down.
    ClownFrames.jump[2][5].texture = nullptr;
    const auto transforms = gfx_->CallsOf("SetTransform");
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms[0]->translationX(), 10.7f);  // the clown's own, then the sprite's
    EXPECT_EQ(transforms[1]->translationX(), 10.0f);
    EXPECT_EQ(transforms[1]->translationY(), -20.0f);
    EXPECT_EQ(gfx_->CallsOf("SetTexture")[0]->texture, flip);
    EXPECT_EQ(ReportedLabels(), std::vector<std::string>{"SetTexture(PIC)"});

    clown.clownState = CLOWN_HIDDEN;
    gfx_->ClearRecords();
    clown.Draw();
    EXPECT_TRUE(gfx_->CallsOf("DrawPrimitive").empty());
    EXPECT_TRUE(gfx_->CallsOf("SetTexture").empty());

    // Fails the first of the two transforms, the clown's own, hence the CLOWN label.
    gfx_->Fail("SetTransform", ERR_INVALIDCALL, 1);
    clown.clownState = 9;  // no such role: drawn with the picture it had
    gfx_->ClearRecords();
    clown.Draw();
    EXPECT_EQ(gfx_->CallsOf("SetTexture")[0]->texture, flip);
    // Cleared before the release so that the global clown does not keep a pointer to a texture
    // that is gone.
    clown.texture = nullptr;
    flip->Release();
    const auto labels = ReportedLabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1], "SetTransform(CLOWN)");
    EXPECT_EQ(labels[2], "Inside Draw(), forgot to add to this...");
}

TEST_F(LoadTest, RisingMedalWritesItsPointsInRedPictureFontText) {
    // The font is filled in by hand instead of being loaded. The medal is worth 500, so only the
    // widths of '5' and '0' are needed.
    BitmapFont font;
    font.device = g_pd3dDevice;
    ASSERT_EQ(
        g_pd3dDevice->CreateVertexBuffer(kBitmapFontBufferBytes, USAGE_DYNAMIC | USAGE_WRITEONLY,
                                         FVF_TEXT, POOL_DEFAULT, &font.vertexBuffer),
        0);
    font.bufferReady = true;
    font.cellWidth = 16.0f;
    font.cellHeight = 16.0f;
    font.widthsLoaded = true;
    font.charWidths[static_cast<unsigned char>('5')] = 9;
    font.charWidths[static_cast<unsigned char>('0')] = 10;
    BitmapFont* saved = g_pBitmapFont;
    g_pBitmapFont = &font;

    MedalObj& medal = g_medal10Mini;  // 500 points
    medal.order = 1;
    medal.medalState = MEDAL_RISING;
    medal.x = -300.0;
    medal.y = -215.0;
    // A recognisable value, so that the last check on this state shows Draw putting back what it
    // found after drawing in red.
    g_pd3dDevice->SetRenderState(RS_TEXTUREFACTOR, 0x12345678);
    gfx_->ClearRecords();
    medal.Draw();
    ASSERT_EQ(gfx_->draws.size(), 1u);
    const GfxDraw& draw = gfx_->draws[0];
    EXPECT_EQ(draw.primitive, PT_TRIANGLELIST);
    // Three digits with two triangles each.
    EXPECT_EQ(draw.primitiveCount, 6u);
    EXPECT_EQ(draw.fvf, FVF_TEXT);
    EXPECT_EQ(draw.State(RS_TEXTUREFACTOR), 0xFFFF0000u);
    const TextVertex first = draw.Text(1);  // top left of '5'
    EXPECT_EQ(first.x, 15.0f);              // x + 315
    EXPECT_EQ(first.y, 425.0f);             // 210 - y
    // The font picture is a grid of 16 by 16 cells indexed by character code: '5' is 0x35, so
    // column 5 and row 3.
    EXPECT_EQ(first.u, 5.0f / 16.0f);
    EXPECT_EQ(first.v, 3.0f / 16.0f);
    EXPECT_EQ(draw.Text(2).x, 24.0f);   // advance of '5'
    // Each digit takes six vertices, so vertex 8 is corner 2 of the second digit: 15 + 9 + 10 =
    // 34.
    EXPECT_EQ(draw.Text(8).x, 34.0f);   // then '0'
    EXPECT_EQ(draw.Text(0).y, 441.0f);  // bottom: one cell lower
    EXPECT_EQ(gfx_->state.texture[0], nullptr);
    EXPECT_EQ(gfx_->state.renderStates[RS_TEXTUREFACTOR], 0x12345678u);

    // Parked medals draw their picture; without the font the text is left out.
    medal.medalState = MEDAL_PARKED;
    gfx_->ClearRecords();
    medal.Draw();
    EXPECT_EQ(gfx_->CallsOf("DrawPrimitive")[0]->primitive, PT_TRIANGLEFAN);
    g_pBitmapFont = nullptr;
    medal.medalState = MEDAL_RISING;
    gfx_->ClearRecords();
    medal.Draw();
    // Without a font Draw returns before touching the device at all, render states included.
    EXPECT_TRUE(gfx_->calls.empty());

    // The global must stop pointing at the local font before this function returns.
    g_pBitmapFont = saved;
    font.vertexBuffer->Release();
    font.vertexBuffer = nullptr;
    medal.ResetState();
    // The medal was never loaded here, so drawing its parked picture may report a failed draw; the
    // test accepts either outcome.
    EXPECT_TRUE(win_->messageBoxes.empty() || ReportedLabels()[0] == "DrawPrimitive(PIC)");
}

}  // namespace
