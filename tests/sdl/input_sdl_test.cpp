// The SDL keyboard and mouse on the dummy video driver: the key-code table,
// motion summed between reads, presses seen by the next read, exclusive use
// and focus loss, driven by injected SDL events.
#include <gtest/gtest.h>

#include <map>

#include "app/Settings.h"
#include "platform/InputDevices.h"
#include "platform/Window.h"
#include "sdl/InputSdl.h"
#include "sdl/SdlPlatform.h"
#include "sdl/SdlShared.h"
#include "support/game_window.h"

namespace {

TEST(InsndKeyCodes, ScancodesMapToTheGamesKeyCodes) {
    // Keys that exist twice differ by 0x80: left Ctrl is 0x1D and right Ctrl 0x9D, Return is 0x1C
    // and keypad Enter 0x9C.
    const std::map<SDL_Scancode, uint8_t> expected = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02},         {SDL_SCANCODE_2, 0x03},
        {SDL_SCANCODE_9, 0x0A},      {SDL_SCANCODE_0, 0x0B},         {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_P, 0x19},      {SDL_SCANCODE_A, 0x1E},         {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_M, 0x32},         {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F2, 0x3C},     {SDL_SCANCODE_F3, 0x3D},        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F11, 0x57},    {SDL_SCANCODE_F12, 0x58},       {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_GRAVE, 0x29},  {SDL_SCANCODE_LALT, 0x38},      {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_LCTRL, 0x1D},  {SDL_SCANCODE_RCTRL, 0x9D},     {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_RETURN, 0x1C},    {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_DOWN, 0xD0},      {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},  {SDL_SCANCODE_HOME, 0xC7},      {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_PAGEDOWN, 0xD1},  {SDL_SCANCODE_INSERT, 0xD2},
    };
    for (const auto& [scancode, code] : expected) {
        EXPECT_EQ(KeyCodeOfScancode(scancode), code) << SDL_GetScancodeName(scancode);
    }
    // The letters by keyboard row, the digit row and the function keys count up.
    struct Run {
        const char* keys;
        // Code of the first key in the string; the key at index i must have first + i, so E, at
        // index 2 of the top row, gives 0x10 + 2 = 0x12.
        uint8_t first;
    };
    for (Run run : {Run{"QWERTYUIOP", 0x10}, Run{"ASDFGHJKL", 0x1E}, Run{"ZXCVBNM", 0x2C},
                    Run{"123456789", 0x02}}) {
        for (int i = 0; run.keys[i] != 0; ++i) {
            // SDL looks a key up by its name as a terminated string, so the single character needs
            // its own zero.
            const char name[2] = {run.keys[i], 0};
            EXPECT_EQ(KeyCodeOfScancode(SDL_GetScancodeFromName(name)), run.first + i) << name;
        }
    }
    // The run stops at F10 (0x44) because F11 does not follow it: the table above has it at 0x57.
    for (int f = 0; f < 10; ++f) {
        EXPECT_EQ(KeyCodeOfScancode(SDL_SCANCODE_F1 + f), KEY_F1 + f) << "F" << f + 1;
    }
    // Every letter and digit has its own code; no two keys share one but the
    // backslash key, which sits in two places on different keyboards.
    std::map<uint8_t, int> owners;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        // Code 0 means that a scancode has no key code. Many scancodes share it, so it is left out
        // of the search for duplicates.
        if (uint8_t code = KeyCodeOfScancode(sc); code != 0 && sc != SDL_SCANCODE_NONUSHASH) {
            EXPECT_EQ(owners.count(code), 0u) << "code " << int{code} << " twice";
            owners[code] = sc;
        }
    }
    // SDL numbers A to Z, then 1 to 9, then 0 without a gap, so this one range covers all 36 keys.
    for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_0; ++sc) {
        EXPECT_NE(KeyCodeOfScancode(sc), 0) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    }
    // F13 is a real scancode without a code, while -1 and SDL_NUM_SCANCODES lie just outside SDL's
    // range. All three must give 0, so a caller need not check the range first.
    EXPECT_EQ(KeyCodeOfScancode(SDL_SCANCODE_F13), 0);
    EXPECT_EQ(KeyCodeOfScancode(-1), 0);
    EXPECT_EQ(KeyCodeOfScancode(SDL_NUM_SCANCODES), 0);
}

LResult QuietProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return Win().DefWindowProc(window, message, wParam, lParam);
}

