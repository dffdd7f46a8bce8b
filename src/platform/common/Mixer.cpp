// The sound mixer: linear-interpolating resampler per buffer, gains with
// glides, fade-outs of replaced sounds, and a peak limiter on the sum.
#include "Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "MixerParts.h"

// Holds the buffers and the one stream, and turns calls from the game into the state that the mix
// renders from: positions, target gains, flags and fade-out tails. Each call that touches a buffer
// or the stream takes mutex_ and finds the buffer by id; an unknown id changes nothing. Find,
// StepOf and AddTail take no lock themselves, so their callers must already hold it. A sound that
// is stopped or moved while playing goes on as a tail, and Play or an unpaused stream wakes a
// waiting audio thread through sound_.
Mixer::Mixer(uint32_t outputRate)
    : outputRate_(std::max<uint32_t>(outputRate, 1000)),
      fadeFrames_(std::max<uint32_t>(outputRate_ / 200, 8)),    // 5 ms
      glideFrames_(std::max<uint32_t>(outputRate_ / 1000, 4)),  // 1 ms
      limiter_(
          std::make_unique<Limiter>(std::max<uint32_t>(outputRate_ / 1000, 4),
                                    static_cast<float>(std::exp(-1.0 / (0.08 * outputRate_))))),
      scratch_(2 * kBlock) {}

uint32_t Mixer::LatencyFrames() const {
    return limiter_->lookahead;
}

// Defined here because Source, Limiter and Stream are incomplete types in the header, and
// unique_ptr needs the full type to delete them.
Mixer::~Mixer() = default;

bool Mixer::Playable(const WaveFormat& f) {
    return f.formatTag == WAVE_FORMAT_PCM && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= FREQUENCY_MIN &&
           f.samplesPerSec <= FREQUENCY_MAX && f.blockAlign == f.channels * f.bitsPerSample / 8;
}

Status Mixer::CheckFormat(const WaveFormat* f) {
    if (f == nullptr) {
        return ERR_INVALIDARG;
    }
    // The kind of format is tested before its sizes, so an unsupported one gets ERR_SND_BADFORMAT
    // even if its sizes disagree as well.
    if (f->formatTag != WAVE_FORMAT_PCM || (f->channels != 1 && f->channels != 2) ||
        (f->bitsPerSample != 8 && f->bitsPerSample != 16) || f->samplesPerSec < FREQUENCY_MIN ||
        f->samplesPerSec > FREQUENCY_MAX) {
        return ERR_SND_BADFORMAT;
    }
    // For 16-bit stereo at 44100 Hz the block must be 4 bytes and the byte rate 176400.
    if (f->blockAlign != f->channels * f->bitsPerSample / 8 ||
        f->avgBytesPerSec != f->blockAlign * f->samplesPerSec) {
        return ERR_INVALIDARG;
    }
    return S_OK_STATUS;
}

