// Gamepads on SDL2: every controller that SDL's game-controller database
// knows, opened when it is plugged in (or found at start) and closed when it
// goes. All open pads read together, as one.
#include "PadSdl.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/Controls.h"

namespace {

// Two paths feed a pad reading. SDL's event watch gathers button-down events as bits in g_pressed
// as they happen, while ReadPads polls what is held at that moment and merges both into one
// PadReading. InstallSdlPads must run first: it starts SDL's controller service, hooks the watch
// and hands over the one backend object. The list of open pads changes only inside a reading,
// which also updates the flag behind SdlPadsOpen.
constexpr float kAxisScale = 1.0f / 32767.0f;

enum PressBit : uint32_t {
    PRESS_A = 1u << 0,
    PRESS_B = 1u << 1,
    PRESS_START = 1u << 2,
    PRESS_BACK = 1u << 3,
    PRESS_LEFT = 1u << 4,
    PRESS_RIGHT = 1u << 5,
    PRESS_UP = 1u << 6,
    PRESS_DOWN = 1u << 7,
    PRESS_Y = 1u << 8,
};

// Buttons without a bit give 0, so or-ing the result into g_pressed changes nothing.
uint32_t BitOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PRESS_A;
        case SDL_CONTROLLER_BUTTON_B:
            return PRESS_B;
        case SDL_CONTROLLER_BUTTON_START:
            return PRESS_START;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PRESS_BACK;
        case SDL_CONTROLLER_BUTTON_Y:
            return PRESS_Y;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PRESS_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PRESS_RIGHT;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PRESS_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PRESS_DOWN;
        default:
            return 0;
    }
}

// Presses seen between reads, so a short press is never lost.
std::atomic<uint32_t> g_pressed{0};
std::atomic<bool> g_padsOpen{false};

// SDL may call a watch from whichever thread adds the event, hence the atomic bits.
int SDLCALL WatchPads(void* /*userdata*/, SDL_Event* e) {
    if (e->type == SDL_CONTROLLERBUTTONDOWN) {
        g_pressed |= BitOf(e->cbutton.button);
    }
    // SDL ignores what an event watch returns; the event stays in the queue either way.
    return 0;
}

class SdlPadBackend final : public PadBackend {
public:
    void ReadPads(PadReading* reading) override {
        *reading = PadReading();
        // Comes before the exchange because SDL's update can itself raise button events, whose
        // bits then count in this reading.
        Refresh();
        // Read and cleared in one step: a press arriving just after it stays for the next reading.
        const uint32_t pressed = g_pressed.exchange(0);
        for (SDL_GameController* pad : pads_) {
            auto held = [&](SDL_GameControllerButton b) {
                return SDL_GameControllerGetButton(pad, b) != 0;
            };
            // SDL's axis runs from -32768 to 32767, so full left gives slightly less than -1 and
            // needs the clamp below.
            const float x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) * kAxisScale;
            const float y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) * kAxisScale;
            // The stick pushed furthest wins, per axis: 0.3 on one pad and -0.8 on another give
            // -0.8. X and Y may thus come from different pads.
            if (std::abs(x) > std::abs(reading->stickX)) {
                reading->stickX = std::clamp(x, -1.0f, 1.0f);
            }
            if (std::abs(y) > std::abs(reading->stickY)) {
                reading->stickY = std::clamp(y, -1.0f, 1.0f);
            }
            reading->a = reading->a || held(SDL_CONTROLLER_BUTTON_A);
            reading->b = reading->b || held(SDL_CONTROLLER_BUTTON_B);
            reading->start = reading->start || held(SDL_CONTROLLER_BUTTON_START);
            reading->back = reading->back || held(SDL_CONTROLLER_BUTTON_BACK);
            reading->y = reading->y || held(SDL_CONTROLLER_BUTTON_Y);
            reading->left = reading->left || held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
            reading->right = reading->right || held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            reading->up = reading->up || held(SDL_CONTROLLER_BUTTON_DPAD_UP);
            reading->down = reading->down || held(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        }
        // A button pressed and released between two readings is no longer held, but its bit still
        // reports it once.
        reading->a = reading->a || (pressed & PRESS_A) != 0;
        reading->b = reading->b || (pressed & PRESS_B) != 0;
        reading->start = reading->start || (pressed & PRESS_START) != 0;
        reading->back = reading->back || (pressed & PRESS_BACK) != 0;
        reading->y = reading->y || (pressed & PRESS_Y) != 0;
        reading->left = reading->left || (pressed & PRESS_LEFT) != 0;
        reading->right = reading->right || (pressed & PRESS_RIGHT) != 0;
        reading->up = reading->up || (pressed & PRESS_UP) != 0;
        reading->down = reading->down || (pressed & PRESS_DOWN) != 0;
        reading->connected = !pads_.empty();
        // A running total, not the count since the last reading.
        reading->unplugs = unplugs_;
    }

private:
    // Pads pulled out are closed (and counted), new ones opened. Without a
    // pad open, SDL looks for new ones only every kLookForPadsMs: its update
    // costs the game's idle loop more than anything else it does.
    void Refresh() {
        const Uint32 now = SDL_GetTicks();
        // The first call looks at once. After that, with no pad open, a look at tick 1000 allows
        // the next at 1250; the macro stays right when the tick counter wraps.
        if (!pads_.empty() || !looked_ || SDL_TICKS_PASSED(now, lookedAt_ + kLookForPadsMs)) {
            SDL_GameControllerUpdate();
            looked_ = true;
            lookedAt_ = now;
        }
        for (auto it = pads_.begin(); it != pads_.end();) {
            if (SDL_GameControllerGetAttached(*it) == SDL_FALSE) {
                SDL_GameControllerClose(*it);
                it = pads_.erase(it);
                ++unplugs_;
            } else {
                ++it;
            }
        }
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            if (SDL_IsGameController(i) == SDL_FALSE) {
                continue;
            }
            // Device indices shift as devices come and go, so open pads are matched by instance
            // ID.
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
            const bool open = std::any_of(pads_.begin(), pads_.end(), [&](SDL_GameController* p) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id;
            });
            if (!open) {
                // A pad that fails to open is not listed, so the next reading tries it again.
                if (SDL_GameController* pad = SDL_GameControllerOpen(i); pad != nullptr) {
                    pads_.push_back(pad);
                }
            }
        }
        g_padsOpen = !pads_.empty();
    }

    static constexpr Uint32 kLookForPadsMs = 250;
    bool looked_ = false;
    Uint32 lookedAt_ = 0;

    std::vector<SDL_GameController*> pads_;
    uint32_t unplugs_ = 0;
};

// Built on first use and kept until the program ends, so the pointer given to InstallPadBackend
// stays valid.
SdlPadBackend& Backend() {
    static SdlPadBackend backend;
    return backend;
}

}  // namespace

bool InstallSdlPads() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 &&
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        SDL_Log("input: no game controllers: %s", SDL_GetError());
        return false;
    }
    // SDL would add the same watch again on a second install.
    static bool watching = false;
    if (!watching) {
        SDL_AddEventWatch(&WatchPads, nullptr);
        watching = true;
    }
    InstallPadBackend(&Backend());
    return true;
}

// Only the gathered bits go: a button still held down shows as pressed in the next reading.
void SdlPadsForgetPresses() {
    g_pressed = 0;
}

bool SdlPadsOpen() {
    return g_padsOpen;
}
