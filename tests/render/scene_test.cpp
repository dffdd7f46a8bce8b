// The device set-up, the render states, the shared resources, and the frames:
// the scene's order and labels, the score and ranking texts, the menu frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "audio/SoundControls.h"
#include "double/InputDouble.h"
#include "double/PadDouble.h"
#include "frontend/Menu.h"
#include "game/BalloonRows.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Medals.h"
#include "game/Seesaw.h"
#include "highscores/HighScores.h"
#include "input/Input.h"
#include "render/Prompts.h"
#include "render/Scene.h"
#include "render_fixture.h"
#include "report/ErrorReport.h"
#include "shell/TumbarooMain.h"

namespace {

// The order in which DrawScene draws the clowns: spares first, then the waiting clowns, then the
// starting pair on top. The back-to-front test gives entry i the x value 10 * i and expects 0, 10,
// ... 110 back, so a change to this table or to the drawing order must be made in both.
ClownObj* const kClownDrawOrder[12] = {
    &g_clownSpare6, &g_clownSpare5, &g_clownSpare4, &g_clownSpare3, &g_clownSpare2, &g_clownSpare1,
    &g_clownWait4,  &g_clownWait3,  &g_clownWait2,  &g_clownWait1,  &g_clownStartB, &g_clownStartA};
// The order in which awarded medals are drawn, whatever order they were won in. The back-to-front
// test awards g_medal10Mini first and g_medal3Blue second, yet expects the blue one drawn first
// because it stands earlier here.
MedalObj* const kMedals[6] = {&g_medalAllRows, &g_medal3Blue, &g_medal25000,
                              &g_medal10Mini,  &g_medal10000, &g_medal10Bounce};

// "<prefix><n>.tga", appended into one string (a literal put in front of a
// temporary string is a copy the release build's optimiser warns of).
std::string PictureName(const char* prefix, int n) {
    // PictureName("R", 4) gives "R4.tga". The names need only be distinct, as MakeTexture
    // registers each one with the double before loading it.
    std::string name = prefix;
    name += std::to_string(n);
    name += ".tga";
    return name;
}

// A world with every object's buffers and textures made on the double: the
// balloons in their rows, trampolines, seesaw; clowns hidden, medals idle.
class SceneTest : public RenderTest {
protected:
    // The base set-up comes first because it resets the game's globals and makes the device that
    // the textures and buffers below are created on. The records are cleared at the end, so a test
    // sees its own device calls and none of these.
    void SetUp() override {
        RenderTest::SetUp();
        g_gameState = STATE_RUNNING;
        // LoadBackground builds its path from g_startDir, so this must be set before it is called.
        // The picture is registered with a forward slash, while the path asked for has a
        // backslash, as the background test checks.
        std::snprintf(g_startDir, sizeof(g_startDir), "%s", "/game");
        gfx_->AddPicture("/game/CircusBack2.bmp", 640, 480);
        LoadBackground();
        AnimObj* rows[3] = {g_redRow, g_blueRow, g_yellowRow};
        const char* names[3] = {"R", "B", "Y"};
        for (int r = 0; r < 3; ++r) {
            // Six pictures for a row: slots 0 to 3 are the balloon's ordinary frames, 4 and 5 its
            // popping frames. The ten balloons of a row share them, so each texture is kept once
            // here and the balloons merely borrow the pointers.
            for (int slot = 0; slot < 6; ++slot) {
                rowTex_[r][slot] = Keep(MakeTexture(PictureName(names[r], slot)));
            }
            for (int i = 0; i < kBalloonsPerRow; ++i) {
                AnimObj& b = rows[r][i];
                b = AnimObj{};
                b.vertexBuffer = KeepBuffer(MakeQuadBuffer());
                // Neighbours stand 60 units apart: -299.5 for i = 0, -239.5 for i = 1. The added
                // 0.5, and the 0.25 in y, are there so that a draw which cut positions to whole
                // units would be noticed.
                b.x = static_cast<float>(60 * i - 300) + 0.5f;
                b.y = 180.0f - 30.0f * static_cast<float>(r) + 0.25f;
                for (int slot = 0; slot < 6; ++slot)
                    b.textures[slot] = rowTex_[r][slot];
            }
        }
        for (int i = 0; i < 2; ++i) {
            // Both sides get two pictures, and a trampoline's frame picks between them. Element 0
            // is the left trampoline, drawn with g_trampTexL, and element 1 the right one, drawn
            // with g_trampTexR.
            g_trampTexL[i] = Keep(MakeTexture(PictureName("TL", i)));
            g_trampTexR[i] = Keep(MakeTexture(PictureName("TR", i)));
            g_trampolines[i] = AnimObj{};
            g_trampolines[i].vertexBuffer = KeepBuffer(MakeQuadBuffer());
            g_trampolines[i].x = i == 0 ? -295.5f : 295.5f;
            g_trampolines[i].y = -170.0f;
        }
        for (int i = 0; i < 3; ++i)
            g_seesawTex[i] = Keep(MakeTexture(PictureName("S", i)));
        g_seesawVB = KeepBuffer(MakeQuadBuffer());
        g_seesawX = 12.75f;
        g_seesawY = -135.0f;
        g_seesawPicture = SEESAW_MID;
        // These buffers are not handed to KeepBuffer: the clowns hold them, and TearDown releases
        // them through clown->vertexBuffer. Keeping them as well would release them twice.
        for (ClownObj* clown : kClownDrawOrder) {
            clown->clownState = CLOWN_HIDDEN;
            clown->vertexBuffer = MakeQuadBuffer();
        }
        g_pClownA = &g_clownStartA;
        g_pClownB = &g_clownStartB;
        for (MedalObj* medal : kMedals) {
            medal->order = 0;
            medal->medalState = MEDAL_IDLE;
        }
        // Slot 0 gets 2000, slot 1 gets 1900, and slot 19 gets 100. The ranking cases below depend
        // on these steps of 100.
        for (int i = 0; i < kHiScoreSlots; ++i)
            g_hiScores[i] = static_cast<uint32_t>(100 * (20 - i));
        g_score = 0;
        g_medalBonus = 0;
        gfx_->ClearRecords();
    }
    // The borrowed pointers in the globals are cleared first, then the kept textures and buffers
    // are released once each, and the base comes last because it releases the device they were
    // made on.
    void TearDown() override {
        for (ClownObj* clown : kClownDrawOrder)
            ReleaseObject(clown->vertexBuffer);
        for (AnimObj* row : {g_redRow, g_blueRow, g_yellowRow}) {
            // Assigning an empty AnimObj drops the buffer pointer without a release. The buffer is
            // still listed in buffers_, which is also why a test may set a balloon's vertexBuffer
            // to null.
            for (int i = 0; i < kBalloonsPerRow; ++i)
                row[i] = AnimObj{};
        }
        g_trampolines[0] = g_trampolines[1] = AnimObj{};
        for (GfxTexture*& t : g_trampTexL)
            t = nullptr;
        for (GfxTexture*& t : g_trampTexR)
            t = nullptr;
        for (GfxTexture*& t : g_seesawTex)
            t = nullptr;
        g_seesawVB = nullptr;
        for (GfxTexture* t : textures_)
            t->Release();
        for (GfxVertexBuffer* b : buffers_)
            b->Release();
        RenderTest::TearDown();
    }

