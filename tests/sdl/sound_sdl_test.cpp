// The SDL sound device on the dummy audio driver: the game's set-up calls,
// buffers refused as the real device refuses them, Lock and Unlock, the
// controls, and a missing audio driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Sound.h"
#include "sdl/SdlPlatform.h"
#include "support/allocation_meter.h"
#include "support/pcm_format.h"

namespace {

// Drives a sound device and its buffers through their public calls and checks the status, pointer
// or byte each one gives back. The fixture makes a new device for each of its tests, and a buffer
// made through Create goes into a list that is released before the device. Secondary builds on
// Create for tests that need an ordinary mono 16-bit buffer. The last test stands outside the
// fixture, because it has to shut the audio subsystem down and change the driver before a device
// is made.
WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    return PcmFormat(channels, rate, bits);
}

constexpr uint32_t kAllControls = SNDBUF_CTRLFREQUENCY | SNDBUF_CTRLPAN | SNDBUF_CTRLVOLUME;
// No window stands behind this handle: it is a non-null number to pass on, and must not be
// followed as a pointer.
WindowHandle SomeWindow() {
    return reinterpret_cast<WindowHandle>(uintptr_t{0x1000});
}

class InsndSoundTest : public ::testing::Test {
protected:
    // An ASSERT that fails here skips the test body but not TearDown, which therefore has to cope
    // with a device that is still null.
    void SetUp() override {
        ASSERT_TRUE(InstallSdlSound());
        ASSERT_EQ(CreateSoundDevice(nullptr, &device), S_OK_STATUS);
        ASSERT_EQ(device->SetCooperativeLevel(SomeWindow(), SNDCOOP_PRIORITY), S_OK_STATUS);
    }
    void TearDown() override {
        // Gives back the one reference that creation handed out. A test that releases a listed
        // buffer itself would release it twice, and one that takes a further reference must return
        // it.
        for (SoundBuffer* b : buffers) {
            b->Release();
        }
        if (device != nullptr) {
            device->Release();
        }
    }
    // Makes a buffer and keeps its reference in the fixture's list, so the pointer handed back
    // through out is borrowed. On a refusal out receives null.
    Status Create(uint32_t flags, uint32_t bytes, const WaveFormat* format,
                  SoundBuffer** out = nullptr) {
        SoundBufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = bytes;
        desc.format = format;
        // Starts as a non-null junk value, so the null check after a refusal proves that the call
        // itself cleared the pointer.
        SoundBuffer* made = reinterpret_cast<SoundBuffer*>(uintptr_t{1});
        Status s = device->CreateSoundBuffer(&desc, &made);
        if (Succeeded(s)) {
            buffers.push_back(made);
        } else {
            EXPECT_EQ(made, nullptr) << "a refused buffer leaves no pointer behind";
        }
        if (out != nullptr) {
            *out = Succeeded(s) ? made : nullptr;
        }
        return s;
    }
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // If creation fails the test goes on with a null pointer.
    SoundBuffer* Secondary(uint32_t bytes, uint32_t flags = kAllControls) {
        const WaveFormat f = Pcm(1, 22050, 16);
        SoundBuffer* b = nullptr;
        EXPECT_EQ(Create(flags, bytes, &f, &b), S_OK_STATUS);
        return b;
    }

    SoundDevice* device = nullptr;
    std::vector<SoundBuffer*> buffers;
};

