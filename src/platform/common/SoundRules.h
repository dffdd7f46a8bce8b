#pragma once
// The argument rules of the sound device, kept once for both of its
// implementations (the SDL device and the test double) beside the mixer's
// format check, so that the double never accepts a call the real device
// refuses.
#include <cstdint>

#include "platform/Sound.h"

// Why a buffer of this description cannot be made, or S_OK_STATUS.
// ERR_INVALIDARG: no description, one of another size, a primary buffer with
// a size, a format or a frequency or pan control, a secondary buffer without
// data or larger than SOUND_BUFFER_MAX_BYTES; for a secondary buffer's format
// the mixer's answer (Mixer::CheckFormat).
Status CheckSoundBufferDesc(const SoundBufferDesc* desc);

// The cooperative levels a device takes (with a window).
constexpr bool SoundLevelAllowed(uint32_t level) {
    return level >= SNDCOOP_NORMAL && level <= 3;
}
// A volume in hundredths of a decibel: VOLUME_MIN (silence) to VOLUME_MAX.
constexpr bool SoundVolumeAllowed(int32_t hundredthsDb) {
    return hundredthsDb >= VOLUME_MIN && hundredthsDb <= VOLUME_MAX;
}
constexpr bool SoundPanAllowed(int32_t pan) {
    return pan >= PAN_LEFT && pan <= PAN_RIGHT;
}
// A playback rate: FREQUENCY_MIN to FREQUENCY_MAX, or 0 for the buffer's own.
constexpr bool SoundFrequencyAllowed(uint32_t samplesPerSec) {
    return samplesPerSec == 0 || (samplesPerSec >= FREQUENCY_MIN && samplesPerSec <= FREQUENCY_MAX);
}
