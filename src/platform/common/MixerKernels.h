#pragma once
// The mixer's kernels (Mixer.cpp, MixerMix.cpp): 32.32 positions, the
// linear-interpolating reads of 8- and 16-bit frames, the pairs read four
// samples at a time where the processor can, and the renders of a buffer's
// frames into the mix at a gain.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Mixer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mixer {
constexpr int kFracBits = 32;
constexpr uint64_t kOne = uint64_t{1} << kFracBits;
// The fraction of a 32.32 position, from its top 24 bits (a signed 32-bit
// conversion is one instruction; an unsigned 64-bit one is not).
inline float Frac(uint64_t pos) {
    return static_cast<float>(static_cast<int32_t>((pos & (kOne - 1)) >> 8)) * (1.0f / 16777216.0f);
}
constexpr size_t kMaxTails = 32;

// Left and right factors of a pan: the far channel drops by |pan| / 100 dB.
inline void PanGains(int32_t pan, float& left, float& right) {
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
}  // namespace mixer
