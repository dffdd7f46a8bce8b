#pragma once
// The sound device, the primary buffer and the ten sound effects. Each
// effect has one buffer, so starting it again restarts it; different effects
// overlap. Every play operation does nothing for an effect that was not
// loaded, so the game plays silently when the sound set-up fails.
#include <cstdint>

#include "platform/Sound.h"
#include "platform/WindowTypes.h"

extern SoundDevice* g_pDSound;         // the sound device
extern SoundBuffer* g_pPrimaryBuffer;  // output format and mixing; stopped at shutdown

// The effects, in loading order; null when not loaded.
extern SoundBuffer* g_sndPop;       // "pop.wav": a balloon pops
extern SoundBuffer* g_sndBoing;     // "boing.wav": trampoline, medium or strong launch
extern SoundBuffer* g_sndBoing2;    // "boing2.wav": weak launch
extern SoundBuffer* g_sndVault;     // "Vault.wav": a clown dies
extern SoundBuffer* g_sndClap;      // "clap.wav": blue or yellow row refilled
extern SoundBuffer* g_sndElvis;     // "elvis.wav": the game-over payout starts
extern SoundBuffer* g_sndSexyGroo;  // "sexygroo.wav": red row refilled
extern SoundBuffer* g_sndHallelu;   // "hallelu.wav": an extra life
extern SoundBuffer* g_sndOohLala;   // "ooh_lala.wav": medals awarded
extern SoundBuffer* g_sndRegister;  // "Register.wav": a medal's points paid

// Creates the device, sets the primary buffer's output format (PCM mono
// 22050 Hz 16 bit), starts it looping and loads the ten effects. A failing
// step is reported and every later step skipped.
void SetupSound(WindowHandle hWnd);
// From the start, once, at the buffer's own volume.
void PlaySound(SoundBuffer* buffer);
// Stops it first, then from the start.
void RestartSound(SoundBuffer* buffer);
// Stops it, 10 dB below full volume, from the start.
void PlayQuiet(SoundBuffer* buffer);
// Which failing calls of a pop are reported ("SetPan popping-noise",
// "SetFreq popping-noise", "SetPos popping-noise", "Playing popping-noise");
// the pop goes on either way. The balloon's row decides: the yellow row
// reports all four, the red row only the play, the blue row none.
enum PopReport : uint32_t {
    POP_REPORT_NONE = 0,
    POP_REPORT_PAN = 1,
    POP_REPORT_FREQ = 2,
    POP_REPORT_POS = 4,
    POP_REPORT_PLAY = 8,
    POP_REPORT_ALL = 15,
};
// The pop on g_sndPop: stopped, panned by the balloon's x (7 x x truncated),
// at a random pitch of 22050-27049 samples per second, from the start.
void PlayPop(float balloonX, uint32_t reports = POP_REPORT_ALL);
