/*
 * Carries each medal from its award through to its payout. AwardMedal hands out a sequence number,
 * which fixes both the slot the medal slides to and its turn at game over. UpdateMedals then
 * advances every medal by real frame time, and BeginPayout switches the awarded ones from resting
 * to a timed wait, after which their points enter g_score. UpdateGameOver ends the game by
 * comparing the finished payouts with the awards, so the counters must be reset together with the
 * medals.
 */
#include "game/Medals.h"

#include <cstdio>
#include <cstring>

#include "audio/SoundEffects.h"
#include "game/Contacts.h"
#include "game/GameState.h"
#include "render/FontText.h"
#include "render/Scene.h"

namespace {
constexpr double kSlideVx = -0.5;                      // units per ms
constexpr double kRiseVy = static_cast<double>(0.1f);  // units per ms
constexpr double kWaitPerOrderMs = 1000.0;
constexpr double kRiseMs = 2000.0;
constexpr uint32_t kPointsColour = 0xFFFF0000;  // opaque red

MedalObj* const kMedals[6] = {&g_medalAllRows, &g_medal3Blue, &g_medal25000,
                              &g_medal10Mini,  &g_medal10000, &g_medal10Bounce};
}  // namespace

MedalObj g_medalAllRows;
MedalObj g_medal3Blue;
MedalObj g_medal25000;
MedalObj g_medal10Mini;
MedalObj g_medal10000;
MedalObj g_medal10Bounce;

int32_t g_medalBonus = 0;
bool g_gotMedalAllRows = false;
bool g_gotMedal3Blue = false;
int32_t g_miniLaunchStreak = 0;
int32_t g_bouncePopFrames = 0;

Status MedalObj::ResetState() {
    MovingSprite::ResetState();
    x = kMedalStartX;
    y = kMedalParkY;
    // Order 0 marks a medal as not awarded: Update, Draw and BeginPayout all pass over it.
    order = 0;
    medalState = MEDAL_IDLE;
    timer = 0.0;
    return 0;
}

Status MedalObj::BuildQuad() {
    MovingSprite::BuildQuad();
    return ResetState();
}

// The position is not touched, so the slide starts from where ResetState parked the medal. The
// points are only promised in g_medalBonus until the payout.
Status MedalObj::Reset(int32_t n) {
    order = n;
    g_medalBonus += points;
    vx = kSlideVx;
    medalState = MEDAL_SLIDING;
    return 0;
}

void MedalObj::Update(double dt) {
    if (order == 0 || medalState == MEDAL_IDLE) {
        return;
    }
    x += dt * vx;
    y += dt * vy;
    // Slots are 35 units apart from the left: order 1 rests at -302 and order 2 at -267. From x =
    // 340 the first medal needs 642 / 0.5 = 1284 ms.
    const float slotX = static_cast<float>(order) * 35.0f - 337.0f;
    switch (medalState) {
        case MEDAL_WAITING:
            // The timer is tested before it is lowered, so the change comes in the update after it
            // has dropped below zero.
            if (timer < 0.0) {
                vy = kRiseVy;
                medalState = MEDAL_RISING;
                g_score += static_cast<uint32_t>(points);
                g_medalBonus -= points;
                timer = kRiseMs;
                PlaySound(g_sndRegister);
            } else {
                timer -= dt;
            }
            break;
        case MEDAL_RISING:
            if (timer < 0.0) {
                medalState = MEDAL_IDLE;
                // Counted once, since the idle state set here makes later updates return early;
                // UpdateGameOver waits for this count.
                g_medalsPaid += 1;
            } else {
                timer -= dt;
            }
            break;
        case MEDAL_SLIDING:
        case MEDAL_PARKED:
            // The slide moves left and may step past the slot, in which case the medal is set
            // exactly on it.
            if (x > static_cast<double>(slotX)) {
                medalState = MEDAL_SLIDING;
            } else {
                vx = 0.0;
                x = static_cast<double>(slotX);
                medalState = MEDAL_PARKED;
            }
            break;
        default:
            break;
    }
}

void MedalObj::BeginPayout() {
    if (order != 0) {
        medalState = MEDAL_WAITING;
        // Payouts start about a second apart in award order: order 3 waits 3000 ms. Each rise
        // lasts 2000 ms, so neighbouring ones overlap.
        timer = static_cast<double>(order) * kWaitPerOrderMs;
    }
}

Status MedalObj::LoadWithPoints(std::string fileName, int32_t value) {
    points = value;
    return Load(fileName);
}

Status MedalObj::Draw() {
    if (order == 0) {
        return 0;
    }
    switch (medalState) {
        case MEDAL_SLIDING:
        case MEDAL_PARKED:
        case MEDAL_WAITING:
            MovingSprite::Draw();
            break;
        case MEDAL_RISING:
            DrawPoints();
            break;
        default:
            break;
    }
    return 0;
}

// The medal's points in red picture-font text, 5 units left of and 30 above
// its centre. Results are not looked at; nothing is drawn without a font.
void MedalObj::DrawPoints() {
    char text[16];
    const int length = std::snprintf(text, sizeof(text), "%d", points);
    // Converts centred coordinates with y upward to text coordinates with y downward: a medal at
    // (0, 0) puts its text at (315, 210).
    DrawFontText(text, length, static_cast<float>(x + 315.0), static_cast<float>(210.0 - y),
                 kPointsColour);
}

void LoadMedals() {
    g_medalAllRows.LoadWithPoints("AllRowsSmall.tga", 3000);
    g_medal3Blue.LoadWithPoints("3BlueSmall.tga", 5000);
    g_medal25000.LoadWithPoints("25000Small.tga", 2000);
    g_medal10Mini.LoadWithPoints("10MiniSmall.tga", 500);
    g_medal10000.LoadWithPoints("10000Small.tga", 2000);
    g_medal10Bounce.LoadWithPoints("10BounceMSmall.tga", 1000);
}

void UpdateMedals() {
    // Real milliseconds, not scaled by EffectiveSpeed, so medals move at the same pace however
    // fast the game runs.
    const double dt = static_cast<double>(g_frameDelta);
    for (MedalObj* medal : kMedals) {
        medal->Update(dt);
    }
}

void ResetMedals() {
    g_gotMedalAllRows = false;
    g_gotMedal3Blue = false;
    g_gotMedal25000 = false;
    g_gotMedal10Mini = false;
    g_gotMedal10000 = false;
    g_gotMedal10Bounce = false;
    // Also removes the 10 added at the start of a payout; otherwise the next game's first medal
    // would not get number 1.
    g_medalsAwarded = 0;
    g_blueClearStreak = 0;
    g_lifeScore = 0;
    g_prevScore = 0;
    g_miniLaunchStreak = 0;
    g_bouncePopFrames = 0;
    for (MedalObj* medal : kMedals) {
        medal->ResetState();
    }
    g_medalBonus = 0;
}

void AwardMedal(MedalObj& medal, bool& flag) {
    // Raised before use so that numbering starts at 1, as 0 means not awarded.
    g_medalsAwarded += 1;
    medal.Reset(static_cast<int32_t>(g_medalsAwarded));
    flag = true;
}
