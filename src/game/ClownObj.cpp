/*
 * Moves, animates and draws the twelve clowns and decides which two of them are playing.
 * LoadClowns fills the shared picture table through its first LoadClown. UpdateClowns then gives
 * each clown a role step, which follows the seesaw or picks the picture, and a state step, which
 * applies launches, gravity and the bounds. Draw turns the role and picture number into a borrowed
 * texture. ResetClowns either sends a reserve clown in for a dead one or restores the opening
 * line-up, depending on g_gameState.
 */
#include "game/ClownObj.h"

#include <cstdio>
#include <cstdlib>

#include "game/Contacts.h"
#include "game/GameState.h"
#include "game/Seesaw.h"
#include "render/FrameNotes.h"
#include "render/QuadBuffer.h"
#include "render/Scene.h"
#include "report/ErrorReport.h"

namespace {
constexpr const char* kSourceName = "ClownObj";

// Upward speed of the opening jump in units per ms. Against kClownGravity it lifts a clown by
// about 0.4 * 0.4 / (2 * 0.0005) = 160 units, so from y -125 to roughly 35.
constexpr double kStartVy = static_cast<double>(0.4f);
// Indexed by launchPower - 1. Without the ceiling the three powers would rise by about 240, 348
// and 384 units.
constexpr double kLaunchVy[3] = {static_cast<double>(0.49f), static_cast<double>(0.59f),
                                 static_cast<double>(0.62f)};
constexpr double kLaunchVx[3] = {static_cast<double>(0.1f), static_cast<double>(0.1f),
                                 static_cast<double>(0.15f)};
constexpr double kWall = 300.0;
constexpr double kCeiling = 200.0;
constexpr double kFloor = -200.0;
// A jumping clown asks for the check of cleared rows only while it is below this height.
constexpr double kClearCheckY = -70.0;
constexpr double kAngelRowY = 200.0;

// Heights for the basic jump: the first 10 ascend and serve the rise, the other 15 descend and
// serve the fall. StepRole relies on that order when it takes the first entry above the clown.
constexpr float kBasicJumpHeights[25] = {-50, 0,   50,  90,   120,  145,  170, 195, 220,
                                         230, 210, 190, 160,  130,  100,  80,  50,  20,
                                         0,   -40, -80, -100, -120, -130, -140};

// The fixed timings and counts of the picture table.
void FillTimings(ClownFrameTable& t) {
    // Pictures per jump animation, none above the 25 slots of the table; the order matches
    // animIndex.
    const int32_t jumpCounts[4] = {25, 16, 21, 24};
    for (int a = 0; a < 4; ++a) {
        t.jumpCount[a] = jumpCounts[a];
        for (int i = 0; i < 25; ++i) {
            float value = 0.0f;
            if (a == 0) {
                value = kBasicJumpHeights[i];
            } else if (i < jumpCounts[a]) {
                // Animation 3 leaves its first picture after 1 ms and shows the others for 50 ms;
                // animations 1 and 2 use 70 ms throughout. Slots past an animation's count stay 0.
                value = a == 3 ? (i == 0 ? 1.0f : 50.0f) : 70.0f;
            }
            t.jumpTiming[a][i] = value;
        }
    }
    t.jumpRiseFrames = 10;
    t.deathCount[0] = 20;
    for (int32_t& ms : t.deathTime[0]) {
        ms = 33;
    }
    t.breatheCount[0] = 10;
    for (int32_t& ms : t.breatheTime[0]) {
        ms = 200;
    }
    t.angelCount[0] = 6;
    for (int32_t& ms : t.angelTime[0]) {
        ms = 100;
    }
    t.diveCount[0] = 27;
    for (int i = 0; i < 27; ++i) {
        // Pictures 0-4 get 30 ms, 5-17 get 100 ms, 18-25 get 150 ms. The last gets 10 s, so the
        // wrap back to picture 0 comes late.
        t.diveTime[0][i] = i < 5 ? 30 : (i < 18 ? 100 : (i < 26 ? 150 : 10000));
    }
    // The drop starts at picture 13. Pictures 1 to 12 come before it and take at least 4 * 30 + 8
    // * 100 = 920 ms.
    t.diveHoldFrames[0] = 13;
}

// File numbers start at 1 while the slots start at 0: slot 0 is "Death01.tga" with two digits,
// "Breathe1.tga" without. The array must hold at least count pictures.
void LoadNumbered(SpriteImg* pictures, int count, const char* stem, bool twoDigits) {
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof(name), twoDigits ? "%s%02d.tga" : "%s%d.tga", stem, i + 1);
        pictures[i].Load(name);
    }
}

