// Sound on SDL2: one audio device whose callback runs our mixer; the primary
// buffer stands for the device's output, secondary buffers are the mixer's.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#ifdef __EMSCRIPTEN__
#include "web/WebPage.h"
#endif
#include "../common/Mixer.h"
#include "../common/SoundRules.h"
#include "SdlPlatform.h"
#include "SoundSdl.h"
#include "helpers/MusicFeeder.h"
#include "platform/Sound.h"

namespace {

constexpr int kOutputRate = 48000;
constexpr int kCallbackFrames = 512;  // about 11 ms at 48 kHz
[[maybe_unused]] constexpr auto kLongestSleep = std::chrono::milliseconds(1000);

// The open audio device and the mixer it plays. Shared by the device object
// and every buffer, so whichever is released last closes it.
class AudioEngine {
public:
    // The status starts as "no driver" so that both SDL failures below return it without setting
    // it again. A half-made engine is destroyed by its shared_ptr on return; its device_ is still
    // 0 then, so nothing is closed.
    static std::shared_ptr<AudioEngine> Open(Status& status) {
        status = ERR_SND_NODRIVER;
        // SDL counts subsystem starts, so audio is started only when it is not running yet. This
        // also tries again when the start in InstallSdlSound failed.
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            SDL_Log("sound: no audio driver: %s", SDL_GetError());
            return nullptr;
        }
        // The constructor is private, which rules out make_shared.
        auto engine = std::shared_ptr<AudioEngine>(new (std::nothrow) AudioEngine);
        if (engine == nullptr) {
            status = ERR_OUTOFMEMORY;
            return nullptr;
        }
        SDL_AudioSpec want{};
        want.freq = kOutputRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kCallbackFrames;
        want.callback = &AudioEngine::Callback;
        // SDL keeps this bare pointer and no share in the engine, so the device must be closed
        // before the engine's memory goes; the destructor sees to that.
        want.userdata = engine.get();
        SDL_AudioSpec have{};
        // Only the rate may differ from what was asked. SDL converts the sample format and channel
        // count itself if the hardware wants others, so Callback can count on stereo floats.
        engine->device_ =
            SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (engine->device_ == 0) {
            SDL_Log("sound: no audio device can be opened: %s", SDL_GetError());
            return nullptr;
        }
        // The mixer takes the rate the device really got. It must exist before the next line: SDL
        // opens a device paused, and the callback, which uses mixer_ unchecked, starts running
        // once it is unpaused.
        engine->mixer_ = std::make_unique<Mixer>(static_cast<uint32_t>(have.freq));
        SDL_PauseAudioDevice(engine->device_, 0);
        status = S_OK_STATUS;
        return engine;
    }

    // The body runs before the members are destroyed, so the callback has ended by the time mixer_
    // goes.
    ~AudioEngine() { Close(); }

    void Close() {
        if (device_ != 0) {
            mixer_->StopWaiting();
            SDL_CloseAudioDevice(device_);  // waits for a running callback
            device_ = 0;
        }
    }

    Mixer& mixer() { return *mixer_; }
    bool musicOpen = false;  // the mixer has one stream: one music at a time

private:
    AudioEngine() = default;

    static void Callback(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<AudioEngine*>(userdata);
        // While nothing plays the audio thread sleeps here, holding back a
        // buffer that will be mixed the moment a sound starts.
#ifndef __EMSCRIPTEN__
        // (In the page the callback runs on the page's one thread, between
        // its frames: it never waits.)
        self->mixer_->WaitWhileSilent(kLongestSleep);
#endif
        self->mixer_->Mix(reinterpret_cast<float*>(stream),
                          static_cast<size_t>(len) / (2 * sizeof(float)));
    }

    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<Mixer> mixer_;
};

// Every engine that is open, so that shutdown can close them before SDL goes.
std::vector<std::weak_ptr<AudioEngine>>& OpenEngines() {
    // Weak pointers, so that being listed does not keep a device open after its last user has let
    // go.
    static std::vector<std::weak_ptr<AudioEngine>> engines;
    return engines;
}

// The id decides the kind: 0 is the primary, which has no buffer in the mixer and a size of 0. The
// creation flags are kept because each control (volume, pan, frequency) is refused unless it was
// asked for then.
class SdlSoundBuffer final : public SoundBuffer {
public:
    // A secondary buffer: `id` is its buffer in the mixer. The primary: id 0.
    SdlSoundBuffer(std::shared_ptr<AudioEngine> engine, Mixer::Id id, uint32_t flags,
                   uint32_t bytes)
        : engine_(std::move(engine)), id_(id), flags_(flags), bytes_(bytes) {}
    ~SdlSoundBuffer() override {
        if (id_ != 0) {
            engine_->mixer().RemoveBuffer(id_);
        }
    }

