#pragma once
// The clown: a 64 x 64 sprite with its own simple physics and seven animations,
// the shared table of clown pictures, and the twelve clown objects.
#include <cstdint>
#include <vector>

#include "platform/Graphics.h"
#include "render/SpriteImg.h"

// The clown's role.
enum ClownState : int32_t {
    CLOWN_SEESAW = 0,   // seated on an end of the seesaw, follows it
    CLOWN_JUMP = 1,     // in the air under physics
    CLOWN_DEATH = 2,    // lies on the floor playing the death animation
    CLOWN_BREATHE = 3,  // waits in the reserve row
    CLOWN_DIVE = 4,     // a reserve clown jumping down into play
    CLOWN_HIDDEN = 5,   // spare: not drawn, not playing
    CLOWN_ANGEL = 6,    // an extra life rising to the reserve row
};

// The animation pictures shared by all clowns, loaded once by the first
// LoadClown. A clown only borrows their textures.
struct ClownFrameTable {
    ClownFrameTable();  // fills the fixed timings and counts; pictures load later

    SpriteImg seatLeft;   // "LeftClown1.dds"
    SpriteImg seatRight;  // "LeftClown9.dds"
    SpriteImg jump[4][25];
    float jumpTiming[4][25] = {};  // animation 0: height thresholds; 1-3: ms per picture
    int32_t jumpCount[4] = {};
    int32_t jumpRiseFrames = 0;  // pictures of animation 0 that belong to the rise
    SpriteImg death[1][20];
    int32_t deathTime[1][20] = {};
    int32_t deathCount[1] = {};
    SpriteImg breathe[1][10];
    int32_t breatheTime[1][10] = {};
    int32_t breatheCount[1] = {};
    SpriteImg angel[1][6];
    int32_t angelTime[1][6] = {};
    int32_t angelCount[1] = {};
    SpriteImg dive[1][27];
    int32_t diveTime[1][27] = {};
    int32_t diveCount[1] = {};
    int32_t diveHoldFrames[1] = {};  // the diving clown holds still until this picture
};

extern ClownFrameTable ClownFrames;

class ClownObj : public MovingSprite {
public:
    ClownObj();

    Status Draw() override;                // picks the picture for role and frame, then draws
    void Update(double dt) override;       // role step, then state step
    Status Reset(int32_t state) override;  // starting condition of state; returns 0
    // Loads the shared pictures (first call only), builds the quad and puts the
    // clown into the starting condition of state. 0 or the platform's failure.
    virtual Status LoadClown(int32_t state);

    int32_t clownState = CLOWN_HIDDEN;
    int32_t animIndex = 0;       // animation of the role's family (jump: 0-3)
    int32_t frame = 0;           // picture within the animation
    uint32_t nextFrameTime = 0;  // a time-driven animation advances after this
    int32_t launchPower = 0;     // pending launch: 0 none, 1 weak, 2 medium, 3 strong
    bool seated = false;         // held on the seesaw: no physics, no contacts
    int32_t deathPhase = 0;      // 0 alive, 2 death animation running, 1 finished

private:
    void StartingCondition(int32_t state, bool fromLoad);
    void StepRole(double dt, uint32_t now);
    void StepState(double dt, uint32_t now);
};

// Set once the first LoadClown has loaded ClownFrames.
extern bool s_clownFramesLoaded;

// Motion constants, single-precision values widened to double.
constexpr double kClownGravity = static_cast<double>(0.0005f);
constexpr float kClownRadius = 30.0f;
constexpr int kClownSize = 64;

// The twelve clowns, in update order.
extern ClownObj g_clownStartA;
extern ClownObj g_clownStartB;
extern ClownObj g_clownWait1;
extern ClownObj g_clownWait2;
extern ClownObj g_clownWait3;
extern ClownObj g_clownWait4;
extern ClownObj g_clownSpare1;
extern ClownObj g_clownSpare2;
extern ClownObj g_clownSpare3;
extern ClownObj g_clownSpare4;
extern ClownObj g_clownSpare5;
extern ClownObj g_clownSpare6;

// The two playing clowns; never null.
extern ClownObj* g_pClownA;
extern ClownObj* g_pClownB;
// The reserve row, in row order; the last one dives in next.
extern std::vector<ClownObj*> g_waitingClowns;
// Spare clowns; an extra life takes the last one.
extern std::vector<ClownObj*> g_spareClowns;

void LoadClowns();    // start-up, after LoadSeesaw
void UpdateClowns();  // once per game-path frame, whole scaled milliseconds
void ResetClowns();   // new game (full reset) or the next life after a death
