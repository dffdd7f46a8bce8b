// The recording's and the replay's layers over the devices (see Replay.cpp):
// the keyboard and mouse, recorded or answered from the recording; a headless
// replay's drawing, left out but for the last frames; and the sounds a replay
// plays, listed for the golden tests.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "Replay.h"
#include "ReplayParts.h"
#include "platform/Graphics.h"
#include "platform/InputDevices.h"
#include "platform/Sound.h"

namespace {

// ---- the input devices ----

class RecordedDevice final : public InputDevice {
public:
    // `inner` may be null: a replay can report a device as created although the real one could not
    // be. A real keyboard is handed to the tap while one runs, so that the watcher's keys can be
    // read even when the game is not reading its own.
    RecordedDevice(InputDevice* inner, InputDeviceKind kind) : inner_(inner), kind_(kind) {
        if (RunningReplay() != nullptr && Keyboard() && inner_ != nullptr) {
            RunningReplay()->SetWatcherKeyboard(inner_);
        }
    }
    // The tap must not keep a pointer to a keyboard that is about to be released, so the
    // registration goes before the Release. It is cleared only if it still names this device,
    // since a keyboard created later may have taken its place.
    ~RecordedDevice() override {
        if (RunningReplay() != nullptr && RunningReplay()->WatcherKeyboard() == inner_) {
            RunningReplay()->SetWatcherKeyboard(nullptr);
        }
        if (inner_ != nullptr) {
            inner_->Release();
        }
    }

    Status SetDataFormat(const InputDataFormat* format) override {
        // The real device, keyboard or mouse, is given the format in a replay too.
        return Call([&] { return inner_->SetDataFormat(format); }, true);
    }
    Status SetCooperativeLevel(WindowHandle window, uint32_t flags) override {
        // A replay never holds the watcher's mouse.
        return Call([&] { return inner_->SetCooperativeLevel(window, flags); }, Keyboard());
    }
    Status Acquire() override {
        // In a replay only the keyboard is really acquired, because the watcher's Esc has to be
        // read from it. The mouse gets just the recorded answer.
        return Call([&] { return inner_->Acquire(); }, Keyboard());
    }
    Status Unacquire() override {
        return Call([&] { return inner_->Unacquire(); }, Keyboard());
    }
    // Two kinds of reading go through the tap: 256 bytes from the keyboard and a MouseState from
    // the mouse. When recording, the real device is read first and the tap gets its status and
    // data. In a replay the tap fills `data`, and the real keyboard is read only for the watcher.
    Status GetDeviceState(uint32_t size, void* data) override {
        ReplayTap* r = RunningReplay();
        const bool replay = r != nullptr && r->mode() == ReplayMode::Replay;
        if (!replay) {
            const Status real = inner_ != nullptr ? inner_->GetDeviceState(size, data) : ERR_FAIL;
            // Without a tap this is a plain forward. A call without a buffer has no data to keep,
            // so it does not reach the tap either.
            if (r == nullptr || data == nullptr) {
                return real;
            }
            // A failed reading is handed on as well, with its status, so that the replay can
            // answer with the same failure.
            if (Keyboard() && size == 256) {
                return r->KeyboardRead(real, static_cast<uint8_t*>(data));
            }
            if (!Keyboard() && size == sizeof(MouseState)) {
                return r->MouseRead(real, static_cast<MouseState*>(data));
            }
            // A reading of another size goes back to the game without entering the recording.
            return real;
        }
        if (data == nullptr) {
            return ERR_INVALIDARG;
        }
        if (Keyboard() && size == 256) {
            // The watcher's keys go into a buffer of their own, so they can never mix with the
            // recorded keys the game receives. If the real read fails, the tap is not told of any
            // keys, and the game still gets its recorded reading.
            uint8_t watcher[256] = {};
            if (inner_ != nullptr && Succeeded(inner_->GetDeviceState(256, watcher))) {
                r->WatchKeys(watcher);
            }
            // The 0 only fills the place of a real status; in a replay the status returned is the
            // recorded one.
            return r->KeyboardRead(0, static_cast<uint8_t*>(data));
        }
        if (!Keyboard() && size == sizeof(MouseState)) {
            return r->MouseRead(0, static_cast<MouseState*>(data));
        }
        // Nothing was recorded for a reading of this size, so there is no answer to give.
        return ERR_INVALIDARG;
    }

private:
    bool Keyboard() const { return kind_ == INPUTDEV_SYSKEYBOARD; }

