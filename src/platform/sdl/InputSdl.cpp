// Keyboard and mouse on SDL2, read by polling.
//
// The keyboard is SDL's key state mapped to our key codes. The mouse's motion
// is summed between reads by an event watch (it sees every motion event as
// SDL queues it, without taking it from the queue: the window system's
// message loop still gets every event); buttons are SDL's button state.
// A key or button pressed and released again between two reads still shows
// as down in the next read, so no short click is lost.
//
// Some pointers give absolute positions only (a tablet, a touchscreen, a
// remote desktop or a virtual machine's tablet mouse, xdotool's moves): SDL's
// relative mode reports no motion for them. While the mouse is held, a read
// without relative motion takes the difference of the pointer's places on the
// screen instead. The place is asked before SDL's events are gathered, so a
// relative mouse's motion is in the same read as the place it led to and is
// never counted twice.
//
// Exclusive use of the mouse is SDL's relative mouse mode: the desktop cursor
// is hidden and motion is unbounded. A foreground device loses acquisition
// when its window loses focus: its next read fails with ERR_INPUTLOST, later
// ones with ERR_NOTACQUIRED, until it is acquired again with the window in front.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "DesktopX11.h"
#include "EventPump.h"
#include "InputSdl.h"
#include "PadSdl.h"
#include "SdlPlatform.h"
#include "SdlShared.h"
#include "platform/InputDevices.h"

