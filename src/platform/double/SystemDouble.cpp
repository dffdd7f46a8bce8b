// The window double's registry and system services: directory, clock, sleep,
// last error, module, COM, error texts and trace (what SystemSdl.cpp does for
// the game).
#include "WindowDouble.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "WindowDoubleParts.h"

using namespace window_double;

// ---- Registry ----

int32_t WindowDouble::RegOpenKey(RegKeyHandle root, const char* subKey, RegKeyHandle* key) {
    // The out handle is cleared before any check can fail, so a caller that ignores the result is
    // left with null and not with an old handle.
    if (key != nullptr) {
        *key = nullptr;
    }
    if (Failing("RegOpenKey")) {
        return static_cast<int32_t>(lastError);
    }
    if (key == nullptr || subKey == nullptr) {
        return static_cast<int32_t>(SYSERR_INVALID_PARAMETER);
    }
    // Keys exist under HKEY_LOCAL_MACHINE only. SetRegistryValue stores sub-keys through the same
    // Lower call, which is why the case of the name does not matter.
    if (root != HKEY_LOCAL_MACHINE || registry_.count(Lower(subKey)) == 0) {
        return static_cast<int32_t>(SYSERR_FILE_NOT_FOUND);
    }
    // Each open makes its own RegKey, so opening one sub-key twice gives two handles and each
    // needs its own RegCloseKey. The handle is the object's heap address, which stays the same
    // when openKeys_ grows.
    auto open = std::make_unique<RegKey>();
    open->subKey = Lower(subKey);
    *key = reinterpret_cast<RegKeyHandle>(open.get());
    openKeys_.push_back(std::move(open));
    return 0;
}

int32_t WindowDouble::RegQueryValueEx(RegKeyHandle key, const char* valueName, uint8_t* data,
                                      uint32_t* dataSize) {
    RegKey* open = nullptr;
    for (const auto& k : openKeys_) {
        if (reinterpret_cast<RegKeyHandle>(k.get()) == key) {
            open = k.get();
        }
    }
    // The query is recorded before any check, so failed ones show up too; a handle that is not
    // open is recorded with "?" as its sub-key.
    registryQueries.push_back((open != nullptr ? open->subKey : std::string("?")) + "\\" +
                              Text(valueName));
    if (Failing("RegQueryValueEx")) {
        return static_cast<int32_t>(lastError);
    }
    if (open == nullptr) {
        return static_cast<int32_t>(SYSERR_INVALID_HANDLE);
    }
    // An open key holds only its sub-key's name, so values are looked up afresh: one set or
    // removed after RegOpenKey is seen here.
    auto& values = registry_[open->subKey];
    auto value = values.find(Lower(Text(valueName)));
    if (value == values.end()) {
        return static_cast<int32_t>(SYSERR_FILE_NOT_FOUND);
    }
    // The size includes the closing zero: "4.08.01.0810" has 12 characters and needs 13 bytes.
    uint32_t needed = static_cast<uint32_t>(value->second.size() + 1);
    // Without a size pointer the call can only ask whether the value exists; passing a data buffer
    // as well is an error, since its length is unknown.
    if (dataSize == nullptr) {
        return static_cast<int32_t>(data == nullptr ? 0 : SYSERR_INVALID_PARAMETER);
    }
    if (data == nullptr) {
        *dataSize = needed;
        return 0;
    }
    // A buffer that is too small stays untouched, and the caller gets the size to retry with.
    if (*dataSize < needed) {
        *dataSize = needed;
        return static_cast<int32_t>(SYSERR_MORE_DATA);
    }
    std::memcpy(data, value->second.c_str(), needed);
    *dataSize = needed;
    return 0;
}

// Erasing the entry destroys the RegKey, and the handle with it. A scripted failure returns
// earlier and leaves the key open.
int32_t WindowDouble::RegCloseKey(RegKeyHandle key) {
    if (Failing("RegCloseKey")) {
        return static_cast<int32_t>(lastError);
    }
    auto it = std::find_if(openKeys_.begin(), openKeys_.end(), [&](const auto& k) {
        return reinterpret_cast<RegKeyHandle>(k.get()) == key;
    });
    if (it == openKeys_.end()) {
        return static_cast<int32_t>(SYSERR_INVALID_HANDLE);
    }
    openKeys_.erase(it);
    return 0;
}

// ---- System services ----

