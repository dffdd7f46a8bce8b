// The game's state machine and frame step.
#include "game/GameState.h"

#include "audio/SoundControls.h"
#include "audio/SoundEffects.h"
#include "frontend/Menu.h"
#include "frontend/Options.h"
#include "game/BalloonRows.h"
#include "game/ClownObj.h"
#include "game/Contacts.h"
#include "game/Medals.h"
#include "game/Seesaw.h"
#include "highscores/HighScoreDialogs.h"
#include "highscores/HighScores.h"
#include "input/Input.h"
#include "platform/Window.h"
#include "render/Scene.h"
#include "report/ErrorReport.h"

namespace {
// Advances the game by one frame per StepFrame call and holds the state variables that the other
// modules share. A frame takes either the menu path (input, menu drawing, options) or the game
// path: speed, extra life and medal checks on the score so far, then input, game-over step, world
// motion, contacts, drawing and requested windows. The contact pass comes late, so its points
// reach the score checks one frame later. Focus changes, lost lives and modal windows redirect the
// flow by rewriting g_gameState and g_lastState.
constexpr const char* kSourceName = kMainModule;

constexpr uint32_t kMinFrameMs = 5;    // closer frames are skipped
constexpr uint32_t kMaxFrameMs = 100;  // a longer stall counts as this
constexpr uint32_t kExtraLifeScore = 10000;
constexpr uint32_t kPayoutStarted = 10;  // added to g_medalsAwarded when the payout starts
}  // namespace

int g_gameState = STATE_BEGIN;
int g_lastState = STATE_GNONE;
uint32_t g_frameTime = 0;
uint32_t g_frameDelta = 0;
uint32_t g_score = 0;
uint32_t g_prevScore = 0;
uint32_t g_lifeScore = 0;
int32_t g_lives = 5;
uint32_t g_extraLivesGiven = 0;
uint32_t g_angelsOwed = 0;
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

void StepFrame(uint32_t now) {
    // Unsigned subtraction survives the clock's wrap: g_frameTime 4294967291 and now 5 give 10.
    g_frameDelta = now - g_frameTime;
    // g_frameTime stays unstamped on this exit, so short intervals add up: calls 2 ms apart are
    // skipped at 2 and 4 and run at 6.
    if (g_frameDelta < kMinFrameMs) {
        Win().Sleep(1);
        return;
    }
    if (g_frameDelta > kMaxFrameMs) {
        g_frameDelta = kMaxFrameMs;
    }
    // The real clock value is stored even after clamping, so a 3000 ms stall moves the game by 100
    // ms and the rest is dropped, not caught up.
    g_frameTime = now;
    g_lifeScore += g_score - g_prevScore;

    // A pause or focus loss over the menu keeps drawing the menu; without the g_lastState test the
    // game path would run instead.
    const bool menuPath = g_gameState == STATE_MENU ||
                          ((g_gameState == STATE_PAUSED || g_gameState == STATE_INACTIVE) &&
                           g_lastState == STATE_MENU);
    if (menuPath) {
        ProcessInput();
        DrawMenuFrame();
        if (g_showOptions) {
            ShowOptions();
        }
        return;
    }

    UpdateGameSpeed();
    CheckExtraLife();
    CheckScoreMedals();
    // Stamped before the contact pass, so points scored there appear as the difference added to
    // g_lifeScore at the next frame.
    g_prevScore = g_score;
    ProcessInput();
    UpdateGameOver();
    UpdateWorld();
    UpdateContacts();
    DrawGameFrame();
    if (g_showHelp) {
        ShowHelp();
    }
    if (g_showHighScores) {
        ShowHighScores();
    }
    if (g_showOptions) {
        ShowOptions();
    }
}

void SetStartupState(int state) {
    if (g_gameState == STATE_INACTIVE) {
        g_lastState = state;
    } else {
        g_gameState = state;
    }
}

void StartNewGame() {
    g_gameState = STATE_BEGIN;
    ResetClowns();
    RefillRedRow(false);
    RefillBlueRow(true);
    RefillYellowRow(true);
    ResetMedals();
    g_lives = 5;
    g_score = 0;
    g_clickBlockUntil = g_frameTime + kClickBlockMs;
    g_ranking = 12;
    g_gameSpeed = kBaseSpeed;
    g_lifeSpeed = kBaseSpeed;
    g_nextSpeedUpScore = 1000.0;
    g_extraLivesGiven = 0;
    g_angelsOwed = 0;
    // Undoes the -1 left by the last game over; the payout test needs a count from 0.
    g_medalsPaid = 0;
    g_seesawTilting = false;
}

