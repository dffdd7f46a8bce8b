// The argument rules of the graphics and the sound device, run against both
// implementations of each: the SDL device (offscreen, the dummy audio driver)
// and the test double must accept and refuse the same calls, so a test on the
// double never passes what the game's real device would refuse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GfxDouble.h"
#include "SoundDouble.h"
#include "gfx_fixtures.h"
#include "sdl/SdlPlatform.h"
#include "support/pcm_format.h"

namespace {

using namespace gfxtest;

// One call on a device in a scene, with the game's quad (four vertices) as
// its stream, which the call is given; `accepted` is what both devices must answer.
struct RuleCase {
    // Names the case in the failure message through SCOPED_TRACE.
    const char* what;
    std::function<Status(GfxDevice*, GfxVertexBuffer*)> call;
    // Only success or refusal is listed; the exact code of a refusal is compared between the two
    // devices instead.
    bool accepted;
};

// Takes the type as a plain number so that the cases can pass values outside those the game uses.
// Drawing starts at vertex 0, so the primitive count alone decides how many vertices are needed.
Status Draw(GfxDevice* device, uint32_t type, uint32_t primitives) {
    return device->DrawPrimitive(static_cast<PrimitiveType>(type), 0, primitives);
}

const std::vector<RuleCase>& Cases() {
    // The stream holds four vertices. A fan or strip of n triangles needs n + 2 and a list needs
    // 3n, so a fan of 2 just fits with 4, a fan of 3 needs 5 and is refused, and a list fits with
    // 1 triangle (3) but not with 2 (6).
    static const std::vector<RuleCase> cases = {
        {"a fan of two triangles",
         [](GfxDevice* d, GfxVertexBuffer*) { return Draw(d, PT_TRIANGLEFAN, 2); }, true},
        {"a list of one triangle",
         [](GfxDevice* d, GfxVertexBuffer*) { return Draw(d, PT_TRIANGLELIST, 1); }, true},
        {"a strip of two triangles", [](GfxDevice* d, GfxVertexBuffer*) { return Draw(d, 5, 2); },
         true},
        {"no primitives", [](GfxDevice* d, GfxVertexBuffer*) { return Draw(d, PT_TRIANGLEFAN, 0); },
         false},
        {"more vertices than the buffer",
         [](GfxDevice* d, GfxVertexBuffer*) { return Draw(d, PT_TRIANGLEFAN, 3); }, false},
        {"a list past the buffer",
         [](GfxDevice* d, GfxVertexBuffer*) { return Draw(d, PT_TRIANGLELIST, 2); }, false},
        {"points", [](GfxDevice* d, GfxVertexBuffer*) { return Draw(d, 1, 2); }, false},
        {"lines", [](GfxDevice* d, GfxVertexBuffer*) { return Draw(d, 2, 1); }, false},
        {"a line strip", [](GfxDevice* d, GfxVertexBuffer*) { return Draw(d, 3, 1); }, false},
        {"an unknown primitive", [](GfxDevice* d, GfxVertexBuffer*) { return Draw(d, 9, 1); },
         false},
        // Vertex formats: a position, then a diffuse colour and one set of
        // texture coordinates if the format has them.
        {"the game's quads",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetVertexShader(FVF_QUAD); }, true},
        {"the game's lettering",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetVertexShader(FVF_TEXT); }, true},
        {"coloured points in the scene",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetVertexShader(FVF_XYZ | FVF_DIFFUSE); },
         true},
        {"screen points only",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetVertexShader(FVF_XYZRHW); }, true},
        {"no position",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetVertexShader(FVF_DIFFUSE | FVF_TEX1); },
         false},
        {"blend weights",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetVertexShader(0x006 | FVF_TEX1); },
         false},
        {"a normal",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetVertexShader(FVF_QUAD | 0x010); },
         false},
        {"a point size",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetVertexShader(FVF_QUAD | 0x020); },
         false},
        {"a specular colour",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetVertexShader(FVF_QUAD | 0x080); },
         false},
        {"two texture sets",
         [](GfxDevice* d, GfxVertexBuffer*) {
             return d->SetVertexShader(FVF_XYZ | FVF_DIFFUSE | 0x200);
         },
         false},
        {"texture coordinates of another size",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetVertexShader(FVF_QUAD | 0x10000); },
         false},
        {"a refused format leaves the last one",
         [](GfxDevice* d, GfxVertexBuffer*) {
             // The status of this call is ignored on purpose: the case is about the draw after it,
             // which succeeds only if the earlier format is still set.
             d->SetVertexShader(FVF_QUAD | 0x010);
             return Draw(d, PT_TRIANGLEFAN, 2);
         },
         true},
        {"a stride as long as the vertex",
         [](GfxDevice* d, GfxVertexBuffer* quad) {
             // Three floats and a colour make 12 + 4 = 16 bytes, exactly the stride set next. The
             // 96-byte buffer then holds six vertices, enough for the four of the fan.
             d->SetVertexShader(FVF_XYZ | FVF_DIFFUSE);
             d->SetStreamSource(0, quad, 16);
             return Draw(d, PT_TRIANGLEFAN, 2);
         },
         true},
        {"a stride shorter than the vertex",
         [](GfxDevice* d, GfxVertexBuffer* quad) {
             // A quad vertex takes 96 / 4 = 24 bytes, so 20 is too short. One triangle reads only
             // three vertices, 60 bytes at this stride, so the draw is refused for the stride and
             // not for running past the buffer.
             d->SetStreamSource(0, quad, 20);
             return Draw(d, PT_TRIANGLEFAN, 1);
         },
         false},
        {"no stride",
         [](GfxDevice* d, GfxVertexBuffer* quad) {
             // As above, the answer checked is that of the draw, not that of setting the stream.
             d->SetStreamSource(0, quad, 0);
             return Draw(d, PT_TRIANGLEFAN, 1);
         },
         false},
        {"the last texture stage",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetTexture(kGfxStages - 1, nullptr); },
         true},
        {"a texture stage too many",
         [](GfxDevice* d, GfxVertexBuffer*) { return d->SetTexture(kGfxStages, nullptr); }, false},
        {"the last state of the last stage",
         [](GfxDevice* d, GfxVertexBuffer*) {
             // Both indices are the highest allowed, so a limit set one too low in either device
             // fails here.
             return d->SetTextureStageState(
                 kGfxStages - 1, static_cast<TextureStageStateKind>(kGfxStageStates - 1), 0);
         },
         true},
        {"a stage state of a stage too many",
         [](GfxDevice* d, GfxVertexBuffer*) {
             // The state is an ordinary one, so only the stage can be the reason for the refusal;
             // the next case turns this round with stage 0.
             return d->SetTextureStageState(kGfxStages, static_cast<TextureStageStateKind>(1), 0);
         },
         false},
        {"a stage state too many",
         [](GfxDevice* d, GfxVertexBuffer*) {
             return d->SetTextureStageState(0, static_cast<TextureStageStateKind>(kGfxStageStates),
                                            0);
         },
         false},
        {"the last render state",
         [](GfxDevice* d, GfxVertexBuffer*) {
             // The limit itself is the first number refused, so the last valid state is one below
             // it.
             return d->SetRenderState(static_cast<RenderStateKind>(kGfxRenderStates - 1), 0);
         },
         true},
        {"a render state too many",
         [](GfxDevice* d, GfxVertexBuffer*) {
             return d->SetRenderState(static_cast<RenderStateKind>(kGfxRenderStates), 0);
         },
         false},
        {"reading a render state too many",
         [](GfxDevice* d, GfxVertexBuffer*) {
             // Reading has the same limit as writing; the output pointer is valid, so only the
             // state number is wrong.
             uint32_t value = 0;
             return d->GetRenderState(static_cast<RenderStateKind>(kGfxRenderStates), &value);
         },
         false},
    };
    return cases;
}