    // Takes over the caller's reference until TearDown and hands the pointer back, so it can wrap
    // a MakeTexture call inside an assignment. The pointer must not be null, since TearDown calls
    // Release on it without a check. KeepBuffer works the same way.
    GfxTexture* Keep(GfxTexture* t) {
        textures_.push_back(t);
        return t;
    }
    GfxVertexBuffer* KeepBuffer(GfxVertexBuffer* b) {
        buffers_.push_back(b);
        return b;
    }

    // One draw reduced to what the order tests compare: which texture, and where. The comparison
    // is exact, floats included, so an expected position must be the very value the draw should
    // get.
    struct Drawn {
        const void* texture;
        float x, y;
        bool operator==(const Drawn&) const = default;
    };
    // Copies the double's records in drawing order. The result stays valid after ClearRecords, so
    // one frame can be compared with a later one.
    std::vector<Drawn> Draws() const {
        std::vector<Drawn> out;
        for (const GfxDraw& d : gfx_->draws) {
            out.push_back({static_cast<const void*>(d.texture), d.worldX(), d.worldY()});
        }
        return out;
    }
    // The double records its own texture objects in a draw, not the GfxTexture pointers the game
    // holds. Expected values go through this lookup so that both sides of a comparison are the
    // same kind of pointer.
    const void* Tex(GfxTexture* t) const { return gfx_->TextureOf(t); }

    // DrawScene does not open a scene itself; DrawGameFrame does that around it, and this helper
    // stands in for it. A failed ASSERT leaves this helper but not the test that called it.
    void DrawSceneInAFrame() {
        ASSERT_EQ(g_pd3dDevice->BeginScene(), 0);
        DrawScene();
        ASSERT_EQ(g_pd3dDevice->EndScene(), 0);
    }

    // Borrowed pointers by row and picture slot, for looking up the texture a balloon should show;
    // textures_ holds the references.
    GfxTexture* rowTex_[3][6] = {};
    std::vector<GfxTexture*> textures_;
    std::vector<GfxVertexBuffer*> buffers_;
};

TEST_F(SceneTest, TheSceneIsDrawnBackToFrontInItsFixedOrder) {
    // A hidden balloon is skipped, even without a buffer; the others show the
    // picture of their frame, or of their popping frame.
    g_redRow[3].vertexBuffer = nullptr;  // still released by the fixture
    // The null buffer above would make a draw of this balloon fail, so the empty list of reports
    // at the end also proves that hidden is looked at before the buffer is used.
    g_redRow[3].hidden = true;
    // The blue balloon should show slot 3. The yellow one is popping at frame 1, so it should show
    // slot 4 + 1 = 5.
    g_blueRow[2].frame = 3;
    g_yellowRow[7].popping = 1;
    g_yellowRow[7].frame = 1;
    g_trampolines[0].frame = 1;
    g_seesawPicture = SEESAW_RUP;
    // Every clown visible at its own x; the playing clowns are drawn again.
    for (int i = 0; i < 12; ++i) {
        // The x values follow the table's order, so the list of x values drawn shows directly
        // which clown came when.
        kClownDrawOrder[i]->clownState = CLOWN_BREATHE;
        kClownDrawOrder[i]->x = 10.0 * i;
        kClownDrawOrder[i]->y = -150.0;
    }
    // g_clownWait2 is entry 8 of the table and g_clownStartB entry 10. Both are drawn once in
    // their turn and once more after the twelve, so the clown draws should end with x = 80 and x =
    // 100.
    g_pClownA = &g_clownWait2;  // a waiting clown came in after a death
    g_pClownB = &g_clownStartB;
    // Two awarded medals, drawn in the medals' table order, not award order.
    g_medal10Mini.order = 1;
    g_medal10Mini.medalState = MEDAL_SLIDING;
    g_medal10Mini.texture = Keep(MakeTexture("Mini.tga"));
    // The fraction tells truncation from rounding: -100.6 is drawn at -100, where rounding or
    // rounding down would give -101. Balloons, unlike medals, keep their fractions.
    g_medal10Mini.SetPosition(-100.6f, -215.0f);
    g_medal3Blue.order = 2;
    g_medal3Blue.medalState = MEDAL_PARKED;
    g_medal3Blue.texture = Keep(MakeTexture("Blue.tga"));
    g_medal3Blue.SetPosition(-267.0f, -215.0f);
    // Not kept by the fixture, so the test releases them itself at its end.
    GfxVertexBuffer* medalBuffers[2] = {MakeQuadBuffer(), MakeQuadBuffer()};
    g_medal10Mini.vertexBuffer = medalBuffers[0];
    g_medal3Blue.vertexBuffer = medalBuffers[1];

    DrawSceneInAFrame();

    std::vector<Drawn> expected;
    expected.push_back({Tex(g_pBackgroundTexture), 0.0f, 0.0f});
    AnimObj* rows[3] = {g_redRow, g_blueRow, g_yellowRow};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < kBalloonsPerRow; ++i) {
            const AnimObj& b = rows[r][i];
            if (b.hidden)
                continue;
            const int slot = b.popping ? 4 + b.frame : b.frame;
            expected.push_back({Tex(rowTex_[r][slot]), b.x, b.y});  // not truncated
        }
    }
    expected.push_back({Tex(g_trampTexL[1]), -295.5f, -170.0f});
    expected.push_back({Tex(g_trampTexR[0]), 295.5f, -170.0f});
    expected.push_back({Tex(g_seesawTex[SEESAW_RUP]), 12.75f, -135.0f});
    const std::vector<Drawn> drawn = Draws();
    // One background, 29 balloons (one of 30 is hidden), two trampolines and the seesaw make 33
    // expected entries. Twelve clowns, the two playing clowns again and two medals bring the total
    // to 49. This is an ASSERT because the indexing below relies on the size.
    ASSERT_EQ(drawn.size(), expected.size() + 12 + 2 + 2);
    EXPECT_EQ(std::vector<Drawn>(drawn.begin(), drawn.begin() + expected.size()), expected);

    std::vector<float> clownXs;
    for (size_t i = expected.size(); i < expected.size() + 14; ++i)
        clownXs.push_back(drawn[i].x);
    EXPECT_EQ(clownXs, (std::vector<float>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110,
                                           static_cast<float>(g_clownWait2.x),
                                           static_cast<float>(g_clownStartB.x)}));
    EXPECT_EQ(drawn[drawn.size() - 2], (Drawn{Tex(g_medal3Blue.texture), -267.0f, -215.0f}));
    EXPECT_EQ(drawn[drawn.size() - 1], (Drawn{Tex(g_medal10Mini.texture), -100.0f, -215.0f}));
    EXPECT_TRUE(ShownLabels(*win_).empty());

    // The medals are globals that outlive the fixture, so they are put back to idle here. Their
    // buffers belong to this test and are released; their textures belong to the fixture's list
    // and are merely forgotten.
    for (MedalObj* medal : {&g_medal10Mini, &g_medal3Blue}) {
        ReleaseObject(medal->vertexBuffer);
        medal->texture = nullptr;
        medal->order = 0;
        medal->medalState = MEDAL_IDLE;
    }
}

