// The keyboard and gamepad fed into the mouse and keyboard readings.
#include "ControlFeed.h"
#include "Replay.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// The high bit of a key's or button's byte is set while it is held.
constexpr uint8_t kDown = 0x80;
constexpr double kMaxStepMs = 100.0;  // a longer gap between reads slides no further
// Borrowed, not owned: nothing here frees it. While it is null, ReadPad works with a default
// PadReading.
PadBackend* g_padBackend = nullptr;

// Rescales what lies beyond the dead zone to 0..1, so the motion starts from zero at the zone's
// edge instead of with a jump. With a zone of 0.2, a stick at -0.6 would give -(0.6 - 0.2) / 0.8 =
// -0.5.
double StickBeyondDeadZone(float value) {
    const double magnitude = std::fabs(static_cast<double>(value));
    const double deadZone = ControlFeed::kStickDeadZone;
    if (magnitude <= deadZone) {
        return 0.0;
    }
    const double scaled = std::min(1.0, (magnitude - deadZone) / (1.0 - deadZone));
    return value < 0 ? -scaled : scaled;
}

bool KeyHeld(const uint8_t* keys, uint8_t code) {
    return (keys[code] & kDown) != 0;
}
}  // namespace

void InstallPadBackend(PadBackend* backend) {
    g_padBackend = backend;
}
PadBackend* InstalledPadBackend() {
    return g_padBackend;
}

ControlFeed& Controls() {
    // Built at the first call and shared by the free functions and the wrapped devices below.
    static ControlFeed feed;
    return feed;
}

void SetControlContext(ControlContext context, uint32_t now) {
    Controls().SetContext(context, now);
}
ControlContext CurrentControlContext() {
    return Controls().Context();
}
ControlKind LastControlUsed() {
    return RecordedControlKind(Controls().LastUsed());
}
void SpreadMouseMotion(uint32_t now, uint32_t firstStep, uint32_t stepMs, uint32_t steps) {
    Controls().SpreadMotion(now, firstStep, stepMs, steps);
}

void ControlsAfterModal() {
    Controls().AfterModal();
}

void ControlFeed::Reset() {
    *this = ControlFeed();
}

// Also sets the clock that OnMouseRead measures its time step with, so it has to be called with a
// new time for held keys to keep sliding.
void ControlFeed::SetContext(ControlContext context, uint32_t now) {
    if (context != context_) {
        // What was held for the menu's pointer is not the seesaw's slide.
        x_ = Axis();
        y_ = Axis();
    }
    context_ = context;
    now_ = now;
}

// Returns the whole units to move in this step: a kick when the direction changes, the ramped
// slide of a held key, and the stick's share, which has no ramp. Fractions stay in carry for later
// steps.
double ControlFeed::Axis::Step(int newDirection, float stick, double dt, double topSpeed) {
    double units = 0.0;
    if (newDirection != direction) {
        direction = newDirection;
        heldMs = 0.0;
        units += kKeyKick * direction;
    } else if (direction != 0) {
        heldMs += dt;
    }
    if (direction != 0) {
        // The speed rises evenly over the ramp: the distance is its integral.
        const double before = heldMs - dt;
        // Distance covered after t ms of holding. With a ramp of 200 ms and a top speed of 1000
        // units a second, 200 ms would give 100 units and 300 ms 200. Taking differences of this
        // total makes the slide independent of how the time is cut into steps.
        auto distance = [&](double t) {
            const double ramp = std::min(t, kRampMs);
            return topSpeed / 1000.0 * (ramp * ramp / (2.0 * kRampMs) + std::max(0.0, t - kRampMs));
        };
        // Right after a change of direction heldMs is 0 and before is negative; the clamp makes
        // the difference 0, so that step gets the kick without any slide.
        units += direction * (distance(heldMs) - distance(std::max(0.0, before)));
    }
    units += topSpeed / 1000.0 * StickBeyondDeadZone(stick) * dt;
    if (units * carry < 0.0) {
        carry = 0.0;  // a turn starts afresh: no fraction of the other way is owed
    }
    carry += units;
    // Whole units are handed out; a rounding error never costs one.
    const double whole = std::trunc(carry + (carry >= 0.0 ? 1e-9 : -1e-9));
    // Two steps of 0.6 hand out 0 and then 1, leaving 0.2 for the next.
    carry -= whole;
    return whole;
}

void ControlFeed::ReadPad() {
    PadReading reading;
    if (g_padBackend != nullptr) {
        g_padBackend->ReadPads(&reading);
    }
    // The first reading has no earlier count to compare with, so it just sets the baseline. The
    // pulse waits for the next OnMouseRead, which turns it into a button press.
    if (unplugsKnown_ && reading.unplugs != unplugsSeen_ && context_ == CONTROLS_PLAY) {
        pausePulse_ = true;  // a pad pulled out during play pauses the game
    }
    unplugsSeen_ = reading.unplugs;
    unplugsKnown_ = true;
    pad_ = reading;
}

