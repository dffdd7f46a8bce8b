// The generated music: the format the sound service streams, a loop of the
// length a player hears as one tune, no seam where it starts again, and a
// level that leaves room for the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/data_readers.h"
#include "sdl/helpers/MusicFeeder.h"

namespace {

TEST(MusicFile, IsALoopOfAMinuteOrMoreInTheFormatTheStreamPlays) {
    const std::string path = (datatest::DataDir() / "music.wav").string();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    MusicFeeder::Layout layout;
    ASSERT_TRUE(MusicFeeder::ReadLayout(file, &layout));
    EXPECT_EQ(layout.format.formatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(layout.format.bitsPerSample, 16);
    EXPECT_EQ(layout.format.channels, 1);
    EXPECT_EQ(layout.format.samplesPerSec, 22050u);
    std::vector<int16_t> pcm(layout.dataBytes / 2);
    ASSERT_EQ(std::fread(pcm.data(), 2, pcm.size(), file), pcm.size());
    std::fclose(file);

    const double seconds = static_cast<double>(pcm.size()) / layout.format.samplesPerSec;
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 90.0);

    // Loud enough to hear, with headroom, and never silent for long.
    int peak = 0;
    const size_t window = layout.format.samplesPerSec;  // one second
    for (size_t start = 0; start + window <= pcm.size(); start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i) {
            sum += static_cast<double>(pcm[i]) * pcm[i];
            peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
        }
        const double rmsDb = 20 * std::log10(std::sqrt(sum / window) / 32768.0);
        EXPECT_GT(rmsDb, -30.0) << "second " << start / window;
        EXPECT_LT(rmsDb, -10.0) << "second " << start / window;
    }
    EXPECT_LT(peak, 32000);

    // The end runs into the start: no step between them bigger than the
    // tune's own steps from one sample to the next.
    int biggestStep = 0;
    for (size_t i = 1; i < pcm.size(); ++i) {
        biggestStep = std::max(biggestStep, std::abs(pcm[i] - pcm[i - 1]));
    }
    EXPECT_LE(std::abs(pcm.front() - pcm.back()), biggestStep / 2);
}

}  // namespace