class InsndInputTest : public ::testing::Test {
protected:
    // Leaves the keyboard acquired but the mouse only with its data format, because each mouse
    // test picks its own cooperative level before it acquires. The order matters: the window must
    // exist before a cooperative level can name it, and the format must be set before Acquire.
    void SetUp() override {
        ASSERT_TRUE(InstallSdlWindowSystem());
        ASSERT_TRUE(InstallSdlInput());
        WindowClassDesc desc;
        desc.proc = QuietProc;
        desc.className = "Tumbaroo";
        ASSERT_NE(Win().RegisterClassEx(desc), 0);
        window = Win().CreateWindowEx(0, "Tumbaroo", "Tumbaroo v1.0", WS_OVERLAPPEDWINDOW, 50, 50,
                                      640, 480, Win().GetDesktopWindow(), nullptr);
        ASSERT_NE(window, nullptr);
        context = SdlContextOf(window);
        ASSERT_NE(context, nullptr);
        // Focus is set by hand so that it does not depend on what the video driver reports; an
        // exclusive foreground mouse cannot be acquired without it.
        context->hasFocus = true;
        windowId = SDL_GetWindowID(context->window);
        ASSERT_EQ(CreateInputSystem(nullptr, INPUT_VERSION, &system), S_OK_STATUS);
        ASSERT_EQ(system->CreateDevice(INPUTDEV_SYSMOUSE, &mouse), S_OK_STATUS);
        ASSERT_EQ(system->CreateDevice(INPUTDEV_SYSKEYBOARD, &keyboard), S_OK_STATUS);
        ASSERT_EQ(mouse->SetDataFormat(&MOUSE_DATA_FORMAT), S_OK_STATUS);
        ASSERT_EQ(keyboard->SetDataFormat(&KEYBOARD_DATA_FORMAT), S_OK_STATUS);
        ASSERT_EQ(keyboard->SetCooperativeLevel(window, COOP_NONEXCLUSIVE | COOP_BACKGROUND),
                  S_OK_STATUS);
        ASSERT_EQ(keyboard->Acquire(), S_OK_STATUS);
        // Drops whatever creating the window and the devices put in the queue, so that the tests
        // read only the events they push.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // GoogleTest runs this even when an assertion in SetUp stopped it halfway, so each pointer may
    // still be null. The devices are released before the system that created them.
    void TearDown() override {
        if (mouse != nullptr) {
            mouse->Release();
        }
        if (keyboard != nullptr) {
            keyboard->Release();
        }
        if (system != nullptr) {
            system->Release();
        }
        CloseTestWindows();
    }

    // Queues one relative movement; nothing reaches the mouse until it is next read. SDL_PushEvent
    // returns 1 when the event was queued, and 0 when an event filter dropped it.
    void Motion(int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Button(Uint8 button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Wheel(int notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId;
        e.wheel.y = notches;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Queues the press and the release together, so by the next read the key is already up again.
    void KeyPress(SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Gives both signs of a lost focus: the queued event and the flag in the window's context. A
    // test can set the flag back afterwards and leave only the event.
    void FocusLost() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        context->hasFocus = false;  // as the window system notes when it takes the event
    }
    // Reads the mouse once and checks the status. The state is returned after a failure too, so
    // that a test can see that it was left alone.
    MouseState Read(Status expected = S_OK_STATUS) {
        MouseState state;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not
        // compile in a function that returns one.
        EXPECT_EQ(mouse->GetDeviceState(sizeof state, &state), expected);
        return state;
    }

    WindowHandle window = nullptr;
    SdlWindowContext* context = nullptr;
    Uint32 windowId = 0;
    // Null until SetUp has created them; TearDown relies on that to know what to release.
    InputSystem* system = nullptr;
    InputDevice* mouse = nullptr;
    InputDevice* keyboard = nullptr;
};

TEST_F(InsndInputTest, MotionIsSummedBetweenReads) {
    ASSERT_EQ(mouse->SetCooperativeLevel(window, COOP_EXCLUSIVE | COOP_FOREGROUND), S_OK_STATUS);
    ASSERT_EQ(mouse->Acquire(), S_OK_STATUS);
    Motion(5, -3);
    Motion(7, 10);
    Motion(-2, 1);
    Wheel(1);
    MouseState first = Read();
    // 5 + 7 - 2 = 10 across and -3 + 10 + 1 = 8 down; one notch of the wheel counts as 120.
    EXPECT_EQ(first.lX, 10);
    EXPECT_EQ(first.lY, 8);
    EXPECT_EQ(first.lZ, 120);
    // Reading takes the sums and starts them again from zero, so a second read with no new events
    // reports no movement.
    MouseState still = Read();
    EXPECT_EQ(still.lX, 0);
    EXPECT_EQ(still.lY, 0);
    EXPECT_EQ(still.lZ, 0);
    Motion(-40, 0);
    EXPECT_EQ(Read().lX, -40);
}

TEST_F(InsndInputTest, AClickBetweenTwoReadsIsSeenByTheNextRead) {
    ASSERT_EQ(mouse->SetCooperativeLevel(window, COOP_EXCLUSIVE | COOP_FOREGROUND), S_OK_STATUS);
    ASSERT_EQ(mouse->Acquire(), S_OK_STATUS);
    struct Case {
        Uint8 button;
        int index;
    };
    // The pairs are spelled out because the orders differ: SDL numbers the middle button 2 and the
    // right one 3, while the state has the right button at index 1 and the middle one at 2.
    for (Case c : {Case{SDL_BUTTON_LEFT, 0}, Case{SDL_BUTTON_RIGHT, 1}, Case{SDL_BUTTON_MIDDLE, 2},
                   Case{SDL_BUTTON_X1, 3}}) {
        Button(c.button, true);
        Button(c.button, false);
        MouseState clicked = Read();
        // All four buttons are checked, so a press that lands on the wrong index fails as well.
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(clicked.rgbButtons[b], b == c.index ? 0x80 : 0) << c.index << "/" << b;
        }
        EXPECT_EQ(Read().rgbButtons[c.index], 0) << "released since";
    }
}

TEST_F(InsndInputTest, AKeyPressBetweenTwoReadsIsSeenByTheNextRead) {
    uint8_t keys[256];
    KeyPress(SDL_SCANCODE_F2);
    KeyPress(SDL_SCANCODE_GRAVE);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), S_OK_STATUS);
    // The whole array is compared, one byte for each key code, so a stray key shows up too. A held
    // key is 0x80, not 1.
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(keys[k], k == KEY_F2 || k == KEY_GRAVE ? 0x80 : 0) << k;
    }
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), S_OK_STATUS);
    // The press was remembered for one read only; the key came up long before this one.
    EXPECT_EQ(keys[KEY_F2], 0);
    // The keyboard is read in the background: focus makes no difference.
    FocusLost();
    KeyPress(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), S_OK_STATUS);
    EXPECT_EQ(keys[KEY_ESCAPE], 0x80);
}