float Mixer::GainOf(int32_t hundredthsDb) {
    if (hundredthsDb <= VOLUME_MIN) {
        return 0.0f;
    }
    if (hundredthsDb >= 0) {
        return 1.0f;
    }
    // Amplitude is 10^(dB / 20), and hundredths of a decibel make that 2000: -600 gives 10^-0.3,
    // about 0.5.
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// The map owns each Source through a pointer, so the result stays valid when other buffers are
// added, but only until this one is removed.
Mixer::Source* Mixer::Find(Id id) {
    auto it = sources_.find(id);
    return it != sources_.end() ? it->second.get() : nullptr;
}

const Mixer::Source* Mixer::Find(Id id) const {
    auto it = sources_.find(id);
    return it != sources_.end() ? it->second.get() : nullptr;
}

// Source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz gives 0.5, or 2^31.
// The minimum of 1 matters because Render divides by the step.
uint64_t Mixer::StepOf(const Source& s) const {
    uint64_t rate = s.frequency != 0 ? s.frequency : s.format.samplesPerSec;
    return std::max<uint64_t>((rate << kFracBits) / outputRate_, 1);
}

Mixer::Id Mixer::AddBuffer(const WaveFormat& format, uint32_t bytes) {
    if (!Playable(format)) {
        return 0;
    }
    auto source = std::unique_ptr<Source>(new (std::nothrow) Source);
    if (source == nullptr) {
        return 0;
    }
    source->format = format;
    source->bytes = bytes;
    // A cut frame at the end is not played: 10 bytes in blocks of 4 make 2 frames.
    source->frames = bytes / format.blockAlign;
    // Allocated as 16-bit words to align 16-bit samples, rounded up for an odd size; widening
    // first keeps the + 1 from overflowing.
    source->words.reset(new (std::nothrow) int16_t[(static_cast<size_t>(bytes) + 1) / 2]);
    if (source->words == nullptr) {
        return 0;
    }
    // Silence: 0 for 16-bit samples, 0x80 for 8-bit ones.
    std::memset(source->words.get(), format.bitsPerSample == 8 ? 0x80 : 0, bytes);
    std::lock_guard lock(mutex_);
    Id id = nextId_++;
    // When the counter wraps it skips 0, which means no buffer.
    if (nextId_ == 0) {
        nextId_ = 1;
    }
    sources_[id] = std::move(source);
    return id;
}

void Mixer::RemoveBuffer(Id id) {
    std::unique_ptr<Source> gone;  // freed outside the lock
    {
        std::lock_guard lock(mutex_);
        auto it = sources_.find(id);
        if (it == sources_.end()) {
            return;
        }
        gone = std::move(it->second);
        sources_.erase(it);
        // A tail names its buffer by id and carries no samples of its own, so it cannot outlive
        // the buffer.
        tails_.erase(std::remove_if(tails_.begin(), tails_.end(),
                                    [id](const Tail& t) { return t.id == id; }),
                     tails_.end());
    }
}

void Mixer::Write(Id id, uint32_t offset, const void* data, uint32_t bytes) {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    if (s == nullptr || data == nullptr || offset >= s->bytes) {
        return;
    }
    // The check above keeps the subtraction from wrapping: 20 bytes at offset 90 of a 100-byte
    // buffer copy 10.
    std::memcpy(s->Bytes() + offset, data, std::min(bytes, s->bytes - offset));
}

void Mixer::Read(Id id, uint32_t offset, void* out, uint32_t bytes) const {
    std::lock_guard lock(mutex_);
    const Source* s = Find(id);
    if (s == nullptr || out == nullptr || offset >= s->bytes) {
        return;
    }
    std::memcpy(out, s->Bytes() + offset, std::min(bytes, s->bytes - offset));
}

Mixer::LockedBytes Mixer::Lock(Id id, uint32_t offset, uint32_t first, uint32_t second) {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    // Lengths are compared by subtraction, after offset is known to be inside, so a huge `first`
    // cannot overflow past the test. Keeping `second` within offset stops the two parts from
    // overlapping.
    if (s == nullptr || s->locked || first == 0 || offset >= s->bytes ||
        first > s->bytes - offset || second > offset) {
        return {};
    }
    // The frames the range touches, a frame cut by either end included.
    const uint32_t align = s->format.blockAlign;
    // Rounds the start down and the end up: with 4-byte frames, bytes 6 up to 13 touch frames 1 to
    // 3, so start is 1 and count is 3.
    auto span = [align](uint32_t from, uint32_t to, uint32_t& start, uint32_t& count) {
        start = from / align;
        count = (to + align - 1) / align - start;
    };
    s->fence = Fence{};
    span(offset, offset + first, s->fence.from[0], s->fence.count[0]);
    if (second > 0) {
        span(0, second, s->fence.from[1], s->fence.count[1]);
    }
    s->locked = true;
    // These pointers are used after the mutex is released and point into the buffer's own storage,
    // so RemoveBuffer makes them dangle.
    return {s->Bytes() + offset, second > 0 ? s->Bytes() : nullptr};
}

void Mixer::Unlock(Id id) {
    std::lock_guard lock(mutex_);
    if (Source* s = Find(id)) {
        s->locked = false;
        s->fence = Fence{};
    }
}

// Copies position, step and gains as they are now, so callers must add the tail before changing
// any of them. At kMaxTails the front entry is dropped to make room.
void Mixer::AddTail(const Source& s, Id id) {
    if (tails_.size() >= kMaxTails) {
        tails_.erase(tails_.begin());
    }
    tails_.push_back({id, s.pos, StepOf(s), s.looping, s.gainL, s.gainR, fadeFrames_});
}

void Mixer::Play(Id id, bool looping) {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    if (s == nullptr) {
        return;
    }
    s->looping = looping;
    // An idle buffer starts straight at its target gains, with no glide from those it last had;
    // one already playing keeps its gains and position.
    if (!s->playing) {
        s->playing = true;
        s->gainL = s->targetL;
        s->gainR = s->targetR;
    }
    sound_.notify_all();
}

void Mixer::Stop(Id id) {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    if (s == nullptr || !s->playing) {
        return;
    }
    // The position is left where it was, so a later Play resumes there while the tail fades out.
    AddTail(*s, id);
    s->playing = false;
}

void Mixer::SetPosition(Id id, uint32_t bytePosition) {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    if (s == nullptr) {
        return;
    }
    // Rounds down to a whole frame and stops at the end: byte 10 with 4-byte frames is frame 2.
    uint32_t frame = std::min(bytePosition / s->format.blockAlign, s->frames);
    // The old sound is handed to a tail before pos is overwritten, and the new one begins at its
    // target gains.
    if (s->playing) {
        AddTail(*s, id);
        s->gainL = s->targetL;
        s->gainR = s->targetR;
    }
    s->pos = static_cast<uint64_t>(frame) << kFracBits;
}

uint32_t Mixer::Position(Id id) const {
    std::lock_guard lock(mutex_);
    const Source* s = Find(id);
    if (s == nullptr) {
        return 0;
    }
    return static_cast<uint32_t>(s->pos >> kFracBits) * s->format.blockAlign;
}

bool Mixer::Playing(Id id) const {
    std::lock_guard lock(mutex_);
    const Source* s = Find(id);
    return s != nullptr && s->playing;
}

// Only the targets move here; the gains in use are left for the mix to glide. Volume and pan
// multiply: volume -600 with a stored pan of 600 gives about 0.25 left and 0.5 right.
void Mixer::SetVolume(Id id, int32_t hundredthsDb) {
    std::lock_guard lock(mutex_);
    if (Source* s = Find(id)) {
        s->volume = hundredthsDb;
        float l, r;
        PanGains(s->pan, l, r);
        s->targetL = GainOf(s->volume) * l;
        s->targetR = GainOf(s->volume) * r;
    }
}

void Mixer::SetPan(Id id, int32_t pan) {
    std::lock_guard lock(mutex_);
    if (Source* s = Find(id)) {
        s->pan = std::clamp(pan, PAN_LEFT, PAN_RIGHT);
        float l, r;
        PanGains(s->pan, l, r);
        s->targetL = GainOf(s->volume) * l;
        s->targetR = GainOf(s->volume) * r;
    }
}

// No step is stored in the buffer, since StepOf works it out from this value; tails already made
// keep the step they were given.
void Mixer::SetFrequency(Id id, uint32_t samplesPerSec) {
    std::lock_guard lock(mutex_);
    if (Source* s = Find(id)) {
        s->frequency = samplesPerSec;
    }
}

void Mixer::SetMasterVolume(int32_t hundredthsDb) {
    std::lock_guard lock(mutex_);
    master_ = GainOf(hundredthsDb);
}

void Mixer::SetEffectsVolume(int32_t hundredthsDb) {
    std::lock_guard lock(mutex_);
    effectsTarget_ = GainOf(hundredthsDb);
}

bool Mixer::OpenStream(const WaveFormat& format, uint32_t ringFrames) {
    std::lock_guard lock(mutex_);
    // The old stream goes first, so after any failure below no stream is open.
    stream_.reset();
    if (!Playable(format) || format.bitsPerSample != 16 || ringFrames < 4) {
        return false;
    }
    auto stream = std::unique_ptr<Stream>(new (std::nothrow) Stream);
    if (stream == nullptr) {
        return false;
    }
    try {
        stream->ring.assign(static_cast<size_t>(ringFrames) * format.channels, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    stream->channels = format.channels;
    stream->rate = format.samplesPerSec;
    stream->capacity = ringFrames;
    // From 44100 Hz to 48000 Hz each output frame advances 0.91875 of a stream frame.
    stream->step = (static_cast<uint64_t>(format.samplesPerSec) << kFracBits) / outputRate_;
    // At 48000 Hz this is 1/4800 per frame, so going from 0 to 1 takes 4800 frames.
    stream->glideStep = 10.0f / static_cast<float>(outputRate_);  // full scale in 0.1 s
    stream_ = std::move(stream);
    return true;
}

void Mixer::CloseStream() {
    std::lock_guard lock(mutex_);
    stream_.reset();
}

bool Mixer::StreamOpen() const {
    std::lock_guard lock(mutex_);
    return stream_ != nullptr;
}

uint32_t Mixer::StreamSpace() const {
    std::lock_guard lock(mutex_);
    return stream_ != nullptr ? stream_->capacity - stream_->count : 0;
}

uint32_t Mixer::WriteStream(const int16_t* samples, uint32_t frames) {
    std::lock_guard lock(mutex_);
    if (stream_ == nullptr || samples == nullptr) {
        return 0;
    }
    Stream& st = *stream_;
    const uint32_t take = std::min(frames, st.capacity - st.count);
    // The first free frame follows the queued ones. With read below capacity and count at most
    // capacity, one subtraction is enough to wrap: capacity 8, read 6 and count 5 give 11, then 3.
    uint32_t at = st.read + st.count;
    if (at >= st.capacity) {
        at -= st.capacity;
    }
    for (uint32_t f = 0; f < take; ++f) {
        float* dst = st.ring.data() + static_cast<size_t>(at) * st.channels;
        for (uint16_t c = 0; c < st.channels; ++c) {
            // The ring holds samples already scaled to -1..1, unlike buffers, whose scale is
            // folded into the gains when rendering.
            dst[c] = static_cast<float>(samples[static_cast<size_t>(f) * st.channels + c]) *
                     (1.0f / 32768.0f);
        }
        if (++at == st.capacity) {
            at = 0;
        }
    }
    st.count += take;
    return take;
}

void Mixer::SetStreamPaused(bool paused) {
    std::lock_guard lock(mutex_);
    if (stream_ != nullptr) {
        stream_->paused = paused;
    }
    if (!paused) {
        sound_.notify_all();
    }
}

void Mixer::SetStreamVolume(int32_t hundredthsDb) {
    std::lock_guard lock(mutex_);
    // The volume is kept in the stream itself, so one set while none is open is lost and must be
    // set again after OpenStream.
    if (stream_ != nullptr) {
        stream_->target = GainOf(hundredthsDb);
    }
}

uint64_t Mixer::StreamUnderruns() const {
    std::lock_guard lock(mutex_);
    return stream_ != nullptr ? stream_->underruns : 0;
}