    // A device call: recorded; in a replay the recorded result is the
    // answer, and the real device is asked only when `alsoReal`.
    template <typename F>
    Status Call(F real, bool alsoReal) {
        // With no tap, the real result is returned. In a recording, the real call runs and its
        // result is kept. In a replay, the real call runs only if `alsoReal` is set and a real
        // device exists, and its result gives way to the recorded one.
        ReplayTap* r = RunningReplay();
        const bool replay = r != nullptr && r->mode() == ReplayMode::Replay;
        // Stays as it is when there is no real device or it is not asked. A recording therefore
        // keeps a failure for a missing device.
        Status result = ERR_FAIL;
        if (inner_ != nullptr && (!replay || alsoReal)) {
            result = real();
        }
        // The tap is called once for each device call in both modes, even when the real device was
        // skipped, so the calls of a replay match those of its recording.
        return r != nullptr ? r->DeviceResult(result) : result;
    }

    InputDevice* inner_;
    InputDeviceKind kind_;
};

class RecordedSystem final : public InputSystem {
public:
    explicit RecordedSystem(InputSystem* inner) : inner_(inner) {}
    // The wrapper holds the caller's reference to `inner_` and gives it up here. `inner_` is never
    // null, because RecordedInputSystem returns early for a null system.
    ~RecordedSystem() override { inner_->Release(); }

