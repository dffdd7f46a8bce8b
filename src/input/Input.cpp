// The keyboard and the mouse: device set-up, the per-frame reading, and the
// events that keys and buttons produce.
#include "input/Input.h"

#include "platform/Controls.h"

#include "audio/SoundControls.h"
#include "frontend/Menu.h"
#include "frontend/Options.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Seesaw.h"
#include "platform/Window.h"
#include "report/ErrorReport.h"

namespace {
constexpr const char* kSourceName = kMainModule;

// The same bit marks a pressed key in g_keyBuffer and a pressed button in rgbButtons.
constexpr uint8_t kDownBit = 0x80;

// The standard mouse format with relative axes.
constexpr InputDataFormat kMouseFormat = {MOUSE_DATA_FORMAT.kind, DATAFORMAT_RELAXIS,
                                          MOUSE_DATA_FORMAT.dataSize};

// Each read in ReadMouse overwrites this; the Space key's report passes it on.
Status g_lastMouseResult = S_OK_STATUS;  // result of the last mouse read

// True only in the frame where the key goes down; a held key gives false from the next
// ReadKeyboard on.
bool KeyEvent(uint8_t key) {
    return g_keyDown[key] && !g_keyWasDown[key];
}
bool ButtonDown(int button) {
    return (g_mouseState.rgbButtons[button] & kDownBit) != 0;
}

void ReadKeyboard() {
    // Without a keyboard the loop below still runs on the unchanged buffer, so g_keyWasDown
    // catches up with g_keyDown and no key event repeats.
    if (g_pKeyboard != nullptr) {
        g_pKeyboard->GetDeviceState(sizeof g_keyBuffer, g_keyBuffer);
    }
    for (int k = 0; k < 256; ++k) {
        // The old state has to be saved before the next line replaces it; in the other order both
        // arrays would agree and KeyEvent would never fire.
        g_keyWasDown[k] = g_keyDown[k];
        g_keyDown[k] = (g_keyBuffer[k] & kDownBit) != 0;
    }
}

void ReadMouse() {
    if (g_pMouse == nullptr) {
        return;
    }
    // A read that finds the mouse lost only acquires it again, and the movement arrives with the
    // next read. After g_ReacquireMouse a second attempt makes that next read happen in the same
    // frame.
    int attempts = 1;
    if (g_ReacquireMouse) {
        REPORT_SILENT(0, "About to g_ReacquireMouse");
        g_ReacquireMouse = false;
        attempts = 2;
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const Status result = g_pMouse->GetDeviceState(sizeof g_mouseState, &g_mouseState);
        g_lastMouseResult = result;
        // Losing the mouse is expected with foreground access, for instance when another window
        // comes to the front, so it is logged silently and repaired here. Other failures are
        // reported as errors.
        if (result == ERR_INPUTLOST || result == ERR_NOTACQUIRED) {
            REPORT_SILENT(result, "About to g_pMouse->Acquire, from within ProcessInput()");
            const Status acquired = g_pMouse->Acquire();
            if (acquired != S_OK_STATUS) {
                REPORT_SILENT(acquired, "Can't reacquire mouse");
            }
        } else if (Failed(result)) {
            REPORT_ERROR(result, "Lost input");
        }
    }
}

// A left or right press clicks once, and only once the block time is over.
bool FilterClick() {
    if (ButtonDown(0) || ButtonDown(1)) {
        // A press during the block time does not set the latch, so a button held through it still
        // clicks afterwards: with g_clickBlockUntil at 5000, a button held from 4900 clicks in the
        // first frame later than 5000. Both buttons must be up before the latch clears, so
        // pressing the second while holding the first adds no click.
        if (!g_clickLatch && g_frameTime > g_clickBlockUntil) {
            g_clickLatch = true;
            return true;
        }
        return false;
    }
    g_clickLatch = false;
    return false;
}

// Works like FilterClick with its own latch, but ignores the block time.
bool FilterMiddleClick() {
    if (ButtonDown(2)) {
        if (!g_middleLatch) {
            g_middleLatch = true;
            return true;
        }
        return false;
    }
    g_middleLatch = false;
    return false;
}

// What the keys and pads stand for depends on what is on screen.
ControlContext CurrentContext() {
    // A pause entered from the menu keeps the menu's controls; g_lastState tells what lies beneath
    // it.
    const bool overMenu =
        (g_gameState == STATE_PAUSED || g_gameState == STATE_INACTIVE) && g_lastState == STATE_MENU;
    if (g_gameState == STATE_MENU || overMenu) {
        return CONTROLS_MENU;
    }
    return g_gameState == STATE_PAUSED ? CONTROLS_PAUSED : CONTROLS_PLAY;
}

// In the main menu an arrow key takes the hand to the next sign its way; a
// held arrow goes on after a pause, sign after sign.
constexpr uint32_t kArrowRepeatDelayMs = 400;
// An arrow pressed at 1000 ms steps at once, then at 1400, 1580 and 1760 ms at the earliest.
constexpr uint32_t kArrowRepeatMs = 180;
struct ArrowRepeat {
    uint8_t key = 0;      // the arrow held, or 0
    uint32_t nextAt = 0;  // when it steps again
} g_arrowRepeat;

// Chooses at most one step per frame, from a fresh press or else from the held arrow's timer, and
// lets NextSignFrom turn the direction into a position.
void StepHandBetweenSigns() {
    struct Arrow {
        uint8_t key;
        // Up is +1 because the hand's y grows upwards.
        int dx, dy;
    };
    constexpr Arrow kArrows[] = {
        {KEY_LEFT, -1, 0}, {KEY_RIGHT, 1, 0}, {KEY_UP, 0, 1}, {KEY_DOWN, 0, -1}};
    // Only the arrow pressed last is tracked. Releasing it ends the repeat even if an older arrow
    // is still held.
    if (g_arrowRepeat.key != 0 && !g_keyDown[g_arrowRepeat.key]) {
        g_arrowRepeat.key = 0;
    }
    const Arrow* step = nullptr;
    // There is no early exit, so when two arrows go down in the same frame the later one in
    // kArrows wins.
    for (const Arrow& a : kArrows) {
        if (KeyEvent(a.key)) {
            step = &a;
            g_arrowRepeat = {a.key, g_frameTime + kArrowRepeatDelayMs};
        }
    }
    // The signed difference survives the wrap of the millisecond counter: with nextAt at 100 just
    // past the wrap and the time at 0xFFFFFFF0, it is -116, so the step is not yet due.
    if (step == nullptr && g_arrowRepeat.key != 0 &&
        static_cast<int32_t>(g_frameTime - g_arrowRepeat.nextAt) >= 0) {
        for (const Arrow& a : kArrows) {
            if (a.key == g_arrowRepeat.key) {
                step = &a;
            }
        }
        // Counted from this frame and not from the missed time, so a long frame yields one step
        // instead of a burst.
        g_arrowRepeat.nextAt = g_frameTime + kArrowRepeatMs;
    }
    // The repeat timer above runs on every menu screen, but the hand steps only on the main one.
    if (step == nullptr || g_menu.TopScreen() != MENU_SCREEN_MAIN) {
        return;
    }
    double x = 0.0, y = 0.0;
    if (NextSignFrom(g_handCursor.x, g_handCursor.y, step->dx, step->dy, &x, &y)) {
        g_handCursor.x = x;
        g_handCursor.y = y;
    }
}

// The order matters: sign step, mouse movement, limits, then the click, so that HandleClick gets
// the position reached in this frame.
void MoveHandCursor(bool click) {
    StepHandBetweenSigns();
    g_handCursor.x += static_cast<double>(g_mouseState.lX);
    // The mouse counts y downwards and the hand upwards, hence the subtraction.
    g_handCursor.y -= static_cast<double>(g_mouseState.lY);
    // Movement past an edge is lost, not stored: from x = 390 a movement of 20 gives 410, which
    // becomes 395, and the next movement back starts from there.
    if (g_handCursor.x > kHandMaxX) {
        g_handCursor.x = kHandMaxX;
    } else if (g_handCursor.x < kHandMinX) {
        g_handCursor.x = kHandMinX;
    }
    if (g_handCursor.y > kHandMaxY) {
        g_handCursor.y = kHandMaxY;
    } else if (g_handCursor.y < kHandMinY) {
        g_handCursor.y = kHandMinY;
    }
    if (click) {
        g_menu.HandleClick(static_cast<float>(g_handCursor.x), static_cast<float>(g_handCursor.y));
    }
}

}  // namespace

