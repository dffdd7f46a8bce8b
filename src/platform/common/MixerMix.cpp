// The mix: every playing buffer and the music's stream into one block, then
// the limiter; and the audio thread's wait while nothing can sound.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Mixer.h"
#include "MixerParts.h"

namespace {
// Adds `n` frames of the stream's contiguous ring frames from `base`, read at
// 0.32 positions from `pos`, at one gain; returns the position after them.
template <int Channels>
uint64_t AddStreamRun(const float* __restrict base, uint64_t pos, uint64_t step, float gain,
                      float* __restrict out, size_t n) {
    // Each output frame blends ring frame i with frame i + 1, so the caller must choose `n` so
    // that i + 1 still lies in the contiguous run. MixStream does this by keeping each position it
    // starts from below the run's last frame.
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
    // Pausing is a glide towards 0 rather than a cut. The early return below applies only once
    // that glide has reached exactly 0, and until then the ring goes on being consumed.
    const float target = st.paused ? 0.0f : st.target;
    if (st.paused && st.gain == 0.0f) {
        return;  // silent and holding its place
    }
    const uint32_t channels = st.channels;
    size_t k = 0;
    while (k < frames) {
        // Interpolation needs a frame and its right neighbour, so one frame alone cannot be
        // played. Underruns are counted in output frames, and the rest of the block keeps what the
        // effects put there.
        if (st.count < 2) {
            st.underruns += frames - k;  // nothing to play until the producer writes more
            return;
        }
        // At a steady gain, the frames up to the ring's end (or the written
        // end) go in one run.
        const uint32_t limit = std::min(st.count, st.capacity - st.read);
        // Positions strictly below `last` have their right neighbour inside the run. When `read`
        // stands on the ring's final frame, limit is 1 and the single-frame path below takes the
        // step across the end.
        const uint64_t last = static_cast<uint64_t>(limit - 1) << kFracBits;
        if (st.gain == target && limit >= 2 && st.frac < last) {
            // Counts the steps that start below `last`. With limit 3 (last = 2.0), frac 0.5 and
            // step 1.0 the division gives 1, so safe is 2: positions 0.5 and 1.5. The step must
            // not be 0.
            const size_t safe = std::min<size_t>(
                frames - k, static_cast<size_t>((last - st.frac - 1) / st.step + 1));
            const float* base = st.ring.data() + static_cast<size_t>(st.read) * channels;
            const uint64_t pos =
                channels == 2 ? AddStreamRun<2>(base, st.frac, st.step, st.gain, out + 2 * k, safe)
                              : AddStreamRun<1>(base, st.frac, st.step, st.gain, out + 2 * k, safe);
            // At least one frame stays in the ring, even when the step jumps past everything
            // written; what could not be passed is carried in `frac`. With the numbers above pos
            // ends at 2.5, so whole is 2 and frac is 0.5.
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
            // Landing exactly on the target matters: the fast path and the paused return both
            // compare gains for equality. With glideStep 0.01, a gain of 0.995 going to 1 jumps
            // straight to 1.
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
        // A step above 1.0 can pass several frames at once, hence a loop. It stops with one frame
        // left, and the outer loop then counts the underrun.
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
    // The lock is held across all the blocks, so nothing else that takes mutex_ can change the
    // sources between two of them.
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
        // Render moves this cursor, not the source; the position is written back after either
        // branch. A steady source goes straight into `out`, while a gliding one is rendered at
        // gain 1 into scratch because its gain differs from frame to frame.
        Cursor c{s.pos, StepOf(s), s.looping, false};
        if (s.gainL == s.targetL && s.gainR == s.targetR) {
            s.Render(c, {out, true, s.gainL, s.gainR}, frames);
        } else {
            // The gains glide to their targets, then hold.
            size_t got = s.Render(c, {tmp, false, 1, 1}, frames);
            // The step is one glideFrames_-th of the distance left at the start of this block, so
            // a glide that outlasts the block goes on with smaller steps. A side already at its
            // target has step 0 and passes the test below at once.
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
        // A tail has no samples of its own: it reads those of the source with its id. If that
        // source is gone, the fade is dropped.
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
            // The fade is linear in the frames left. With fadeFrames_ 256 and left 256 the factors
            // run 256/256, 255/256 and so on down to 1/256, and they carry on across blocks
            // because `left` is kept.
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
        // Repeated adding leaves a rounding error; the exact value makes the next block's
        // comparison see a finished glide.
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
    // Counted before the limiter, whose output lags by its look-ahead. Only exact zeros count as
    // silence.
    silentBlocks_ = std::all_of(out, out + 2 * frames, [](float v) { return v == 0.0f; })
                        ? silentBlocks_ + 1
                        : 0;
    limiter_->Process(out, frames);
}

// Two silent blocks in a row: what the limiter held back has come out.
bool Mixer::Silent() const {
    // An unpaused stream counts as sound even when its ring is empty, and a paused one until its
    // gain has reached 0. `calm` below the look-ahead means the limiter is still letting go.
    if (silentBlocks_ < 2 || limiter_->calm < limiter_->lookahead || !tails_.empty() ||
        (stream_ != nullptr && (!stream_->paused || stream_->gain != 0.0f))) {
        return false;
    }
    return std::none_of(sources_.begin(), sources_.end(),
                        [](const auto& entry) { return entry.second->playing; });
}

// Returns false without waiting when there is something to mix. True means that it waited, whether
// the time ran out or a sound began, so the caller has to ask again. The mutex is released during
// the wait so that other threads can start a sound.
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
        // Setting the flag under the mutex keeps a waiter from testing it, missing the
        // notification and then going to sleep.
        std::lock_guard lock(mutex_);
        neverWait_ = true;
    }
    sound_.notify_all();
}
