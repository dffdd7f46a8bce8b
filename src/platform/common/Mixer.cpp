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
constexpr float kFracScale = 1.0f / static_cast<float>(kOne);
constexpr size_t kMaxTails = 32;

// Left and right factors of a pan: the far channel drops by |pan| / 100 dB.
void PanGains(int32_t pan, float& left, float& right) {
    left = pan > 0 ? Mixer::GainOf(-pan) : 1.0f;
    right = pan < 0 ? Mixer::GainOf(pan) : 1.0f;
}

template <int Bits>
inline float SampleAt(const uint8_t* p) {
    if constexpr (Bits == 8) {
        return (static_cast<float>(*p) - 128.0f) * (1.0f / 128.0f);
    } else {
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v) * (1.0f / 32768.0f);
    }
}

// One frame (left, right) of the source at a whole frame index.
template <int Bits, int Channels>
inline void FrameAt(const uint8_t* data, uint32_t index, float& l, float& r) {
    constexpr int kBytes = Bits / 8;
    const uint8_t* p = data + static_cast<size_t>(index) * kBytes * Channels;
    l = SampleAt<Bits>(p);
    r = Channels == 2 ? SampleAt<Bits>(p + kBytes) : l;
}

// Where one voice stands while it is rendered.
struct Cursor {
    uint64_t pos;  // frame position, 32.32 fixed point
    uint64_t step;
    bool looping;
    bool ended;  // a buffer played once ran out
};

// Renders up to `frames` frames of the source into `dst` (stereo), resampled
// by linear interpolation; returns the frames written (fewer when a buffer
// played once ends; the rest of dst is left alone).
template <int Bits, int Channels>
size_t Render(const uint8_t* data, uint32_t count, Cursor& c, float* dst, size_t frames) {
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
                const float f = static_cast<float>(pos & (kOne - 1)) * kFracScale;
                float l0, r0, l1, r1;
                FrameAt<Bits, Channels>(data, i, l0, r0);
                FrameAt<Bits, Channels>(data, i + 1, l1, r1);
                d[2 * k] = l0 + (l1 - l0) * f;
                d[2 * k + 1] = r0 + (r1 - r0) * f;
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
        const float f = static_cast<float>(c.pos & (kOne - 1)) * kFracScale;
        float l0, r0, l1 = 0.0f, r1 = 0.0f;
        FrameAt<Bits, Channels>(data, i, l0, r0);
        if (c.looping) {
            FrameAt<Bits, Channels>(data, 0, l1, r1);
        }
        dst[2 * n] = l0 + (l1 - l0) * f;
        dst[2 * n + 1] = r0 + (r1 - r0) * f;
        c.pos += c.step;
        ++n;
    }
    return n;
}

size_t RenderAny(const WaveFormat& fmt, const uint8_t* data, uint32_t count, Cursor& c, float* dst,
                 size_t frames) {
    if (count == 0) {
        c.ended = true;
        return 0;
    }
    if (fmt.bitsPerSample == 8) {
        return fmt.channels == 2 ? Render<8, 2>(data, count, c, dst, frames)
                                 : Render<8, 1>(data, count, c, dst, frames);
    }
    return fmt.channels == 2 ? Render<16, 2>(data, count, c, dst, frames)
                             : Render<16, 1>(data, count, c, dst, frames);
}
}  // namespace

struct Mixer::Source {
    WaveFormat format{};
    std::vector<uint8_t> data;
    uint32_t frames = 0;  // whole sample frames in data
    uint64_t pos = 0;     // 32.32 fixed point
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
    float targetL = 1.0f, targetR = 1.0f;  // volume x pan
    float gainL = 1.0f, gainR = 1.0f;      // where the glide stands
};

struct Mixer::Tail {
    Id id;
    uint64_t pos;
    uint64_t step;
    bool looping;
    float gainL, gainR;
    uint32_t left;  // frames of fade still to play
};

Mixer::Mixer(uint32_t outputRate)
    : outputRate_(std::max<uint32_t>(outputRate, 1000)),
      fadeFrames_(std::max<uint32_t>(outputRate_ / 200, 8)),    // 5 ms
      glideFrames_(std::max<uint32_t>(outputRate_ / 1000, 4)),  // 1 ms
      limiterRelease_(static_cast<float>(std::exp(-1.0 / (0.08 * outputRate_)))),
      scratch_(2 * kBlock) {}

Mixer::~Mixer() = default;

bool Mixer::Playable(const WaveFormat& f) {
    return f.formatTag == WAVE_FORMAT_PCM && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= FREQUENCY_MIN &&
           f.samplesPerSec <= FREQUENCY_MAX && f.blockAlign == f.channels * f.bitsPerSample / 8;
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
    try {
        source->data.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    source->format = format;
    source->frames = bytes / format.blockAlign;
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
    if (s == nullptr || data == nullptr || offset >= s->data.size()) {
        return;
    }
    size_t n = std::min<size_t>(bytes, s->data.size() - offset);
    std::memcpy(s->data.data() + offset, data, n);
}

void Mixer::Read(Id id, uint32_t offset, void* out, uint32_t bytes) const {
    std::lock_guard lock(mutex_);
    const Source* s = Find(id);
    if (s == nullptr || out == nullptr || offset >= s->data.size()) {
        return;
    }
    size_t n = std::min<size_t>(bytes, s->data.size() - offset);
    std::memcpy(out, s->data.data() + offset, n);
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
        size_t got = RenderAny(s.format, s.data.data(), s.frames, c, tmp, frames);
        // The gains glide to their targets, then hold.
        const float stepL = (s.targetL - s.gainL) / static_cast<float>(glideFrames_);
        const float stepR = (s.targetR - s.gainR) / static_cast<float>(glideFrames_);
        size_t k = 0;
        if (s.gainL != s.targetL || s.gainR != s.targetR) {
            for (; k < got; ++k) {
                if (std::fabs(s.targetL - s.gainL) <= std::fabs(stepL) &&
                    std::fabs(s.targetR - s.gainR) <= std::fabs(stepR)) {
                    s.gainL = s.targetL;
                    s.gainR = s.targetR;
                    break;
                }
                s.gainL += stepL;
                s.gainR += stepR;
                out[2 * k] += tmp[2 * k] * s.gainL;
                out[2 * k + 1] += tmp[2 * k + 1] * s.gainR;
            }
        }
        const float gl = s.gainL, gr = s.gainR;
        for (; k < got; ++k) {
            out[2 * k] += tmp[2 * k] * gl;
            out[2 * k + 1] += tmp[2 * k + 1] * gr;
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
        size_t got = RenderAny(s->format, s->data.data(), s->frames, c, tmp, want);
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

    // Master volume, then the limiter: the envelope follows the peaks at once
    // and lets go slowly, and above full scale the gain is its inverse, so no
    // sample ever leaves -1..1.
    float env = limiterEnvelope_;
    const float release = limiterRelease_;
    const float master = master_;
    for (size_t k = 0; k < frames; ++k) {
        float l = out[2 * k] * master;
        float r = out[2 * k + 1] * master;
        float peak = std::max(std::fabs(l), std::fabs(r));
        env = std::max(peak, 1.0f + (env - 1.0f) * release);
        if (env > 1.0f) {
            const float g = 1.0f / env;
            l *= g;
            r *= g;
        }
        out[2 * k] = std::clamp(l, -1.0f, 1.0f);
        out[2 * k + 1] = std::clamp(r, -1.0f, 1.0f);
    }
    limiterEnvelope_ = env;
}
