/*
 * Loads the plank and the two trampolines, puts them in their starting pose and moves them on
 * frame by frame. UpdateSeesaw slides the plank by the mouse motion that ProcessInput read, then
 * either carries out the flip that ProcessInput requested or takes one timed step of a running
 * tilt. ReleaseTrampolines returns a pressed trampoline to rest once its time has passed. The
 * textures can be loaded again, because the loader gives up the old picture in a slot first.
 */
#include "game/Seesaw.h"

#include <cstring>
#include <string>

#include "game/GameState.h"
#include "input/Input.h"
#include "render/Scene.h"
#include "report/ErrorReport.h"

namespace {
constexpr const char* kSourceName = kMainModule;
constexpr uint32_t kTrampolineColourKey = 0x00FF00FF;  // magenta with zero alpha only

// A second loading replaces the picture `slot` held.
GfxTexture* LoadTexture(GfxTexture* slot, const std::string& path, uint32_t filter,
                        uint32_t colourKey, Status* hr) {
    // The old picture goes before the new one is read, so a failed reload yields null, not the
    // earlier picture. Callers must store the result back in the slot, whose old pointer is no
    // longer theirs to use.
    if (slot != nullptr) {
        slot->Release();
    }
    GfxTexture* texture = nullptr;
    *hr =
        CreateTextureFromFileEx(g_pd3dDevice, path.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8, POOL_MANAGED,
                                filter, filter, colourKey, nullptr, nullptr, &texture);
    return Failed(*hr) ? nullptr : texture;
}
}  // namespace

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

void LoadSeesaw() {
    MAKE_QUAD_BUFFER("SEESAW", &g_seesawVB);

    // The order must follow SeesawPicture, because g_seesawPicture indexes the textures loaded
    // here.
    static const char* const kFiles[3] = {"\\SeaSaw1.dds", "\\SeaSaw2.dds", "\\SeaSaw3.dds"};
    static const char* const kLabels[3] = {"SEESAW_LUP", "SEESAW_MID", "SEESAW_RUP"};
    for (int i = 0; i < 3; ++i) {
        std::string path = std::string(g_startDir) + kFiles[i];
        Status hr = S_OK_STATUS;
        g_seesawTex[i] = LoadTexture(g_seesawTex[i], path, FILTER_DEFAULT, kWorldColourKey, &hr);
        if (Failed(hr)) {
            REPORT_ERRORF(hr, "D3DXCreateTextureFromFileEx(%s, %s)", kLabels[i], path.c_str());
        }
    }

    if (g_seesawVB) {
        QuadVertex quad[4];
        // These are half extents: 128 and 64 give the 256 x 128 quad around the plank's centre.
        FillQuadVertices(quad, 128.0f, 64.0f);
        FILL_QUAD_BUFFER(g_seesawVB, quad, "Vertices->Lock(SEESAW)", "Vertices->Unlock(SEESAW)");
    }

    // Picture and side belong together: the left end is up because the seated clown starts on the
    // right. g_seesawTiltDown needs no reset, since a tilt sets it on leaving either end picture.
    g_seesawPicture = SEESAW_LUP;
    g_seesawX = 0.0f;
    g_seesawY = -135.0f;
    g_seesawTilting = false;
    g_seesawRadius = 5.0f;
    g_seesawSide = true;
}

