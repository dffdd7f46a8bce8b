// Every sound fades out instead of being cut off: a note that stops at once
// clicks, whether it is the end of the file or a note inside it. Levels are the
// RMS of 5 ms windows in dB below full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/data_catalogue.h"
#include "data/data_readers.h"

namespace {

using datatest::DataDir;
using datatest::kSounds;

// What counts as silent, and the fastest fall a fading note makes over 5 ms
// (a decay with a time constant of 1.5 ms falls 30 dB in 5 ms; a note that is
// cut off falls to silence).
constexpr double kSilentDb = -50.0;
constexpr double kMaxDropDb = 30.0;

double Db(double linear) {
    return 20.0 * std::log10(std::max(linear, 1e-6));
}

double RmsDb(const std::vector<int16_t>& s, size_t begin, size_t end) {
    double sum = 0;
    for (size_t i = begin; i < end; ++i) {
        const double v = s[i] / 32768.0;
        sum += v * v;
    }
    return Db(std::sqrt(sum / std::max<size_t>(end - begin, 1)));
}

double PeakDb(const std::vector<int16_t>& s, size_t begin, size_t end) {
    int peak = 0;
    for (size_t i = begin; i < end; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    }
    return Db(peak / 32768.0);
}

struct Cut {
    double ms = -1;  // start of the quieter window; -1: none
    double beforeDb = 0;
    double afterDb = 0;
};

// The first place where a sounding note stops: the level falls by more than
// kMaxDropDb from one 5 ms window to the next, although the louder window still
// sounds and was not itself fading (less than 6 dB below the 5 ms before it).
Cut FirstCut(const std::vector<int16_t>& s, int rate) {
    const size_t win = static_cast<size_t>(rate) / 200;
    const size_t hop = std::max<size_t>(1, win / 10);
    for (size_t t = 2 * win; t + win <= s.size(); t += hop) {
        const double before = RmsDb(s, t - win, t);
        if (before < kSilentDb) {
            continue;
        }
        const double after = RmsDb(s, t, t + win);
        const double earlier = RmsDb(s, t - 2 * win, t - win);
        if (before - after > kMaxDropDb && earlier - before < 6.0) {
            return {1000.0 * t / rate, before, after};
        }
    }
    return {};
}

// A 200 Hz tone at -10 dBFS held for 200 ms, then stopped over `releaseMs`
// (linearly, or along a decay that reaches zero), then 100 ms of silence.
std::vector<int16_t> Note(double releaseMs, bool decaying, int rate) {
    std::vector<int16_t> s;
    const size_t held = rate / 5, release = static_cast<size_t>(releaseMs * rate / 1000);
    for (size_t i = 0; i < held + release + rate / 10; ++i) {
        double g = i < held ? 1.0 : 0.0;
        if (i >= held && i < held + release) {
            const double u = static_cast<double>(i - held) / release;
            g = decaying ? std::exp(-7.0 * u) * (1 - u) : 1 - u;
        }
        s.push_back(static_cast<int16_t>(10362 * g * std::sin(2 * M_PI * 200.0 * i / rate)));
    }
    return s;
}

TEST(SoundEnvelopes, TheMeasureFindsCutsAndPassesFades) {
    const int rate = 22050;
    EXPECT_NEAR(FirstCut(Note(0, false, rate), rate).ms, 200.0, 5.0) << "gated off";
    EXPECT_NEAR(FirstCut(Note(3, false, rate), rate).ms, 200.0, 5.0) << "3 ms fade";
    EXPECT_LT(FirstCut(Note(40, true, rate), rate).ms, 0.0) << "40 ms release";
    EXPECT_LT(FirstCut(Note(60, false, rate), rate).ms, 0.0) << "60 ms linear fade";
    // A decay of the note's own, fast but smooth, is not a cut.
    std::vector<int16_t> pluck;
    for (int i = 0; i < rate / 4; ++i) {
        pluck.push_back(static_cast<int16_t>(20000 * std::exp(-i / (0.004 * rate)) *
                                             std::sin(2 * M_PI * 3000.0 * i / rate)));
    }
    EXPECT_LT(FirstCut(pluck, rate).ms, 0.0) << "pluck";
}

TEST(SoundEnvelopes, EveryFileEndsInSilence) {
    for (const char* name : kSounds) {
        std::string why;
        const auto s = datatest::DecodeWav(datatest::ReadFile(DataDir() / name), why);
        ASSERT_TRUE(s.has_value()) << name << ": " << why;
        const size_t last5ms = static_cast<size_t>(s->rate) / 200;
        ASSERT_GT(s->samples.size(), last5ms) << name;
        EXPECT_LT(PeakDb(s->samples, s->samples.size() - last5ms, s->samples.size()), kSilentDb)
            << name << ": the last 5 ms still sound";
    }
}

TEST(SoundEnvelopes, NoNoteInsideAFileIsCutOff) {
    for (const char* name : kSounds) {
        std::string why;
        const auto s = datatest::DecodeWav(datatest::ReadFile(DataDir() / name), why);
        ASSERT_TRUE(s.has_value()) << name << ": " << why;
        const Cut cut = FirstCut(s->samples, s->rate);
        EXPECT_LT(cut.ms, 0.0) << name << ": the level falls from " << cut.beforeDb << " to "
                               << cut.afterDb << " dBFS within 5 ms at " << cut.ms << " ms";
    }
}

}  // namespace
