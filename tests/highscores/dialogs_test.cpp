// The high-score dialogs: the name entry with its place and points texts, the
// name rules, the list of twenty, the state while the list is open, and the
// dialogs that cannot be created.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "double/WindowDouble.h"
#include "game/GameState.h"
#include "highscores/HighScoreDialogs.h"
#include "highscores/HighScores.h"
#include "render/Scene.h"
#include "resources/Resources.h"
#include "shell/TumbarooMain.h"
#include "support/game_globals.h"
#include "support/shown_reports.h"

namespace {

class HighScoreDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        ResetGameGlobals();
        g_gameState = STATE_GAMEOVERING;
        std::memset(g_newName, 0, sizeof g_newName);
        SetDefaultHighScores();
    }
    void TearDown() override {
        ResetGameGlobals();
        std::memset(g_newName, 0, sizeof g_newName);
    }

    // Ends a game with `score`: the ranking as the last game frame computed it.
    static void FinishWith(uint32_t score) {
        g_score = score;
        g_ranking = RankOfScore(score);
    }

    // The one report of a dialog that could not be created: the main
    // program's name, the label and the system's last-error code.
    void ExpectCreationReport() const {
        const std::vector<ShownReport> reports = ShownReports(*win_);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].file, "TumbarooMain");
        EXPECT_EQ(reports[0].label, "Creating dialog-box");
        EXPECT_EQ(reports[0].error,
                  win_->ErrorString(static_cast<Status>(SYSERR_RESOURCE_NAME_NOT_FOUND)));
    }

    static std::string SetText(const DialogRecord& dialog, int id) {
        std::string text = "(not set)";
        for (const DialogItemText& item : dialog.setTexts) {
            if (item.id == id) {
                text = item.text;
            }
        }
        return text;
    }

    WindowDouble* win_ = nullptr;
};

