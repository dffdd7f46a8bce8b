#include "game/Seesaw.h"

GfxVertexBuffer* g_seesawVB = nullptr;
GfxTexture* g_seesawTex[3] = {};
float g_seesawX = 0.0f;
float g_seesawY = -135.0f;
float g_seesawRadius = 5.0f;
bool g_seesawSide = true;
int32_t g_seesawPicture = SEESAW_LUP;
bool g_seesawTilting = false;
bool g_seesawTiltDown = false;
uint32_t g_seesawNextStep = 0;
bool g_flipRequest = false;

AnimObj g_trampolines[2];
GfxTexture* g_trampTexL[2] = {};
GfxTexture* g_trampTexR[2] = {};

int32_t g_noDeflectLandings = 0;
bool g_firstTrampBounce = true;

void LoadSeesaw() {}
void LoadTrampolines() {}
void UpdateSeesaw() {}
void ReleaseTrampolines() {}
