// The game's state machine and frame step.
#include "game/GameState.h"

int g_gameState = STATE_BEGIN;
int g_lastState = STATE_GNONE;
bool g_quit = false;
uint32_t g_frameTime = 0;
uint32_t g_frameDelta = 0;
uint32_t g_score = 0;
uint32_t g_prevScore = 0;
uint32_t g_lifeScore = 0;
int32_t g_lives = 5;
uint32_t g_extraLivesGiven = 0;
double g_gameSpeed = kBaseSpeed;
double g_nextSpeedUpScore = 1000.0;
double g_lifeSpeed = kBaseSpeed;
uint32_t g_medalsAwarded = 0;
int32_t g_medalsPaid = 0;
uint32_t g_clickBlockUntil = 0;
bool g_ignoreNextClick = false;
bool g_ReacquireMouse = false;
bool g_showHelp = false;
bool g_showHighScores = false;
bool g_gotMedal25000 = false;
bool g_gotMedal10000 = false;
bool g_gotMedal10Mini = false;
bool g_gotMedal10Bounce = false;

void StepFrame(uint32_t /*now*/) {}
void SetStartupState(int /*state*/) {}
void StartNewGame() {}
void OnFocusLost() {}
void OnFocusRegained() {}
double EffectiveSpeed() {
    return g_lifeSpeed < g_gameSpeed ? g_lifeSpeed : g_gameSpeed;
}
void UpdateGameSpeed() {}
void CheckExtraLife() {}
void CheckScoreMedals() {}
void UpdateGameOver() {}
void UpdateWorld() {}
void LoseLife() {}
void OnDeathAnimationEnded() {}
void RunModalWindow(void (*window)()) {
    if (window != nullptr) {
        window();
    }
}
const char* StateName(int state) {
    static const char* const kNames[] = {"STATE_BEGIN",       "STATE_RUNNING",    "STATE_PAUSED",
                                         "STATE_CLOWNDEATH",  "STATE_GAMEOVER",   "STATE_MENU",
                                         "STATE_SPLASH",      "STATE_SPLASHLOGO", "STATE_INACTIVE",
                                         "STATE_GAMEOVERING", "STATE_EXTWINDOW",  "STATE_GNONE"};
    if (state < STATE_BEGIN || state > STATE_GNONE) {
        return "WHO_KNOWS|?";
    }
    return kNames[state];
}