TEST_F(InsndSoundTest, ThePrimaryBufferTakesTheGamesFormatAndPlaysLooping) {
    SoundBuffer* primary = nullptr;
    // The primary buffer is described with no size and no format; its format comes afterwards
    // through SetFormat.
    ASSERT_EQ(Create(SNDBUF_PRIMARYBUFFER | SNDBUF_CTRLVOLUME, 0, nullptr, &primary), S_OK_STATUS);
    const WaveFormat out = Pcm(1, 22050, 16);
    EXPECT_EQ(primary->SetFormat(&out), S_OK_STATUS);
    EXPECT_EQ(primary->Play(0, 0, 0), ERR_INVALIDARG) << "the primary buffer only loops";
    EXPECT_EQ(primary->Play(0, 0, SNDPLAY_LOOPING), S_OK_STATUS);
    EXPECT_EQ(primary->SetVolume(-600), S_OK_STATUS);
    // Refused because the buffer was created with the volume control only, although 0 is within
    // the range of pans.
    EXPECT_EQ(primary->SetPan(0), ERR_SND_CONTROLUNAVAIL);
    EXPECT_EQ(primary->SetCurrentPosition(0), ERR_SND_INVALIDCALL);
    void* region = nullptr;
    uint32_t bytes = 0;
    EXPECT_EQ(primary->Lock(0, 4, &region, &bytes, nullptr, nullptr, 0), ERR_SND_INVALIDCALL);
    EXPECT_EQ(primary->Stop(), S_OK_STATUS);

    // The format offered is the very one this buffer was made with, so the refusal comes from the
    // kind of buffer and not from the values.
    SoundBuffer* effect = Secondary(100);
    EXPECT_EQ(effect->SetFormat(&out), ERR_SND_INVALIDCALL)
        << "only the primary has a format to set";
}

TEST_F(InsndSoundTest, BuffersAreRefusedAsTheGameExpects) {
    const WaveFormat good = Pcm(2, 44100, 16);
    // Copies the good format and changes one field, leaving the rest as they were. The 24-bit case
    // thus keeps the block alignment of 16-bit stereo, yet expects ERR_SND_BADFORMAT: the
    // unsupported depth must be reported ahead of the alignment that no longer fits.
    auto with = [&](auto change) {
        WaveFormat f = good;
        change(f);
        return f;
    };
    const WaveFormat notPcm = with([](WaveFormat& f) { f.formatTag = 3; });
    const WaveFormat threeChannels = with([](WaveFormat& f) { f.channels = 3; });
    const WaveFormat bits24 = with([](WaveFormat& f) { f.bitsPerSample = 24; });
    const WaveFormat badAlign = with([](WaveFormat& f) { f.blockAlign = 3; });
    const WaveFormat tooFast = with([](WaveFormat& f) { f.samplesPerSec = FREQUENCY_MAX + 1; });
    struct Case {
        const char* what;
        uint32_t flags, bytes;
        const WaveFormat* format;
        Status expected;
    };
    // A frame of 16-bit stereo is 2 x 2 = 4 bytes, which makes 4 the size of the single-frame case
    // and 3 an alignment that cannot fit.
    const Case cases[] = {
        {"an ordinary effect", kAllControls, 4410, &good, S_OK_STATUS},
        {"a single frame", kAllControls, 4, &good, S_OK_STATUS},
        {"no data", kAllControls, 0, &good, ERR_INVALIDARG},
        {"more than any buffer holds", kAllControls, SOUND_BUFFER_MAX_BYTES + 1, &good,
         ERR_INVALIDARG},
        {"a size read from a broken header", kAllControls, 0xFFFFFFF0u, &good, ERR_INVALIDARG},
        {"no format", kAllControls, 100, nullptr, ERR_INVALIDARG},
        {"not PCM", kAllControls, 100, &notPcm, ERR_SND_BADFORMAT},
        {"three channels", kAllControls, 100, &threeChannels, ERR_SND_BADFORMAT},
        {"24 bits", kAllControls, 100, &bits24, ERR_SND_BADFORMAT},
        {"a rate beyond the range", kAllControls, 100, &tooFast, ERR_SND_BADFORMAT},
        {"a block alignment that does not fit", kAllControls, 100, &badAlign, ERR_INVALIDARG},
        {"a primary buffer with a size", SNDBUF_PRIMARYBUFFER, 100, nullptr, ERR_INVALIDARG},
        {"a primary buffer with a format", SNDBUF_PRIMARYBUFFER, 0, &good, ERR_INVALIDARG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Create(c.flags, c.bytes, c.format), c.expected) << c.what;
    }
    SoundBufferDesc shortDesc;
    // The bytes and format are acceptable here, which leaves the structure's size as the reason
    // for the refusal. Create leaves that field at its default.
    shortDesc.size = 20;
    shortDesc.bufferBytes = 100;
    shortDesc.format = &good;
    SoundBuffer* none = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&shortDesc, &none), ERR_INVALIDARG);
    EXPECT_EQ(device->CreateSoundBuffer(nullptr, &none), ERR_INVALIDARG);
}

