// The sound mixer: linear-interpolating resampler per buffer, gains with
// glides, fade-outs of replaced sounds, and a peak limiter on the sum.
#include "Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The two frames a position lies between, as one word: their samples as
// they are stored (2 to 8 bytes), read at once.
template <int Channels, typename T>
using PairWord =
    std::conditional_t<sizeof(T) * Channels == 1, uint16_t,
                       std::conditional_t<sizeof(T) * Channels == 2, uint32_t, uint64_t>>;

template <int Channels, typename T>
inline PairWord<Channels, T> PairAt(const T* data, size_t frame) {
    PairWord<Channels, T> w;
    std::memcpy(&w, data + frame * Channels, sizeof w);
    return w;
}

// Sample c of the first (0) or second (1) frame of a pair, in its own units.
template <int Channels, typename T>
inline float PairSample(PairWord<Channels, T> w, int frame, int c) {
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&w) + (frame * Channels + c) * sizeof(T),
                sizeof v);
    return SampleAt(&v, 0);
}

#if defined(__SSE2__)
// The four pairs of words at `w` (each as in PairWord) as float samples in
// their own units: first[c] / second[c] hold channel c of the first and
// second frames of the four pairs.
template <int Channels, typename T>
inline void UnpackPairs(const PairWord<Channels, T>* w, __m128* first, __m128* second) {
    if constexpr (sizeof(T) == 2 && Channels == 1) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
        first[0] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16));
        second[0] = _mm_cvtepi32_ps(_mm_srai_epi32(v, 16));
    } else if constexpr (sizeof(T) == 1 && Channels == 1) {
        // Four 16-bit words: widen to 32 bits, then the low and the high byte.
        const __m128i v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w)),
                                             _mm_setzero_si128());
        const __m128i bias = _mm_set1_epi32(128), low = _mm_set1_epi32(0xFF);
        first[0] = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_and_si128(v, low), bias));
        second[0] = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_srli_epi32(v, 8), bias));
    } else if constexpr (sizeof(T) == 1 && Channels == 2) {
        // Four 32-bit words: left, right of the first frame, then of the second.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
        const __m128i bias = _mm_set1_epi32(128), low = _mm_set1_epi32(0xFF);
        first[0] = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_and_si128(v, low), bias));
        first[1] = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(v, 8), low), bias));
        second[0] = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(v, 16), low), bias));
        second[1] = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_srli_epi32(v, 24), bias));
    } else {
        // Four 64-bit words: (left, right) of the first frame, then of the second.
        const __m128 v0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
        const __m128 v1 =
            _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 2)));
        const __m128i a = _mm_castps_si128(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i b = _mm_castps_si128(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1)));
        first[0] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16));
        first[1] = _mm_cvtepi32_ps(_mm_srai_epi32(a, 16));
        second[0] = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
        second[1] = _mm_cvtepi32_ps(_mm_srai_epi32(b, 16));
    }
}
#endif

// Renders `n` frames whose neighbour frames all lie inside the buffer, from
// 32.32 position `pos`; returns the position after them. A piece of frames at
// a time: first the two frames each one lies between (one after the other:
// where they are depends on the position), then the arithmetic of the whole
// piece, four frames at once where the processor can, exactly as FrameAt and
// Put would do it one by one.
template <int Channels, typename T, bool Add>
uint64_t RenderRun(const T* __restrict data, uint64_t pos, uint64_t step, float* __restrict d,
                   size_t n, float gl, float gr) {
    constexpr size_t kPiece = 64;
    alignas(16) PairWord<Channels, T> pairs[kPiece];
    while (n > 0) {
        const size_t m = std::min(n, kPiece);
        const uint64_t start = pos;
        for (size_t k = 0; k < m; ++k) {
            pairs[k] = PairAt<Channels, T>(data, static_cast<size_t>(pos >> kFracBits));
            pos += step;
        }
        size_t k = 0;
#if defined(__SSE2__)
        // The fractions: the low 32 bits of the positions, which 32-bit
        // arithmetic gives exactly.
        const uint32_t low = static_cast<uint32_t>(start), stepLow = static_cast<uint32_t>(step);
        __m128i frac = _mm_setr_epi32(
            static_cast<int32_t>(low), static_cast<int32_t>(low + stepLow),
            static_cast<int32_t>(low + 2 * stepLow), static_cast<int32_t>(low + 3 * stepLow));
        const __m128i fracStep = _mm_set1_epi32(static_cast<int32_t>(4 * stepLow));
        const __m128 unit = _mm_set1_ps(1.0f / 16777216.0f);
        const __m128 vl = _mm_set1_ps(gl), vr = _mm_set1_ps(gr);
        for (; k + 4 <= m; k += 4) {
            const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(frac, 8)), unit);
            frac = _mm_add_epi32(frac, fracStep);
            __m128 x[2], y[2];
            UnpackPairs<Channels, T>(pairs + k, x, y);
            const __m128 l = _mm_add_ps(x[0], _mm_mul_ps(_mm_sub_ps(y[0], x[0]), f));
            const __m128 r =
                Channels == 2 ? _mm_add_ps(x[1], _mm_mul_ps(_mm_sub_ps(y[1], x[1]), f)) : l;
            const __m128 pl = _mm_mul_ps(l, vl), pr = _mm_mul_ps(r, vr);
            __m128 lo = _mm_unpacklo_ps(pl, pr), hi = _mm_unpackhi_ps(pl, pr);
            float* o = d + 2 * k;
            if constexpr (Add) {
                lo = _mm_add_ps(_mm_loadu_ps(o), lo);
                hi = _mm_add_ps(_mm_loadu_ps(o + 4), hi);
            }
            _mm_storeu_ps(o, lo);
            _mm_storeu_ps(o + 4, hi);
        }