// Reports a source as held unless its press is marked stale; seeing it up clears the mark. It
// therefore has to be called at each reading, even where the result is not used.
bool ControlFeed::Held(Source source, bool down) {
    if (!down) {
        stale_[source] = false;
        return false;
    }
    return !stale_[source];
}

// Does its work once per request: whatever is down at that moment is marked stale and must be let
// go before it counts again.
void ControlFeed::Rearm() {
    if (!rearm_) {
        return;
    }
    rearm_ = false;
    // Indexed by Source through stale_, so the order here must match that enum.
    const bool held[SRC_COUNT] = {KeyHeld(keys_, KEY_UP),
                                  KeyHeld(keys_, KEY_RETURN),
                                  KeyHeld(keys_, KEY_NUMPADENTER),
                                  KeyHeld(keys_, KEY_LCONTROL),
                                  KeyHeld(keys_, KEY_RCONTROL),
                                  pad_.a,
                                  pad_.b,
                                  pad_.start,
                                  pad_.back,
                                  pad_.y};
    for (int s = 0; s < SRC_COUNT; ++s) {
        stale_[s] = held[s];
    }
}

void ControlFeed::OnKeyboardRead(uint8_t keys[256]) {
    // Copied before the pad's keys are added below, so keys_ holds what the keyboard itself
    // reported.
    std::copy(keys, keys + 256, keys_);
    ReadPad();
    // Tells the mouse reading that follows to use this pad reading instead of taking another.
    padFresh_ = true;
    Rearm();
    if (Held(SRC_PAD_BACK, pad_.back)) {
        keys[KEY_F1] = kDown;
    }
    if (Held(SRC_PAD_Y, pad_.y)) {
        keys[KEY_F4] = kDown;
    }
    // Asked outside the menu test so that letting go of the button clears its stale mark during
    // play as well.
    const bool padEscape = Held(SRC_PAD_B, pad_.b);
    if (padEscape && context_ == CONTROLS_MENU) {
        keys[KEY_ESCAPE] = kDown;
    }
}

// Adds the slide of keys and pad to the mouse's own motion, turns their buttons into mouse
// buttons, and notes which control was used last. It relies on the keys kept by the latest
// OnKeyboardRead.
void ControlFeed::OnMouseRead(MouseState* state) {
    if (!padFresh_) {
        ReadPad();  // no keyboard read this frame
    }
    padFresh_ = false;
    Rearm();

    double dt = 0.0;
    if (timed_) {
        // The unsigned difference stays right when the clock wraps: from 0xFFFFFFFB to 5 is 10 ms.
        // The first reading has no earlier time and keeps a step of 0.
        dt =
            std::min(kMaxStepMs, static_cast<double>(static_cast<uint32_t>(now_ - lastMouseTime_)));
    }
    lastMouseTime_ = now_;
    timed_ = true;

    const bool menu = context_ == CONTROLS_MENU;
    // In the menu the arrow keys take the hand from sign to sign (the game's
    // own keyboard reading does that): they are no motion there.
    const bool keyLeft = (!menu && KeyHeld(keys_, KEY_LEFT)) || KeyHeld(keys_, KEY_A);
    const bool keyRight = (!menu && KeyHeld(keys_, KEY_RIGHT)) || KeyHeld(keys_, KEY_D);
    const bool menuArrows = menu && (KeyHeld(keys_, KEY_LEFT) || KeyHeld(keys_, KEY_RIGHT) ||
                                     KeyHeld(keys_, KEY_UP) || KeyHeld(keys_, KEY_DOWN));
    const bool padUp = menu && pad_.up;
    const bool padDown = menu && pad_.down;
    // Opposite directions held together cancel to 0.
    const int dirX = ((keyRight || pad_.right) ? 1 : 0) - ((keyLeft || pad_.left) ? 1 : 0);
    const int dirY = (padDown ? 1 : 0) - (padUp ? 1 : 0);
    const double top = menu ? kMenuSpeed : kPlaySpeed;
    const float stickY = menu ? pad_.stickY : 0.0f;

    // The device's own reading counts, not the part of it this step got.
    const int32_t moved = std::max(rawMotion_, std::abs(state->lX) + std::abs(state->lY));
    rawMotion_ = 0;
    // Motion of one or two counts is not taken as use of the mouse.
    const bool mouseUsed =
        moved > 2 ||
        ((state->rgbButtons[0] | state->rgbButtons[1] | state->rgbButtons[2]) & kDown) != 0;
    state->lX += static_cast<int32_t>(x_.Step(dirX, pad_.stickX, dt, top));
    state->lY += static_cast<int32_t>(y_.Step(dirY, stickY, dt, top));

    // Alt+Enter belongs to the window (fullscreen), not to the game.
    const bool alt = KeyHeld(keys_, KEY_LMENU) || KeyHeld(keys_, KEY_RMENU);
    bool click = Held(SRC_RETURN, !alt && KeyHeld(keys_, KEY_RETURN));
    // Held stands before the || on purpose: the other way round, an earlier click would skip the
    // call and leave a stale mark uncleared.
    click = Held(SRC_PADENTER, !alt && KeyHeld(keys_, KEY_NUMPADENTER)) || click;
    click = Held(SRC_LCTRL, KeyHeld(keys_, KEY_LCONTROL)) || click;
    click = Held(SRC_RCTRL, KeyHeld(keys_, KEY_RCONTROL)) || click;
    const bool upClick = Held(SRC_UP, !menu && KeyHeld(keys_, KEY_UP));
    const bool padClick = Held(SRC_PAD_A, pad_.a);
    const bool padPause = Held(SRC_PAD_START, pad_.start);
    if (click || upClick || padClick) {
        state->rgbButtons[0] |= kDown;
    }
    if (padPause || pausePulse_) {
        state->rgbButtons[2] |= kDown;
    }
    // The pause lasts for one mouse reading.
    pausePulse_ = false;

    const bool keysUsed = dirX != 0 || dirY != 0 || click || upClick || menuArrows;
    const bool padUsed = padClick || padPause || pad_.b || pad_.back || pad_.y ||
                         StickBeyondDeadZone(pad_.stickX) != 0.0 ||
                         StickBeyondDeadZone(pad_.stickY) != 0.0 || pad_.left || pad_.right ||
                         pad_.up || pad_.down;
    // When several are used in the same reading the pad wins, then the keyboard, then the mouse;
    // with none, the last one stays.
    if (padUsed) {
        lastUsed_ = CONTROL_PAD;
    } else if (keysUsed) {
        lastUsed_ = CONTROL_KEYBOARD;
    } else if (mouseUsed) {
        lastUsed_ = CONTROL_MOUSE;
    }
}

