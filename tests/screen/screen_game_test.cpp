// The real game on the real SDL platform (dummy video and audio drivers):
// switching to fullscreen and back in the middle of a game, of a pause and of
// the name dialog keeps each as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "app/Settings.h"
#include "frontend/Menu.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Seesaw.h"
#include "highscores/HighScoreDialogs.h"
#include "highscores/HighScores.h"
#include "input/Input.h"
#include "render/Scene.h"
#include "sdl/DialogSdl.h"
#include "sdl/SdlPlatform.h"
#include "sdl/SdlShared.h"
#include "sdl/WindowSdl.h"
#include "shell/TumbarooMain.h"
#include "support/game_start.h"
#include "support/modal_idle.h"
#include "support/sdl_events.h"

namespace {

void Push(SDL_Event event) {
    PushEvent(event);
}

void Key(SDL_Keycode key, SDL_Scancode scancode, uint16_t mod = 0) {
    PushKey(SDL_GetWindowID(SdlMainContext()->window), key, scancode, mod);
}

void Type(const char* text) {
    PushText(SDL_GetWindowID(SdlMainContext()->window), text);
}

bool Fullscreen() {
    return (SDL_GetWindowFlags(SdlMainContext()->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// What must not change when the window does.
struct Snapshot {
    int state, lastState;
    uint32_t score;
    int32_t lives;
    float seesawX;
    double clownX, clownY;
    bool mouseHeld, grabbed;
    bool operator==(const Snapshot&) const = default;
};
Snapshot Take() {
    SdlWindowContext* c = SdlMainContext();
    return Snapshot{g_gameState,  g_lastState,       g_score,
                    g_lives,      g_seesawX,         g_pClownA->x,
                    g_pClownA->y, c->mouseExclusive, SDL_GetWindowGrab(c->window) == SDL_TRUE};
}

class ScreenGameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // No settings file: the window opens at 640 x 480, as the game asks.
        TheSettings() = RunSettings{};
        ASSERT_TRUE(InstallSdlWindowSystem());
        ASSERT_TRUE(InstallSdlGraphics());
        ASSERT_TRUE(InstallSdlInput());
        InstallSdlSound();
        std::string problem;
        ASSERT_TRUE(StartGameWindow(&problem)) << problem;
        s_now = 100000;
        g_frameTime = s_now;
        LoadGameResources(640.0f, 480.0f, g_hWnd);
        SetStartupState(STATE_MENU);
        g_menu.PushScreen(MENU_SCREEN_MAIN);
        InstallModalIdle(0);
        // The window has the keyboard focus, as a player's window has.
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.windowID = SDL_GetWindowID(SdlMainContext()->window);
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        Push(focus);
        Frames(5);
    }
    static void TearDownTestSuite() {
        RemoveModalIdle();
        Cleanup();
        ShutdownSdlPlatform();
        TheSettings() = RunSettings{};
    }
    void SetUp() override {
        ASSERT_NE(g_hWnd, nullptr);
        g_showHelp = false;
        if (Fullscreen()) {
            SdlSetFullscreen(*SdlMainContext(), false);
        }
    }

    // One pass of the main loop: at most one window message, then the frame.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Msg msg;
            if (Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) &&
                Win().GetMessage(&msg, nullptr, 0, 0) > 0) {
                Win().TranslateMessage(&msg);
                Win().DispatchMessage(&msg);
            }
            s_now += 16;
            StepFrame(s_now);
        }
    }
    // Play until a clown flies.
    static void StartPlaying() {
        g_showHelp = false;
        StartNewGame();
        g_clickBlockUntil = 0;
        // The suite shares one game: a click an earlier test left to be
        // thrown away (a pause leaves one) is not this test's.
        g_ignoreNextClick = false;
        Frames(3);
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.windowID = SDL_GetWindowID(SdlMainContext()->window);
        click.button.button = SDL_BUTTON_LEFT;
        click.button.state = SDL_PRESSED;
        Push(click);
        click.type = SDL_MOUSEBUTTONUP;
        click.button.state = SDL_RELEASED;
        Frames(1);
        Push(click);
        Frames(20);
    }
    static uint32_t s_now;
};
uint32_t ScreenGameTest::s_now = 0;

