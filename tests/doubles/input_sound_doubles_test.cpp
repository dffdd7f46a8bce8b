// The input and sound test doubles: scripted states, recorded calls, devices
// that behave like the real ones where the game notices, failure injection.
#include <gtest/gtest.h>

#include <vector>

#include "InputDouble.h"
#include "SoundDouble.h"

namespace {

// The value is only a recognisable non-null token. The tests hand it to SetCooperativeLevel and
// compare it with the recorded window, and nothing here reads memory through it.
WindowHandle SomeWindow() {
    return reinterpret_cast<WindowHandle>(uintptr_t{0x2000});
}

// Each test starts with both devices acquired and with the calls made here already in the double's
// record, so counts such as two Acquire calls come from SetUp. The keyboard is non-exclusive and
// reads in the background, while the mouse is exclusive and tied to the foreground. The focus test
// depends on that difference, so changing a level here changes what it proves.
class InsndInputDoubleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The double has to be in place before CreateInputSystem, because the tests later look up
        // that very call in its record.
        input = &InstallInputDouble();
        ASSERT_EQ(CreateInputSystem(nullptr, INPUT_VERSION, &system), S_OK_STATUS);
        ASSERT_EQ(system->CreateDevice(INPUTDEV_SYSKEYBOARD, &keyboard), S_OK_STATUS);
        ASSERT_EQ(system->CreateDevice(INPUTDEV_SYSMOUSE, &mouse), S_OK_STATUS);
        ASSERT_EQ(keyboard->SetDataFormat(&KEYBOARD_DATA_FORMAT), S_OK_STATUS);
        ASSERT_EQ(keyboard->SetCooperativeLevel(SomeWindow(), COOP_NONEXCLUSIVE | COOP_BACKGROUND),
                  S_OK_STATUS);
        ASSERT_EQ(keyboard->Acquire(), S_OK_STATUS);
        ASSERT_EQ(mouse->SetDataFormat(&MOUSE_DATA_FORMAT), S_OK_STATUS);
        ASSERT_EQ(mouse->SetCooperativeLevel(SomeWindow(), COOP_EXCLUSIVE | COOP_FOREGROUND),
                  S_OK_STATUS);
        ASSERT_EQ(mouse->Acquire(), S_OK_STATUS);
    }
    void TearDown() override {
        // Both devices go before the system that created them.
        mouse->Release();
        keyboard->Release();
        system->Release();
    }
    // Passes the exact size of the state, because GetDeviceState checks it: a size of 12 is
    // refused with ERR_INVALIDARG further down.
    Status ReadMouse(MouseState& state) { return mouse->GetDeviceState(sizeof state, &state); }

    InputDouble* input = nullptr;
    InputSystem* system = nullptr;
    InputDevice* keyboard = nullptr;
    InputDevice* mouse = nullptr;
};

// Motion is relative and adds up between reads, while buttons and keys are levels that last until
// released. The two moves give 4 + 6 = 10 for lX, -2 + 1 = -1 for lY and 120 for lZ.
TEST_F(InsndInputDoubleTest, StatesAreWhatTheTestSet) {
    input->SetKey(KEY_F2, true);
    input->SetKey(KEY_LMENU, true);
    input->MoveMouse(4, -2);
    input->MoveMouse(6, 1, 120);
    input->SetButton(1, true);
    uint8_t keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), S_OK_STATUS);
    // Checks all 256 entries, so a key set by mistake shows up as well as a missing one. A pressed
    // key reads as 0x80, not 1.
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(keys[k], k == KEY_F2 || k == KEY_LMENU ? 0x80 : 0) << k;
    }
    MouseState state;
    ASSERT_EQ(ReadMouse(state), S_OK_STATUS);
    EXPECT_EQ(state.lX, 10);
    EXPECT_EQ(state.lY, -1);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    ASSERT_EQ(ReadMouse(state), S_OK_STATUS);
    EXPECT_EQ(state.lX, 0) << "motion is handed out once";
    EXPECT_EQ(state.rgbButtons[1], 0x80) << "a held button stays held";
    input->ReleaseAllButtons();
    input->ReleaseAllKeys();
    ASSERT_EQ(ReadMouse(state), S_OK_STATUS);
    EXPECT_EQ(state.rgbButtons[1], 0);
    ASSERT_EQ(keyboard->GetDeviceState(256, keys), S_OK_STATUS);
    EXPECT_EQ(keys[KEY_F2], 0);
}

