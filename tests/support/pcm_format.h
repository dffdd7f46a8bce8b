#pragma once
// PCM formats for the sound tests and the mixer benchmark.
#include <cstdint>

#include "platform/Sound.h"

// A PCM format with its block alignment and byte rate worked out.
inline WaveFormat PcmFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.bitsPerSample = bitsPerSample;
    f.blockAlign = static_cast<uint16_t>(bitsPerSample / 8 * channels);
    f.avgBytesPerSec = f.blockAlign * samplesPerSec;
    return f;
}
