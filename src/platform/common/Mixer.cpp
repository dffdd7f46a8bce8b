// The sound mixer: linear-interpolating resampler per buffer, gains with
// glides, fade-outs of replaced sounds, and a peak limiter on the sum.
#include "Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
constexpr int kFracBits = 32;
constexpr uint64_t kOne = uint64_t{1} << kFracBits;
// The fraction of a 32.32 position, from its top 24 bits (a signed 32-bit
// conversion is one instruction; an unsigned 64-bit one is not).
inline float Frac(uint64_t pos) {
    return static_cast<float>(static_cast<int32_t>((pos & (kOne - 1)) >> 8)) * (1.0f / 16777216.0f);
}
constexpr size_t kMaxTails = 32;

// Left and right factors of a pan: the far channel drops by |pan| / 100 dB.
void PanGains(int32_t pan, float& left, float& right) {
    left = pan > 0 ? Mixer::GainOf(-pan) : 1.0f;
    right = pan < 0 ? Mixer::GainOf(pan) : 1.0f;
}

// A buffer's samples are read where they are, in their own units: a 16-bit
// sample as -32768..32767, an 8-bit one (unsigned) as -128..127. The scale to
// -1..1 is a power of two folded into the gains, so the result is exactly
// what converting every sample first would give.
inline float SampleAt(const int16_t* p, size_t i) {
    return static_cast<float>(p[i]);
}
inline float SampleAt(const uint8_t* p, size_t i) {
    return static_cast<float>(static_cast<int>(p[i]) - 128);
}
template <typename T>
constexpr float kScale = sizeof(T) == 2 ? 1.0f / 32768.0f : 1.0f / 128.0f;

// The frames of a buffer that the mixer must not read: those of a locked
// range, which the game may be writing at that moment (at most two spans).
struct Fence {
    uint32_t from[2] = {0, 0};
    uint32_t count[2] = {0, 0};
    bool Holds(uint32_t i) const { return i - from[0] < count[0] || i - from[1] < count[1]; }
};

// One frame (left, right) of a buffer; a fenced frame is silence.
template <int Channels, typename T, bool Fenced>
inline void FrameAt(const T* data, uint32_t index, const Fence* fence, float& l, float& r) {
    if constexpr (Fenced) {
        if (fence->Holds(index)) {
            l = r = 0.0f;
            return;
        }
    }
    const size_t at = static_cast<size_t>(index) * Channels;
    l = SampleAt(data, at);
    r = Channels == 2 ? SampleAt(data, at + 1) : l;
}

// Where rendered frames go: stored or added in, each channel times its gain.
struct Sink {
    float* dst;
    bool add;
    float gainL, gainR;
};

// Where one voice stands while it is rendered.
struct Cursor {
    uint64_t pos;  // frame position, 32.32 fixed point
    uint64_t step;
    bool looping;
    bool ended;  // a buffer played once ran out
};

template <bool Add>
inline void Put(float* d, float l, float r, float gl, float gr) {
    if constexpr (Add) {
        d[0] += l * gl;
        d[1] += r * gr;
    } else {
        d[0] = l * gl;
        d[1] = r * gr;
    }
}

