#pragma once
// The per-frame contact pass of the two playing clowns (balloons, trampolines,
// seesaw ends, floor), the scoring of pops and the row-clear bonuses.
#include <cstdint>

class ClownObj;

extern int32_t g_popMultiplier;    // 1 or 2, the factor of each pop's points
extern int32_t g_bouncePops;       // balloons popped since the last seesaw launch
extern int32_t g_blueClearStreak;  // blue clears since the last red or yellow clear

// Points, clear bonus and skill threshold of the rows.
constexpr int32_t kRedPoints = 100, kBluePoints = 30, kYellowPoints = 10;
constexpr int32_t kRedBonus = 1000, kBlueBonus = 300, kYellowBonus = 100;
constexpr int32_t kRedSkill = 3, kBlueSkill = 5, kYellowSkill = 5;

// Once per game-path frame, after the world update.
void UpdateContacts();
// Refills every emptied row (with its bonus) and awards the row medals.
void CheckClearedRows();
// value raised or lowered by a random whole percentage below bound (bound > 0).
double VaryPercent(double value, int32_t bound);

// The landing half of the pass for one clown: trampolines, seesaw ends, floor.
// Returns true when a trampoline bounce ends the whole pass for this frame.
bool UpdateLandings(ClownObj& clown, ClownObj& other, double speed);
// The balloon half of the pass for one clown.
void UpdateBalloonContacts(ClownObj& clown);