TEST_F(InsndSoundTest, LockGivesOneRegionOrTwoWhenTheRangeWraps) {
    SoundBuffer* b = Secondary(100);
    void *r1 = nullptr, *r2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, 100, &r1, &n1, &r2, &n2, 0), S_OK_STATUS);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(r2, nullptr);
    EXPECT_EQ(n2, 0u);
    // Each byte holds its own offset, so a later read shows which part of the buffer a region
    // really points to.
    for (uint32_t i = 0; i < 100; ++i) {
        static_cast<uint8_t*>(r1)[i] = static_cast<uint8_t>(i);
    }
    ASSERT_EQ(b->Unlock(r1, n1, r2, n2), S_OK_STATUS);

    // 20 bytes from 90: the last ten, then the first ten.
    ASSERT_EQ(b->Lock(90, 20, &r1, &n1, &r2, &n2, 0), S_OK_STATUS);
    ASSERT_EQ(n1, 10u);
    ASSERT_EQ(n2, 10u);
    EXPECT_EQ(static_cast<uint8_t*>(r1)[0], 90);
    EXPECT_EQ(static_cast<uint8_t*>(r2)[0], 0);
    EXPECT_EQ(static_cast<uint8_t*>(r2)[9], 9);
    // Writes on both sides of the seam; the lock of the entire buffer below must find them at
    // offsets 99 and 0.
    static_cast<uint8_t*>(r1)[9] = 0xAB;  // byte 99
    static_cast<uint8_t*>(r2)[0] = 0xCD;  // byte 0
    void* again = nullptr;
    uint32_t againBytes = 0;
    // The refused second Lock must leave the first one standing, since the Unlock after it still
    // has to succeed.
    EXPECT_EQ(b->Lock(0, 4, &again, &againBytes, nullptr, nullptr, 0), ERR_INVALIDARG)
        << "already locked";
    ASSERT_EQ(b->Unlock(r1, n1, r2, n2), S_OK_STATUS);

    // With SNDLOCK_ENTIREBUFFER the byte count of 0 is not taken literally: the region covers all
    // 100 bytes.
    ASSERT_EQ(b->Lock(0, 0, &r1, &n1, &r2, &n2, SNDLOCK_ENTIREBUFFER), S_OK_STATUS);
    ASSERT_EQ(n1, 100u);
    uint8_t* bytes = static_cast<uint8_t*>(r1);
    EXPECT_EQ(bytes[0], 0xCD);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[98], 98);
    EXPECT_EQ(bytes[99], 0xAB);
    // A pointer one byte off is refused and the buffer stays locked, so the correct Unlock that
    // follows still works.
    EXPECT_EQ(b->Unlock(bytes + 1, n1, nullptr, 0), ERR_INVALIDARG) << "not what Lock gave";
    ASSERT_EQ(b->Unlock(r1, n1, nullptr, 0), S_OK_STATUS);

    // The limits of a range: one byte more than the buffer holds, then an offset equal to its
    // size. Offsets run from 0 to 99.
    EXPECT_EQ(b->Lock(0, 101, &r1, &n1, &r2, &n2, 0), ERR_INVALIDARG);
    EXPECT_EQ(b->Lock(100, 1, &r1, &n1, &r2, &n2, 0), ERR_INVALIDARG);
    EXPECT_EQ(b->Lock(90, 20, &r1, &n1, nullptr, nullptr, 0), ERR_INVALIDARG)
        << "a wrapping range needs somewhere to put its second region";
}