TEST_F(InsndInputDoubleTest, CallsAreRecordedWithTheirArguments) {
    // The test body makes no device calls of its own; everything asserted here was recorded during
    // SetUp, keyboard first and mouse second.
    const std::vector<InputCall> levels = input->CallsOf(InputOp::SetCooperativeLevel);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].device, INPUTDEV_SYSKEYBOARD);
    // The levels are written as plain numbers, not as the COOP_ names used in SetUp, so a changed
    // constant would be noticed too.
    EXPECT_EQ(levels[0].value, 0x0Au);
    EXPECT_EQ(levels[1].device, INPUTDEV_SYSMOUSE);
    EXPECT_EQ(levels[1].value, 0x05u);
    EXPECT_EQ(levels[1].window, SomeWindow());
    // Naming a device narrows the list: SetUp set two formats, and only the mouse's is returned.
    const std::vector<InputCall> formats =
        input->CallsOf(InputOp::SetDataFormat, INPUTDEV_SYSMOUSE);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].format.dataSize, 16u);
    EXPECT_EQ(input->CallsOf(InputOp::CreateInputSystem)[0].value, INPUT_VERSION);
    EXPECT_EQ(input->Count(InputOp::Acquire), 2);
    EXPECT_EQ(input->CooperativeLevel(INPUTDEV_SYSMOUSE), 0x05u);
    EXPECT_TRUE(input->Acquired(INPUTDEV_SYSMOUSE));
    EXPECT_EQ(input->LiveDevices(), 2);
}

TEST_F(InsndInputDoubleTest, FailuresComeOnceNTimesOrAlways) {
    MouseState state;
    // This motion is queued before any failure is set, so that the read at the end of the recovery
    // can show it was not lost.
    input->MoveMouse(3, 0);
    // The mouse read failing with "not acquired" once, then working after an Acquire.
    input->FailOn(InputOp::GetDeviceState, INPUTDEV_SYSMOUSE, ERR_NOTACQUIRED, kFailOnce);
    // 77 is a marker that the queued motion of 3 could not produce, so any write by the failing
    // read would be visible.
    state.lX = 77;
    EXPECT_EQ(ReadMouse(state), ERR_NOTACQUIRED);
    EXPECT_EQ(state.lX, 77) << "a failed read writes nothing";
    // Injecting ERR_NOTACQUIRED also changes the device's state. The single injected failure is
    // used up by the first read, yet the second read fails as well, and only Acquire ends it.
    EXPECT_FALSE(input->Acquired(INPUTDEV_SYSMOUSE));
    EXPECT_EQ(ReadMouse(state), ERR_NOTACQUIRED) << "it is really not acquired now";
    EXPECT_EQ(mouse->Acquire(), S_OK_STATUS);
    ASSERT_EQ(ReadMouse(state), S_OK_STATUS);
    EXPECT_EQ(state.lX, 3) << "the motion waited for a good read";

    // The last two arguments are how many calls fail and how many pass first. The four Acquire
    // calls below therefore give success, ERR_FAIL, ERR_FAIL, success. Unacquire comes before the
    // first two because acquiring an acquired device would return INPUT_NOEFFECT; after a failed
    // Acquire the device is still free, so none is needed.
    input->FailOn(InputOp::Acquire, INPUTDEV_SYSMOUSE, ERR_FAIL, 2, 1);  // pass one, fail two
    ASSERT_EQ(mouse->Unacquire(), S_OK_STATUS);
    EXPECT_EQ(mouse->Acquire(), S_OK_STATUS);
    ASSERT_EQ(mouse->Unacquire(), S_OK_STATUS);
    EXPECT_EQ(mouse->Acquire(), ERR_FAIL);
    EXPECT_EQ(mouse->Acquire(), ERR_FAIL);
    EXPECT_EQ(mouse->Acquire(), S_OK_STATUS);

    // Without a device argument the failure applies to the keyboard and the mouse alike, and it
    // lasts until ClearFailures.
    input->Fail(InputOp::GetDeviceState, ERR_FAIL, kFailAlways);
    uint8_t keys[256];
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keyboard->GetDeviceState(256, keys), ERR_FAIL);
        EXPECT_EQ(ReadMouse(state), ERR_FAIL);
    }
    input->ClearFailures();
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), S_OK_STATUS);
    const std::vector<InputCall> reads = input->CallsOf(InputOp::GetDeviceState, INPUTDEV_SYSMOUSE);
    // Failed calls are recorded with their result. SetUp reads nothing, so the first mouse read on
    // record is the one that failed at the top of this test.
    EXPECT_EQ(reads.front().result, ERR_NOTACQUIRED);

    InputSystem* none = nullptr;
    // A failed creation must leave the output pointer null, which callers can test and which
    // leaves nothing to release. The same holds for CreateDevice below.
    input->Fail(InputOp::CreateInputSystem, ERR_OUTOFMEMORY, kFailOnce);
    EXPECT_EQ(CreateInputSystem(nullptr, INPUT_VERSION, &none), ERR_OUTOFMEMORY);
    EXPECT_EQ(none, nullptr);
    InputDevice* nothing = nullptr;
    input->FailOn(InputOp::CreateDevice, INPUTDEV_SYSMOUSE, ERR_FAIL, kFailOnce);
    EXPECT_EQ(system->CreateDevice(INPUTDEV_SYSMOUSE, &nothing), ERR_FAIL);
    EXPECT_EQ(nothing, nullptr);
}