TEST_F(InsndInputTest, ExclusiveUseHoldsTheMouseAndSharedUseGivesItBack) {
    ASSERT_EQ(mouse->SetCooperativeLevel(window, COOP_EXCLUSIVE | COOP_FOREGROUND), S_OK_STATUS);
    // Setting the level only records the wish; the mouse is taken when Acquire is called.
    EXPECT_FALSE(context->mouseExclusive);
    ASSERT_EQ(mouse->Acquire(), S_OK_STATUS);
    EXPECT_TRUE(context->mouseExclusive);
    // A second Acquire changes nothing and says so with its own status, which is not S_OK_STATUS.
    EXPECT_EQ(mouse->Acquire(), INPUT_NOEFFECT);

    // As a pause does it: let go, then use it shared.
    EXPECT_EQ(mouse->Unacquire(), S_OK_STATUS);
    EXPECT_FALSE(context->mouseExclusive);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    // The level is changed while the mouse is not acquired, between Unacquire and the next
    // Acquire.
    ASSERT_EQ(mouse->SetCooperativeLevel(window, COOP_NONEXCLUSIVE | COOP_FOREGROUND), S_OK_STATUS);
    ASSERT_EQ(mouse->Acquire(), S_OK_STATUS);
    EXPECT_FALSE(context->mouseExclusive);
    Motion(3, 4);
    EXPECT_EQ(Read().lX, 3);

    EXPECT_EQ(mouse->Unacquire(), S_OK_STATUS);
    EXPECT_EQ(mouse->Unacquire(), INPUT_NOEFFECT);
    // Only the status matters here, so the returned state is dropped.
    Read(ERR_NOTACQUIRED);
}

