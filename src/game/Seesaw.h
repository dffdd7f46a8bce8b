#pragma once
// The seesaw the player slides and flips, and the two trampolines.
#include <cstdint>

#include "game/BalloonRows.h"
#include "platform/Graphics.h"

// Pictures of the plank, indices into g_seesawTex.
enum SeesawPicture : int32_t {
    SEESAW_LUP = 0,  // left end up
    SEESAW_MID = 1,  // level
    SEESAW_RUP = 2,  // right end up
};

extern GfxVertexBuffer* g_seesawVB;  // the plank's quad, 256 x 128
extern GfxTexture* g_seesawTex[3];
extern float g_seesawX;       // centre x, always within -167..167
extern float g_seesawY;       // centre y, -135
extern float g_seesawRadius;  // contact radius of each end
extern bool g_seesawSide;     // end of the seated clown: false left, true right
extern int32_t g_seesawPicture;
extern bool g_seesawTilting;       // the tilt animation runs
extern bool g_seesawTiltDown;      // a tilt passing the level picture steps toward SEESAW_LUP
extern uint32_t g_seesawNextStep;  // time after which the tilt takes its next step
extern bool g_flipRequest;         // a click in STATE_RUNNING; consumed by UpdateSeesaw

// Index 0 the left, 1 the right trampoline; frame 0 at rest, 1 pressed.
extern AnimObj g_trampolines[2];
extern GfxTexture* g_trampTexL[2];
extern GfxTexture* g_trampTexR[2];

// While above 0, pops do not deflect the clown. Set to 2 by a trampoline bounce.
extern int32_t g_noDeflectLandings;
// The next trampoline bounce is the first after a full clown reset.
extern bool g_firstTrampBounce;

// Geometry, relative to the plank's centre.
constexpr float kSeesawLimit = 167.0f;
constexpr float kSeesawEndX = 85.0f;
constexpr float kSeesawEndY = -20.0f;
constexpr float kSeatX = 90.0f;
constexpr float kSeatY = -32.0f;

void LoadSeesaw();       // before LoadClowns
void LoadTrampolines();  // after LoadClowns
void UpdateSeesaw();     // mouse motion, flip, tilt
void ReleaseTrampolines();
// One tilt step of the plank at the given speed factor: trunc(30 / speed) ms.
uint32_t SeesawTiltStepMs(double speed);