// With the five drawing steps failing, each object must still go through all of them and report
// each one. That gives 33 objects * 5 = 165 labels in drawing order, such as "SetTexture(RBALL0)",
// before the clowns' reports.
TEST_F(SceneTest, EveryFailingSceneStepIsReportedWithItsObjectsLabel) {
    g_blueRow[4].hidden = true;
    const char* steps[5] = {"SetTransform", "SetTexture", "SetVertexShader", "SetStreamSource",
                            "DrawPrimitive"};
    // Fail without a count keeps the call failing until the failures are cleared. With a count, as
    // in other tests here, just that many calls fail.
    for (const char* step : steps)
        gfx_->Fail(step, ERR_INVALIDCALL);
    DrawSceneInAFrame();

    std::vector<std::string> expected;
    auto object = [&](const std::string& name) {
        for (const char* step : steps)
            expected.push_back(std::string(step) + "(" + name + ")");
    };
    object("BACKGROUND");
    AnimObj* rows[3] = {g_redRow, g_blueRow, g_yellowRow};
    const char* stems[3] = {"RBALL", "BBALL", "YBALL"};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < kBalloonsPerRow; ++i) {
            // A balloon's label carries its place in the row, not a running count: with blue
            // balloon 4 hidden, BBALL5 follows directly on BBALL3.
            if (!rows[r][i].hidden)
                object(stems[r] + std::to_string(i));
        }
    }
    // Both trampolines report under the same label, so a report does not tell left from right.
    object("TRAMP");
    object("TRAMP");
    object("SEESAW");
    const std::vector<ShownReport> reports = ShownReports(*win_);
    // At least, not exactly: the clowns may add reports of their own, which the last loop accepts
    // by their file name.
    ASSERT_GE(reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(reports[i].label, expected[i]) << i;
        EXPECT_EQ(reports[i].file, "TumbarooMain") << i;
        EXPECT_EQ(reports[i].error, win_->ErrorString(ERR_INVALIDCALL)) << i;
    }
    // After them only the clowns' own reports (idle medals draw nothing).
    for (size_t i = expected.size(); i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].file, "ClownObj") << reports[i].label;
    }
}