    Status QueryBuffer8(SoundBuffer** buffer8) override {
        if (buffer8 == nullptr) {
            return ERR_INVALIDARG;
        }
        // The same object is handed out again, so the caller owes one more release.
        AddRef();
        *buffer8 = this;
        return S_OK_STATUS;
    }

    // The primary buffer's format is what the game would like the device to
    // put out; the mixer always puts out stereo at the device's own rate, so
    // the format is only checked, and changes nothing audible.
    Status SetFormat(const WaveFormat* format) override {
        if (!Primary()) {
            return ERR_SND_INVALIDCALL;
        }
        return Mixer::CheckFormat(format);
    }

    Status Play(uint32_t /*reserved*/, uint32_t /*priority*/, uint32_t flags) override {
        const bool looping = (flags & SNDPLAY_LOOPING) != 0;
        if (Primary()) {
            // The device runs all the time; playing the primary buffer keeps it so.
            return looping ? S_OK_STATUS : ERR_INVALIDARG;
        }
        engine_->mixer().Play(id_, looping);
        return S_OK_STATUS;
    }

    // Stopping the primary succeeds but does nothing: the device and the secondary buffers play
    // on.
    Status Stop() override {
        if (!Primary()) {
            engine_->mixer().Stop(id_);
        }
        return S_OK_STATUS;
    }

    Status SetCurrentPosition(uint32_t bytePosition) override {
        if (Primary()) {
            return ERR_SND_INVALIDCALL;
        }
        // Positions run from 0 to the size less one: in a buffer of 1000 bytes, 999 is accepted
        // and 1000 refused.
        if (bytePosition >= bytes_) {
            return ERR_INVALIDARG;
        }
        engine_->mixer().SetPosition(id_, bytePosition);
        return S_OK_STATUS;
    }

    Status SetVolume(int32_t hundredthsDb) override {
        if ((flags_ & SNDBUF_CTRLVOLUME) == 0) {
            return ERR_SND_CONTROLUNAVAIL;
        }
        if (!SoundVolumeAllowed(hundredthsDb)) {
            return ERR_INVALIDARG;
        }
        // The primary's volume is the mixer's master volume; a secondary's is its own.
        if (Primary()) {
            engine_->mixer().SetMasterVolume(hundredthsDb);
        } else {
            engine_->mixer().SetVolume(id_, hundredthsDb);
        }
        return S_OK_STATUS;
    }

    Status SetPan(int32_t pan) override {
        // The primary has no pan, even if its flags asked for one.
        if ((flags_ & SNDBUF_CTRLPAN) == 0 || Primary()) {
            return ERR_SND_CONTROLUNAVAIL;
        }
        if (!SoundPanAllowed(pan)) {
            return ERR_INVALIDARG;
        }
        engine_->mixer().SetPan(id_, pan);
        return S_OK_STATUS;
    }

    Status SetFrequency(uint32_t samplesPerSec) override {
        if ((flags_ & SNDBUF_CTRLFREQUENCY) == 0 || Primary()) {
            return ERR_SND_CONTROLUNAVAIL;
        }
        if (!SoundFrequencyAllowed(samplesPerSec)) {
            return ERR_INVALIDARG;
        }
        engine_->mixer().SetFrequency(id_, samplesPerSec);
        return S_OK_STATUS;
    }