namespace {

// The pointer's place is asked no sooner than this after the last question.
constexpr Uint32 kPointerAskMs = 3;

// A row ties one SDL key position to the code that indexes the 256-byte keyboard buffer. Code 0 is
// kept free to mean "no key", so no row may use it.
struct KeyPair {
    SDL_Scancode scancode;
    uint8_t code;
};

// Row order does not matter, because KeyCodes files each row under its scancode. Two scancodes may
// share a code, as both backslash keys do, but if one scancode stood in two rows the later row
// would win.
constexpr KeyPair kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
    {SDL_SCANCODE_1, KEY_1},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, KEY_0},
    {SDL_SCANCODE_MINUS, KEY_MINUS},
    {SDL_SCANCODE_EQUALS, KEY_EQUALS},
    {SDL_SCANCODE_BACKSPACE, KEY_BACK},
    {SDL_SCANCODE_TAB, KEY_TAB},
    {SDL_SCANCODE_Q, KEY_Q},
    {SDL_SCANCODE_W, KEY_W},
    {SDL_SCANCODE_E, KEY_E},
    {SDL_SCANCODE_R, KEY_R},
    {SDL_SCANCODE_T, KEY_T},
    {SDL_SCANCODE_Y, KEY_Y},
    {SDL_SCANCODE_U, KEY_U},
    {SDL_SCANCODE_I, KEY_I},
    {SDL_SCANCODE_O, KEY_O},
    {SDL_SCANCODE_P, KEY_P},
    {SDL_SCANCODE_LEFTBRACKET, KEY_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_RBRACKET},
    {SDL_SCANCODE_RETURN, KEY_RETURN},
    {SDL_SCANCODE_LCTRL, KEY_LCONTROL},
    {SDL_SCANCODE_A, KEY_A},
    {SDL_SCANCODE_S, KEY_S},
    {SDL_SCANCODE_D, KEY_D},
    {SDL_SCANCODE_F, KEY_F},
    {SDL_SCANCODE_G, KEY_G},
    {SDL_SCANCODE_H, KEY_H},
    {SDL_SCANCODE_J, KEY_J},
    {SDL_SCANCODE_K, KEY_K},
    {SDL_SCANCODE_L, KEY_L},
    {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, KEY_GRAVE},
    {SDL_SCANCODE_LSHIFT, KEY_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, KEY_BACKSLASH},  // the same key on ISO keyboards
    {SDL_SCANCODE_Z, KEY_Z},
    {SDL_SCANCODE_X, KEY_X},
    {SDL_SCANCODE_C, KEY_C},
    {SDL_SCANCODE_V, KEY_V},
    {SDL_SCANCODE_B, KEY_B},
    {SDL_SCANCODE_N, KEY_N},
    {SDL_SCANCODE_M, KEY_M},
    {SDL_SCANCODE_COMMA, KEY_COMMA},
    {SDL_SCANCODE_PERIOD, KEY_PERIOD},
    {SDL_SCANCODE_SLASH, KEY_SLASH},
    {SDL_SCANCODE_RSHIFT, KEY_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_MULTIPLY},
    {SDL_SCANCODE_LALT, KEY_LMENU},
    {SDL_SCANCODE_SPACE, KEY_SPACE},
    {SDL_SCANCODE_CAPSLOCK, KEY_CAPITAL},
    {SDL_SCANCODE_F1, KEY_F1},
    {SDL_SCANCODE_F2, KEY_F2},
    {SDL_SCANCODE_F3, KEY_F3},
    {SDL_SCANCODE_F4, KEY_F4},
    {SDL_SCANCODE_F5, KEY_F5},
    {SDL_SCANCODE_F6, KEY_F6},
    {SDL_SCANCODE_F7, KEY_F7},
    {SDL_SCANCODE_F8, KEY_F8},
    {SDL_SCANCODE_F9, KEY_F9},
    {SDL_SCANCODE_F10, KEY_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLL},
    {SDL_SCANCODE_KP_7, KEY_NUMPAD7},
    {SDL_SCANCODE_KP_8, KEY_NUMPAD8},
    {SDL_SCANCODE_KP_9, KEY_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, KEY_SUBTRACT},
    {SDL_SCANCODE_KP_4, KEY_NUMPAD4},
    {SDL_SCANCODE_KP_5, KEY_NUMPAD5},
    {SDL_SCANCODE_KP_6, KEY_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, KEY_ADD},
    {SDL_SCANCODE_KP_1, KEY_NUMPAD1},
    {SDL_SCANCODE_KP_2, KEY_NUMPAD2},
    {SDL_SCANCODE_KP_3, KEY_NUMPAD3},
    {SDL_SCANCODE_KP_0, KEY_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, KEY_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, KEY_OEM_102},
    {SDL_SCANCODE_F11, KEY_F11},
    {SDL_SCANCODE_F12, KEY_F12},
    {SDL_SCANCODE_KP_ENTER, KEY_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, KEY_RCONTROL},
    {SDL_SCANCODE_KP_DIVIDE, KEY_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, KEY_SYSRQ},
    {SDL_SCANCODE_RALT, KEY_RMENU},
    {SDL_SCANCODE_PAUSE, KEY_PAUSE},
    {SDL_SCANCODE_HOME, KEY_HOME},
    {SDL_SCANCODE_UP, KEY_UP},
    {SDL_SCANCODE_PAGEUP, KEY_PRIOR},
    {SDL_SCANCODE_LEFT, KEY_LEFT},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT},
    {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_DOWN, KEY_DOWN},
    {SDL_SCANCODE_PAGEDOWN, KEY_NEXT},
    {SDL_SCANCODE_INSERT, KEY_INSERT},
    {SDL_SCANCODE_DELETE, KEY_DELETE},
    {SDL_SCANCODE_LGUI, KEY_LWIN},
    {SDL_SCANCODE_RGUI, KEY_RWIN},
    {SDL_SCANCODE_APPLICATION, KEY_APPS},
};

// Turns the table into an array indexed by scancode, so a lookup costs one read instead of a
// search. It is built on the first call; C++ makes that initialisation thread-safe, which matters
// because the event watch may run on any thread.
const std::array<uint8_t, SDL_NUM_SCANCODES>& KeyCodes() {
    static const std::array<uint8_t, SDL_NUM_SCANCODES> codes = [] {
        // The empty braces zero the array, so a scancode without a row reads as 0, which callers
        // take as "no key".
        std::array<uint8_t, SDL_NUM_SCANCODES> c{};
        for (const KeyPair& k : kKeyTable) {
            c[k.scancode] = k.code;
        }
        return c;
    }();
    return codes;
}

bool Foreground(uint32_t flags) {
    return (flags & COOP_FOREGROUND) != 0;
}
bool Exclusive(uint32_t flags) {
    return (flags & COOP_EXCLUSIVE) != 0;
}

