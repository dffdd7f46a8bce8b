// Focus changes and modal windows: where the game goes when the window loses
// and regains focus, and how a help box or list dialog restores the state.
#include <gtest/gtest.h>

#include "game/state_fixture.h"

namespace {

using Focus = GameStateFixture;

TEST_F(Focus, LossAndRegainByState) {
    struct Case {
        int state;
        int last;
        int afterLossLast;    // g_lastState while inactive
        int afterRegain;      // g_gameState after focus is back
        int afterRegainLast;  // g_lastState after focus is back
        bool reacquire;       // g_ReacquireMouse after focus is back
    };
    const Case cases[] = {
        {STATE_RUNNING, STATE_GNONE, STATE_RUNNING, STATE_PAUSED, STATE_RUNNING, true},
        {STATE_BEGIN, STATE_GNONE, STATE_BEGIN, STATE_PAUSED, STATE_BEGIN, true},
        {STATE_CLOWNDEATH, STATE_GNONE, STATE_CLOWNDEATH, STATE_PAUSED, STATE_CLOWNDEATH, true},
        {STATE_MENU, STATE_GNONE, STATE_MENU, STATE_MENU, STATE_GNONE, true},
        // Paused by the player: the state from before the pause is kept.
        {STATE_PAUSED, STATE_RUNNING, STATE_RUNNING, STATE_PAUSED, STATE_RUNNING, true},
        {STATE_PAUSED, STATE_MENU, STATE_MENU, STATE_MENU, STATE_GNONE, true},
        // Minimised with Space while paused.
        {STATE_INACTIVE, STATE_PAUSED, STATE_PAUSED, STATE_PAUSED, STATE_PAUSED, true},
        {STATE_INACTIVE, STATE_INACTIVE, STATE_INACTIVE, STATE_PAUSED, STATE_GNONE, true},
    };
    for (const Case& c : cases) {
        g_gameState = c.state;
        g_lastState = c.last;
        g_ReacquireMouse = false;
        OnFocusLost();
        EXPECT_EQ(g_gameState, STATE_INACTIVE) << StateName(c.state);
        EXPECT_EQ(g_lastState, c.afterLossLast) << StateName(c.state);
        EXPECT_TRUE(g_ReacquireMouse);
        OnFocusRegained();
        EXPECT_EQ(g_gameState, c.afterRegain) << StateName(c.state) << "/" << StateName(c.last);
        EXPECT_EQ(g_lastState, c.afterRegainLast) << StateName(c.state) << "/" << StateName(c.last);
        EXPECT_EQ(g_ReacquireMouse, c.reacquire);
    }
}

TEST_F(Focus, RegainWithoutLossOnlySetsTheMouseForARunningGame) {
    struct Case {
        int last;
        bool reacquire;
    };
    for (const Case& c :
         {Case{STATE_RUNNING, true}, Case{STATE_BEGIN, false}, Case{STATE_GNONE, false}}) {
        g_gameState = STATE_INACTIVE;
        g_lastState = c.last;
        g_ReacquireMouse = false;
        OnFocusRegained();
        EXPECT_EQ(g_gameState, STATE_PAUSED);
        EXPECT_EQ(g_ReacquireMouse, c.reacquire) << StateName(c.last);
    }
}

TEST_F(Focus, RegainTracesTheEmptyOrInactiveLastState) {
    g_gameState = STATE_INACTIVE;
    g_lastState = STATE_GNONE;
    OnFocusRegained();
    g_gameState = STATE_INACTIVE;
    g_lastState = STATE_INACTIVE;
    OnFocusRegained();
    g_gameState = STATE_INACTIVE;
    g_lastState = STATE_RUNNING;
    OnFocusRegained();
    ASSERT_EQ(win_->traces.size(), 2u);
    EXPECT_EQ(win_->traces[0].text, "  lastState = STATE_GNONE");
    EXPECT_EQ(win_->traces[1].text, "  lastState = STATE_INACTIVE");
    EXPECT_TRUE(win_->messageBoxes.empty());  // the state dumps are silent
}

// A modal window overrules the focus events it causes.
void FocusFlickers() {
    EXPECT_EQ(g_gameState, STATE_EXTWINDOW);
    OnFocusLost();
    OnFocusRegained();
}

TEST_F(Focus, ModalWindowRestoresTheStateItInterrupted) {
    for (int state : {STATE_RUNNING, STATE_PAUSED, STATE_GAMEOVER, STATE_MENU}) {
        g_gameState = state;
        g_lastState = STATE_RUNNING;
        RunModalWindow(FocusFlickers);
        EXPECT_EQ(g_gameState, state);
        EXPECT_EQ(g_lastState, STATE_GNONE);
    }
}

}  // namespace
