// The test double's keyboard and mouse: states set by the test, calls recorded,
// failures injected.
#include "InputDouble.h"

#include "app/ControlFeed.h"

#include <algorithm>
#include <cstring>

// Simulates a keyboard and mouse in memory, so a test can script input and inspect what the caller
// did with its devices. Device and system objects hold almost no logic: they pack their arguments
// into a call and hand it to the owning double, which records it, applies any failure rule and
// only then validates and acts. Keys, buttons, motion and focus live in the double and are shared
// by its devices, while acquisition, format and cooperative flags belong to each device. A device
// needs an accepted data format before it can be acquired, and must be acquired before it can be
// read.
class InputDouble::Device final : public InputDevice {
public:
    Device(InputDouble& owner, InputDeviceKind kind) : owner_(&owner), kind(kind) {}
    ~Device() override { owner_->Forget(this); }

    Status SetDataFormat(const InputDataFormat* format) override {
        InputCall call{InputOp::SetDataFormat, kind};
        // A null format leaves the call's copy zeroed, so its data size of 0 matches neither 256
        // nor 16 and DeviceCall refuses it.
        if (format != nullptr) {
            call.format = *format;
        }
        return owner_->DeviceCall(*this, call);
    }
    Status SetCooperativeLevel(WindowHandle window, uint32_t flags) override {
        InputCall call{InputOp::SetCooperativeLevel, kind};
        call.value = flags;
        call.window = window;
        return owner_->DeviceCall(*this, call);
    }
    Status Acquire() override { return owner_->DeviceCall(*this, {InputOp::Acquire, kind}); }
    Status Unacquire() override { return owner_->DeviceCall(*this, {InputOp::Unacquire, kind}); }
    Status GetDeviceState(uint32_t size, void* data) override {
        InputCall call{InputOp::GetDeviceState, kind};
        call.value = size;
        // The call record has no field for the destination, so it travels on the device;
        // DeviceCall must find it set before it handles the read.
        readTarget = data;
        return owner_->DeviceCall(*this, call);
    }

    InputDouble* owner_;
    InputDeviceKind kind;
    bool acquired = false;
    bool lost = false;  // the next read reports the loss
    bool hasFormat = false;
    InputDataFormat format{};
    uint32_t cooperative = 0;
    void* readTarget = nullptr;
};

namespace {
// Counts towards LiveSystems: CreateInputSystem raises the count after construction and this
// destructor lowers it.
class System final : public InputSystem {
public:
    explicit System(InputDouble& owner) : owner_(owner) {}
    ~System() override { owner_.SystemGone(); }
    Status CreateDevice(InputDeviceKind kind, InputDevice** device) override {
        return owner_.CreateDeviceFor(kind, device);
    }

private:
    InputDouble& owner_;
};

// Flags of 0, the value before any cooperative level is set, count as not foreground, so such a
// device ignores focus.
bool Foreground(uint32_t cooperative) {
    return (cooperative & COOP_FOREGROUND) != 0;
}
}  // namespace

void InputDouble::SetKey(uint8_t code, bool down) {
    // A held key is stored as 0x80, the byte a keyboard read copies out. A uint8_t code cannot
    // exceed 255, so it always fits the 256-entry table.
    keys_[code] = down ? 0x80 : 0;
}
void InputDouble::ReleaseAllKeys() {
    std::memset(keys_, 0, sizeof keys_);
}

void InputDouble::MoveMouse(int32_t dx, int32_t dy, int32_t dz) {
    motion_[0] += dx;
    motion_[1] += dy;
    motion_[2] += dz;
}

void InputDouble::SetButton(int index, bool down) {
    // An index outside 0 to 3 is ignored, which keeps the write inside the four-byte array.
    if (index >= 0 && index < 4) {
        buttons_[index] = down ? 0x80 : 0;
    }
}
void InputDouble::ReleaseAllButtons() {
    std::memset(buttons_, 0, sizeof buttons_);
}

void InputDouble::SetWindowFocus(bool focused) {
    focused_ = focused;
    if (!focused) {
        for (Device* d : devices_) {
            // Only acquired foreground devices are marked lost; one that was already unacquired
            // has no loss to report. Regaining focus does not reacquire anything: the caller has
            // to call Acquire again.
            if (d->acquired && Foreground(d->cooperative)) {
                d->acquired = false;
                d->lost = true;
            }
        }
    }
}

void InputDouble::LoseDevice(InputDeviceKind kind) {
    for (Device* d : devices_) {
        // Focus is left alone here, so an Acquire right after this can succeed, unlike one made
        // while the window is out of focus.
        if ((kind == kAnyInputDevice || d->kind == kind) && d->acquired) {
            d->acquired = false;
            d->lost = true;
        }
    }
}

