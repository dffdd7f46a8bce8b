// The shell without a running game: the DirectX version check, the window
// procedure's table, the client-area sizing, and a start-up that gives up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "double/WindowDouble.h"
#include "game/GameState.h"
#include "input/Input.h"
#include "platform/Graphics.h"
#include "shell/TumbarooMain.h"
#include "support/game_globals.h"
#include "support/game_start.h"

namespace {

constexpr const char* kDirectXKey = "SOFTWARE\\Microsoft\\DirectX";

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        ResetGameGlobals();
        g_gameState = STATE_MENU;
    }
    void TearDown() override { ResetGameGlobals(); }

    void CreateGameWindow() {
        g_hWnd = MakeGameWindow(WndProc);
        ASSERT_NE(g_hWnd, nullptr);
    }

    bool Traced(const std::string& text) const {
        return std::any_of(win_->traces.begin(), win_->traces.end(),
                           [&](const TraceRecord& t) { return t.text == text; });
    }

    WindowDouble* win_ = nullptr;
};

const std::string kDirectXMessage =
    "Tumbaroo requires DirectX 8.0 (or higher) in order\n"
    "to run.  Please visit https://www.microsoft.com/en-us/download/details.aspx?id=35\n"
    "and download and install the latest version.\n\n"
    "Tumbaroo will now exit.";

TEST_F(ShellTest, DirectXVersionPieceDecides) {
    struct Case {
        const char* version;
        bool passes;
    };
    const Case cases[] = {
        {"4.07.00.0700", false},
        {"4.08.01.0810", true},
        {"4.09.00.0904", true},
        {"4.10.00.0000", true},
        {"4.8", true},
        {"4..00.0904", false},
        {"08", true},
        {"07", false},
        {"4.0", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SetUp();
        win_->SetRegistryValue(kDirectXKey, "Version", c.version);

        CheckDirectXVersion();

        EXPECT_EQ(g_quit, !c.passes);
        if (c.passes) {
            EXPECT_TRUE(win_->messageBoxes.empty());
        } else {
            ASSERT_EQ(win_->messageBoxes.size(), 1u);
            EXPECT_EQ(win_->messageBoxes[0].title, "Cannot find DirectX 8!");
            EXPECT_EQ(win_->messageBoxes[0].style, MB_ICONHAND);
            EXPECT_EQ(win_->messageBoxes[0].text, kDirectXMessage);
        }
    }
}

TEST_F(ShellTest, MissingDirectXKeyEndsTheProgram) {
    win_->RemoveRegistryKey(kDirectXKey);

    CheckDirectXVersion();

    EXPECT_TRUE(g_quit);
    ASSERT_EQ(win_->messageBoxes.size(), 1u);
    EXPECT_EQ(win_->messageBoxes[0].title, "Cannot find DirectX!");
    EXPECT_EQ(win_->messageBoxes[0].style, MB_OK);
    EXPECT_EQ(win_->messageBoxes[0].text, kDirectXMessage);
}

TEST_F(ShellTest, UnreadableVersionIsReportedAndStartUpGoesOnUnlessCancelled) {
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        SetUp();
        win_->RemoveRegistryValue(kDirectXKey, "Version");
        win_->ScriptMessageBox(answer);

        CheckDirectXVersion();

        ASSERT_EQ(win_->messageBoxes.size(), 1u);
        const std::string& text = win_->messageBoxes[0].text;
        EXPECT_NE(text.find("  Extra Info: RegQueryValueEx() for DirectX version"),
                  std::string::npos);
        EXPECT_EQ(g_quit, answer == IDCANCEL);
        // The key is closed again either way.
        EXPECT_EQ(win_->Count("RegOpenKey"), win_->Count("RegCloseKey"));
    }
}