void LoadFrameTable(ClownFrameTable& t) {
    t.seatLeft.Load("LeftClown1.dds");
    t.seatRight.Load("LeftClown9.dds");
    // Same order as animIndex, which selects the row of the jump table.
    static const char* const kJumpStems[4] = {"BasicJump", "SideFlip", "BackFlip", "Spin"};
    // The counts must be set before the loads below, which use them as loop limits.
    FillTimings(t);
    for (int a = 0; a < 4; ++a) {
        LoadNumbered(t.jump[a], t.jumpCount[a], kJumpStems[a], true);
    }
    LoadNumbered(t.death[0], t.deathCount[0], "Death", true);
    LoadNumbered(t.breathe[0], t.breatheCount[0], "Breathe", false);
    LoadNumbered(t.angel[0], t.angelCount[0], "AngelClown", true);
    LoadNumbered(t.dive[0], t.diveCount[0], "NextLifeJump", true);
}

// A time-driven picture: the next one (wrapping) once `now` is past the due time.
void AdvanceByTime(ClownObj& c, uint32_t now, int32_t count, const int32_t* times) {
    // Moves on by one picture per call at most, however late the call is. The next due time counts
    // from now, so lost time is not caught up.
    if (now > c.nextFrameTime) {
        c.frame += 1;
        if (c.frame >= count) {
            c.frame = 0;
        }
        c.nextFrameTime = now + static_cast<uint32_t>(times[c.frame]);
    }
}

GfxTexture* PictureOf(const SpriteImg& sprite) {
    return sprite.texture;
}

// Picture indices are kept inside their tables whatever a caller left in them.
int32_t Clamp(int32_t value, int32_t count) {
    return value < 0 ? 0 : (value >= count ? count - 1 : value);
}
}  // namespace

ClownFrameTable::ClownFrameTable() {
    // The counts are in place from construction on, so Clamp has valid limits even before a
    // picture is loaded.
    FillTimings(*this);
}

bool s_clownFramesLoaded = false;

ClownObj::ClownObj() {
    // Building a clown marks the table as not loaded, so the next LoadClown reads the pictures
    // again.
    s_clownFramesLoaded = false;
}

// Sets position, motion, seat flag and first picture for four of the roles. Another state returns
// before clownState is touched and leaves the clown as it was. Callers clear launchPower and
// deathPhase themselves.
void ClownObj::StartingCondition(int32_t state, bool fromLoad) {
    switch (state) {
        case CLOWN_SEESAW:
            // Takes the right end of the seesaw; from the next update on StepRole moves the clown
            // to the end that g_seesawSide names.
            x = static_cast<double>(g_seesawX + kSeatX);
            y = static_cast<double>(g_seesawY + kSeatY);
            vx = vy = ax = ay = 0.0;
            seated = true;
            break;
        case CLOWN_JUMP:
            // Exactly on the left wall, which does not count as a hit because StepState tests for
            // x < -kWall.
            x = -300.0;
            y = -125.0;
            vx = 0.0;
            vy = kStartVy;
            ax = ay = 0.0;
            seated = false;
            break;
        case CLOWN_BREATHE:
            x = 0.0;
            y = 200.0;
            vx = vy = ax = ay = 0.0;
            seated = false;
            break;
        case CLOWN_HIDDEN:
            x = 0.0;
            y = 0.0;
            vx = vy = ax = ay = 0.0;
            seated = false;
            break;
        default:
            return;
    }
    clownState = state;
    animIndex = 0;
    if (state == CLOWN_BREATHE) {
        // A first load keeps the frame on an odd draw; a reset always draws one.
        if (!fromLoad || std::rand() % 2 == 0) {
            frame = std::rand() % ClownFrames.breatheCount[0];
        }
        // A frame kept from before may belong to a longer animation, so it is limited before it
        // indexes breatheTime.
        frame = Clamp(frame, ClownFrames.breatheCount[0]);
        nextFrameTime = g_frameTime + static_cast<uint32_t>(ClownFrames.breatheTime[0][frame]);
    } else {
        frame = 0;
    }
}

