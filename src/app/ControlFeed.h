#pragma once
// The keyboard and gamepad as extra mouse motion, mouse buttons and keys (see
// platform/Controls.h). One feed serves the program; the keyboard and mouse
// devices that CreateInputSystem hands out call it after each successful read,
// so every reading the game gets has passed through here: the one place where
// keys and pads enter the game.
#include <cstdint>

#include "platform/Controls.h"
#include "platform/InputDevices.h"

class ControlFeed {
public:
    // Top speeds (units per second) and the time (ms) a held key takes to
    // reach them; a key's first reading moves kKeyKick units at once, so a
    // tap moves a little and a hold crosses the seesaw's 334 units in about
    // half a second.
    static constexpr double kPlaySpeed = 900.0;
    static constexpr double kMenuSpeed = 600.0;
    static constexpr double kRampMs = 200.0;
    static constexpr double kKeyKick = 3.0;
    static constexpr double kStickDeadZone = 0.2;

    // Back to the start: no keys, no motion, mouse last used, play context.
    void Reset();

    void SetContext(ControlContext context, uint32_t now);
    ControlContext Context() const { return context_; }
    ControlKind LastUsed() const { return lastUsed_; }
    void AfterModal() { rearm_ = true; }

    // After a keyboard read: notes the keys and adds the pad's (Back is F1, Y is F4;
    // B is Esc in the menu).
    void OnKeyboardRead(uint8_t keys[256]);
    // After a mouse read: adds the slide motion and the buttons.
    void OnMouseRead(MouseState* state);

    // The next `steps` mouse readings share the motion the first of them
    // finds (see SpreadMouseMotion); Share hands one reading its part of the
    // device's motion (before the slides are added); Forget drops what is
    // held back for later steps (motion counts from the device's acquisition).
    void SpreadMotion(uint32_t now, uint32_t firstStep, uint32_t stepMs, uint32_t steps);
    void Share(MouseState* state);
    void Forget();

private:
    enum Source : int {
        SRC_UP,
        SRC_RETURN,
        SRC_PADENTER,
        SRC_LCTRL,
        SRC_RCTRL,
        SRC_PAD_A,
        SRC_PAD_B,
        SRC_PAD_START,
        SRC_PAD_BACK,
        SRC_PAD_Y,
        SRC_COUNT
    };
    struct Axis {
        int direction = 0;    // of the keys and d-pad: -1, 0, 1
        double heldMs = 0.0;  // since that direction began
        double carry = 0.0;   // the fraction of a unit not yet handed out
        // Units to move in `dt` ms with `direction` held and the stick at `stick`.
        double Step(int newDirection, float stick, double dt, double topSpeed);
    };

    void ReadPad();
    // Whether a source is held and counts (not left over from a closed box).
    bool Held(Source source, bool down);
    void Rearm();

    ControlContext context_ = CONTROLS_PLAY;
    uint32_t now_ = 0;
    uint32_t lastMouseTime_ = 0;
    bool timed_ = false;  // lastMouseTime_ is set
    ControlKind lastUsed_ = CONTROL_MOUSE;
    uint8_t keys_[256] = {};
    PadReading pad_;
    bool padFresh_ = false;  // read with this frame's keyboard
    uint32_t unplugsSeen_ = 0;
    bool unplugsKnown_ = false;
    bool pausePulse_ = false;
    bool rearm_ = false;
    bool stale_[SRC_COUNT] = {};
    Axis x_, y_;
    // The shown frame whose steps share the mouse motion.
    struct Spread {
        bool timed = false;      // `previous` is known
        uint32_t previous = 0;   // the clock read of the frame before
        uint32_t now = 0;        // this frame's clock read
        uint32_t firstStep = 0;  // its steps' times
        uint32_t stepMs = 0;
        uint32_t steps = 0;
        uint32_t read = 0;               // readings of it so far
        int64_t frameX = 0, frameY = 0;  // the motion its first reading found
        int64_t givenX = 0, givenY = 0;  // ... handed out so far
        int64_t carryX = 0, carryY = 0;  // for the next frame's first step
        void EndFrame();                 // what was not handed out goes to carry
    };
    Spread spread_;
    int32_t rawMotion_ = 0;  // the device's last reading, before it was shared
};

// The program's one feed.
ControlFeed& Controls();

// The input system that CreateInputSystem returns: the backend's, with its
// keyboard and mouse passing their readings through Controls().
InputSystem* FeedInputSystem(InputSystem* inner);
