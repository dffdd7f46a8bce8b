// The menu: the screen stack, the five click areas with their strict edges,
// the credits screen, and the help box with its text and its state handling.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "double/WindowDouble.h"
#include "frontend/Menu.h"
#include "game/GameState.h"
#include "highscores/HighScores.h"
#include "resources/Resources.h"
#include "shell/TumbarooMain.h"
#include "support/game_globals.h"
#include "support/game_start.h"

namespace {

// Sends clicks to the global menu and reads the result from the game's globals and from the boxes
// the window double recorded, so nothing opens on a real screen. Each test starts in the menu
// state with the main screen above the bottom marker. ObservedOutcome reduces what a click changed
// to one value for the table of click areas. The last test puts RecordingProc in front of the
// game's window procedure to catch the state while the help box is open. Globals outlive a test,
// so they are reset both before and after it.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        ResetGameGlobals();
        g_gameState = STATE_MENU;
        SetDefaultHighScores();
        // The end of the vector is the top of the stack, so clicks go to the main screen first.
        g_menu.screenStack = {MENU_SCREEN_BOTTOM, MENU_SCREEN_MAIN};
    }
    void TearDown() override { ResetGameGlobals(); }

    // A window of the double with the game's window procedure, as start-up makes it.
    void CreateGameWindow(WindowProc proc) {
        g_hWnd = MakeGameWindow(proc);
        ASSERT_NE(g_hWnd, nullptr);
    }

    WindowDouble* win_ = nullptr;
};

enum class Outcome { Nothing, NewGame, HighScores, Credits, Help, Quit };

Outcome ObservedOutcome(const WindowDouble& win) {
    // The first match wins, so a click with two effects shows only the earlier one. The checks for
    // boxes ask only whether one was recorded, so the double must start each case with none.
    if (g_quit) {
        return Outcome::Quit;
    }
    if (g_gameState == STATE_BEGIN) {
        return Outcome::NewGame;
    }
    // Opening the credits leaves the game state alone; only the stack shows it.
    if (g_menu.TopScreen() == MENU_SCREEN_CREDITS) {
        return Outcome::Credits;
    }
    if (!win.messageBoxes.empty()) {
        return Outcome::Help;
    }
    if (!win.dialogs.empty()) {
        return Outcome::HighScores;
    }
    return Outcome::Nothing;
}

