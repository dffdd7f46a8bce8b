// The sound set-up in its order, the ten effects, and the four play
// operations, each of which does nothing for an effect that did not load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/SoundEffects.h"
#include "audio_fixture.h"

namespace {

// The order is the load order, and each name shares its index with its buffer in kEffectBuffers. A
// new effect needs a place in both tables and in the loops that run to 10.
const char* const kEffectFiles[] = {"pop.wav",      "boing.wav",   "boing2.wav",   "Vault.wav",
                                    "clap.wav",     "elvis.wav",   "sexygroo.wav", "hallelu.wav",
                                    "ooh_lala.wav", "Register.wav"};

// These are the addresses of the globals, not their values, because SetupSound fills the globals
// in later. Each check reads the pointer as it is at that moment.
SoundBuffer** const kEffectBuffers[] = {&g_sndPop,     &g_sndBoing,   &g_sndBoing2,   &g_sndVault,
                                        &g_sndClap,    &g_sndElvis,   &g_sndSexyGroo, &g_sndHallelu,
                                        &g_sndOohLala, &g_sndRegister};

// SetupSound opens the effects by bare file name, so the fixture writes ten small files and makes
// their directory the working directory for the length of the test.
class SoundEffectsTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        old_ = std::filesystem::current_path();
        // Each effect file holds its own index as its samples, so the tests can
        // tell which file went into which buffer.
        for (int i = 0; i < 10; ++i) {
            WaveSpec spec;
            spec.samples = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0, 0};
            WriteWave(kEffectFiles[i], spec);
        }
        std::filesystem::current_path(dir_);
        // Any non-null value will do as the window here; no real window stands behind it.
        window_ = reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(0x1234));
    }
    void TearDown() override {
        // The working directory belongs to the whole process, so it is put back before the base
        // fixture is taken down and before another test runs.
        std::filesystem::current_path(old_);
        AudioTest::TearDown();
    }

    std::filesystem::path old_;
    WindowHandle window_ = nullptr;
};

TEST_F(SoundEffectsTest, SetupCreatesThePrimaryBufferAndLoadsTheTenEffectsInOrder) {
    SetupSound(window_);
    EXPECT_TRUE(ShownLabels(*win_).empty());
    ASSERT_NE(g_pDSound, nullptr);
    EXPECT_EQ(sound_->CooperativeLevel(), SNDCOOP_PRIORITY);

    const SoundBufferRecord* primary = sound_->Primary();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->buffer, g_pPrimaryBuffer);
    // 0x81 is the primary-buffer flag, 0x01, together with volume control, 0x80. DirectSound wants
    // a primary buffer described with no size and no format, so the format arrives afterwards
    // through SetFormat.
    EXPECT_EQ(primary->desc.flags, 0x81u);
    EXPECT_EQ(primary->desc.bufferBytes, 0u);
    EXPECT_EQ(primary->desc.format, nullptr);
    EXPECT_EQ(primary->format.formatTag, 1);
    EXPECT_EQ(primary->format.channels, 1);
    EXPECT_EQ(primary->format.samplesPerSec, 22050u);
    // One channel of 16 bits makes 2 bytes a frame, and 22050 frames a second make 44100 bytes.
    EXPECT_EQ(primary->format.avgBytesPerSec, 44100u);
    EXPECT_EQ(primary->format.blockAlign, 2);
    EXPECT_EQ(primary->format.bitsPerSample, 16);
    EXPECT_TRUE(primary->playing);
    // DirectSound plays a primary buffer only as a loop.
    EXPECT_TRUE(primary->looping);

    // Starting from the primary buffer's id makes the first effect prove that it was created after
    // the primary.
    int previousId = primary->id;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(kEffectFiles[i]);
        const SoundBufferRecord* rec = sound_->Find(*kEffectBuffers[i]);
        ASSERT_NE(rec, nullptr);
        // The sample byte tells which file was loaded into this buffer; the id below tells when.
        EXPECT_EQ(rec->data[0], i);
        EXPECT_GT(rec->id, previousId);  // created in the table's order
        EXPECT_FALSE(rec->playing);
        previousId = rec->id;
    }
}

