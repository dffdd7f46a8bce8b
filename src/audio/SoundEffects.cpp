/*
 * Builds the sound output step by step, device, primary buffer, then one buffer per effect file,
 * and starts those effects for the game. One table ties each global buffer pointer to its file,
 * and the set-up walks it both to release old buffers and to load new ones. The play calls skip a
 * null buffer, so callers need not know whether the set-up succeeded. They differ in what they do
 * before Play: some stop the buffer, and some change its volume, pan or pitch, which then stays on
 * that shared buffer.
 */
#include "audio/SoundEffects.h"

#include <cmath>
#include <cstdlib>

#include "audio/WaveFile.h"
#include "report/ErrorReport.h"

namespace {
constexpr const char* kSourceName = kMainModule;

constexpr int32_t kQuietVolume = -1000;  // 10 dB below full volume
constexpr int32_t kPopPanPerUnit = 7;
constexpr uint32_t kPopBaseFrequency = 22050;
constexpr int kPopFrequencySpread = 5000;

// The primary buffer's output format: PCM mono, 22050 Hz, 16 bits.
constexpr WaveFormat kOutputFormat{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};

struct Effect {
    // The address of the global, not its value, so the table can fill and clear the pointer
    // itself.
    SoundBuffer** buffer;
    const char* fileName;
};
// In loading order.
const Effect kEffects[] = {
    {&g_sndPop, "pop.wav"},           {&g_sndBoing, "boing.wav"},
    {&g_sndBoing2, "boing2.wav"},     {&g_sndVault, "Vault.wav"},
    {&g_sndClap, "clap.wav"},         {&g_sndElvis, "elvis.wav"},
    {&g_sndSexyGroo, "sexygroo.wav"}, {&g_sndHallelu, "hallelu.wav"},
    {&g_sndOohLala, "ooh_lala.wav"},  {&g_sndRegister, "Register.wav"},
};
}  // namespace

SoundDevice* g_pDSound = nullptr;
SoundBuffer* g_pPrimaryBuffer = nullptr;
SoundBuffer* g_sndPop = nullptr;
SoundBuffer* g_sndBoing = nullptr;
SoundBuffer* g_sndBoing2 = nullptr;
SoundBuffer* g_sndVault = nullptr;
SoundBuffer* g_sndClap = nullptr;
SoundBuffer* g_sndElvis = nullptr;
SoundBuffer* g_sndSexyGroo = nullptr;
SoundBuffer* g_sndHallelu = nullptr;
SoundBuffer* g_sndOohLala = nullptr;
SoundBuffer* g_sndRegister = nullptr;

void SetupSound(WindowHandle hWnd) {
    // A second set-up in one process replaces the first one's device and buffers.
    for (const Effect& effect : kEffects) {
        if (*effect.buffer != nullptr) {
            (*effect.buffer)->Release();
            *effect.buffer = nullptr;
        }
    }
    if (g_pPrimaryBuffer != nullptr) {
        g_pPrimaryBuffer->Release();
        g_pPrimaryBuffer = nullptr;
    }
    // The device goes last, after the buffers that were created from it.
    if (g_pDSound != nullptr) {
        g_pDSound->Release();
        g_pDSound = nullptr;
    }
    // Each step needs the one before it; a failure leaves the game silent.
    SoundDevice* device = nullptr;
    Status hr = CreateSoundDevice(nullptr, &device);
    if (Failed(hr) || device == nullptr) {
        // A success status with a null device would read as no error, so a driver error is
        // reported in its place.
        REPORT_ERROR(Failed(hr) ? hr : ERR_SND_NODRIVER, "DirectSoundCreate8");
        return;
    }
    // Published before the later steps, so if one of them fails the device stays usable and
    // StartMusic can still open its stream on it.
    g_pDSound = device;
    // DirectSound allows a change of the primary buffer's format only from the priority level up,
    // so this must come before SetFormat.
    hr = g_pDSound->SetCooperativeLevel(hWnd, SNDCOOP_PRIORITY);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "g_pDSound->SetCooperativeLevel");
        return;
    }
    SoundBufferDesc primary;
    primary.size = 36;
    // Volume control is asked for here because ApplySoundControls sets the master volume on this
    // buffer. DirectSound wants a primary buffer described with zero bytes and no format; the
    // format follows by SetFormat.
    primary.flags = SNDBUF_PRIMARYBUFFER | SNDBUF_CTRLVOLUME;
    primary.bufferBytes = 0;
    primary.format = nullptr;
    SoundBuffer* buffer = nullptr;
    hr = g_pDSound->CreateSoundBuffer(&primary, &buffer);
    if (Failed(hr) || buffer == nullptr) {
        REPORT_ERROR(Failed(hr) ? hr : ERR_SND_INVALIDCALL, "CreateSoundBuffer(PRIMARY)");
        return;
    }
    g_pPrimaryBuffer = buffer;
    hr = g_pPrimaryBuffer->SetFormat(&kOutputFormat);
    // From here on a failure keeps g_pPrimaryBuffer set but leaves the effects null.
    if (Failed(hr)) {
        REPORT_ERROR(hr, "SetFormat(PRIMARY)");
        return;
    }
    // The primary buffer plays all the time, so the mixer runs.
    hr = g_pPrimaryBuffer->Play(0, 0, SNDPLAY_LOOPING);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "Play(PRIMARY)");
        return;
    }
    // Needs g_pDSound, which LoadWaveFile uses to create each buffer. A file that fails gives null
    // and silences just its own effect.
    for (const Effect& effect : kEffects) {
        *effect.buffer = LoadWaveFile(effect.fileName);
    }
}

