// Keyboard and gamepad play: they reach the game as mouse motion, mouse
// buttons and keys, so the game's own rules for the mouse hold for them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/ControlFeed.h"
#include "double/PadDouble.h"
#include "frontend/Menu.h"
#include "frontend/Options.h"
#include "game/state_fixture.h"

namespace {

class KeyPadPlay : public GameStateFixture {
protected:
    void SetUp() override {
        GameStateFixture::SetUp();
        pad_ = &InstallPadDouble();
    }

    // One input pass and the seesaw's slide, `ms` after the previous one.
    void SlideFrame(uint32_t ms = 10) {
        Input(ms);
        UpdateSeesaw();
    }

    PadDouble* pad_ = nullptr;
};

// Everything that clicks: the mouse's left button, the click keys and the pad's A.
struct ClickSource {
    std::string name;
    std::function<void(InputDouble&, PadDouble&, bool)> hold;
};

class ClickSources : public KeyPadPlay, public ::testing::WithParamInterface<int> {
public:
    static std::vector<ClickSource> All() {
        return {
            {"left button", [](InputDouble& in, PadDouble&, bool down) { in.SetButton(0, down); }},
            {"Enter", [](InputDouble& in, PadDouble&, bool down) { in.SetKey(KEY_RETURN, down); }},
            {"Up", [](InputDouble& in, PadDouble&, bool down) { in.SetKey(KEY_UP, down); }},
            {"right Ctrl",
             [](InputDouble& in, PadDouble&, bool down) { in.SetKey(KEY_RCONTROL, down); }},
            {"pad A", [](InputDouble&, PadDouble& pad, bool down) { pad.reading.a = down; }},
        };
    }
    void Hold(bool down) { All()[static_cast<size_t>(GetParam())].hold(*input_, *pad_, down); }
};

// The frames of one script: what is held, and what the game must show after
// the input pass.
TEST_P(ClickSources, ObeyTheClickBlockThePauseLatchAndTheDroppedClick) {
    // Held from inside the 200 ms block: one click, in the first frame after it.
    g_gameState = STATE_RUNNING;
    g_clickBlockUntil = now_ + 200;
    Hold(true);
    Input(100);
    EXPECT_FALSE(g_flipRequest);
    Input(100);  // g_frameTime == g_clickBlockUntil: still blocked
    EXPECT_FALSE(g_flipRequest);
    Input(1);
    EXPECT_TRUE(g_flipRequest);
    Input();
    EXPECT_FALSE(g_flipRequest);  // held: no second click
    Hold(false);
    Input();

    // Paused with the pause key: the first click is dropped, the second unpauses.
    TapKey(KEY_GRAVE);
    ASSERT_EQ(g_gameState, STATE_PAUSED);
    Hold(true);
    Input();
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    EXPECT_FALSE(g_ignoreNextClick);
    Hold(false);
    Input();
    Hold(true);
    Input();
    EXPECT_EQ(g_gameState, STATE_RUNNING);
    EXPECT_EQ(g_clickBlockUntil, g_frameTime + 200);
    Hold(false);
    Input();

    // Paused with the latch still set: a click does not unpause until the
    // latch has been cleared by a frame without one, and then only a new press.
    g_gameState = STATE_PAUSED;
    g_lastState = STATE_RUNNING;
    g_pauseLatch = true;
    g_ignoreNextClick = false;
    g_clickBlockUntil = 0;
    Hold(true);
    Input();
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    Input();  // held: no click, so the latch clears
    EXPECT_FALSE(g_pauseLatch);
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    Hold(false);
    Input();
    Hold(true);
    Input();
    EXPECT_EQ(g_gameState, STATE_RUNNING);
}

INSTANTIATE_TEST_SUITE_P(All, ClickSources, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = ClickSources::All()[info.param].name;
                             for (char& c : name) {
                                 if (c == ' ') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST_F(KeyPadPlay, ArrowsSlideTheSeesawByTheMouseCountsTheyGive) {
    g_gameState = STATE_BEGIN;
    g_seesawX = 0.0f;
    // A tap moves a little.
    TapKey(KEY_RIGHT);
    const float afterTap = g_seesawX;
    SlideFrame();
    EXPECT_EQ(g_seesawX, afterTap);
    g_seesawX = 0.0f;
    input_->SetKey(KEY_RIGHT, true);
    SlideFrame();
    EXPECT_GE(g_seesawX, 3.0f);
    EXPECT_LE(g_seesawX, 6.0f);
    // Held, it speeds up: each count it gives is one unit of the plank.
    float previousStep = g_seesawX;
    for (int frame = 0; frame < 15; ++frame) {
        const float before = g_seesawX;
        SlideFrame();
        EXPECT_EQ(g_seesawX - before, static_cast<float>(g_mouseState.lX));
        if (frame > 0) {
            EXPECT_GE(g_seesawX - before + 1.0f, previousStep) << "frame " << frame;
        }
        previousStep = g_seesawX - before;
    }
    input_->SetKey(KEY_RIGHT, false);
    SlideFrame();
    EXPECT_EQ(g_mouseState.lX, 0);

    // From one end of its travel to the other in about half a second.
    g_seesawX = -167.0f;
    input_->SetKey(KEY_D, true);
    int frames = 0;
    while (g_seesawX < 167.0f && frames < 100) {
        SlideFrame();
        ++frames;
    }
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 55);
    input_->SetKey(KEY_D, false);
    // Left (and A) slide the other way; the mouse's own motion adds to it.
    input_->SetKey(KEY_LEFT, true);
    input_->MoveMouse(-10, 0);
    SlideFrame();
    EXPECT_LT(g_mouseState.lX, -10);
}

TEST_F(KeyPadPlay, TheStickSlidesInProportionAndTheDpadLikeTheArrows) {
    g_gameState = STATE_RUNNING;
    SlideFrame();  // the slides are timed from the previous reading
    auto travel = [&](float stick) {
        pad_->reading.stickX = stick;
        g_seesawX = -167.0f;
        for (int frame = 0; frame < 20; ++frame) {
            SlideFrame();
        }
        pad_->reading.stickX = 0.0f;
        SlideFrame();
        return g_seesawX + 167.0f;
    };
    const float full = travel(1.0f);
    const float partway = travel(0.6f);   // half of the way beyond the dead zone
    const float resting = travel(0.15f);  // inside the dead zone
    EXPECT_NEAR(full, 0.2 * ControlFeed::kPlaySpeed, 2.0);
    EXPECT_NEAR(partway, full / 2, 2.0);
    EXPECT_EQ(resting, 0.0f);
    // The stick to the left slides left.
    pad_->reading.stickX = -1.0f;
    SlideFrame();
    EXPECT_LT(g_mouseState.lX, 0);
    pad_->reading.stickX = 0.0f;

    pad_->reading.right = true;
    g_seesawX = 0.0f;
    SlideFrame();
    EXPECT_GE(g_mouseState.lX, 3);
    pad_->reading.right = false;
    SlideFrame();
    EXPECT_EQ(g_mouseState.lX, 0);
}

// In the main menu each arrow takes the hand to the centre of the next sign
// its way (inside the sign's click area, as a click there needs); a held
// arrow goes on sign after sign; Enter chooses.
TEST_F(KeyPadPlay, InTheMenuTheArrowsTakeTheHandFromSignToSignAndEnterChooses) {
    g_gameState = STATE_MENU;
    g_menu.screenStack = {MENU_SCREEN_BOTTOM, MENU_SCREEN_MAIN};
    struct Sign {
        const char* name;
        double x, y;
    };
    const Sign highScores{"HIGH SCORES", -181.0, -45.0}, help{"HELP", -67.0, -123.5},
        newGame{"NEW GAME", 90.0, -146.0}, credits{"CREDITS", 230.0, -124.5},
        quit{"QUIT", 350.5, -19.0}, centre{"the start", 0.0, 0.0};
    struct Case {
        Sign from;
        uint8_t arrow;
        Sign to;
    };
    const Case cases[] = {
        {centre, KEY_RIGHT, newGame},       {newGame, KEY_RIGHT, credits},
        {credits, KEY_RIGHT, quit},         {quit, KEY_RIGHT, quit},
        {quit, KEY_LEFT, credits},          {help, KEY_LEFT, highScores},
        {highScores, KEY_LEFT, highScores}, {help, KEY_UP, highScores},
        {highScores, KEY_DOWN, help},       {help, KEY_RIGHT, newGame},
        {newGame, KEY_DOWN, newGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from.name) + " -> " + c.to.name);
        g_handCursor.x = c.from.x;
        g_handCursor.y = c.from.y;
        input_->SetKey(c.arrow, true);
        Input();
        input_->SetKey(c.arrow, false);
        Input();
        EXPECT_DOUBLE_EQ(g_handCursor.x, c.to.x);
        EXPECT_DOUBLE_EQ(g_handCursor.y, c.to.y);
        EXPECT_FALSE(g_clickLatch);  // an arrow is no click in the menu
    }

    // Held: one step at once, the next after a pause, then one at a time.
    g_handCursor.x = highScores.x;
    g_handCursor.y = highScores.y;
    input_->SetKey(KEY_RIGHT, true);
    Input();
    EXPECT_DOUBLE_EQ(g_handCursor.x, help.x);
    Input(300);
    EXPECT_DOUBLE_EQ(g_handCursor.x, help.x);
    Input(110);
    EXPECT_DOUBLE_EQ(g_handCursor.x, newGame.x);
    Input(200);
    EXPECT_DOUBLE_EQ(g_handCursor.x, credits.x);
    input_->SetKey(KEY_RIGHT, false);
    Input(500);
    EXPECT_DOUBLE_EQ(g_handCursor.x, credits.x);
    EXPECT_EQ(LastControlUsed(), CONTROL_KEYBOARD);

    // Enter chooses the sign under the hand: CREDITS opens the credits, where
    // the arrows do nothing.
    input_->SetKey(KEY_RETURN, true);
    Input();
    input_->SetKey(KEY_RETURN, false);
    Input();
    EXPECT_EQ(g_menu.TopScreen(), MENU_SCREEN_CREDITS);
    input_->SetKey(KEY_LEFT, true);
    Input();
    input_->SetKey(KEY_LEFT, false);
    EXPECT_DOUBLE_EQ(g_handCursor.x, credits.x);
}

TEST_F(KeyPadPlay, PadButtonsByState) {
    // Start pauses and unpauses (the pause key, with its latch).
    g_gameState = STATE_RUNNING;
    pad_->reading.start = true;
    Input();
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    Input();
    EXPECT_EQ(g_gameState, STATE_PAUSED);  // held: one pause only
    pad_->reading.start = false;
    Input();
    pad_->reading.start = true;
    Input();
    EXPECT_EQ(g_gameState, STATE_RUNNING);
    pad_->reading.start = false;
    Input();

    // B in play does nothing; Back is F1.
    pad_->reading.b = true;
    Input();
    EXPECT_EQ(g_gameState, STATE_RUNNING);
    EXPECT_FALSE(g_quit);
    pad_->reading.b = false;
    pad_->reading.back = true;
    Input();
    EXPECT_TRUE(g_showHelp);
    pad_->reading.back = false;
    Input();
    // Y is F4, the options box, in play and in the menu.
    pad_->reading.y = true;
    Input();
    EXPECT_TRUE(g_showOptions);
    pad_->reading.y = false;
    Input();
    g_showOptions = false;

    // B in the menu is Esc: back from the credits, quit from the main menu.
    g_gameState = STATE_MENU;
    g_menu.screenStack = {MENU_SCREEN_BOTTOM, MENU_SCREEN_MAIN, MENU_SCREEN_CREDITS};
    pad_->reading.b = true;
    Input();
    EXPECT_EQ(g_menu.TopScreen(), MENU_SCREEN_MAIN);
    EXPECT_FALSE(g_quit);
    pad_->reading.b = false;
    Input();
    pad_->reading.y = true;
    Input();
    EXPECT_TRUE(g_showOptions);
    EXPECT_FALSE(g_quit);
    pad_->reading.y = false;
    Input();
    pad_->reading.b = true;
    Input();
    EXPECT_TRUE(g_quit);
}

TEST_F(KeyPadPlay, UnpluggingThePadPausesPlayOnly) {
    struct Case {
        int state;
        int lastState;
        int after;
    };
    const Case cases[] = {
        {STATE_RUNNING, STATE_GNONE, STATE_PAUSED},
        {STATE_CLOWNDEATH, STATE_GNONE, STATE_PAUSED},
        {STATE_PAUSED, STATE_RUNNING, STATE_PAUSED},  // stays paused, is not unpaused
        {STATE_MENU, STATE_GNONE, STATE_MENU},
    };
    for (const Case& c : cases) {
        g_gameState = c.state;
        g_lastState = c.lastState;
        g_pauseLatch = false;
        g_ignoreNextClick = false;
        pad_->Plug();
        Input();
        Input();
        pad_->Unplug();
        Input();
        EXPECT_EQ(g_gameState, c.after) << StateName(c.state);
        Input();
        Input();
        EXPECT_EQ(g_gameState, c.after) << StateName(c.state) << ", later";
        // Plugged in again, the pad plays on.
        pad_->Plug();
        Input();
        EXPECT_EQ(g_gameState, c.after) << StateName(c.state) << ", plugged in";
    }
    g_gameState = STATE_RUNNING;
    g_pauseLatch = false;
    g_clickBlockUntil = 0;
    pad_->reading.a = true;
    Input();
    EXPECT_TRUE(g_flipRequest);
}

TEST_F(KeyPadPlay, KeysAndButtonsHeldFromABoxCountOnlyOnceLetGo) {
    g_gameState = STATE_GAMEOVER;  // a click here starts a new game
    g_lives = 0;
    input_->SetKey(KEY_RETURN, true);  // the box was closed with Enter, still held
    pad_->reading.a = true;
    ControlsAfterModal();
    Input();
    Input();
    EXPECT_EQ(g_gameState, STATE_GAMEOVER);
    input_->SetKey(KEY_RETURN, false);
    Input();
    EXPECT_EQ(g_gameState, STATE_GAMEOVER);  // A is still held from the box
    pad_->reading.a = false;
    Input();
    pad_->reading.a = true;
    Input();
    EXPECT_NE(g_gameState, STATE_GAMEOVER);
    EXPECT_EQ(g_lives, 5);
}

TEST_F(KeyPadPlay, TheLastControlUsedIsKnown) {
    g_gameState = STATE_RUNNING;
    EXPECT_EQ(LastControlUsed(), CONTROL_MOUSE);
    TapKey(KEY_LEFT);
    EXPECT_EQ(LastControlUsed(), CONTROL_KEYBOARD);
    Input();
    EXPECT_EQ(LastControlUsed(), CONTROL_KEYBOARD);  // nothing used: it stays
    pad_->reading.stickX = 0.9f;
    Input();
    EXPECT_EQ(LastControlUsed(), CONTROL_PAD);
    pad_->reading.stickX = 0.0f;
    input_->MoveMouse(25, 0);
    Input();
    EXPECT_EQ(LastControlUsed(), CONTROL_MOUSE);
}

}  // namespace
