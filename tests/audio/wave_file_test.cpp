// The WAV reader: the fixed 44-byte header, the rebuilt format, the tag check
// that reports and goes on, and the files whose sizes do not match.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "audio/WaveFile.h"
#include "audio_fixture.h"
#include "fuzz/bomb_fixtures.h"
#include "support/as_player.h"
#include "support/shown_reports.h"

namespace {

// Checks the WAV reader by writing small files, loading them with LoadWaveFile and comparing the
// resulting buffer with the sound double's record of it. Most files come from a WaveSpec, which
// can hold wrong tags, false sizes or a cut-off end. What the player would be told is read back
// from the window double's message boxes. Tests that loop over cases clear those boxes before each
// load, so reports belong to one case. The header test at the end needs neither device nor file
// and calls the parsing functions directly.
class WaveFileTest : public AudioTest {
protected:
    // The device is created after the base SetUp, which installs the sound double and releases any
    // device still held in g_pDSound.
    void SetUp() override {
        AudioTest::SetUp();
        CreateDevice();
    }
};

TEST_F(WaveFileTest, FormatIsRebuiltFromTheHeader) {
    struct Case {
        const char* what;
        uint16_t formatTag, channels;
        uint32_t rate;
        uint16_t bits;
        uint16_t align;
        uint32_t avg;
    };
    // The expected align is channels * bits / 8 and the average rate is that times the sample
    // rate. For 16-bit stereo this gives 2 * 2 = 4 and 44100 * 4 = 176400. Tag 3 in the last row
    // must still produce a PCM format.
    const Case cases[] = {
        {"16-bit mono", 1, 1, 22050, 16, 2, 44100},
        {"8-bit mono", 1, 1, 11025, 8, 1, 11025},
        {"8-bit stereo", 1, 2, 22050, 8, 2, 44100},
        {"16-bit stereo", 1, 2, 44100, 16, 4, 176400},
        {"another format tag is still PCM", 3, 1, 22050, 16, 2, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaveSpec spec;
        spec.formatTag = c.formatTag;
        spec.channels = c.channels;
        spec.samplesPerSec = c.rate;
        spec.bitsPerSample = c.bits;
        // Twelve bytes make a whole number of sample frames for each align in the table: 1, 2 and
        // 4.
        spec.samples = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        SoundBuffer* buffer = LoadWaveFile(WriteWave("a.wav", spec).c_str());
        ASSERT_NE(buffer, nullptr);
        const SoundBufferRecord* rec = sound_->Find(buffer);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->format.formatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(rec->format.channels, c.channels);
        EXPECT_EQ(rec->format.samplesPerSec, c.rate);
        EXPECT_EQ(rec->format.bitsPerSample, c.bits);
        EXPECT_EQ(rec->format.blockAlign, c.align);
        EXPECT_EQ(rec->format.avgBytesPerSec, c.avg);
        EXPECT_EQ(rec->format.extraSize, 0);
        EXPECT_EQ(rec->desc.size, 36u);
        EXPECT_EQ(rec->desc.flags, 0xE0u);  // frequency, pan and volume control only
        EXPECT_EQ(rec->desc.bufferBytes, spec.samples.size());
        EXPECT_EQ(rec->data, spec.samples);
        EXPECT_TRUE(ShownLabels(*win_).empty());
        buffer->Release();
    }
}

TEST_F(WaveFileTest, WrongTagsAreReportedAndTheFileIsStillLoaded) {
    struct Case {
        const char* riff;
        const char* wave;
        const char* fmt;
        const char* data;
    };
    // Each row spoils exactly one of the four tags. All are four characters long, because
    // WaveBytes copies four bytes from each, hence the space at the end of "AVI ".
    const Case cases[] = {
        {"RIFX", "WAVE", "fmt ", "data"},  // the big-endian form
        {"riff", "WAVE", "fmt ", "data"},  // tags are case-sensitive
        {"RIFF", "AVI ", "fmt ", "data"}, {"RIFF", "WAVE", "fmt_", "data"},
        {"RIFF", "WAVE", "fmt ", "LIST"},  // another chunk before the data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.riff) + c.wave + c.fmt + c.data);
        win_->messageBoxes.clear();
        WaveSpec spec;
        spec.riff = c.riff;
        spec.wave = c.wave;
        spec.fmt = c.fmt;
        spec.data = c.data;
        SoundBuffer* buffer = LoadWaveFile(WriteWave("tags.wav", spec).c_str());
        const std::vector<ShownReport> reports = ShownReports(*win_);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].label, "Reading Header");
        EXPECT_EQ(reports[0].file, "TumbarooMain");
        // A wrong tag is no system error, so the report carries the text for code 0.
        EXPECT_EQ(reports[0].error, win_->ErrorString(0));
        ASSERT_NE(buffer, nullptr);
        // The samples arrive whole even when the last tag reads "LIST", since they are taken from
        // their fixed place after the header and not searched for by tag.
        EXPECT_EQ(sound_->Find(buffer)->data, spec.samples);
        buffer->Release();
    }
}

