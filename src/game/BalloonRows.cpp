/*
 * Loads, drifts, animates and refills three rows of ten balloons. The public load and move
 * functions hand a RowDef to LoadRow or MoveRow, so the rows differ only in that data and in their
 * refill rewards. Loading comes first, as it sets the positions, speeds and pictures that moving
 * relies on. A balloon whose popping is non-zero is played to its end and hidden by MoveRow, and
 * stays hidden until RefillRow clears its flags and restores the row's count.
 */
#include "game/BalloonRows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/SoundEffects.h"
#include "game/Contacts.h"
#include "game/GameState.h"
#include "render/Scene.h"
#include "report/ErrorReport.h"

namespace {
constexpr const char* kSourceName = kMainModule;

// The single-precision 0.1 widened, the pace of every row.
constexpr double kRowSpeed = static_cast<double>(0.1f);
constexpr float kBalloonRadius = 12.0f;
constexpr float kWrapEdge = 300.0f;

struct RowDef {
    AnimObj* row;
    int32_t* left;
    const char* stem;      // "RBALL", "BBALL", "YBALL"
    const char* files[3];  // idle, first popping, second popping picture
    float y;
    double speed;
};

const RowDef kRed{g_redRow, &g_redLeft,
                  "RBALL",  {"\\RedBaloon1.dds", "\\RedBaloon2.dds", "\\RedBaloon3.dds"},
                  180.0f,   kRowSpeed};
const RowDef kBlue{g_blueRow, &g_blueLeft,
                   "BBALL",   {"\\BlueBaloon1.dds", "\\BlueBaloon2.dds", "\\BlueBaloon3.dds"},
                   150.0f,    -kRowSpeed};
const RowDef kYellow{
    g_yellowRow, &g_yellowLeft,
    "YBALL",     {"\\YellowBaloon1.dds", "\\YellowBaloon2.dds", "\\YellowBaloon3.dds"},
    120.0f,      kRowSpeed};

void LoadRow(const RowDef& def) {
    // A second loading replaces the pictures the row's balloons share.
    for (GfxTexture*& shared : def.row[0].textures) {
        // All ten balloons hold the same six pointers, so releasing through balloon 0 alone drops
        // each texture once.
        if (shared != nullptr) {
            shared->Release();
        }
    }
    // Slots 0-3 take the idle picture, 4 and 5 the two popping pictures. The
    // popping slots are reported under the "3" label of the last idle slot.
    GfxTexture* textures[6] = {};
    // The idle file is loaded four times, one texture per slot, so the release loop above can
    // treat all six slots alike. Slot 4 gives file index 1 and slot 5 gives index 2.
    for (int slot = 0; slot < 6; ++slot) {
        const char* file = def.files[slot < 4 ? 0 : slot - 3];
        std::string path = std::string(g_startDir) + file;
        Status hr = CreateTextureFromFileEx(g_pd3dDevice, path.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8,
                                            POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT,
                                            kWorldColourKey, nullptr, nullptr, &textures[slot]);
        if (Failed(hr)) {
            // A failed picture leaves a null slot and loading goes on, so the row still gets its
            // positions and speeds.
            textures[slot] = nullptr;
            REPORT_ERRORF(hr, "D3DXCreateTextureFromFileEx(%s%d, %s)", def.stem,
                          slot < 4 ? slot : 3, path.c_str());
        }
    }

    QuadVertex quad[4];
    FillQuadVertices(quad, 32.0f, 32.0f);
    for (int i = 0; i < kBalloonsPerRow; ++i) {
        AnimObj& b = def.row[i];
        const std::string name = def.stem + std::to_string(i);
        MAKE_QUAD_BUFFER(name.c_str(), &b.vertexBuffer);
        std::memcpy(b.textures, textures, sizeof(textures));
        if (b.vertexBuffer) {
            FILL_QUAD_BUFFER(b.vertexBuffer, quad, ("Vertices->Lock(" + name + ")").c_str(),
                             ("Vertices->Unlock(" + name + ")").c_str());
        }
        // Ten balloons 60 apart, from -300 to 240, fill the 600 units of one wrap, so the gaps
        // stay equal when a balloon changes sides.
        b.x = static_cast<float>(60 * i - 300);
        b.y = def.y;
        b.speed = def.speed;
        b.radius = kBalloonRadius;
        b.frame = std::rand() % 4;
        b.popping = 0;
        b.nextFrameTime = g_frameTime + kBalloonFrameMs;
        b.hidden = false;
        b.popped = false;
    }
    *def.left = kBalloonsPerRow;
}

bool RowsMove() {
    switch (g_gameState) {
        case STATE_BEGIN:
        case STATE_RUNNING:
        case STATE_CLOWNDEATH:
        case STATE_GAMEOVER:
        case STATE_GAMEOVERING:
            return true;
        default:
            return false;
    }
}

void MoveRow(const RowDef& def) {
    if (!RowsMove()) {
        return;
    }
    // The fraction of a millisecond is kept: 16 ms at speed factor 1 moves a red balloon about 1.6
    // units. Hidden balloons move too and so keep their place in the row.
    const double step = EffectiveSpeed() * static_cast<double>(g_frameDelta);
    const bool leftward = def.speed < 0.0;
    for (int i = 0; i < kBalloonsPerRow; ++i) {
        AnimObj& b = def.row[i];
        b.x = static_cast<float>(static_cast<double>(b.x) + step * b.speed);
        // Shifting by 600 instead of setting the edge keeps the overshoot: 301.5 becomes -298.5.
        if (!leftward && b.x > kWrapEdge) {
            b.x -= 600.0f;
        } else if (leftward && b.x < -kWrapEdge) {
            b.x += 600.0f;
        }
        if (g_frameTime > b.nextFrameTime) {
            if (b.popping == 0) {
                b.frame = b.frame == 3 ? 0 : b.frame + 1;
            } else if (b.frame == 1) {
                b.hidden = true;
            } else {
                b.frame += 1;
            }
            b.nextFrameTime = g_frameTime + kBalloonFrameMs;
        }
    }
}

// Leaves x alone, since hidden balloons kept drifting and the row is still evenly spaced. The
// frame is drawn again because a pop leaves it at 1.
void RefillRow(const RowDef& def) {
    for (int i = 0; i < kBalloonsPerRow; ++i) {
        AnimObj& b = def.row[i];
        b.hidden = false;
        b.popped = false;
        b.popping = 0;
        b.frame = std::rand() % 4;
    }
    *def.left = kBalloonsPerRow;
}
}  // namespace

