#pragma once
// The audio tests' surroundings: the window double (error reports become its
// message boxes), the sound double, a temporary directory for WAV files, and
// the sound globals cleared before and released after each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/SoundEffects.h"
#include "double/SoundDouble.h"
#include "double/WindowDouble.h"
#include "game/GameState.h"
#include "support/game_globals.h"
#include "support/shown_reports.h"
#include "support/temp_dir.h"

// A canonical 44-byte header followed by `samples`; `dataSize` is what the
// header claims (the sample count unless given).
struct WaveSpec {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint16_t bitsPerSample = 16;
    int64_t dataSize = -1;  // -1: the number of sample bytes
    std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8};
    const char* riff = "RIFF";
    const char* wave = "WAVE";
    const char* fmt = "fmt ";
    const char* data = "data";
    size_t truncateTo = SIZE_MAX;  // cut the file to this many bytes
};

inline std::vector<uint8_t> WaveBytes(const WaveSpec& s) {
    std::vector<uint8_t> out;
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    auto u16 = [&out](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const uint32_t dataSize = s.dataSize < 0 ? static_cast<uint32_t>(s.samples.size())
                                             : static_cast<uint32_t>(s.dataSize);
    const uint16_t align = static_cast<uint16_t>(s.channels * (s.bitsPerSample / 8));
    tag(s.riff);
    u32(36 + dataSize);
    tag(s.wave);
    tag(s.fmt);
    u32(16);
    u16(s.formatTag);
    u16(s.channels);
    u32(s.samplesPerSec);
    u32(s.samplesPerSec * align);
    u16(align);
    u16(s.bitsPerSample);
    tag(s.data);
    u32(dataSize);
    out.insert(out.end(), s.samples.begin(), s.samples.end());
    if (out.size() > s.truncateTo)
        out.resize(s.truncateTo);
    return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline void ReleaseSound(SoundBuffer*& buffer) {
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}

inline void ReleaseSoundGlobals() {
    for (SoundBuffer** b :
         {&g_sndPop, &g_sndBoing, &g_sndBoing2, &g_sndVault, &g_sndClap, &g_sndElvis,
          &g_sndSexyGroo, &g_sndHallelu, &g_sndOohLala, &g_sndRegister, &g_pPrimaryBuffer}) {
        ReleaseSound(*b);
    }
    if (g_pDSound != nullptr)
        g_pDSound->Release();
    g_pDSound = nullptr;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        sound_ = &InstallSoundDouble();
        ResetGameGlobals();
        ReleaseSoundGlobals();
        temp_.emplace("audio");
        ASSERT_FALSE(temp_->path().empty());
        dir_ = temp_->path();
    }
    void TearDown() override {
        ReleaseSoundGlobals();
        ResetGameGlobals();
        temp_.reset();
    }

    // The sound device of a successful set-up's first step.
    void CreateDevice() { ASSERT_GE(CreateSoundDevice(nullptr, &g_pDSound), 0); }

    std::string WriteWave(const std::string& name, const WaveSpec& spec) {
        const std::filesystem::path path = dir_ / name;
        WriteFile(path, WaveBytes(spec));
        return path.string();
    }

    WindowDouble* win_ = nullptr;
    SoundDouble* sound_ = nullptr;
    std::optional<TempDir> temp_;
    std::filesystem::path dir_;
};