TEST_F(WaveFileTest, SizesThatDoNotMatchTheFile) {
    struct Case {
        const char* what;
        // Wider than the header's 32-bit field so that 0xFFFFFFF0 stays positive; a negative value
        // tells WaveBytes to use the real sample count.
        int64_t dataSize;
        size_t truncateTo;
        std::vector<std::string> labels;
        bool loaded;
    };
    // Uncut files here are 52 bytes, 44 of header and 8 of samples. The claimed size is held
    // against the buffer limit before it is reduced to what the file contains: the limit itself
    // loads with 8 bytes, one more is refused. A claim of 1000 also loads 8 bytes, but with the
    // file cut to 44 nothing is left to load and the buffer fails. A short header gives two
    // reports, because the reader goes on after the first.
    const Case cases[] = {
        {"data size 0", 0, SIZE_MAX, {"CreateSoundBuffer()"}, false},
        {"data size no buffer can hold", 0xFFFFFFF0, SIZE_MAX, {"CreateSoundBuffer()"}, false},
        {"data size just over what a buffer holds",
         int64_t{SOUND_BUFFER_MAX_BYTES} + 1,
         SIZE_MAX,
         {"CreateSoundBuffer()"},
         false},
        {"data size of what a buffer holds, larger than the file",
         SOUND_BUFFER_MAX_BYTES,
         SIZE_MAX,
         {},
         true},
        {"file shorter than its header", -1, 20, {"Reading Header", "CreateSoundBuffer()"}, false},
        {"empty file", -1, 0, {"Reading Header", "CreateSoundBuffer()"}, false},
        {"data size larger than the file", 1000, SIZE_MAX, {}, true},
        {"data size larger than the file, no data in it", 1000, 44, {"CreateSoundBuffer()"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win_->messageBoxes.clear();
        WaveSpec spec;
        spec.dataSize = c.dataSize;
        spec.truncateTo = c.truncateTo;
        SoundBuffer* buffer = LoadWaveFile(WriteWave("size.wav", spec).c_str());
        EXPECT_EQ(ShownLabels(*win_), c.labels);
        // Stops the test on a mismatch, so the checks below run only for rows meant to load.
        ASSERT_EQ(buffer != nullptr, c.loaded);
        if (buffer != nullptr) {
            // The buffer holds the bytes present, whatever the header claims.
            const SoundBufferRecord* rec = sound_->Find(buffer);
            EXPECT_EQ(rec->desc.bufferBytes, spec.samples.size());
            EXPECT_EQ(rec->data, spec.samples);
            buffer->Release();
        }
    }
}

TEST_F(WaveFileTest, ATinyFileClaimingGigabytesAsksForNoBigBuffer) {
    // 44 bytes whose header claims 0x0FFFFFFF bytes of samples.
    const bombs::Bytes bomb = bombs::HugeWave();
    const std::filesystem::path path = dir_ / "bomb.wav";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bomb.data()), std::streamsize(bomb.size()));
    EXPECT_EQ(LoadWaveFile(path.string().c_str()), nullptr);
    // Every buffer the sound platform was asked for, and its size.
    uint64_t asked = 0;
    for (const SoundCall& call : sound_->calls) {
        if (call.op == SoundOp::CreateSoundBuffer) {
            asked += call.bytes;
        }
    }
    // The sum over all requests must stay under 10 MiB, while the header claims nearly 256 MiB.
    // Adding them up also catches a large request that was made and then failed.
    EXPECT_LT(asked, uint64_t{10} << 20);
    EXPECT_EQ(ShownLabels(*win_), std::vector<std::string>{"CreateSoundBuffer()"});
}

TEST_F(WaveFileTest, TwoLockRegionsAreFilledInFileOrder) {
    // Makes the double hand out a lock in two pieces, as a circular sound buffer may. The 11
    // samples then fall into regions of 5 and 6 bytes, and the second must continue with sample 6.
    sound_->SplitLocksAt(5);
    WaveSpec spec;
    spec.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    SoundBuffer* buffer = LoadWaveFile(WriteWave("split.wav", spec).c_str());
    ASSERT_NE(buffer, nullptr);
    const SoundBufferRecord* rec = sound_->Find(buffer);
    EXPECT_EQ(rec->data, spec.samples);
    ASSERT_FALSE(rec->calls.empty());
    // Unlock has to be the last call recorded on the buffer, and it must give back both regions
    // with their full sizes.
    const SoundCall& unlock = rec->calls.back();
    EXPECT_EQ(unlock.op, SoundOp::Unlock);
    EXPECT_EQ(unlock.bytes, 5u);
    EXPECT_EQ(unlock.bytes2, 6u);
    buffer->Release();
}

