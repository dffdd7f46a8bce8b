#include "render/Scene.h"

#include "platform/Window.h"
#include "render/Prompts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/Files.h"
#include "frontend/Menu.h"
#include "game/BalloonRows.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Medals.h"
#include "game/Seesaw.h"
#include "highscores/HighScores.h"
#include "render/FrameNotes.h"
#include "render/QuadBuffer.h"
#include "report/ErrorReport.h"

namespace {
constexpr const char* kSourceName = kMainModule;

constexpr uint32_t kMenuClearColour = 0xFF000000;  // opaque black
constexpr uint32_t kGameClearColour = 0xFF0000FF;  // opaque blue
constexpr uint32_t kTextColour = 0xFFFF0000;       // opaque red
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// The score in the rectangle (100, 0)-(280, 30); the ranking from (480, 0),
// 100 pixels high, reaching the right edge of the back buffer.
constexpr Rect kScoreRect{100, 0, 280, 30};
constexpr Rect kRankingRect{480, 0, 640, 100};

// The background quad covers the whole 640 x 480 screen.
constexpr QuadVertex kBackgroundQuad[4] = {
    {-320.0f, 240.0f, 1.0f, kOpaqueWhite, 0.0f, 0.0f},
    {320.0f, 240.0f, 1.0f, kOpaqueWhite, 1.0f, 0.0f},
    {320.0f, -240.0f, 1.0f, kOpaqueWhite, 1.0f, 1.0f},
    {-320.0f, -240.0f, 1.0f, kOpaqueWhite, 0.0f, 1.0f},
};
static_assert(sizeof(kBackgroundQuad) == kQuadBytes);

// The bitmap font is owned here; g_pBitmapFont points at it.
void DeleteBitmapFont() {
    delete g_pBitmapFont;
    g_pBitmapFont = nullptr;
}

// An entry of a texture table, or none when the index is outside it.
template <size_t N>
GfxTexture* TextureAt(GfxTexture* const (&table)[N], int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : nullptr;
}

// The six steps every scene quad goes through. `object` names it in the
// labels ("SEESAW"); with an index >= 0 the index follows the name
// ("RBALL3"). A label is formatted only when its step fails.
void DrawQuad(float x, float y, GfxTexture* texture, GfxVertexBuffer* buffer, const char* object,
              int index) {
    if (FrameNotes* notes = NotingFrame()) {
        notes->Add('Q', x, y, texture, buffer);
        return;
    }
    GfxDevice* device = g_pd3dDevice;
    auto check = [object, index](Status hr, const char* step) {
        if (Failed(hr)) {
            if (index >= 0) {
                REPORT_ERRORF(hr, "%s(%s%d)", step, object, index);
            } else {
                REPORT_ERRORF(hr, "%s(%s)", step, object);
            }
        }
    };
    Matrix4 world;
    MatrixTranslation(&world, x, y, 0.0f);
    check(device->SetTransform(TS_WORLD, &world), "SetTransform");
    check(device->SetTexture(0, texture), "SetTexture");
    check(device->SetVertexShader(FVF_QUAD), "SetVertexShader");
    check(device->SetStreamSource(0, buffer, sizeof(QuadVertex)), "SetStreamSource");
    check(device->DrawPrimitive(PT_TRIANGLEFAN, 0, 2), "DrawPrimitive");
}

void DrawRow(const AnimObj (&row)[kBalloonsPerRow], const char* object) {
    for (int i = 0; i < kBalloonsPerRow; ++i) {
        const AnimObj& balloon = row[i];
        if (balloon.hidden) {
            continue;
        }
        const int32_t slot = balloon.popping == 0 ? balloon.frame : 4 + balloon.frame;
        DrawQuad(balloon.x, balloon.y, TextureAt(balloon.textures, slot), balloon.vertexBuffer,
                 object, i);
    }
}

// Clear, BeginScene, the frame's content, EndScene, Present.
template <typename Content>
void DrawFrame(uint32_t clearColour, Content content) {
    GfxDevice* device = g_pd3dDevice;
    Status hr = device->Clear(0, nullptr, CLEAR_TARGET, clearColour, 1.0f, 0);
    if (Failed(hr))
        REPORT_ERROR(hr, "g_pd3dDevice->Clear");
    hr = device->BeginScene();
    if (Failed(hr))
        REPORT_ERROR(hr, "g_pd3dDevice->BeginScene");
    content();
    hr = device->EndScene();
    if (Failed(hr))
        REPORT_ERROR(hr, "g_pd3dDevice->EndScene");
    hr = device->Present(nullptr, nullptr, nullptr, nullptr);
    if (Failed(hr))
        REPORT_ERROR(hr, "g_pd3dDevice->Present");
}

// The ranking counts the medal points that are not paid yet; the name entry
// at the end of the game reads it, so it is kept even without a font or a
// shown frame.
void UpdateRanking() {
    g_ranking = RankOfScore(g_score + static_cast<uint32_t>(g_medalBonus));
}

bool s_frameShown = true;

// The idle frame's skip (see AllowUnchangedFrameSkip).
bool s_skipAllowed = false;
FrameNotes* s_noting = nullptr;
FrameNotes s_notes;           // the frame being noted
FrameNotes s_lastNotes;       // the last frame the device was given
bool s_lastKnown = false;     // s_lastNotes tell what the window shows
bool s_lastRepeated = false;  // ... and that frame followed one with the same notes
uint32_t s_lastBoxes = 0;     // the error boxes shown by then
uint64_t s_skipped = 0;

void DrawScoreTexts() {
    UpdateRanking();
    if (g_pFont == nullptr) {
        return;
    }
    if (s_noting != nullptr) {
        s_noting->Add('F', g_pFont, g_score, g_ranking);  // the texts follow from these
        return;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "Score: %u", g_score);
    if (g_pFont->DrawText(text, -1, &kScoreRect, DT_LEFT, kTextColour) == 0) {
        REPORT_ERROR(static_cast<Status>(Win().GetLastError()), "DrawText(Score)");
    }
    char ranking[32];
    if (RankingText(g_ranking, ranking, sizeof(ranking))[0] == '\0') {
        return;
    }
    if (g_pFont->DrawText(ranking, -1, &kRankingRect, DT_LEFT, kTextColour) == 0) {
        REPORT_ERROR(static_cast<Status>(Win().GetLastError()), "DrawText(Ranking)");
    }
}

// The bitmap font: texture, cell size, width table and vertex buffer. Only
// the allocation decides whether g_pBitmapFont exists; the rest is optional.
void CreateBitmapFont() {
    DeleteBitmapFont();
    BitmapFont* font = new (std::nothrow) BitmapFont;
    if (font == nullptr) {
        return;
    }
    font->device = g_pd3dDevice;
    g_pBitmapFont = font;
    if (g_pd3dDevice == nullptr) {
        return;
    }
    Status hr = CreateTextureFromFileEx(
        g_pd3dDevice, kBitmapFontTexture, SIZE_DEFAULT, SIZE_DEFAULT, 1, 0, FMT_A8R8G8B8,
        POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT, 0, nullptr, nullptr, &font->texture);
    if (Failed(hr) || font->texture == nullptr) {
        font->texture = nullptr;
        return;
    }
    SurfaceDesc desc;
    if (Succeeded(font->texture->GetLevelDesc(0, &desc))) {
        font->texWidth = static_cast<int32_t>(desc.width);
        font->texHeight = static_cast<int32_t>(desc.height);
    }
    font->cellWidth = static_cast<float>(font->texWidth) * 0.0625f;
    font->cellHeight = static_cast<float>(font->texHeight) * 0.0625f;

    if (std::FILE* file = OpenReadableFile(kBitmapFontWidths)) {
        const size_t got = std::fread(font->charWidths, 1, sizeof(font->charWidths), file);
        font->widthsLoaded = got == sizeof(font->charWidths);
        std::fclose(file);
    }
    hr = g_pd3dDevice->CreateVertexBuffer(kBitmapFontBufferBytes, USAGE_DYNAMIC | USAGE_WRITEONLY,
                                          FVF_TEXT, POOL_DEFAULT, &font->vertexBuffer);
    if (Failed(hr)) {
        font->vertexBuffer = nullptr;
    }
    font->bufferReady = font->vertexBuffer != nullptr;
}
}  // namespace