// Moves the undelivered part of a partly read frame into the carry. With no reads, frameX still
// belongs to an older frame and must not be added; with all reads done, Share has settled it
// already.
void ControlFeed::Spread::EndFrame() {
    if (read > 0 && read < steps) {
        carryX += frameX - givenX;
        carryY += frameY - givenY;
    }
    read = steps;
}

void ControlFeed::SpreadMotion(uint32_t now, uint32_t firstStep, uint32_t stepMs, uint32_t steps) {
    Spread& s = spread_;
    s.EndFrame();  // a frame whose steps did not all read gives the rest to this one
    // Looks at the steps of the frame before, so it must run before steps is overwritten. Until a
    // frame with steps has passed, previous is no usable start time and Share gives the motion out
    // at once.
    s.timed = s.steps > 0 || s.timed;
    s.previous = s.now;
    s.now = now;
    s.firstStep = firstStep;
    s.stepMs = stepMs;
    s.steps = steps;
    s.read = 0;
}

void ControlFeed::Forget() {
    // Marks the frame as fully read, so a reading before the next SpreadMotion passes straight
    // through.
    spread_.read = spread_.steps;
    spread_.carryX = spread_.carryY = 0;
}

// Replaces the device's motion by the part that belongs to this step. The first reading of a frame
// brings the motion since the last frame, which is split by time over the steps; what later
// readings bring goes to the next frame.
void ControlFeed::Share(MouseState* state) {
    rawMotion_ = std::abs(state->lX) + std::abs(state->lY);
    Spread& s = spread_;
    if (s.read >= s.steps) {
        // A reading outside the loop's steps: everything at once.
        state->lX = static_cast<int32_t>(state->lX + s.carryX);
        state->lY = static_cast<int32_t>(state->lY + s.carryY);
        s.carryX = s.carryY = 0;
        return;
    }
    int64_t x = 0, y = 0;
    if (s.read == 0) {
        s.frameX = state->lX;
        s.frameY = state->lY;
        s.givenX = s.givenY = 0;
        x = s.carryX;  // what came in after the last frame's last step
        y = s.carryY;
        s.carryX = s.carryY = 0;
    } else {
        s.carryX += state->lX;  // came in during the frame, after its clock read
        s.carryY += state->lY;
    }
    // The part of the frame's motion that came in by this step's time.
    const uint32_t span = s.now - s.previous;
    const uint32_t at = s.firstStep + s.read * s.stepMs;
    // Signed, so a step timed before the previous frame's clock comes out negative and gets a part
    // of 0.
    const int32_t since = static_cast<int32_t>(at - s.previous);
    int64_t part = span;
    if (s.timed && span > 0 && since < static_cast<int32_t>(span)) {
        part = since > 0 ? since : 0;
    }
    const int64_t whole = span > 0 ? span : 1;
    // A running total, from which what was already given is subtracted, so rounding loses nothing.
    // For 7 counts over 20 ms with steps at 5, 10, 15 and 20 ms, the totals are 1, 3, 5 and 7 and
    // the steps get 1, 2, 2 and 2.
    const int64_t toX = span > 0 ? s.frameX * part / whole : s.frameX;
    const int64_t toY = span > 0 ? s.frameY * part / whole : s.frameY;
    x += toX - s.givenX;
    y += toY - s.givenY;
    s.givenX = toX;
    s.givenY = toY;
    state->lX = static_cast<int32_t>(x);
    state->lY = static_cast<int32_t>(y);
    // If the last step lies before the frame's clock, the rest is kept for the next frame: ending
    // at 15 ms in that example leaves 2.
    if (++s.read == s.steps) {
        s.carryX += s.frameX - s.givenX;
        s.carryY += s.frameY - s.givenY;
    }
}