TEST_F(InsndInputDoubleTest, AForegroundMouseLosesItsWindowLikeTheRealOne) {
    MouseState state;
    input->SetWindowFocus(false);
    // The loss is reported as ERR_INPUTLOST once and as ERR_NOTACQUIRED from then on. Acquire is
    // refused while the focus is elsewhere, so a caller has to keep retrying until the window is
    // back.
    EXPECT_EQ(ReadMouse(state), ERR_INPUTLOST);
    EXPECT_EQ(ReadMouse(state), ERR_NOTACQUIRED);
    EXPECT_EQ(mouse->Acquire(), ERR_OTHERAPPHASPRIO);
    uint8_t keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), S_OK_STATUS)
        << "the keyboard reads in the background";
    input->SetWindowFocus(true);
    EXPECT_EQ(mouse->Acquire(), S_OK_STATUS);
    // A repeated Acquire has its own status, so code that accepts only S_OK_STATUS would take it
    // for a failure.
    EXPECT_EQ(mouse->Acquire(), INPUT_NOEFFECT);
    EXPECT_EQ(ReadMouse(state), S_OK_STATUS);

    // Here the window keeps its focus, so unlike the case above a single Acquire is enough to
    // recover.
    input->LoseDevice(INPUTDEV_SYSMOUSE);  // another program took it
    EXPECT_EQ(ReadMouse(state), ERR_INPUTLOST);
    EXPECT_EQ(mouse->Acquire(), S_OK_STATUS);
    EXPECT_EQ(ReadMouse(state), S_OK_STATUS);
    // The mouse format set in SetUp is 16 bytes long, so 12 does not match it.
    EXPECT_EQ(mouse->GetDeviceState(12, &state), ERR_INVALIDARG);
}

// Create builds buffers that share one format and lists the successful ones in `made`, which owns
// one reference to each until TearDown. A test that creates a buffer directly on the device has to
// add it to `made` itself.
class InsndSoundDoubleTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound = &InstallSoundDouble();
        ASSERT_EQ(CreateSoundDevice(nullptr, &device), S_OK_STATUS);
        ASSERT_EQ(device->SetCooperativeLevel(SomeWindow(), SNDCOOP_PRIORITY), S_OK_STATUS);
        format.formatTag = WAVE_FORMAT_PCM;
        format.channels = 1;
        format.samplesPerSec = 22050;
        format.bitsPerSample = 16;
        // The derived fields must agree with the others: 1 channel of 16 bits is 2 bytes per
        // block, and 22050 blocks of 2 bytes are 44100 bytes per second.
        format.blockAlign = 2;
        format.avgBytesPerSec = 44100;
    }
    void TearDown() override {
        // Buffers are released before the device that made them.
        for (SoundBuffer* b : made) {
            b->Release();
        }
        device->Release();
    }
    // With the default flags the tests can set pan, frequency and volume. Passing
    // SNDBUF_CTRLVOLUME alone gives a buffer that refuses SetPan.
    Status Create(uint32_t bytes, SoundBuffer** out, uint32_t flags = 0xE0) {
        SoundBufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = bytes;
        desc.format = &format;
        Status s = device->CreateSoundBuffer(&desc, out);
        // A refused creation yields no buffer, so adding it would make TearDown call Release on a
        // null pointer.
        if (Succeeded(s)) {
            made.push_back(*out);
        }
        return s;
    }
    SoundDouble* sound = nullptr;
    SoundDevice* device = nullptr;
    WaveFormat format;
    std::vector<SoundBuffer*> made;
};