#endif
        for (; k < m; ++k) {
            const float f = Frac(start + k * step);
            const float x = PairSample<Channels, T>(pairs[k], 0, 0);
            const float y = PairSample<Channels, T>(pairs[k], 1, 0);
            const float l = x + (y - x) * f;
            float r = l;
            if constexpr (Channels == 2) {
                const float x1 = PairSample<Channels, T>(pairs[k], 0, 1);
                const float y1 = PairSample<Channels, T>(pairs[k], 1, 1);
                r = x1 + (y1 - x1) * f;
            }
            Put<Add>(d + 2 * k, l, r, gl, gr);
        }
        d += 2 * m;
        n -= m;
    }
    return pos;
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
            if constexpr (Fenced) {
                for (size_t k = 0; k < safe; ++k) {
                    const uint32_t i = static_cast<uint32_t>(pos >> kFracBits);
                    const float f = Frac(pos);
                    float l0, r0, l1, r1;
                    FrameAt<Channels, T, Fenced>(data, i, fence, l0, r0);
                    FrameAt<Channels, T, Fenced>(data, i + 1, fence, l1, r1);
                    Put<Add>(d + 2 * k, l0 + (l1 - l0) * f, r0 + (r1 - r0) * f, gl, gr);
                    pos += step;
                }
            } else {
                pos = RenderRun<Channels, T, Add>(data, pos, step, d, safe, gl, gr);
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
//
// The work is done in passes over a block: the need of every frame (four at a
// time where the processor can), then the one pass that must go frame by frame
// (the smallest need of the window, the release, the average), then the gain
// on the delayed frames (four samples at a time). The smallest need of the
// last lookahead + 1 frames comes from the blocks of that many frames the
// frames fall into (van Herk / Gil-Werman): the smallest of the current
// block so far, and the smallest of the rest of the previous block, so that no
// frame costs more than a few comparisons and none depends on the sound.
struct Mixer::Limiter {
    Limiter(uint32_t frames, float releaseFactor)
        : lookahead(frames),
          window(frames + 1),
          release(releaseFactor),
          history(2 * (static_cast<size_t>(frames) + kBlock), 0.0f),
          box(frames, kGainOne),
          boxSum(static_cast<int64_t>(frames) * kGainOne),
          needs(window, 1.0f),
          restOfPrevious(window + 1, 1.0f),
          need(kBlock),
          gains(kBlock) {}

    void Process(float* io, size_t frames) {
        while (frames > 0) {
            const size_t n = std::min(frames, kBlock);
            ProcessBlock(io, n);
            io += 2 * n;
            frames -= n;
        }
    }

    void ProcessBlock(float* io, size_t frames) {
        // The frames go in behind the delayed ones.
        float* delayed = history.data();
        std::memcpy(delayed + 2 * lookahead, io, 2 * frames * sizeof(float));
        const float peak = Needs(io, frames);
        if (peak <= 1.0f && calm >= lookahead) {
            // Nothing to limit, nothing still letting go: every need is 1.
            std::memcpy(io, delayed, 2 * frames * sizeof(float));
            blockAt = static_cast<uint32_t>((blockAt + frames) % window);
            prefix = 1.0f;
            std::fill(needs.begin(), needs.end(), 1.0f);
            std::fill(restOfPrevious.begin(), restOfPrevious.end(), 1.0f);
        } else {
            Gains(frames);
            Apply(delayed, io, frames);
        }
        std::memmove(delayed, delayed + 2 * frames, 2 * lookahead * sizeof(float));
    }

    // The gain each frame needs to stay within full scale (1 / its larger
    // channel, at most 1) into `need`; returns the block's peak.
    float Needs(const float* io, size_t frames) {
        size_t k = 0;
        float peak = 0.0f;
#if defined(__SSE2__)
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 one = _mm_set1_ps(1.0f);
        __m128 highest = _mm_setzero_ps();
        for (; k + 4 <= frames; k += 4) {
            const __m128 a = _mm_and_ps(_mm_loadu_ps(io + 2 * k), magnitude);
            const __m128 b = _mm_and_ps(_mm_loadu_ps(io + 2 * k + 4), magnitude);
            const __m128 p = _mm_max_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)),
                                        _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            highest = _mm_max_ps(highest, p);
            _mm_storeu_ps(need.data() + k, _mm_div_ps(one, _mm_max_ps(p, one)));
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, highest);
        peak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
#endif
        for (; k < frames; ++k) {
            const float p = std::max(std::fabs(io[2 * k]), std::fabs(io[2 * k + 1]));
            peak = std::max(peak, p);
            need[k] = 1.0f / std::max(p, 1.0f);
        }
        return peak;
    }

    // Frame by frame: the smallest need within the look-ahead, the release,
    // and the average over the look-ahead (in whole steps of 2^-24, so the
    // running sum never drifts), into `gains`.
    void Gains(size_t frames) {
        // The running state in locals, so that it stays in registers.
        uint32_t at = blockAt;
        float least = prefix, h = held;
        uint32_t still = calm;
        size_t boxIndex = boxAt;
        int64_t sum = boxSum;
        float* blockNeeds = needs.data();
        float* rest = restOfPrevious.data();
        int32_t* steps = box.data();
        for (size_t k = 0; k < frames; ++k) {
            const float n = need[k];
            blockNeeds[at] = n;
            least = std::min(least, n);
            const float smallest = std::min(rest[at + 1], least);
            if (++at == window) {
                // The block is whole: the smallest need from each of its
                // frames to its end, for the frames of the next block.
                float m = 1.0f;
                for (uint32_t j = window; j-- > 0;) {
                    m = std::min(m, blockNeeds[j]);
                    rest[j] = m;
                }
                at = 0;
                least = 1.0f;
            }
            h = std::min(smallest, 1.0f - (1.0f - h) * release);
            still = h == 1.0f ? std::min(still + 1, lookahead) : 0;
            const int32_t step = static_cast<int32_t>(h * kGainOne);
            sum += step - steps[boxIndex];
            steps[boxIndex] = step;
            boxIndex = boxIndex + 1 == lookahead ? 0 : boxIndex + 1;
            gains[k] = static_cast<float>(sum) * perStep;
        }
        blockAt = at;
        prefix = least;
        held = h;
        calm = still;
        boxAt = boxIndex;
        boxSum = sum;
    }

    // The delayed frames times their gains, within full scale, into `out`.
    void Apply(const float* delayed, float* out, size_t frames) {
        size_t k = 0;
#if defined(__SSE2__)
        const __m128 top = _mm_set1_ps(1.0f), bottom = _mm_set1_ps(-1.0f);
        for (; k + 2 <= frames; k += 2) {
            const __m128 g = _mm_castsi128_ps(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gains.data() + k)));
            const __m128 pair = _mm_unpacklo_ps(g, g);  // g0 g0 g1 g1
            const __m128 v = _mm_mul_ps(_mm_loadu_ps(delayed + 2 * k), pair);
            _mm_storeu_ps(out + 2 * k, _mm_max_ps(_mm_min_ps(v, top), bottom));
        }
