#pragma once
// The six trick-shot medals: award, slide to the slot row, payout at game over.
#include <cstdint>
#include <string>

#include "render/SpriteImg.h"

enum MedalState : int32_t {
    MEDAL_IDLE = 0,     // not awarded, or paid out
    MEDAL_SLIDING = 1,  // awarded, moving left to its slot
    MEDAL_PARKED = 2,   // resting in its slot
    MEDAL_WAITING = 3,  // game over: waiting for its payout turn
    MEDAL_RISING = 4,   // paid: its points rise as red text
};

class MedalObj : public MovingSprite {
public:
    Status ResetState() override;  // idle at (340, -215), order 0
    Status Draw() override;        // picture, or the points text while rising
    Status BuildQuad() override;   // the quad, then ResetState
    void Update(double dt) override;
    Status Reset(int32_t order) override;  // awarded with this sequence number

    Status LoadWithPoints(std::string fileName, int32_t points);
    void BeginPayout();

    int32_t order = 0;  // award sequence number in this game; 0 while not awarded
    int32_t medalState = MEDAL_IDLE;
    double timer = 0.0;  // countdown of MEDAL_WAITING and MEDAL_RISING, ms
    int32_t points = 0;

private:
    void DrawPoints();
};

// In table order: loaded, updated, drawn and reset in this order.
extern MedalObj g_medalAllRows;   // all three rows cleared at once, 3000
extern MedalObj g_medal3Blue;     // the blue row cleared three times in a row, 5000
extern MedalObj g_medal25000;     // 25000 points, 2000
extern MedalObj g_medal10Mini;    // ten mini launches in a row, 500
extern MedalObj g_medal10000;     // 10000 points within one life, 2000
extern MedalObj g_medal10Bounce;  // pops in ten passes of one bounce, 1000

extern int32_t g_medalBonus;  // points of the medals awarded and not yet paid
extern bool g_gotMedalAllRows;
extern bool g_gotMedal3Blue;
extern int32_t g_miniLaunchStreak;  // consecutive weak seesaw launches
extern int32_t g_bouncePopFrames;   // contact passes with a pop since the last launch

constexpr double kMedalParkY = -215.0;
constexpr double kMedalStartX = 340.0;

void LoadMedals();
void UpdateMedals();
void ResetMedals();
// Gives the medal the next sequence number and sets its flag.
void AwardMedal(MedalObj& medal, bool& flag);