InputSystem* g_pDI = nullptr;
InputDevice* g_pKeyboard = nullptr;
InputDevice* g_pMouse = nullptr;
uint8_t g_keyBuffer[256] = {};
bool g_keyDown[256] = {};
bool g_keyWasDown[256] = {};
MouseState g_mouseState;
bool g_clickLatch = false;
bool g_middleLatch = false;
bool g_pauseLatch = false;

void ReleaseInput() {
    // The loop takes the addresses of the globals so that it can null them. Devices go before the
    // system that created them, and the null checks allow a call after a partly failed InitInput.
    for (InputDevice** device : {&g_pMouse, &g_pKeyboard}) {
        if (*device != nullptr) {
            (*device)->Unacquire();
            (*device)->Release();
            *device = nullptr;
        }
    }
    if (g_pDI != nullptr) {
        g_pDI->Release();
        g_pDI = nullptr;
    }
}

void InitInput(WindowHandle hWnd) {
    Status hr = CreateInputSystem(Win().GetModuleHandle(nullptr), INPUT_VERSION, &g_pDI);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "DirectInput8Create");
        g_pDI = nullptr;
        // Both device pointers are still null here, and the reading functions skip a null device.
        return;
    }

    hr = g_pDI->CreateDevice(INPUTDEV_SYSKEYBOARD, &g_pKeyboard);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "CreateDevice(KEYBOARD)");
        g_pKeyboard = nullptr;
    }
    if (g_pKeyboard != nullptr) {
        hr = g_pKeyboard->SetDataFormat(&KEYBOARD_DATA_FORMAT);
        if (Failed(hr)) {
            REPORT_ERROR(hr, "SetDataFormat(KEYBOARD)");
        }
        // Background access keeps the keys readable while another window has the focus.
        hr = g_pKeyboard->SetCooperativeLevel(hWnd, COOP_NONEXCLUSIVE | COOP_BACKGROUND);
        if (Failed(hr)) {
            REPORT_ERROR(hr, "SetCooperativeLevel(KEYBOARD)");
        }
        hr = g_pKeyboard->Acquire();
        if (Failed(hr)) {
            REPORT_ERROR(hr, "Acquire(KEYBOARD)");
        }
    }

    hr = g_pDI->CreateDevice(INPUTDEV_SYSMOUSE, &g_pMouse);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "CreateDevice(MOUSE)");
        g_pMouse = nullptr;
        return;
    }
    if (g_pMouse == nullptr) {
        return;
    }
    hr = g_pMouse->SetDataFormat(&kMouseFormat);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "SetDataFormat(MOUSE)");
    }
    hr = g_pMouse->SetCooperativeLevel(hWnd, COOP_EXCLUSIVE | COOP_FOREGROUND);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "SetCooperativeLevel(MOUSE)");
    }
    // Foreground access can be refused while the window is not in front, so a failure is only
    // logged; ReadMouse acquires the mouse later.
    hr = g_pMouse->Acquire();
    if (Failed(hr)) {
        REPORT_SILENT(hr, "Acquire(MOUSE)");
    }
}