BitmapFont::~BitmapFont() {
    if (texture != nullptr) {
        texture->Release();
    }
    if (vertexBuffer != nullptr) {
        vertexBuffer->Release();
    }
}

const char* const kOldDirectXText =
    "I'm sorry, but you are running a very old version of DirectX,\n"
    "one that this game does not support.  Please go to\n"
    "https://www.microsoft.com/en-us/download/details.aspx?id=35 and download the latest "
    "version.";

GfxSystem* g_pD3D = nullptr;
GfxDevice* g_pd3dDevice = nullptr;
char g_startDir[256] = {};
GfxTexture* g_pBackgroundTexture = nullptr;
GfxVertexBuffer* g_pBackgroundVB = nullptr;
GfxFont* g_pFont = nullptr;
BitmapFont* g_pBitmapFont = nullptr;
SpriteImg g_splashScreen;
SpriteImg g_logoScreen;
int32_t g_ranking = 12;

Status InitD3D(WindowHandle window) {
    g_pD3D = CreateGfxSystem(GFX_SDK_VERSION);
    if (g_pD3D == nullptr) {
        Win().MessageBox(window, kOldDirectXText, kErrorBoxTitle, MB_OK | MB_ICONSTOP);
        g_quit = true;
        return ERR_FAIL;
    }
    DisplayMode mode;
    Status hr = g_pD3D->GetAdapterDisplayMode(ADAPTER_DEFAULT, &mode);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "GetAdapterDisplayMode");
        return ERR_FAIL;
    }
    // Windowed, one back buffer the size of the client area, no depth buffer.
    PresentParams params;
    params.windowed = true;
    params.swapEffect = SWAPEFFECT_DISCARD;
    params.backBufferFormat = mode.format;
    GfxDevice* device = nullptr;
    hr = g_pD3D->CreateDevice(ADAPTER_DEFAULT, DEVTYPE_HAL, window,
                              CREATE_SOFTWARE_VERTEXPROCESSING, &params, &device);
    if (Failed(hr) || device == nullptr) {
        REPORT_ERROR(Failed(hr) ? hr : ERR_FAIL, "g_pD3D->CreateDevice");
        return ERR_FAIL;
    }
    g_pd3dDevice = device;
    return S_OK_STATUS;
}

