/*
 * Resolves what the two clowns touch in a frame and turns it into score, bounces, launches and
 * lost lives. UpdateContacts skips a seated clown and sends a flying one either to the balloon
 * test or to the landing test. A seesaw landing goes through Land, which swaps the roles of the
 * two clowns and restarts the pop counters that the balloon test builds up. Pops also lower the
 * per-row counts that CheckClearedRows reads; UpdateContacts does not call it, so the row medals
 * and refills are a separate step.
 */
#include "game/Contacts.h"

#include <cmath>
#include <cstdlib>

#include "audio/SoundEffects.h"
#include "game/BalloonRows.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Medals.h"
#include "game/Seesaw.h"

namespace {
constexpr double kTrampolineVx = static_cast<double>(0.13f);
constexpr double kTrampolineVy = static_cast<double>(0.44f);
constexpr double kLifeSpeedStep = static_cast<double>(0.06f);
constexpr uint32_t kTrampolinePressMs = 150;
constexpr double kFloorY = -200.0;

struct PopRow {
    AnimObj* balloons;
    int32_t* left;
    int32_t points;
    int32_t skill;
    uint32_t reports;  // which failing calls of the pop sound are reported
};

double Distance(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// Sends the clown back from the balloon it popped: each velocity component
// that points toward the balloon's centre is reversed and varied by up to 20%,
// then one time in three the horizontal velocity is reversed once more.
void Deflect(ClownObj& c, const AnimObj& b) {
    // Only a velocity that points at the balloon is reversed, so a clown already moving away is
    // not pulled back into it. With equal coordinates that axis is left alone.
    if ((b.x > c.x && c.vx > 0.0) || (b.x < c.x && c.vx < 0.0)) {
        c.vx = VaryPercent(-c.vx, 20);
    }
    if ((b.y > c.y && c.vy > 0.0) || (b.y < c.y && c.vy < 0.0)) {
        c.vy = VaryPercent(-c.vy, 20);
    }
    if (std::rand() % 3 == 0) {
        c.vx = -c.vx;
    }
}

// d is the clown's x minus the x of the end it hits. Landing more than 8 units to the outer side
// gives 3, more than 8 to the inner side gives 1, and the rest, exactly 8 included, gives 2. The
// left end mirrors the right: d = -10 is 3 on the left but 1 on the right.
int32_t LaunchPower(bool rightEnd, double d) {
    if (rightEnd) {
        return d > 8.0 ? 3 : (d < -8.0 ? 1 : 2);
    }
    return d < -8.0 ? 3 : (d > 8.0 ? 1 : 2);
}

// The falling clown c lands on the raised end and throws the other clown o.
void Land(ClownObj& c, ClownObj& o, bool rightEnd, float endX, double speed) {
    const uint32_t now = g_frameTime;
    const int32_t power = LaunchPower(rightEnd, c.x - static_cast<double>(endX));
    // A single launch of power 2 or 3 breaks the streak; CheckScoreMedals looks for ten weak ones
    // in a row.
    g_miniLaunchStreak = power == 1 ? g_miniLaunchStreak + 1 : 0;

    // The thrown clown takes the reversed horizontal speed of the landing one. Its vertical speed
    // is not set here; only launchPower is handed over.
    o.seated = false;
    o.vx = -c.vx;
    o.clownState = CLOWN_JUMP;
    o.animIndex = std::rand() % 4;
    o.frame = 0;
    if (o.animIndex != 0) {
        o.nextFrameTime = now + static_cast<uint32_t>(ClownFrames.jumpTiming[o.animIndex][0]);
    }
    o.launchPower = power;

    c.seated = true;
    c.launchPower = 0;
    c.clownState = CLOWN_SEESAW;
    c.animIndex = 0;
    c.frame = 0;

    // The side now names the end holding the clown that just sat down, which UpdateLandings
    // compares with the next touch.
    g_seesawSide = rightEnd;
    g_seesawTilting = true;
    g_seesawNextStep = now + SeesawTiltStepMs(speed);

    g_popMultiplier = 1;
    g_bouncePops = 0;
    g_bouncePopFrames = 0;

    // Each landing wins back some of the speed lost with a life. With a game speed of 0.8, 0.7
    // goes to 0.76 and then 0.82; the overshoot is harmless because EffectiveSpeed takes the
    // smaller value.
    if (g_lifeSpeed < g_gameSpeed) {
        g_lifeSpeed += kLifeSpeedStep;
    }
    PlayQuiet(power == 1 ? g_sndBoing2 : g_sndBoing);
}
}  // namespace

int32_t g_popMultiplier = 1;
int32_t g_bouncePops = 0;
int32_t g_blueClearStreak = 0;

// The percentage runs from 0 to bound - 1. With bound 20 the largest change is 19%, so 0.2 ends
// between 0.162 and 0.238.
double VaryPercent(double value, int32_t bound) {
    const bool raise = (std::rand() % 2) == 0;
    const double p = static_cast<double>(std::rand() % bound) / 100.0;
    return raise ? value + value * p : value - value * p;
}

void UpdateBalloonContacts(ClownObj& c) {
    const PopRow rows[3] = {
        {g_redRow, &g_redLeft, kRedPoints, kRedSkill, POP_REPORT_PLAY},
        {g_blueRow, &g_blueLeft, kBluePoints, kBlueSkill, POP_REPORT_NONE},
        {g_yellowRow, &g_yellowLeft, kYellowPoints, kYellowSkill, POP_REPORT_ALL},
    };
    bool poppedAny = false;
    for (const PopRow& row : rows) {
        for (int i = 0; i < kBalloonsPerRow; ++i) {
            AnimObj& b = row.balloons[i];
            if (b.hidden || b.popped) {
                continue;
            }
            const double d = Distance(c.x, c.y, b.x, b.y);
            // Touching means strictly closer than the two radii together; a distance equal to
            // their sum is a miss.
            if (!(static_cast<double>(c.radius + b.radius) > d)) {
                continue;
            }
            poppedAny = true;
            // Points use the factor from before this pop. The count covers all colours but is
            // compared with the threshold of the row just hit: a third pop doubles later points if
            // it is red, whereas a blue or yellow one does so only from the fifth.
            g_score += static_cast<uint32_t>(row.points * g_popMultiplier);
            b.popped = true;
            *row.left -= 1;
            g_bouncePops += 1;
            if (g_bouncePops >= row.skill) {
                g_popMultiplier = 2;
            }
            b.popping = 1;
            b.frame = 0;
            PlayPop(b.x, row.reports);
            // While this count is above zero the clown flies straight on through the balloons it
            // pops.
            if (g_noDeflectLandings <= 0) {
                Deflect(c, b);
            }
            // From the eleventh pop of a bounce on, every pop turns a rising clown down.
            if (g_bouncePops > 10 && c.vy > 0.0) {
                c.vy = -c.vy;
            }
        }
    }
    // Counts passes with a pop, not balloons: three balloons popped in one pass add 1.
    if (poppedAny) {
        g_bouncePopFrames += 1;
    }
}

bool UpdateLandings(ClownObj& c, ClownObj& o, double speed) {
    const uint32_t now = g_frameTime;
    // A rising clown is ignored by trampolines and seesaw, so one that was just thrown is not
    // caught again while still within reach.
    const bool falling = c.vy < 0.0;

    // Trampolines: a bounce ends the whole contact pass for this frame.
    for (int t = 0; t < 2; ++t) {
        AnimObj& tramp = g_trampolines[t];
        const double reach = static_cast<double>(tramp.radius + c.radius);
        if (falling && Distance(c.x, c.y, tramp.x, tramp.y) < reach) {
            tramp.pressed = true;
            tramp.popping = 0;
            tramp.frame = 1;
            tramp.nextFrameTime = now + kTrampolinePressMs;
            // A bounce made while the flag is set only clears it; later ones suspend deflection,
            // and seesaw touches count that down.
            if (!g_firstTrampBounce) {
                g_noDeflectLandings = 2;
            }
            g_firstTrampBounce = false;
            PlayQuiet(g_sndBoing);
            c.vx = t == 0 ? kTrampolineVx : -kTrampolineVx;
            c.vy = kTrampolineVy;
            return true;
        }
    }

    // Seesaw ends: the right end first, then the left. Only a falling clown is caught.
    const double reach = static_cast<double>(g_seesawRadius + c.radius);
    const float endY = g_seesawY + kSeesawEndY;
    const float rightX = g_seesawX + kSeesawEndX;
    const float leftX = g_seesawX - kSeesawEndX;
    int touched = 0;  // 1 right, -1 left
    if (falling && Distance(c.x, c.y, rightX, endY) < reach) {
        touched = 1;
    } else if (falling && Distance(c.x, c.y, leftX, endY) < reach) {
        touched = -1;
    }
    if (touched != 0) {
        if (g_noDeflectLandings > 0) {
            g_noDeflectLandings -= 1;
        }
        // The raised end is the one the seated clown is not on.
        const bool rightEnd = touched == 1;
        if (rightEnd != g_seesawSide) {
            Land(c, o, rightEnd, rightEnd ? rightX : leftX, speed);
        }
    }

    // Floor.
    if (c.y <= kFloorY && g_gameState == STATE_RUNNING && c.deathPhase != 2) {
        PlaySound(g_sndVault);
        c.animIndex = 0;
        c.deathPhase = 2;
        c.clownState = CLOWN_DEATH;
        c.frame = 0;
        c.nextFrameTime = now + static_cast<uint32_t>(ClownFrames.deathTime[0][0]);
        LoseLife();
    }
    return false;
}

void UpdateContacts() {
    const double speed = EffectiveSpeed();
    ClownObj* const clowns[2] = {g_pClownA, g_pClownB};
    for (int pass = 0; pass < 2; ++pass) {
        ClownObj& c = *clowns[pass];
        ClownObj& other = *clowns[1 - pass];
        // seated is read anew in each pass: if the first clown lands and throws the second, the
        // second is tested in this same frame.
        if (c.seated) {
            continue;
        }
        if (c.y > 0.0 && c.clownState != CLOWN_DIVE) {
            UpdateBalloonContacts(c);
        } else if (UpdateLandings(c, other, speed)) {
            return;
        }
    }
}

void CheckClearedRows() {
    const bool redEmpty = g_redLeft < 1;
    if (redEmpty) {
        // Red and yellow clear the streak before blue adds to it, so a blue row emptied together
        // with a red one counts as 1, not as a continuation.
        g_blueClearStreak = 0;
    }
    const bool yellowEmpty = g_yellowLeft < 1;
    if (yellowEmpty) {
        g_blueClearStreak = 0;
    }
    const bool blueEmpty = g_blueLeft < 1;
    if (blueEmpty) {
        g_blueClearStreak += 1;
    }

    bool medalNow = false;
    if (!g_gotMedalAllRows && redEmpty && blueEmpty && yellowEmpty) {
        AwardMedal(g_medalAllRows, g_gotMedalAllRows);
        medalNow = true;
    }
    if (!g_gotMedal3Blue && g_blueClearStreak == 3) {
        AwardMedal(g_medal3Blue, g_gotMedal3Blue);
        medalNow = true;
    }
    if (medalNow) {
        PlaySound(g_sndOohLala);
    }

    // The refills come last and work from the saved flags, so refilling one row cannot affect the
    // medal tests above.
    if (redEmpty) {
        RefillRedRow(!medalNow);
    }
    if (blueEmpty) {
        RefillBlueRow(true);
    }
    if (yellowEmpty) {
        RefillYellowRow(true);
    }
}