Status ClownObj::LoadClown(int32_t state) {
    if (!s_clownFramesLoaded) {
        LoadFrameTable(ClownFrames);
        s_clownFramesLoaded = true;
    }
    width = kClownSize;
    height = kClownSize;
    // The textures belong to the shared table, so the sprite must not release them.
    ownsTexture = false;

    GfxVertexBuffer* buffer = nullptr;
    // The new buffer is made before the old one is released, so a failure leaves the previous quad
    // in place and skips the starting condition.
    Status hr = MAKE_QUAD_BUFFER("Sprite", &buffer);
    if (Failed(hr)) {
        return hr;
    }
    if (vertexBuffer) {
        vertexBuffer->Release();  // a second load replaces the clown's own quad
    }
    vertexBuffer = buffer;
    SpriteImg::BuildQuad();

    StartingCondition(state, true);
    launchPower = 0;
    deathPhase = 0;
    radius = kClownRadius;
    return 0;
}

Status ClownObj::Reset(int32_t state) {
    switch (state) {
        case CLOWN_JUMP:
            StartingCondition(state, false);
            // The opening jump goes with a seesaw whose right end is the seat, which is where the
            // seated partner is placed.
            g_seesawPicture = SEESAW_LUP;
            g_seesawSide = true;
            break;
        case CLOWN_SEESAW:
        case CLOWN_BREATHE:
        case CLOWN_HIDDEN:
            StartingCondition(state, false);
            break;
        default:
            // An unknown state is reported and keeps its role and position, but the launch, death
            // phase and radius below are still reset.
            REPORT_ERROR(state, "Inside Reset(), forgot to add to this...");
            break;
    }
    launchPower = 0;
    deathPhase = 0;
    radius = kClownRadius;
    return 0;
}

void ClownObj::Update(double dt) {
    const uint32_t now = g_frameTime;
    // The role step goes first: a jump's picture follows the height left by the last update, and
    // an angel that reaches the reserve row here is already exempt from physics in StepState.
    StepRole(dt, now);
    StepState(dt, now);
}

void ClownObj::StepRole(double dt, uint32_t now) {
    const ClownFrameTable& t = ClownFrames;
    switch (clownState) {
        case CLOWN_SEESAW:
            x = static_cast<double>(g_seesawSide ? g_seesawX + kSeatX : g_seesawX - kSeatX);
            y = static_cast<double>(g_seesawY + kSeatY);
            vx = vy = ax = ay = 0.0;
            break;
        case CLOWN_JUMP: {
            // A clown in the air keeps its picture while the game is paused or inactive; the
            // breathing and angel cases have no such test.
            if (g_gameState == STATE_PAUSED || g_gameState == STATE_INACTIVE) {
                break;
            }
            animIndex = Clamp(animIndex, 4);
            if (animIndex == 0) {
                // The basic jump's picture follows the height: rise pictures while
                // going up, fall pictures while coming down.
                const int32_t rise = t.jumpRiseFrames;
                int32_t chosen = -1;
                if (vy >= 0.0) {
                    for (int32_t i = 0; i < rise; ++i) {
                        // The first threshold above the clown wins: rising at y 100 passes -50, 0,
                        // 50 and 90 and stops at 120, picture 4.
                        if (y < static_cast<double>(t.jumpTiming[0][i])) {
                            chosen = i;
                            break;
                        }
                    }
                } else {
                    // Searches backwards from the lowest threshold: falling at y 100 passes
                    // picture 14 (100 is not below 100) and stops at 130, picture 13.
                    for (int32_t i = t.jumpCount[0] - 1; i >= rise; --i) {
                        if (y < static_cast<double>(t.jumpTiming[0][i])) {
                            chosen = i;
                            break;
                        }
                    }
                }
                // Above all thresholds of its half the clown shows picture 9, the last of the
                // rise.
                frame = chosen >= 0 ? chosen : rise - 1;
            } else if (now > nextFrameTime) {
                frame += 1;
                if (frame >= t.jumpCount[animIndex]) {
                    frame = 0;
                }
                // The display times are whole milliseconds; adding them as such
                // keeps the stamp right across a wrap of the clock.
                nextFrameTime = now + static_cast<uint32_t>(t.jumpTiming[animIndex][frame]);
            }
            // Repeated on each update while the clown is this low, whether it rises or falls.
            if (y < kClearCheckY) {
                CheckClearedRows();
            }
            break;
        }
        case CLOWN_BREATHE:
            AdvanceByTime(*this, now, t.breatheCount[0], t.breatheTime[0]);
            break;
        case CLOWN_ANGEL:
            AdvanceByTime(*this, now, t.angelCount[0], t.angelTime[0]);
            // The angel rises at its own steady vy; StepState leaves it out of gravity.
            y += dt * vy;
            if (y >= kAngelRowY) {
                // The angel has joined the reserve row.
                y = 220.0;
                vy = 0.0;
                clownState = CLOWN_BREATHE;
            }
            break;
        default:
            break;
    }
}

