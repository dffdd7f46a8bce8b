// The mixer's stream (the music) beside ten playing effects: fed ahead the
// way the sound service's feeder does, it plays for seconds without running
// dry; fed too little it falls silent alone; pause, volume and the effects'
// own volume.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "common/Mixer.h"
#include "sdl/helpers/MusicFeeder.h"
#include "support/pcm_format.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kMusicRate = 22050;
constexpr double kMusicHz = 440.0;
constexpr size_t kCallback = 512;  // the audio callback's piece

// Ten looping effects at 300, 530, 760 ... Hz.
void PlayTenEffects(Mixer& mixer) {
    const WaveFormat f = PcmFormat(1, 22050, 16);
    for (int e = 0; e < 10; ++e) {
        const double hz = 300.0 + 230.0 * e;
        std::vector<int16_t> pcm(22050);
        for (size_t i = 0; i < pcm.size(); ++i) {
            pcm[i] = static_cast<int16_t>(
                std::lround(2000.0 * std::sin(2 * std::numbers::pi * hz * i / 22050.0)));
        }
        const Mixer::Id id = mixer.AddBuffer(f, static_cast<uint32_t>(pcm.size() * 2));
        mixer.Write(id, 0, pcm.data(), static_cast<uint32_t>(pcm.size() * 2));
        mixer.Play(id, true);
    }
}

// The music's producer: a 440 Hz tone, handed over in pieces.
class Producer {
public:
    void TopUp(Mixer& mixer, uint32_t most) {
        const uint32_t frames = std::min(mixer.StreamSpace(), most);
        std::vector<int16_t> pcm(frames);
        for (uint32_t i = 0; i < frames; ++i, ++written_) {
            pcm[i] = static_cast<int16_t>(std::lround(
                8000.0 * std::sin(2 * std::numbers::pi * kMusicHz * written_ / kMusicRate)));
        }
        EXPECT_EQ(mixer.WriteStream(pcm.data(), frames), frames);
    }

private:
    uint64_t written_ = 0;
};

// The strength of one frequency in the left channel of out[from, to) (Goertzel).
double Strength(const std::vector<float>& out, size_t from, size_t to, double hz) {
    const double w = 2 * std::numbers::pi * hz / kRate;
    std::complex<double> sum = 0;
    for (size_t k = from; k < to; ++k) {
        sum += static_cast<double>(out[2 * k]) * std::polar(1.0, -w * static_cast<double>(k));
    }
    return std::abs(sum) / static_cast<double>(to - from);
}

// `seconds` of output in callback pieces; before each piece the producer may
// hand over up to `perPiece` frames.
std::vector<float> Play(Mixer& mixer, Producer& producer, double seconds, uint32_t perPiece) {
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> out(2 * frames);
    for (size_t done = 0; done < frames; done += kCallback) {
        producer.TopUp(mixer, perPiece);
        mixer.Mix(out.data() + 2 * done, std::min(kCallback, frames - done));
    }
    return out;
}

TEST(MixerStream, PlaysSecondsOfMusicBesideTenEffectsWithoutRunningDry) {
    Mixer mixer(kRate);
    PlayTenEffects(mixer);
    ASSERT_TRUE(mixer.OpenStream(PcmFormat(1, kMusicRate, 16), kMusicRate / 2));
    Producer producer;
    producer.TopUp(mixer, kMusicRate / 2);  // half a second ahead before it starts
    mixer.SetStreamPaused(false);
    // A piece of output needs 235 music frames; the producer hands over in
    // pieces of 1024, as the feeder does.
    const std::vector<float> out = Play(mixer, producer, 6.0, 1024);
    EXPECT_EQ(mixer.StreamUnderruns(), 0u);
    // Every half second holds the music and every effect, at full strength
    // (after the stream's fade-in).
    for (size_t from = kRate / 2; from + kRate / 2 <= out.size() / 2; from += kRate / 2) {
        const size_t to = from + kRate / 2;
        EXPECT_NEAR(Strength(out, from, to, kMusicHz), 0.5 * 8000.0 / 32768.0, 0.01) << from;
        for (int e = 0; e < 10; ++e) {
            EXPECT_NEAR(Strength(out, from, to, 300.0 + 230.0 * e), 0.5 * 2000.0 / 32768.0, 0.005)
                << "effect " << e << " at " << from;
        }
    }
}

TEST(MixerStream, AStarvedStreamFallsSilentAloneAndPicksUpAgain) {
    Mixer mixer(kRate);
    PlayTenEffects(mixer);
    ASSERT_TRUE(mixer.OpenStream(PcmFormat(1, kMusicRate, 16), kMusicRate / 2));
    Producer producer;
    mixer.SetStreamPaused(false);
    // The producer hands over too little: the stream runs dry, the effects play on.
    const std::vector<float> starved = Play(mixer, producer, 2.0, 100);
    EXPECT_GT(mixer.StreamUnderruns(), 0u);
    for (int e = 0; e < 10; ++e) {
        EXPECT_NEAR(Strength(starved, kRate, 2 * kRate, 300.0 + 230.0 * e), 0.5 * 2000.0 / 32768.0,
                    0.005);
    }
    // Fed properly again, it plays on without another gap.
    const uint64_t before = mixer.StreamUnderruns();
    producer.TopUp(mixer, kMusicRate / 2);
    const std::vector<float> fed = Play(mixer, producer, 2.0, 1024);
    EXPECT_EQ(mixer.StreamUnderruns(), before);
    EXPECT_NEAR(Strength(fed, kRate / 2, 2 * kRate, kMusicHz), 0.5 * 8000.0 / 32768.0, 0.01);
}