void LoadTrampolines() {
    for (int i = 0; i < 2; ++i) {
        AnimObj& t = g_trampolines[i];
        const std::string name = "TRAMP" + std::to_string(i);
        MAKE_QUAD_BUFFER(name.c_str(), &t.vertexBuffer);
        // The four pictures sit in shared arrays, not in the AnimObj, so one pass loads them; a
        // second would only release and reread them.
        if (i == 0) {
            static const char* const kFiles[4] = {"\\Trampoline1.dds", "\\Trampoline2.dds",
                                                  "\\TrampolineR1.dds", "\\TrampolineR2.dds"};
            GfxTexture** slots[4] = {&g_trampTexL[0], &g_trampTexL[1], &g_trampTexR[0],
                                     &g_trampTexR[1]};
            for (int k = 0; k < 4; ++k) {
                std::string path = std::string(g_startDir) + kFiles[k];
                Status hr = S_OK_STATUS;
                *slots[k] = LoadTexture(*slots[k], path, FILTER_NONE, kTrampolineColourKey, &hr);
                if (Failed(hr)) {
                    REPORT_ERRORF(hr, "D3DXCreateTextureFromFileEx(TRAMP%d, %s)", 0, path.c_str());
                }
            }
        }
        if (t.vertexBuffer) {
            QuadVertex quad[4];
            FillQuadVertices(quad, 32.0f, 32.0f);
            FILL_QUAD_BUFFER(t.vertexBuffer, quad, ("Vertices->Lock(" + name + ")").c_str(),
                             ("Vertices->Unlock(" + name + ")").c_str());
        }
        // The trampolines mirror each other about x = 0. A plank at its limit reaches 167 + 85 =
        // 252 with its end, 43 units short of a trampoline's centre.
        t.x = i == 0 ? -295.0f : 295.0f;
        t.y = -170.0f;
        t.popping = 0;
        t.frame = 0;
        t.radius = 5.0f;
        t.pressed = false;
    }
}

void UpdateSeesaw() {
    if (g_gameState == STATE_PAUSED) {
        return;
    }
    // One mouse count moves the plank one unit.
    g_seesawX += static_cast<float>(g_mouseState.lX);
    // The sum is cut back after the move: 160 plus 12 counts gives 172, which becomes 167.
    if (g_seesawX > kSeesawLimit) {
        g_seesawX = kSeesawLimit;
    } else if (g_seesawX < -kSeesawLimit) {
        g_seesawX = -kSeesawLimit;
    }
    // Outside STATE_RUNNING the plank still slides, but flips and tilts wait.
    if (g_gameState != STATE_RUNNING) {
        return;
    }

    const uint32_t now = g_frameTime;
    if (g_flipRequest) {
        // The flip is instant: the seat and the raised end change sides at once.
        g_seesawTilting = false;
        if (g_seesawSide) {
            g_seesawSide = false;
            g_seesawPicture = SEESAW_RUP;
        } else {
            g_seesawSide = true;
            g_seesawPicture = SEESAW_LUP;
        }
        g_flipRequest = false;
        return;
    }
    // A full tilt takes two steps: from SEESAW_RUP the first shows SEESAW_MID and sets
    // g_seesawTiltDown, the second shows SEESAW_LUP and ends it.
    if (g_seesawTilting && now > g_seesawNextStep) {
        switch (g_seesawPicture) {
            case SEESAW_RUP:
                g_seesawTiltDown = true;
                g_seesawPicture = SEESAW_MID;
                break;
            case SEESAW_LUP:
                g_seesawTiltDown = false;
                g_seesawPicture = SEESAW_MID;
                break;
            default:
                g_seesawPicture = g_seesawTiltDown ? SEESAW_LUP : SEESAW_RUP;
                break;
        }
        if (g_seesawPicture != SEESAW_MID) {
            g_seesawTilting = false;
        }
        // Counted from now, not from the missed deadline, so a slow frame delays the tilt and does
        // not make it skip ahead.
        g_seesawNextStep = now + SeesawTiltStepMs(EffectiveSpeed());
    }
}

uint32_t SeesawTiltStepMs(double speed) {
    // The speed must be above zero, as an infinite quotient has no uint32_t value. The fraction is
    // dropped: speed 4 gives 7 ms, not 7.5.
    return static_cast<uint32_t>(30.0 / speed);
}

void ReleaseTrampolines() {
    for (AnimObj& t : g_trampolines) {
        // The pressed flag is tested first, so the nextFrameTime of a trampoline at rest does not
        // matter.
        if (t.pressed && t.nextFrameTime < g_frameTime) {
            t.frame = 0;
            t.pressed = false;
        }
    }
}