TEST_F(HighScoreDialogs, NameDialogShowsPlaceAndPointsAndInsertsTheEntry) {
    struct Case {
        uint32_t score;
        const char* place;
        int index;  // where the entry goes
    };
    // The default table: 1000, 900, ..., 100, then 90, 81, ..., 9.
    const Case cases[] = {
        {1234, "FIRST PLACE!!", 0},
        {950, "Second Place!", 1},
        {850, "Third Place!", 2},
        // Equal to the fifth entry: ranked above it, inserted below it.
        {600, "5th Place", 5},
        {10, "20th Place", 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        SetDefaultHighScores();
        win_->dialogs.clear();
        FinishWith(c.score);
        win_->ScriptDialog({.typed = "Alice"});

        EnterHighScore();

        ASSERT_EQ(win_->dialogs.size(), 1u);
        const DialogRecord& dialog = win_->dialogs[0];
        EXPECT_EQ(dialog.templateId, IDD_NEWHIGHSCORE);
        EXPECT_EQ(dialog.title, "New High Score");
        EXPECT_EQ(SetText(dialog, IDC_PLACE_TEXT), c.place);
        EXPECT_EQ(SetText(dialog, IDC_POINTS_TEXT), std::to_string(c.score) + " points");
        EXPECT_TRUE(dialog.endedByProc);
        EXPECT_STREQ(g_newName, "Alice");
        EXPECT_EQ(g_hiScores[c.index], c.score);
        EXPECT_STREQ(g_hiNames[c.index], "Alice");
    }
}

TEST_F(HighScoreDialogs, NameRules) {
    struct Case {
        const char* typed;
        int button;
        const char* stored;
    };
    const std::string forty(40, 'x');
    const std::string twentyNine(29, 'x');
    const Case cases[] = {
        {"Bob", IDOK, "Bob"},
        {"Carol", IDCANCEL, "Carol"},  // Esc and the close box keep the name too
        {"", IDOK, "Unknown"},
        {"", IDCANCEL, "Unknown"},
        {forty.c_str(), IDOK, twentyNine.c_str()},
        {"Zoë Ørsted", IDOK, "Zoë Ørsted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetDefaultHighScores();
        FinishWith(5000);
        win_->ScriptDialog({.typed = c.typed, .button = c.button});

        EnterHighScore();

        EXPECT_STREQ(g_newName, c.stored);
        EXPECT_STREQ(g_hiNames[0], c.stored);
    }
}

TEST_F(HighScoreDialogs, UnicodeNameIsCutOnACharacterBoundary) {
    // 28 ASCII letters and a two-byte letter: 30 bytes do not fit into 29.
    const std::string typed = std::string(28, 'a') + "é";
    FinishWith(5000);
    win_->ScriptDialog({.typed = typed});

    EnterHighScore();

    EXPECT_STREQ(g_newName, std::string(28, 'a').c_str());
}

TEST_F(HighScoreDialogs, NameDialogThatCannotBeCreatedIsReportedAndTheEntryStillMade) {
    std::snprintf(g_newName, sizeof g_newName, "%s", "Earlier");
    FinishWith(2000);
    win_->ScriptDialog({.failCreate = true, .createError = SYSERR_RESOURCE_NAME_NOT_FOUND});

    EnterHighScore();

    ExpectCreationReport();
    EXPECT_EQ(g_hiScores[0], 2000u);
    EXPECT_STREQ(g_hiNames[0], "Earlier");
    // The defaults below the new entry are recomputed.
    EXPECT_STREQ(g_hiNames[19], kDefaultName);
}

TEST_F(HighScoreDialogs, ListDialogShowsAllTwentyPlaces) {
    std::snprintf(g_hiNames[0], kHiNameSize, "%s", "Alice");
    g_hiScores[0] = 4321;
    g_showHighScores = true;

    ShowHighScores();

    ASSERT_EQ(win_->dialogs.size(), 1u);
    const DialogRecord& dialog = win_->dialogs[0];
    EXPECT_EQ(dialog.templateId, IDD_HIGHSCORELIST);
    EXPECT_EQ(dialog.title, "High Scores List");
    EXPECT_EQ(dialog.finalTexts.at(HighScoreNameId(1)), "Alice");
    EXPECT_EQ(dialog.finalTexts.at(HighScoreScoreId(1)), "4321");
    for (int place = 2; place <= 20; ++place) {
        SCOPED_TRACE(place);
        EXPECT_EQ(dialog.finalTexts.at(HighScoreNameId(place)), "  (Default)");
        EXPECT_EQ(dialog.finalTexts.at(HighScoreScoreId(place)),
                  std::to_string(g_hiScores[place - 1]));
    }
    EXPECT_EQ(dialog.finalTexts.at(HighScoreScoreId(11)), "90");
    EXPECT_EQ(dialog.finalTexts.at(HighScoreScoreId(20)), "9");
    EXPECT_EQ(dialog.defaultId, IDOK);
    EXPECT_FALSE(g_showHighScores);
    EXPECT_TRUE(dialog.endedByProc);
}

TEST_F(HighScoreDialogs, ListDialogClosesWithOkOrCancelOnly) {
    // Another command (a click on a text) leaves the dialog open; the double
    // then reports it stuck.
    win_->ScriptDialog({.button = IDC_STATIC & 0xFFFF});
    ShowHighScores();
    ASSERT_EQ(win_->dialogs.size(), 1u);
    EXPECT_FALSE(win_->dialogs[0].endedByProc);

    win_->ScriptDialog({.button = IDCANCEL});
    ShowHighScores();
    ASSERT_EQ(win_->dialogs.size(), 2u);
    EXPECT_TRUE(win_->dialogs[1].endedByProc);
    EXPECT_EQ(win_->dialogs[1].result, IDCANCEL);
}

TEST_F(HighScoreDialogs, ListDialogRunsInExtWindowAndRestoresTheState) {
    for (int state : {STATE_MENU, STATE_PAUSED, STATE_GAMEOVERING, STATE_RUNNING}) {
        SCOPED_TRACE(state);
        g_gameState = state;
        g_lastState = STATE_RUNNING;
        int stateWhileOpen = -1;
        DialogScript script;
        script.whileOpenHook = [&](WindowHandle) {
            stateWhileOpen = g_gameState;
            // A focus loss while the dialog is open is overruled afterwards.
            OnFocusLost();
        };
        win_->ScriptDialog(script);

        ShowHighScores();

        EXPECT_EQ(stateWhileOpen, STATE_EXTWINDOW);
        EXPECT_EQ(g_gameState, state);
        EXPECT_EQ(g_lastState, STATE_GNONE);
    }
}

TEST_F(HighScoreDialogs, ListDialogThatCannotBeCreatedIsReported) {
    g_gameState = STATE_RUNNING;
    g_showHighScores = true;  // asked for by F3
    win_->ScriptDialog({.failCreate = true, .createError = SYSERR_RESOURCE_NAME_NOT_FOUND});

    ShowHighScores();

    ExpectCreationReport();
    EXPECT_FALSE(g_showHighScores);  // asked once, reported once
    EXPECT_EQ(g_gameState, STATE_RUNNING);
    EXPECT_EQ(g_lastState, STATE_GNONE);
}

}  // namespace