    // The recorded result, not the real one, decides whether the game gets a device. If the real
    // keyboard fails but the recorded one succeeded, the game gets a RecordedDevice with a null
    // inner device. If the real one succeeds but the recorded one failed, the real one is released
    // and the game sees the failure.
    Status CreateDevice(InputDeviceKind kind, InputDevice** device) override {
        if (device == nullptr) {
            // With nowhere to put a device, the inner system gives its own answer and the tap is
            // not asked.
            return inner_->CreateDevice(kind, device);
        }
        InputDevice* real = nullptr;
        Status result = inner_->CreateDevice(kind, &real);
        // After a failure the pointer is not relied on, whatever the call left in it; the releases
        // below test it for null.
        if (Failed(result)) {
            real = nullptr;
        }
        if (RunningReplay() != nullptr) {
            result = RunningReplay()->DeviceResult(result);
        }
        *device = nullptr;
        if (Failed(result)) {
            if (real != nullptr) {
                real->Release();
            }
            return result;
        }
        // From here the wrapper owns `real`. If it cannot be allocated, the reference has to be
        // released by hand.
        auto* recorded = new (std::nothrow) RecordedDevice(real, kind);
        if (recorded == nullptr) {
            if (real != nullptr) {
                real->Release();
            }
            return ERR_OUTOFMEMORY;
        }
        *device = recorded;
        return result;
    }

private:
    InputSystem* inner_;
};

// ---- a headless replay's drawing ----

// Every frame of a headless replay runs the whole game, but only the last
// ones are drawn (the hash is of the last); the frames before them give their
// draw calls to nobody. Everything else reaches the device as usual.
bool Drawing() {
    // Without a running tap everything is drawn. The answer is asked anew for each call, so
    // drawing starts as soon as the tap allows it, with no need to recreate devices or fonts.
    return RunningReplay() == nullptr || RunningReplay()->DrawingNow();
}

// Text needs a wrapper of its own: a font draws through its own DrawText, which does not pass
// LastFramesDevice::DrawPrimitive.
class LastFramesFont final : public GfxFont {
public:
    explicit LastFramesFont(GfxFont* inner) : inner_(inner) {}
    ~LastFramesFont() override { inner_->Release(); }
    int DrawText(const char* text, int count, const Rect* rect, uint32_t format,
                 uint32_t colour) override {
        // A skipped text still returns a height, taken from its rectangle: top 100 and bottom 130
        // give 30. Without a rectangle it is 0.
        return Drawing() ? inner_->DrawText(text, count, rect, format, colour)
                         : (rect != nullptr ? rect->bottom - rect->top : 0);
    }

private:
    GfxFont* inner_;
};

// Clear, Present and DrawPrimitive are left out while Drawing() is false, and answer 0.
// Transforms, render states, textures, vertex buffers and the like always reach the inner device,
// so the first frame that is drawn finds the state the game has built up. A new method that
// changes state should forward in every frame too.
class LastFramesDevice final : public GfxDevice {
public:
    explicit LastFramesDevice(GfxDevice* inner) : inner_(inner) {}
    ~LastFramesDevice() override { inner_->Release(); }
    Status Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                 uint32_t stencil) override {
        return Drawing() ? inner_->Clear(rectCount, rects, flags, colour, z, stencil) : 0;
    }
    // Begin and end are forwarded in undrawn frames too, so they stay paired even if drawing is
    // switched on between them.
    Status BeginScene() override { return inner_->BeginScene(); }
    Status EndScene() override { return inner_->EndScene(); }
    Status Present(const Rect* source, const Rect* dest, WindowHandle overrideWindow,
                   const void* dirtyRegion) override {
        return Drawing() ? inner_->Present(source, dest, overrideWindow, dirtyRegion) : 0;
    }
    Status SetPresentInterval(uint32_t interval) override {
        return inner_->SetPresentInterval(interval);
    }
    Status SetTransform(TransformKind kind, const Matrix4* matrix) override {
        return inner_->SetTransform(kind, matrix);
    }
    Status SetRenderState(RenderStateKind state, uint32_t value) override {
        return inner_->SetRenderState(state, value);
    }
    Status GetRenderState(RenderStateKind state, uint32_t* value) override {
        return inner_->GetRenderState(state, value);
    }
    Status SetTextureStageState(uint32_t stage, TextureStageStateKind kind,
                                uint32_t value) override {
        return inner_->SetTextureStageState(stage, kind, value);
    }
    Status SetTexture(uint32_t stage, GfxTexture* texture) override {
        return inner_->SetTexture(stage, texture);
    }
    Status SetVertexShader(uint32_t fvf) override { return inner_->SetVertexShader(fvf); }
    Status SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride) override {
        return inner_->SetStreamSource(stream, buffer, stride);
    }
    Status DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                         uint32_t primitiveCount) override {
        return Drawing() ? inner_->DrawPrimitive(type, startVertex, primitiveCount) : 0;
    }
    Status CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool,
                              GfxVertexBuffer** buffer) override {
        return inner_->CreateVertexBuffer(length, usage, fvf, pool, buffer);
    }
    Status CreateTextureFromFile(const char* path, uint32_t width, uint32_t height,
                                 uint32_t mipLevels, uint32_t usage, PixelFormat format,
                                 MemoryPool pool, uint32_t filter, uint32_t mipFilter,
                                 uint32_t colourKey, GfxTexture** texture) override {
        return inner_->CreateTextureFromFile(path, width, height, mipLevels, usage, format, pool,
                                             filter, mipFilter, colourKey, texture);
    }
    // The wrapper takes over the reference the inner device handed out. If it cannot be allocated,
    // the font is released and the caller's pointer cleared, so a failure never comes with a live
    // font.
    Status CreateFont(const FontDesc& desc, GfxFont** font) override {
        const Status result = inner_->CreateFont(desc, font);
        if (Succeeded(result) && font != nullptr && *font != nullptr) {
            auto* wrapped = new (std::nothrow) LastFramesFont(*font);
            if (wrapped == nullptr) {
                (*font)->Release();
                *font = nullptr;
                return ERR_OUTOFMEMORY;
            }
            *font = wrapped;
        }
        return result;
    }