TEST_F(InsndSoundDoubleTest, BuffersRecordTheirCallsAndKeepTheirBytes) {
    SoundBuffer* b = nullptr;
    ASSERT_EQ(Create(8, &b), S_OK_STATUS);
    void *r1, *r2;
    uint32_t n1, n2;
    ASSERT_EQ(b->Lock(0, 8, &r1, &n1, &r2, &n2, 0), S_OK_STATUS);
    // Only the first region is filled, as an unsplit lock from offset 0 covers all 8 bytes. The
    // expected data 10 to 17 would not match if n1 were smaller.
    for (uint32_t i = 0; i < n1; ++i) {
        static_cast<uint8_t*>(r1)[i] = static_cast<uint8_t>(10 + i);
    }
    ASSERT_EQ(b->Unlock(r1, n1, r2, n2), S_OK_STATUS);
    EXPECT_EQ(b->Stop(), S_OK_STATUS);
    EXPECT_EQ(b->SetPan(-2100), S_OK_STATUS);
    EXPECT_EQ(b->SetFrequency(24000), S_OK_STATUS);
    EXPECT_EQ(b->SetCurrentPosition(0), S_OK_STATUS);
    EXPECT_EQ(b->Play(0, 0, 0), S_OK_STATUS);

    const SoundBufferRecord* r = sound->Find(b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->desc.flags, 0xE0u);
    EXPECT_EQ(r->desc.bufferBytes, 8u);
    EXPECT_EQ(r->format.avgBytesPerSec, 44100u);
    EXPECT_EQ(r->data, (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(r->bytesWritten, 8u);
    EXPECT_EQ(r->pan, -2100);
    EXPECT_EQ(r->frequency, 24000u);
    EXPECT_TRUE(r->playing);
    EXPECT_FALSE(r->looping);
    // The list holds calls on this buffer in order. Its creation is a call on the device, so it is
    // counted separately below.
    EXPECT_EQ(sound->OpsOf(b), (std::vector<SoundOp>{SoundOp::Lock, SoundOp::Unlock, SoundOp::Stop,
                                                     SoundOp::SetPan, SoundOp::SetFrequency,
                                                     SoundOp::SetCurrentPosition, SoundOp::Play}));
    EXPECT_EQ(r->calls[0].bytes, 8u);
    EXPECT_EQ(r->calls[1].bytes, 8u);
    // Stands in for the sound reaching its end, so a test need not wait for real playback.
    sound->FinishPlaying(b);
    EXPECT_FALSE(r->playing);

    SoundBuffer* b8 = nullptr;
    ASSERT_EQ(b->QueryBuffer8(&b8), S_OK_STATUS);
    EXPECT_EQ(b8, b);
    // QueryBuffer8 hands out the same object with one more reference. This Release gives that one
    // back and leaves the original for TearDown.
    b8->Release();
    EXPECT_EQ(sound->Count(SoundOp::CreateSoundBuffer), 1);
    EXPECT_EQ(sound->CooperativeLevel(), SNDCOOP_PRIORITY);
}

TEST_F(InsndSoundDoubleTest, RefusesWhatTheRealDeviceRefuses) {
    SoundBuffer* b = nullptr;
    EXPECT_EQ(Create(0, &b), ERR_INVALIDARG);
    // One byte over the maximum, so the limit itself is tested and not just some huge size.
    EXPECT_EQ(Create(SOUND_BUFFER_MAX_BYTES + 1, &b), ERR_INVALIDARG);
    EXPECT_EQ(b, nullptr);
    // Refused creations stay in the device's call list with their size, format and result,
    // although no buffer came of them.
    const std::vector<SoundCall> creates = [&] {
        std::vector<SoundCall> v;
        for (const SoundCall& c : sound->calls) {
            if (c.op == SoundOp::CreateSoundBuffer) {
                v.push_back(c);
            }
        }
        return v;
    }();
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_EQ(creates[0].bytes, 0u);
    EXPECT_EQ(creates[0].result, ERR_INVALIDARG);
    EXPECT_EQ(creates[1].format.samplesPerSec, 22050u);

    ASSERT_EQ(Create(100, &b, SNDBUF_CTRLVOLUME), S_OK_STATUS);
    EXPECT_EQ(b->SetPan(10), ERR_SND_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetVolume(-10001), ERR_INVALIDARG);
    // Offsets in a 100-byte buffer run from 0 to 99, so 100 is the first one out of range.
    EXPECT_EQ(b->SetCurrentPosition(100), ERR_INVALIDARG);
    EXPECT_EQ(sound->Find(b)->calls.back().result, ERR_INVALIDARG);

    // The primary buffer is described without size or format, which Create would always fill in.
    // It gets its format through SetFormat, a call that the ordinary buffer `b` refuses.
    SoundBufferDesc primary;
    primary.flags = SNDBUF_PRIMARYBUFFER | SNDBUF_CTRLVOLUME;
    SoundBuffer* p = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&primary, &p), S_OK_STATUS);
    made.push_back(p);
    // A primary buffer may only be played looping.
    EXPECT_EQ(p->Play(0, 0, 0), ERR_INVALIDARG);
    EXPECT_EQ(p->Play(0, 0, SNDPLAY_LOOPING), S_OK_STATUS);
    EXPECT_EQ(p->SetFormat(&format), S_OK_STATUS);
    EXPECT_EQ(sound->Primary()->format.samplesPerSec, 22050u);
    EXPECT_EQ(b->SetFormat(&format), ERR_SND_INVALIDCALL);
}