// Renders up to `frames` frames of the source into `dst` (stereo), resampled
// by linear interpolation; returns the frames rendered (fewer when a buffer
// played once ends; the rest of dst is left alone).
template <int Channels, typename T, bool Add, bool Fenced>
size_t Render(const T* __restrict data, uint32_t count, const Fence* fence, Cursor& c,
              float* __restrict dst, size_t frames, float gl, float gr) {
    size_t n = 0;
    const uint64_t last = static_cast<uint64_t>(count - 1) << kFracBits;
    while (n < frames) {
        // The frames whose neighbour frame still lies inside the buffer need no checks.
        if (c.pos < last) {
            size_t safe = static_cast<size_t>((last - c.pos - 1) / c.step + 1);
            safe = std::min(safe, frames - n);
            uint64_t pos = c.pos;
            const uint64_t step = c.step;
            float* d = dst + 2 * n;
            for (size_t k = 0; k < safe; ++k) {
                const uint32_t i = static_cast<uint32_t>(pos >> kFracBits);
                const float f = Frac(pos);
                float l0, r0, l1, r1;
                FrameAt<Channels, T, Fenced>(data, i, fence, l0, r0);
                FrameAt<Channels, T, Fenced>(data, i + 1, fence, l1, r1);
                Put<Add>(d + 2 * k, l0 + (l1 - l0) * f, r0 + (r1 - r0) * f, gl, gr);
                pos += step;
            }
            c.pos = pos;
            n += safe;
            continue;
        }
        // The last frame: its neighbour is the first (looping) or silence.
        const uint32_t i = static_cast<uint32_t>(c.pos >> kFracBits);
        if (i >= count) {
            if (!c.looping) {
                c.ended = true;
                break;
            }
            c.pos -= static_cast<uint64_t>(count) << kFracBits;
            while ((c.pos >> kFracBits) >= count) {  // a very short buffer at a high rate
                c.pos -= static_cast<uint64_t>(count) << kFracBits;
            }
            continue;
        }
        const float f = Frac(c.pos);
        float l0, r0, l1 = 0.0f, r1 = 0.0f;
        FrameAt<Channels, T, Fenced>(data, i, fence, l0, r0);
        if (c.looping) {
            FrameAt<Channels, T, Fenced>(data, 0, fence, l1, r1);
        }
        Put<Add>(dst + 2 * n, l0 + (l1 - l0) * f, r0 + (r1 - r0) * f, gl, gr);
        c.pos += c.step;
        ++n;
    }
    if (!c.looping && (c.pos >> kFracBits) >= count) {
        c.ended = true;  // the last frame has played
    }
    return n;
}

template <typename T, bool Fenced>
size_t RenderAs(uint16_t channels, const T* data, uint32_t count, const Fence* fence, Cursor& c,
                const Sink& sink, size_t frames) {
    const float gl = sink.gainL * kScale<T>, gr = sink.gainR * kScale<T>;
    if (sink.add) {
        return channels == 2
                   ? Render<2, T, true, Fenced>(data, count, fence, c, sink.dst, frames, gl, gr)
                   : Render<1, T, true, Fenced>(data, count, fence, c, sink.dst, frames, gl, gr);
    }
    return channels == 2
               ? Render<2, T, false, Fenced>(data, count, fence, c, sink.dst, frames, gl, gr)
               : Render<1, T, false, Fenced>(data, count, fence, c, sink.dst, frames, gl, gr);
}
}  // namespace

// A look-ahead peak limiter. The sound is delayed by `lookahead` frames; the
// gain for each frame is the smallest gain any frame within the look-ahead
// needs to stay within full scale, let go slowly (release) and averaged over
// the look-ahead, so it bends down smoothly before a peak arrives instead of
// flattening it, and never lets a sample out beyond -1..1.
struct Mixer::Limiter {
    Limiter(uint32_t frames, float releaseFactor)
        : lookahead(frames),
          release(releaseFactor),
          delay(2 * frames, 0.0f),
          box(frames, kGainOne),
          boxSum(static_cast<int64_t>(frames) * kGainOne),
          queue(frames + 2) {}