// What the event watch gathers between reads. Events are queued on the main
// thread as a rule, but SDL lets any thread push them, so the counts are atomic.
struct Gathered {
    std::atomic<int32_t> dx{0}, dy{0}, dz{0};
    std::atomic<uint32_t> buttonsPressed{0};  // bit per button pressed since the last read
    std::array<std::atomic<bool>, 256> keysPressed{};
    std::atomic<bool> forgetPointer{false};  // the window changed: the pointer's place is stale
};
// One record serves the whole process. The counts are not kept per device, so a read that takes
// them leaves nothing for a second device of the same kind.
Gathered& Events() {
    static Gathered gathered;
    return gathered;
}

class SdlInputDevice;
// Guards the list, not the fields of the devices in it. It is held while OnFocusLost walks the
// list, so a device cannot leave the list and be destroyed in the middle of that walk. It is not
// recursive.
std::mutex g_devicesMutex;
std::vector<SdlInputDevice*> g_devices;  // live devices, for focus loss
// Declared ahead because WatchEvents calls it, while its body needs the complete SdlInputDevice
// class.
void OnFocusLost(Uint32 windowId);

// Gives the button's index in rgbButtons and in the masks of ReadMouse. SDL numbers the middle
// button before the right one, so subtracting one from its number would swap the two. Other
// buttons give -1 and are ignored.
int ButtonBit(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        default:
            return -1;
    }
}

int SDLCALL WatchEvents(void* /*userdata*/, SDL_Event* e) {
    Gathered& g = Events();
    switch (e->type) {
        case SDL_MOUSEMOTION:
            g.dx += e->motion.xrel;
            g.dy += e->motion.yrel;
            break;
        case SDL_MOUSEWHEEL: {
            int32_t notches = e->wheel.y;
            if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                notches = -notches;
            }
            g.dz += notches * 120;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (int bit = ButtonBit(e->button.button); bit >= 0) {
                g.buttonsPressed |= 1u << bit;
            }
            break;
        case SDL_KEYDOWN:
            if (uint8_t code = KeyCodeOfScancode(e->key.keysym.scancode); code != 0) {
                g.keysPressed[code] = true;
            }
            break;
        case SDL_WINDOWEVENT:
            g.forgetPointer = true;
            if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                OnFocusLost(e->window.windowID);
            }
            break;
        default:
            break;
    }
    return 0;
}

// Both InstallSdlInput and CreateInputSystem come through here. The flag keeps the watch from
// being added twice, which would count motion double: a move of 5 would be summed as 10.
void StartWatching() {
    static bool watching = false;
    if (!watching) {
        SDL_AddEventWatch(&WatchEvents, nullptr);
        watching = true;
    }
}

