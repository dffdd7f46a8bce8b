#pragma once
// A small world for the world tests: the rows, seesaw, trampolines, clowns and
// medals in their loaded starting condition without a device, the game
// variables at the start of a running game, and the window double installed so
// that error reports are recorded as message boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowDouble.h"
#include "game/BalloonRows.h"
#include "game/ClownObj.h"
#include "game/Contacts.h"
#include "game/GameState.h"
#include "game/Medals.h"
#include "game/Seesaw.h"
#include "input/Input.h"
#include "support/game_globals.h"

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        ResetGameGlobals();
        g_frameTime = 100000;
        g_frameDelta = 16;

        PlaceRow(g_redRow, 180.0f, static_cast<double>(0.1f));
        PlaceRow(g_blueRow, 150.0f, -static_cast<double>(0.1f));
        PlaceRow(g_yellowRow, 120.0f, static_cast<double>(0.1f));
        g_redLeft = g_blueLeft = g_yellowLeft = kBalloonsPerRow;

        g_seesawX = 0.0f;
        g_seesawY = -135.0f;
        g_seesawRadius = 5.0f;
        g_seesawTilting = false;
        g_seesawTiltDown = false;
        for (int i = 0; i < 2; ++i) {
            AnimObj& t = g_trampolines[i];
            t.x = i == 0 ? -295.0f : 295.0f;
            t.y = -170.0f;
            t.radius = 5.0f;
            t.frame = 0;
            t.popping = 0;
            t.pressed = false;
        }

        g_popMultiplier = 1;
        g_bouncePops = 0;
        ResetMedals();
        const int32_t points[6] = {3000, 5000, 2000, 500, 2000, 1000};
        MedalObj* medals[6] = {&g_medalAllRows, &g_medal3Blue, &g_medal25000,
                               &g_medal10Mini,  &g_medal10000, &g_medal10Bounce};
        for (int i = 0; i < 6; ++i) {
            medals[i]->points = points[i];
        }

        // A new game's clowns: the seated one on the right end, the first one
        // about to rise from the left trampoline's corner.
        g_gameState = STATE_BEGIN;
        ResetClowns();
        g_gameState = STATE_RUNNING;
    }

    static void PlaceRow(AnimObj* row, float y, double speed) {
        for (int i = 0; i < kBalloonsPerRow; ++i) {
            AnimObj& b = row[i];
            b.x = static_cast<float>(60 * i - 300);
            b.y = y;
            b.speed = speed;
            b.radius = 12.0f;
            b.frame = 0;
            b.popping = 0;
            b.nextFrameTime = g_frameTime + 150;
            b.hidden = false;
            b.popped = false;
        }
    }

    // Balloons out of reach, so a clown can be tested against one on its own.
    static void HideAllBalloons() {
        for (AnimObj* row : {g_redRow, g_blueRow, g_yellowRow}) {
            for (int i = 0; i < kBalloonsPerRow; ++i) {
                row[i].hidden = true;
                row[i].popped = true;
            }
        }
    }

    // The labels of the reports shown so far ("Extra Info: ..." of each box).
    std::vector<std::string> ReportedLabels() const {
        std::vector<std::string> labels;
        for (const MessageBoxRecord& box : win_->messageBoxes) {
            const std::string key = "  Extra Info: ";
            const size_t at = box.text.find(key);
            labels.push_back(at == std::string::npos ? box.text : box.text.substr(at + key.size()));
        }
        return labels;
    }

    // A flying clown at (x, y) with velocity (vx, vy); the other one seated.
    static ClownObj& Flyer(double x, double y, double vx, double vy) {
        ClownObj& c = *g_pClownA;
        c.clownState = CLOWN_JUMP;
        c.seated = false;
        c.animIndex = 0;
        c.x = x;
        c.y = y;
        c.vx = vx;
        c.vy = vy;
        c.ax = c.ay = 0.0;
        return c;
    }

    WindowDouble* win_ = nullptr;
};
