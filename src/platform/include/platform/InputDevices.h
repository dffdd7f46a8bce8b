#pragma once
// Keyboard and mouse, read by polling: a 256-byte key state indexed by the
// game's key codes (bit 7 = down) and a mouse state of relative motion and
// four buttons.
#include <cstdint>

#include "platform/Object.h"
#include "platform/Status.h"
#include "platform/WindowTypes.h"

constexpr uint32_t INPUT_VERSION = 0x0800;

// Key codes (scan-code based, independent of the keyboard layout).
constexpr uint8_t KEY_ESCAPE = 0x01;
constexpr uint8_t KEY_1 = 0x02;  // KEY_1 .. KEY_9 = 0x02 .. 0x0A
constexpr uint8_t KEY_0 = 0x0B;
constexpr uint8_t KEY_MINUS = 0x0C;
constexpr uint8_t KEY_EQUALS = 0x0D;
constexpr uint8_t KEY_BACK = 0x0E;
constexpr uint8_t KEY_TAB = 0x0F;
constexpr uint8_t KEY_Q = 0x10;
constexpr uint8_t KEY_W = 0x11;
constexpr uint8_t KEY_E = 0x12;
constexpr uint8_t KEY_R = 0x13;
constexpr uint8_t KEY_T = 0x14;
constexpr uint8_t KEY_Y = 0x15;
constexpr uint8_t KEY_U = 0x16;
constexpr uint8_t KEY_I = 0x17;
constexpr uint8_t KEY_O = 0x18;
constexpr uint8_t KEY_P = 0x19;
constexpr uint8_t KEY_LBRACKET = 0x1A;
constexpr uint8_t KEY_RBRACKET = 0x1B;
constexpr uint8_t KEY_RETURN = 0x1C;
constexpr uint8_t KEY_LCONTROL = 0x1D;
constexpr uint8_t KEY_A = 0x1E;
constexpr uint8_t KEY_S = 0x1F;
constexpr uint8_t KEY_D = 0x20;
constexpr uint8_t KEY_F = 0x21;
constexpr uint8_t KEY_G = 0x22;
constexpr uint8_t KEY_H = 0x23;
constexpr uint8_t KEY_J = 0x24;
constexpr uint8_t KEY_K = 0x25;
constexpr uint8_t KEY_L = 0x26;
constexpr uint8_t KEY_SEMICOLON = 0x27;
constexpr uint8_t KEY_APOSTROPHE = 0x28;
constexpr uint8_t KEY_GRAVE = 0x29;
constexpr uint8_t KEY_LSHIFT = 0x2A;
constexpr uint8_t KEY_BACKSLASH = 0x2B;
constexpr uint8_t KEY_Z = 0x2C;
constexpr uint8_t KEY_X = 0x2D;
constexpr uint8_t KEY_C = 0x2E;
constexpr uint8_t KEY_V = 0x2F;
constexpr uint8_t KEY_B = 0x30;
constexpr uint8_t KEY_N = 0x31;
constexpr uint8_t KEY_M = 0x32;
constexpr uint8_t KEY_COMMA = 0x33;
constexpr uint8_t KEY_PERIOD = 0x34;
constexpr uint8_t KEY_SLASH = 0x35;
constexpr uint8_t KEY_RSHIFT = 0x36;
constexpr uint8_t KEY_MULTIPLY = 0x37;
constexpr uint8_t KEY_LMENU = 0x38;  // left Alt
constexpr uint8_t KEY_SPACE = 0x39;
constexpr uint8_t KEY_CAPITAL = 0x3A;
constexpr uint8_t KEY_F1 = 0x3B;  // KEY_F1 .. KEY_F10 = 0x3B .. 0x44
constexpr uint8_t KEY_F2 = 0x3C;
constexpr uint8_t KEY_F3 = 0x3D;
constexpr uint8_t KEY_F4 = 0x3E;
constexpr uint8_t KEY_F5 = 0x3F;
constexpr uint8_t KEY_F6 = 0x40;
constexpr uint8_t KEY_F7 = 0x41;
constexpr uint8_t KEY_F8 = 0x42;
constexpr uint8_t KEY_F9 = 0x43;
constexpr uint8_t KEY_F10 = 0x44;
constexpr uint8_t KEY_F11 = 0x57;
constexpr uint8_t KEY_F12 = 0x58;
constexpr uint8_t KEY_NUMPADENTER = 0x9C;
constexpr uint8_t KEY_RCONTROL = 0x9D;
constexpr uint8_t KEY_RMENU = 0xB8;  // right Alt
constexpr uint8_t KEY_HOME = 0xC7;
constexpr uint8_t KEY_UP = 0xC8;
constexpr uint8_t KEY_LEFT = 0xCB;
constexpr uint8_t KEY_RIGHT = 0xCD;
constexpr uint8_t KEY_END = 0xCF;
constexpr uint8_t KEY_DOWN = 0xD0;
constexpr uint8_t KEY_DELETE = 0xD3;
constexpr uint8_t KEY_PRIOR = 0xC9;  // Page Up
constexpr uint8_t KEY_NEXT = 0xD1;   // Page Down
constexpr uint8_t KEY_INSERT = 0xD2;
constexpr uint8_t KEY_NUMLOCK = 0x45;
constexpr uint8_t KEY_SCROLL = 0x46;
constexpr uint8_t KEY_NUMPAD7 = 0x47;
constexpr uint8_t KEY_NUMPAD8 = 0x48;
constexpr uint8_t KEY_NUMPAD9 = 0x49;
constexpr uint8_t KEY_SUBTRACT = 0x4A;  // on the numeric keypad
constexpr uint8_t KEY_NUMPAD4 = 0x4B;
constexpr uint8_t KEY_NUMPAD5 = 0x4C;
constexpr uint8_t KEY_NUMPAD6 = 0x4D;
constexpr uint8_t KEY_ADD = 0x4E;  // on the numeric keypad
constexpr uint8_t KEY_NUMPAD1 = 0x4F;
constexpr uint8_t KEY_NUMPAD2 = 0x50;
constexpr uint8_t KEY_NUMPAD3 = 0x51;
constexpr uint8_t KEY_NUMPAD0 = 0x52;
constexpr uint8_t KEY_DECIMAL = 0x53;  // on the numeric keypad
constexpr uint8_t KEY_OEM_102 = 0x56;  // the extra key next to left Shift on 102-key keyboards
constexpr uint8_t KEY_DIVIDE = 0xB5;   // on the numeric keypad
constexpr uint8_t KEY_SYSRQ = 0xB7;    // Print Screen
constexpr uint8_t KEY_PAUSE = 0xC5;
constexpr uint8_t KEY_LWIN = 0xDB;
constexpr uint8_t KEY_RWIN = 0xDC;
constexpr uint8_t KEY_APPS = 0xDD;

