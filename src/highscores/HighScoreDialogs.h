#pragma once
// The two high-score dialogs: "New High Score", where the player types the
// name for a score that made the table, and "High Scores List", which shows
// all twenty places.
#include <cstdint>

#include "platform/WindowTypes.h"

// The longest name the name dialog keeps, in bytes (the buffer holds one more
// for the terminating zero).
constexpr int HIGH_SCORE_NAME_MAX = 29;

// The last name entered in the name dialog; it is kept for the rest of the run
// ("Unknown" when the player left the field empty).
extern char g_newName[HIGH_SCORE_NAME_MAX + 1];

// Runs the name dialog for g_score, then inserts g_score under g_newName into
// the table and fills empty places with default entries.
void EnterHighScore();
// Shows the list dialog; the game state is STATE_EXTWINDOW while it is open
// and is restored afterwards with g_lastState = STATE_GNONE.
void ShowHighScores();

// Dialog procedures of the two templates (IDD_NEWHIGHSCORE, IDD_HIGHSCORELIST).
intptr_t NewHighScoreDlgProc(WindowHandle hDlg, uint32_t message, WParam wParam, LParam lParam);
intptr_t HighScoreListDlgProc(WindowHandle hDlg, uint32_t message, WParam wParam, LParam lParam);