void ClownObj::StepState(double dt, uint32_t now) {
    const ClownFrameTable& t = ClownFrames;
    // Only two game states do anything here: running moves the clowns, clown death plays the dying
    // clown's pictures. In the others everything stays put.
    if (g_gameState == STATE_RUNNING) {
        if (seated || clownState == CLOWN_BREATHE) {
            return;
        }
        if (clownState == CLOWN_DIVE) {
            // The diver holds still until its jump picture, then drops straight down.
            if (frame >= t.diveHoldFrames[0]) {
                vy = vy - dt * kClownGravity;
                y += vy * dt;
            }
            AdvanceByTime(*this, now, t.diveCount[0], t.diveTime[0]);
        }
        if (launchPower != 0) {
            // Powers 1 and 2 select entries 0 and 1; any other nonzero value gets the strongest
            // launch.
            const int p = launchPower >= 1 && launchPower <= 2 ? launchPower - 1 : 2;
            // The launch keeps the sideways direction. A clown with vx 0 goes to the right.
            const bool leftward = vx < 0.0;
            vy = kLaunchVy[p];
            vx = leftward ? -kLaunchVx[p] : kLaunchVx[p];
            // Cleared so that the launch works once; otherwise gravity would be overruled on each
            // update.
            launchPower = 0;
        }
        // Divers and angels have their own motion above. Hidden spares do pass through here: they
        // fall unseen and end on the floor, so whoever brings one into play must set its position.
        // At kFloor exactly the motion stops.
        if (clownState != CLOWN_DIVE && clownState != CLOWN_ANGEL && y > kFloor) {
            vy = (vy - dt * kClownGravity) + dt * ay;
            y += vy * dt;
            vx += dt * ax;
            x += vx * dt;
        }
        // The clown is put back on the wall and its sideways speed and acceleration are mirrored:
        // x 304 with vx 0.1 becomes 300 with -0.1.
        if (x > kWall) {
            x = kWall;
            vx = -vx;
            ax = -ax;
        } else if (x < -kWall) {
            x = -kWall;
            vx = -vx;
            ax = -ax;
        }
        // Divers are exempt because they start in the reserve row at 220, above this limit, and
        // would be snapped down to 200. For the others vx is kept, so the clown glides on and
        // falls from the next step.
        if (y > kCeiling && clownState != CLOWN_DIVE) {
            y = kCeiling;
            vy = 0.0;
            ay = 0.0;
            return;
        }
        if (y < kFloor) {
            y = kFloor;
            vx = vy = ax = ay = 0.0;
        }
    } else if (g_gameState == STATE_CLOWNDEATH) {
        // Phase 2 means the animation is still running; phase 1 ends this branch for good, so the
        // game state below is set once per death.
        if (clownState != CLOWN_DEATH || deathPhase != 2 || !(now > nextFrameTime)) {
            return;
        }
        // Pictures 0 to 18 advance here. From the first change to the end of the animation pass at
        // least 19 * 33 = 627 ms.
        if (frame < t.deathCount[0] - 1) {
            nextFrameTime = now + static_cast<uint32_t>(t.deathTime[0][Clamp(frame, 20)]);
            frame += 1;
        } else {
            // The last picture stays on screen.
            g_gameState = g_lives > 0 ? STATE_CLOWNDEATH : STATE_GAMEOVERING;
            deathPhase = 1;
        }
    }
}