TEST_F(SoundEffectsTest, AFailingSetupStepIsReportedAndLeavesTheGameSilent) {
    struct Case {
        SoundOp op;
        const char* label;
    };
    const Case cases[] = {
        {SoundOp::CreateSoundDevice, "DirectSoundCreate8"},
        {SoundOp::SetCooperativeLevel, "g_pDSound->SetCooperativeLevel"},
        {SoundOp::CreateSoundBuffer, "CreateSoundBuffer(PRIMARY)"},
        {SoundOp::SetFormat, "SetFormat(PRIMARY)"},
        {SoundOp::Play, "Play(PRIMARY)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows share one fixture, so each first drops the sound objects, the records and the
        // message boxes of the row before. A box left over would spoil the count of one report.
        ReleaseSoundGlobals();
        sound_->Reset();
        win_->messageBoxes.clear();
        // The failure strikes the first call of its kind. The primary buffer is created, formatted
        // and played before any effect, so that first call is the primary's.
        sound_->Fail(c.op, ERR_SND_NODRIVER, kFailOnce);
        SetupSound(window_);
        const std::vector<ShownReport> reports = ShownReports(*win_);
        // Set-up ends at the first failing step, so one report appears, not a string of them, and
        // the effects are never loaded.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].label, c.label);
        EXPECT_EQ(reports[0].error, win_->ErrorString(ERR_SND_NODRIVER));
        for (SoundBuffer** effect : kEffectBuffers) {
            EXPECT_EQ(*effect, nullptr);
        }
        // Every play operation does nothing without its buffer.
        PlaySound(g_sndElvis);
        RestartSound(g_sndClap);
        PlayQuiet(g_sndBoing);
        PlayPop(-300.0f);
        // RestartSound, PlayQuiet and PlayPop each begin with Stop, so a count of zero shows they
        // left before their first call. Counting Play would not do, since set-up may have played
        // the primary buffer.
        EXPECT_EQ(sound_->Count(SoundOp::Stop), 0);
        EXPECT_EQ(ShownReports(*win_).size(), 1u);
    }
}

TEST_F(SoundEffectsTest, AMissingEffectFileLeavesOnlyThatEffectSilent) {
    std::filesystem::remove(dir_ / "clap.wav");
    SetupSound(window_);
    EXPECT_EQ(ShownLabels(*win_), std::vector<std::string>{"fopen(clap.wav)"});
    EXPECT_EQ(g_sndClap, nullptr);
    // The vault sound is loaded before the missing file and elvis after it, so loading must have
    // gone on past the gap.
    EXPECT_NE(g_sndVault, nullptr);
    EXPECT_NE(g_sndElvis, nullptr);
    RestartSound(g_sndClap);  // nothing happens
}

TEST_F(SoundEffectsTest, PlayOperationsMakeTheirCallsInOrder) {
    SetupSound(window_);
    sound_->ClearCalls();
    using Ops = std::vector<SoundOp>;

    PlaySound(g_sndElvis);
    // PlaySound makes no Stop call: it moves the buffer to its start and plays it. RestartSound,
    // below, stops it first.
    EXPECT_EQ(sound_->OpsOf(g_sndElvis), (Ops{SoundOp::SetCurrentPosition, SoundOp::Play}));
    RestartSound(g_sndClap);
    EXPECT_EQ(sound_->OpsOf(g_sndClap),
              (Ops{SoundOp::Stop, SoundOp::SetCurrentPosition, SoundOp::Play}));
    PlayQuiet(g_sndBoing);
    EXPECT_EQ(sound_->OpsOf(g_sndBoing),
              (Ops{SoundOp::Stop, SoundOp::SetVolume, SoundOp::SetCurrentPosition, SoundOp::Play}));
    // Ten decibels down, in hundredths of a decibel.
    EXPECT_EQ(sound_->Find(g_sndBoing)->volume, -1000);
    EXPECT_EQ(sound_->Find(g_sndElvis)->volume, 0);  // full volume: the buffer's own
    for (SoundBuffer* b : {g_sndElvis, g_sndClap, g_sndBoing}) {
        const SoundBufferRecord* rec = sound_->Find(b);
        EXPECT_TRUE(rec->playing);
        EXPECT_FALSE(rec->looping);
        EXPECT_EQ(rec->position, 0u);
    }
    EXPECT_TRUE(ShownLabels(*win_).empty());
}

TEST_F(SoundEffectsTest, PopIsPannedByTheTruncatedPositionAtARandomPitch) {
    SetupSound(window_);
    struct Case {
        float x;
        int32_t pan;
    };
    // The position loses its fraction towards zero and is then multiplied by 7: 10.9 becomes 10
    // and pans 70, and -10.9 becomes -10 and pans -70. Rounding down would give -77, and
    // multiplying first would give 76 for 10.9.
    const Case cases[] = {{-300.0f, -2100}, {300.0f, 2100}, {0.0f, 0},
                          {10.9f, 70},      {-10.9f, -70},  {-0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Cleared for each row, so that the order checked below is that of a single pop.
        sound_->ClearCalls();
        PlayPop(c.x);
        const SoundBufferRecord* pop = sound_->Find(g_sndPop);
        EXPECT_EQ(pop->pan, c.pan);
        // The pitch is random, so only its bounds can be checked: 22050 plus 0 to 4999.
        EXPECT_GE(pop->frequency, 22050u);
        EXPECT_LE(pop->frequency, 27049u);
        EXPECT_TRUE(pop->playing);
        EXPECT_EQ(sound_->OpsOf(g_sndPop),
                  (std::vector<SoundOp>{SoundOp::Stop, SoundOp::SetPan, SoundOp::SetFrequency,
                                        SoundOp::SetCurrentPosition, SoundOp::Play}));
    }
    // A second pop stops the first and restarts the buffer with its own pan.
    sound_->ClearCalls();
    PlayPop(100.0f);
    PlayPop(-100.0f);
    // Both pops use the same buffer, so only the second pan remains: -100 * 7 = -700.
    EXPECT_EQ(sound_->Find(g_sndPop)->pan, -700);
    EXPECT_EQ(sound_->Count(SoundOp::Stop, g_sndPop), 2);
    EXPECT_EQ(sound_->Count(SoundOp::Play, g_sndPop), 2);
}

TEST_F(SoundEffectsTest, PopReportsOnlyTheCallsItsRowAsksFor) {
    SetupSound(window_);
    for (SoundOp op : {SoundOp::SetPan, SoundOp::SetFrequency, SoundOp::SetCurrentPosition,
                       SoundOp::Play, SoundOp::Stop}) {
        // The failures are tied to the pop buffer, which exists only after SetupSound. They last
        // through all rows, so what differs between the rows is the report mask alone.
        sound_->FailOn(op, g_sndPop, ERR_SND_INVALIDCALL, kFailAlways);
    }
    struct Case {
        uint32_t reports;
        std::vector<std::string> labels;
    };
    // Five operations fail but at most four are reported, as a failing Stop has no label. The full
    // row also shows that a failed call does not keep the later ones from being made.
    const Case cases[] = {
        {POP_REPORT_ALL,
         {"SetPan popping-noise", "SetFreq popping-noise", "SetPos popping-noise",
          "Playing popping-noise"}},
        {POP_REPORT_PLAY, {"Playing popping-noise"}},
        {POP_REPORT_NONE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reports);
        win_->messageBoxes.clear();
        PlayPop(50.0f, c.reports);
        EXPECT_EQ(ShownLabels(*win_), c.labels);
        for (const ShownReport& r : ShownReports(*win_))
            EXPECT_EQ(r.file, "TumbarooMain");
    }
}

}  // namespace