void OnFocusLost() {
    DumpStates();
    g_ReacquireMouse = true;
    // A state already paused or inactive must not overwrite g_lastState. Running, focus lost,
    // focus regained, focus lost again still remembers STATE_RUNNING.
    if (g_gameState != STATE_INACTIVE && g_gameState != STATE_PAUSED) {
        g_lastState = g_gameState;
    }
    g_gameState = STATE_INACTIVE;
}

void OnFocusRegained() {
    DumpStates();
    if (g_lastState == STATE_MENU) {
        g_gameState = STATE_MENU;
        g_lastState = STATE_GNONE;
        return;
    }
    // Play never resumes by itself: g_lastState keeps the state to resume, except that
    // STATE_INACTIVE is cleared below, as returning to it would make no sense.
    g_gameState = STATE_PAUSED;
    if (g_lastState == STATE_INACTIVE) {
        TRACE("  lastState = STATE_INACTIVE");
        g_lastState = STATE_GNONE;
    } else if (g_lastState == STATE_GNONE) {
        TRACE("  lastState = STATE_GNONE");
    } else if (g_lastState == STATE_RUNNING) {
        g_ReacquireMouse = true;
    }
}

double EffectiveSpeed() {
    // After a death g_lifeSpeed is back at the base, so a game speed of 0.98 yields about 0.7,
    // while g_gameSpeed keeps its gains.
    return g_lifeSpeed < g_gameSpeed ? g_lifeSpeed : g_gameSpeed;
}

void UpdateGameSpeed() {
    // Exactly 1000 points is not enough. A jump to 3500 with the threshold at 1000 is worked off
    // over three frames, ending at 4000.
    if (static_cast<double>(g_score) <= g_nextSpeedUpScore) {
        return;
    }
    g_nextSpeedUpScore += 1000.0;
    float increment;
    // The step depends on the present score, not on the threshold passed: at 5010 points it is
    // 0.05 even if the threshold was still 4000.
    if (g_score < 5000) {
        increment = 0.07f;
    } else if (g_score < 10000) {
        increment = 0.05f;
    } else if (g_score < 15000) {
        increment = 0.03f;
    } else if (g_score < 20000) {
        increment = 0.02f;
    } else if (g_score < 25000) {
        increment = 0.015f;
    } else if (g_score < 30000) {
        increment = 0.012f;
    } else if (g_score < 35000) {
        increment = 0.01f;
    } else if (g_score < 40000) {
        increment = 0.008f;
    } else {
        increment = 0.007f;
    }
    g_gameSpeed += static_cast<double>(increment);
}

namespace {
bool GameIsOver() {
    return g_gameState == STATE_GAMEOVER || g_gameState == STATE_GAMEOVERING;
}

// The last spare becomes an extra-life angel rising to the reserve row at x.
void SendAngel(float x) {
    // The caller must have checked that g_spareClowns is not empty. The pointer moves from the
    // spare list to the waiting list, so a clown is never in both.
    ClownObj* angel = g_spareClowns.back();
    g_spareClowns.pop_back();
    angel->clownState = CLOWN_ANGEL;
    angel->x = x;
    angel->y = 120.0f;
    angel->SetVelocity(0.0f, 0.05f);
    angel->frame = 0;
    angel->nextFrameTime = g_frameTime + 100;
    g_waitingClowns.push_back(angel);
}
}  // namespace

void CheckExtraLife() {
    // 64-bit, so that the threshold cannot wrap however many lives were given.
    const uint64_t threshold = (static_cast<uint64_t>(g_extraLivesGiven) + 1) * kExtraLifeScore;
    if (GameIsOver()) {
        return;
    }
    // Reaching the threshold is enough, and one life is given per call: 25000 points with none
    // given yet pay out over two frames.
    if (g_score >= threshold) {
        g_extraLivesGiven += 1;
        g_lives += 1;
        PlaySound(g_sndHallelu);
        if (!g_spareClowns.empty()) {
            // The angel heads for the next free place of the row.
            SendAngel(static_cast<float>((g_lives - 2) * 30 - 80));
            return;
        }
        // Every clown object is in use: the life counts at once, and its clown
        // flies in as soon as a death frees one.
        g_angelsOwed += 1;
    }
    if (g_angelsOwed > 0 && !g_spareClowns.empty()) {
        g_angelsOwed -= 1;
        // The life was counted when it was earned, so only the place is worked out here, from the
        // row before the angel joins it: 3 waiting clowns give x = 10.
        SendAngel(-80.0f + 30.0f * static_cast<float>(g_waitingClowns.size()));
    }
}