void SetupRenderStates(float width, float height) {
    const uint32_t length = Win().GetCurrentDirectory(sizeof(g_startDir), g_startDir);
    if (length == 0 || length >= sizeof(g_startDir)) {
        // A directory that does not fit is no directory: the paths built on
        // it would name something else.
        const uint32_t error = length == 0 ? Win().GetLastError() : SYSERR_INSUFFICIENT_BUFFER;
        g_startDir[0] = '\0';
        REPORT_ERROR(static_cast<Status>(error), "GetCurrentDirectory");
    }
    if (g_pd3dDevice != nullptr) {
        GfxDevice* device = g_pd3dDevice;
        Matrix4 matrix;
        MatrixOrthoLH(&matrix, width, height, 0.0f, 1.0f);
        Status hr = device->SetTransform(TS_PROJECTION, &matrix);
        if (Failed(hr))
            REPORT_ERROR(hr, "SetTransform(D3DTS_PROJECTION)");
        MatrixIdentity(&matrix);
        hr = device->SetTransform(TS_WORLD, &matrix);
        if (Failed(hr))
            REPORT_ERROR(hr, "SetTransform(D3DTS_WORLD)");
        hr = device->SetTransform(TS_VIEW, &matrix);
        if (Failed(hr))
            REPORT_ERROR(hr, "SetTransform(D3DTS_VIEW)");
        hr = device->SetRenderState(RS_ALPHABLENDENABLE, 1);
        if (Failed(hr))
            REPORT_ERROR(hr, "SetRenderState(D3DRS_ALPHABLENDENABLE)");
        hr = device->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        if (Failed(hr))
            REPORT_ERROR(hr, "SetRenderState(D3DRS_SRCBLEND)");
        hr = device->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        if (Failed(hr))
            REPORT_ERROR(hr, "SetRenderState(D3DRS_DESTBLEND)");
        // Texture alpha times vertex alpha; the colour keeps the default
        // (texture colour times vertex colour).
        hr = device->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
        if (Failed(hr))
            REPORT_ERROR(hr, "SetTextureStageState");
        hr = device->SetRenderState(RS_LIGHTING, 0);
        if (Failed(hr))
            REPORT_ERROR(hr, "SetRenderState(D3DRS_LIGHTING)");
    }
    g_splashScreen.Load(kSplashPicture);
    g_logoScreen.Load(kLogoPicture);
    CreateBitmapFont();
}

