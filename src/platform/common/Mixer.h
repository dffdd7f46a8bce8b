#pragma once
// The sound mixer: every playing buffer of PCM samples (8 or 16 bit, mono or
// stereo, at its own rate) resampled to the output rate and mixed into
// interleaved stereo floats, with each buffer's volume and pan and a master
// volume. The audio callback calls Mix; the game thread changes the buffers
// at the same time (every operation takes the mixer's lock).
//
// No clicks: a buffer that is stopped, or moved to another position while it
// plays (a restart), leaves a short fade-out of what it was playing; volume
// and pan changes of a playing buffer glide over a millisecond. A look-ahead
// limiter keeps the sum of many loud buffers within full scale instead of
// clipping it; it delays the output by LatencyFrames (a millisecond).
//
// Beside the buffers plays one stream (the music): 16-bit PCM that a producer
// writes ahead into a ring and the mix takes from, resampled like a buffer,
// under its own volume. It is no buffer, so it never takes an effect's place;
// when the producer falls behind, only the stream falls silent (an underrun).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Sound.h"

class Mixer {
public:
    using Id = uint32_t;  // 0 is no buffer

    explicit Mixer(uint32_t outputRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    uint32_t OutputRate() const { return outputRate_; }

    // True for the formats the mixer plays: PCM, 1 or 2 channels, 8 or 16
    // bits, a rate within FREQUENCY_MIN..FREQUENCY_MAX and a block alignment
    // that matches.
    static bool Playable(const WaveFormat& format);
    // Why a secondary buffer of this format cannot be made: ERR_INVALIDARG for
    // no format or inconsistent sizes, ERR_SND_BADFORMAT for one the mixer
    // cannot play; S_OK_STATUS when it can.
    static Status CheckFormat(const WaveFormat* format);
    // The amplitude factor of a volume in hundredths of a decibel (0 = 1,
    // VOLUME_MIN and below = 0).
    static float GainOf(int32_t hundredthsDb);

    // A buffer of `bytes` bytes of silence in `format` (which must be
    // Playable), or 0 if memory for it cannot be had.
    Id AddBuffer(const WaveFormat& format, uint32_t bytes);
    void RemoveBuffer(Id id);
    // Copies bytes into or out of a buffer; ranges are clipped to its size.
    void Write(Id id, uint32_t offset, const void* data, uint32_t bytes);
    void Read(Id id, uint32_t offset, void* out, uint32_t bytes) const;

    // A buffer's samples are kept once, as the bytes the game gave: the mix
    // reads them where they are, and Lock hands them out to be written in
    // place: `first` bytes from `offset` and, for a range that wraps, `second`
    // bytes from the start (second <= offset). Until Unlock the mix reads
    // nothing of the frames the range touches and plays them as silence, so
    // a half-written range is never heard and never read while written.
    // Nothing ({}) for no such buffer, a buffer already locked, or a range
    // that does not fit.
    struct LockedBytes {
        uint8_t* first = nullptr;
        uint8_t* second = nullptr;
    };
    LockedBytes Lock(Id id, uint32_t offset, uint32_t first, uint32_t second);
    void Unlock(Id id);

    // Starts playing from the current position; a playing buffer goes on
    // (only its looping changes). A buffer played once stops at its end and
    // its position returns to 0.
    void Play(Id id, bool looping);
    void Stop(Id id);
    // The play position in bytes (rounded down to a whole sample frame). A
    // playing buffer moved elsewhere fades out what it was playing and plays
    // on from there: a restart replaces the sound.
    void SetPosition(Id id, uint32_t bytePosition);
    uint32_t Position(Id id) const;
    bool Playing(Id id) const;
    void SetVolume(Id id, int32_t hundredthsDb);
    void SetPan(Id id, int32_t pan);                   // the other channel drops by |pan| / 100 dB
    void SetFrequency(Id id, uint32_t samplesPerSec);  // 0 = the buffer's own rate
    void SetMasterVolume(int32_t hundredthsDb);
    // The volume of every buffer together (the stream aside); it glides.
    void SetEffectsVolume(int32_t hundredthsDb);

    // The stream: 16-bit PCM of `format` (1 or 2 channels, a playable rate),
    // with room for `ringFrames` frames ahead. False (and no stream) for
    // another format or without memory. It starts paused and empty.
    bool OpenStream(const WaveFormat& format, uint32_t ringFrames);
    void CloseStream();
    bool StreamOpen() const;
    // Frames the ring can take now; WriteStream takes up to that many
    // (interleaved samples) and returns how many it took.
    uint32_t StreamSpace() const;
    uint32_t WriteStream(const int16_t* samples, uint32_t frames);
    // A paused stream fades out and then neither plays nor runs dry.
    void SetStreamPaused(bool paused);
    // The stream's volume; a change glides over a tenth of a second.
    void SetStreamVolume(int32_t hundredthsDb);
    // Output frames for which the playing stream had nothing (since opened).
    uint64_t StreamUnderruns() const;

    // Mixes the next `frames` frames of output into `out` (2 x frames floats,
    // left then right, within -1..1), overwriting it, and advances every
    // playing buffer.
    void Mix(float* out, size_t frames);

    // Blocks the caller (the audio thread, before it mixes) while nothing
    // plays and nothing is left to sound: no buffer playing or fading out, the
    // stream paused and faded (or closed) and the last blocks silent; at most
    // `most`. Starting a buffer or the stream ends the wait at once, so the
    // first sound is mixed straight away. True if it waited.
    bool WaitWhileSilent(std::chrono::milliseconds most);
    // Ends every wait for good (the audio device is closing).
    void StopWaiting();

    // Frames a stopped or restarted sound takes to fade out.
    uint32_t FadeFrames() const { return fadeFrames_; }
    // Frames by which the output lags behind the buffers (the limiter's look-ahead).
    uint32_t LatencyFrames() const;

    struct Source;
    struct Tail;
    struct Limiter;
    struct Stream;

private:
    static constexpr size_t kBlock = 256;
    void MixBlock(float* out, size_t frames);
    void MixStream(float* out, size_t frames);
    void AddTail(const Source& source, Id id);
    Source* Find(Id id);
    const Source* Find(Id id) const;
    uint64_t StepOf(const Source& source) const;

    const uint32_t outputRate_;
    const uint32_t fadeFrames_;
    const uint32_t glideFrames_;
    std::unique_ptr<Limiter> limiter_;
    mutable std::mutex mutex_;
    std::unordered_map<Id, std::unique_ptr<Source>> sources_;
    std::vector<Tail> tails_;
    Id nextId_ = 1;
    float master_ = 1.0f;
    float effects_ = 1.0f;  // the buffers' gain now, gliding to effectsTarget_
    float effectsTarget_ = 1.0f;
    std::unique_ptr<Stream> stream_;
    std::vector<float> scratch_;
    std::condition_variable sound_;  // a buffer or the stream started
    uint32_t silentBlocks_ = 0;      // mixed blocks in a row that were all zero
    bool neverWait_ = false;
    bool Silent() const;
};