    void Process(float* io, size_t frames) {
        // Four running maxima, so the scan is not one long chain.
        float m[4] = {0, 0, 0, 0};
        size_t k4 = 0;
        for (; k4 + 4 <= 2 * frames; k4 += 4) {
            for (int j = 0; j < 4; ++j) {
                const float a = std::fabs(io[k4 + j]);
                m[j] = a > m[j] ? a : m[j];
            }
        }
        for (; k4 < 2 * frames; ++k4) {
            m[0] = std::max(m[0], std::fabs(io[k4]));
        }
        const float peak = std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
        if (peak <= 1.0f && calm >= lookahead) {
            Delay(io, frames);  // nothing to limit, nothing still letting go
            return;
        }
        for (size_t k = 0; k < frames; ++k) {
            const float p = std::max(std::fabs(io[2 * k]), std::fabs(io[2 * k + 1]));
            const float needed = p > 1.0f ? 1.0f / p : 1.0f;
            // The smallest need of the last lookahead + 1 frames (a rising queue).
            while (count > 0 && queue[Wrap(head + count - 1)].gain >= needed) {
                --count;
            }
            queue[Wrap(head + count)] = {index, needed};
            ++count;
            while (queue[head].index + lookahead < index) {
                head = Wrap(head + 1);
                --count;
            }
            const float least = queue[head].gain;
            held = std::min(least, 1.0f - (1.0f - held) * release);
            calm = held == 1.0f ? std::min(calm + 1, lookahead) : 0;
            // The average in whole steps of 2^-24, so the running sum never drifts.
            const int32_t step = static_cast<int32_t>(held * kGainOne);
            boxSum += step - box[boxAt];
            box[boxAt] = step;
            boxAt = boxAt + 1 == lookahead ? 0 : boxAt + 1;
            const float gain = static_cast<float>(boxSum) * perStep;
            const float l = delay[2 * delayAt], r = delay[2 * delayAt + 1];
            delay[2 * delayAt] = io[2 * k];
            delay[2 * delayAt + 1] = io[2 * k + 1];
            delayAt = delayAt + 1 == lookahead ? 0 : delayAt + 1;
            io[2 * k] = std::clamp(l * gain, -1.0f, 1.0f);
            io[2 * k + 1] = std::clamp(r * gain, -1.0f, 1.0f);
            ++index;
        }
    }

    size_t Wrap(size_t i) const { return i >= queue.size() ? i - queue.size() : i; }

    void Delay(float* io, size_t frames) {
        for (size_t k = 0; k < frames; ++k) {
            std::swap(io[2 * k], delay[2 * delayAt]);
            std::swap(io[2 * k + 1], delay[2 * delayAt + 1]);
            delayAt = delayAt + 1 == lookahead ? 0 : delayAt + 1;
        }
        index += frames;
        head = 0;
        count = 1;
        queue[0] = {index - 1, 1.0f};
        boxSum = static_cast<int64_t>(lookahead) * kGainOne;  // every entry is 1
    }

    struct Need {
        uint64_t index;
        float gain;
    };
    static constexpr int32_t kGainOne = 1 << 24;
    const uint32_t lookahead;
    const float perStep = 1.0f / (static_cast<float>(lookahead) * kGainOne);
    const float release;
    std::vector<float> delay;
    size_t delayAt = 0;
    std::vector<int32_t> box;
    int64_t boxSum;
    size_t boxAt = 0;
    std::vector<Need> queue;
    size_t head = 0, count = 0;
    uint64_t index = 0;
    float held = 1.0f;
    uint32_t calm = lookahead;  // frames in a row that needed no limiting
};

struct Mixer::Source {
    WaveFormat format{};
    uint32_t bytes = 0;
    // The buffer's bytes, the one copy of its samples: the mix reads them
    // where they are and Lock hands them out. Held as 16-bit words so that
    // 16-bit samples are read as what they are.
    std::unique_ptr<int16_t[]> words;
    uint32_t frames = 0;  // whole sample frames
    uint64_t pos = 0;     // 32.32 fixed point
    bool playing = false;
    bool looping = false;
    bool locked = false;
    Fence fence;  // while locked: the frames of the locked range
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
    float targetL = 1.0f, targetR = 1.0f;  // volume x pan
    float gainL = 1.0f, gainR = 1.0f;      // where the glide stands

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words.get()); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words.get()); }

    // Renders as RenderAs does, from this buffer's own samples.
    size_t Render(Cursor& c, const Sink& sink, size_t n) const {
        if (frames == 0) {
            c.ended = true;
            return 0;
        }
        const uint16_t ch = format.channels;
        if (format.bitsPerSample == 16) {
            return locked ? RenderAs<int16_t, true>(ch, words.get(), frames, &fence, c, sink, n)
                          : RenderAs<int16_t, false>(ch, words.get(), frames, &fence, c, sink, n);
        }
        return locked ? RenderAs<uint8_t, true>(ch, Bytes(), frames, &fence, c, sink, n)
                      : RenderAs<uint8_t, false>(ch, Bytes(), frames, &fence, c, sink, n);
    }
};

