#pragma once
// The one reset of the game's globals that every test fixture uses: every
// game, input and menu variable back to its program-start value, the control
// feed as it starts (no keys, mouse used last), and no main window. A fixture then sets what its
// own tests start from. Also the game window on the window double, as start-up makes it.
#include <cstring>

#include "app/ControlFeed.h"
#include "frontend/Menu.h"
#include "frontend/Options.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Medals.h"
#include "game/Seesaw.h"
#include "input/Input.h"
#include "report/Program.h"

inline void ResetGameGlobals() {
    g_hWnd = nullptr;
    g_gameState = STATE_BEGIN;
    g_lastState = STATE_GNONE;
    g_quit = false;
    g_frameTime = 0;
    g_frameDelta = 0;
    g_score = 0;
    g_prevScore = 0;
    g_lifeScore = 0;
    g_lives = 5;
    g_extraLivesGiven = 0;
    g_angelsOwed = 0;
    g_gameSpeed = kBaseSpeed;
    g_nextSpeedUpScore = 1000.0;
    g_lifeSpeed = kBaseSpeed;
    g_medalsAwarded = 0;
    g_medalsPaid = 0;
    g_clickBlockUntil = 0;
    g_ignoreNextClick = false;
    g_ReacquireMouse = false;
    g_showHelp = false;
    g_showOptions = false;
    g_showHighScores = false;
    g_gotMedal25000 = g_gotMedal10000 = g_gotMedal10Mini = g_gotMedal10Bounce = false;
    g_gotMedalAllRows = g_gotMedal3Blue = false;
    g_miniLaunchStreak = 0;
    g_bouncePopFrames = 0;
    g_medalBonus = 0;
    for (MedalObj* medal : {&g_medalAllRows, &g_medal3Blue, &g_medal25000, &g_medal10Mini,
                            &g_medal10000, &g_medal10Bounce}) {
        medal->ResetState();
    }
    std::memset(g_keyBuffer, 0, sizeof g_keyBuffer);
    std::memset(g_keyDown, 0, sizeof g_keyDown);
    std::memset(g_keyWasDown, 0, sizeof g_keyWasDown);
    g_mouseState = MouseState{};
    g_clickLatch = g_middleLatch = g_pauseLatch = false;
    g_flipRequest = false;
    g_seesawX = 0.0f;
    g_seesawY = -135.0f;
    g_seesawRadius = 5.0f;
    g_seesawSide = true;
    g_seesawPicture = SEESAW_LUP;
    g_seesawTilting = g_seesawTiltDown = false;
    g_seesawNextStep = 0;
    g_noDeflectLandings = 0;
    g_firstTrampBounce = true;
    // The clowns' pictures load again with the next device, as at the start.
    s_clownFramesLoaded = false;
    g_menu.screenStack.clear();
    g_handCursor.x = 0.0;
    g_handCursor.y = 0.0;
    Controls().Reset();
}