#endif
        for (; k < frames; ++k) {
            out[2 * k] = std::clamp(delayed[2 * k] * gains[k], -1.0f, 1.0f);
            out[2 * k + 1] = std::clamp(delayed[2 * k + 1] * gains[k], -1.0f, 1.0f);
        }
    }

    static constexpr int32_t kGainOne = 1 << 24;
    const uint32_t lookahead;
    const uint32_t window;  // the frames whose needs count: the look-ahead and the frame itself
    const float perStep = 1.0f / (static_cast<float>(lookahead) * kGainOne);
    const float release;
    std::vector<float> history;  // the last `lookahead` frames, then the block's
    std::vector<int32_t> box;
    int64_t boxSum;
    size_t boxAt = 0;
    std::vector<float> needs;           // of the current block of `window` frames
    std::vector<float> restOfPrevious;  // [j]: the smallest need of the previous block from j on
    uint32_t blockAt = 0;               // where in its block the next frame falls
    float prefix = 1.0f;                // the smallest need of the current block so far
    std::vector<float> need, gains;     // per frame of the block being processed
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
    sound_.notify_all();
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
    if (!paused) {
        sound_.notify_all();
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
    silentBlocks_ = std::all_of(out, out + 2 * frames, [](float v) { return v == 0.0f; })
                        ? silentBlocks_ + 1
                        : 0;
    limiter_->Process(out, frames);
}

// Two silent blocks in a row: what the limiter held back has come out.
bool Mixer::Silent() const {
    if (silentBlocks_ < 2 || limiter_->calm < limiter_->lookahead || !tails_.empty() ||
        (stream_ != nullptr && (!stream_->paused || stream_->gain != 0.0f))) {
        return false;
    }
    return std::none_of(sources_.begin(), sources_.end(),
                        [](const auto& entry) { return entry.second->playing; });
}

bool Mixer::WaitWhileSilent(std::chrono::milliseconds most) {
    std::unique_lock lock(mutex_);
    if (neverWait_ || !Silent()) {
        return false;
    }
    sound_.wait_for(lock, most, [this] { return neverWait_ || !Silent(); });
    return true;
}

void Mixer::StopWaiting() {
    {
        std::lock_guard lock(mutex_);
        neverWait_ = true;
    }
    sound_.notify_all();
}