TEST_F(SceneTest, GameFrameDrawsTheScoreAndTheRankingTexts) {
    // SetUp does not make the score font, so a test that looks at the score or ranking text has to
    // create it first.
    CreateScoreFont();
    ASSERT_NE(g_pFont, nullptr);
    // The table holds 2000, 1900, ... 100; a score equal to an entry ranks
    // above it; unpaid medal points count for the ranking only.
    struct Case {
        // The rank is one more than the number of entries strictly above score + bonus. For 1200
        // there are eight (2000 down to 1300), so it is 9th. For 700 with a bonus of 1000, 1700
        // counts and gives 4th, while the score text still says 700. A null text means rank 21:
        // off the table, with no ranking drawn.
        uint32_t score;
        int32_t bonus;
        int32_t ranking;
        const char* text;
    };
    const Case cases[] = {
        {2000, 0, 1, "FIRST PLACE!!"},
        {5000, 0, 1, "FIRST PLACE!!"},
        {1900, 0, 2, "Second Place!"},
        {1800, 0, 3, " Third Place!"},
        {1700, 0, 4, "    4th Place"},
        {1200, 0, 9, "    9th Place"},
        {1100, 0, 10, "   10th Place"},
        {100, 0, 20, "   20th Place"},
        {99, 0, 21, nullptr},
        {0, 0, 21, nullptr},
        {700, 1000, 4, "    4th Place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        gfx_->ClearRecords();
        g_score = c.score;
        g_medalBonus = c.bonus;
        // No case expects 12, so a match below shows that DrawGameFrame worked the ranking out in
        // this frame and did not leave an old value.
        g_ranking = 12;
        DrawGameFrame();
        EXPECT_EQ(g_ranking, c.ranking);
        ASSERT_EQ(gfx_->texts.size(), c.text ? 2u : 1u);
        const GfxTextRecord& score = gfx_->texts[0];
        EXPECT_EQ(score.text, "Score: " + std::to_string(c.score));
        EXPECT_EQ(score.rect.left, 100);
        EXPECT_EQ(score.rect.top, 0);
        EXPECT_EQ(score.rect.right, 280);
        EXPECT_EQ(score.rect.bottom, 30);
        EXPECT_EQ(score.format, 0u);
        EXPECT_EQ(score.colour, 0xFFFF0000u);
        if (c.text) {
            const GfxTextRecord& ranking = gfx_->texts[1];
            EXPECT_EQ(ranking.text, c.text);
            // The padding in front of the shorter texts makes them all 13 characters long, so in a
            // fixed-width font they end at the same column.
            EXPECT_EQ(ranking.text.size(), 13u);
            EXPECT_EQ(ranking.rect.left, 480);
            EXPECT_EQ(ranking.rect.top, 0);
            EXPECT_EQ(ranking.rect.bottom, 100);
            EXPECT_GE(ranking.rect.right, 640);  // not clipped on the right
            EXPECT_EQ(ranking.colour, 0xFFFF0000u);
        }
    }
    EXPECT_TRUE(ShownLabels(*win_).empty());
}

TEST_F(SceneTest, GameFrameOrderAndNoTextsAfterTheGameIsOver) {
    CreateScoreFont();
    gfx_->ClearRecords();
    g_gameState = STATE_GAMEOVER;
    DrawGameFrame();
    EXPECT_TRUE(gfx_->texts.empty());
    const std::vector<std::string> ops = gfx_->Ops();
    // Guards the ops.size() - 2 below against a frame with too few calls.
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(ops[0], "Clear");
    EXPECT_EQ(ops[1], "BeginScene");
    EXPECT_EQ(ops[ops.size() - 2], "EndScene");
    EXPECT_EQ(ops.back(), "Present");
    const GfxCall* clear = gfx_->CallsOf("Clear").at(0);
    EXPECT_EQ(clear->value, 0xFF0000FFu);  // opaque blue
    EXPECT_EQ(clear->rectCount, 0u);
    EXPECT_EQ(clear->flags, CLEAR_TARGET);
    EXPECT_EQ(clear->z, 1.0f);
    EXPECT_EQ(clear->stencil, 0u);
    // Background, balloons, trampolines and seesaw: 34 draws. The hidden clowns and idle medals
    // add nothing, and neither does the GAME OVER prompt, because this fixture has no bitmap font.
    EXPECT_EQ(gfx_->draws.size(), 1u + 30u + 2u + 1u);  // the scene is still drawn
    EXPECT_EQ(gfx_->presents, 1);

    // Paused, the texts are drawn as in play.
    gfx_->ClearRecords();
    // 1500 has five entries above it and ranks 6th, so a ranking text is due beside the score.
    g_score = 1500;
    g_gameState = STATE_PAUSED;
    DrawGameFrame();
    EXPECT_EQ(gfx_->texts.size(), 2u);
}

// One failing call must neither stop the frame nor hide its cause: the failure is reported under
// its label and Present is still called. A failed BeginScene gives two reports, because EndScene
// then has no open scene to end.
TEST_F(SceneTest, FrameCallFailuresAreReportedAndTheFrameGoesOn) {
    CreateScoreFont();
    struct Case {
        const char* op;
        std::vector<std::string> labels;
    };
    // A recognisable last error, so the DrawText case can tell that the report took its text from
    // here and not from ERR_INVALIDCALL.
    win_->lastError = 1400;
    g_score = 2000;  // both texts are drawn
    const Case cases[] = {
        {"Clear", {"g_pd3dDevice->Clear"}},
        {"BeginScene", {"g_pd3dDevice->BeginScene", "g_pd3dDevice->EndScene"}},
        {"EndScene", {"g_pd3dDevice->EndScene"}},
        {"Present", {"g_pd3dDevice->Present"}},
        {"DrawText", {"DrawText(Score)", "DrawText(Ranking)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        win_->messageBoxes.clear();
        gfx_->ClearRecords();
        // The failure set for the case before is still in force, so it is cleared before the next
        // one is set.
        gfx_->ClearFailures();
        gfx_->requireScene = false;  // a failed BeginScene still lets the draws through
        gfx_->Fail(c.op, ERR_INVALIDCALL);
        DrawGameFrame();
        const std::vector<ShownReport> reports = ShownReports(*win_);
        std::vector<std::string> labels;
        for (const ShownReport& r : reports)
            labels.push_back(r.label);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(gfx_->CallsOf("Present").size(), 1u);
        // When EndScene failed, the double's scene is still open and the next case's BeginScene
        // would find it so. The failure has to be lifted first, or this EndScene would fail too.
        if (gfx_->state.inScene) {
            gfx_->ClearFailures();
            ASSERT_EQ(g_pd3dDevice->EndScene(), 0);  // as a device whose EndScene failed
        }
        if (std::string(c.op) == "DrawText") {
            // The text font reports the system's last error, not a result code.
            for (const ShownReport& r : reports)
                EXPECT_EQ(r.error, win_->ErrorString(1400));
        }
    }
}

TEST_F(SceneTest, MenuFrameShowsTheLogoTheSplashOrTheMenuWithTheCursorLast) {
    gfx_->AddPicture("SplahScreen.tga", 640, 480);
    gfx_->AddPicture("LogoScreen2.bmp", 640, 480);
    ASSERT_EQ(g_splashScreen.Load("SplahScreen.tga"), 0);
    ASSERT_EQ(g_logoScreen.Load("LogoScreen2.bmp"), 0);
    g_handCursor.texture = Keep(MakeTexture("Hand.tga", 32, 32));
    g_handCursor.vertexBuffer = MakeQuadBuffer();
    g_handCursor.SetPosition(20.5f, -30.5f);

    // The texture the frame's last draw should use. For the two splash states it is also the sole
    // draw; in the menu and when paused the hand comes after the rest, so it lies on top.
    struct Case {
        int state;
        GfxTexture* last;
    };
    const Case cases[] = {{STATE_SPLASH, g_splashScreen.texture},
                          {STATE_SPLASHLOGO, g_logoScreen.texture},
                          {STATE_MENU, g_handCursor.texture},
                          {STATE_PAUSED, g_handCursor.texture}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        gfx_->ClearRecords();
        g_gameState = c.state;
        DrawMenuFrame();
        ASSERT_FALSE(gfx_->draws.empty());
        EXPECT_EQ(gfx_->draws.back().texture, gfx_->TextureOf(c.last));
        if (c.state == STATE_SPLASH || c.state == STATE_SPLASHLOGO) {
            EXPECT_EQ(gfx_->draws.size(), 1u);
        }
        EXPECT_EQ(gfx_->CallsOf("Clear").at(0)->value, 0xFF000000u);  // opaque black
        EXPECT_EQ(gfx_->Ops().front(), "Clear");
        EXPECT_EQ(gfx_->Ops().back(), "Present");
        EXPECT_TRUE(gfx_->texts.empty());
    }
    EXPECT_TRUE(ShownLabels(*win_).empty());
    // The texture is the fixture's to release and is just forgotten, but the buffer was made for
    // this test and is released here.
    g_handCursor.texture = nullptr;
    ReleaseObject(g_handCursor.vertexBuffer);
}

TEST_F(SceneTest, NothingIsDrawnWithoutADevice) {
    // The device is set aside and put back, not released: the fixture's other objects were made on
    // it, and TearDown releases it through the global.
    GfxDevice* device = g_pd3dDevice;
    g_pd3dDevice = nullptr;
    DrawMenuFrame();
    DrawGameFrame();
    DrawScene();
    g_pd3dDevice = device;
    EXPECT_TRUE(gfx_->calls.empty());
}

TEST_F(SceneTest, BackgroundCoversTheScreenAndReportsItsFailures) {
    const GfxDoubleBuffer* buffer = gfx_->BufferOf(g_pBackgroundVB);
    ASSERT_NE(buffer, nullptr);
    // Four corners of 24 bytes each: x, y, z, colour, u and v at four bytes apiece.
    EXPECT_EQ(buffer->bytes.size(), 96u);
    EXPECT_EQ(buffer->fvf, 0x142u);
    EXPECT_EQ(buffer->usage, USAGE_WRITEONLY);
    EXPECT_EQ(buffer->pool, POOL_MANAGED);
    // The corners as x, y, u, v, clockwise from the top left. The origin is the middle of the 640
    // x 480 screen with y upwards, while v runs downwards, so y = 240 goes with v = 0.
    const float corners[4][4] = {
        {-320, 240, 0, 0}, {320, 240, 1, 0}, {320, -240, 1, 1}, {-320, -240, 0, 1}};
    for (size_t i = 0; i < 4; ++i) {
        const QuadVertex v = buffer->Quad(i);
        EXPECT_EQ(v.x, corners[i][0]);
        EXPECT_EQ(v.y, corners[i][1]);
        EXPECT_EQ(v.z, 1.0f);
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
        EXPECT_EQ(v.u, corners[i][2]);
        EXPECT_EQ(v.v, corners[i][3]);
    }
    const GfxDoubleTexture* texture = gfx_->TextureOf(g_pBackgroundTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->path, "/game\\CircusBack2.bmp");
    EXPECT_EQ(texture->colourKey, 0xFFFF00FFu);
    EXPECT_EQ(texture->mipLevels, 0u);

    struct Case {
        const char* op;
        const char* label;
    };
    const Case cases[] = {
        {"CreateVertexBuffer", "CreateVertexBuffer(BACKGROUND)"},
        {"CreateTextureFromFile",
         "D3DXCreateTextureFromFileEx(BACKGROUND, /game\\CircusBack2.bmp)"},
        {"Lock", "Vertices->Lock(BACKGROUND)"},
        {"Unlock", "Unlock(BACKGROUND)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // LoadBackground is run afresh for each case, so what the last run made is released first.
        // ReleaseObject accepts null, which matters here because a failed creation may have left
        // nothing behind.
        ReleaseObject(g_pBackgroundTexture);
        ReleaseObject(g_pBackgroundVB);
        win_->messageBoxes.clear();
        // Just the next call fails, and exactly one report is expected: a failed creation must not
        // lead to further reports from steps that needed the object.
        gfx_->Fail(c.op, ERR_INVALIDCALL, 1);
        LoadBackground();
        EXPECT_EQ(ShownLabels(*win_), std::vector<std::string>{c.label});
    }
}

TEST_F(SceneTest, ScoreFontIsBoldCourierOf16Pixels) {
    CreateScoreFont();
    const GfxCall* call = gfx_->CallsOf("CreateFont").at(0);
    // In a Windows font description a negative height asks for the height of the characters
    // themselves, without the extra leading a positive cell height includes. A weight of 700 is
    // bold.
    EXPECT_EQ(call->font.height, -16);
    EXPECT_EQ(call->font.width, 0);
    EXPECT_EQ(call->font.weight, 700);
    EXPECT_FALSE(call->font.italic);
    EXPECT_STREQ(call->font.faceName, "Courier New");
    // Released before the second attempt, so the null checked afterwards comes from the failed
    // creation and the first font is not lost.
    ReleaseObject(g_pFont);

    gfx_->Fail("CreateFont", ERR_OUTOFMEMORY, 1);
    CreateScoreFont();
    EXPECT_EQ(g_pFont, nullptr);
    EXPECT_EQ(ShownLabels(*win_), std::vector<std::string>{"D3DCreateFontIndirect()"});
}

// Ranks 1 to 20 have a text, and any rank tried outside that range gives an empty string, not
// null, so the result can be used without a check.
TEST(RankingTextTest, EveryTextIsThirteenCharacters) {
    char buffer[32];
    for (int32_t r = 1; r <= 20; ++r) {
        EXPECT_EQ(std::string(RankingText(r, buffer, sizeof(buffer))).size(), 13u) << r;
    }
    for (int32_t r : {0, 21, 22, -1}) {
        EXPECT_STREQ(RankingText(r, buffer, sizeof(buffer)), "") << r;
    }
}

// The prompts: after the frame's own drawing, in the bitmap font, clear of
// the score and the ranking, never over the menu.
class PromptTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        InstallInputDouble();  // the feed starts afresh: the mouse was used last
        // The font is put together by hand on the double. Once it is in g_pBitmapFont it belongs
        // to that global, and ReleaseSceneGlobals deletes it when the test ends.
        auto* font = new BitmapFont;
        font->device = g_pd3dDevice;
        font->texture = MakeTexture("font_courier_new.tga", 256, 256);
        ASSERT_EQ(g_pd3dDevice->CreateVertexBuffer(kBitmapFontBufferBytes,
                                                   USAGE_DYNAMIC | USAGE_WRITEONLY, FVF_TEXT,
                                                   POOL_DEFAULT, &font->vertexBuffer),
                  0);
        font->cellWidth = font->cellHeight = 16.0f;
        font->bufferReady = true;
        g_pBitmapFont = font;
        CreateScoreFont();
        g_lives = 3;
        gfx_->ClearRecords();
    }
    // Picks out the bitmap font's draws by their texture, in drawing order. The pointers lead into
    // gfx_->draws, so they hold only until the records are cleared or more is drawn.
    std::vector<const GfxDraw*> FontDraws() const {
        std::vector<const GfxDraw*> out;
        for (const GfxDraw& d : gfx_->draws) {
            if (d.texture == gfx_->TextureOf(g_pBitmapFont->texture)) {
                out.push_back(&d);
            }
        }
        return out;
    }
};

TEST_F(PromptTest, ThePromptFollowsTheFramesOwnDrawingAndLeavesTheTopLinesClear) {
    // The frame in play: the scene, the score and the ranking alone.
    g_gameState = STATE_RUNNING;
    DrawGameFrame();
    ASSERT_TRUE(FontDraws().empty());
    // These are copies, since the records are cleared before the second frame is drawn and
    // compared with them.
    const std::vector<std::string> playOps = gfx_->Ops();
    const std::vector<Drawn> playDraws = Draws();
    const size_t playTexts = gfx_->texts.size();

    // Before the launch: the same calls, then the prompt's, then the frame's end.
    gfx_->ClearRecords();
    g_gameState = STATE_BEGIN;
    DrawGameFrame();
    const std::vector<std::string> ops = gfx_->Ops();
    ASSERT_GT(ops.size(), playOps.size());
    // The frame in play ends with EndScene and Present. Leaving those two out, its calls must be
    // the exact beginning of the frame with a prompt, so the prompt goes in just before EndScene.
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + (playOps.size() - 2)),
              std::vector<std::string>(playOps.begin(), playOps.end() - 2));
    EXPECT_EQ(ops[ops.size() - 2], "EndScene");
    EXPECT_EQ(ops.back(), "Present");
    const std::vector<Drawn> draws = Draws();
    ASSERT_EQ(draws.size(), playDraws.size() + 2);  // the line and its shadow
    EXPECT_EQ(std::vector<Drawn>(draws.begin(), draws.begin() + playDraws.size()), playDraws);
    EXPECT_EQ(gfx_->texts.size(), playTexts);  // score and ranking as before

    const std::vector<const GfxDraw*> font = FontDraws();
    ASSERT_EQ(font.size(), 2u);
    const char* const title = "Click to send in the next clown";
    // Two triangles a character, spaces included: the 31 characters of this title make 62. Index 1
    // is the line itself, as the shadow is drawn first to lie under it.
    EXPECT_EQ(font[1]->primitiveCount, 2 * std::strlen(title));
    // The top byte of the texture factor is its alpha: the shadow is partly transparent, the line
    // fully opaque.
    EXPECT_EQ(font[0]->State(RS_TEXTUREFACTOR) >> 24, 0xC0u);  // the shadow, under it
    EXPECT_EQ(font[1]->State(RS_TEXTUREFACTOR), 0xFFFFD21Eu);
    for (const GfxDraw* d : font) {
        for (size_t i = 0; i < d->VertexCount(); ++i) {
            const TextVertex v = d->Text(i);
            EXPECT_GT(v.y, 60.0f);   // below the score and ranking lines
            EXPECT_LT(v.y, 400.0f);  // above the seesaw
            EXPECT_GE(v.x, 0.0f);
            EXPECT_LE(v.x, 640.0f);
        }
    }
    // The font's own state is left as the scene's quads need it.
    EXPECT_EQ(gfx_->draws.back().State(RS_ALPHABLENDENABLE), 1u);
}

