// The "New High Score" and "High Scores List" dialogs.
#include "highscores/HighScoreDialogs.h"

char g_newName[HIGH_SCORE_NAME_MAX + 1] = {};

void EnterHighScore() {}

void ShowHighScores() {}

intptr_t NewHighScoreDlgProc(WindowHandle /*hDlg*/, uint32_t /*message*/, WParam /*wParam*/,
                             LParam /*lParam*/) {
    return 0;
}

intptr_t HighScoreListDlgProc(WindowHandle /*hDlg*/, uint32_t /*message*/, WParam /*wParam*/,
                              LParam /*lParam*/) {
    return 0;
}
