#pragma once
// The sound device of the test double: every call recorded with its
// arguments, per buffer; buffers keep the bytes written through Lock/Unlock
// and their play state; any call can be made to fail.
//
// Use:
//     SoundDouble& sound = InstallSoundDouble();      // fresh state, installed as the backend
//     (the music stream and the effects' volume are recorded in `music` and `effectsVolume`)
//     SetupSound(window);                             // the game creates device and buffers
//     const SoundBufferRecord* pop = sound.Find(g_sndPop);
//     ASSERT_NE(pop, nullptr);
//     EXPECT_EQ(pop->format.samplesPerSec, 22050u);
//     EXPECT_EQ(pop->data, expectedBytes);            // what Unlock left in the buffer
//     PlayPop(-300.0f);
//     EXPECT_EQ(pop->pan, -2100);
//     EXPECT_EQ(sound.OpsOf(g_sndPop), (std::vector<SoundOp>{SoundOp::Stop, SoundOp::SetPan,
//               SoundOp::SetFrequency, SoundOp::SetCurrentPosition, SoundOp::Play}));
//
// The buffers check their arguments as the real ones do: CreateSoundBuffer
// refuses a size of 0 or above SOUND_BUFFER_MAX_BYTES, a missing or non-PCM
// format, and a primary buffer with a size or format; controls the buffer was
// not created with fail with ERR_SND_CONTROLUNAVAIL; values out of range fail
// with ERR_INVALIDARG; SetFormat works on the primary buffer only, Lock on
// secondary buffers only. Lock hands out one region, or two when the range
// wraps past the end (SplitLocksAt forces two regions to test a caller).
// Nothing is played: a playing buffer stays playing until Stop (or, for a
// buffer played once, until the test calls FinishPlaying).
//
// Failures (Failures.h): Fail on any buffer or the device, FailOn on one
// buffer. A failed call does nothing.
//     sound.Fail(SoundOp::CreateSoundDevice, ERR_SND_NODRIVER, kFailOnce);
//     sound.FailOn(SoundOp::SetPan, buffer, ERR_SND_INVALIDCALL);  // every SetPan of it
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Failures.h"
#include "platform/Sound.h"

enum class SoundOp {
    CreateSoundDevice,
    SetCooperativeLevel,
    CreateSoundBuffer,
    QueryBuffer8,
    SetFormat,
    Play,
    Stop,
    SetCurrentPosition,
    SetVolume,
    SetPan,
    SetFrequency,
    Lock,
    Unlock,
    CreateMusicStream,
    SetEffectsVolume,
    MusicPlay,
    MusicPause,
    MusicSetVolume,
};

// The music stream as the game left it (the double plays nothing).
struct MusicRecord {
    bool exists = false;  // made and not yet released
    std::string path;
    bool playing = false;
    int32_t volume = 0;
};

struct SoundCall {
    SoundOp op;
    int buffer = 0;       // the buffer's id; 0 for the device's own calls
    int64_t value = 0;    // level, desc flags, position, volume, pan, frequency, play flags,
                          // lock offset
    uint32_t bytes = 0;   // CreateSoundBuffer: buffer bytes; Lock: bytes; Unlock: first region
    uint32_t bytes2 = 0;  // Unlock: bytes of the second region
    uint32_t flags = 0;   // Lock flags
    WaveFormat format{};  // CreateSoundBuffer (its desc's format), SetFormat
    Status result = S_OK_STATUS;
};

struct SoundBufferRecord {
    int id = 0;               // unique, rising in order of creation
    uint32_t generation = 0;  // the double's Reset count when last listed
    const SoundBuffer* buffer = nullptr;
    bool primary = false;
    SoundBufferDesc desc{};  // as passed (desc.format points at `format` below, or is null)
    WaveFormat format{};     // the creation format; the primary buffer's after SetFormat
    bool hasFormat = false;
    std::vector<uint8_t> data;  // bytes as written through Lock/Unlock
    uint32_t bytesWritten = 0;  // summed over every Unlock
    bool playing = false;
    bool looping = false;
    uint32_t position = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;  // 0 = the format's own rate
    int plays = 0;
    bool locked = false;
    bool released = false;  // the last reference is gone
    std::vector<SoundCall> calls;
};

class SoundDouble : public SoundBackend {
public:
    // --- failures ---
    void Fail(SoundOp op, Status code, int times = kFailAlways, int skip = 0);
    void FailOn(SoundOp op, const SoundBuffer* buffer, Status code, int times = kFailAlways,
                int skip = 0);
    void ClearFailures() { rules_.Clear(); }
    // Lock hands out two regions, the first of `firstBytes`, whenever more are asked for.
    void SplitLocksAt(uint32_t firstBytes) { splitAt_ = firstBytes; }
    // A buffer played once reaches its end.
    void FinishPlaying(const SoundBuffer* buffer);

    // --- what the game did ---
    std::vector<SoundCall> calls;  // device and buffer calls, in order
    const std::vector<std::shared_ptr<SoundBufferRecord>>& Buffers() const { return buffers_; }
    const SoundBufferRecord* Find(const SoundBuffer* buffer) const;
    const SoundBufferRecord* Primary() const;  // the last primary buffer made
    std::vector<SoundOp> OpsOf(const SoundBuffer* buffer) const;
    int Count(SoundOp op, const SoundBuffer* buffer = nullptr) const;
    void ClearCalls();  // the device's and every buffer's
    int LiveDevices() const { return liveDevices_; }
    uint32_t CooperativeLevel() const { return level_; }
    MusicRecord music;
    int32_t effectsVolume = 0;

    // Back to a fresh install: no calls, no rules, no buffers known. Objects
    // the game still holds stay valid and keep recording into fresh records.
    void Reset();

    Status CreateSoundDevice(SoundDevice** device) override;

    // Used by the double's own objects.
    Status Record(SoundOp op, const SoundBuffer* object, SoundBufferRecord* buffer, SoundCall call);
    std::shared_ptr<SoundBufferRecord> NewRecord(const SoundBuffer* object);
    void Relist(const std::shared_ptr<SoundBufferRecord>& record);
    void DeviceGone() { --liveDevices_; }
    void SetLevel(uint32_t level) { level_ = level; }
    uint32_t SplitAt() const { return splitAt_; }

private:
    // A rule's matcher sees the buffer called (null for the device).
    FailureRules<SoundOp, const SoundBuffer*, Status> rules_;
    std::vector<std::shared_ptr<SoundBufferRecord>> buffers_;
    uint32_t generation_ = 0;
    int nextId_ = 1;
    int liveDevices_ = 0;
    uint32_t level_ = 0;
    uint32_t splitAt_ = 0;
};

// Resets the one double and installs it as the sound backend.
SoundDouble& InstallSoundDouble();
