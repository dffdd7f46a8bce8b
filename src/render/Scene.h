#pragma once
// The graphics device and its fixed render set-up, the shared drawing
// resources (background, score font, bitmap font, logo and splash pictures)
// and the drawing of each kind of frame.
//
// Start-up: InitD3D(window), SetupRenderStates(640, 480), then during the
// resource loading CreateScoreFont() and LoadBackground(). Each main-loop
// pass then draws either a picture frame (DrawMenuFrame: logo, splash or the
// menu with the hand cursor) or a game frame (DrawGameFrame: the scene, then
// the score and ranking texts).
#include <cstdint>

#include "platform/Graphics.h"
#include "platform/Status.h"
#include "platform/WindowTypes.h"
#include "render/Prompts.h"
#include "render/SpriteImg.h"

// The picture font the medals write their points with: a 16 x 16 grid of
// character cells (code c in column c % 16, row c / 16) and a table of
// advance widths. Text is written only while bufferReady is true; without
// the width table the text uses fixed-width cells.
struct BitmapFont {
    BitmapFont() = default;
    // Releases the texture and the vertex buffer.
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    GfxTexture* texture = nullptr;            // "font_courier_new.tga"
    GfxDevice* device = nullptr;              // g_pd3dDevice
    GfxVertexBuffer* vertexBuffer = nullptr;  // dynamic, pre-transformed vertices
    int32_t texWidth = 0;                     // top-level texture size in texels
    int32_t texHeight = 0;
    float cellWidth = 0.0f;  // texWidth / 16
    float cellHeight = 0.0f;
    int8_t charWidths[256] = {};  // advance width of each character code
    bool bufferReady = false;     // the vertex buffer was created
    bool widthsLoaded = false;    // the width table was read whole
};
constexpr uint32_t kBitmapFontBufferBytes = 11544;
constexpr int kBitmapFontMaxChars = 80;  // six vertices each
constexpr const char* kBitmapFontTexture = "font_courier_new.tga";
constexpr const char* kBitmapFontWidths = "font_courier_new.dat";
constexpr const char* kSplashPicture = "SplahScreen.tga";
constexpr const char* kLogoPicture = "LogoScreen2.bmp";
// The pictures SetupRenderStates loads, in its order (the platform may decode
// them ahead while the program starts).
constexpr const char* kSetupPictures[] = {kSplashPicture, kLogoPicture, kBitmapFontTexture};

// The message of a missing graphics platform (three lines).
extern const char* const kOldDirectXText;

extern GfxSystem* g_pD3D;                 // created first; released at shutdown
extern GfxDevice* g_pd3dDevice;           // the one device; released before g_pD3D
extern char g_startDir[256];              // the working directory at start-up
extern GfxTexture* g_pBackgroundTexture;  // "\CircusBack2.bmp"
extern GfxVertexBuffer* g_pBackgroundVB;  // the full-screen quad
extern GfxFont* g_pFont;                  // the score and ranking texts
extern BitmapFont* g_pBitmapFont;         // the medals' picture font, may be null
extern SpriteImg g_splashScreen;          // "SplahScreen.tga"
extern SpriteImg g_logoScreen;            // "LogoScreen2.bmp"
extern int32_t g_ranking;                 // ranking of the running score, 1-21

// Creates g_pD3D and g_pd3dDevice for `window` (its client area must already
// be 640 x 480). Returns 0, or ERR_FAIL; a failure ends the program.
Status InitD3D(WindowHandle window);
// Stores g_startDir, sets the projection (width x height units, origin at the
// centre, y up), identity world and view, alpha blending and no lighting, and
// loads the splash, the logo and the bitmap font.
void SetupRenderStates(float width, float height);
// Creates g_pFont: "Courier New", 16 pixels, bold.
void CreateScoreFont();
// Creates the background texture and its quad.
void LoadBackground();
// Whether the frames the next frame steps draw reach the screen (true until
// the main loop says otherwise). A frame that is not shown draws nothing and
// presents nothing; only the ranking, which the name entry reads, is kept up
// to date. A game frame after which a box opens is drawn all the same, so the
// box stands over the game as it is.
void SetFrameShown(bool shown);
bool FrameShown();
// The idle game frame (paused, or the window away): while it shows the same
// picture as the frame the device was last given, it is not given again. The
// frame is noted first (render/FrameNotes.h); the device gets it only when the
// notes differ from those of the last frame it got, or when that frame was
// the first of its kind (the device carries states from the frame before, so
// only a frame that followed its like is known to leave them as it found them).
// Allowed by the main loop where Present does not wait for the display (a
// Present that waits paces the loop).
void AllowUnchangedFrameSkip(bool allowed);
// The window may no longer show the last frame (a message came, a box was
// over it, a quad or picture was loaded): the next frame goes to the device.
void ForgetShownFrame();
// Idle game frames not given to the device since the program started.
uint64_t UnchangedFramesSkipped();
// The logo, the splash or the menu with the hand cursor, by g_gameState.
void DrawMenuFrame();
// The scene, then (except in STATE_GAMEOVER) the score and ranking texts,
// then the prompt.
void DrawGameFrame();
// The prompt for the game's state now (empty in the menu and in play), drawn
// over the game frame (render/Prompts.h).
Prompt CurrentPrompt();
// Background, rows, trampolines, seesaw, clowns, playing clowns again, medals.
void DrawScene();
// The ranking text for `ranking` 1-20 ("FIRST PLACE!!", ..., "   20th Place"),
// or an empty string for 21 and above (no ranking text is drawn).
const char* RankingText(int32_t ranking, char* buffer, int bufferSize);