private:
    GfxDevice* inner_;
};

class LastFramesSystem final : public GfxSystem {
public:
    explicit LastFramesSystem(GfxSystem* inner) : inner_(inner) {}
    ~LastFramesSystem() override { inner_->Release(); }
    Status GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) override {
        return inner_->GetAdapterDisplayMode(adapter, mode);
    }
    // Wrapping starts here: the game only sees the LastFramesDevice, and through it the wrapped
    // fonts. The reference passes to the wrapper, or is released if there is no memory for it.
    Status CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow,
                        uint32_t behaviourFlags, PresentParams* params,
                        GfxDevice** device) override {
        const Status result =
            inner_->CreateDevice(adapter, deviceType, focusWindow, behaviourFlags, params, device);
        if (Succeeded(result) && device != nullptr && *device != nullptr) {
            auto* wrapped = new (std::nothrow) LastFramesDevice(*device);
            if (wrapped == nullptr) {
                (*device)->Release();
                *device = nullptr;
                return ERR_OUTOFMEMORY;
            }
            *device = wrapped;
        }
        return result;
    }

private:
    GfxSystem* inner_;
};

// ---- the sounds a replay plays, listed for the golden tests ----

class SoundList {
public:
    // Mode "w" empties a file that already exists. On failure `errno` still tells the reason,
    // which OpenSoundList puts into its message.
    bool Open(const std::string& path) {
        file_ = std::fopen(path.c_str(), "w");
        return file_ != nullptr;
    }
    ~SoundList() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    // One line for each play, for example "frame 12 buffer 3 volume -600 pan 0 frequency 22050
    // looping". The last word appears for any nonzero `flags`. The golden tests read this text, so
    // a change of format changes their expected output.
    void Play(uint32_t frame, int buffer, int32_t volume, int32_t pan, uint32_t frequency,
              uint32_t flags) {
        if (file_ != nullptr) {
            std::fprintf(file_, "frame %u buffer %d volume %d pan %d frequency %u%s\n", frame,
                         buffer, volume, pan, frequency, flags != 0 ? " looping" : "");
        }
    }

private:
    std::FILE* file_ = nullptr;
};
// Owned here and set only by OpenSoundList. Null means that no list is wanted, and sound devices
// are then not wrapped.
SoundList* g_soundList = nullptr;
// The number the next buffer gets. Buffers are named in the list by their order of creation,
// which, unlike a pointer, can be compared between runs.
int g_soundBuffers = 0;

// Play itself carries no volume, pan or frequency, so the setters remember the last values they
// were given and Play lists those.
class ListedBuffer final : public SoundBuffer {
public:
    ListedBuffer(SoundBuffer* inner, int index) : inner_(inner), index_(index) {}
    ~ListedBuffer() override { inner_->Release(); }
    // Hands out this wrapper instead of asking the inner buffer, so that plays through the new
    // pointer are listed too. The added reference belongs to the caller, who must release it.
    Status QueryBuffer8(SoundBuffer** buffer8) override {
        AddRef();
        *buffer8 = this;
        return 0;
    }
    Status SetFormat(const WaveFormat* format) override { return inner_->SetFormat(format); }
    Status Play(uint32_t reserved, uint32_t priority, uint32_t flags) override {
        // The line is written before the real call and whatever its result, so the list shows what
        // the game asked for and does not depend on the sound hardware.
        if (g_soundList != nullptr) {
            g_soundList->Play(CurrentReplayReport().frames, index_, volume_, pan_, frequency_,
                              flags);
        }
        return inner_->Play(reserved, priority, flags);
    }
    Status Stop() override { return inner_->Stop(); }
    Status SetCurrentPosition(uint32_t bytePosition) override {
        return inner_->SetCurrentPosition(bytePosition);
    }
    Status SetVolume(int32_t hundredthsDb) override {
        // Kept even if the inner call fails, for the same reason: the list follows the game's
        // requests.
        volume_ = hundredthsDb;
        return inner_->SetVolume(hundredthsDb);
    }
    Status SetPan(int32_t pan) override {
        pan_ = pan;
        return inner_->SetPan(pan);
    }
    Status SetFrequency(uint32_t samplesPerSec) override {
        frequency_ = samplesPerSec;
        return inner_->SetFrequency(samplesPerSec);
    }
    Status Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                uint32_t* bytes2, uint32_t flags) override {
        return inner_->Lock(offset, bytes, region1, bytes1, region2, bytes2, flags);
    }
    Status Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) override {
        return inner_->Unlock(region1, bytes1, region2, bytes2);
    }

