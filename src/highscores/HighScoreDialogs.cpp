// The "New High Score" and "High Scores List" dialogs.
#include "highscores/HighScoreDialogs.h"

#include <cstdio>
#include <cstring>

#include "game/GameState.h"
#include "highscores/HighScores.h"
#include "render/Scene.h"
#include "report/ErrorReport.h"
#include "resources/Resources.h"

namespace {
// The dialogs report as part of the main program, like the table file.
constexpr const char* kSourceName = kMainModule;

// The place text of the name dialog for a place of 1 to 20.
void FormatPlace(char* out, size_t size, int rank) {
    switch (rank) {
        case 1:
            std::snprintf(out, size, "FIRST PLACE!!");
            break;
        case 2:
            std::snprintf(out, size, "Second Place!");
            break;
        case 3:
            std::snprintf(out, size, "Third Place!");
            break;
        default:
            std::snprintf(out, size, "%dth Place", g_ranking);
            break;
    }
}

// Both buttons end the dialog with their command; Enter reaches OK through the
// default button, Esc and the close box arrive as Cancel.
bool IsCloseCommand(WParam wParam) {
    const int id = LoWord(wParam);
    return id == IDOK || id == IDCANCEL;
}

void RunListDialog() {
    const intptr_t result =
        Win().DialogBoxParam(g_hInstance, HighScoreListTemplate(), g_hWnd, HighScoreListDlgProc, 0);
    if (result == 0) {
        // The dialog clears the request when it opens; one that never opened
        // must clear it too, or the next frame would ask (and report) again.
        g_showHighScores = false;
        REPORT_ERROR(static_cast<int32_t>(Win().GetLastError()), "Creating dialog-box");
    }
}

}  // namespace

char g_newName[HIGH_SCORE_NAME_MAX + 1] = {};

void EnterHighScore() {
    const intptr_t result =
        Win().DialogBoxParam(g_hInstance, NewHighScoreTemplate(), g_hWnd, NewHighScoreDlgProc, 0);
    if (result == 0) {
        REPORT_ERROR(static_cast<int32_t>(Win().GetLastError()), "Creating dialog-box");
    }
    InsertScore(g_score, g_newName);
    FillDefaultEntries();
}

void ShowHighScores() {
    RunModalWindow(RunListDialog);
}

intptr_t NewHighScoreDlgProc(WindowHandle hDlg, uint32_t message, WParam wParam,
                             LParam /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG: {
            char text[64];
            FormatPlace(text, sizeof text, RankOfScore(g_score));
            Win().SetDlgItemText(hDlg, IDC_PLACE_TEXT, text);
            std::snprintf(text, sizeof text, "%u points", static_cast<unsigned>(g_score));
            Win().SetDlgItemText(hDlg, IDC_POINTS_TEXT, text);
            // The field takes no more than the name can keep.
            Win().SendDlgItemMessage(hDlg, IDC_NAME_EDIT, EM_LIMITTEXT, HIGH_SCORE_NAME_MAX, 0);
            return 1;
        }
        case WM_COMMAND:
            if (!IsCloseCommand(wParam)) {
                return 0;
            }
            {
                char name[HIGH_SCORE_NAME_MAX + 1] = {};
                const uint32_t read =
                    Win().GetDlgItemText(hDlg, IDC_NAME_EDIT, name, HIGH_SCORE_NAME_MAX + 1);
                name[HIGH_SCORE_NAME_MAX] = 0;
                if (read == 0 || name[0] == 0) {
                    std::snprintf(g_newName, sizeof g_newName, "%s", kUnknownName);
                } else {
                    std::snprintf(g_newName, sizeof g_newName, "%s", name);
                }
            }
            Win().EndDialog(hDlg, static_cast<intptr_t>(wParam));
            return 1;
        default:
            return 0;
    }
}

intptr_t HighScoreListDlgProc(WindowHandle hDlg, uint32_t message, WParam wParam,
                              LParam /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG:
            for (int place = 1; place <= HIGH_SCORE_PLACES; ++place) {
                char score[16];
                std::snprintf(score, sizeof score, "%u",
                              static_cast<unsigned>(g_hiScores[place - 1]));
                Win().SetDlgItemText(hDlg, HighScoreNameId(place), g_hiNames[place - 1]);
                Win().SetDlgItemText(hDlg, HighScoreScoreId(place), score);
            }
            Win().SendDlgMessage(hDlg, DM_SETDEFID, IDOK, 0);
            g_showHighScores = false;
            return 1;
        case WM_COMMAND:
            if (!IsCloseCommand(wParam)) {
                return 0;
            }
            Win().EndDialog(hDlg, static_cast<intptr_t>(wParam));
            return 1;
        default:
            return 0;
    }
}