uint32_t WindowDouble::GetCurrentDirectory(uint32_t bufferLength, char* buffer) {
    if (Failing("GetCurrentDirectory")) {
        return 0;
    }
    uint32_t length = static_cast<uint32_t>(currentDirectory.size());
    // For "/tmp" (length 4) a buffer of 5 is filled and 4 is returned; a buffer of 4 gets nothing
    // and 5 is returned. A result below bufferLength therefore means success.
    if (buffer == nullptr || bufferLength < length + 1) {
        return length + 1;  // the size needed, zero included; nothing copied
    }
    std::memcpy(buffer, currentDirectory.c_str(), length + 1);
    return length;
}

uint32_t WindowDouble::TimeBeginPeriod(uint32_t periodMs) {
    // Recorded before the failure check, so a refused period is listed as well.
    timePeriods.push_back(periodMs);
    if (Failing("TimeBeginPeriod")) {
        return lastError;
    }
    return 0;
}

// The step is added after the read: with now = 100 and a step of 5, two reads give 100 and 105. A
// non-zero step lets a loop that polls the clock come to its end.
uint32_t WindowDouble::TimeGetTime() {
    uint32_t t = now;
    now += timeStepPerRead;
    return t;
}

void WindowDouble::Sleep(uint32_t ms) {
    calls.push_back("Sleep");
    sleeps.push_back(ms);
    now += ms;
}

// Looks through the whole queue and removes nothing, so the WM_CLOSE is still there for the
// message loop to handle.
bool WindowDouble::CloseRequested() {
    return quitPosted || std::any_of(queue.begin(), queue.end(),
                                     [](const Msg& m) { return m.message == WM_CLOSE; });
}

uint64_t WindowDouble::TimeGetMicroseconds() {
    // Widened to 64 bits before multiplying: 5,000,000 ms is 5,000,000,000 microseconds, which 32
    // bits cannot hold.
    return uint64_t{now} * 1000 + subMicros;
}

bool WindowDouble::WaitUntil(uint64_t deadline, bool wakeOnEvent) {
    calls.push_back("WaitUntil");
    Wait wait{TimeGetMicroseconds(), deadline, wakeOnEvent, false};
    // A deadline already past ends the wait at its start, so the clock does not run backwards.
    uint64_t until = std::max(deadline, wait.from);
    // An event exactly at the deadline does not wake the wait and stays pending. An event already
    // overdue wakes it at once, at the starting time.
    if (wakeOnEvent && eventAtMicros < until) {
        until = std::max(eventAtMicros, wait.from);
        eventAtMicros = UINT64_MAX;
        wait.woken = true;
    }
    // Splits the end time back into both clock parts: 1,004,500 microseconds gives now = 1004 and
    // subMicros = 500.
    now = static_cast<uint32_t>(until / 1000);
    subMicros = static_cast<uint32_t>(until % 1000);
    waits.push_back(wait);
    // The hook runs once the clock has moved and the wait is recorded, so it can post messages or
    // set the next event for the code that continues after the wait.
    if (onWait) {
        onWait(wait);
    }
    return wait.woken;
}

uint32_t WindowDouble::GetRefreshRate(WindowHandle /*window*/) {
    return refreshRate;
}

uint32_t WindowDouble::GetLastError() {
    return lastError;
}

ModuleHandle WindowDouble::GetModuleHandle(const char* moduleName) {
    if (Failing("GetModuleHandle")) {
        return nullptr;
    }
    if (moduleName != nullptr) {
        lastError = SYSERR_MOD_NOT_FOUND;
        return nullptr;
    }
    return module_;
}

Status WindowDouble::CoInitialize() {
    if (Failing("CoInitialize")) {
        return static_cast<Status>(lastError);
    }
    ++comDepth;
    return S_OK_STATUS;
}

// Has no failure check, so the depth falls on each call; balanced use brings it back to 0, and an
// extra call makes it negative.
void WindowDouble::CoUninitialize() {
    calls.push_back("CoUninitialize");
    --comDepth;
}

const char* WindowDouble::ErrorString(Status code) {
    return StatusName(code);
}

const char* WindowDouble::ErrorDescription(Status code) {
    return StatusDescription(code);
}

void WindowDouble::Trace(const char* file, int line, Status code, const char* text) {
    traces.push_back(TraceRecord{Text(file), line, code, Text(text)});
    if (echoTraces) {
        std::fprintf(stderr, "%s(%d): %s\n", Text(file).c_str(), line, Text(text).c_str());
    }
}

// The static pointer owns the double. The fresh one is installed before the assignment destroys
// the previous one, so the window system is not left pointing at a deleted object in between.
WindowDouble& InstallWindowDouble() {
    static std::unique_ptr<WindowDouble> current;
    auto fresh = std::make_unique<WindowDouble>();
    InstallWindowSystem(fresh.get());
    current = std::move(fresh);
    return *current;
}