class SdlInputDevice final : public InputDevice {
public:
    explicit SdlInputDevice(InputDeviceKind kind) : kind_(kind) {
        std::lock_guard lock(g_devicesMutex);
        g_devices.push_back(this);
    }
    ~SdlInputDevice() override {
        // Done before the lock is taken: releasing the mouse calls SDL, and if that queued a focus
        // event the watch would try to lock the same mutex in OnFocusLost.
        if (acquired_) {
            Unacquire();
        }
        std::lock_guard lock(g_devicesMutex);
        g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), this), g_devices.end());
    }

    Status SetDataFormat(const InputDataFormat* format) override {
        const bool keyboard = kind_ == INPUTDEV_SYSKEYBOARD;
        // The format is checked but not stored: ReadKeyboard and ReadMouse each fill one fixed
        // layout, so any other kind or size has to be refused here.
        if (format == nullptr ||
            format->kind != (keyboard ? INPUTDATA_KEYBOARD : INPUTDATA_MOUSE) ||
            format->dataSize != (keyboard ? 256u : 16u)) {
            return ERR_INVALIDARG;
        }
        hasFormat_ = true;
        return S_OK_STATUS;
    }

    Status SetCooperativeLevel(WindowHandle window, uint32_t flags) override {
        // Exactly one flag of each pair must be set. With both COOP_EXCLUSIVE and
        // COOP_NONEXCLUSIVE the two sides are equal and oneShare is false; the same happens with
        // neither.
        const bool oneShare = ((flags & COOP_EXCLUSIVE) != 0) != ((flags & COOP_NONEXCLUSIVE) != 0);
        const bool oneWhen = ((flags & COOP_FOREGROUND) != 0) != ((flags & COOP_BACKGROUND) != 0);
        if (!oneShare || !oneWhen) {
            return ERR_INVALIDARG;
        }
        SdlWindowContext* context = window != nullptr ? SdlContextOf(window) : nullptr;
        if (Foreground(flags) && context == nullptr) {
            return ERR_INVALIDARG;  // a foreground device needs the game's window
        }
        // Must be worked out before flags_ changes, because ExclusiveMouse reads flags_.
        const bool wasExclusive = acquired_ && ExclusiveMouse();
        flags_ = flags;
        context_ = context;
        if (acquired_) {  // the new level holds at once
            if (wasExclusive && !ExclusiveMouse()) {
                ReleaseMouse();
            } else if (!wasExclusive && ExclusiveMouse()) {
                HoldMouse();
            }
        }
        return S_OK_STATUS;
    }

    Status Acquire() override {
        if (!hasFormat_) {
            return ERR_INVALIDARG;
        }
        if (acquired_) {
            return INPUT_NOEFFECT;
        }
        if (Foreground(flags_) && !InFront()) {
            return ERR_OTHERAPPHASPRIO;
        }
        SdlPumpEvents();
        Discard();
        acquired_ = true;
        lost_ = false;
        if (ExclusiveMouse()) {
            HoldMouse();
        }
        return S_OK_STATUS;
    }

    Status Unacquire() override {
        if (!acquired_) {
            return INPUT_NOEFFECT;
        }
        if (ExclusiveMouse()) {
            ReleaseMouse();
        }
        acquired_ = false;
        return S_OK_STATUS;
    }

    Status GetDeviceState(uint32_t size, void* data) override {
        const bool keyboard = kind_ == INPUTDEV_SYSKEYBOARD;
        if (data == nullptr || size != (keyboard ? 256u : sizeof(MouseState))) {
            return ERR_INVALIDARG;
        }
        // A read that brought no relative motion, which is what a pointer with
        // absolute places only gives (a tablet, a remote desktop; xdotool's
        // moves), moves by the pointer's travel on the screen since the last
        // read. Its place is asked (a round trip to the X server) only for
        // such a read, at most every few milliseconds (the main loop runs the
        // steps of a shown frame one right after another, and the first one's
        // question serves them all), and not again while nothing came from the
        // X server since the last question: a still mouse costs no round trip,
        // and neither does a mouse whose relative motion arrives.
        const bool held = !keyboard && acquired_ && ExclusiveMouse() && context_ != nullptr;
        const Uint32 nowMs = SDL_GetTicks();
        const Uint32 news = held ? SdlXNewsMark() : 0;
        const bool mayAsk =
            held && (!pointerAsked_ || (news != pointerAskedNews_ &&
                                        SDL_TICKS_PASSED(nowMs, pointerAskedAt_ + kPointerAskMs)));
        SdlPumpEvents();
        if (acquired_ && (lost_ || (Foreground(flags_) && !InFront()))) {
            Lose();
        }
        if (!acquired_) {
            if (lost_.exchange(false)) {
                return ERR_INPUTLOST;
            }
            return ERR_NOTACQUIRED;
        }
        if (keyboard) {
            ReadKeyboard(static_cast<uint8_t*>(data));
        } else {
            MouseState* state = static_cast<MouseState*>(data);
            ReadMouse(state);
            if (state->lX != 0 || state->lY != 0) {
                pointerKnown_ = pointerKnown_ && !held;  // relative motion came instead
            } else if (mayAsk) {
                pointerAsked_ = true;
                pointerAskedAt_ = nowMs;
                pointerAskedNews_ = news;
                int pointerX = 0, pointerY = 0;
                const bool pointer = SdlX11PointerPosition(context_->window, &pointerX, &pointerY);
                AddAbsoluteMotion(state, pointer, pointerX, pointerY);
            }
        }
        return S_OK_STATUS;
    }

    // The window lost focus: a foreground device is no longer acquired.
    void FocusLost(Uint32 windowId) {
        // Runs with g_devicesMutex held, possibly inside an SDL call, so it just leaves a mark.
        // Background devices and those of other windows are not affected.
        if (acquired_ && Foreground(flags_) && context_ != nullptr && context_->window != nullptr &&
            SDL_GetWindowID(context_->window) == windowId) {
            lost_ = true;
        }
    }

