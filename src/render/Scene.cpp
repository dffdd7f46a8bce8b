#include "render/Scene.h"

BitmapFont::~BitmapFont() {}

const char* const kOldDirectXText = "";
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

Status InitD3D(WindowHandle) {
    return ERR_FAIL;
}
void SetupRenderStates(float, float) {}
void CreateScoreFont() {}
void LoadBackground() {}
void DrawMenuFrame() {}
void DrawGameFrame() {}
void DrawScene() {}
const char* RankingText(int32_t, char* buffer, int bufferSize) {
    if (bufferSize > 0)
        buffer[0] = '\0';
    return buffer;
}
