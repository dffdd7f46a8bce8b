// The mixer's output, measured in memory: volume, pan, frequency, sample
// formats, restarts and the limiter.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/Mixer.h"
#include "support/pcm_format.h"

namespace {

constexpr uint32_t kRate = 48000;

WaveFormat Format(uint16_t bits, uint16_t channels, uint32_t rate) {
    return PcmFormat(channels, rate, bits);
}

// A buffer of `frames` frames whose value at frame i, channel c is value(i, c) in -1..1.
Mixer::Id AddSamples(Mixer& mixer, const WaveFormat& f, uint32_t frames,
                     const std::function<double(uint32_t, int)>& value) {
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * f.blockAlign);
    for (uint32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < f.channels; ++c) {
            double v = value(i, c);
            uint8_t* p = bytes.data() + static_cast<size_t>(i) * f.blockAlign +
                         static_cast<size_t>(c) * (f.bitsPerSample / 8);
            if (f.bitsPerSample == 8) {
                *p = static_cast<uint8_t>(std::lround(128.0 + v * 127.0));
            } else {
                int16_t s = static_cast<int16_t>(std::lround(v * 32767.0));
                std::memcpy(p, &s, sizeof s);
            }
        }
    }
    Mixer::Id id = mixer.AddBuffer(f, static_cast<uint32_t>(bytes.size()));
    mixer.Write(id, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return id;
}

Mixer::Id AddSine(Mixer& mixer, uint32_t rate, double hz, double amplitude, uint32_t frames) {
    return AddSamples(mixer, Format(16, 1, rate), frames, [=](uint32_t i, int) {
        return amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate);
    });
}

std::vector<float> MixFrames(Mixer& mixer, size_t frames) {
    std::vector<float> out(2 * frames);
    mixer.Mix(out.data(), frames);
    return out;
}