void ReinitMouse(bool shared) {
    REPORT_SILENT(0, "About to ReinitMouse");
    if (g_pMouse == nullptr) {
        return;
    }
    // DirectInput refuses a new data format or cooperative level while the device is acquired, so
    // it must be let go first and acquired again at the end.
    g_pMouse->Unacquire();
    Status hr = g_pMouse->SetDataFormat(&kMouseFormat);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "SetDataFormat(MOUSE)");
    }
    const uint32_t level =
        shared ? (COOP_NONEXCLUSIVE | COOP_FOREGROUND) : (COOP_EXCLUSIVE | COOP_FOREGROUND);
    hr = g_pMouse->SetCooperativeLevel(g_hWnd, level);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "SetCooperativeLevel(MOUSE)");
    }
    hr = g_pMouse->Acquire();
    if (Failed(hr)) {
        REPORT_SILENT(hr, "Acquire(MOUSE)");
    }
}

namespace {

// What the frame's click and the pause key do to the state they find: a flip
// in play, the end of a pause, the launch, the next clown after a death, the
// menu's hand cursor.
void ApplyClick(bool click, bool pauseKey) {
    switch (g_gameState) {
        case STATE_RUNNING:
            // Assigned in every running frame, so a frame without a click withdraws the request.
            g_flipRequest = click;
            break;
        case STATE_PAUSED:
            if (pauseKey || click) {
                // The latch is still set from the press that paused. It takes a paused frame with
                // neither click nor pause key to clear it before a press can end the pause.
                if (!g_pauseLatch) {
                    // A pause must not lead back to STATE_INACTIVE, where ProcessInput does
                    // nothing; that case and an empty g_lastState resume play.
                    g_gameState = (g_lastState == STATE_INACTIVE || g_lastState == STATE_GNONE)
                                      ? STATE_RUNNING
                                      : g_lastState;
                    g_lastState = STATE_GNONE;
                    // Keeps a quick second click from becoming a flip right after the pause.
                    g_clickBlockUntil = g_frameTime + kClickBlockMs;
                    g_pauseLatch = true;
                    ReinitMouse(false);
                    return;
                }
            } else {
                g_pauseLatch = false;
            }
            break;
        case STATE_BEGIN:
            // The launching click is used up here and requests no flip.
            if (click) {
                g_gameState = STATE_RUNNING;
            }
            break;
        case STATE_CLOWNDEATH:
            if (click && g_lives > 0) {
                ResetClowns();
                g_gameState = STATE_RUNNING;
            }
            break;
        case STATE_MENU:
            MoveHandCursor(click);
            break;
        default:
            break;
    }
}

}  // namespace

