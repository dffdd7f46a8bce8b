// The SDL gamepads, on one of SDL's virtual controllers: found when plugged
// in, read (stick, buttons, a press between reads), and counted when pulled out.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Controls.h"
#include "sdl/SdlPlatform.h"

namespace {

// Takes one reading from the installed backend. If there is none, the expectation fails and a
// default reading is returned, so the test goes on instead of crashing.
PadReading Read() {
    PadReading reading;
    PadBackend* pads = InstalledPadBackend();
    EXPECT_NE(pads, nullptr);
    if (pads != nullptr) {
        pads->ReadPads(&reading);
    }
    return reading;
}

TEST(InsndPads, AControllerIsFoundReadAndCountedWhenPulledOut) {
    ASSERT_TRUE(InstallSdlInput());
    // The count is not assumed to start at zero, so the end of the test compares with this value.
    const uint32_t unplugsBefore = Read().unplugs;
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_EQ(SDL_IsGameController(index), SDL_TRUE);
    // The test needs its own open handle to move the virtual stick and press its buttons.
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);

    PadReading r = Read();
    EXPECT_TRUE(r.connected);
    EXPECT_FALSE(r.a);
    EXPECT_EQ(r.stickX, 0.0f);

    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -16384);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_PumpEvents();
    r = Read();
    EXPECT_TRUE(r.a);
    EXPECT_TRUE(r.left);
    EXPECT_FALSE(r.b);
    // Full deflection, 32767, reads as 1, and -16384 is half of the negative range, so about -0.5.
    // The tolerance covers division by either 32767 or 32768.
    EXPECT_NEAR(r.stickX, 1.0f, 1e-3);
    EXPECT_NEAR(r.stickY, -0.5f, 1e-3);

    // Start pressed and let go between two reads still shows once.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
    // This pump lets SDL see the press; without it the press and the release would merge into no
    // change at all.
    SDL_PumpEvents();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 0);
    SDL_PumpEvents();
    r = Read();
    EXPECT_TRUE(r.start);
    EXPECT_FALSE(r.a);
    // The remembered press is used up by the read before this one.
    EXPECT_FALSE(Read().start);

    // Y (the options box) held, and pressed between two reads.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_Y, 1);
    SDL_PumpEvents();
    EXPECT_TRUE(Read().y);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_Y, 0);
    SDL_PumpEvents();
    EXPECT_FALSE(Read().y);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_Y, 1);
    SDL_PumpEvents();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_Y, 0);
    SDL_PumpEvents();
    EXPECT_TRUE(Read().y);

    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    SDL_PumpEvents();
    r = Read();
    EXPECT_FALSE(r.connected);
    // Exactly one more than before, although several reads were made while the controller was in.
    EXPECT_EQ(r.unplugs, unplugsBefore + 1);
    EXPECT_FALSE(r.a);
}

}  // namespace