double Rms(const std::vector<float>& out, int channel, size_t from, size_t to) {
    double sum = 0;
    for (size_t k = from; k < to; ++k) {
        sum += out[2 * k + channel] * out[2 * k + channel];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

double Db(double ratio) {
    return 20.0 * std::log10(ratio);
}

TEST(MixerTest, VolumeIsHundredthsOfADecibel) {
    struct Case {
        int32_t volume;
        int32_t master;
        double expectedDb;  // below the full-volume level; -inf = silent
    };
    const Case cases[] = {{0, 0, 0.0},           {-600, 0, -6.0}, {-1000, 0, -10.0},
                          {-2100, 0, -21.0},     {0, -600, -6.0}, {-1000, -1000, -20.0},
                          {-10000, 0, -INFINITY}};
    for (const Case& c : cases) {
        Mixer mixer(kRate);
        Mixer::Id id = AddSine(mixer, kRate, 441.0, 0.5, kRate);
        mixer.SetVolume(id, c.volume);
        mixer.SetMasterVolume(c.master);
        mixer.Play(id, false);
        std::vector<float> out = MixFrames(mixer, 9600);
        const double full = 0.5 / std::sqrt(2.0);
        double rms = Rms(out, 0, 4800, 9600);
        if (std::isinf(c.expectedDb)) {
            EXPECT_EQ(rms, 0.0) << c.volume;
        } else {
            EXPECT_NEAR(Db(rms / full), c.expectedDb, 0.05) << c.volume << " / " << c.master;
            EXPECT_NEAR(Rms(out, 1, 4800, 9600), rms, 1e-6);
        }
    }
}

TEST(MixerTest, PanLowersTheOtherChannelByHundredthsOfADecibel) {
    struct Case {
        int32_t pan;
        double leftDb, rightDb;  // relative to the centred level
    };
    const Case cases[] = {{0, 0, 0},       {-2100, 0, -21.0},     {2100, -21.0, 0},
                          {-700, 0, -7.0}, {10000, -INFINITY, 0}, {-10000, 0, -INFINITY}};
    for (const Case& c : cases) {
        Mixer mixer(kRate);
        Mixer::Id id = AddSine(mixer, kRate, 441.0, 0.5, kRate);
        mixer.SetPan(id, c.pan);
        mixer.Play(id, false);
        std::vector<float> out = MixFrames(mixer, 9600);
        const double centred = 0.5 / std::sqrt(2.0);
        const double left = Rms(out, 0, 4800, 9600), right = Rms(out, 1, 4800, 9600);
        for (auto [level, expected] : {std::pair{left, c.leftDb}, std::pair{right, c.rightDb}}) {
            if (std::isinf(expected)) {
                EXPECT_EQ(level, 0.0) << c.pan;
            } else {
                EXPECT_NEAR(Db(level / centred), expected, 0.05) << c.pan;
            }
        }
    }
}

// Frames mixed until the buffer stops, and the zero crossings of its sound.
struct PlayedOnce {
    size_t frames = 0;
    int crossings = 0;
};
PlayedOnce PlayToEnd(Mixer& mixer, Mixer::Id id) {
    PlayedOnce r;
    mixer.Play(id, false);
    float prev = 0;
    auto count = [&](const std::vector<float>& out) {
        for (size_t k = 0; k < out.size() / 2; ++k) {
            float v = out[2 * k];
            if ((prev < 0 && v >= 0) || (prev >= 0 && v < 0)) {
                ++r.crossings;
            }
            prev = v;
        }
    };
    while (mixer.Playing(id) && r.frames < 10 * kRate) {
        count(MixFrames(mixer, 10));
        r.frames += 10;
    }
    count(MixFrames(mixer, mixer.LatencyFrames()));  // what is still on its way out
    return r;
}

TEST(MixerTest, FrequencySetsThePlayingRate) {
    struct Case {
        uint32_t ownRate;
        uint32_t frequency;  // 0 = the buffer's own
        size_t expectedFrames;
    };
    // One second of a 441 Hz tone at its own rate.
    const Case cases[] = {{22050, 0, 48000},    {22050, 44100, 24000}, {22050, 11025, 96000},
                          {44100, 0, 48000},    {44100, 88200, 24000}, {48000, 0, 48000},
                          {22050, 27049, 39128}};
    for (const Case& c : cases) {
        Mixer mixer(kRate);
        Mixer::Id id = AddSine(mixer, c.ownRate, 441.0, 0.5, c.ownRate);
        mixer.SetFrequency(id, c.frequency);
        PlayedOnce r = PlayToEnd(mixer, id);
        // The buffer stops within the 10-frame step in which it ran out.
        EXPECT_NEAR(r.frames, c.expectedFrames, 10) << c.ownRate << " at " << c.frequency;
        // The same 441 cycles play, however fast: 882 zero crossings.
        EXPECT_NEAR(r.crossings, 882, 2) << c.ownRate << " at " << c.frequency;
        EXPECT_EQ(mixer.Position(id), 0u);
    }
}

TEST(MixerTest, EightAndSixteenBitMonoAndStereo) {
    struct Case {
        uint16_t bits, channels;
        double left, right;  // what each channel holds (mono: left only)
        double outLeft, outRight;
    };
    const Case cases[] = {
        {16, 1, 0.5, 0, 0.5, 0.5},     {16, 2, 0.5, -0.25, 0.5, -0.25},
        {8, 1, -0.5, 0, -0.5, -0.5},   {8, 2, 0.75, -0.5, 0.75, -0.5},
        {16, 2, -1.0, 1.0, -1.0, 1.0}, {8, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Mixer mixer(kRate);
        Mixer::Id id = AddSamples(mixer, Format(c.bits, c.channels, 22050), 22050,
                                  [&](uint32_t, int ch) { return ch == 0 ? c.left : c.right; });
        mixer.Play(id, false);
        std::vector<float> out = MixFrames(mixer, 2000);
        const double tolerance = c.bits == 8 ? 1.0 / 127 : 1.0 / 32767;
        EXPECT_NEAR(out[2 * 1000], c.outLeft, tolerance) << c.bits << "-bit " << c.channels;
        EXPECT_NEAR(out[2 * 1000 + 1], c.outRight, tolerance) << c.bits << "-bit " << c.channels;
    }
}

TEST(MixerTest, PlayingBuffersAreSummed) {
    Mixer mixer(kRate);
    const WaveFormat f = Format(16, 1, kRate);
    Mixer::Id a = AddSamples(mixer, f, 4800, [](uint32_t, int) { return 0.25; });
    Mixer::Id b = AddSamples(mixer, f, 4800, [](uint32_t, int) { return -0.125; });
    Mixer::Id silent = AddSamples(mixer, f, 4800, [](uint32_t, int) { return 0.5; });
    mixer.Play(a, false);
    mixer.Play(b, false);
    mixer.SetPan(b, 10000);  // b on the right only
    std::vector<float> out = MixFrames(mixer, 1000);
    EXPECT_NEAR(out[2 * 500], 0.25, 1e-4);
    EXPECT_NEAR(out[2 * 500 + 1], 0.125, 1e-4);
    EXPECT_FALSE(mixer.Playing(silent));
}

TEST(MixerTest, LoopingWrapsAndPlaysOn) {
    Mixer mixer(kRate);
    Mixer::Id id = AddSine(mixer, kRate, 480.0, 0.5, 100);  // exactly one cycle
    mixer.Play(id, true);
    std::vector<float> out = MixFrames(mixer, kRate);
    EXPECT_TRUE(mixer.Playing(id));
    const size_t lag = mixer.LatencyFrames();
    for (size_t k : {lag + 100, lag + 12345, lag + 47800}) {
        EXPECT_NEAR(out[2 * k], out[2 * (lag + (k - lag) % 100)], 1e-4) << k;
    }
    EXPECT_NEAR(Rms(out, 0, lag, lag + 47800), 0.5 / std::sqrt(2.0), 1e-3);
}

// The biggest jump between two neighbouring output samples.
double BiggestStep(const std::vector<float>& out, int channel) {
    double most = 0;
    for (size_t k = 1; k < out.size() / 2; ++k) {
        most = std::max(most, static_cast<double>(
                                  std::fabs(out[2 * k + channel] - out[2 * (k - 1) + channel])));
    }
    return most;
}

TEST(MixerTest, ARestartReplacesTheSoundWithoutAClick) {
    // A 441 Hz tone moves by at most 0.5 * 2 pi * 441 / 48000 = 0.029 per sample.
    const double ownStep = 0.5 * 2 * std::numbers::pi * 441.0 / kRate;
    for (bool stopFirst : {false, true}) {  // PlaySound, or RestartSound
        Mixer mixer(kRate);
        Mixer::Id id = AddSine(mixer, kRate, 441.0, 0.5, kRate);
        mixer.Play(id, false);
        std::vector<float> before = MixFrames(mixer, 1234);  // the tone stands near its peak
        if (stopFirst) {
            mixer.Stop(id);
        }
        mixer.SetPosition(id, 0);
        mixer.Play(id, false);
        std::vector<float> after = MixFrames(mixer, 4800);

        Mixer fresh(kRate);
        Mixer::Id once = AddSine(fresh, kRate, 441.0, 0.5, kRate);
        fresh.Play(once, false);
        std::vector<float> alone = MixFrames(fresh, 4800);

        // Once the old sound has faded, only the new one sounds: it replaced, not joined.
        for (size_t k = mixer.LatencyFrames() + mixer.FadeFrames(); k < 4800; ++k) {
            ASSERT_NEAR(after[2 * k], alone[2 * k], 1e-6) << k;
        }
        std::vector<float> joined(before);
        joined.insert(joined.end(), after.begin(), after.end());
        EXPECT_LT(BiggestStep(joined, 0), ownStep * 1.5) << (stopFirst ? "restart" : "play");
    }
}

TEST(MixerTest, StopFadesOutAndKeepsThePosition) {
    Mixer mixer(kRate);
    Mixer::Id id = AddSine(mixer, kRate, 441.0, 0.5, kRate);
    mixer.Play(id, false);
    std::vector<float> before = MixFrames(mixer, 1234);
    mixer.Stop(id);
    EXPECT_FALSE(mixer.Playing(id));
    EXPECT_EQ(mixer.Position(id), 1234u * 2);
    std::vector<float> after = MixFrames(mixer, 2000);
    for (size_t k = mixer.LatencyFrames() + mixer.FadeFrames(); k < 2000; ++k) {
        ASSERT_EQ(after[2 * k], 0.0f) << k;
    }
    before.insert(before.end(), after.begin(), after.end());
    EXPECT_LT(BiggestStep(before, 0), 0.5 * 2 * std::numbers::pi * 441.0 / kRate * 1.5);
}

TEST(MixerTest, LoudSumsAreLimitedNotClipped) {
    // Ten loud tones at once for a quarter of a second, over a quiet one; the
    // same mix 20 dB down needs no limiting and shows the shape it should have.
    auto mixOf = [](int32_t master) {
        Mixer mixer(kRate);
        for (int i = 0; i < 10; ++i) {
            Mixer::Id loud = AddSine(mixer, 22050, 300.0 + 7 * i, 0.9, 22050 / 4);
            mixer.Play(loud, false);
        }
        Mixer::Id quiet = AddSine(mixer, kRate, 441.0, 0.1, 2 * kRate);
        mixer.Play(quiet, false);
        mixer.SetMasterVolume(master);
        return MixFrames(mixer, 2 * kRate);
    };
    std::vector<float> out = mixOf(0);
    std::vector<float> shape = mixOf(-2000);

    // Turned down, not flattened: the output is the mix times a gain that
    // glides (clipping would make the gain jump by a quarter from one sample to
    // the next wherever a peak is cut).
    float peak = 0;
    double biggestGainStep = 0;
    double lastGain = -1.0;  // none yet
    for (size_t k = 0; k < 12000; ++k) {
        peak = std::max(peak, std::fabs(out[2 * k]));
        const double wanted = 10.0 * shape[2 * k];
        if (std::fabs(wanted) > 0.2) {
            const double gain = out[2 * k] / wanted;
            if (lastGain >= 0) {
                biggestGainStep = std::max(biggestGainStep, std::fabs(gain - lastGain));
            }
            lastGain = gain;
        }
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.9f);  // still loud
    EXPECT_LT(biggestGainStep, 0.03);
    // Half a second after the loud tones end, the quiet one is back at its own level.
    EXPECT_NEAR(Db(Rms(out, 0, kRate, 2 * kRate) / (0.1 / std::sqrt(2.0))), 0.0, 0.3);
}

TEST(MixerTest, GivesBackTheBytesWritten) {
    struct Case {
        uint16_t bits, channels;
        uint32_t size;  // not always whole frames
    };
    for (const Case& c : {Case{16, 1, 101}, Case{16, 2, 103}, Case{8, 1, 77}, Case{8, 2, 9}}) {
        Mixer mixer(kRate);
        const WaveFormat f = Format(c.bits, c.channels, 22050);
        Mixer::Id id = mixer.AddBuffer(f, c.size);
        std::vector<uint8_t> want(c.size);
        for (uint32_t i = 0; i < c.size; ++i) {
            want[i] = static_cast<uint8_t>(i * 151 + 7);
        }
        // In three pieces that start and end inside samples.
        mixer.Write(id, 0, want.data(), 3);
        mixer.Write(id, 3, want.data() + 3, 2);
        mixer.Write(id, 5, want.data() + 5, c.size - 5 + 40);  // the overhang is dropped
        std::vector<uint8_t> got(c.size + 8, 0xEE);
        mixer.Read(id, 0, got.data(), c.size + 8);
        EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + c.size), want) << c.bits;
        EXPECT_EQ(got[c.size], 0xEE);  // nothing read past the end
        uint8_t middle[3];
        mixer.Read(id, 1, middle, 3);
        EXPECT_EQ(std::vector<uint8_t>(middle, middle + 3),
                  std::vector<uint8_t>(want.begin() + 1, want.begin() + 4));
    }
}

// Every format, at a rate of its own, is the linear interpolation of its own
// samples, frame by frame and channel by channel, at its volume and pan.
TEST(MixerTest, EachFormatPlaysTheInterpolationOfItsOwnSamples) {
    std::mt19937 random(11);
    for (const uint16_t bits : {uint16_t{16}, uint16_t{8}}) {
        for (const uint16_t channels : {uint16_t{1}, uint16_t{2}}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, channels " + std::to_string(channels));
            Mixer mixer(kRate);
            const WaveFormat f = Format(bits, channels, 22050);
            std::uniform_real_distribution<double> level(-0.3, 0.3);
            std::vector<double> value(4000 * channels);
            for (double& v : value) {
                v = level(random);
            }
            Mixer::Id id = AddSamples(mixer, f, 4000, [&](uint32_t i, int c) {
                return value[i * channels + static_cast<uint32_t>(c)];
            });
            const uint32_t rate = 27049;  // a pop's pitch: the step has a fraction
            mixer.SetFrequency(id, rate);
            mixer.SetVolume(id, -600);
            mixer.SetPan(id, 300);
            mixer.Play(id, false);
            const uint32_t lag = mixer.LatencyFrames();
            const std::vector<float> out = MixFrames(mixer, 3000 + lag);
            // What the samples are once stored: 8 bits keep 1/128 steps, 16 bits 1/32768.
            std::vector<uint8_t> bytes(4000 * f.blockAlign);
            mixer.Read(id, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
            auto stored = [&](uint32_t frame, int c) {
                const uint8_t* p = bytes.data() + frame * f.blockAlign + c * (bits / 8);
                if (bits == 8) {
                    return (p[0] - 128) / 128.0;
                }
                int16_t v;
                std::memcpy(&v, p, sizeof v);
                return v / 32768.0;
            };
            const uint64_t step = (uint64_t{rate} << 32) / kRate;
            const double gain[2] = {Mixer::GainOf(-600) * Mixer::GainOf(-300), Mixer::GainOf(-600)};
            double worst = 0;
            for (uint32_t k = 0; k < 3000; ++k) {
                const uint64_t pos = k * step;
                const uint32_t i = static_cast<uint32_t>(pos >> 32);
                const double frac = static_cast<double>(pos & 0xFFFFFFFFu) / 4294967296.0;
                for (int c = 0; c < 2; ++c) {
                    const int from = channels == 2 ? c : 0;
                    const double want =
                        (stored(i, from) + (stored(i + 1, from) - stored(i, from)) * frac) *
                        gain[c];
                    worst = std::max(worst, std::fabs(out[2 * (k + lag) + c] - want));
                }
            }
            EXPECT_LT(worst, 1e-6);
        }
    }
}

// Fills `bytes` bytes of samples in place with one value in -1..1.
void FillSamples(uint8_t* at, uint32_t bytes, uint16_t bits, double value) {
    if (bits == 8) {
        std::memset(at, static_cast<int>(std::lround(128.0 + value * 127.0)), bytes);
        return;
    }
    const int16_t v = static_cast<int16_t>(std::lround(value * 32767.0));
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
        std::memcpy(at + i, &v, sizeof v);
    }
}

// Lock hands out the buffer's own bytes; until Unlock the frames they hold
// play as silence (never what is half-written there) while the rest of the
// buffer plays on, and after Unlock the new samples play.
TEST(MixerTest, ALockedRangePlaysSilenceUntilItIsUnlocked) {
    for (const uint16_t bits : {uint16_t{16}, uint16_t{8}}) {
        SCOPED_TRACE(bits);
        Mixer mixer(kRate);
        const WaveFormat f = Format(bits, 2, kRate);  // one buffer frame per output frame
        const uint32_t frames = 4800, align = f.blockAlign;
        Mixer::Id id = AddSamples(mixer, f, frames, [](uint32_t, int) { return 0.25; });
        mixer.Play(id, true);
        // Frames 4000..4799, then 0..799: a range that wraps.
        const Mixer::LockedBytes locked = mixer.Lock(id, 4000 * align, 800 * align, 800 * align);
        ASSERT_NE(locked.first, nullptr);
        ASSERT_NE(locked.second, nullptr);
        EXPECT_EQ(locked.first - locked.second, 4000 * align) << "one block: the buffer itself";
        EXPECT_EQ(mixer.Lock(id, 0, 4, 0).first, nullptr) << "already locked";
        FillSamples(locked.first, 800 * align, bits, -0.75);  // half-written
        FillSamples(locked.second, 800 * align, bits, -0.75);

        // Output frame k is buffer frame (k - lag) % frames (the limiter's look-ahead).
        const uint32_t lag = mixer.LatencyFrames();
        auto expectFrames = [&](const std::vector<float>& out, uint32_t from, uint32_t to,
                                uint32_t first, float inside, const char* when) {
            int wrong = 0;
            for (uint32_t k = from; k < to; ++k) {
                const uint32_t j = (first + k - lag) % frames;
                const float want = j < 800 || j >= 4000 ? inside : 0.25f;
                wrong += (out[2 * k] != want) + (out[2 * k + 1] != want);
            }
            EXPECT_EQ(wrong, 0) << when;
        };
        const std::vector<float> whileLocked = MixFrames(mixer, frames);
        expectFrames(whileLocked, lag, frames, 0, 0.0f, "while locked");

        FillSamples(locked.first, 800 * align, bits, 0.5);
        FillSamples(locked.second, 800 * align, bits, 0.5);
        mixer.Unlock(id);
        const std::vector<float> after = MixFrames(mixer, frames + lag);
        expectFrames(after, 0, lag, frames, 0.0f, "mixed before Unlock, still on its way out");
        expectFrames(after, lag, frames + lag, frames, 0.5f, "after Unlock");
        mixer.Unlock(id);  // a second Unlock changes nothing
        EXPECT_NE(mixer.Lock(id, 0, 4, 0).first, nullptr);
        mixer.Unlock(id);
        EXPECT_EQ(mixer.Lock(id, 0, frames * align + 1, 0).first, nullptr) << "past the end";
        EXPECT_EQ(mixer.Lock(id, 8, 16, 9).first, nullptr) << "a wrap over its own start";
        EXPECT_EQ(mixer.Lock(id + 1, 0, 4, 0).first, nullptr) << "no such buffer";
    }
}

// The audio thread mixes while the game locks, scribbles, writes and unlocks
// ranges all over a playing buffer: no frame of the output ever carries a
// sample from inside a lock.
TEST(MixerTest, TheAudioThreadNeverHearsALockedRange) {
    Mixer mixer(kRate);
    const WaveFormat f = Format(16, 1, kRate);
    const uint32_t frames = 2048;
    Mixer::Id id = AddSamples(mixer, f, frames, [](uint32_t, int) { return 1.0 / 64; });
    mixer.Play(id, true);
    std::atomic<bool> done{false};
    std::atomic<long> mixes{0}, heard{0}, wrong{0};
    std::thread audio([&] {
        std::vector<float> out(2 * 512);
        while (!done.load()) {
            mixer.Mix(out.data(), 512);
            for (float v : out) {
                // What is written outside a lock is 1/64 .. 16/64; the scribble is below 0.
                heard += v > 0.0f;
                wrong += v < 0.0f || v > 0.26f;
            }
            ++mixes;
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    uint32_t round = 0;
    while (std::chrono::steady_clock::now() < until || mixes.load() < 50) {
        const uint32_t offset = (round * 389) % frames * 2;
        const uint32_t bytes = (round * 97 % frames + 1) * 2;
        const uint32_t first = std::min(bytes, frames * 2 - offset);
        const Mixer::LockedBytes locked = mixer.Lock(id, offset, first, bytes - first);
        ASSERT_NE(locked.first, nullptr);
        FillSamples(locked.first, first, 16, -0.75);
        FillSamples(locked.second, bytes - first, 16, -0.75);
        std::this_thread::yield();
        FillSamples(locked.first, first, 16, (round % 16 + 1) / 64.0);
        FillSamples(locked.second, bytes - first, 16, (round % 16 + 1) / 64.0);
        mixer.Unlock(id);
        ++round;
    }
    done = true;
    audio.join();
    EXPECT_EQ(wrong.load(), 0) << "frames mixed from inside a lock";
    EXPECT_GT(heard.load(), 0);
    EXPECT_GT(round, 100u);
}

TEST(MixerTest, RefusesWhatItCannotPlay) {
    Mixer mixer(kRate);
    WaveFormat f = Format(16, 1, 22050);
    EXPECT_NE(mixer.AddBuffer(f, 100), 0u);
    for (auto change : std::vector<std::function<void(WaveFormat&)>>{
             [](WaveFormat& w) { w.formatTag = 2; }, [](WaveFormat& w) { w.channels = 3; },
             [](WaveFormat& w) { w.bitsPerSample = 24; }, [](WaveFormat& w) { w.blockAlign = 1; },
             [](WaveFormat& w) { w.samplesPerSec = 50; }}) {
        WaveFormat bad = f;
        change(bad);
        EXPECT_EQ(mixer.AddBuffer(bad, 100), 0u);
    }
}

}  // namespace

// The audio thread sleeps only while nothing can sound: a wait of a whole
// minute that returns at once (false) means the mixer had something to play.
TEST(MixerTest, WaitsOnlyWhileNothingCanSound) {
    constexpr auto kMinute = std::chrono::milliseconds(60000);
    const WaveFormat f = Format(16, 1, kRate);
    struct Case {
        const char* name;
        std::function<void(Mixer&, Mixer::Id)> state;
        bool waits;
    };
    const Case cases[] = {
        {"nothing played", [](Mixer&, Mixer::Id) {}, true},
        {"a buffer playing", [](Mixer& m, Mixer::Id id) { m.Play(id, true); }, false},
        {"a buffer fading out",
         [](Mixer& m, Mixer::Id id) {
             m.Play(id, true);
             MixFrames(m, 512);
             m.Stop(id);
         },
         false},
        {"a stopped buffer faded out",
         [](Mixer& m, Mixer::Id id) {
             m.Play(id, true);
             MixFrames(m, 512);
             m.Stop(id);
             MixFrames(m, 4096);
         },
         true},
        {"the stream playing",
         [&](Mixer& m, Mixer::Id) {
             m.OpenStream(f, 4800);
             m.SetStreamPaused(false);
         },
         false},
        {"the stream paused and faded",
         [&](Mixer& m, Mixer::Id) {
             m.OpenStream(f, 4800);
             std::vector<int16_t> samples(4800, 8000);
             m.WriteStream(samples.data(), 4800);
             m.SetStreamPaused(false);
             MixFrames(m, 512);
             m.SetStreamPaused(true);
             MixFrames(m, 9600);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(kRate);
        const Mixer::Id id = AddSine(mixer, kRate, 440, 0.5, kRate);
        MixFrames(mixer, 1024);  // two blocks of silence: nothing held back
        c.state(mixer, id);
        if (c.waits) {
            // A sound started from another thread ends the wait at once.
            std::thread starter([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                mixer.Play(id, false);
            });
            EXPECT_TRUE(mixer.WaitWhileSilent(kMinute));
            starter.join();
            EXPECT_FALSE(mixer.WaitWhileSilent(kMinute));
            const std::vector<float> out = MixFrames(mixer, 2048);
            EXPECT_GT(Rms(out, 0, 1024, 2048), 0.1);  // mixed straight after the wait
        } else {
            EXPECT_FALSE(mixer.WaitWhileSilent(kMinute));
        }
    }
}

TEST(MixerTest, ClosingEndsEveryWait) {
    Mixer mixer(kRate);
    MixFrames(mixer, 1024);
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mixer.StopWaiting();
    });
    EXPECT_TRUE(mixer.WaitWhileSilent(std::chrono::milliseconds(60000)));
    closer.join();
    EXPECT_FALSE(mixer.WaitWhileSilent(std::chrono::milliseconds(60000)));
}