void InputDouble::Fail(InputOp op, Status code, int times, int skip) {
    rules_.Add(op, code, times, skip);
}

void InputDouble::FailOn(InputOp op, InputDeviceKind device, Status code, int times, int skip) {
    // This case needs a rule without a matcher: comparing against kAnyInputDevice would match only
    // calls recorded with that value, not those of the keyboard or mouse.
    if (device == kAnyInputDevice) {
        rules_.Add(op, code, times, skip);
        return;
    }
    rules_.Add(op, code, times, skip, [device](const InputCall& c) { return c.device == device; });
}

int InputDouble::Count(InputOp op, InputDeviceKind device) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const InputCall& c) {
        return c.op == op && (device == kAnyInputDevice || c.device == device);
    }));
}

std::vector<InputCall> InputDouble::CallsOf(InputOp op, InputDeviceKind device) const {
    std::vector<InputCall> out;
    for (const InputCall& c : calls) {
        if (c.op == op && (device == kAnyInputDevice || c.device == device)) {
            out.push_back(c);
        }
    }
    return out;
}

const InputDouble::Device* InputDouble::Latest(InputDeviceKind kind) const {
    // Devices are appended as they are created, so searching backwards finds the newest of the
    // kind first.
    for (auto it = devices_.rbegin(); it != devices_.rend(); ++it) {
        if ((*it)->kind == kind) {
            return *it;
        }
    }
    return nullptr;
}

bool InputDouble::Exists(InputDeviceKind kind) const {
    return Latest(kind) != nullptr;
}
bool InputDouble::Acquired(InputDeviceKind kind) const {
    const Device* d = Latest(kind);
    return d != nullptr && d->acquired;
}
uint32_t InputDouble::CooperativeLevel(InputDeviceKind kind) const {
    const Device* d = Latest(kind);
    return d != nullptr ? d->cooperative : 0;
}
bool InputDouble::HasDataFormat(InputDeviceKind kind) const {
    const Device* d = Latest(kind);
    return d != nullptr && d->hasFormat;
}

void InputDouble::Reset() {
    calls.clear();
    rules_.Clear();
    ReleaseAllKeys();
    ReleaseAllButtons();
    std::memset(motion_, 0, sizeof motion_);
    focused_ = true;
}

