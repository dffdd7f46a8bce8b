#pragma once
// The WAV reader: a canonical 44-byte RIFF/WAVE header followed by the
// sample data, loaded into a sound buffer of exactly the data's size with
// frequency, pan and volume control.
#include <cstddef>
#include <cstdint>

#include "platform/Sound.h"
#include "platform/Status.h"

constexpr size_t kWaveHeaderBytes = 44;

// What the fixed header offsets hold.
struct WaveHeader {
    bool tagsValid = false;  // "RIFF", "WAVE", "fmt " and "data" at their offsets
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataSize = 0;
};

// Reads the fields at their fixed offsets from the 44 header bytes.
WaveHeader ParseWaveHeader(const uint8_t (&bytes)[kWaveHeaderBytes]);
// The PCM format rebuilt from the header (alignment and rate recomputed).
WaveFormat WaveFormatFromHeader(const WaveHeader& header);
// The buffer description: frequency, pan and volume control, dataSize bytes.
SoundBufferDesc WaveBufferDesc(const WaveHeader& header, const WaveFormat* format);

// Opens fileName (relative to the working directory) and returns a new
// buffer holding its samples, or null. Needs g_pDSound. The caller owns the
// buffer. A file shorter than its header claims fills what it has.
SoundBuffer* LoadWaveFile(const char* fileName);
