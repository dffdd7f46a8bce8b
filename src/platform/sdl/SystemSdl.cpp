// System services of the SDL window system: the registry value the game
// reads, the clocks, sleeping and the frame wait, the working directory, the
// last system error, COM, the module handle, error texts and the trace channel.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "EventPump.h"
#include "WindowSdl.h"
#ifdef __EMSCRIPTEN__
#include "web/WebPage.h"
#endif

namespace {

char g_moduleTag;

// The one registry value there is: our layer's compatibility version.
constexpr const char* kDirectXKey = "software\\microsoft\\directx";
constexpr const char* kVersionValue = "version";
constexpr const char* kCompatibilityVersion = "4.08.01.0810";

std::string Lower(const char* text) {
    std::string out = text != nullptr ? text : "";
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

}  // namespace

// ---- Registry ----

int32_t SdlWindowSystem::RegOpenKey(RegKeyHandle root, const char* subKey, RegKeyHandle* key) {
    if (key == nullptr || subKey == nullptr) {
        return static_cast<int32_t>(SYSERR_INVALID_PARAMETER);
    }
    *key = nullptr;
    if (root != HKEY_LOCAL_MACHINE || Lower(subKey) != kDirectXKey) {
        return static_cast<int32_t>(SYSERR_FILE_NOT_FOUND);
    }
    openKeys_.push_back(std::make_unique<std::string>(Lower(subKey)));
    *key = reinterpret_cast<RegKeyHandle>(openKeys_.back().get());
    return 0;
}

int32_t SdlWindowSystem::RegQueryValueEx(RegKeyHandle key, const char* valueName, uint8_t* data,
                                         uint32_t* dataSize) {
    bool open = false;
    for (const auto& k : openKeys_) {
        open = open || reinterpret_cast<RegKeyHandle>(k.get()) == key;
    }
    if (!open) {
        return static_cast<int32_t>(SYSERR_INVALID_HANDLE);
    }
    if (Lower(valueName) != kVersionValue) {
        return static_cast<int32_t>(SYSERR_FILE_NOT_FOUND);
    }
    const uint32_t needed = static_cast<uint32_t>(std::strlen(kCompatibilityVersion) + 1);
    if (dataSize == nullptr) {
        return static_cast<int32_t>(data == nullptr ? 0 : SYSERR_INVALID_PARAMETER);
    }
    if (data == nullptr) {
        *dataSize = needed;
        return 0;
    }
    if (*dataSize < needed) {
        *dataSize = needed;
        return static_cast<int32_t>(SYSERR_MORE_DATA);
    }
    std::memcpy(data, kCompatibilityVersion, needed);
    *dataSize = needed;
    return 0;
}

int32_t SdlWindowSystem::RegCloseKey(RegKeyHandle key) {
    for (auto it = openKeys_.begin(); it != openKeys_.end(); ++it) {
        if (reinterpret_cast<RegKeyHandle>(it->get()) == key) {
            openKeys_.erase(it);
            return 0;
        }
    }
    return static_cast<int32_t>(SYSERR_INVALID_HANDLE);
}

// ---- Clock, directory, errors, COM, module ----

uint32_t SdlWindowSystem::GetCurrentDirectory(uint32_t bufferLength, char* buffer) {
    std::string cwd(4096, '\0');
    while (getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE || cwd.size() > (1u << 20)) {
            lastError_ = SystemErrorFromErrno(errno);
            return 0;
        }
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::strlen(cwd.c_str()));
    const uint32_t length = static_cast<uint32_t>(cwd.size());
    if (buffer == nullptr || bufferLength < length + 1) {
        return length + 1;  // the size needed, zero included; nothing copied
    }
    std::memcpy(buffer, cwd.c_str(), length + 1);
    return length;
}

// Linux sleeps and SDL's tick count already have millisecond precision.
uint32_t SdlWindowSystem::TimeBeginPeriod(uint32_t periodMs) {
    if (periodMs == 0) {
        return 97;  // the period cannot be set
    }
    return 0;
}