TEST_F(PromptTest, EachStateHasItsPromptAndTheMenuNone) {
    // An empty title or hint means nothing is shown. The last state matters when paused: a pause
    // out of play has a prompt, one out of the menu has none. The lives matter after a death: with
    // none left, no next clown is offered.
    struct Case {
        int state;
        int lastState;
        int32_t lives;
        const char* title;
        const char* hint;
    };
    const Case cases[] = {
        {STATE_BEGIN, STATE_GNONE, 5, "Click to send in the next clown", ""},
        {STATE_CLOWNDEATH, STATE_GNONE, 2, "Click to send in the next clown", ""},
        {STATE_CLOWNDEATH, STATE_GNONE, 0, "", ""},
        {STATE_RUNNING, STATE_GNONE, 2, "", ""},
        {STATE_PAUSED, STATE_RUNNING, 2, "PAUSED", "Click or press ` to go on"},
        {STATE_PAUSED, STATE_MENU, 2, "", ""},
        {STATE_GAMEOVERING, STATE_GNONE, 0, "GAME OVER", ""},
        {STATE_GAMEOVER, STATE_GNONE, 0, "GAME OVER", "Click to play again"},
        {STATE_MENU, STATE_GNONE, 5, "", ""},
        {STATE_INACTIVE, STATE_RUNNING, 2, "", ""},
    };
    for (const Case& c : cases) {
        g_gameState = c.state;
        g_lastState = c.lastState;
        g_lives = c.lives;
        const Prompt prompt = CurrentPrompt();
        EXPECT_EQ(prompt.title, c.title) << StateName(c.state);
        EXPECT_EQ(prompt.hint, c.hint) << StateName(c.state);
    }
    // The menu frame never draws one.
    for (int last : {STATE_GNONE, STATE_RUNNING}) {
        gfx_->ClearRecords();
        g_gameState = STATE_MENU;
        g_lastState = last;
        DrawMenuFrame();
        EXPECT_TRUE(FontDraws().empty());
    }
}

