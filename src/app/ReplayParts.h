#pragma once
// What the files of the recording and replay share: Replay.cpp lays the
// window system over the installed one and starts and ends them;
// ReplayDevices.cpp lays the input devices, the graphics of a headless replay
// and the listed sounds over theirs.
#include <cstdint>
#include <string>

#include "platform/Graphics.h"
#include "platform/InputDevices.h"
#include "platform/Status.h"

enum class ReplayMode { Off, Record, Replay };

// The running recording or replay as the layers over the devices ask it.
class ReplayTap {
public:
    virtual ReplayMode mode() const = 0;
    // False while a headless replay runs the frames it does not draw.
    virtual bool DrawingNow() const = 0;
    // A device call's result: kept in a recording, the recorded one in a replay.
    virtual Status DeviceResult(Status real) = 0;
    // A keyboard or mouse reading: kept in a recording, the recorded one in a replay.
    virtual Status KeyboardRead(Status real, uint8_t* keys) = 0;
    virtual Status MouseRead(Status real, MouseState* mouse) = 0;
    // The watcher's own keys during a replay (Esc stops it).
    virtual void WatchKeys(const uint8_t* keys) = 0;
    // The watcher's keyboard, read while the game waits without reading its own.
    virtual void SetWatcherKeyboard(InputDevice* keyboard) = 0;
    virtual InputDevice* WatcherKeyboard() const = 0;

protected:
    ~ReplayTap() = default;
};

// The one that runs, or null.
ReplayTap* RunningReplay();

// A headless replay's graphics: only the last frames reach `system`'s devices.
GfxSystem* NewLastFramesSystem(GfxSystem* system);
// The list of the sounds a replay plays goes to `path`; false, with `error`
// saying why, if it cannot be written (the list that was open stays).
bool OpenSoundList(const std::string& path, std::string* error);
