#pragma once
// The three rows of ten balloons that drift across the upper play field, and
// the balloon record AnimObj (also used for the two trampolines).
#include <cstdint>

#include "platform/Graphics.h"
#include "render/QuadBuffer.h"

// One balloon (or trampoline). Textures are shared by the whole row and owned
// by nobody: they live, like the vertex buffer, until the program ends.
struct AnimObj {
    GfxVertexBuffer* vertexBuffer = nullptr;  // own 4-vertex quad, written once at load
    float x = 0.0f;                           // centre
    float y = 0.0f;
    double speed = 0.0;            // units per ms at speed factor 1; the sign is the direction
    float radius = 0.0f;           // contact radius
    GfxTexture* textures[6] = {};  // 0-3 idle frames, 4-5 popping frames
    int32_t frame = 0;             // 0-3 while idle, 0-1 while popping
    int32_t popping = 0;           // 1: the popping animation runs (slot 4 + frame is shown)
    uint32_t nextFrameTime = 0;    // frame advances once g_frameTime is past this
    bool hidden = false;           // gone: not drawn, not hit
    bool popped = false;           // hit; cannot be hit again until the row is refilled
    bool pressed = false;          // trampolines only: showing the pressed picture
};

constexpr int kBalloonsPerRow = 10;
constexpr uint32_t kWorldColourKey = 0xFFFF00FF;  // opaque magenta is transparent
constexpr uint32_t kBalloonFrameMs = 150;         // one animation step

extern AnimObj g_redRow[kBalloonsPerRow];     // top, y 180, moving right
extern AnimObj g_blueRow[kBalloonsPerRow];    // middle, y 150, moving left
extern AnimObj g_yellowRow[kBalloonsPerRow];  // bottom, y 120, moving right

// Balloons of each row that are not popped; 10 after every refill.
extern int32_t g_redLeft;
extern int32_t g_blueLeft;
extern int32_t g_yellowLeft;

// Start-up: textures and quads of each row (needs the device and g_startDir).
void LoadRedRow();
void LoadBlueRow();
void LoadYellowRow();

// Once per game-path frame: motion, wrap and animation.
void MoveRedRow();
void MoveBlueRow();
void MoveYellowRow();

// Bring every balloon of the row back; award selects the row-clear reward.
void RefillRedRow(bool award);
void RefillBlueRow(bool award);
void RefillYellowRow(bool award);