    // The game writes the locked range in place, in the mixer's own bytes of
    // the buffer; until Unlock the audio thread reads nothing of it and plays
    // it as silence, so it never hears a half-written buffer.
    Status Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                uint32_t* bytes2, uint32_t flags) override {
        // The results are cleared before any check, so a refused lock leaves null regions and zero
        // sizes behind.
        if (region1 != nullptr) {
            *region1 = nullptr;
        }
        if (bytes1 != nullptr) {
            *bytes1 = 0;
        }
        if (region2 != nullptr) {
            *region2 = nullptr;
        }
        if (bytes2 != nullptr) {
            *bytes2 = 0;
        }
        if (Primary()) {
            return ERR_SND_INVALIDCALL;
        }
        // The whole-buffer flag replaces the caller's offset and size, and wins if both flags are
        // given.
        if ((flags & SNDLOCK_ENTIREBUFFER) != 0) {
            offset = 0;
            bytes = bytes_;
        } else if ((flags & SNDLOCK_FROMWRITECURSOR) != 0) {
            // The mixer's current position serves as the write cursor; the size stays the
            // caller's.
            offset = engine_->mixer().Position(id_);
        }
        // One lock at a time: a second is refused until Unlock has emptied locked_.
        if (region1 == nullptr || bytes1 == nullptr || bytes == 0 || bytes > bytes_ ||
            offset >= bytes_ || locked_.first != nullptr) {
            return ERR_INVALIDARG;
        }
        // A range that passes the end goes on at the start. With 1000 bytes, offset 900 and size
        // 300, the first region has 100 bytes and the second 200. As the size never exceeds the
        // buffer, the two cannot overlap.
        const uint32_t first = std::min(bytes, bytes_ - offset);
        const uint32_t second = bytes - first;
        // A wrapped range needs somewhere to put its second region. This is checked before the
        // mixer locks, so a refusal leaves no lock open.
        if (second > 0 && (region2 == nullptr || bytes2 == nullptr)) {
            return ERR_INVALIDARG;
        }
        const Mixer::LockedBytes locked = engine_->mixer().Lock(id_, offset, first, second);
        if (locked.first == nullptr) {
            return ERR_INVALIDARG;
        }
        locked_ = locked;
        lockFirst_ = first;
        lockSecond_ = second;
        *region1 = locked.first;
        *bytes1 = first;
        if (second > 0) {
            *region2 = locked.second;
            *bytes2 = second;
        }
        return S_OK_STATUS;
    }

    Status Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) override {
        // The caller must give back the first pointer unchanged; the second may be null, and the
        // sizes may be smaller than those locked, but not larger. A refused call leaves the lock
        // held. The sizes are only checked: the mixer's whole lock ends either way.
        if (locked_.first == nullptr || region1 != locked_.first || bytes1 > lockFirst_ ||
            (region2 != nullptr && region2 != locked_.second) || bytes2 > lockSecond_) {
            return ERR_INVALIDARG;
        }
        engine_->mixer().Unlock(id_);
        locked_ = {};
        return S_OK_STATUS;
    }

private:
    bool Primary() const { return id_ == 0; }

    std::shared_ptr<AudioEngine> engine_;
    Mixer::Id id_;
    uint32_t flags_;
    uint32_t bytes_;
    Mixer::LockedBytes locked_;  // the regions Lock handed out, until Unlock
    uint32_t lockFirst_ = 0;
    uint32_t lockSecond_ = 0;
};

class SdlMusicStream final : public MusicStream {
public:
    SdlMusicStream(std::shared_ptr<AudioEngine> engine, std::unique_ptr<MusicFeeder> feeder)
        : engine_(std::move(engine)), feeder_(std::move(feeder)) {
        engine_->musicOpen = true;
#ifdef __EMSCRIPTEN__
        WebAddFeeder([](void* feeder) { static_cast<MusicFeeder*>(feeder)->Fill(); },
                     feeder_.get());
#endif
    }
    ~SdlMusicStream() override {
#ifdef __EMSCRIPTEN__
        WebRemoveFeeder(feeder_.get());
#endif
        feeder_.reset();
        engine_->musicOpen = false;
    }

    Status Play() override {
        // Play and Pause only switch the mixer's pause state; the feeder is not told.
        engine_->mixer().SetStreamPaused(false);
        return S_OK_STATUS;
    }
    Status Pause() override {
        engine_->mixer().SetStreamPaused(true);
        return S_OK_STATUS;
    }
    Status SetVolume(int32_t hundredthsDb) override {
        if (!SoundVolumeAllowed(hundredthsDb)) {
            return ERR_INVALIDARG;
        }
        engine_->mixer().SetStreamVolume(hundredthsDb);
        return S_OK_STATUS;
    }

private:
    std::shared_ptr<AudioEngine> engine_;
    std::unique_ptr<MusicFeeder> feeder_;
};

// Makes buffers and music. Each gets its own share of the engine, so they may outlive this object.
class SdlSoundDevice final : public SoundDevice {
public:
    explicit SdlSoundDevice(std::shared_ptr<AudioEngine> engine) : engine_(std::move(engine)) {}

    // Only the arguments are checked; neither the window nor the level is kept.
    Status SetCooperativeLevel(WindowHandle window, uint32_t level) override {
        if (window == nullptr || !SoundLevelAllowed(level)) {
            return ERR_INVALIDARG;
        }
        return S_OK_STATUS;
    }

