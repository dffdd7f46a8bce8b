// Device set-up, the mouse's two modes, and reading a lost or failing mouse.
#include <gtest/gtest.h>

#include <string>

#include "game/state_fixture.h"

namespace {

using Devices = GameStateFixture;

// The fixture has already set up the window and the input, so this test makes no call of its own
// and checks the state from which the other tests start.
TEST_F(Devices, SetUpGivesASharedKeyboardAndAnExclusiveMouse) {
    EXPECT_TRUE(input_->Exists(INPUTDEV_SYSKEYBOARD));
    EXPECT_TRUE(input_->Exists(INPUTDEV_SYSMOUSE));
    EXPECT_EQ(input_->CooperativeLevel(INPUTDEV_SYSKEYBOARD), 0x0Au);
    EXPECT_EQ(input_->CooperativeLevel(INPUTDEV_SYSMOUSE), 0x05u);
    EXPECT_TRUE(input_->Acquired(INPUTDEV_SYSKEYBOARD));
    EXPECT_TRUE(input_->Acquired(INPUTDEV_SYSMOUSE));
    EXPECT_TRUE(win_->messageBoxes.empty());
}

// Plans one failure per case, runs InitInput and reads the message box it leaves. A failure on one
// device must not keep the other device from being acquired.
TEST_F(Devices, EverySetUpFailureIsReportedWithItsLabel) {
    struct Case {
        InputOp op;
        InputDeviceKind device;
        const char* label;  // null: reported silently
    };
    const Case cases[] = {
        {InputOp::CreateInputSystem, kAnyInputDevice, "DirectInput8Create"},
        {InputOp::CreateDevice, INPUTDEV_SYSKEYBOARD, "CreateDevice(KEYBOARD)"},
        {InputOp::SetDataFormat, INPUTDEV_SYSKEYBOARD, "SetDataFormat(KEYBOARD)"},
        {InputOp::SetCooperativeLevel, INPUTDEV_SYSKEYBOARD, "SetCooperativeLevel(KEYBOARD)"},
        {InputOp::Acquire, INPUTDEV_SYSKEYBOARD, "Acquire(KEYBOARD)"},
        {InputOp::CreateDevice, INPUTDEV_SYSMOUSE, "CreateDevice(MOUSE)"},
        {InputOp::SetDataFormat, INPUTDEV_SYSMOUSE, "SetDataFormat(MOUSE)"},
        {InputOp::SetCooperativeLevel, INPUTDEV_SYSMOUSE, "SetCooperativeLevel(MOUSE)"},
        {InputOp::Acquire, INPUTDEV_SYSMOUSE, nullptr},
    };
    for (const Case& c : cases) {
        // The devices of the previous case are released before the boxes are cleared, so a box
        // from releasing them would not be counted. The failure is planned after the reset and
        // before InitInput, so it is this set-up that meets it.
        ReleaseInput();
        win_->messageBoxes.clear();
        input_->Reset();
        input_->FailOn(c.op, c.device, ERR_FAIL, kFailOnce);
        InitInput(g_hWnd);
        if (c.label == nullptr) {
            EXPECT_TRUE(win_->messageBoxes.empty());
            continue;
        }
        // A step that failed can make a later one on the same device fail too.
        ASSERT_GE(win_->messageBoxes.size(), 1u) << c.label;
        const std::string& text = win_->messageBoxes[0].text;
        // Compares the last line of the text only: rfind finds the final line break and + 1 steps
        // past it.
        EXPECT_EQ(text.substr(text.rfind('\n') + 1), std::string("  Extra Info: ") + c.label);
        EXPECT_NE(text.find("  Filename: TumbarooMain\n"), std::string::npos) << c.label;
        // The other device is still set up (unless there is no input system at all).
        if (c.op != InputOp::CreateInputSystem) {
            const InputDeviceKind other =
                c.device == INPUTDEV_SYSMOUSE ? INPUTDEV_SYSKEYBOARD : INPUTDEV_SYSMOUSE;
            EXPECT_TRUE(input_->Acquired(other)) << c.label;
        }
    }
}

// With no input system there is neither a keyboard nor a mouse, so Input and ReinitMouse must both
// cope without a single read, and the button held in the fake must not become a flip.
TEST_F(Devices, MissingDevicesAreNeverRead) {
    ReleaseInput();
    input_->Reset();
    input_->Fail(InputOp::CreateInputSystem, ERR_FAIL, kFailOnce);
    InitInput(g_hWnd);
    g_gameState = STATE_RUNNING;
    input_->SetButton(0, true);
    Input();
    ReinitMouse(true);
    EXPECT_FALSE(g_flipRequest);
    EXPECT_EQ(input_->Count(InputOp::GetDeviceState), 0);
}

TEST_F(Devices, LostMouseIsAcquiredAgainAndReadInTheNextFrame) {
    g_gameState = STATE_RUNNING;
    Input();
    input_->LoseDevice(INPUTDEV_SYSMOUSE);
    input_->MoveMouse(7, 0);
    // From here only the calls of the next frame are counted. Its read meets the loss and acquires
    // the mouse once, and the movement of 7 waits for the frame after it.
    input_->ClearCalls();
    Input();
    EXPECT_EQ(g_mouseState.lX, 0);  // the previous reading stays
    EXPECT_EQ(input_->Count(InputOp::Acquire, INPUTDEV_SYSMOUSE), 1);
    Input();
    EXPECT_EQ(g_mouseState.lX, 7);
    EXPECT_TRUE(win_->messageBoxes.empty());
}

// With g_ReacquireMouse set, Input reads the mouse twice in one frame. Without the flag, a lost
// mouse gives its new reading only one frame later.
TEST_F(Devices, ReacquireFlagGivesAFreshReadingInTheSameFrame) {
    g_gameState = STATE_RUNNING;
    input_->SetWindowFocus(false);
    Input();
    input_->SetWindowFocus(true);
    g_ReacquireMouse = true;
    input_->MoveMouse(-4, 3);
    input_->ClearCalls();
    Input();
    EXPECT_EQ(input_->Count(InputOp::GetDeviceState, INPUTDEV_SYSMOUSE), 2);
    EXPECT_FALSE(g_ReacquireMouse);
    // The first read finds the mouse lost and acquires it; the second reads it.
    EXPECT_EQ(g_mouseState.lX, -4);
    EXPECT_TRUE(win_->messageBoxes.empty());
}

// An error other than a loss is reported in a box and leaves the last good reading in place: 3
// from the first frame, not the 5 moved before the failed read.
TEST_F(Devices, OtherReadFailureIsShownAsLostInput) {
    g_gameState = STATE_RUNNING;
    input_->MoveMouse(3, 0);
    Input();
    input_->FailOn(InputOp::GetDeviceState, INPUTDEV_SYSMOUSE, ERR_FAIL, kFailOnce);
    input_->MoveMouse(5, 0);
    Input();
    ASSERT_EQ(win_->messageBoxes.size(), 1u);
    const std::string& text = win_->messageBoxes[0].text;
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "  Extra Info: Lost input");
    EXPECT_EQ(g_mouseState.lX, 3);
}

TEST_F(Devices, ReinitSwitchesTheMouseMode) {
    ReinitMouse(true);
    EXPECT_EQ(input_->CooperativeLevel(INPUTDEV_SYSMOUSE), 0x06u);
    EXPECT_TRUE(input_->Acquired(INPUTDEV_SYSMOUSE));
    // Passing false brings back the level that set-up gives the mouse, so the two modes can be
    // switched back and forth.
    ReinitMouse(false);
    EXPECT_EQ(input_->CooperativeLevel(INPUTDEV_SYSMOUSE), 0x05u);
    // Both failures meet the same ReinitMouse call, yet only the first of them may show a box.
    input_->FailOn(InputOp::SetCooperativeLevel, INPUTDEV_SYSMOUSE, ERR_FAIL, kFailOnce);
    input_->FailOn(InputOp::Acquire, INPUTDEV_SYSMOUSE, ERR_FAIL, kFailOnce);
    ReinitMouse(true);
    ASSERT_EQ(win_->messageBoxes.size(), 1u);  // the Acquire failure is silent
    const std::string& text = win_->messageBoxes[0].text;
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "  Extra Info: SetCooperativeLevel(MOUSE)");
}

}  // namespace