// Runs from the device's destructor. The list does not own its devices, so an entry left behind
// would dangle in later focus changes and queries.
void InputDouble::Forget(Device* device) {
    devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

// Records the call; returns the injected failure for it, or success.
Status InputDouble::Record(InputOp op, InputDeviceKind device, InputCall call) {
    // Op and device are filled in before the rules are consulted, because the matcher made by
    // FailOn reads the call's device.
    call.op = op;
    call.device = device;
    call.result = rules_.Take(op, call).value_or(S_OK_STATUS);
    calls.push_back(call);
    return call.result;
}

Status InputDouble::CreateInputSystem(ModuleHandle /*instance*/, uint32_t version,
                                      InputSystem** system) {
    InputCall call{InputOp::CreateInputSystem, kAnyInputDevice};
    call.value = version;
    if (system == nullptr) {
        return ERR_INVALIDARG;
    }
    *system = nullptr;
    Status injected = Record(InputOp::CreateInputSystem, kAnyInputDevice, call);
    if (Failed(injected)) {
        return injected;
    }
    if (version < INPUT_VERSION) {
        // Record has already stored this call as a success, so the refusal is written over the
        // stored result.
        calls.back().result = ERR_INVALIDARG;
        return ERR_INVALIDARG;
    }
    *system = new System(*this);
    ++liveSystems_;
    return S_OK_STATUS;
}

Status InputDouble::CreateDeviceFor(InputDeviceKind kind, InputDevice** device) {
    if (device == nullptr) {
        return ERR_INVALIDARG;
    }
    *device = nullptr;
    Status injected = Record(InputOp::CreateDevice, kind, {InputOp::CreateDevice, kind});
    if (Failed(injected)) {
        return injected;
    }
    if (kind != INPUTDEV_SYSKEYBOARD && kind != INPUTDEV_SYSMOUSE) {
        calls.back().result = ERR_INVALIDARG;
        return ERR_INVALIDARG;
    }
    // The caller receives the device and is responsible for releasing it; the list keeps a plain
    // pointer until the destructor calls Forget.
    auto* d = new Device(*this, kind);
    devices_.push_back(d);
    *device = d;
    return S_OK_STATUS;
}

// Performs one device operation after recording it; the injected failure, if
// any, replaces the operation (a read failing with "lost" or "not acquired"
// also leaves the device unacquired, as the real failure means).
Status InputDouble::DeviceCall(Device& d, InputCall call) {
    Status result = Record(call.op, d.kind, call);
    // This reference stays valid because nothing below adds to the call list; an append could
    // reallocate it.
    InputCall& rec = calls.back();
    if (Failed(result)) {
        if (call.op == InputOp::GetDeviceState &&
            (result == ERR_NOTACQUIRED || result == ERR_INPUTLOST)) {
            d.acquired = false;
            // Clearing the loss as well means that after an injected ERR_INPUTLOST the next
            // ordinary read gives ERR_NOTACQUIRED, not a second loss.
            d.lost = false;
        }
        return result;
    }
    switch (call.op) {
        case InputOp::SetDataFormat: {
            uint32_t expected = d.kind == INPUTDEV_SYSKEYBOARD ? 256 : 16;
            InputDataKind kind =
                d.kind == INPUTDEV_SYSKEYBOARD ? INPUTDATA_KEYBOARD : INPUTDATA_MOUSE;
            if (call.format.kind != kind || call.format.dataSize != expected) {
                result = ERR_INVALIDARG;
            } else {
                d.hasFormat = true;
                d.format = call.format;
            }
            break;
        }
        case InputOp::SetCooperativeLevel: {
            uint32_t f = call.value;
            // Comparing the two tests with != demands exactly one flag of the pair: both set gives
            // true != true, which is false, and so does neither. A null window is accepted only
            // with background access.
            bool oneShare = ((f & COOP_EXCLUSIVE) != 0) != ((f & COOP_NONEXCLUSIVE) != 0);
            bool oneWhen = ((f & COOP_FOREGROUND) != 0) != ((f & COOP_BACKGROUND) != 0);
            if (!oneShare || !oneWhen || (call.window == nullptr && Foreground(f))) {
                result = ERR_INVALIDARG;
            } else {
                d.cooperative = f;
            }
            break;
        }
        case InputOp::Acquire:
            // The order of these checks decides the result: a missing format is reported before
            // focus is considered, and an already acquired device gets INPUT_NOEFFECT.
            if (!d.hasFormat) {
                result = ERR_INVALIDARG;
            } else if (d.acquired) {
                result = INPUT_NOEFFECT;
            } else if (Foreground(d.cooperative) && !focused_) {
                result = ERR_OTHERAPPHASPRIO;
            } else {
                d.acquired = true;
                d.lost = false;
            }
            break;
        case InputOp::Unacquire:
            result = d.acquired ? S_OK_STATUS : INPUT_NOEFFECT;
            d.acquired = false;
            break;
        case InputOp::GetDeviceState: {
            uint32_t expected = d.kind == INPUTDEV_SYSKEYBOARD ? 256 : 16;
            // The exact size check also guards the copies below, which write a fixed number of
            // bytes whatever size was asked for.
            if (d.readTarget == nullptr || call.value != expected) {
                result = ERR_INVALIDARG;
            } else if (!d.acquired) {
                // The loss is reported once: the flag is cleared here, so later reads give
                // ERR_NOTACQUIRED until Acquire succeeds.
                result = d.lost ? ERR_INPUTLOST : ERR_NOTACQUIRED;
                d.lost = false;
            } else if (d.kind == INPUTDEV_SYSKEYBOARD) {
                std::memcpy(d.readTarget, keys_, sizeof keys_);
            } else {
                MouseState state;
                state.lX = motion_[0];
                state.lY = motion_[1];
                state.lZ = motion_[2];
                std::memcpy(state.rgbButtons, buttons_, sizeof buttons_);
                std::memcpy(d.readTarget, &state, sizeof state);
                // Moves of (12, -3) and (3, 1) read as (15, -2), and the next read gives (0, 0).
                // The sums belong to the double, so one mouse device's read also empties them for
                // any other.
                std::memset(motion_, 0, sizeof motion_);
            }
            d.readTarget = nullptr;
            break;
        }
        case InputOp::CreateInputSystem:
        case InputOp::CreateDevice:
            break;
    }
    // Replaces the provisional success stored by Record, so tests see the outcome of the
    // validation above.
    rec.result = result;
    return result;
}

InputDouble& InstallInputDouble() {
    // One static instance serves every install, so devices kept from an earlier test still have a
    // valid owner to call. References returned before also see the fresh state.
    static InputDouble instance;
    instance.Reset();
    InstallInputBackend(&instance);
    // Keys and pads fed into the readings start afresh too, with no pad.
    Controls().Reset();
    InstallPadBackend(nullptr);
    return instance;
}