// SDL_GetTicks counts 32-bit milliseconds and wraps at 2^32 like the game's clock.
uint32_t SdlWindowSystem::TimeGetTime() {
    return SDL_GetTicks();
}

void SdlWindowSystem::Sleep(uint32_t ms) {
#ifdef __EMSCRIPTEN__
    WebWaitUntil(TimeGetMicroseconds() + uint64_t{ms} * 1000u);  // the page's turn meanwhile
#else
    SDL_Delay(ms);
#endif
}

uint64_t SdlWindowSystem::TimeGetMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

// SDL waits for events in whole milliseconds; the last part of the wait is a
// sleep to the exact microsecond (the kernel wakes within tens of them).
bool SdlWindowSystem::WaitUntil(uint64_t deadline, bool wakeOnEvent) {
#ifdef __EMSCRIPTEN__
    // The page's events arrive while the browser has it: the wait gives it
    // back, to the next display frame.
    (void)wakeOnEvent;
    WebWaitUntil(deadline);
    return false;
#endif
    constexpr uint64_t kEventWaitMarginUs = 1000;
    for (;;) {
        const uint64_t now = TimeGetMicroseconds();
        if (now >= deadline) {
            return false;
        }
        const uint64_t left = deadline - now;
        if (wakeOnEvent && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            if (left > kEventWaitMarginUs) {
                const int ms = static_cast<int>((left - kEventWaitMarginUs) / 1000u);
                if (SdlWaitForEvents(std::max(ms, 1))) {
                    return true;
                }
                continue;
            }
            if (SdlWaitForEvents(0)) {
                return true;
            }
        }
        timespec until{};
        until.tv_sec = static_cast<time_t>(deadline / 1000000u);
        until.tv_nsec = static_cast<long>(deadline % 1000000u) * 1000;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        return false;
    }
}

uint32_t SdlWindowSystem::GetRefreshRate(WindowHandle window) {
    WindowRecord* record = Find(window);
    SDL_Window* w = record != nullptr ? record->context.window : nullptr;
    const int display = w != nullptr ? SDL_GetWindowDisplayIndex(w) : 0;
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        return 0;
    }
    return static_cast<uint32_t>(mode.refresh_rate);
}

uint32_t SdlWindowSystem::GetLastError() {
    return lastError_;
}

ModuleHandle SdlWindowSystem::GetModuleHandle(const char* moduleName) {
    if (moduleName != nullptr) {
        lastError_ = SYSERR_MOD_NOT_FOUND;
        return nullptr;
    }
    return reinterpret_cast<ModuleHandle>(&g_moduleTag);
}

// Nothing needs COM here; the calls only keep count, as the nesting rules say
// (a second CoInitialize answers 1, "already initialised").
Status SdlWindowSystem::CoInitialize() {
    return comDepth_++ == 0 ? S_OK_STATUS : 1;
}

void SdlWindowSystem::CoUninitialize() {
    if (comDepth_ > 0) {
        --comDepth_;
    }
}

// ---- Error texts and trace ----

const char* SdlWindowSystem::ErrorString(Status code) {
    return StatusName(code);
}

const char* SdlWindowSystem::ErrorDescription(Status code) {
    return StatusDescription(code);
}

namespace {
std::atomic<bool> g_traceOn{false};
}  // namespace

void SdlSetTraceOutput(bool on) {
    g_traceOn = on;
}

void SdlWindowSystem::Trace(const char* file, int line, Status code, const char* text) {
    if (!g_traceOn) {
        return;
    }
    std::string oneLine = text != nullptr ? text : "";
    for (char& c : oneLine) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    if (code != 0) {
        std::fprintf(stderr, "%s(%d): %s (0x%08X %s)\n", file != nullptr ? file : "?", line,
                     oneLine.c_str(), static_cast<uint32_t>(code), ErrorString(code));
    } else {
        std::fprintf(stderr, "%s(%d): %s\n", file != nullptr ? file : "?", line, oneLine.c_str());
    }
}