// A buffer's samples live once: making a buffer asks for about its own size,
// and Lock hands out the buffer's bytes themselves, copying nothing.
TEST_F(InsndSoundTest, ABuffersSamplesAreKeptOnceAndLockedInPlace) {
    if (!AllocationMeter::Available()) {
        GTEST_SKIP() << "the allocation hooks come with the sanitizer build";
    }
    constexpr uint32_t kBytes = 1 << 20;
    // The 8-bit round matters because a buffer that widened its samples to 16 bits would need
    // twice its size and break the limit below.
    for (const uint16_t bits : {uint16_t{16}, uint16_t{8}}) {
        SCOPED_TRACE(bits);
        const WaveFormat f = Pcm(2, 22050, bits);
        SoundBuffer* b = nullptr;
        size_t made = 0;
        {
            const AllocationMeter meter;
            ASSERT_EQ(Create(kAllControls, kBytes, &f, &b), S_OK_STATUS);
            made = meter.Bytes();
        }
        // The limit is 1048576 + 65536 = 1114112 bytes: room for the object and the fixture's
        // list, but not for a second copy of the samples.
        EXPECT_LT(made, kBytes + kBytes / 16) << "bytes asked to make the buffer";
        void *r1 = nullptr, *r2 = nullptr, *again = nullptr;
        uint32_t n1 = 0, n2 = 0;
        size_t locking = 0;
        {
            const AllocationMeter meter;
            ASSERT_EQ(b->Lock(0, 0, &r1, &n1, &r2, &n2, SNDLOCK_ENTIREBUFFER), S_OK_STATUS);
            std::memset(r1, 0x41, n1);
            ASSERT_EQ(b->Unlock(r1, n1, nullptr, 0), S_OK_STATUS);
            // Reads from the middle what the first lock wrote. The 64 bytes do not wrap, and n1
            // now holds this region's length for the Unlock.
            ASSERT_EQ(b->Lock(kBytes / 2, 64, &again, &n1, &r2, &n2, 0), S_OK_STATUS);
            EXPECT_EQ(static_cast<uint8_t*>(again)[0], 0x41);
            ASSERT_EQ(b->Unlock(again, n1, nullptr, 0), S_OK_STATUS);
            locking = meter.Bytes();
        }
        EXPECT_LT(locking, size_t{4096}) << "bytes asked to lock, fill and unlock";
        EXPECT_EQ(again, static_cast<uint8_t*>(r1) + kBytes / 2) << "the same bytes each time";
    }
}