TEST_F(PromptTest, TheHintNamesTheKeyOrPadUsedLast) {
    // Installed again to get hold of the double. InitInput must come after both doubles are in
    // place, as it makes the devices that ProcessInput reads.
    InputDouble& input = InstallInputDouble();
    PadDouble& pad = InstallPadDouble();
    InitInput(kWindow());
    g_gameState = STATE_BEGIN;
    // A blocked or ignored click would change what the hints say, so both are switched off to
    // leave the device used last as the one thing that varies.
    g_clickBlockUntil = 0;
    g_ignoreNextClick = false;
    g_frameTime = 1000;
    input.SetKey(KEY_LEFT, true);
    ProcessInput();
    EXPECT_EQ(CurrentPrompt().hint, "or press Enter");
    // The key is let go before the stick moves, so in the second frame the pad is the only thing
    // in use.
    input.SetKey(KEY_LEFT, false);
    pad.reading.stickX = -1.0f;
    g_frameTime += 10;
    ProcessInput();
    EXPECT_EQ(CurrentPrompt().hint, "or press A");
    g_gameState = STATE_PAUSED;
    g_lastState = STATE_RUNNING;
    // The device used last is remembered between calls: no input is read after the change of
    // state, and the hint still speaks of the pad.
    EXPECT_EQ(CurrentPrompt().hint, "Press Start to go on");

    // Drawn: title and hint, each with its shadow.
    g_gameState = STATE_BEGIN;
    gfx_->ClearRecords();
    DrawGameFrame();
    EXPECT_EQ(FontDraws().size(), 4u);
    // InitInput made the devices and g_pDI for this test alone, and the render fixture does not
    // release them. The devices go before the object that created them.
    for (InputDevice** device : {&g_pMouse, &g_pKeyboard}) {
        ReleaseObject(*device);
    }
    ReleaseObject(g_pDI);
}