void CreateScoreFont() {
    if (g_pd3dDevice == nullptr) {
        return;
    }
    FontDesc desc;
    desc.height = -16;
    desc.weight = 700;
    std::snprintf(desc.faceName, sizeof(desc.faceName), "%s", "Courier New");
    if (g_pFont != nullptr) {  // a second loading replaces the first one's font
        g_pFont->Release();
        g_pFont = nullptr;
    }
    GfxFont* font = nullptr;
    const Status hr = CreateFontIndirect(g_pd3dDevice, &desc, &font);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "D3DCreateFontIndirect()");
        return;
    }
    g_pFont = font;
}

void LoadBackground() {
    if (g_pd3dDevice == nullptr) {
        return;
    }
    // A second loading in one process replaces the first one's picture and quad.
    if (g_pBackgroundVB != nullptr) {
        g_pBackgroundVB->Release();
        g_pBackgroundVB = nullptr;
    }
    if (g_pBackgroundTexture != nullptr) {
        g_pBackgroundTexture->Release();
        g_pBackgroundTexture = nullptr;
    }
    GfxVertexBuffer* buffer = nullptr;
    Status hr = MAKE_QUAD_BUFFER("BACKGROUND", &buffer);
    g_pBackgroundVB = buffer;

    char path[sizeof(g_startDir) + 32];
    std::snprintf(path, sizeof(path), "%s%s", g_startDir, "\\CircusBack2.bmp");
    GfxTexture* texture = nullptr;
    hr = CreateTextureFromFileEx(g_pd3dDevice, path, 0, 0, 0, 0, FMT_A8R8G8B8, POOL_MANAGED,
                                 FILTER_DEFAULT, FILTER_DEFAULT, kColourKeyMagenta, nullptr,
                                 nullptr, &texture);
    if (Failed(hr)) {
        texture = nullptr;
        REPORT_ERRORF(hr, "D3DXCreateTextureFromFileEx(BACKGROUND, %s)", path);
    }
    g_pBackgroundTexture = texture;

    // The quad is written only through a buffer that exists and was locked.
    if (buffer == nullptr) {
        return;
    }
    FILL_QUAD_BUFFER(buffer, kBackgroundQuad, "Vertices->Lock(BACKGROUND)", "Unlock(BACKGROUND)");
}

void SetFrameShown(bool shown) {
    s_frameShown = shown;
}

FrameNotes* NotingFrame() {
    return s_noting;
}

void AllowUnchangedFrameSkip(bool allowed) {
    s_skipAllowed = allowed;
    s_lastKnown = false;
}

void ForgetShownFrame() {
    s_lastKnown = false;
}

uint64_t UnchangedFramesSkipped() {
    return s_skipped;
}

bool FrameShown() {
    return s_frameShown;
}

void DrawMenuFrame() {
    if (g_pd3dDevice == nullptr || !s_frameShown) {
        return;
    }
    s_lastKnown = false;
    DrawFrame(kMenuClearColour, [] {
        switch (g_gameState) {
            case STATE_SPLASH:
                g_splashScreen.Draw();
                break;
            case STATE_SPLASHLOGO:
                g_logoScreen.Draw();
                break;
            default:
                // The cursor goes last, over the menu and the sound note.
                g_menu.DrawScreen();
                DrawMenuSoundNoteText(g_frameTime);
                g_handCursor.Draw();
                break;
        }
    });
}

Prompt CurrentPrompt() {
    PromptMoment moment = PromptMoment::None;
    switch (g_gameState) {
        case STATE_BEGIN:
            moment = PromptMoment::Launch;
            break;
        case STATE_CLOWNDEATH:
            if (g_lives > 0) {
                moment = PromptMoment::Launch;
            }
            break;
        case STATE_PAUSED:
            // The menu path: no prompts over the menu. The first click after a
            // pause gives the mouse back to the game and is dropped.
            if (g_lastState != STATE_MENU) {
                moment = g_ignoreNextClick ? PromptMoment::PausedTwoClicks : PromptMoment::Paused;
            }
            break;
        case STATE_GAMEOVERING:
            moment = PromptMoment::GameOvering;
            break;
        case STATE_GAMEOVER:
            moment = PromptMoment::GameOver;
            break;
        default:
            break;
    }
    return PromptFor(moment, LastControlUsed());
}