private:
    SoundBuffer* inner_;
    int index_;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    // Stays 0 until the game sets a frequency; a 0 in the list means that it never did, or that it
    // set 0.
    uint32_t frequency_ = 0;
};

class ListedDevice final : public SoundDevice {
public:
    explicit ListedDevice(SoundDevice* inner) : inner_(inner) {}
    ~ListedDevice() override { inner_->Release(); }
    Status SetCooperativeLevel(WindowHandle window, uint32_t level) override {
        return inner_->SetCooperativeLevel(window, level);
    }
    Status CreateSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** buffer) override {
        const Status result = inner_->CreateSoundBuffer(desc, buffer);
        if (Succeeded(result) && buffer != nullptr && *buffer != nullptr) {
            // The number is taken only after the inner device has created a buffer, so failed
            // creations leave no gaps.
            auto* listed = new (std::nothrow) ListedBuffer(*buffer, g_soundBuffers++);
            if (listed == nullptr) {
                (*buffer)->Release();
                *buffer = nullptr;
                return ERR_OUTOFMEMORY;
            }
            *buffer = listed;
        }
        return result;
    }
    Status CreateMusicStream(const char* path, MusicStream** stream) override {
        // Music streams are handed out unwrapped and do not appear in the list.
        return inner_->CreateMusicStream(path, stream);
    }
    Status SetEffectsVolume(int32_t hundredthsDb) override {
        return inner_->SetEffectsVolume(hundredthsDb);
    }

private:
    SoundDevice* inner_;
};

}  // namespace

// Must be called after the recording or replay has begun: with no tap the system comes back
// unwrapped, and its devices stay outside any recording started later. It takes over the caller's
// reference, and returns null with that reference released if memory runs out.
InputSystem* RecordedInputSystem(InputSystem* system) {
    if (RunningReplay() == nullptr || system == nullptr) {
        return system;
    }
    auto* recorded = new (std::nothrow) RecordedSystem(system);
    if (recorded == nullptr) {
        system->Release();
    }
    return recorded;
}

// The list has to be open before the sound device is created, or the device comes back unwrapped.
// The reference is handled as in RecordedInputSystem.
SoundDevice* ListedSoundDevice(SoundDevice* device) {
    if (g_soundList == nullptr || device == nullptr) {
        return device;
    }
    auto* listed = new (std::nothrow) ListedDevice(device);
    if (listed == nullptr) {
        device->Release();
    }
    return listed;
}

// `system` must not be null, since the wrapper uses and releases it without a test. On lack of
// memory it is released and null returned.
GfxSystem* NewLastFramesSystem(GfxSystem* system) {
    auto* wrapped = new (std::nothrow) LastFramesSystem(system);
    if (wrapped == nullptr) {
        system->Release();
    }
    return wrapped;
}

// The new file is opened before the old list is touched, so a failure leaves the old one in use.
// `error` must point to a string, as it is written without a test.
bool OpenSoundList(const std::string& path, std::string* error) {
    auto list = std::make_unique<SoundList>();
    if (!list->Open(path)) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Deleting the old list closes its file; with none open this does nothing.
    delete g_soundList;
    g_soundList = list.release();
    // Numbering starts again with each list, so a buffer's number does not depend on what was
    // created before.
    g_soundBuffers = 0;
    return true;
}