    Status CreateSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** buffer) override {
        if (buffer == nullptr) {
            return ERR_INVALIDARG;
        }
        *buffer = nullptr;
        // The lines below read desc and its format without checking again, so they rely on this
        // check.
        Status s = CheckSoundBufferDesc(desc);
        if (Failed(s)) {
            return s;
        }
        if ((desc->flags & SNDBUF_PRIMARYBUFFER) != 0) {
            auto* made = new (std::nothrow) SdlSoundBuffer(engine_, 0, desc->flags, 0);
            if (made == nullptr) {
                return ERR_OUTOFMEMORY;
            }
            *buffer = made;
            return S_OK_STATUS;
        }
        // The mixer answers 0 when it cannot add the buffer, which also keeps a secondary buffer
        // from being taken for the primary.
        Mixer::Id id = engine_->mixer().AddBuffer(*desc->format, desc->bufferBytes);
        if (id == 0) {
            return ERR_OUTOFMEMORY;
        }
        auto* made = new (std::nothrow) SdlSoundBuffer(engine_, id, desc->flags, desc->bufferBytes);
        if (made == nullptr) {
            // With no object made, no destructor would ever remove the mixer's buffer.
            engine_->mixer().RemoveBuffer(id);
            return ERR_OUTOFMEMORY;
        }
        *buffer = made;
        return S_OK_STATUS;
    }

    Status CreateMusicStream(const char* path, MusicStream** stream) override {
        if (stream == nullptr) {
            return ERR_INVALIDARG;
        }
        *stream = nullptr;
        if (path == nullptr) {
            return ERR_INVALIDARG;
        }
        // Asked before the feeder is opened, so a refused request does not touch the music already
        // playing.
        if (engine_->musicOpen) {
            return ERR_SND_INVALIDCALL;
        }
        std::unique_ptr<MusicFeeder> feeder;
        const Status s = MusicFeeder::Open(engine_->mixer(), path, &feeder);
        if (Failed(s)) {
            return s;
        }
        // If this fails, the feeder is released on return and musicOpen stays false, as only the
        // stream's constructor sets it.
        auto* made = new (std::nothrow) SdlMusicStream(engine_, std::move(feeder));
        if (made == nullptr) {
            return ERR_OUTOFMEMORY;
        }
        *stream = made;
        return S_OK_STATUS;
    }

    Status SetEffectsVolume(int32_t hundredthsDb) override {
        if (!SoundVolumeAllowed(hundredthsDb)) {
            return ERR_INVALIDARG;
        }
        // A mixer setting of its own, beside the master volume and each buffer's volume.
        engine_->mixer().SetEffectsVolume(hundredthsDb);
        return S_OK_STATUS;
    }

private:
    std::shared_ptr<AudioEngine> engine_;
};

class SdlSoundBackend final : public SoundBackend {
public:
    Status CreateSoundDevice(SoundDevice** device) override {
        if (device == nullptr) {
            return ERR_INVALIDARG;
        }
        *device = nullptr;
        Status status = ERR_SND_NODRIVER;
        std::shared_ptr<AudioEngine> engine = AudioEngine::Open(status);
        if (engine == nullptr) {
            return status;
        }
        // If this fails, the local engine pointer is the last one, and returning closes the audio
        // device again.
        auto* made = new (std::nothrow) SdlSoundDevice(engine);
        if (made == nullptr) {
            return ERR_OUTOFMEMORY;
        }
        auto& open = OpenEngines();
        // Engines already gone are dropped here, so creating and releasing devices repeatedly does
        // not make the list grow.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [](const std::weak_ptr<AudioEngine>& e) { return e.expired(); }),
                   open.end());
        open.push_back(engine);
        *device = made;
        return S_OK_STATUS;
    }
};

}  // namespace

bool InstallSdlSound() {
    static SdlSoundBackend backend;
    // The backend is static, so the pointer handed over stays good until the program's static
    // objects go; a repeated call hands over the same one.
    InstallSoundBackend(&backend);
    // At exit the audio thread stops before the program's static objects go
    // (the list of engines is made first, so it is still there for it).
    static const bool closesAtExit = (OpenEngines(), std::atexit(ShutdownSdlSound) == 0);
    (void)closesAtExit;
    // Without an audio driver the backend stays installed: creating the device
    // then fails with ERR_SND_NODRIVER, which the game reports and plays silently.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SDL_Log("sound: no audio driver: %s", SDL_GetError());
        return false;
    }
    return true;
}

void ShutdownSdlSound() {
    for (auto& weak : OpenEngines()) {
        // Engines whose users have all gone give null and are skipped; the others are held here
        // while they close. The list is then emptied, so a second call finds nothing to do.
        if (auto engine = weak.lock()) {
            engine->Close();
        }
    }
    OpenEngines().clear();
}