// Each prompt says what the player must do: paused with the mouse, the first
// click is dropped, so two are needed, and one once the first is in; a game
// over after a game played with the keyboard names Enter, after a mouse game
// the click.
TEST_F(PromptTest, ThePromptsSayWhatTheMouseOrKeyboardMustDo) {
    InputDouble& input = InstallInputDouble();
    InitInput(kWindow());
    g_clickBlockUntil = 0;
    g_ignoreNextClick = false;
    g_pauseLatch = false;
    g_frameTime = 1000;
    auto frame = [&] {
        g_frameTime += 10;
        ProcessInput();
    };
    // A click takes two frames, one with the button down and one with it up. Without the second,
    // the next click would look like a button still held, not a new press.
    auto click = [&](int button) {
        input.SetButton(button, true);
        frame();
        input.SetButton(button, false);
        frame();
    };
    g_gameState = STATE_RUNNING;
    g_lastState = STATE_GNONE;
    click(2);  // the middle button pauses
    ASSERT_EQ(g_gameState, STATE_PAUSED);
    EXPECT_EQ(CurrentPrompt().hint, "Click twice or press ` to go on");
    click(0);
    ASSERT_EQ(g_gameState, STATE_PAUSED);  // the first click is dropped
    EXPECT_EQ(CurrentPrompt().hint, "Click or press ` to go on");
    click(0);
    EXPECT_EQ(g_gameState, STATE_RUNNING);

    // The end of a game played with the mouse, then of one with the keyboard.
    g_gameState = STATE_GAMEOVER;
    g_lives = 0;
    // The click makes the mouse the device used last, but it may also start a new game, so the
    // state is set back before the prompt is read.
    click(0);
    g_gameState = STATE_GAMEOVER;
    EXPECT_EQ(CurrentPrompt().hint, "Click to play again");
    g_gameState = STATE_RUNNING;
    // Each key is pressed and let go in frames of its own, which makes the keyboard the device
    // used last in place of the mouse.
    for (const uint8_t key : {KEY_LEFT, KEY_RIGHT, KEY_UP}) {
        input.SetKey(key, true);
        frame();
        input.SetKey(key, false);
        frame();
    }
    g_gameState = STATE_GAMEOVERING;
    // Fifty frames of 10 ms, half a second without input: the keyboard must still count as used
    // last when the game-over prompt appears.
    for (int i = 0; i < 50; ++i) {
        frame();  // the payout: nothing is touched
    }
    g_gameState = STATE_GAMEOVER;
    frame();
    EXPECT_EQ(CurrentPrompt().hint, "Press Enter to play again");
    for (InputDevice** device : {&g_pMouse, &g_pKeyboard}) {
        ReleaseObject(*device);
    }
    ReleaseObject(g_pDI);
}

// What one frame gave the device: every draw with the states and vertices it
// read, and the score-font texts.
struct GivenFrame {
    // Textures are compared by identity and vertices byte by byte, so two frames are equal only if
    // the device would read the same data for both. An empty GivenFrame stands for a frame that
    // gave the device nothing.
    struct Draw {
        const void* texture;
        uint32_t primitives;
        float x, y;
        std::vector<uint32_t> stages;
        std::vector<uint8_t> vertices;
        bool operator==(const Draw&) const = default;
    };
    int presents = 0;
    std::vector<Draw> draws;
    std::vector<std::string> texts;
    bool operator==(const GivenFrame&) const = default;
};