TEST_F(ShellTest, WindowProcedureTable) {
    CreateGameWindow();
    g_gameState = STATE_RUNNING;

    // Focus lost and regained: through the game's focus handling.
    EXPECT_EQ(WndProc(g_hWnd, WM_ACTIVATE, WA_INACTIVE, 0), 0);
    EXPECT_EQ(g_gameState, STATE_INACTIVE);
    EXPECT_TRUE(Traced("Received WM_ACTIVATE msg"));
    EXPECT_TRUE(Traced(" Window is losing Focus"));
    EXPECT_EQ(WndProc(g_hWnd, WM_ACTIVATE, WA_CLICKACTIVE, 0), 0);
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    EXPECT_EQ(g_lastState, STATE_RUNNING);
    EXPECT_TRUE(Traced(" Window is regaining focus"));

    // Any other activation value (minimised flag in the high word) does nothing more.
    win_->traces.clear();
    EXPECT_EQ(WndProc(g_hWnd, WM_ACTIVATE, MakeWParam(WA_INACTIVE, 1), 0), 0);
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    EXPECT_TRUE(Traced("Received WM_ACTIVATE msg"));
    EXPECT_FALSE(Traced(" Window is losing Focus"));

    // Paint validates, drawing happens in the frame step.
    const int validatesBefore = win_->validates;
    EXPECT_EQ(WndProc(g_hWnd, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(win_->validates, validatesBefore + 1);
    EXPECT_TRUE(Traced("Received WM_PAINT msg"));

    // The arrow on every WM_SETCURSOR.
    g_hCursor = win_->arrowCursor();
    EXPECT_EQ(WndProc(g_hWnd, WM_SETCURSOR, 0, 0), 0);
    ASSERT_FALSE(win_->cursorsSet.empty());
    EXPECT_EQ(win_->cursorsSet.back(), win_->arrowCursor());

    // Either button press: the click that brought the window back is dropped.
    for (uint32_t message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
        win_->traces.clear();
        g_ignoreNextClick = false;
        EXPECT_EQ(WndProc(g_hWnd, message, 0, MakeLParam(10, 10)), 0);
        EXPECT_TRUE(g_ignoreNextClick);
        EXPECT_TRUE(Traced("Received WM_BUTTONDOWN msg"));
    }

    // Destroy posts the quit message with code 0.
    EXPECT_EQ(WndProc(g_hWnd, WM_DESTROY, 0, 0), 0);
    EXPECT_TRUE(win_->quitPosted);
    EXPECT_EQ(win_->quitCode, 0);
    EXPECT_TRUE(Traced("Received WM_DESTROY msg"));
}

TEST_F(ShellTest, ActivationWithoutALossLeavesTheStateAlone) {
    // The window's first activation, queued during start-up, arrives in the
    // menu: the menu must not turn into a paused game.
    CreateGameWindow();
    for (int state : {STATE_MENU, STATE_RUNNING, STATE_PAUSED}) {
        SCOPED_TRACE(state);
        g_gameState = state;
        g_lastState = STATE_GNONE;
        EXPECT_EQ(WndProc(g_hWnd, WM_ACTIVATE, WA_ACTIVE, 0), 0);
        EXPECT_EQ(g_gameState, state);
        EXPECT_EQ(g_lastState, STATE_GNONE);
    }
    // After a loss it comes back as the game's focus handling says.
    g_gameState = STATE_MENU;
    WndProc(g_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    WndProc(g_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(g_gameState, STATE_MENU);
}

TEST_F(ShellTest, OtherMessagesGoToTheDefaultProcedure) {
    CreateGameWindow();
    const int before = win_->Count("DefWindowProc");
    WndProc(g_hWnd, WM_KEYDOWN, 0x41, 0);
    WndProc(g_hWnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(win_->Count("DefWindowProc"), before + 2);
}

TEST_F(ShellTest, ClientAreaBecomes640By480) {
    CreateGameWindow();
    Rect client;
    win_->GetClientRect(g_hWnd, &client);
    ASSERT_NE(client.right, 640);  // the frame takes its part of 640 x 480 first

    SetClientSize(640, 480);

    ASSERT_TRUE(win_->GetClientRect(g_hWnd, &client));
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 480);
    Rect outer;
    ASSERT_TRUE(win_->GetWindowRect(g_hWnd, &outer));
    EXPECT_EQ(outer.left, 50);
    EXPECT_EQ(outer.top, 50);
    // Hidden while it is moved, shown afterwards.
    ASSERT_GE(win_->showCommands.size(), 2u);
    EXPECT_EQ(win_->showCommands[win_->showCommands.size() - 2], SW_HIDE);
    EXPECT_EQ(win_->showCommands.back(), SW_SHOW);
}

TEST_F(ShellTest, StartUpWithoutGraphicsGivesUpBeforeAnyFrame) {
    // No graphics service is installed: the device cannot be created.
    InstallGraphicsBackend(nullptr);

    const int code = TumbarooMain();

    EXPECT_EQ(code, 1);
    EXPECT_TRUE(std::find(win_->timePeriods.begin(), win_->timePeriods.end(), 1u) !=
                win_->timePeriods.end());
    ASSERT_FALSE(win_->messageBoxes.empty());
    EXPECT_EQ(win_->messageBoxes[0].title, "Tumbaroo encountered an error!");
    // Nothing was loaded, so nothing of COM is ended; the class is unregistered.
    EXPECT_EQ(win_->comDepth, 0);
    EXPECT_EQ(win_->Count("CoUninitialize"), 0);
    EXPECT_EQ(win_->Count("UnregisterClass"), 1);
    EXPECT_EQ(win_->Count("PeekMessage"), 0);
}

TEST_F(ShellTest, StartUpWithoutDirectX8GivesUpBeforeTheDevice) {
    win_->SetRegistryValue(kDirectXKey, "Version", "4.07.00.0700");

    const int code = TumbarooMain();

    EXPECT_EQ(code, 1);
    EXPECT_TRUE(win_->timePeriods.empty());
    ASSERT_EQ(win_->messageBoxes.size(), 1u);
    EXPECT_EQ(win_->messageBoxes[0].title, "Cannot find DirectX 8!");
    EXPECT_EQ(win_->Count("UnregisterClass"), 1);
    EXPECT_EQ(win_->Count("PeekMessage"), 0);
}

}  // namespace