// Success without effect: Acquire of an acquired device, Unacquire of one
// that is not.
constexpr Status INPUT_NOEFFECT = 1;
// Acquire of a foreground device while its window is not in front.
constexpr Status ERR_OTHERAPPHASPRIO = ToStatus(0x80070005);

// Cooperative levels.
constexpr uint32_t COOP_EXCLUSIVE = 0x01;
constexpr uint32_t COOP_NONEXCLUSIVE = 0x02;
constexpr uint32_t COOP_FOREGROUND = 0x04;
constexpr uint32_t COOP_BACKGROUND = 0x08;

// Data formats.
constexpr uint32_t DATAFORMAT_ABSAXIS = 0x1;
constexpr uint32_t DATAFORMAT_RELAXIS = 0x2;
enum InputDataKind : uint32_t { INPUTDATA_KEYBOARD = 1, INPUTDATA_MOUSE = 2 };
struct InputDataFormat {
    InputDataKind kind;
    uint32_t flags;
    uint32_t dataSize;  // 256 for the keyboard, 16 for the mouse
};
constexpr InputDataFormat KEYBOARD_DATA_FORMAT = {INPUTDATA_KEYBOARD, DATAFORMAT_RELAXIS, 256};
constexpr InputDataFormat MOUSE_DATA_FORMAT = {INPUTDATA_MOUSE, DATAFORMAT_ABSAXIS, 16};

struct MouseState {
    int32_t lX = 0;              // motion since the previous read
    int32_t lY = 0;              // down positive
    int32_t lZ = 0;              // wheel
    uint8_t rgbButtons[4] = {};  // bit 7 = down: left, right, middle, fourth
};
static_assert(sizeof(MouseState) == 16);

enum InputDeviceKind : uint32_t { INPUTDEV_SYSKEYBOARD = 1, INPUTDEV_SYSMOUSE = 2 };

class InputDevice : public PlatformObject {
public:
    virtual Status SetDataFormat(const InputDataFormat* format) = 0;
    virtual Status SetCooperativeLevel(WindowHandle window, uint32_t flags) = 0;
    // A foreground device is acquired only with its window in front
    // (ERR_OTHERAPPHASPRIO otherwise) and loses acquisition with the focus.
    // An exclusive mouse holds the pointer: the desktop cursor is hidden.
    virtual Status Acquire() = 0;
    virtual Status Unacquire() = 0;
    // size 256 for the keyboard (key bytes), 16 for the mouse (MouseState).
    // An exclusive mouse read while the window lacks focus fails with
    // ERR_NOTACQUIRED or ERR_INPUTLOST; a failed read leaves data unwritten.
    virtual Status GetDeviceState(uint32_t size, void* data) = 0;
};

class InputSystem : public PlatformObject {
public:
    virtual Status CreateDevice(InputDeviceKind kind, InputDevice** device) = 0;
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual Status CreateInputSystem(ModuleHandle instance, uint32_t version,
                                     InputSystem** system) = 0;
};
void InstallInputBackend(InputBackend* backend);

Status CreateInputSystem(ModuleHandle instance, uint32_t version, InputSystem** system);