TEST(MixerStream, PauseVolumeAndTheEffectsVolume) {
    Mixer mixer(kRate);
    ASSERT_FALSE(mixer.OpenStream(PcmFormat(1, kMusicRate, 8), 1000));  // 16-bit only
    ASSERT_FALSE(mixer.StreamOpen());
    ASSERT_TRUE(mixer.OpenStream(PcmFormat(1, kMusicRate, 16), kMusicRate / 2));
    PlayTenEffects(mixer);
    Producer producer;
    producer.TopUp(mixer, kMusicRate / 2);
    // Opened paused: silent, and it keeps what was written.
    std::vector<float> out = Play(mixer, producer, 0.5, 0);
    EXPECT_LT(Strength(out, 0, kRate / 2, kMusicHz), 1e-3);
    EXPECT_EQ(mixer.StreamSpace(), 0u);
    EXPECT_EQ(mixer.StreamUnderruns(), 0u);

    mixer.SetStreamPaused(false);
    mixer.SetStreamVolume(-600);  // 6 dB down: half the amplitude
    out = Play(mixer, producer, 1.0, 1024);
    EXPECT_NEAR(Strength(out, kRate / 2, kRate, kMusicHz), 0.5 * 0.5 * 8000.0 / 32768.0, 0.006);

    // The effects off: the music alone.
    mixer.SetEffectsVolume(VOLUME_MIN);
    out = Play(mixer, producer, 0.5, 1024);
    EXPECT_LT(Strength(out, kRate / 10, kRate / 2, 300.0), 1e-3);
    EXPECT_GT(Strength(out, kRate / 10, kRate / 2, kMusicHz), 0.05);

    // Paused: it fades out within a tenth of a second and takes nothing more.
    mixer.SetStreamPaused(true);
    const uint32_t space = mixer.StreamSpace();
    out = Play(mixer, producer, 0.5, 0);
    EXPECT_LT(Strength(out, kRate / 5, kRate / 2, kMusicHz), 1e-3);
    const uint32_t spaceAfter = mixer.StreamSpace();
    out = Play(mixer, producer, 0.5, 0);
    EXPECT_EQ(mixer.StreamSpace(), spaceAfter);
    EXPECT_LE(spaceAfter - space, kMusicRate / 10);
    EXPECT_EQ(mixer.StreamUnderruns(), 0u);
}

// A WAV file of 16-bit PCM, with an extra chunk before the samples.
void WriteWav(const std::string& path, uint16_t bits, uint32_t rate,
              const std::vector<int16_t>& samples, uint32_t claimedBytes = 0) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + 12 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * bits / 8);
    u16(static_cast<uint16_t>(bits / 8));
    u16(bits);
    std::fwrite("LIST", 1, 4, f);
    u32(4);
    std::fwrite("INFO", 1, 4, f);
    std::fwrite("data", 1, 4, f);
    u32(claimedBytes != 0 ? claimedBytes : bytes);
    if (!samples.empty()) {
        std::fwrite(samples.data(), 2, samples.size(), f);
    }
    std::fclose(f);
}

TEST(MusicFeederTest, StreamsTheFileRoundAndRoundOnItsOwnThread) {
    const std::string path = ::testing::TempDir() + "tumbaroo-feeder.wav";
    std::vector<int16_t> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<int16_t>((static_cast<int>(i) - 500) * 20);
    }
    // The header claims more samples than the file holds: what is there plays.
    WriteWav(path, 16, kRate, ramp, 4000);
    Mixer mixer(kRate);
    std::unique_ptr<MusicFeeder> feeder;
    ASSERT_EQ(MusicFeeder::Open(mixer, path.c_str(), &feeder), S_OK_STATUS);
    EXPECT_EQ(mixer.StreamSpace(), 0u);  // filled ahead at once, many times round
    mixer.SetStreamPaused(false);
    const uint32_t lag = mixer.LatencyFrames();
    std::vector<float> out(2 * kCallback);
    size_t frame = 0;
    int checked = 0;
    for (int piece = 0; piece < 3 * static_cast<int>(kRate / kCallback); ++piece) {
        mixer.Mix(out.data(), kCallback);
        for (size_t k = 0; k < kCallback; ++k, ++frame) {
            if (frame > kRate / 5 && frame % 97 == 0) {  // after the fade-in
                const double expected = ramp[(frame - lag) % ramp.size()] / 32768.0;
                ASSERT_NEAR(out[2 * k], expected, 1e-4) << frame;
                ++checked;
            }
        }
        if (piece % 8 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));  // the feeder catches up
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(mixer.StreamUnderruns(), 0u);
    feeder.reset();
    EXPECT_FALSE(mixer.StreamOpen());
    std::remove(path.c_str());
}

TEST(MusicFeederTest, FilesThatAreNoMusicAreRefused) {
    Mixer mixer(kRate);
    std::unique_ptr<MusicFeeder> feeder;
    EXPECT_EQ(MusicFeeder::Open(mixer, "/no/such/music.wav", &feeder), ERR_FILENOTFOUND);
    const std::string path = ::testing::TempDir() + "tumbaroo-feeder-bad.wav";
    WriteWav(path, 8, 22050, std::vector<int16_t>(100));
    EXPECT_EQ(MusicFeeder::Open(mixer, path.c_str(), &feeder), ERR_SND_BADFORMAT);
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("RIFF....WAVEjunk", f);
        std::fclose(f);
    }
    EXPECT_EQ(MusicFeeder::Open(mixer, path.c_str(), &feeder), ERR_SND_BADFORMAT);
    WriteWav(path, 16, 22050, {});  // no samples at all
    EXPECT_EQ(MusicFeeder::Open(mixer, path.c_str(), &feeder), ERR_SND_BADFORMAT);
    EXPECT_EQ(feeder, nullptr);
    EXPECT_FALSE(mixer.StreamOpen());
    std::remove(path.c_str());
}

}  // namespace