void CheckScoreMedals() {
    if (GameIsOver()) {
        return;
    }
    // The tests are independent, so several medals can fall in one frame, yet the sound plays
    // once.
    bool awarded = false;
    if (!g_gotMedal25000 && g_score >= 25000) {
        AwardMedal(g_medal25000, g_gotMedal25000);
        awarded = true;
    }
    if (!g_gotMedal10000 && g_lifeScore >= 10000) {
        AwardMedal(g_medal10000, g_gotMedal10000);
        awarded = true;
    }
    if (!g_gotMedal10Mini && g_miniLaunchStreak >= 10) {
        AwardMedal(g_medal10Mini, g_gotMedal10Mini);
        awarded = true;
    }
    if (!g_gotMedal10Bounce && g_bouncePopFrames >= 10) {
        AwardMedal(g_medal10Bounce, g_gotMedal10Bounce);
        awarded = true;
    }
    if (awarded) {
        PlaySound(g_sndOohLala);
    }
}

void UpdateGameOver() {
    if (g_gameState != STATE_GAMEOVERING) {
        return;
    }
    // Adding 10 also marks the payout as begun, so this block runs once. Three awards make the
    // counter 13, and the test below then waits for 13 - 10 = 3 finished payouts; with no awards
    // it passes in the same frame.
    if (g_medalsAwarded < kPayoutStarted) {
        PlaySound(g_sndElvis);
        g_medalAllRows.BeginPayout();
        g_medal3Blue.BeginPayout();
        g_medal25000.BeginPayout();
        g_medal10Mini.BeginPayout();
        g_medal10000.BeginPayout();
        g_medal10Bounce.BeginPayout();
        g_medalsAwarded += kPayoutStarted;
    }
    // Compared as signed 64-bit, because in a mixed 32-bit comparison a g_medalsPaid of -1 would
    // turn into 4294967295 and pass.
    if (static_cast<int64_t>(g_medalsPaid) >=
        static_cast<int64_t>(g_medalsAwarded) - kPayoutStarted) {
        // A tie with the last place does not enter the table.
        if (g_score > g_hiScores[kHiScorePlaces - 1]) {
            EnterHighScore();
        }
        ShowHighScores();
        SaveHighScores();
        // Set after the dialogs, since focus changes while they are open can rewrite g_gameState.
        // The score is cleared last because the name dialog and the table insertion read it.
        g_gameState = STATE_GAMEOVER;
        g_score = 0;
        g_medalsPaid = -1;
    }
}

// Tests no state itself, and StepFrame calls it during a pause too, so any halt has to come from
// the functions called here.
void UpdateWorld() {
    MoveRedRow();
    MoveBlueRow();
    MoveYellowRow();
    UpdateSeesaw();
    UpdateClowns();
    UpdateMedals();
    ReleaseTrampolines();
}

// Makes no exception for the last life: called with g_lives at 1, it leaves 0 and
// STATE_CLOWNDEATH.
void LoseLife() {
    g_lives -= 1;
    g_gameState = STATE_CLOWNDEATH;
    g_lifeSpeed = kBaseSpeed;
    g_lifeScore = 0;
    g_miniLaunchStreak = 0;
    g_bouncePopFrames = 0;
}

void RunModalWindow(void (*window)()) {
    // Kept in a local, because focus events during the window may overwrite both state globals.
    const int remembered = g_gameState;
    g_gameState = STATE_EXTWINDOW;
    if (window != nullptr) {
        window();
    }
    ForgetShownFrame();  // the box stood over the window
    g_gameState = remembered;
    g_lastState = STATE_GNONE;
}

SoundMoment CurrentSoundMoment() {
    const bool away = g_gameState == STATE_PAUSED || g_gameState == STATE_INACTIVE;
    // The first value follows the same rule as StepFrame's menu path: paused over the menu gives
    // true and true, the open menu true and false.
    return SoundMoment{g_gameState == STATE_MENU || (away && g_lastState == STATE_MENU), away};
}

const char* StateName(int state) {
    // Indexed by the state's value, so the order must match the GameState enumeration, and a new
    // state needs its name at the same position.
    static const char* const kNames[] = {"STATE_BEGIN",       "STATE_RUNNING",    "STATE_PAUSED",
                                         "STATE_CLOWNDEATH",  "STATE_GAMEOVER",   "STATE_MENU",
                                         "STATE_SPLASH",      "STATE_SPLASHLOGO", "STATE_INACTIVE",
                                         "STATE_GAMEOVERING", "STATE_EXTWINDOW",  "STATE_GNONE"};
    if (state < STATE_BEGIN || state > STATE_GNONE) {
        return "WHO_KNOWS|?";
    }
    return kNames[state];
}

std::string StateDumpText() {
    return std::string("State:") + StateName(g_gameState) + " LastState:" + StateName(g_lastState);
}

void DumpStates() {
    REPORT_SILENT(0, StateDumpText().c_str());
}