TEST_F(ScreenGameTest, FullscreenInTheMiddleOfAGameKeepsItGoing) {
    StartPlaying();
    ASSERT_EQ(g_gameState, STATE_RUNNING);
    ASSERT_TRUE(SdlMainContext()->mouseExclusive) << "the game holds the mouse in play";

    // Both keys, there and back; the world stands still between two frames.
    struct Case {
        const char* name;
        SDL_Keycode key;
        SDL_Scancode scancode;
        uint16_t mod;
        bool fullscreen;
    };
    const Case cases[] = {
        {"F11 in", SDLK_F11, SDL_SCANCODE_F11, 0, true},
        {"F11 out", SDLK_F11, SDL_SCANCODE_F11, 0, false},
        {"Alt+Enter in", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true},
        {"Alt+Enter out", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = Take();
        Key(c.key, c.scancode, c.mod);
        Msg msg;
        // The switch happens as the loop takes its next message.
        Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        EXPECT_EQ(Fullscreen(), c.fullscreen);
        EXPECT_EQ(TheSettings().current.fullscreen, c.fullscreen);
        EXPECT_EQ(Take(), before);
        // The game goes on: the clown in the air keeps moving.
        const double y = g_pClownA->y + g_pClownB->y;
        Frames(5);
        EXPECT_EQ(g_gameState, STATE_RUNNING);
        EXPECT_NE(g_pClownA->y + g_pClownB->y, y);
        EXPECT_TRUE(SdlMainContext()->mouseExclusive);
    }
    // The client area stays the game's 640 x 480 whatever the window's size.
    Rect client;
    ASSERT_TRUE(Win().GetClientRect(g_hWnd, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

TEST_F(ScreenGameTest, FullscreenDuringAPauseKeepsThePause) {
    StartPlaying();
    ASSERT_EQ(g_gameState, STATE_RUNNING);
    Key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);  // the pause key
    Frames(3);
    ASSERT_EQ(g_gameState, STATE_PAUSED);
    const Snapshot paused = Take();

    Key(SDLK_F11, SDL_SCANCODE_F11);
    Frames(10);
    EXPECT_TRUE(Fullscreen());
    EXPECT_EQ(Take(), paused) << "still paused, nothing moved";
    Key(SDLK_F11, SDL_SCANCODE_F11);
    Frames(10);
    EXPECT_FALSE(Fullscreen());
    EXPECT_EQ(Take(), paused);

    Key(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
    Frames(3);
    EXPECT_EQ(g_gameState, STATE_RUNNING) << "the pause key still ends the pause";
}

TEST_F(ScreenGameTest, FullscreenInsideTheNameDialogKeepsTheTypedName) {
    std::memset(g_newName, 0, sizeof g_newName);
    g_score = 5000;
    bool fullscreenInside = false;
    SDL_Rect okBefore{}, okAfter{};
    g_modalIdle.next = [&] {
        Type("Ann");
        SdlWindows()->modal->ControlRect(IDOK, &okBefore);
        g_modalIdle.next = [&] {
            Key(SDLK_F11, SDL_SCANCODE_F11);
            g_modalIdle.next = [&] {
                fullscreenInside = Fullscreen();
                SdlWindows()->modal->ControlRect(IDOK, &okAfter);
                Type("ie");
                Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
            };
        };
    };
    EnterHighScore();
    EXPECT_TRUE(fullscreenInside);
    EXPECT_TRUE(Fullscreen()) << "the dialog leaves the window as the player set it";
    EXPECT_STREQ(g_newName, "Annie");
    // The dialog keeps its place in the game's 640 x 480 space.
    EXPECT_TRUE(SDL_RectEquals(&okBefore, &okAfter));
    EXPECT_GT(okBefore.w, 0);
}

}  // namespace