private:
    // Exclusive use has an effect for the mouse alone; a keyboard accepts the flag but behaves as
    // if shared.
    bool ExclusiveMouse() const { return kind_ == INPUTDEV_SYSMOUSE && Exclusive(flags_); }
    bool InFront() const { return context_ != nullptr && context_->hasFocus; }

    // Differs from Unacquire by leaving lost_ set, so that the caller learns why the device
    // stopped.
    void Lose() {
        if (ExclusiveMouse()) {
            ReleaseMouse();
        }
        acquired_ = false;
        lost_ = true;
    }

    // Relative mouse mode hides the cursor and reports unbounded motion; a
    // video driver without it still gets the cursor hidden and kept in the window.
    void HoldMouse() {
        if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
            SDL_ShowCursor(SDL_DISABLE);
            if (context_ != nullptr && context_->window != nullptr) {
                SDL_SetWindowGrab(context_->window, SDL_TRUE);
            }
        }
        if (context_ != nullptr) {
            context_->mouseExclusive = true;
        }
    }

    // Undoes both ways HoldMouse may have taken, relative mode or hidden cursor with window grab,
    // without having to know which one it was.
    void ReleaseMouse() {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
        if (context_ != nullptr) {
            if (context_->window != nullptr) {
                SDL_SetWindowGrab(context_->window, SDL_FALSE);
            }
            context_->mouseExclusive = false;
        }
    }

    // A read without relative motion moves by the pointer's travel on the
    // screen since the last read, while the mouse is held in relative mode.
    void AddAbsoluteMotion(MouseState* state, bool pointer, int x, int y) {
        const bool stale = Events().forgetPointer.exchange(false);
        if (!pointer || SDL_GetRelativeMouseMode() != SDL_TRUE) {
            pointerKnown_ = false;
            return;
        }
        if (pointerKnown_ && !stale && state->lX == 0 && state->lY == 0) {
            state->lX = x - pointerX_;
            state->lY = y - pointerY_;
        }
        pointerKnown_ = true;
        pointerX_ = x;
        pointerY_ = y;
    }

    // Forgets what happened before this point (motion counts from acquisition).
    void Discard() {
        Gathered& g = Events();
        if (kind_ == INPUTDEV_SYSMOUSE) {
            pointerKnown_ = false;
            int x, y;
            SDL_GetRelativeMouseState(&x, &y);
            g.dx = 0;
            g.dy = 0;
            g.dz = 0;
            g.buttonsPressed = 0;
        } else {
            for (auto& k : g.keysPressed) {
                k = false;
            }
        }
    }

    static void ReadKeyboard(uint8_t* keys) {
        std::memset(keys, 0, 256);
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        const auto& codes = KeyCodes();
        for (int sc = 0; sc < count && sc < SDL_NUM_SCANCODES; ++sc) {
            if (state[sc] != 0 && codes[sc] != 0) {
                keys[codes[sc]] = 0x80;
            }
        }
        // Only a key seen pressed is taken (an exchange is a locked write; a
        // press after the look is there for the next read).
        Gathered& g = Events();
        for (int code = 0; code < 256; ++code) {
            if (g.keysPressed[code].load(std::memory_order_relaxed) &&
                g.keysPressed[code].exchange(false)) {
                keys[code] = 0x80;
            }
        }
    }

    static void ReadMouse(MouseState* out) {
        Gathered& g = Events();
        MouseState state;
        int x = 0, y = 0;
        SDL_GetRelativeMouseState(&x, &y);  // always taken, so it never piles up
        // With motion events disabled the watch sees none and dx and dy would stay 0.
        if (SDL_GetEventState(SDL_MOUSEMOTION) == SDL_ENABLE) {
            state.lX = g.dx.exchange(0);
            state.lY = g.dy.exchange(0);
        } else {
            // Motion events are switched off: SDL's own count is all there is.
            state.lX = x;
            state.lY = y;
        }
        state.lZ = g.dz.exchange(0);
        const Uint32 held = SDL_GetMouseState(nullptr, nullptr);
        const uint32_t pressed = g.buttonsPressed.exchange(0);
        // The order must match ButtonBit, since index b selects the mask, the pressed bit and the
        // output entry alike.
        const Uint32 masks[4] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK,
                                 SDL_BUTTON_X1MASK};
        for (int b = 0; b < 4; ++b) {
            // A right click that began and ended between reads leaves held at 0 and pressed at 2,
            // so b = 1 gives 0x80. The next read finds both clear and reports the button as up.
            const bool down = (held & masks[b]) != 0 || (pressed & (1u << b)) != 0;
            state.rgbButtons[b] = down ? 0x80 : 0;
        }
        std::memcpy(out, &state, sizeof state);
    }

    InputDeviceKind kind_;
    uint32_t flags_ = COOP_NONEXCLUSIVE | COOP_BACKGROUND;
    SdlWindowContext* context_ = nullptr;
    bool hasFormat_ = false;
    bool acquired_ = false;
    std::atomic<bool> lost_{false};  // set by the event watch on focus loss
    bool pointerAsked_ = false;      // the pointer's place was asked, at pointerAskedAt_
    Uint32 pointerAskedAt_ = 0;
    Uint32 pointerAskedNews_ = 0;  // SdlXNewsMark at that question
    bool pointerKnown_ = false;    // the pointer's place at the last read
    int pointerX_ = 0, pointerY_ = 0;
};

