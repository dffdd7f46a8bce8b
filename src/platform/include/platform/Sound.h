#pragma once
// Sound: the device, the primary buffer, and secondary buffers of PCM data
// with frequency, pan and volume control, mixed together by our own mixer.
#include <cstdint>

#include "platform/Object.h"
#include "platform/Status.h"
#include "platform/WindowTypes.h"

struct WaveFormat {
    uint16_t formatTag = 0;  // 1 = PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};
constexpr uint16_t WAVE_FORMAT_PCM = 1;

constexpr uint32_t SNDBUF_PRIMARYBUFFER = 0x01;
constexpr uint32_t SNDBUF_CTRLFREQUENCY = 0x20;
constexpr uint32_t SNDBUF_CTRLPAN = 0x40;
constexpr uint32_t SNDBUF_CTRLVOLUME = 0x80;

constexpr uint32_t SNDPLAY_LOOPING = 0x1;
constexpr uint32_t SNDLOCK_FROMWRITECURSOR = 0x1;  // offset is ignored: lock from the play position
constexpr uint32_t SNDLOCK_ENTIREBUFFER = 0x2;     // offset and bytes are ignored: the whole buffer

// A buffer asked for a control (volume, pan, frequency) it was not created with.
constexpr Status ERR_SND_CONTROLUNAVAIL = ToStatus(0x8878001E);
constexpr uint32_t SNDCOOP_NORMAL = 1;
constexpr uint32_t SNDCOOP_PRIORITY = 2;

constexpr int32_t VOLUME_MAX = 0;       // hundredths of a decibel
constexpr int32_t VOLUME_MIN = -10000;  // silent
constexpr int32_t PAN_LEFT = -10000;
constexpr int32_t PAN_CENTER = 0;
constexpr int32_t PAN_RIGHT = 10000;
constexpr uint32_t FREQUENCY_MIN = 100;
constexpr uint32_t FREQUENCY_MAX = 200000;
constexpr uint32_t SOUND_BUFFER_MAX_BYTES = 0x0FFFFFFF;  // larger buffers are refused

struct SoundBufferDesc {
    uint32_t size = 36;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
    uint8_t algorithm3d[16] = {};
};

class SoundBuffer : public PlatformObject {
public:
    // The version-8 interface of the same buffer (one more reference).
    virtual Status QueryBuffer8(SoundBuffer** buffer8) = 0;
    virtual Status SetFormat(const WaveFormat* format) = 0;  // primary buffer only
    // Plays from the current position, once (flags 0) or looping; the primary
    // buffer only loops. Playing a playing buffer changes only its looping. A
    // buffer played once stops at its end and its position returns to 0.
    virtual Status Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    virtual Status Stop() = 0;  // the position stays where the sound was
    // A playing buffer moved to another position plays on from there: the
    // sound it was playing is replaced (faded out, without a click).
    virtual Status SetCurrentPosition(uint32_t bytePosition) = 0;
    virtual Status SetVolume(int32_t hundredthsDb) = 0;  // VOLUME_MIN..VOLUME_MAX
    virtual Status SetPan(int32_t pan) = 0;              // PAN_LEFT..PAN_RIGHT
    // FREQUENCY_MIN..FREQUENCY_MAX samples per second, or 0 for the format's own rate.
    virtual Status SetFrequency(uint32_t samplesPerSec) = 0;
    // A range that runs past the end continues at the start, in region2.
    virtual Status Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                        void** region2, uint32_t* bytes2, uint32_t flags) = 0;
    // With the pointers Lock gave and the bytes written to each.
    virtual Status Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) = 0;
};

// The music: a 16-bit PCM WAV file streamed from disk while it plays (never
// loaded whole), looping from its end to its start, under its own volume and
// beside the buffers, never in the place of one. It starts paused.
class MusicStream : public PlatformObject {
public:
    virtual Status Play() = 0;  // goes on from where it was paused
    virtual Status Pause() = 0;
    virtual Status SetVolume(int32_t hundredthsDb) = 0;  // VOLUME_MIN..VOLUME_MAX; glides
};

class SoundDevice : public PlatformObject {
public:
    virtual Status SetCooperativeLevel(WindowHandle window, uint32_t level) = 0;
    virtual Status CreateSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** buffer) = 0;
    // ERR_FILENOTFOUND for a file that cannot be opened, ERR_SND_BADFORMAT for
    // one that is no 16-bit PCM WAV of 1 or 2 channels.
    virtual Status CreateMusicStream(const char* path, MusicStream** stream) = 0;
    // The volume of every secondary buffer together (the music aside).
    virtual Status SetEffectsVolume(int32_t hundredthsDb) = 0;
};

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Fails with a code (ERR_SND_NODRIVER) where no audio device can be opened.
    virtual Status CreateSoundDevice(SoundDevice** device) = 0;
};
void InstallSoundBackend(SoundBackend* backend);

Status CreateSoundDevice(const void* deviceGuid, SoundDevice** device);
