#include "game/BalloonRows.h"

AnimObj g_redRow[kBalloonsPerRow];
AnimObj g_blueRow[kBalloonsPerRow];
AnimObj g_yellowRow[kBalloonsPerRow];

int32_t g_redLeft = 10;
int32_t g_blueLeft = 10;
int32_t g_yellowLeft = 10;

void LoadRedRow() {}
void LoadBlueRow() {}
void LoadYellowRow() {}

void MoveRedRow() {}
void MoveBlueRow() {}
void MoveYellowRow() {}

void RefillRedRow(bool) {}
void RefillBlueRow(bool) {}
void RefillYellowRow(bool) {}
