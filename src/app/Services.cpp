// The installed implementations of each service, and the calls that forward to them.
#include <cstdio>
#include <cstdlib>

#include "ControlFeed.h"
#include "Replay.h"

#include "platform/Graphics.h"
#include "platform/InputDevices.h"
#include "platform/Sound.h"
#include "platform/Window.h"

namespace {
// These are borrowed pointers: nothing here deletes a service, so whoever installs one must keep
// it alive while it is in use.
WindowSystem* g_windowSystem = nullptr;
GraphicsBackend* g_graphicsBackend = nullptr;
InputBackend* g_inputBackend = nullptr;
SoundBackend* g_soundBackend = nullptr;
}  // namespace

// A reference cannot say that there is no window system, so the program ends with a message here.
// The other services return null or an error code instead.
WindowSystem& Win() {
    if (g_windowSystem == nullptr) {
        std::fprintf(stderr, "tumbaroo: no window system installed\n");
        std::abort();
    }
    return *g_windowSystem;
}

// Replaces the one installed before, without releasing it. Replay.cpp can thus lay its own window
// system over the first.
void InstallWindowSystem(WindowSystem* system) {
    g_windowSystem = system;
}

void InstallGraphicsBackend(GraphicsBackend* backend) {
    g_graphicsBackend = backend;
}

void InstallInputBackend(InputBackend* backend) {
    g_inputBackend = backend;
}

void InstallSoundBackend(SoundBackend* backend) {
    g_soundBackend = backend;
}

// Whatever the backend returns, null included, is passed to ReplayGfxSystem, which may put a
// replay's layer over it.
GfxSystem* CreateGfxSystem(uint32_t sdkVersion) {
    if (g_graphicsBackend == nullptr) {
        return nullptr;
    }
    return ReplayGfxSystem(g_graphicsBackend->CreateGfxSystem(sdkVersion));
}

// The output is cleared before the device is asked, so a failure does not leave an old pointer in
// it. The palette is ignored.
Status CreateTextureFromFileEx(GfxDevice* device, const char* path, uint32_t width, uint32_t height,
                               uint32_t mipLevels, uint32_t usage, PixelFormat format,
                               MemoryPool pool, uint32_t filter, uint32_t mipFilter,
                               uint32_t colourKey, ImageInfo* info, void* /*palette*/,
                               GfxTexture** texture) {
    if (device == nullptr || path == nullptr || texture == nullptr) {
        return ERR_INVALIDCALL;
    }
    *texture = nullptr;
    Status status = device->CreateTextureFromFile(path, width, height, mipLevels, usage, format,
                                                  pool, filter, mipFilter, colourKey, texture);
    // The image info is optional and read from the file separately. The status returned is that of
    // the texture alone.
    if (Succeeded(status) && info != nullptr) {
        GetImageInfoFromFile(path, info);
    }
    return status;
}

// Wrong arguments are told apart from a missing backend, and are tested first.
Status GetImageInfoFromFile(const char* path, ImageInfo* info) {
    if (path == nullptr || info == nullptr) {
        return ERR_INVALIDCALL;
    }
    if (g_graphicsBackend == nullptr) {
        return ERR_NOTAVAILABLE;
    }
    return g_graphicsBackend->GetImageInfoFromFile(path, info);
}

// The font is made by the device it is given, so a headless replay's device can wrap it and skip
// its text.
Status CreateFontIndirect(GfxDevice* device, const FontDesc* desc, GfxFont** font) {
    if (device == nullptr || desc == nullptr || font == nullptr) {
        return ERR_INVALIDCALL;
    }
    *font = nullptr;
    return device->CreateFont(*desc, font);
}

// The backend's system is wrapped twice, the feed inside and the recording outside. The other way
// round, fed keys and pads would miss the recording.
Status CreateInputSystem(ModuleHandle instance, uint32_t version, InputSystem** system) {
    if (system == nullptr) {
        return ERR_INVALIDARG;
    }
    *system = nullptr;
    if (g_inputBackend == nullptr) {
        return ERR_FAIL;
    }
    const Status result = g_inputBackend->CreateInputSystem(instance, version, system);
    if (Succeeded(result) && *system != nullptr) {
        // Keys and pads reach the game inside the keyboard and mouse readings.
        // A recording keeps what the game reads, a replay gives it back.
        *system = RecordedInputSystem(FeedInputSystem(*system));
        // A layer that could not be made gives null. That becomes an error here, so success with a
        // null system cannot come from the wrapping.
        if (*system == nullptr) {
            return ERR_OUTOFMEMORY;
        }
    }
    return result;
}

// Same course as CreateInputSystem, but a missing backend is reported as a missing sound driver.
Status CreateSoundDevice(const void* /*deviceGuid*/, SoundDevice** device) {
    if (device == nullptr) {
        return ERR_INVALIDARG;
    }
    *device = nullptr;
    if (g_soundBackend == nullptr) {
        return ERR_SND_NODRIVER;
    }
    const Status result = g_soundBackend->CreateSoundDevice(device);
    if (Succeeded(result) && *device != nullptr) {
        *device = ListedSoundDevice(*device);
        // ListedSoundDevice has already released the real device when it returns null, so nothing
        // is left to free.
        if (*device == nullptr) {
            return ERR_OUTOFMEMORY;
        }
    }
    return result;
}
