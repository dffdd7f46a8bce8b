#pragma once
// The keyboard and mouse of the test double.
//
// Use:
//     InputDouble& input = InstallInputDouble();   // fresh state, installed as the backend
//     InitInput(window);                           // the game creates its devices as usual
//     input.SetKey(KEY_F2, true);                  // held from now on, until released
//     input.MoveMouse(12, -3);                     // motion the next mouse read returns
//     input.SetButton(0, true);                    // left button held
//     ProcessInput();
//     EXPECT_EQ(input.Count(InputOp::Acquire, INPUTDEV_SYSMOUSE), 1);
//
// Keys and buttons are states: they stay as set until the test changes them.
// Mouse motion is summed from MoveMouse calls and handed out (then cleared) by
// the next successful mouse read, as the real device counts motion since the
// previous read; a failed read hands out nothing and keeps the motion.
//
// The devices behave like the real ones where the game can notice it:
// a device is created unacquired, a read of an unacquired device fails with
// ERR_NOTACQUIRED, a read asks for exactly 256 bytes (keyboard) or 16 bytes
// (mouse), and while the window is out of focus (SetWindowFocus(false)) a
// foreground device loses acquisition: its next read fails with ERR_INPUTLOST,
// later ones with ERR_NOTACQUIRED, and its Acquire fails with
// ERR_OTHERAPPHASPRIO until focus returns. LoseDevice makes another program
// take one device the same way without a focus change.
//
// Any operation can be made to fail (Failures.h): on any device, or with
// FailOn on one kind of device. A failed call does nothing but record itself
// with its result.
//     input.FailOn(InputOp::GetDeviceState, INPUTDEV_SYSMOUSE, ERR_NOTACQUIRED, kFailOnce);
//     input.Fail(InputOp::Acquire, ERR_FAIL);  // every Acquire of every device
//
// Every call, failed or not, is recorded in `calls` in order.
#include <cstdint>
#include <vector>

#include "Failures.h"
#include "platform/InputDevices.h"

enum class InputOp {
    CreateInputSystem,  // the system itself (device kind kAnyInputDevice)
    CreateDevice,
    SetDataFormat,
    SetCooperativeLevel,
    Acquire,
    Unacquire,
    GetDeviceState,
};

// "Any device" in failure rules and queries; the device of CreateInputSystem.
constexpr InputDeviceKind kAnyInputDevice = static_cast<InputDeviceKind>(0);

struct InputCall {
    InputOp op;
    InputDeviceKind device;         // kAnyInputDevice for CreateInputSystem
    uint32_t value = 0;             // version, cooperative flags, or the read size
    WindowHandle window = nullptr;  // SetCooperativeLevel
    InputDataFormat format{};       // SetDataFormat (zeroed if null was passed)
    Status result = S_OK_STATUS;
};

class InputDouble : public InputBackend {
public:
    // --- state the test sets ---
    void SetKey(uint8_t code, bool down);
    void ReleaseAllKeys();
    bool KeyHeld(uint8_t code) const { return keys_[code] != 0; }
    void MoveMouse(int32_t dx, int32_t dy, int32_t dz = 0);
    void SetButton(int index, bool down);  // 0 left, 1 right, 2 middle, 3 fourth
    void ReleaseAllButtons();
    // Focus of the window; a foreground device loses acquisition without it.
    void SetWindowFocus(bool focused);
    bool WindowFocused() const { return focused_; }
    // Another program takes the device (every live device of that kind).
    void LoseDevice(InputDeviceKind kind);

    // --- failures ---
    void Fail(InputOp op, Status code, int times = kFailAlways, int skip = 0);
    void FailOn(InputOp op, InputDeviceKind device, Status code, int times = kFailAlways,
                int skip = 0);
    void ClearFailures() { rules_.Clear(); }

    // --- what the game did ---
    std::vector<InputCall> calls;
    int Count(InputOp op, InputDeviceKind device = kAnyInputDevice) const;
    std::vector<InputCall> CallsOf(InputOp op, InputDeviceKind device = kAnyInputDevice) const;
    void ClearCalls() { calls.clear(); }
    // The state of the most recently created live device of a kind.
    bool Exists(InputDeviceKind kind) const;
    bool Acquired(InputDeviceKind kind) const;
    uint32_t CooperativeLevel(InputDeviceKind kind) const;  // 0 if never set
    bool HasDataFormat(InputDeviceKind kind) const;
    int LiveDevices() const { return static_cast<int>(devices_.size()); }
    int LiveSystems() const { return liveSystems_; }

    // Back to the state of a fresh install (no calls, no rules, keys and
    // buttons up, no motion, focused). Devices and systems the game still
    // holds stay alive, with their state, until released.
    void Reset();

    Status CreateInputSystem(ModuleHandle instance, uint32_t version,
                             InputSystem** system) override;

    // Used by the double's own objects.
    class Device;
    Status Record(InputOp op, InputDeviceKind device, InputCall call);
    Status DeviceCall(Device& device, InputCall call);
    void Forget(Device* device);
    void SystemGone() { --liveSystems_; }
    Status CreateDeviceFor(InputDeviceKind kind, InputDevice** device);

private:
    const Device* Latest(InputDeviceKind kind) const;

    uint8_t keys_[256] = {};
    uint8_t buttons_[4] = {};
    int32_t motion_[3] = {};
    bool focused_ = true;
    FailureRules<InputOp, InputCall, Status> rules_;
    std::vector<Device*> devices_;
    int liveSystems_ = 0;
};

// Resets the one double and installs it as the input backend.
InputDouble& InstallInputDouble();