struct Mixer::Tail {
    Id id;
    uint64_t pos;
    uint64_t step;
    bool looping;
    float gainL, gainR;
    uint32_t left;  // frames of fade still to play
};

struct Mixer::Stream {
    uint16_t channels = 1;
    uint32_t rate = 0;
    std::vector<float> ring;  // `capacity` frames of `channels` samples
    uint32_t capacity = 0;
    uint32_t read = 0;   // the frame the play position is on
    uint32_t count = 0;  // frames written and not yet passed
    uint64_t frac = 0;   // how far past `read`, 0.32 fixed point
    uint64_t step = 0;
    bool paused = true;
    float gain = 0.0f;  // now, gliding to target (or to 0 while paused)
    float target = 1.0f;
    float glideStep = 0.0f;
    uint64_t underruns = 0;
};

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
    if (f->formatTag != WAVE_FORMAT_PCM || (f->channels != 1 && f->channels != 2) ||
        (f->bitsPerSample != 8 && f->bitsPerSample != 16) || f->samplesPerSec < FREQUENCY_MIN ||
        f->samplesPerSec > FREQUENCY_MAX) {
        return ERR_SND_BADFORMAT;
    }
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
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

Mixer::Source* Mixer::Find(Id id) {
    auto it = sources_.find(id);
    return it != sources_.end() ? it->second.get() : nullptr;
}

const Mixer::Source* Mixer::Find(Id id) const {
    auto it = sources_.find(id);
    return it != sources_.end() ? it->second.get() : nullptr;
}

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
    source->frames = bytes / format.blockAlign;
    source->words.reset(new (std::nothrow) int16_t[(static_cast<size_t>(bytes) + 1) / 2]);
    if (source->words == nullptr) {
        return 0;
    }
    // Silence: 0 for 16-bit samples, 0x80 for 8-bit ones.
    std::memset(source->words.get(), format.bitsPerSample == 8 ? 0x80 : 0, bytes);
    std::lock_guard lock(mutex_);
    Id id = nextId_++;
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
    if (s == nullptr || s->locked || first == 0 || offset >= s->bytes ||
        first > s->bytes - offset || second > offset) {
        return {};
    }
    // The frames the range touches, a frame cut by either end included.
    const uint32_t align = s->format.blockAlign;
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
    return {s->Bytes() + offset, second > 0 ? s->Bytes() : nullptr};
}

void Mixer::Unlock(Id id) {
    std::lock_guard lock(mutex_);
    if (Source* s = Find(id)) {
        s->locked = false;
        s->fence = Fence{};
    }
}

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
    if (!s->playing) {
        s->playing = true;
        s->gainL = s->targetL;
        s->gainR = s->targetR;
    }
}

void Mixer::Stop(Id id) {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    if (s == nullptr || !s->playing) {
        return;
    }
    AddTail(*s, id);
    s->playing = false;
}