// Device failures are reported and drawing goes on, so the result is 0 even then.
Status ClownObj::Draw() {
    Status hr = 0;
    FrameNotes* notes = NotingFrame();
    if (g_pd3dDevice && notes == nullptr) {
        Matrix4 world;
        MatrixTranslation(&world, static_cast<float>(x), static_cast<float>(y), 0.0f);
        hr = g_pd3dDevice->SetTransform(TS_WORLD, &world);
        if (Failed(hr)) {
            REPORT_ERROR(hr, "SetTransform(CLOWN)");
        }
    }

    const ClownFrameTable& t = ClownFrames;
    GfxTexture* picture = nullptr;
    const char* label = nullptr;
    switch (clownState) {
        case CLOWN_SEESAW:
            // The picture must match the end of the seesaw that StepRole seats the clown on: side
            // true is the right end.
            if (seated && g_seesawSide) {
                picture = PictureOf(t.seatRight);
                label = "SetTexture(CLOWN SsRight)";
            } else {
                picture = PictureOf(t.seatLeft);
                label = "SetTexture(CLOWN SsLeft)";
            }
            break;
        case CLOWN_JUMP: {
            const int32_t a = Clamp(animIndex, 4);
            picture = PictureOf(t.jump[a][Clamp(frame, t.jumpCount[a])]);
            label = "SetTexture(CLOWN Jump)";
            break;
        }
        case CLOWN_DEATH:
            picture = PictureOf(t.death[0][Clamp(frame, t.deathCount[0])]);
            label = "SetTexture(CLOWN Death)";
            break;
        case CLOWN_BREATHE:
            picture = PictureOf(t.breathe[0][Clamp(frame, t.breatheCount[0])]);
            label = "SetTexture(CLOWN Breathe)";
            break;
        case CLOWN_DIVE:
            picture = PictureOf(t.dive[0][Clamp(frame, t.diveCount[0])]);
            label = "SetTexture(CLOWN Dive)";
            break;
        case CLOWN_HIDDEN:
            return 0;
        case CLOWN_ANGEL:
            picture = PictureOf(t.angel[0][Clamp(frame, t.angelCount[0])]);
            label = "SetTexture(CLOWN Angel)";
            break;
        default:
            if (notes != nullptr) {
                notes->Unusable();  // drawn, and reported, as every time
                return 0;
            }
            REPORT_ERROR(hr, "Inside Draw(), forgot to add to this...");
            break;
    }
    if (label) {
        Status texResult = SetTexture(picture);
        if (Failed(texResult)) {
            REPORT_ERROR(texResult, label);
        }
    }
    SpriteImg::Draw();
    return 0;
}

// The clowns, their lists and the shared picture table are defined here in
// this order, so the table (built last) is destroyed first: the clowns only
// borrow its textures and release nothing but their own quads. The medals of
// Medals.cpp may be built before or after these; no constructor or destructor
// of either touches the other.
ClownObj g_clownStartA;
ClownObj g_clownStartB;
ClownObj g_clownWait1;
ClownObj g_clownWait2;
ClownObj g_clownWait3;
ClownObj g_clownWait4;
ClownObj g_clownSpare1;
ClownObj g_clownSpare2;
ClownObj g_clownSpare3;
ClownObj g_clownSpare4;
ClownObj g_clownSpare5;
ClownObj g_clownSpare6;

ClownObj* g_pClownA = &g_clownStartA;
ClownObj* g_pClownB = &g_clownStartB;
std::vector<ClownObj*> g_waitingClowns;
std::vector<ClownObj*> g_spareClowns;

ClownFrameTable ClownFrames;

namespace {
// Row order from left to right; the last entry is the first to dive.
ClownObj* const kWaiting[4] = {&g_clownWait1, &g_clownWait2, &g_clownWait3, &g_clownWait4};
ClownObj* const kSpares[6] = {&g_clownSpare1, &g_clownSpare2, &g_clownSpare3,
                              &g_clownSpare4, &g_clownSpare5, &g_clownSpare6};
// Fixed update order, independent of the lists and of which clowns are playing.
ClownObj* const kAllClowns[12] = {&g_clownStartA, &g_clownStartB, &g_clownWait1,  &g_clownWait2,
                                  &g_clownWait3,  &g_clownWait4,  &g_clownSpare1, &g_clownSpare2,
                                  &g_clownSpare3, &g_clownSpare4, &g_clownSpare5, &g_clownSpare6};

float WaitingX(int k) {
    // Places 0 to 3 stand at x -80, -50, -20 and 10.
    return -80.0f + 30.0f * static_cast<float>(k);
}
}  // namespace

