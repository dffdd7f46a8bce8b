#pragma once
// Recording and replaying games (see app/Recording.h): a layer over the
// installed window system and input devices. The entry point installs the
// services, then starts a recording or a replay, runs the game and finishes.
#include <cstdint>
#include <string>

#include "platform/Controls.h"
#include "platform/InputDevices.h"

// Records the game that follows into `path`. `dataDir` holds the data files
// (for their checksum), `tablePath` the high-score file as it is now.
bool StartRecording(const std::string& path, const std::string& dataDir,
                    const std::string& tablePath, std::string* error);

struct ReplayOptions {
    double speed = 1.0;          // the recorded clock against the real one; 0 = as fast as possible
    bool watch = true;           // a real window: Esc or closing it stops the replay
    std::string soundsFile;      // where the sounds played are listed (empty: nowhere)
    bool drawEveryFrame = true;  // false: only the last few seconds are drawn (headless)
};
// Reads the recording and puts it in place of the real clock and inputs.
// False, with `error` saying why, for a file that is no recording, one of
// another format or game version, or one made with other data files.
// `startTable` receives the high-score file the recorded game started with.
bool StartReplay(const std::string& path, const std::string& dataDir, const ReplayOptions& options,
                 std::string* startTable, std::string* error);

// Ends the recording (the file is complete) or the replay.
void FinishRecording();

struct ReplayReport {
    bool replaying = false;
    uint32_t frames = 0;         // frames the replay ran
    bool reachedEnd = false;     // the recording ran out
    bool truncated = false;      // ... and was cut short (a crash, a full disk)
    size_t validBytes = 0;       // the bytes of the file that were whole events
    bool stopped = false;        // the watcher stopped it (Esc, the window closed)
    bool diverged = false;       // the game went another way than the recording
    uint32_t divergedFrame = 0;  // the first frame whose state differs
    std::string divergence;      // what differed
};
ReplayReport CurrentReplayReport();

// Used by the installed services: wraps the input system CreateInputSystem
// hands out, and the kind of control the prompts name.
InputSystem* RecordedInputSystem(InputSystem* system);
ControlKind RecordedControlKind(ControlKind kind);
// The graphics a replay draws with (headless: only its last frames).
class GfxSystem;
GfxSystem* ReplayGfxSystem(GfxSystem* system);
// The sound device, whose plays a replay lists (ReplayOptions::soundsFile).
class SoundDevice;
SoundDevice* ListedSoundDevice(SoundDevice* device);
