// Keys and clicks: the latches, the click block, the dropped click, and the
// events that move the game between its states.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/state_fixture.h"

namespace {

using Clicks = GameStateFixture;

// Both buttons share one latch. A click needs a frame in which neither is held, followed by a
// press, so letting go of the left button while the right is down does not make the next frame a
// click. g_flipRequest lasts one frame: the second Input already finds it false.
TEST_F(Clicks, HeldButtonClicksOnceAndASecondButtonAddsNone) {
    g_gameState = STATE_RUNNING;
    input_->SetButton(0, true);
    Input();
    EXPECT_TRUE(g_flipRequest);
    Input();
    EXPECT_FALSE(g_flipRequest);
    input_->SetButton(1, true);  // right pressed while left is held
    Input();
    EXPECT_FALSE(g_flipRequest);
    input_->SetButton(0, false);
    Input();
    EXPECT_FALSE(g_flipRequest);  // the right button still holds the latch
    input_->SetButton(1, false);
    Input();
    input_->SetButton(1, true);  // a fresh press of either button clicks
    Input();
    EXPECT_TRUE(g_flipRequest);
}

// The block ends only once the frame time has passed it. With a block of 200, the frames at +100
// and +200 are refused and the one at +201 clicks. A blocked press must not set the latch, or the
// held button would never click after the block.
TEST_F(Clicks, PressHeldThroughTheBlockClicksInTheFirstFrameAfterIt) {
    g_gameState = STATE_RUNNING;
    g_clickBlockUntil = now_ + 200;
    input_->SetButton(0, true);
    Input(100);
    EXPECT_FALSE(g_flipRequest);
    Input(100);  // g_frameTime == g_clickBlockUntil: still blocked
    EXPECT_FALSE(g_flipRequest);
    Input(1);
    EXPECT_TRUE(g_flipRequest);
    Input();
    EXPECT_FALSE(g_flipRequest);
}

// g_ignoreNextClick works once: the first click clears it and leaves a trace, and the second
// starts play without adding another trace.
TEST_F(Clicks, IgnoredClickIsTracedAndDropped) {
    g_gameState = STATE_BEGIN;
    g_ignoreNextClick = true;
    Click();
    EXPECT_EQ(g_gameState, STATE_BEGIN);
    EXPECT_FALSE(g_ignoreNextClick);
    ASSERT_EQ(win_->traces.size(), 1u);
    EXPECT_EQ(win_->traces[0].text, "Click detected, but thrown away");
    Click();
    EXPECT_EQ(g_gameState, STATE_RUNNING);
    EXPECT_EQ(win_->traces.size(), 1u);
}

// The middle button takes the path of the pause, not that of a click, so neither the block nor
// g_ignoreNextClick, both set here, holds it back.
TEST_F(Clicks, MiddleButtonPausesAndIsNotBlocked) {
    g_gameState = STATE_RUNNING;
    g_clickBlockUntil = now_ + 1000;
    g_ignoreNextClick = true;
    input_->SetButton(2, true);
    Input();
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    EXPECT_FALSE(g_flipRequest);
}

TEST_F(Clicks, ClickByState) {
    struct Case {
        int state;
        int32_t lives;
        int after;
    };
    // A click after a clown's death goes on with the game only while lives are left: with 2 lives
    // play resumes, with 0 the state stays. A click also cannot cut the game-over sequence short.
    const Case cases[] = {
        {STATE_BEGIN, 5, STATE_RUNNING},
        {STATE_CLOWNDEATH, 2, STATE_RUNNING},
        {STATE_CLOWNDEATH, 0, STATE_CLOWNDEATH},
        {STATE_GAMEOVERING, 0, STATE_GAMEOVERING},
    };
    for (const Case& c : cases) {
        g_gameState = c.state;
        g_lastState = STATE_GNONE;
        g_lives = c.lives;
        // A click that resumes the game can start a new block, which would swallow the click of
        // the next case.
        g_clickBlockUntil = 0;
        g_waitingClowns = {&g_clownWait1};
        g_pClownA->deathPhase = c.state == STATE_CLOWNDEATH ? 2 : 0;
        Click();
        EXPECT_EQ(g_gameState, c.after) << StateName(c.state) << " lives " << c.lives;
        g_pClownA->deathPhase = 0;
    }
}

TEST_F(Clicks, ClickAfterAGameOverStartsANewGame) {
    g_gameState = STATE_GAMEOVER;
    g_lives = 0;
    g_score = 0;
    // A bare press instead of Click() leaves g_frameTime at the frame that handled the press, and
    // the new block of 200 is counted from that time.
    input_->SetButton(0, true);
    Input();
    EXPECT_EQ(g_lives, 5);
    EXPECT_EQ(g_clickBlockUntil, g_frameTime + 200);
    EXPECT_NE(g_gameState, STATE_GAMEOVER);
}

using Keys = GameStateFixture;

TEST_F(Keys, EscapeByState) {
    // The main menu: quit.
    g_gameState = STATE_MENU;
    // The top screen is the last element, so Escape acts on MENU_SCREEN_MAIN here and on
    // MENU_SCREEN_CREDITS in the next step, where it removes just that one.
    g_menu.screenStack = {MENU_SCREEN_BOTTOM, MENU_SCREEN_MAIN};
    TapKey(KEY_ESCAPE);
    EXPECT_TRUE(g_quit);
    // The credits screen: back to the main menu.
    g_quit = false;
    g_menu.screenStack = {MENU_SCREEN_BOTTOM, MENU_SCREEN_MAIN, MENU_SCREEN_CREDITS};
    TapKey(KEY_ESCAPE);
    EXPECT_FALSE(g_quit);
    EXPECT_EQ(g_gameState, STATE_MENU);
    EXPECT_EQ(g_menu.TopScreen(), MENU_SCREEN_MAIN);
    // Play: the menu, remembering the game.
    for (int state : {STATE_RUNNING, STATE_BEGIN, STATE_PAUSED, STATE_GAMEOVERING}) {
        g_gameState = state;
        TapKey(KEY_ESCAPE);
        EXPECT_EQ(g_gameState, STATE_MENU) << StateName(state);
        EXPECT_EQ(g_lastState, state);
        EXPECT_FALSE(g_quit);
    }
}

// Checks both Alt keys in play, where Escape would open the menu, and in the menu, where it would
// quit. The extra frame after Alt is let go shows that the ignored Escape is not acted on late.
TEST_F(Keys, EscapeWithAltHeldDoesNothing) {
    for (uint8_t alt : {KEY_LMENU, KEY_RMENU}) {
        g_gameState = STATE_RUNNING;
        input_->SetKey(alt, true);
        TapKey(KEY_ESCAPE);
        input_->SetKey(alt, false);
        Input();
        EXPECT_EQ(g_gameState, STATE_RUNNING);
        g_gameState = STATE_MENU;
        input_->SetKey(alt, true);
        TapKey(KEY_ESCAPE);
        input_->SetKey(alt, false);
        Input();
        EXPECT_FALSE(g_quit);
    }
}

// Q is handled before F1 and ends the key handling, so the help asked for in the same frame is not
// opened.
TEST_F(Keys, QuitEndsTheFrameAtOnce) {
    g_gameState = STATE_RUNNING;
    input_->SetKey(KEY_Q, true);
    input_->SetKey(KEY_F1, true);
    Input();
    EXPECT_TRUE(g_quit);
    EXPECT_FALSE(g_showHelp);
    EXPECT_TRUE(win_->messageBoxes.empty());  // "Q hit" is silent
}

TEST_F(Keys, SpaceMinimisesAtOnce) {
    // Drops the show commands recorded so far, so the check of back() below can only see one that
    // this test caused.
    win_->showCommands.clear();
    g_gameState = STATE_RUNNING;
    input_->SetKey(KEY_SPACE, true);
    // Pressed in the same frame to show the order: Space is handled first and ends the frame, so
    // F1 has no effect.
    input_->SetKey(KEY_F1, true);
    Input();
    EXPECT_EQ(g_gameState, STATE_INACTIVE);
    EXPECT_EQ(g_lastState, STATE_RUNNING);
    EXPECT_TRUE(g_ReacquireMouse);
    EXPECT_FALSE(g_showHelp);
    ASSERT_FALSE(win_->showCommands.empty());
    EXPECT_EQ(win_->showCommands.back(), SW_MINIMIZE);
    // Inactive: nothing is read.
    input_->ClearCalls();
    Input();
    EXPECT_EQ(input_->Count(InputOp::GetDeviceState), 0);
}

// Minimising overwrites g_lastState, so the RUNNING from before the pause is lost. On return both
// the state and g_lastState are PAUSED. The first unpause therefore goes from PAUSED to PAUSED and
// leaves STATE_GNONE behind, and the second finds STATE_GNONE and falls back to RUNNING.
TEST_F(Keys, SpaceWhilePausedTakesTwoUnpausesBackToPlay) {
    g_gameState = STATE_PAUSED;
    g_lastState = STATE_RUNNING;
    g_pauseLatch = false;
    input_->SetKey(KEY_SPACE, true);
    Input();
    input_->SetKey(KEY_SPACE, false);
    EXPECT_EQ(g_gameState, STATE_INACTIVE);
    EXPECT_EQ(g_lastState, STATE_PAUSED);
    OnFocusRegained();
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    EXPECT_EQ(g_lastState, STATE_PAUSED);
    Input();
    TapKey(KEY_GRAVE);
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    EXPECT_EQ(g_lastState, STATE_GNONE);
    Input();  // a frame without the key clears the latch
    TapKey(KEY_GRAVE);
    EXPECT_EQ(g_gameState, STATE_RUNNING);
}

TEST_F(Keys, HelpAndListOnlyOutsideTheMenu) {
    g_gameState = STATE_MENU;
    input_->SetKey(KEY_F1, true);
    input_->SetKey(KEY_F3, true);
    Input();
    EXPECT_FALSE(g_showHelp);
    EXPECT_FALSE(g_showHighScores);
    // Lets go of the keys and runs a frame without them, so the presses after the state change are
    // new ones.
    input_->ReleaseAllKeys();
    Input();
    g_gameState = STATE_GAMEOVER;
    input_->SetKey(KEY_F1, true);
    input_->SetKey(KEY_F3, true);
    Input();
    EXPECT_TRUE(g_showHelp);
    EXPECT_TRUE(g_showHighScores);
}

// F2 obeys the same block as clicks. The first tap is read at +10 and refused, as the block runs
// to +200. The second comes after another 200 and starts a new game with the score at 0.
TEST_F(Keys, NewGameKeyIsBlockedAfterANewGameOrAnUnpause) {
    g_gameState = STATE_RUNNING;
    g_score = 700;
    g_clickBlockUntil = now_ + 200;
    TapKey(KEY_F2);  // at +10: blocked
    EXPECT_EQ(g_gameState, STATE_RUNNING);
    EXPECT_EQ(g_score, 700u);
    now_ += 200;
    TapKey(KEY_F2);
    EXPECT_EQ(g_gameState, STATE_BEGIN);
    EXPECT_EQ(g_score, 0u);
    // TapKey runs a second frame, 10 later, to let go of the key. The 10 is taken off to get back
    // to the frame that handled F2, from which the new block of 200 counts.
    EXPECT_EQ(g_clickBlockUntil, g_frameTime - 10 + 200);
    // In the menu F2 does nothing.
    g_gameState = STATE_MENU;
    g_clickBlockUntil = 0;
    g_score = 5;
    TapKey(KEY_F2);
    EXPECT_EQ(g_score, 5u);
}

// Leaves the game-over sequence with Escape and with F2 while a medal is still unpaid. The second
// frame gives any entry that was still pending a chance to show: no dialog may open and no
// hiscores.txt may be written.
TEST_F(Keys, LeavingTheGameOverEarlySkipsTheEntryAndTheSave) {
    for (uint8_t key : {KEY_ESCAPE, KEY_F2}) {
        g_gameState = STATE_GAMEOVERING;
        g_lives = 0;
        g_medalsAwarded = 1;  // one medal still to be paid
        g_medalsPaid = 0;
        g_score = 800;
        input_->SetKey(key, true);
        Frame();
        input_->SetKey(key, false);
        Frame();
        EXPECT_NE(g_gameState, STATE_GAMEOVERING);
        EXPECT_NE(g_gameState, STATE_GAMEOVER);
        EXPECT_TRUE(win_->dialogs.empty());
        EXPECT_FALSE(std::filesystem::exists("hiscores.txt"));
    }
}

using Pause = GameStateFixture;

// Pausing does more than change the state: it sets the latch, marks the next click to be dropped
// and asks for the mouse to be acquired again. The mouse must already have its shared mode when
// Input returns.
TEST_F(Pause, PauseKeyPausesAndHandsTheMouseToTheDesktop) {
    g_gameState = STATE_RUNNING;
    input_->SetKey(KEY_GRAVE, true);
    input_->SetKey(KEY_F1, true);
    Input();
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    EXPECT_EQ(g_lastState, STATE_RUNNING);
    EXPECT_TRUE(g_pauseLatch);
    EXPECT_TRUE(g_ignoreNextClick);
    EXPECT_TRUE(g_ReacquireMouse);
    EXPECT_TRUE(g_showHelp);  // F1 comes before the pause
    EXPECT_EQ(input_->CooperativeLevel(INPUTDEV_SYSMOUSE), COOP_NONEXCLUSIVE | COOP_FOREGROUND);
}

// The pause key and the middle button share g_pauseLatch. Only a frame in which neither fires
// clears it, so a middle press right after the pause is ignored, and a later fresh press unpauses
// and sets the latch again.
TEST_F(Pause, LatchIgnoresThePauseKeyInTheNextFrame) {
    g_gameState = STATE_RUNNING;
    input_->SetKey(KEY_GRAVE, true);
    Input();
    ASSERT_EQ(g_gameState, STATE_PAUSED);
    // Held: one key event only, so it neither unpauses nor clears the latch... by
    // itself; the middle button pressed now fires, but the latch is still set.
    input_->SetButton(2, true);
    Input();
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    EXPECT_TRUE(g_pauseLatch);
    // A frame in which nothing fires clears it.
    input_->SetKey(KEY_GRAVE, false);
    Input();
    EXPECT_FALSE(g_pauseLatch);
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    input_->SetButton(2, false);
    Input();
    input_->SetButton(2, true);
    Input();
    EXPECT_EQ(g_gameState, STATE_RUNNING);
    EXPECT_TRUE(g_pauseLatch);
}

// If a held key counted again in each frame, the state would swing between paused and running; ten
// frames would show that.
TEST_F(Pause, HeldPauseKeyPausesOnce) {
    g_gameState = STATE_RUNNING;
    input_->SetKey(KEY_GRAVE, true);
    for (int i = 0; i < 10; ++i) {
        Input();
        EXPECT_EQ(g_gameState, STATE_PAUSED);
    }
}

TEST_F(Pause, FirstClickIsDroppedAndTheSecondUnpauses) {
    g_gameState = STATE_RUNNING;
    TapKey(KEY_GRAVE);
    ASSERT_EQ(g_gameState, STATE_PAUSED);
    Click();
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    // The button is pressed and kept down, so g_frameTime is still that of the unpausing frame
    // when the block is checked, and the press is still held in the last step.
    input_->SetButton(0, true);
    Input();
    EXPECT_EQ(g_gameState, STATE_RUNNING);
    EXPECT_EQ(g_lastState, STATE_GNONE);
    EXPECT_EQ(g_clickBlockUntil, g_frameTime + 200);
    EXPECT_EQ(input_->CooperativeLevel(INPUTDEV_SYSMOUSE), COOP_EXCLUSIVE | COOP_FOREGROUND);
    // The unpausing press does not flip the seesaw later.
    Input(300);
    EXPECT_FALSE(g_flipRequest);
}

// A game state such as STATE_CLOWNDEATH is restored as it was, while STATE_INACTIVE and
// STATE_GNONE are no states to return to and give RUNNING. g_lastState is emptied in each case.
TEST_F(Pause, UnpauseReturnsToTheStateBeforeThePause) {
    struct Case {
        int last;
        int after;
    };
    for (const Case& c : {Case{STATE_CLOWNDEATH, STATE_CLOWNDEATH}, Case{STATE_BEGIN, STATE_BEGIN},
                          Case{STATE_INACTIVE, STATE_RUNNING}, Case{STATE_GNONE, STATE_RUNNING}}) {
        g_gameState = STATE_PAUSED;
        g_lastState = c.last;
        g_pauseLatch = false;
        TapKey(KEY_GRAVE);
        EXPECT_EQ(g_gameState, c.after) << StateName(c.last);
        EXPECT_EQ(g_lastState, STATE_GNONE);
    }
}

// A pause over the menu does not mark a click to be dropped, so one click is enough to return, and
// no trace of a dropped click appears.
TEST_F(Pause, ClicksInAMenuPausedWithThePauseKeyAreNotDropped) {
    g_gameState = STATE_MENU;
    TapKey(KEY_GRAVE);
    ASSERT_EQ(g_gameState, STATE_PAUSED);
    ASSERT_EQ(g_lastState, STATE_MENU);
    Input();
    Click();
    EXPECT_EQ(g_gameState, STATE_MENU);
    EXPECT_TRUE(win_->traces.empty());
}

TEST_F(Pause, HelpWhilePausedLeavesTheGamePausedAndForgetsTheOldState) {
    g_gameState = STATE_PAUSED;
    g_lastState = STATE_CLOWNDEATH;
    // The latch starts set, so the frame without keys after the help box is needed to clear it
    // before the pause key can work again.
    g_pauseLatch = true;
    input_->SetKey(KEY_F1, true);
    Frame();
    input_->SetKey(KEY_F1, false);
    EXPECT_EQ(win_->messageBoxes.size(), 1u);  // the help box
    EXPECT_FALSE(g_showHelp);
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    // With the death state forgotten, the unpause below ends in RUNNING and not in
    // STATE_CLOWNDEATH.
    EXPECT_EQ(g_lastState, STATE_GNONE);
    Frame();
    TapKey(KEY_GRAVE);
    EXPECT_EQ(g_gameState, STATE_RUNNING);
}

using HandCursor = GameStateFixture;

TEST_F(HandCursor, FollowsTheMouseWithinItsLimits) {
    g_gameState = STATE_MENU;
    struct Case {
        int32_t dx, dy;
        double x, y;
    };
    // The moves add up from case to case, starting at the limited position, and y is turned round
    // because the mouse counts downwards. For x, 10 + 1000 stops at 395 and 395 - 2000 stops at
    // -235. For y, -20 - 5000 stops at -250 and -250 + 9000 stops at 202.
    const Case cases[] = {
        {10, 20, 10.0, -20.0},     {1000, 0, 395.0, -20.0},   {-2000, 0, -235.0, -20.0},
        {0, 5000, -235.0, -250.0}, {0, -9000, -235.0, 202.0},
    };
    for (const Case& c : cases) {
        input_->MoveMouse(c.dx, c.dy);
        Input();
        EXPECT_EQ(g_handCursor.x, c.x);
        EXPECT_EQ(g_handCursor.y, c.y);
    }
}

// g_lastState is STATE_MENU, but only the current state counts: while it is PAUSED the movement
// must not reach the hand.
TEST_F(HandCursor, StandsStillWhilePausedOverTheMenu) {
    g_gameState = STATE_PAUSED;
    g_lastState = STATE_MENU;
    g_pauseLatch = true;
    input_->MoveMouse(50, 50);
    Input();
    EXPECT_EQ(g_handCursor.x, 0.0);
    EXPECT_EQ(g_handCursor.y, 0.0);
}

TEST_F(HandCursor, ClickGoesToTheMenuAtTheHand) {
    g_gameState = STATE_MENU;
    input_->MoveMouse(200, 100);  // the hand at (200, -100): the credits area
    Input();
    Click();
    EXPECT_EQ(g_menu.TopScreen(), MENU_SCREEN_CREDITS);
    // The hand has not moved since the first click, so the same spot opens the credits and then
    // closes them.
    Click();  // any click closes the credits
    EXPECT_EQ(g_menu.TopScreen(), MENU_SCREEN_MAIN);
}

}  // namespace