void ProcessInput() {
    // The key arrays stay frozen meanwhile, so the Space press that minimised the game still
    // counts as held in the first frame back and cannot minimise it again.
    if (g_gameState == STATE_INACTIVE) {
        return;
    }
    SetControlContext(CurrentContext(), g_frameTime);
    ReadKeyboard();
    ReadMouse();
    HandleSoundKeys(g_keyDown, g_keyWasDown, g_frameTime);

    // Both filters run in every state, because they must see the release to clear their latches.
    bool click = FilterClick();
    const bool middleClick = FilterMiddleClick();
    // Over the menu the first click may end the pause; in other pauses the flag set on pausing
    // swallows it.
    if (g_gameState == STATE_PAUSED && g_lastState == STATE_MENU) {
        g_ignoreNextClick = false;
    }
    if (click && g_ignoreNextClick) {
        TRACE("Click detected, but thrown away");
        click = false;
        g_ignoreNextClick = false;
    }

    // Esc: back from the credits, quit from the main menu, otherwise the menu.
    // Alt+Esc belongs to the desktop.
    if (KeyEvent(KEY_ESCAPE) && !g_keyDown[KEY_LMENU] && !g_keyDown[KEY_RMENU]) {
        if (g_gameState == STATE_MENU) {
            if (g_menu.TopScreen() == MENU_SCREEN_CREDITS) {
                g_menu.PopScreen();
            } else {
                g_quit = true;
            }
        } else {
            // The new state counts for the rest of this frame: the game keys below are skipped and
            // ApplyClick already moves the hand.
            g_lastState = g_gameState;
            g_gameState = STATE_MENU;
        }
    }

    if (KeyEvent(KEY_Q)) {
        REPORT_SILENT(0, "Q hit");
        g_quit = true;
        return;
    }

    // Space: the boss key minimises the game at once.
    if (KeyEvent(KEY_SPACE)) {
        REPORT_SILENT(g_lastMouseResult, "SPACE hit");
        g_lastState = g_gameState;
        g_gameState = STATE_INACTIVE;
        // Makes the first ReadMouse after the return try twice.
        g_ReacquireMouse = true;
        Win().ShowWindow(g_hWnd, SW_MINIMIZE);
        return;
    }

    if (g_gameState != STATE_MENU) {
        if (KeyEvent(KEY_F1)) {
            g_showHelp = true;
        }
        if (KeyEvent(KEY_F3)) {
            g_showHighScores = true;
        }
        // F2 has to test the block time itself; a click has already passed that test in
        // FilterClick.
        if ((KeyEvent(KEY_F2) && g_frameTime > g_clickBlockUntil) ||
            (click && g_gameState == STATE_GAMEOVER)) {
            StartNewGame();
        }
    }
    // F4 (the pad's Y): the options box, after this frame's drawing, on the
    // menu as well as in a game.
    if (KeyEvent(KEY_F4)) {
        g_showOptions = true;
    }

    // The pause key: the grave key or the middle button. The latch keeps one
    // press from pausing and unpausing in consecutive frames.
    const bool pauseKey = KeyEvent(KEY_GRAVE) || middleClick;
    if (g_gameState != STATE_PAUSED) {
        if (pauseKey && !g_pauseLatch) {
            g_lastState = g_gameState;
            g_gameState = STATE_PAUSED;
            g_ReacquireMouse = true;
            g_pauseLatch = true;
            if (g_pMouse != nullptr) {
                g_pMouse->Unacquire();
            }
            ReinitMouse(true);
            g_ignoreNextClick = true;
            // Returning keeps this press from reaching ApplyClick, which would now find
            // STATE_PAUSED.
            return;
        }
        // Clears the latch outside a pause; during one, ApplyClick does it.
        if (!pauseKey) {
            g_pauseLatch = false;
        }
    }

    ApplyClick(click, pauseKey);
}
