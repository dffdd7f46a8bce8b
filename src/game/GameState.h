#pragma once
// The game's state machine and the frame step that drives everything else.
//
// `g_gameState` is the one switch every module consults; `g_lastState` is the
// state to return to after a pause, the menu, a focus loss or a modal window.
// The shell calls StepFrame() once per loop iteration with the millisecond
// clock and forwards the window's focus changes to OnFocusLost() and
// OnFocusRegained(). Real time (g_frameTime, g_frameDelta) drives animation
// frames, medal timers and click blocking; the world moves by
// g_frameDelta x EffectiveSpeed() milliseconds of game time.
#include <cstdint>
#include <string>

#include "report/Program.h"

// A plain int enumeration: g_gameState and g_lastState hold these values.
enum GameState : int {
    STATE_BEGIN = 0,        // a new game is set up; the clowns wait for the first click
    STATE_RUNNING = 1,      // play
    STATE_PAUSED = 2,       // paused by the player, or focus came back after a loss
    STATE_CLOWNDEATH = 3,   // a clown fell; a click sends in the next one
    STATE_GAMEOVER = 4,     // the table is updated; a click or F2 starts a new game
    STATE_MENU = 5,         // the menu screens
    STATE_SPLASH = 6,       // the splash picture while resources load
    STATE_SPLASHLOGO = 7,   // the logo picture, first of all
    STATE_INACTIVE = 8,     // the window lost focus or was minimised by the player
    STATE_GAMEOVERING = 9,  // the last life is gone; medal payout and high-score entry
    STATE_EXTWINDOW = 10,   // a modal help box or high-score list is open
    STATE_GNONE = 11,       // no state; only ever the value of g_lastState
};

// The single-precision 0.7 held in a double (0.699999988079071): the speed of
// a new game and of every new life.
constexpr double kBaseSpeed = static_cast<double>(0.7f);
constexpr uint32_t kClickBlockMs = 200;  // clicks and F2 are blocked this long

// Game variables (start values in parentheses).
extern int g_gameState;  // current state (STATE_BEGIN)
extern int g_lastState;  // state to return to (STATE_GNONE)
// g_quit, the flag that ends the main loop, is in report/Program.h.
extern uint32_t g_frameTime;        // clock value of the current frame, ms (stamped at start-up)
extern uint32_t g_frameDelta;       // real ms since the previous frame, 5 to 100 (0)
extern uint32_t g_score;            // score of the current game (0)
extern uint32_t g_prevScore;        // g_score at the previous frame's bookkeeping (0)
extern uint32_t g_lifeScore;        // points since the current life began (0)
extern int32_t g_lives;             // lives left, counting the clown in play (5)
extern uint32_t g_extraLivesGiven;  // extra lives given in this game (0)
// Extra lives counted while every clown object was in use; each one's angel
// flies in as soon as a death frees a clown (0).
extern uint32_t g_angelsOwed;
extern double g_gameSpeed;          // game-wide speed factor (kBaseSpeed)
extern double g_nextSpeedUpScore;   // score to exceed for the next speed-up (1000.0)
extern double g_lifeSpeed;          // per-life speed factor (kBaseSpeed)
extern uint32_t g_medalsAwarded;    // award counter; +10 once the payout has started (0)
extern int32_t g_medalsPaid;        // finished medal payouts; -1 after a game over (0)
extern uint32_t g_clickBlockUntil;  // clicks and F2 count only once g_frameTime is past it (0)
extern bool g_ignoreNextClick;      // the next click is dropped (false)
extern bool g_ReacquireMouse;       // acquire the mouse again before reading it (false)
extern bool g_showHelp;             // show the help box after this frame's drawing (false)
extern bool g_showHighScores;       // show the high-score list after this frame's drawing (false)
extern bool g_gotMedal25000;        // the four score-milestone medals of this game (false)
extern bool g_gotMedal10000;
extern bool g_gotMedal10Mini;
extern bool g_gotMedal10Bounce;

// One iteration of the main loop; `now` is the millisecond clock (wraps at 2^32).
void StepFrame(uint32_t now);

// The start-up sequence's state change: while the window is inactive the state
// is remembered in g_lastState instead, so a focus loss during start-up holds.
void SetStartupState(int state);

// The new-game reset (F2, a click after a game over, the menu's new-game item).
void StartNewGame();

// The window's focus changes (WM_ACTIVATE with wParam 0, and 1 or 2).
void OnFocusLost();
void OnFocusRegained();

// The smaller of g_gameSpeed and g_lifeSpeed: the world's game-time factor.
double EffectiveSpeed();

// The score-driven steps at the start of every game-path frame.
void UpdateGameSpeed();   // at most one speed-up per frame
void CheckExtraLife();    // one life (and its angel) per 10000 points; owed angels
void CheckScoreMedals();  // the 25000, 10000-in-a-life, 10-mini and 10-bounce medals

// The end-of-game step: acts only in STATE_GAMEOVERING (medal payout, then
// high-score entry, list, save and STATE_GAMEOVER).
void UpdateGameOver();

// The world's per-frame motion: rows, seesaw, clowns, medals, trampolines.
void UpdateWorld();

// A life is lost (called by the floor test): g_lives - 1, STATE_CLOWNDEATH,
// the life's speed, score and trick-shot counters start again. The caller plays
// the sound and starts the clown's death animation.
void LoseLife();

// Runs a modal window (help box, high-score list): the state is STATE_EXTWINDOW
// while `window` runs, then the remembered state is restored and g_lastState is
// STATE_GNONE, so focus events caused by the window do not leave the game paused.
void RunModalWindow(void (*window)());

// The music's moment for the state now (audio/SoundControls.h): over the menu
// in the menu, or paused or away over it; away while paused or away.
struct SoundMoment;
SoundMoment CurrentSoundMoment();

// "STATE_BEGIN" ... "STATE_GNONE"; any other value gives "WHO_KNOWS|?".
const char* StateName(int state);
// "State:<g_gameState> LastState:<g_lastState>" as a silent report (focus changes).
void DumpStates();
// The state dump's text, e.g. "State:STATE_RUNNING LastState:STATE_GNONE".
std::string StateDumpText();
