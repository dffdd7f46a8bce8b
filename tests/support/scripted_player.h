#pragma once
// The scripted player of the whole-play tests, the world benchmark and the
// maker of the golden recordings: it moves the mouse so that the raised end of
// the seesaw meets the falling clown with the landing offset of the wanted
// launch, flips the plank when only the other end can reach, and presses a
// click in one 16 ms frame and releases it in the next.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "InputDouble.h"
#include "WindowDouble.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Seesaw.h"

// How the player catches the falling clown.
enum class Aim { Strong, Medium, Weak, Miss };

// The playing clown that is in the air (not seated), if any.
inline ClownObj* FlyingClown() {
    for (ClownObj* c : {g_pClownA, g_pClownB}) {
        if (c != nullptr && !c->seated && c->clownState != CLOWN_DEATH) {
            return c;
        }
    }
    return nullptr;
}

// Where the seesaw's centre goes for `aim` at the flying clown `f` (Miss: as
// far away as the plank goes), within the plank's reach; `flip` is set when
// only the other end can reach the clown on its way down.
inline double SteerTarget(const ClownObj& f, Aim aim, bool* flip) {
    if (aim == Aim::Miss) {
        return f.x > 0.0 ? -167.0 : 167.0;
    }
    const bool rightRaised = !g_seesawSide;
    // Offsets of 14 units outward (strong), inward (weak) or none.
    const double out = aim == Aim::Strong ? 14.0 : (aim == Aim::Weak ? -14.0 : 0.0);
    const double d = rightRaised ? out : -out;
    const double target = f.x - (rightRaised ? 85.0 : -85.0) - d;
    if (std::fabs(target) > 167.0 && f.vy < 0.0) {
        *flip = true;
    }
    return std::clamp(target, -167.0, 167.0);
}

class ScriptedPlayer {
public:
    ScriptedPlayer(InputDouble& input, WindowDouble& win, uint32_t start)
        : now(start), input_(input), win_(win) {
        win_.SetTime(now);
    }

    // Moves the mouse under the flying clown for `aim`; asks for a flip when
    // the raised end cannot reach it.
    void Steer(Aim aim) {
        if (ClownObj* f = FlyingClown()) {
            const double target = SteerTarget(*f, aim, &flipPending_);
            input_.MoveMouse(static_cast<int32_t>(std::lround(target - g_seesawX)), 0);
        }
    }

    // A click in the next frame that has none held.
    void Click() { clickPending_ = true; }

    // The input of one frame: steering in play (and before the first click),
    // a pending click pressed, the last one released; the clock 16 ms on. The
    // caller then runs StepFrame(now).
    void PrepareFrame(Aim aim) {
        if (g_gameState == STATE_RUNNING || g_gameState == STATE_BEGIN) {
            Steer(aim);
        }
        const bool press = (clickPending_ || flipPending_) && !buttonDown_;
        input_.SetButton(0, press);
        if (press) {
            clickPending_ = flipPending_ = false;
        }
        buttonDown_ = press;
        now += 16;
        win_.SetTime(now);
    }

    // One whole frame.
    void Frame(Aim aim) {
        PrepareFrame(aim);
        StepFrame(now);
    }

    uint32_t now;

private:
    InputDouble& input_;
    WindowDouble& win_;
    bool clickPending_ = false;
    bool flipPending_ = false;
    bool buttonDown_ = false;
};