// There is no Stop here: a buffer that is still playing jumps back to its start and goes on. A
// volume left by PlayQuiet on the same buffer still holds.
void PlaySound(SoundBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    buffer->SetCurrentPosition(0);
    buffer->Play(0, 0, 0);
}

void RestartSound(SoundBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    buffer->Stop();
    // Stop leaves the position where it was, so without this Play would go on from the middle.
    buffer->SetCurrentPosition(0);
    buffer->Play(0, 0, 0);
}

void PlayQuiet(SoundBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    buffer->Stop();
    // Nothing here puts the volume back, so later plays of this buffer are quiet too until someone
    // sets it again.
    buffer->SetVolume(kQuietVolume);
    buffer->SetCurrentPosition(0);
    buffer->Play(0, 0, 0);
}

void PlayPop(float balloonX, uint32_t reports) {
    SoundBuffer* buffer = g_sndPop;
    if (buffer == nullptr) {
        return;
    }
    buffer->Stop();
    // Truncated toward zero: a balloon at x = -300 is panned to -2100. A
    // position far off the screen is held to the platform's pan range.
    const double pan = std::trunc(static_cast<double>(balloonX)) * kPopPanPerUnit;
    // NaN is tested first because its comparisons are all false and it would reach the cast, which
    // is undefined for it. Comparing as double before the cast also keeps huge positions from
    // overflowing int32_t.
    const int32_t clamped = std::isnan(pan)   ? PAN_CENTER
                            : pan < PAN_LEFT  ? PAN_LEFT
                            : pan > PAN_RIGHT ? PAN_RIGHT
                                              : static_cast<int32_t>(pan);
    Status hr = buffer->SetPan(clamped);
    // A failed call does not end the pop: the remaining steps still run, and the flag decides only
    // whether the failure is reported.
    if (Failed(hr) && (reports & POP_REPORT_PAN) != 0)
        REPORT_ERROR(hr, "SetPan popping-noise");
    const uint32_t frequency =
        kPopBaseFrequency + static_cast<uint32_t>(std::rand() % kPopFrequencySpread);
    hr = buffer->SetFrequency(frequency);
    if (Failed(hr) && (reports & POP_REPORT_FREQ) != 0)
        REPORT_ERROR(hr, "SetFreq popping-noise");
    hr = buffer->SetCurrentPosition(0);
    if (Failed(hr) && (reports & POP_REPORT_POS) != 0)
        REPORT_ERROR(hr, "SetPos popping-noise");
    hr = buffer->Play(0, 0, 0);
    if (Failed(hr) && (reports & POP_REPORT_PLAY) != 0)
        REPORT_ERROR(hr, "Playing popping-noise");
}
