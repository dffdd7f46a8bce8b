#pragma once
// Keyboard and gamepad play. The platform turns them into what the game
// already reads: extra relative motion and button presses on the mouse
// device, and extra keys on the keyboard device, so every rule that the game
// applies to the mouse (one click per press, the click block, the pause latch)
// holds for them too.
//
// Keyboard: Left/Right (and A/D) slide with a short acceleration; Up, Enter
// and Ctrl press the left button. In the menu the four arrows move the pointer
// and Up is no button.
// Gamepad: the left stick (proportional) and the d-pad move; A is the left
// button, Start the middle button (pause), Back is F1, Y is F4 (options); B
// is Esc in the menu and nothing in play. Unplugging the pad during play presses the middle
// button once, which pauses the game.
//
// Every key and pad reading enters the game through the keyboard and mouse
// devices made by CreateInputSystem; what they return is all the game reads.
#include <cstdint>

// What the game is doing, told by the game before it reads its devices, with
// the frame's millisecond clock (the slides run on it).
enum ControlContext : uint32_t {
    CONTROLS_PLAY = 0,    // a game on screen, not paused
    CONTROLS_PAUSED = 1,  // a game on screen, paused
    CONTROLS_MENU = 2,    // the menu screens
};
void SetControlContext(ControlContext context, uint32_t now);
ControlContext CurrentControlContext();

// The main loop has read the clock at `now` and is about to run `steps` frame
// steps one after another for one shown frame, the first at `firstStep`, the
// others `stepMs` apart. The mouse motion the next reading finds came in
// since the previous frame's clock read; as if the mouse had moved steadily
// in between, each step's reading gets the part that came in after the step
// before it and by its own time, as steps that each ran at their own time
// would have read it. The part after the last step goes to the next frame's
// first step. A single step at `now` reads everything, as before.
void SpreadMouseMotion(uint32_t now, uint32_t firstStep, uint32_t stepMs, uint32_t steps);

// The kind of control the player used last (for the on-screen prompts).
enum ControlKind : uint32_t { CONTROL_MOUSE = 0, CONTROL_KEYBOARD = 1, CONTROL_PAD = 2 };
ControlKind LastControlUsed();

// One reading of the gamepads (all connected pads together).
struct PadReading {
    bool connected = false;
    float stickX = 0.0f;                                         // -1 (left) .. 1 (right)
    float stickY = 0.0f;                                         // -1 (up) .. 1 (down)
    bool left = false, right = false, up = false, down = false;  // the d-pad
    bool a = false, b = false, start = false, back = false, y = false;
    uint32_t unplugs = 0;  // pads unplugged since the program started
};

class PadBackend {
public:
    virtual ~PadBackend() = default;
    // The pads as they are now; a button pressed and released since the
    // previous reading shows as down.
    virtual void ReadPads(PadReading* reading) = 0;
};
// No backend: no pad.
void InstallPadBackend(PadBackend* backend);
PadBackend* InstalledPadBackend();

// A box or dialog has closed: keys and pad buttons still held from inside it
// count only after they have been let go.
void ControlsAfterModal();