// Tells every live device, and each one decides by window and level whether the loss concerns it.
void OnFocusLost(Uint32 windowId) {
    std::lock_guard lock(g_devicesMutex);
    for (SdlInputDevice* d : g_devices) {
        d->FocusLost(windowId);
    }
}

class SdlInputSystem final : public InputSystem {
public:
    Status CreateDevice(InputDeviceKind kind, InputDevice** device) override {
        if (device == nullptr) {
            return ERR_INVALIDARG;
        }
        *device = nullptr;
        if (kind != INPUTDEV_SYSKEYBOARD && kind != INPUTDEV_SYSMOUSE) {
            return ERR_INVALIDARG;
        }
        // The caller owns the new device; g_devices keeps a plain pointer, which the destructor
        // takes out again.
        auto* made = new (std::nothrow) SdlInputDevice(kind);
        if (made == nullptr) {
            return ERR_OUTOFMEMORY;
        }
        *device = made;
        return S_OK_STATUS;
    }
};

class SdlInputBackend final : public InputBackend {
public:
    Status CreateInputSystem(ModuleHandle /*instance*/, uint32_t version,
                             InputSystem** system) override {
        if (system == nullptr) {
            return ERR_INVALIDARG;
        }
        *system = nullptr;
        // A caller asking for an older version than INPUT_VERSION is refused, while the same or a
        // newer number is accepted.
        if (version < INPUT_VERSION) {
            return ERR_INVALIDARG;
        }
        // Starts SDL's events only if nobody has yet, so this also works when InstallSdlInput
        // could not start them.
        if (SDL_WasInit(SDL_INIT_EVENTS) == 0 && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            return ERR_FAIL;
        }
        StartWatching();
        auto* made = new (std::nothrow) SdlInputSystem;
        if (made == nullptr) {
            return ERR_OUTOFMEMORY;
        }
        *system = made;
        return S_OK_STATUS;
    }
};

}  // namespace

// The range check comes first because indexing the array is unchecked. The result is 0 both for a
// scancode out of range and for a key without a row, so callers have one value to test.
uint8_t KeyCodeOfScancode(int scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    return KeyCodes()[static_cast<size_t>(scancode)];
}

void SdlInputForgetPointer() {
    Events().forgetPointer = true;
}

bool InstallSdlInput() {
    // Static, because its address is handed to InstallInputBackend and must stay valid after this
    // function returns.
    static SdlInputBackend backend;
    InstallInputBackend(&backend);
    // The backend is already installed at this point. If events fail to start, the result is
    // false, yet a later CreateInputSystem still reaches the backend and tries again.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0 && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        SDL_Log("input: SDL events cannot start: %s", SDL_GetError());
        return false;
    }
    StartWatching();
    InstallSdlPads();  // without pads the keyboard and mouse still play
    return true;
}