TEST_F(InsndSoundDoubleTest, LockCanBeMadeToHandOutTwoRegions) {
    SoundBuffer* b = nullptr;
    ASSERT_EQ(Create(10, &b), S_OK_STATUS);
    // Forces the two-region case that a real ring buffer gives when a lock wraps: 10 bytes split
    // at 4 become 4 and 6.
    sound->SplitLocksAt(4);
    void *r1, *r2;
    uint32_t n1, n2;
    ASSERT_EQ(b->Lock(0, 10, &r1, &n1, &r2, &n2, 0), S_OK_STATUS);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 6u);
    // Different fill values show in the stored bytes which region ended up where.
    std::fill_n(static_cast<uint8_t*>(r1), n1, 1);
    std::fill_n(static_cast<uint8_t*>(r2), n2, 2);
    ASSERT_EQ(b->Unlock(r1, n1, r2, n2), S_OK_STATUS);
    EXPECT_EQ(sound->Find(b)->data, (std::vector<uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
}

TEST_F(InsndSoundDoubleTest, FailuresHitTheChosenCallOnTheChosenBuffer) {
    SoundBuffer* a = nullptr;
    SoundBuffer* b = nullptr;
    ASSERT_EQ(Create(100, &a), S_OK_STATUS);
    ASSERT_EQ(Create(100, &b), S_OK_STATUS);
    sound->FailOn(SoundOp::SetPan, a, ERR_SND_INVALIDCALL, kFailAlways);
    // This failure names no buffer and lasts for one call, so whichever buffer plays first takes
    // it: `b` fails and `a` then plays normally.
    sound->Fail(SoundOp::Play, ERR_SND_BUFFERLOST, 1);
    EXPECT_EQ(b->SetPan(500), S_OK_STATUS);
    EXPECT_EQ(a->SetPan(500), ERR_SND_INVALIDCALL);
    EXPECT_EQ(a->SetPan(500), ERR_SND_INVALIDCALL);
    EXPECT_EQ(sound->Find(a)->pan, 0) << "a failed call does nothing";
    EXPECT_EQ(b->Play(0, 0, 0), ERR_SND_BUFFERLOST);
    EXPECT_FALSE(sound->Find(b)->playing);
    EXPECT_EQ(a->Play(0, 0, 0), S_OK_STATUS);

    sound->Fail(SoundOp::CreateSoundDevice, ERR_SND_NODRIVER, kFailOnce);
    SoundDevice* none = nullptr;
    EXPECT_EQ(CreateSoundDevice(nullptr, &none), ERR_SND_NODRIVER);
    EXPECT_EQ(none, nullptr);
    sound->Fail(SoundOp::CreateSoundBuffer, ERR_OUTOFMEMORY, kFailOnce);
    SoundBuffer* c = nullptr;
    EXPECT_EQ(Create(100, &c), ERR_OUTOFMEMORY);
    EXPECT_EQ(c, nullptr);
}

TEST_F(InsndSoundDoubleTest, BuffersHeldAcrossAReinstallKeepWorking) {
    SoundBuffer* b = nullptr;
    ASSERT_EQ(Create(100, &b), S_OK_STATUS);
    ASSERT_EQ(b->SetVolume(-1000), S_OK_STATUS);
    // The new double starts with no record of `b`, and the first call on `b` enters it there with
    // its state. SetVolume was recorded before the reinstall, so only Play is listed. From here on
    // the test asks `again`, not `sound`.
    SoundDouble& again = InstallSoundDouble();
    EXPECT_EQ(again.Find(b), nullptr);
    EXPECT_EQ(b->Play(0, 0, 0), S_OK_STATUS);
    const SoundBufferRecord* r = again.Find(b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->volume, -1000) << "its state went with it";
    EXPECT_EQ(again.OpsOf(b), std::vector<SoundOp>{SoundOp::Play});
}

}  // namespace