TEST_F(WaveFileTest, MissingFileOrFailingBufferGivesNoBuffer) {
    EXPECT_EQ(LoadWaveFile((dir_ / "absent.wav").string().c_str()), nullptr);
    EXPECT_EQ(ShownLabels(*win_),
              std::vector<std::string>{"fopen(" + (dir_ / "absent.wav").string() + ")"});
    EXPECT_EQ(ShownReports(*win_)[0].error, "ERROR_FILE_NOT_FOUND");

    struct Case {
        SoundOp op;
        std::vector<std::string> labels;
    };
    // Each row fails one platform step of the load. Only a failed CreateSoundBuffer is reported to
    // the player; the other two just return no buffer.
    const Case cases[] = {
        {SoundOp::CreateSoundBuffer, {"CreateSoundBuffer()"}},
        {SoundOp::QueryBuffer8, {}},
        {SoundOp::Lock, {}},
    };
    const std::string path = WriteWave("ok.wav", WaveSpec{});
    for (const Case& c : cases) {
        win_->messageBoxes.clear();
        // Drops any failure still pending from the previous row, so that only the step named in
        // this row fails.
        sound_->ClearFailures();
        sound_->Fail(c.op, ERR_SND_INVALIDCALL, kFailOnce);
        EXPECT_EQ(LoadWaveFile(path.c_str()), nullptr);
        EXPECT_EQ(ShownLabels(*win_), c.labels);
    }
    // Nothing the reader made is left behind.
    for (const auto& rec : sound_->Buffers()) {
        // The double keeps its records after release. This matters for the QueryBuffer8 and Lock
        // rows, where a buffer already exists when the load gives up and the reader has to release
        // it.
        EXPECT_TRUE(rec->released) << rec->id;
    }
}

// A file that cannot be opened tells the player why.
TEST_F(WaveFileTest, FileThatCannotBeOpenedIsReportedWithItsReason) {
    const std::string path = WriteWave("locked.wav", WaveSpec{});
    const std::string through = path + "/inner.wav";  // a file is not a directory
    // The file loses all its permissions while the directory is opened to everyone, so the refusal
    // comes from the file and not from the way to it. Both changes are made before the test takes
    // on lesser rights.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    AsPlayer player;
    // A privileged user can open a file whatever its mode, so without reduced rights the expected
    // refusal would not occur.
    if (!player.Limited()) {
        GTEST_SKIP() << "cannot take the rights of an ordinary user";
    }
    EXPECT_EQ(LoadWaveFile(path.c_str()), nullptr);
    EXPECT_EQ(LoadWaveFile(through.c_str()), nullptr);
    const std::vector<ShownReport> reports = ShownReports(*win_);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].label, "fopen(" + path + ")");
    EXPECT_EQ(reports[0].error, "ERROR_ACCESS_DENIED");
    // The second path treats a regular file as a directory, which is reported as a bad path and
    // not as a missing file.
    EXPECT_EQ(reports[1].error, "ERROR_PATH_NOT_FOUND");
}

TEST(WaveHeaderTest, FieldsAreTakenFromTheFixedOffsets) {
    WaveSpec spec;
    spec.channels = 2;
    // The bytes of this value and of dataSize differ from one another, so a swapped byte order or
    // a shifted offset would show. The data size is far beyond the 8 samples present, which does
    // not matter because only the header is parsed.
    spec.samplesPerSec = 0x00012345;
    spec.bitsPerSample = 24;
    spec.dataSize = 0x01020304;
    const std::vector<uint8_t> bytes = WaveBytes(spec);
    uint8_t header[kWaveHeaderBytes];
    std::copy(bytes.begin(), bytes.begin() + kWaveHeaderBytes, header);
    const WaveHeader h = ParseWaveHeader(header);
    EXPECT_TRUE(h.tagsValid);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.samplesPerSec, 0x00012345u);
    EXPECT_EQ(h.bitsPerSample, 24);
    EXPECT_EQ(h.dataSize, 0x01020304u);
    const WaveFormat f = WaveFormatFromHeader(h);
    // Two channels of 24 bits take 2 * 3 = 6 bytes per sample frame, and 6 * 74565 gives 447390
    // bytes per second.
    EXPECT_EQ(f.blockAlign, 6);
    EXPECT_EQ(f.avgBytesPerSec, 6u * 0x00012345u);
}

}  // namespace
