#pragma once
// The mixer's parts (Mixer.cpp, MixerMix.cpp): the limiter on the sum, a
// buffer's source, the fade-out of a replaced sound, and the music's stream.
#include <cstdint>
#include <memory>
#include <vector>

#include "Mixer.h"
#include "MixerKernels.h"

// Only the mixer's own files include this header: they use the kernels unqualified.
using namespace mixer;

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
