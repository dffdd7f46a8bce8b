#include "game/Contacts.h"

#include <cstdlib>

int32_t g_popMultiplier = 1;
int32_t g_bouncePops = 0;
int32_t g_blueClearStreak = 0;

void UpdateContacts() {}
void CheckClearedRows() {}
double VaryPercent(double value, int32_t bound) {
    const bool raise = (std::rand() % 2) == 0;
    const double p = static_cast<double>(std::rand() % bound) / 100.0;
    return raise ? value + value * p : value - value * p;
}
bool UpdateLandings(ClownObj&, ClownObj&, double) {
    return false;
}
void UpdateBalloonContacts(ClownObj&) {}