TEST_F(MenuTest, MainMenuClickAreasHaveStrictEdges) {
    struct Case {
        float x, y;
        Outcome outcome;
    };
    // A point on an edge belongs to no area: x = 33 fails 33 < x, while 33.5 passes. The point
    // (20, -100) lies in the gap between help, which ends at -6, and new game, which starts at 33.
    const Case cases[] = {
        // New game: 33 < x < 147, -220 < y < -72.
        {90, -146, Outcome::NewGame},
        {33, -146, Outcome::Nothing},
        {147, -146, Outcome::Nothing},
        {90, -220, Outcome::Nothing},
        {90, -72, Outcome::Nothing},
        {33.5f, -219.5f, Outcome::NewGame},
        // High scores: -228 < x < -134, -146 < y < 56.
        {-180, -40, Outcome::HighScores},
        {-228, -40, Outcome::Nothing},
        {-180, 56, Outcome::Nothing},
        // Credits: 172 < x < 288, -193 < y < -56.
        {230, -120, Outcome::Credits},
        {288, -120, Outcome::Nothing},
        {230, -193, Outcome::Nothing},
        // Help: -128 < x < -6, -220 < y < -27.
        {-7, -100, Outcome::Help},
        {-6, -100, Outcome::Nothing},
        {-128, -100, Outcome::Nothing},
        {-60, -27, Outcome::Nothing},
        // Quit: 309 < x < 392, -111 < y < 73, partly beyond the screen's edge.
        {350, 0, Outcome::Quit},
        {391, 72, Outcome::Quit},
        {309, 0, Outcome::Nothing},
        {392, 0, Outcome::Nothing},
        {350, 73, Outcome::Nothing},
        // Help and new game do not overlap; the centre is no area.
        {0, 0, Outcome::Nothing},
        {20, -100, Outcome::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        // Called by hand for every case on top of the fixture's own call. Otherwise a quit flag
        // left by one case would make each later one read as Quit.
        SetUp();

        g_menu.HandleClick(c.x, c.y);

        EXPECT_EQ(ObservedOutcome(*win_), c.outcome);
        TearDown();
    }
}

TEST_F(MenuTest, HighScoresAreaOpensTheListAndReturnsToTheMenu) {
    g_menu.HandleClick(-180, -40);

    ASSERT_EQ(win_->dialogs.size(), 1u);
    EXPECT_EQ(win_->dialogs[0].templateId, IDD_HIGHSCORELIST);
    EXPECT_EQ(g_gameState, STATE_MENU);
    // The list has closed by the time the click returns, so no saved state may be left over.
    EXPECT_EQ(g_lastState, STATE_GNONE);
    EXPECT_EQ(g_menu.TopScreen(), MENU_SCREEN_MAIN);
}

TEST_F(MenuTest, NewGameLeavesTheStackAsItIs) {
    g_menu.HandleClick(90, -146);

    EXPECT_EQ(g_gameState, STATE_BEGIN);
    // Only the game state changes, so the main screen is still on top when the menu is next shown.
    EXPECT_EQ(g_menu.screenStack, (std::vector<int32_t>{MENU_SCREEN_BOTTOM, MENU_SCREEN_MAIN}));
}

TEST_F(MenuTest, CreditsCloseWithAClickAnywhere) {
    g_menu.HandleClick(230, -120);
    // Has to hold before the next click: on the main screen, (350, 0) lies inside the quit area
    // and would end the game.
    ASSERT_EQ(g_menu.TopScreen(), MENU_SCREEN_CREDITS);

    // Over the main menu's quit area: the credits screen takes the click.
    g_menu.HandleClick(350, 0);

    EXPECT_FALSE(g_quit);
    EXPECT_EQ(g_menu.TopScreen(), MENU_SCREEN_MAIN);
    // One click pushed one screen and the next removed exactly that one.
    EXPECT_EQ(g_menu.screenStack, (std::vector<int32_t>{MENU_SCREEN_BOTTOM, MENU_SCREEN_MAIN}));
}

TEST_F(MenuTest, PopNeverRemovesTheBottomMarker) {
    // PopScreen returns the screen that was on top. The first call shrinks the stack from two
    // entries to one; the later calls return the marker and leave it in place.
    EXPECT_EQ(g_menu.PopScreen(), MENU_SCREEN_MAIN);
    EXPECT_EQ(g_menu.PopScreen(), MENU_SCREEN_BOTTOM);
    EXPECT_EQ(g_menu.PopScreen(), MENU_SCREEN_BOTTOM);
    EXPECT_EQ(g_menu.screenStack, std::vector<int32_t>{MENU_SCREEN_BOTTOM});

    // With only the marker on top a click does nothing.
    g_menu.HandleClick(350, 0);
    EXPECT_FALSE(g_quit);
}

TEST_F(MenuTest, HelpBoxShowsTheInstructions) {
    g_menu.HandleClick(-7, -100);

    ASSERT_EQ(win_->messageBoxes.size(), 1u);
    const MessageBoxRecord& box = win_->messageBoxes[0];
    EXPECT_EQ(box.title, "Tumbaroo Instructions, v1.0");
    EXPECT_EQ(box.style, MB_OK);
    EXPECT_EQ(box.owner, g_hWnd);
    // Compares with the same constant the program uses, so this shows that the text arrives whole;
    // its wording is checked in HelpTextLineByLine.
    EXPECT_EQ(box.text, kHelpText);
}

TEST_F(MenuTest, HelpTextLineByLine) {
    std::vector<std::string> lines;
    std::string text = kHelpText;
    // Calling back() on an empty string is undefined, so the test stops here if there is no text.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');  // the last line ends with a line break too
    std::istringstream in(text);
    // getline drops each line break and adds no empty line after the final one, so "a\nb\n" would
    // count as two lines.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // Guards the fixed indices below, which go up to 24.
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0],
              "OBJECT:  Bounce the clowns up and pop the balloons that are floating across the "
              "top ");
    EXPECT_EQ(lines[1], "   of the screen!");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[4], "   F1 : displays this help-screen");
    EXPECT_EQ(lines[8], "   SPACE : minimizes the game (\"Boss Key\")");
    EXPECT_EQ(lines[9], "   ~ or ` : pauses/unpauses the game");
    EXPECT_EQ(lines[11], "   Q : quit the program");
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[17],
              "   So clearing the bottom row of balloons is worth 100 points, the middle is worth "
              "300,");
    EXPECT_EQ(lines[21],
              " - TRICK SHOTS: In certain situations, you will earn a Medal for performing a "
              "\"Trick");
    // rfind with position 0 can match only at the start, so this tests the line's beginning.
    EXPECT_EQ(lines[22].rfind("   Shot\".  ", 0), 0u);
    EXPECT_NE(lines[22].find("tumbaroo.example.org"), std::string::npos);
    EXPECT_EQ(lines[23], "");
    const std::string& last = lines[24];
    EXPECT_NE(last.find("TUMBAROO.EXAMPLE.ORG"), std::string::npos);
    EXPECT_EQ(last.substr(last.size() - 3), "!!!");
    // Only the letters a to z are ruled out; digits, spaces and punctuation may appear.
    for (char c : last) {
        EXPECT_FALSE(c >= 'a' && c <= 'z') << last;
    }
}

// Kept outside the fixture because RecordingProc is a free function with no access to its members.
// The value -1 means that no deactivation has been seen.
int g_stateAtActivation = -1;

LResult RecordingProc(WindowHandle hWnd, uint32_t message, WParam wParam, LParam lParam) {
    // The state is read before the message is passed on, since WndProc may change it. Every
    // message still reaches WndProc, so the window behaves as the game's own.
    if (message == WM_ACTIVATE && wParam == WA_INACTIVE) {
        g_stateAtActivation = g_gameState;
    }
    return WndProc(hWnd, message, wParam, lParam);
}

TEST_F(MenuTest, HelpRunsInExtWindowAndRestoresTheState) {
    CreateGameWindow(RecordingProc);
    // The box takes the activation from the window while it is open; the
    // state it had before the box comes back afterwards.
    for (int state : {STATE_MENU, STATE_PAUSED, STATE_RUNNING}) {
        SCOPED_TRACE(state);
        // Cleared in each round so that a value from the round before cannot satisfy the check.
        g_stateAtActivation = -1;
        g_gameState = state;
        // Set to something other than STATE_GNONE, so the check after the box proves that ShowHelp
        // clears it.
        g_lastState = STATE_RUNNING;
        g_showHelp = true;

        ShowHelp();

        // ShowHelp must switch the state before it opens the box. For STATE_PAUSED the sequence is
        // paused, STATE_EXTWINDOW while the box is open, then paused again.
        EXPECT_EQ(g_stateAtActivation, STATE_EXTWINDOW);
        EXPECT_EQ(g_gameState, state);
        EXPECT_EQ(g_lastState, STATE_GNONE);
        EXPECT_FALSE(g_showHelp);
    }
}

}  // namespace