TEST_F(InsndSoundTest, ControlsKeepToTheirRangesAndToTheBuffersFlags) {
    SoundBuffer* b = Secondary(4410);
    struct Case {
        const char* what;
        Status (*call)(SoundBuffer*);
        Status expected;
    };
    // The cases run in order on one buffer, so the second play meets a buffer already started and
    // the second stop one already stopped. Positions count bytes: with 4410 bytes the last valid
    // one is 4409. A frequency of 0 is accepted although 99 is too low.
    const Case cases[] = {
        {"full volume", [](SoundBuffer* s) { return s->SetVolume(0); }, S_OK_STATUS},
        {"silent", [](SoundBuffer* s) { return s->SetVolume(-10000); }, S_OK_STATUS},
        {"below silent", [](SoundBuffer* s) { return s->SetVolume(-10001); }, ERR_INVALIDARG},
        {"above full", [](SoundBuffer* s) { return s->SetVolume(1); }, ERR_INVALIDARG},
        {"full left", [](SoundBuffer* s) { return s->SetPan(-10000); }, S_OK_STATUS},
        {"beyond right", [](SoundBuffer* s) { return s->SetPan(10001); }, ERR_INVALIDARG},
        {"a pop's pitch", [](SoundBuffer* s) { return s->SetFrequency(27049); }, S_OK_STATUS},
        {"its own rate", [](SoundBuffer* s) { return s->SetFrequency(0); }, S_OK_STATUS},
        {"too slow", [](SoundBuffer* s) { return s->SetFrequency(99); }, ERR_INVALIDARG},
        {"too fast", [](SoundBuffer* s) { return s->SetFrequency(200001); }, ERR_INVALIDARG},
        {"the last byte", [](SoundBuffer* s) { return s->SetCurrentPosition(4409); }, S_OK_STATUS},
        {"past the end", [](SoundBuffer* s) { return s->SetCurrentPosition(4410); },
         ERR_INVALIDARG},
        {"play once", [](SoundBuffer* s) { return s->Play(0, 0, 0); }, S_OK_STATUS},
        {"play again", [](SoundBuffer* s) { return s->Play(0, 0, 0); }, S_OK_STATUS},
        {"stop", [](SoundBuffer* s) { return s->Stop(); }, S_OK_STATUS},
        {"stop again", [](SoundBuffer* s) { return s->Stop(); }, S_OK_STATUS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(b), c.expected) << c.what;
    }
    SoundBuffer* volumeOnly = Secondary(100, SNDBUF_CTRLVOLUME);
    EXPECT_EQ(volumeOnly->SetVolume(-1000), S_OK_STATUS);
    EXPECT_EQ(volumeOnly->SetPan(100), ERR_SND_CONTROLUNAVAIL);
    // Even the buffer's own rate is refused, as the missing flag decides and not the value.
    EXPECT_EQ(volumeOnly->SetFrequency(22050), ERR_SND_CONTROLUNAVAIL);
    SoundBuffer* noControls = Secondary(100, 0);
    EXPECT_EQ(noControls->SetVolume(-1000), ERR_SND_CONTROLUNAVAIL);
}

TEST_F(InsndSoundTest, TheVersion8InterfaceIsTheSameBuffer) {
    SoundBuffer* b = Secondary(100);
    SoundBuffer* b8 = nullptr;
    ASSERT_EQ(b->QueryBuffer8(&b8), S_OK_STATUS);
    EXPECT_EQ(b8, b);
    // One reference is the fixture's from creation, the other came from QueryBuffer8 and is
    // returned below; TearDown gives back the first.
    EXPECT_EQ(b->RefCount(), 2u);
    b8->Release();
}

TEST_F(InsndSoundTest, BuffersOutliveTheirDevice) {
    SoundBuffer* b = Secondary(100);
    device->Release();
    // Cleared so that TearDown does not release the device a second time.
    device = nullptr;
    EXPECT_EQ(b->SetCurrentPosition(0), S_OK_STATUS);
    EXPECT_EQ(b->Play(0, 0, 0), S_OK_STATUS);
    EXPECT_EQ(b->Stop(), S_OK_STATUS);
}

TEST(InsndNoSound, WithoutAnAudioDriverTheDeviceIsNotCreated) {
    ASSERT_TRUE(InstallSdlSound());
    const char* before = SDL_getenv("SDL_AUDIODRIVER");
    // Copied now, because the text SDL_getenv points to may not survive the change of the
    // variable. Afterwards the old pointer serves only to tell whether the variable was set.
    const std::string saved = before != nullptr ? before : "";
    // SDL picks its audio driver when the subsystem starts, so a subsystem left running would keep
    // its driver and never look at the new name.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundDevice* device = reinterpret_cast<SoundDevice*>(uintptr_t{1});
    // EXPECT and not ASSERT: the test must go on to restore the environment, or later tests in
    // this process would find no driver.
    EXPECT_EQ(CreateSoundDevice(nullptr, &device), ERR_SND_NODRIVER);
    EXPECT_EQ(device, nullptr);

    if (before != nullptr) {
        SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        // A variable that was absent is removed again, since an empty one is not the same as none.
        unsetenv("SDL_AUDIODRIVER");
    }
    ASSERT_EQ(CreateSoundDevice(nullptr, &device), S_OK_STATUS) << "and it comes back";
    device->Release();
}

}  // namespace