// A device of the test double with the same quad stream as the offscreen one.
struct DoubleDevice {
    // The double is installed first so that CreateGfxSystem hands out the double's system. EXPECT
    // is used because ASSERT returns from the function, which a constructor does not allow.
    DoubleDevice() {
        InstallGfxDouble();
        system = CreateGfxSystem(GFX_SDK_VERSION);
        PresentParams params;
        EXPECT_EQ(system->CreateDevice(ADAPTER_DEFAULT, DEVTYPE_HAL, nullptr, 0, &params, &device),
                  S_OK_STATUS);
        // 96 bytes are four quad vertices of 24 bytes each, which the limits in the draw cases
        // depend on.
        EXPECT_EQ(device->CreateVertexBuffer(96, USAGE_WRITEONLY, FVF_QUAD, POOL_MANAGED, &quad),
                  S_OK_STATUS);
    }
    // Released in the reverse order of creation, and the double is taken out only once nothing
    // made from it is left.
    ~DoubleDevice() {
        quad->Release();
        device->Release();
        system->Release();
        UninstallGfxDouble();
    }
    GfxSystem* system = nullptr;
    GfxDevice* device = nullptr;
    GfxVertexBuffer* quad = nullptr;
};

// Runs one case between BeginScene and EndScene. The format and the stream are set again each
// time, because some cases change them and would otherwise spoil the next one.
Status InScene(GfxDevice* device, GfxVertexBuffer* quad, const RuleCase& c) {
    device->BeginScene();
    device->SetVertexShader(FVF_QUAD);
    device->SetStreamSource(0, quad, sizeof(QuadVertex));
    // The status is kept until the scene is closed, so a refused call still leaves BeginScene and
    // EndScene paired for the next case.
    const Status result = c.call(device, quad);
    device->EndScene();
    return result;
}