void DrawGameFrame() {
    if (g_pd3dDevice == nullptr) {
        return;
    }
    if (!s_frameShown && !g_showHelp && !g_showHighScores) {
        if (g_gameState != STATE_GAMEOVER) {
            UpdateRanking();
        }
        // The prompt is asked for all the same: a recorded game keeps the
        // kind of control it names at every question, and its replay, which
        // may show other steps, asks the same questions.
        CurrentPrompt();
        return;
    }
    // Asked once a frame, however often it is noted or drawn (a recording
    // keeps every answer).
    const Prompt prompt = CurrentPrompt();
    const auto content = [&prompt] {
        DrawScene();
        if (g_gameState != STATE_GAMEOVER) {
            DrawScoreTexts();
        }
        // Over everything, clear of the score and the ranking.
        DrawGamePrompts(prompt, g_frameTime);
    };
    const bool idle = g_gameState == STATE_PAUSED || g_gameState == STATE_INACTIVE;
    if (!s_skipAllowed || !idle) {
        s_lastKnown = false;
        DrawFrame(kGameClearColour, content);
        return;
    }
    // An error box stood over the window since the last frame.
    const uint32_t boxes = ErrorBoxesShown();
    if (boxes != s_lastBoxes) {
        s_lastKnown = false;
    }
    s_notes.Clear();
    s_notes.Add(g_pd3dDevice, kGameClearColour);
    s_noting = &s_notes;
    content();
    s_noting = nullptr;
    const bool same = s_lastKnown && s_notes.Same(s_lastNotes);
    if (same && s_lastRepeated) {
        ++s_skipped;
        return;
    }
    DrawFrame(kGameClearColour, content);
    s_lastNotes.Swap(s_notes);
    // A box of a fault reported while drawing stands over the window.
    s_lastBoxes = ErrorBoxesShown();
    s_lastKnown = s_lastNotes.Usable() && s_lastBoxes == boxes;
    s_lastRepeated = same;
}

void DrawScene() {
    if (g_pd3dDevice == nullptr) {
        return;
    }
    // Back to front: nothing is depth-tested, later quads cover earlier ones.
    DrawQuad(0.0f, 0.0f, g_pBackgroundTexture, g_pBackgroundVB, "BACKGROUND", -1);
    DrawRow(g_redRow, "RBALL");
    DrawRow(g_blueRow, "BBALL");
    DrawRow(g_yellowRow, "YBALL");
    DrawQuad(g_trampolines[0].x, g_trampolines[0].y, TextureAt(g_trampTexL, g_trampolines[0].frame),
             g_trampolines[0].vertexBuffer, "TRAMP", -1);
    DrawQuad(g_trampolines[1].x, g_trampolines[1].y, TextureAt(g_trampTexR, g_trampolines[1].frame),
             g_trampolines[1].vertexBuffer, "TRAMP", -1);
    DrawQuad(g_seesawX, g_seesawY, TextureAt(g_seesawTex, g_seesawPicture), g_seesawVB, "SEESAW",
             -1);

    ClownObj* const clowns[] = {&g_clownSpare6, &g_clownSpare5, &g_clownSpare4, &g_clownSpare3,
                                &g_clownSpare2, &g_clownSpare1, &g_clownWait4,  &g_clownWait3,
                                &g_clownWait2,  &g_clownWait1,  &g_clownStartB, &g_clownStartA};
    for (ClownObj* clown : clowns) {
        clown->Draw();
    }
    // The playing clowns once more, on top of every other clown.
    if (g_pClownA != nullptr)
        g_pClownA->Draw();
    if (g_pClownB != nullptr)
        g_pClownB->Draw();

    MedalObj* const medals[] = {&g_medalAllRows, &g_medal3Blue, &g_medal25000,
                                &g_medal10Mini,  &g_medal10000, &g_medal10Bounce};
    for (MedalObj* medal : medals) {
        medal->Draw();
    }
}

const char* RankingText(int32_t ranking, char* buffer, int bufferSize) {
    if (bufferSize <= 0) {
        return "";
    }
    const size_t size = static_cast<size_t>(bufferSize);
    // Every text is 13 characters, so they end in the same column.
    if (ranking == 1) {
        std::snprintf(buffer, size, "%s", "FIRST PLACE!!");
    } else if (ranking == 2) {
        std::snprintf(buffer, size, "%s", "Second Place!");
    } else if (ranking == 3) {
        std::snprintf(buffer, size, "%s", " Third Place!");
    } else if (ranking >= 4 && ranking <= 9) {
        std::snprintf(buffer, size, "    %dth Place", ranking);
    } else if (ranking >= 10 && ranking <= 20) {
        std::snprintf(buffer, size, "   %dth Place", ranking);
    } else {
        buffer[0] = '\0';
    }
    return buffer;
}