AnimObj g_redRow[kBalloonsPerRow];
AnimObj g_blueRow[kBalloonsPerRow];
AnimObj g_yellowRow[kBalloonsPerRow];

int32_t g_redLeft = kBalloonsPerRow;
int32_t g_blueLeft = kBalloonsPerRow;
int32_t g_yellowLeft = kBalloonsPerRow;

void LoadRedRow() {
    LoadRow(kRed);
}
void LoadBlueRow() {
    LoadRow(kBlue);
}
void LoadYellowRow() {
    LoadRow(kYellow);
}

void MoveRedRow() {
    MoveRow(kRed);
}
void MoveBlueRow() {
    MoveRow(kBlue);
}
void MoveYellowRow() {
    MoveRow(kYellow);
}

// The row-clear rewards: the red row pays only with its sound; the blue and
// yellow rows pay whenever a game is under way, and clap only when awarded.
void RefillRedRow(bool award) {
    RefillRow(kRed);
    if (award) {
        PlaySound(g_sndSexyGroo);
        g_score += kRedBonus;
    }
}

void RefillBlueRow(bool award) {
    RefillRow(kBlue);
    if (award) {
        RestartSound(g_sndClap);
    }
    // Does not depend on award: a call with award false in STATE_RUNNING still adds the bonus, so
    // only STATE_BEGIN gives a refill without points.
    if (g_gameState != STATE_BEGIN) {
        g_score += kBlueBonus;
    }
}

void RefillYellowRow(bool award) {
    RefillRow(kYellow);
    if (award) {
        RestartSound(g_sndClap);
    }
    if (g_gameState != STATE_BEGIN) {
        g_score += kYellowBonus;
    }
}