TEST(GfxRulesTest, TheDoubleAndTheSdlDeviceAcceptAndRefuseTheSameCalls) {
    OffscreenDevice sdl;
    ASSERT_NE(sdl.device(), nullptr);
    GfxVertexBuffer* sdlQuad = sdl.Quad(64, 64);
    // Declared after the SDL device, so it is destroyed first and the double is uninstalled while
    // that device still exists.
    DoubleDevice fake;
    ASSERT_NE(fake.device, nullptr);
    for (const RuleCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const Status real = InScene(sdl.device(), sdlQuad, c);
        const Status doubled = InScene(fake.device, fake.quad, c);
        EXPECT_EQ(Succeeded(real), c.accepted) << "SDL device: " << real;
        EXPECT_EQ(Succeeded(doubled), c.accepted) << "double: " << doubled;
        // An accepted call may succeed with different codes, but a refusal must carry the same
        // one, since a caller may act on it.
        if (!c.accepted) {
            EXPECT_EQ(real, doubled) << "both refuse with the same code";
        }
    }
}

// One call on a sound device; `expected` is what both devices must answer.
struct SoundCase {
    const char* what;
    std::function<Status(SoundDevice*)> call;
    // The exact status, not just success or failure, so that a bad argument, a bad format and a
    // missing control are told apart.
    Status expected;
};

// Buffers made with all three controls can fail only because of the value; the cases for a missing
// control pass fewer flags.
constexpr uint32_t kAllControls = SNDBUF_CTRLFREQUENCY | SNDBUF_CTRLPAN | SNDBUF_CTRLVOLUME;

// A handle that is not null but has no window behind it. It is enough for the cooperative level
// cases, which only tell a handle from none, and must not be used as a real window.
WindowHandle SomeWindow() {
    return reinterpret_cast<WindowHandle>(uintptr_t{0x1000});
}

// Two channels of 16 bits make frames of 4 bytes, and 44100 frames a second make 176400 bytes. The
// format is static because the cases keep its address.
const WaveFormat& Good() {
    static const WaveFormat format = PcmFormat(2, 44100, 16);
    return format;
}

// The game's format with one field changed.
template <typename Change>
WaveFormat GoodBut(Change change) {
    // Only the given field changes and the ones derived from it stay, so 24 bits still come with a
    // block alignment of 4 instead of 6. The cases expect ERR_SND_BADFORMAT there, so a device
    // must check the supported values before it checks that the fields agree.
    WaveFormat f = Good();
    change(f);
    return f;
}

