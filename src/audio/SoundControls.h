#pragma once
// The music and the player's sound controls, on top of the sound effects.
//
// The music ("music.wav", made by the data generator) is streamed by the
// sound device beside the effects. It plays in the menu and in the game,
// quieter under play than in the menu, and is paused with the game (paused or
// away). Keys: M toggles the music, N the effects, - and = lower and raise
// the master volume in steps of 10%; each change shows a short note on the
// screen (SoundNote) and is kept in the settings file. A run started muted
// (--mute) begins with music and effects off; the settings file keeps what
// it held.
#include <cstdint>
#include <string>

#include "app/Settings.h"
#include "platform/Sound.h"

extern MusicStream* g_pMusic;  // null when there is no sound device or no music file

struct SoundSettings {
    bool music = true;
    bool effects = true;
    int volume = 100;  // master volume in percent, 0..100 in steps of 10
};
// What plays now.
extern SoundSettings g_soundSettings;

constexpr const char* kMusicFile = "music.wav";
constexpr int kVolumeStep = 10;
constexpr int32_t kMusicMenuVolume = -400;   // hundredths of a dB
constexpr int32_t kMusicPlayVolume = -1200;  // under play, the effects come first
constexpr uint32_t kSoundNoteMs = 1200;

// Opens the music (after SetupSound). A failure is reported; the game goes on without music.
void StartMusic();
// Releases it (at shutdown).
void StopMusic();
// Starts with this run's settings (muted: music and effects off).
void UseSoundSettings(const Settings& settings);

// M, N, - and = from this frame's key events (down now, down in the previous
// frame); called by the input reading with the frame's time `now`.
void HandleSoundKeys(const bool keyDown[256], const bool keyWasDown[256], uint32_t now);

// Where the game stands, as far as the music is concerned (the game says:
// CurrentSoundMoment in game/GameState.h).
struct SoundMoment {
    bool overMenu = false;  // the menu, or paused or away over it: the menu's louder music
    bool away = false;      // paused or away: the music waits
};
// Brings the music, effects and master volume in line with the settings and
// the game's moment; called once per frame.
void ApplySoundControls(SoundMoment moment);

// The note of the last change ("Music off", "Volume 60%"), while it shows.
bool SoundNoteShowing(uint32_t now);
const std::string& SoundNote();

// The master volume in hundredths of a dB for a percentage (0 is silence).
int32_t VolumeOfPercent(int percent);
