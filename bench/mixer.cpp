// The cost of mixing: ten playing buffers for one second of stereo output at
// 48000 Hz, in the audio callback's 512-frame pieces. Target: at most 2 ms of
// one core per second of sound; with the music streamed beside them (fed
// ahead as the feeder does, its writes counted too) at most 2.5 ms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "common/Mixer.h"
#include "support/pcm_format.h"

namespace {

constexpr uint32_t kOutputRate = 48000;

WaveFormat Format(uint16_t bits, uint16_t channels, uint32_t rate) {
    return PcmFormat(channels, rate, bits);
}

// A two-second tone in the given format.
Mixer::Id AddTone(Mixer& mixer, const WaveFormat& f, double hz, double amplitude) {
    const uint32_t frames = 2 * f.samplesPerSec;
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * f.blockAlign);
    for (uint32_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * std::numbers::pi * hz * i / f.samplesPerSec);
        for (int c = 0; c < f.channels; ++c) {
            uint8_t* p = bytes.data() + static_cast<size_t>(i) * f.blockAlign +
                         static_cast<size_t>(c) * (f.bitsPerSample / 8);
            if (f.bitsPerSample == 8) {
                *p = static_cast<uint8_t>(std::lround(128 + v * 127));
            } else {
                const int16_t s = static_cast<int16_t>(std::lround(v * 32767));
                std::memcpy(p, &s, sizeof s);
            }
        }
    }
    Mixer::Id id = mixer.AddBuffer(f, static_cast<uint32_t>(bytes.size()));
    mixer.Write(id, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return id;
}

// Milliseconds of one core per second of output (the best of several runs).
double MillisecondsPerSecond(double amplitude, bool music) {
    Mixer mixer(kOutputRate);
    const WaveFormat formats[] = {Format(16, 1, 22050), Format(16, 1, 44100), Format(8, 1, 22050),
                                  Format(16, 2, 44100), Format(8, 2, 11025)};
    for (int i = 0; i < 10; ++i) {
        Mixer::Id id = AddTone(mixer, formats[i % 5], 220.0 + 37 * i, amplitude);
        mixer.SetVolume(id, -100 * i);
        mixer.SetPan(id, -2100 + 420 * i);
        mixer.SetFrequency(id, 22050 + 500 * i);  // as the pops are pitched
        mixer.Play(id, true);
    }
    // The music: 22050 Hz mono, as the generated file is.
    std::vector<int16_t> tune(22050);
    for (size_t i = 0; i < tune.size(); ++i) {
        tune[i] = static_cast<int16_t>(
            std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * 330.0 * i / 22050.0)));
    }
    size_t tunePos = 0;
    auto feed = [&] {
        uint32_t space = mixer.StreamSpace();
        while (space > 0) {
            const uint32_t n = std::min<uint32_t>(
                space, static_cast<uint32_t>(std::min<size_t>(2048, tune.size() - tunePos)));
            mixer.WriteStream(tune.data() + tunePos, n);
            tunePos = (tunePos + n) % tune.size();
            space -= n;
        }
    };
    if (music) {
        mixer.OpenStream(Format(16, 1, 22050), 22050 / 2);
        mixer.SetStreamVolume(-400);
        mixer.SetStreamPaused(false);
        feed();
    }
    std::vector<float> out(2 * 512);
    double best = 1e9;
    for (int run = 0; run < 20; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t done = 0; done < kOutputRate; done += 512) {
            if (music && done % 4096 == 0) {
                feed();
            }
            mixer.Mix(out.data(), std::min<uint32_t>(512, kOutputRate - done));
        }
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    if (music && mixer.StreamUnderruns() != 0) {
        std::printf("mixer: the music ran dry in the benchmark\n");
        return 1e9;
    }
    return best;
}

}  // namespace

int main() {
    const double quiet = MillisecondsPerSecond(0.08, false);  // a sum that needs no limiting
    const double loud = MillisecondsPerSecond(0.9, false);    // a sum the limiter must turn down
    std::printf(
        "mixer: 10 buffers, 1 s of 48000 Hz stereo: %.3f ms (limiter idle), "
        "%.3f ms (limiter working); target <= 2 ms\n",
        quiet, loud);
    const double quietMusic = MillisecondsPerSecond(0.08, true);
    const double loudMusic = MillisecondsPerSecond(0.9, true);
    std::printf(
        "mixer: 10 buffers and the music stream, 1 s of 48000 Hz stereo: %.3f ms (limiter idle), "
        "%.3f ms (limiter working); target <= 2.5 ms\n",
        quietMusic, loudMusic);
    return quiet <= 2.0 && loud <= 2.0 && quietMusic <= 2.5 && loudMusic <= 2.5 ? 0 : 1;
}