// An idle frame (paused, or the window away) goes to the device while what
// it draws changes, and once more after each change (the device keeps the
// states the frame before left); then no more, until something changes or
// the window may show something else (a message, a box, a new quad). What
// the device gets is always the frame as it is drawn without the skip.
TEST_F(PromptTest, AnIdleFrameGoesToTheDeviceOnlyWhileItsPictureChanges) {
    // Switches the skip on for this test and off again on the way out, also when an ASSERT leaves
    // early, so the tests after it see each frame drawn.
    struct SkipOn {
        SkipOn() { AllowUnchangedFrameSkip(true); }
        ~SkipOn() { AllowUnchangedFrameSkip(false); }
    } skipOn;
    g_gameState = STATE_PAUSED;
    g_lastState = STATE_RUNNING;
    g_score = 1500;
    g_frameTime = 5000;
    // A visible clown and a rising medal give the frame something to draw for the cases that move
    // them.
    g_clownWait1.clownState = CLOWN_BREATHE;
    g_clownWait1.SetPosition(80.0f, 220.0f);
    g_medal25000.order = 1;
    g_medal25000.medalState = MEDAL_RISING;
    g_medal25000.points = 250;
    // Draws one frame and returns what reached the device. The records are cleared first, so
    // presents is 1 for a frame that was shown and 0 for one that was skipped.
    auto frame = [&] {
        gfx_->ClearRecords();
        DrawGameFrame();
        GivenFrame given;
        given.presents = gfx_->presents;
        for (const GfxDraw& d : gfx_->draws) {
            given.draws.push_back(
                {d.texture, d.primitiveCount, d.worldX(), d.worldY(),
                 std::vector<uint32_t>(std::begin(d.stageStates), std::end(d.stageStates)),
                 d.vertices});
        }
        for (const GfxTextRecord& t : gfx_->texts) {
            given.texts.push_back(t.text);
        }
        return given;
    };
    // Draws the present picture in full with the skip off, for comparison. Turning the skip on
    // again makes it forget the last frame, so the two frames after this call are presented even
    // though nothing changed.
    auto reference = [&] {
        AllowUnchangedFrameSkip(false);
        const GivenFrame whole = frame();
        AllowUnchangedFrameSkip(true);
        return whole;
    };
    // The first frame and the one after it go to the device; then none.
    ASSERT_EQ(frame().presents, 1);
    ASSERT_EQ(frame().presents, 1);
    // The counter runs on across frames, so the test compares it with its value at this point and
    // not with zero.
    const uint64_t skipped = UnchangedFramesSkipped();
    ASSERT_EQ(frame().presents, 0);
    EXPECT_EQ(UnchangedFramesSkipped(), skipped + 1);
    EXPECT_EQ(frame().presents, 0);

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The changes add up, as no case undoes its own; "paused again" relies on the window having
    // gone away just before. Some alter what is drawn, others (the paint message and the boxes)
    // leave the picture alone but may have damaged what the window shows.
    const Case cases[] = {
        {"a balloon's next picture", [] { g_redRow[2].frame = (g_redRow[2].frame + 1) % 4; }},
        {"a balloon gone", [] { g_blueRow[1].hidden = true; }},
        {"the seesaw's picture", [] { g_seesawPicture = SEESAW_LUP; }},
        {"a clown one unit on", [] { g_clownWait1.x += 1.0; }},
        {"the medal's points", [] { g_medal25000.y += 1.0; }},
        {"the score", [] { g_score += 10; }},
        {"the hint", [] { g_ignoreNextClick = !g_ignoreNextClick; }},
        {"the window away", [] { g_gameState = STATE_INACTIVE; }},
        {"paused again", [] { g_gameState = STATE_PAUSED; }},
        {"a message to the window", [] { WndProc(g_hWnd, WM_PAINT, 0, 0); }},
        {"a box over the window", [] { RunModalWindow(nullptr); }},
        {"an error box", [] { ReportError("Test", 1, ERR_FAIL, "a fault", true); }},
        {"a quad written",
         [] {
             // The seesaw keeps its texture and its place here, and only the bytes in its buffer
             // are written. The skip therefore has to notice writes to a quad and not just compare
             // the objects' fields.
             QuadVertex quad[4];
             FillQuadVertices(quad, 10.0f, 10.0f);
             FillQuadBuffer("Test", 1, g_seesawVB, quad, "Lock", "Unlock");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to start from a frame that is being skipped, or the presents counted after
        // the change would prove nothing.
        ASSERT_EQ(frame().presents, 0) << "settled";
        c.change();
        const GivenFrame changed = frame();
        EXPECT_EQ(changed.presents, 1);
        EXPECT_EQ(frame().presents, 1) << "once more";
        EXPECT_EQ(frame().presents, 0);
        // The frame sent after the change must be the whole new picture, equal to one drawn
        // without the skip, and not just the part that changed.
        EXPECT_EQ(changed, reference());
        // The skip allowed again starts afresh.
        EXPECT_EQ(frame().presents, 1);
        EXPECT_EQ(frame().presents, 1);
    }
    // What the frame does not draw changes nothing: a clown less than a unit
    // on (sprites stand on whole units), the clock, the lives.
    g_clownWait1.x += 0.25;
    // The clown went from 81 to 81.25, which is still drawn at 81, and neither the clock nor the
    // lives are part of a paused picture, so the frame is skipped.
    g_frameTime += 16;
    g_lives -= 1;
    EXPECT_EQ(frame().presents, 0);

    // Frames in play, frames of a Present that waits, and frames the loop
    // does not show are as before: the first two always go to the device.
    g_gameState = STATE_RUNNING;
    // Nothing moves between these three frames, yet each is presented: the skip is for idle
    // states, not for play.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame().presents, 1) << "in play";
    }
    g_gameState = STATE_PAUSED;
    AllowUnchangedFrameSkip(false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame().presents, 1) << "without the skip";
    }
    AllowUnchangedFrameSkip(true);
    SetFrameShown(false);
    // A frame that is not to be shown makes no draws, no texts and no Present. Once frames are
    // shown again, the next one goes to the device.
    EXPECT_EQ(frame(), GivenFrame{});
    SetFrameShown(true);
    EXPECT_EQ(frame().presents, 1);
}

TEST_F(PromptTest, TheSoundNoteShowsOverEitherFrameForAboutASecond) {
    g_frameTime = 5000;
    UseSoundSettings(Settings());
    // Down now and up in the frame before is what counts as a fresh press of M. The sound keys
    // take the frame's time with it, from which the note's display time runs.
    g_keyDown[KEY_M] = true;
    g_keyWasDown[KEY_M] = false;
    HandleSoundKeys(g_keyDown, g_keyWasDown, g_frameTime);
    g_keyDown[KEY_M] = false;
    g_gameState = STATE_MENU;
    g_handCursor.texture = Keep(MakeTexture("Hand.tga", 32, 32));
    g_handCursor.vertexBuffer = MakeQuadBuffer();
    DrawMenuFrame();
    // Neither the menu nor play has a prompt of its own, so the two font draws in each frame are
    // the note and its shadow.
    ASSERT_EQ(FontDraws().size(), 2u);
    EXPECT_EQ(FontDraws()[1]->primitiveCount, 2 * std::strlen("Music on"));
    // In the menu the hand is drawn last, over the note; the note stands
    // below the title's line, larger than in play.
    ASSERT_FALSE(gfx_->draws.empty());
    EXPECT_EQ(gfx_->draws.back().texture, gfx_->TextureOf(g_handCursor.texture));
    // Both start at the opposite edge of the 480-line screen, so the first vertex replaces them
    // and the loop ends with the text's true top and bottom.
    float menuTop = 480.0f, menuBottom = 0.0f;
    for (size_t i = 0; i < FontDraws()[1]->VertexCount(); ++i) {
        menuTop = std::min(menuTop, FontDraws()[1]->Text(i).y);
        menuBottom = std::max(menuBottom, FontDraws()[1]->Text(i).y);
    }
    EXPECT_GT(menuTop, 140.0f);
    EXPECT_LT(menuBottom, 200.0f);
    g_handCursor.texture = nullptr;
    ReleaseObject(g_handCursor.vertexBuffer);
    gfx_->ClearRecords();
    g_gameState = STATE_RUNNING;
    DrawGameFrame();
    ASSERT_EQ(FontDraws().size(), 2u);
    float playBottom = 0.0f;
    for (size_t i = 0; i < FontDraws()[1]->VertexCount(); ++i) {
        playBottom = std::max(playBottom, FontDraws()[1]->Text(i).y);
    }
    // Compares the heights of the two notes. The first vertex is taken as the top of the line in
    // play, so the difference is the height of the text.
    EXPECT_LT(playBottom - FontDraws()[1]->Text(0).y, menuBottom - menuTop);
    gfx_->ClearRecords();
    // Exactly kSoundNoteMs after the key press the note is already gone: the end of its time is
    // not included.
    g_frameTime += kSoundNoteMs;
    DrawGameFrame();
    EXPECT_TRUE(FontDraws().empty());
    // The sound settings are shared by the whole program, so the defaults are put back after the
    // key press changed them.
    UseSoundSettings(Settings());
}

}  // namespace