// Tries to create a buffer, releases it at once and returns the status. The size of the
// description is a parameter so that one case can pass a wrong one, 20.
Status Make(SoundDevice* device, uint32_t flags, uint32_t bytes, const WaveFormat* format,
            uint32_t size = 36) {
    SoundBufferDesc desc;
    desc.size = size;
    desc.flags = flags;
    desc.bufferBytes = bytes;
    desc.format = format;
    SoundBuffer* made = nullptr;
    const Status s = device->CreateSoundBuffer(&desc, &made);
    // Goes by the pointer and not by the status, so a buffer handed out together with an error
    // would be released too.
    if (made != nullptr) {
        made->Release();
    }
    return s;
}

// A call on a new buffer of `bytes` bytes in the game's format (or the
// primary buffer), released after it.
std::function<Status(SoundDevice*)> OnBuffer(uint32_t flags, uint32_t bytes,
                                             std::function<Status(SoundBuffer*)> call) {
    // Captures by value, because the function returned here runs long after OnBuffer and its
    // parameters are gone.
    return [=](SoundDevice* device) {
        SoundBufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = bytes;
        // The primary buffer must be described without a format; one of the cases checks that
        // giving it one is refused.
        desc.format = (flags & SNDBUF_PRIMARYBUFFER) != 0 ? nullptr : &Good();
        SoundBuffer* buffer = nullptr;
        const Status made = device->CreateSoundBuffer(&desc, &buffer);
        if (Failed(made)) {
            // If the buffer cannot be made, that status becomes the answer of the case, so the
            // mismatch shows up under the case's name.
            return made;
        }
        const Status s = call(buffer);
        buffer->Release();
        return s;
    };
}

// Locks a range and unlocks it again at once, returning the status of the lock. Without
// secondRegion both outputs for the wrapped part are null, which a device may accept only if the
// range does not wrap.
Status LockOf(SoundBuffer* b, uint32_t offset, uint32_t bytes, bool secondRegion,
              uint32_t flags = 0) {
    void *r1 = nullptr, *r2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    const Status s = b->Lock(offset, bytes, &r1, &n1, secondRegion ? &r2 : nullptr,
                             secondRegion ? &n2 : nullptr, flags);
    if (Succeeded(s)) {
        // Hands back exactly what Lock gave. When there is no second part, r2 is still null and n2
        // is 0.
        b->Unlock(r1, n1, r2, n2);
    }
    return s;
}