TEST_F(InsndInputTest, AnExclusiveMouseOutOfFocusFailsUntilAcquiredAgain) {
    ASSERT_EQ(mouse->SetCooperativeLevel(window, COOP_EXCLUSIVE | COOP_FOREGROUND), S_OK_STATUS);
    ASSERT_EQ(mouse->Acquire(), S_OK_STATUS);
    Motion(9, 9);
    FocusLost();
    // The first read after the loss reports it and also lets the mouse go, which is why the next
    // read answers ERR_NOTACQUIRED instead.
    const MouseState untouched = Read(ERR_INPUTLOST);
    EXPECT_EQ(untouched.lX, 0) << "a failed read writes nothing";
    EXPECT_FALSE(context->mouseExclusive) << "the desktop has the pointer back";
    Read(ERR_NOTACQUIRED);
    // Without focus an exclusive foreground mouse is refused, so a caller has to keep trying until
    // the window is in front again.
    EXPECT_EQ(mouse->Acquire(), ERR_OTHERAPPHASPRIO);

    context->hasFocus = true;  // the player comes back
    Motion(1, 1);              // made before the device was acquired again: not counted
    ASSERT_EQ(mouse->Acquire(), S_OK_STATUS);
    EXPECT_TRUE(context->mouseExclusive);
    // Only this movement may count: the read must give 2 and -2, not the 3 and -1 that would
    // include the earlier one.
    Motion(2, -2);
    MouseState back = Read();
    EXPECT_EQ(back.lX, 2);
    EXPECT_EQ(back.lY, -2);
}

TEST_F(InsndInputTest, AFocusLossSeenOnlyAfterItsReturnStillCountsAsLost) {
    ASSERT_EQ(mouse->SetCooperativeLevel(window, COOP_EXCLUSIVE | COOP_FOREGROUND), S_OK_STATUS);
    ASSERT_EQ(mouse->Acquire(), S_OK_STATUS);
    FocusLost();
    // The flag is true again by the time of the read, so the queued event is the only trace of the
    // loss. A device that looked at the flag alone would miss it.
    context->hasFocus = true;  // back before the game read again
    Read(ERR_INPUTLOST);
    ASSERT_EQ(mouse->Acquire(), S_OK_STATUS);
    Read();
}

TEST_F(InsndInputTest, ArgumentsAreChecked) {
    MouseState state;
    uint8_t keys[256];
    // Exclusive and nonexclusive exclude each other. The next two calls leave out the foreground
    // or background flag, and then the window.
    EXPECT_EQ(
        mouse->SetCooperativeLevel(window, COOP_EXCLUSIVE | COOP_NONEXCLUSIVE | COOP_FOREGROUND),
        ERR_INVALIDARG);
    EXPECT_EQ(mouse->SetCooperativeLevel(window, COOP_EXCLUSIVE), ERR_INVALIDARG);
    EXPECT_EQ(mouse->SetCooperativeLevel(nullptr, COOP_EXCLUSIVE | COOP_FOREGROUND),
              ERR_INVALIDARG);
    EXPECT_EQ(mouse->SetDataFormat(&KEYBOARD_DATA_FORMAT), ERR_INVALIDARG);
    EXPECT_EQ(keyboard->SetDataFormat(&MOUSE_DATA_FORMAT), ERR_INVALIDARG);
    // The size must match the device's format: 16 bytes is too small for the 256 keys, and below,
    // 256 is not the size of a MouseState.
    EXPECT_EQ(keyboard->GetDeviceState(16, keys), ERR_INVALIDARG);
    EXPECT_EQ(keyboard->GetDeviceState(256, nullptr), ERR_INVALIDARG);
    EXPECT_EQ(mouse->GetDeviceState(256, &state), ERR_INVALIDARG);

    InputDevice* fresh = nullptr;
    ASSERT_EQ(system->CreateDevice(INPUTDEV_SYSMOUSE, &fresh), S_OK_STATUS);
    EXPECT_EQ(fresh->Acquire(), ERR_INVALIDARG) << "no data format yet";
    fresh->Release();
    EXPECT_EQ(system->CreateDevice(static_cast<InputDeviceKind>(7), &fresh), ERR_INVALIDARG);
    // After its Release above, fresh still held the old address, so this shows that a failed
    // CreateDevice sets the pointer to null.
    EXPECT_EQ(fresh, nullptr);
    InputSystem* old = nullptr;
    EXPECT_EQ(CreateInputSystem(nullptr, 0x0700, &old), ERR_INVALIDARG);
    EXPECT_EQ(old, nullptr);
}

}  // namespace
