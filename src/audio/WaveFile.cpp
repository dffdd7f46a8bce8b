#include "audio/WaveFile.h"

WaveHeader ParseWaveHeader(const uint8_t (&)[kWaveHeaderBytes]) {
    return {};
}
WaveFormat WaveFormatFromHeader(const WaveHeader&) {
    return {};
}
SoundBufferDesc WaveBufferDesc(const WaveHeader&, const WaveFormat*) {
    return {};
}
SoundBuffer* LoadWaveFile(const char*) {
    return nullptr;
}