void Mixer::SetPosition(Id id, uint32_t bytePosition) {
    std::lock_guard lock(mutex_);
    Source* s = Find(id);
    if (s == nullptr) {
        return;
    }
    uint32_t frame = std::min(bytePosition / s->format.blockAlign, s->frames);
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
    stream->step = (static_cast<uint64_t>(format.samplesPerSec) << kFracBits) / outputRate_;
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
    uint32_t at = st.read + st.count;
    if (at >= st.capacity) {
        at -= st.capacity;
    }
    for (uint32_t f = 0; f < take; ++f) {
        float* dst = st.ring.data() + static_cast<size_t>(at) * st.channels;
        for (uint16_t c = 0; c < st.channels; ++c) {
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
}

void Mixer::SetStreamVolume(int32_t hundredthsDb) {
    std::lock_guard lock(mutex_);
    if (stream_ != nullptr) {
        stream_->target = GainOf(hundredthsDb);
    }
}

uint64_t Mixer::StreamUnderruns() const {
    std::lock_guard lock(mutex_);
    return stream_ != nullptr ? stream_->underruns : 0;
}

namespace {
// Adds `n` frames of the stream's contiguous ring frames from `base`, read at
// 0.32 positions from `pos`, at one gain; returns the position after them.
template <int Channels>
uint64_t AddStreamRun(const float* __restrict base, uint64_t pos, uint64_t step, float gain,
                      float* __restrict out, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = static_cast<uint32_t>(pos >> kFracBits);
        const float f = Frac(pos);
        const float* a = base + static_cast<size_t>(i) * Channels;
        const float l = a[0] + (a[Channels] - a[0]) * f;
        const float r = Channels == 2 ? a[1] + (a[Channels + 1] - a[1]) * f : l;
        out[2 * k] += l * gain;
        out[2 * k + 1] += r * gain;
        pos += step;
    }
    return pos;
}
}  // namespace

void Mixer::MixStream(float* out, size_t frames) {
    Stream& st = *stream_;
    const float target = st.paused ? 0.0f : st.target;
    if (st.paused && st.gain == 0.0f) {
        return;  // silent and holding its place
    }
    const uint32_t channels = st.channels;
    size_t k = 0;
    while (k < frames) {
        if (st.count < 2) {
            st.underruns += frames - k;  // nothing to play until the producer writes more
            return;
        }
        // At a steady gain, the frames up to the ring's end (or the written
        // end) go in one run.
        const uint32_t limit = std::min(st.count, st.capacity - st.read);
        const uint64_t last = static_cast<uint64_t>(limit - 1) << kFracBits;
        if (st.gain == target && limit >= 2 && st.frac < last) {
            const size_t safe = std::min<size_t>(
                frames - k, static_cast<size_t>((last - st.frac - 1) / st.step + 1));
            const float* base = st.ring.data() + static_cast<size_t>(st.read) * channels;
            const uint64_t pos =
                channels == 2 ? AddStreamRun<2>(base, st.frac, st.step, st.gain, out + 2 * k, safe)
                              : AddStreamRun<1>(base, st.frac, st.step, st.gain, out + 2 * k, safe);
            const uint32_t whole = std::min(static_cast<uint32_t>(pos >> kFracBits), st.count - 1);
            st.frac = pos - (static_cast<uint64_t>(whole) << kFracBits);
            st.read += whole;
            if (st.read >= st.capacity) {
                st.read -= st.capacity;
            }
            st.count -= whole;
            k += safe;
            continue;
        }
        // One frame at a time: while the gain glides, and across the ring's end.
        if (st.gain != target) {
            const float d = target - st.gain;
            st.gain = std::fabs(d) <= st.glideStep
                          ? target
                          : st.gain + (d > 0 ? st.glideStep : -st.glideStep);
        }
        uint32_t next = st.read + 1;
        if (next == st.capacity) {
            next = 0;
        }
        const float* a = st.ring.data() + static_cast<size_t>(st.read) * channels;
        const float* b = st.ring.data() + static_cast<size_t>(next) * channels;
        const float f = Frac(st.frac);
        const float l = a[0] + (b[0] - a[0]) * f;
        const float r = channels == 2 ? a[1] + (b[1] - a[1]) * f : l;
        out[2 * k] += l * st.gain;
        out[2 * k + 1] += r * st.gain;
        st.frac += st.step;
        while (st.frac >= kOne && st.count >= 2) {
            st.frac -= kOne;
            st.read = next;
            --st.count;
            if (++next == st.capacity) {
                next = 0;
            }
        }
        ++k;
    }
}

void Mixer::Mix(float* out, size_t frames) {
    std::lock_guard lock(mutex_);
    while (frames > 0) {
        size_t n = std::min(frames, kBlock);
        MixBlock(out, n);
        out += 2 * n;
        frames -= n;
    }
}

void Mixer::MixBlock(float* out, size_t frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    float* tmp = scratch_.data();

    for (auto& [id, sp] : sources_) {
        Source& s = *sp;
        if (!s.playing) {
            continue;
        }
        Cursor c{s.pos, StepOf(s), s.looping, false};
        if (s.gainL == s.targetL && s.gainR == s.targetR) {
            s.Render(c, {out, true, s.gainL, s.gainR}, frames);
        } else {
            // The gains glide to their targets, then hold.
            size_t got = s.Render(c, {tmp, false, 1, 1}, frames);
            const float stepL = (s.targetL - s.gainL) / static_cast<float>(glideFrames_);
            const float stepR = (s.targetR - s.gainR) / static_cast<float>(glideFrames_);
            for (size_t k = 0; k < got; ++k) {
                if (std::fabs(s.targetL - s.gainL) <= std::fabs(stepL) &&
                    std::fabs(s.targetR - s.gainR) <= std::fabs(stepR)) {
                    s.gainL = s.targetL;
                    s.gainR = s.targetR;
                } else {
                    s.gainL += stepL;
                    s.gainR += stepR;
                }
                out[2 * k] += tmp[2 * k] * s.gainL;
                out[2 * k + 1] += tmp[2 * k + 1] * s.gainR;
            }
        }
        s.pos = c.pos;
        if (c.ended) {
            s.playing = false;
            s.pos = 0;
        }
    }

    for (Tail& t : tails_) {
        const Source* s = Find(t.id);
        if (s == nullptr) {
            t.left = 0;
            continue;
        }
        size_t want = std::min<size_t>(frames, t.left);
        Cursor c{t.pos, t.step, t.looping, false};
        size_t got = s->Render(c, {tmp, false, 1, 1}, want);
        const float fade = 1.0f / static_cast<float>(fadeFrames_);
        for (size_t k = 0; k < got; ++k) {
            const float g = static_cast<float>(t.left - k) * fade;
            out[2 * k] += tmp[2 * k] * t.gainL * g;
            out[2 * k + 1] += tmp[2 * k + 1] * t.gainR * g;
        }
        t.pos = c.pos;
        t.left = c.ended ? 0 : t.left - static_cast<uint32_t>(got);
    }
    tails_.erase(
        std::remove_if(tails_.begin(), tails_.end(), [](const Tail& t) { return t.left == 0; }),
        tails_.end());

    // The effects' own volume (a change glides across the block), the
    // stream, the master volume, then the limiter.
    if (effects_ != effectsTarget_) {
        const float step = (effectsTarget_ - effects_) / static_cast<float>(frames);
        for (size_t k = 0; k < frames; ++k) {
            effects_ += step;
            out[2 * k] *= effects_;
            out[2 * k + 1] *= effects_;
        }
        effects_ = effectsTarget_;
    } else if (effects_ != 1.0f) {
        for (size_t k = 0; k < 2 * frames; ++k) {
            out[k] *= effects_;
        }
    }
    if (stream_ != nullptr) {
        MixStream(out, frames);
    }
    const float master = master_;
    if (master != 1.0f) {
        for (size_t k = 0; k < 2 * frames; ++k) {
            out[k] *= master;
        }
    }
    limiter_->Process(out, frames);
}
