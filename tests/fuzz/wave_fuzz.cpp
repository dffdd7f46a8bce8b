// Fuzz target: a WAV file's bytes through the game's reader (on the sound
// double), then the samples and format it gives through the mixer the SDL
// sound plays them with.
#include <cstdint>
#include <vector>

#include "audio/SoundEffects.h"
#include "audio/WaveFile.h"
#include "common/Mixer.h"
#include "double/SoundDouble.h"
#include "double/WindowDouble.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WindowDouble& win = InstallWindowDouble();
    static SoundDouble& sound = InstallSoundDouble();
    static bool ready = [] {
        fuzz::EnterScratchDirectory();
        return Succeeded(CreateSoundDevice(nullptr, &g_pDSound));
    }();
    if (!ready) {
        __builtin_trap();
    }
    fuzz::WriteInput("input.wav", data, size);
    // The doubles keep what they saw; each input starts from nothing.
    win.messageBoxes.clear();
    win.calls.clear();
    win.traces.clear();
    sound.Reset();
    if (SoundBuffer* buffer = LoadWaveFile("input.wav")) {
        buffer->Release();
    }

    // What a real buffer of this file would play.
    uint8_t header[kWaveHeaderBytes] = {};
    for (size_t i = 0; i < kWaveHeaderBytes && i < size; ++i) {
        header[i] = data[i];
    }
    const WaveFormat format = WaveFormatFromHeader(ParseWaveHeader(header));
    const size_t samples = size > kWaveHeaderBytes ? size - kWaveHeaderBytes : 0;
    if (samples > 0 && Mixer::Playable(format)) {
        Mixer mixer(48000);
        const Mixer::Id id = mixer.AddBuffer(format, static_cast<uint32_t>(samples));
        if (id != 0) {
            mixer.Write(id, 0, data + kWaveHeaderBytes, static_cast<uint32_t>(samples));
            mixer.SetFrequency(id, format.samplesPerSec / 2 + 100);
            mixer.Play(id, true);
            std::vector<float> out(2 * 512);
            mixer.Mix(out.data(), 512);
            mixer.SetPosition(id, static_cast<uint32_t>(samples / 2));
            mixer.Mix(out.data(), 512);
            mixer.RemoveBuffer(id);
        }
    }
    return 0;
}