void LoadClowns() {
    g_clownStartA.LoadClown(CLOWN_JUMP);
    g_pClownA = &g_clownStartA;
    g_clownStartB.LoadClown(CLOWN_SEESAW);
    g_pClownB = &g_clownStartB;
    g_waitingClowns.clear();
    for (int k = 0; k < 4; ++k) {
        kWaiting[k]->LoadClown(CLOWN_BREATHE);
        // Has to follow LoadClown, whose starting condition puts the clown at x 0, y 200.
        kWaiting[k]->SetPosition(WaitingX(k), 220.0f);
        g_waitingClowns.push_back(kWaiting[k]);
    }
    g_spareClowns.clear();
    for (ClownObj* spare : kSpares) {
        spare->LoadClown(CLOWN_HIDDEN);
        spare->SetPosition(120.0f, 200.0f);
        g_spareClowns.push_back(spare);
    }
}

void UpdateClowns() {
    // The physics advances in whole scaled milliseconds.
    const double scaled = static_cast<double>(g_frameDelta) * EffectiveSpeed();
    // The fraction is dropped and not carried over: a delta of 5 ms at speed 1.5 gives 7.5, so the
    // clowns move by 7 ms.
    const double dt = static_cast<double>(static_cast<uint32_t>(scaled));
    for (ClownObj* clown : kAllClowns) {
        clown->Update(dt);
    }
}

void ResetClowns() {
    g_noDeflectLandings = 0;
    switch (g_gameState) {
        case STATE_CLOWNDEATH: {
            // Points at the global pointer itself, so storing through it swaps the playing clown.
            // A is looked at first, and one call replaces one clown at most.
            ClownObj** slot = nullptr;
            if (g_pClownA->deathPhase != 0) {
                slot = &g_pClownA;
            } else if (g_pClownB->deathPhase != 0) {
                slot = &g_pClownB;
            }
            if (!slot) {
                ReportError("TumbarooMain", __LINE__, 0,
                            "ResetClowns() - STATE_CLOWNDEATH, but no clowns marked dead", true);
                return;
            }
            if (g_waitingClowns.empty()) {
                // No reserve clown to send in: the dead clown stays where it lies.
                return;
            }
            ClownObj* dead = *slot;
            dead->clownState = CLOWN_HIDDEN;
            // The dead clown joins the spares with its deathPhase still set; only the clown
            // leaving the reserve is cleared below.
            g_spareClowns.push_back(dead);
            ClownObj* next = g_waitingClowns.back();
            g_waitingClowns.pop_back();
            *slot = next;
            // The diver keeps its place in the row and drops from there. nextFrameTime is not set
            // either, so its first picture lasts for what was left of the breathing picture.
            next->clownState = CLOWN_DIVE;
            next->animIndex = 0;
            next->frame = 0;
            // A clown that died before may come back through the reserve with its old phase; left
            // set, it would be taken for the dead one on the next call.
            next->deathPhase = 0;
            break;
        }
        case STATE_GAMEOVER:
        case STATE_GAMEOVERING:
        case STATE_RUNNING:
        case STATE_PAUSED:
        case STATE_BEGIN:
            g_firstTrampBounce = true;
            g_clownStartA.Reset(CLOWN_JUMP);
            g_pClownA = &g_clownStartA;
            g_clownStartB.Reset(CLOWN_SEESAW);
            g_pClownB = &g_clownStartB;
            // Both lists are rebuilt from the fixed arrays, so each clown returns to its first
            // role whatever happened in play, and none is listed twice.
            g_waitingClowns.clear();
            for (int k = 0; k < 4; ++k) {
                kWaiting[k]->Reset(CLOWN_BREATHE);
                kWaiting[k]->SetPosition(WaitingX(k), 220.0f);
                g_waitingClowns.push_back(kWaiting[k]);
            }
            g_spareClowns.clear();
            for (ClownObj* spare : kSpares) {
                spare->Reset(CLOWN_HIDDEN);
                g_spareClowns.push_back(spare);
            }
            break;
        default:
            ReportError("TumbarooMain", __LINE__, g_gameState,
                        "Inside Reset_Clowns(), shouldn't be here...", true);
            break;
    }
}