const std::vector<SoundCase>& SoundCases() {
    // These formats are static so that the lambdas can use them without a capture and their
    // addresses stay valid as long as the static list of cases.
    static const WaveFormat notPcm = GoodBut([](WaveFormat& f) { f.formatTag = 3; });
    static const WaveFormat threeChannels = GoodBut([](WaveFormat& f) { f.channels = 3; });
    static const WaveFormat bits24 = GoodBut([](WaveFormat& f) { f.bitsPerSample = 24; });
    // Two channels of 16 bits need 4, so 3 contradicts the other fields.
    static const WaveFormat badAlign = GoodBut([](WaveFormat& f) { f.blockAlign = 3; });
    // One more than the 176400 that follow from the rate and the frame size, so even the smallest
    // disagreement must be noticed.
    static const WaveFormat badRate = GoodBut([](WaveFormat& f) { f.avgBytesPerSec += 1; });
    // One step outside the range on either side, so the limits themselves are pinned down.
    static const WaveFormat tooFast =
        GoodBut([](WaveFormat& f) { f.samplesPerSec = FREQUENCY_MAX + 1; });
    static const WaveFormat tooSlow =
        GoodBut([](WaveFormat& f) { f.samplesPerSec = FREQUENCY_MIN - 1; });
    // The pointer is copied into the lambdas; it points to a static format, so it outlives this
    // call.
    const WaveFormat* good = &Good();
    using D = SoundDevice*;
    using B = SoundBuffer*;
    // Most buffers below have 100 bytes, so position 99 is the last valid one and 100 is refused.
    // A lock of 80 bytes from 60 wraps: 40 bytes up to the end and 40 more from the start, which
    // needs a second region. Sizes need not be whole frames: the ordinary effect has 4410 bytes,
    // which 4 does not divide.
    static const std::vector<SoundCase> cases = {
        // The buffer's description.
        {"an ordinary effect", [=](D d) { return Make(d, kAllControls, 4410, good); }, S_OK_STATUS},
        {"a single frame", [=](D d) { return Make(d, kAllControls, 4, good); }, S_OK_STATUS},
        {"no data", [=](D d) { return Make(d, kAllControls, 0, good); }, ERR_INVALIDARG},
        {"more than any buffer holds",
         [=](D d) { return Make(d, kAllControls, SOUND_BUFFER_MAX_BYTES + 1, good); },
         ERR_INVALIDARG},
        {"a size read from a broken header",
         [=](D d) { return Make(d, kAllControls, 0xFFFFFFF0u, good); }, ERR_INVALIDARG},
        {"no format", [](D d) { return Make(d, kAllControls, 100, nullptr); }, ERR_INVALIDARG},
        {"not PCM", [](D d) { return Make(d, kAllControls, 100, &notPcm); }, ERR_SND_BADFORMAT},
        {"three channels", [](D d) { return Make(d, kAllControls, 100, &threeChannels); },
         ERR_SND_BADFORMAT},
        {"24 bits", [](D d) { return Make(d, kAllControls, 100, &bits24); }, ERR_SND_BADFORMAT},
        {"a rate above the range", [](D d) { return Make(d, kAllControls, 100, &tooFast); },
         ERR_SND_BADFORMAT},
        {"a rate below the range", [](D d) { return Make(d, kAllControls, 100, &tooSlow); },
         ERR_SND_BADFORMAT},
        {"a block alignment that does not fit",
         [](D d) { return Make(d, kAllControls, 100, &badAlign); }, ERR_INVALIDARG},
        {"a byte rate that does not fit", [](D d) { return Make(d, kAllControls, 100, &badRate); },
         ERR_INVALIDARG},
        {"a description of another size", [=](D d) { return Make(d, 0, 100, good, 20); },
         ERR_INVALIDARG},
        {"no description",
         [](D d) {
             // The place for the result is valid, so only the missing description can cause the
             // refusal.
             SoundBuffer* none = nullptr;
             return d->CreateSoundBuffer(nullptr, &none);
         },
         ERR_INVALIDARG},
        {"nowhere to put the buffer",
         [=](D d) {
             // The reverse of the case before: a good description, but a null pointer for the
             // result.
             SoundBufferDesc desc;
             desc.bufferBytes = 100;
             desc.format = good;
             return d->CreateSoundBuffer(&desc, nullptr);
         },
         ERR_INVALIDARG},
        {"the primary buffer",
         [](D d) { return Make(d, SNDBUF_PRIMARYBUFFER | SNDBUF_CTRLVOLUME, 0, nullptr); },
         S_OK_STATUS},
        {"a primary buffer with a size",
         [](D d) { return Make(d, SNDBUF_PRIMARYBUFFER, 100, nullptr); }, ERR_INVALIDARG},
        {"a primary buffer with a format",
         [=](D d) { return Make(d, SNDBUF_PRIMARYBUFFER, 0, good); }, ERR_INVALIDARG},
        {"a primary buffer with a pan control",
         [](D d) { return Make(d, SNDBUF_PRIMARYBUFFER | SNDBUF_CTRLPAN, 0, nullptr); },
         ERR_INVALIDARG},
        {"a primary buffer with a frequency control",
         [](D d) { return Make(d, SNDBUF_PRIMARYBUFFER | SNDBUF_CTRLFREQUENCY, 0, nullptr); },
         ERR_INVALIDARG},
        // The device.
        {"the priority level",
         [](D d) { return d->SetCooperativeLevel(SomeWindow(), SNDCOOP_PRIORITY); }, S_OK_STATUS},
        {"level 3", [](D d) { return d->SetCooperativeLevel(SomeWindow(), 3); }, S_OK_STATUS},
        {"level 0", [](D d) { return d->SetCooperativeLevel(SomeWindow(), 0); }, ERR_INVALIDARG},
        {"level 4", [](D d) { return d->SetCooperativeLevel(SomeWindow(), 4); }, ERR_INVALIDARG},
        {"a level without a window",
         [](D d) { return d->SetCooperativeLevel(nullptr, SNDCOOP_NORMAL); }, ERR_INVALIDARG},
        {"the quietest effects", [](D d) { return d->SetEffectsVolume(VOLUME_MIN); }, S_OK_STATUS},
        {"effects louder than full", [](D d) { return d->SetEffectsVolume(VOLUME_MAX + 1); },
         ERR_INVALIDARG},
        {"effects below silence", [](D d) { return d->SetEffectsVolume(VOLUME_MIN - 1); },
         ERR_INVALIDARG},
        // The controls of a buffer.
        {"silence", OnBuffer(kAllControls, 100, [](B b) { return b->SetVolume(VOLUME_MIN); }),
         S_OK_STATUS},
        {"louder than full",
         OnBuffer(kAllControls, 100, [](B b) { return b->SetVolume(VOLUME_MAX + 1); }),
         ERR_INVALIDARG},
        {"below silence",
         OnBuffer(kAllControls, 100, [](B b) { return b->SetVolume(VOLUME_MIN - 1); }),
         ERR_INVALIDARG},
        {"a volume without its control",
         OnBuffer(SNDBUF_CTRLPAN, 100, [](B b) { return b->SetVolume(0); }),
         ERR_SND_CONTROLUNAVAIL},
        {"the master volume",
         OnBuffer(SNDBUF_PRIMARYBUFFER | SNDBUF_CTRLVOLUME, 0,
                  [](B b) { return b->SetVolume(-600); }),
         S_OK_STATUS},
        {"all to the right", OnBuffer(kAllControls, 100, [](B b) { return b->SetPan(PAN_RIGHT); }),
         S_OK_STATUS},
        {"further than the left",
         OnBuffer(kAllControls, 100, [](B b) { return b->SetPan(PAN_LEFT - 1); }), ERR_INVALIDARG},
        {"a pan without its control",
         OnBuffer(SNDBUF_CTRLVOLUME, 100, [](B b) { return b->SetPan(0); }),
         ERR_SND_CONTROLUNAVAIL},
        {"the pan of the primary buffer",
         OnBuffer(SNDBUF_PRIMARYBUFFER | SNDBUF_CTRLVOLUME, 0, [](B b) { return b->SetPan(0); }),
         ERR_SND_CONTROLUNAVAIL},
        {"the buffer's own rate",
         OnBuffer(kAllControls, 100, [](B b) { return b->SetFrequency(0); }), S_OK_STATUS},
        {"the slowest rate",
         OnBuffer(kAllControls, 100, [](B b) { return b->SetFrequency(FREQUENCY_MIN); }),
         S_OK_STATUS},
        {"a rate below the slowest",
         OnBuffer(kAllControls, 100, [](B b) { return b->SetFrequency(FREQUENCY_MIN - 1); }),
         ERR_INVALIDARG},
        {"a rate above the fastest",
         OnBuffer(kAllControls, 100, [](B b) { return b->SetFrequency(FREQUENCY_MAX + 1); }),
         ERR_INVALIDARG},
        {"a rate without its control",
         OnBuffer(SNDBUF_CTRLVOLUME, 100, [](B b) { return b->SetFrequency(22050); }),
         ERR_SND_CONTROLUNAVAIL},
        {"the last byte", OnBuffer(0, 100, [](B b) { return b->SetCurrentPosition(99); }),
         S_OK_STATUS},
        {"a position past the end",
         OnBuffer(0, 100, [](B b) { return b->SetCurrentPosition(100); }), ERR_INVALIDARG},
        {"a position in the primary buffer",
         OnBuffer(SNDBUF_PRIMARYBUFFER, 0, [](B b) { return b->SetCurrentPosition(0); }),
         ERR_SND_INVALIDCALL},
        {"the primary buffer played once",
         OnBuffer(SNDBUF_PRIMARYBUFFER, 0, [](B b) { return b->Play(0, 0, 0); }), ERR_INVALIDARG},
        {"the primary buffer looping",
         OnBuffer(SNDBUF_PRIMARYBUFFER, 0, [](B b) { return b->Play(0, 0, SNDPLAY_LOOPING); }),
         S_OK_STATUS},
        {"the format of the primary buffer",
         OnBuffer(SNDBUF_PRIMARYBUFFER, 0, [=](B b) { return b->SetFormat(good); }), S_OK_STATUS},
        {"a format the primary buffer cannot play",
         OnBuffer(SNDBUF_PRIMARYBUFFER, 0, [](B b) { return b->SetFormat(&notPcm); }),
         ERR_SND_BADFORMAT},
        {"the format of a secondary buffer",
         OnBuffer(0, 100, [=](B b) { return b->SetFormat(good); }), ERR_SND_INVALIDCALL},
        // Lock.
        {"a lock of the whole buffer",
         OnBuffer(0, 100, [](B b) { return LockOf(b, 0, 100, false); }), S_OK_STATUS},
        {"a lock that wraps past the end",
         OnBuffer(0, 100, [](B b) { return LockOf(b, 60, 80, true); }), S_OK_STATUS},
        {"a wrapping lock with nowhere for its second part",
         OnBuffer(0, 100, [](B b) { return LockOf(b, 60, 80, false); }), ERR_INVALIDARG},
        {"a lock of nothing", OnBuffer(0, 100, [](B b) { return LockOf(b, 0, 0, true); }),
         ERR_INVALIDARG},
        {"a lock larger than the buffer",
         OnBuffer(0, 100, [](B b) { return LockOf(b, 0, 101, true); }), ERR_INVALIDARG},
        {"a lock past the end", OnBuffer(0, 100, [](B b) { return LockOf(b, 100, 1, true); }),
         ERR_INVALIDARG},
        {"the entire buffer whatever the range",
         OnBuffer(0, 100, [](B b) { return LockOf(b, 500, 0, false, SNDLOCK_ENTIREBUFFER); }),
         S_OK_STATUS},
        {"a lock of the primary buffer",
         OnBuffer(SNDBUF_PRIMARYBUFFER, 0,
                  [](B b) { return LockOf(b, 0, 0, true, SNDLOCK_ENTIREBUFFER); }),
         ERR_SND_INVALIDCALL},
        {"a second lock",
         OnBuffer(0, 100,
                  [](B b) {
                      void* r = nullptr;
                      uint32_t n = 0;
                      // The first lock covers bytes 0 to 9 and is still held when the second one
                      // is tried.
                      const Status first = b->Lock(0, 10, &r, &n, nullptr, nullptr, 0);
                      if (Failed(first)) {
                          return first;
                      }
                      // Bytes 20 to 29 do not overlap the first range, so the refusal comes from
                      // the lock still being held and not from the range.
                      const Status again = LockOf(b, 20, 10, true);
                      // The first lock is given back before the buffer is released, whatever the
                      // second attempt returned.
                      b->Unlock(r, n, nullptr, 0);
                      return again;
                  }),
         ERR_INVALIDARG},
        {"an unlock without a lock",
         OnBuffer(0, 100,
                  [](B b) {
                      // Memory of the test's own: nothing was locked, so no pointer can be the
                      // right one to hand back.
                      uint8_t bytes[4] = {};
                      return b->Unlock(bytes, 4, nullptr, 0);
                  }),
         ERR_INVALIDARG},
    };
    return cases;
}

// Runs each case on both devices and compares every status, successes included, with the one
// listed; this is stricter than the graphics test, which lists only success or refusal.
TEST(SoundRulesTest, TheDoubleAndTheSdlDeviceAcceptAndRefuseTheSameCalls) {
    ASSERT_TRUE(InstallSdlSound());
    SoundDevice* sdl = nullptr;
    ASSERT_EQ(CreateSoundDevice(nullptr, &sdl), S_OK_STATUS);
    // Comes after the SDL device has been created, because from here on CreateSoundDevice makes
    // the double; swapping the steps would test the wrong device.
    InstallSoundDouble();
    SoundDevice* fake = nullptr;
    ASSERT_EQ(CreateSoundDevice(nullptr, &fake), S_OK_STATUS);
    // Both devices live through the whole list, and settings such as the effects volume carry over
    // from case to case, so no case may depend on a fresh device.
    for (const SoundCase& c : SoundCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(sdl), c.expected) << "SDL device";
        EXPECT_EQ(c.call(fake), c.expected) << "double";
    }
    fake->Release();
    sdl->Release();
}

}  // namespace