// ---- The devices handed to the game ----

namespace {

// Forwards each call to the real device and feeds its successful readings through Controls(). It
// takes over the caller's reference to inner and releases it when destroyed.
class FedDevice final : public InputDevice {
public:
    FedDevice(InputDevice* inner, InputDeviceKind kind) : inner_(inner), kind_(kind) {}
    ~FedDevice() override { inner_->Release(); }

    Status SetDataFormat(const InputDataFormat* format) override {
        return inner_->SetDataFormat(format);
    }
    Status SetCooperativeLevel(WindowHandle window, uint32_t flags) override {
        return inner_->SetCooperativeLevel(window, flags);
    }
    // Motion counts from acquisition: what was held back goes with the rest.
    Status Acquire() override {
        const Status result = inner_->Acquire();
        // A mouse Acquire that returns another status leaves the held-back motion in place.
        if (kind_ == INPUTDEV_SYSMOUSE && result == S_OK_STATUS) {
            Controls().Forget();
        }
        return result;
    }
    Status Unacquire() override { return inner_->Unacquire(); }
    Status GetDeviceState(uint32_t size, void* data) override {
        const Status result = inner_->GetDeviceState(size, data);
        if (Succeeded(result) && data != nullptr) {
            // The size is checked before the cast; a reading in another format goes back
            // unchanged.
            if (kind_ == INPUTDEV_SYSKEYBOARD && size == 256) {
                Controls().OnKeyboardRead(static_cast<uint8_t*>(data));
            } else if (kind_ == INPUTDEV_SYSMOUSE && size == sizeof(MouseState)) {
                // Share must come first: it takes lX and lY as pure device motion and sets
                // rawMotion_, while OnMouseRead adds the slide of keys and pad on top.
                Controls().Share(static_cast<MouseState*>(data));
                Controls().OnMouseRead(static_cast<MouseState*>(data));
            }
        }
        return result;
    }

private:
    InputDevice* inner_;
    InputDeviceKind kind_;
};

// Wraps the devices it creates in FedDevice, and owns inner in the same way.
class FedSystem final : public InputSystem {
public:
    explicit FedSystem(InputSystem* inner) : inner_(inner) {}
    ~FedSystem() override { inner_->Release(); }

    Status CreateDevice(InputDeviceKind kind, InputDevice** device) override {
        const Status result = inner_->CreateDevice(kind, device);
        // With no device to wrap, the inner system's status is passed on as it came.
        if (Failed(result) || device == nullptr || *device == nullptr) {
            return result;
        }
        // Without memory for the wrapper nobody would own the new device, so it is released and
        // the caller gets a null pointer with the error.
        auto* fed = new (std::nothrow) FedDevice(*device, kind);
        if (fed == nullptr) {
            (*device)->Release();
            *device = nullptr;
            return ERR_OUTOFMEMORY;
        }
        *device = fed;
        return result;
    }

private:
    InputSystem* inner_;
};

}  // namespace

// Takes over inner in all cases: if the wrapper cannot be allocated, inner is released and null
// returned, so the caller must not use inner afterwards.
InputSystem* FeedInputSystem(InputSystem* inner) {
    if (inner == nullptr) {
        return nullptr;
    }
    auto* fed = new (std::nothrow) FedSystem(inner);
    if (fed == nullptr) {
        inner->Release();
    }
    return fed;
}
