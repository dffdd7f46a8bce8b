// The music and the sound keys.
#include "audio/SoundControls.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundEffects.h"
#include "platform/InputDevices.h"
#include "report/ErrorReport.h"

namespace {
constexpr const char* kSourceName = kMainModule;

// The text stays here after its time has passed; SoundNoteShowing decides whether it may still be
// drawn.
std::string g_note;        // the last change's note
uint32_t g_noteUntil = 0;  // shown while the frame's time is before this
bool g_noteShown = false;

// What was last handed to the platform, so nothing is set twice.
struct Applied {
    // While false, the next ApplySoundControls sends every value, whatever the other fields say.
    bool known = false;
    bool playing = false;
    int32_t musicVolume = 0;
    int32_t effectsVolume = 0;
    int32_t masterVolume = 0;
} g_applied;

void Note(const std::string& text, uint32_t now) {
    g_note = text;
    // The sum may wrap past the 32-bit limit; SoundNoteShowing compares by difference, so the note
    // still lasts its full time.
    g_noteUntil = now + kSoundNoteMs;
    g_noteShown = true;
}
}  // namespace

MusicStream* g_pMusic = nullptr;
SoundSettings g_soundSettings;

int32_t VolumeOfPercent(int percent) {
    // Zero has to be caught here because log10(0) is minus infinity, which cannot be rounded to an
    // integer.
    if (percent <= 0) {
        return VOLUME_MIN;
    }
    // Amplitude falls with the square of the setting: 50% is 12 dB down.
    const double db100 = 4000.0 * std::log10(std::min(percent, 100) / 100.0);
    // 100% gives 0, 50% gives -1204 and 10% gives -4000; percentages above 100 count as 100, so
    // the result never exceeds 0.
    return std::max(VOLUME_MIN, static_cast<int32_t>(std::lround(db100)));
}

void StartMusic() {
    // A stream that is already open is kept, so a second call cannot overwrite the pointer and
    // leak it.
    if (g_pDSound == nullptr || g_pMusic != nullptr) {
        return;  // no sound device: the game plays silently, as it was told
    }
    const Status hr = g_pDSound->CreateMusicStream(kMusicFile, &g_pMusic);
    if (Failed(hr)) {
        REPORT_ERROR(hr, "CreateMusicStream(music.wav)");
        g_pMusic = nullptr;
    }
    // A new stream has been given no volume and no Play yet; forgetting the applied state makes
    // the next ApplySoundControls send both.
    g_applied = Applied();
}

void StopMusic() {
    if (g_pMusic != nullptr) {
        g_pMusic->Pause();
        g_pMusic->Release();
        // Null makes ApplySoundControls skip the music and lets StartMusic open it again.
        g_pMusic = nullptr;
    }
    g_applied = Applied();
}

void UseSoundSettings(const Settings& settings) {
    // Muting masks only this run's copy; nothing is written to the settings here.
    g_soundSettings.music = settings.music && !settings.muted;
    g_soundSettings.effects = settings.effects && !settings.muted;
    // The integer division rounds down to a whole step before the clamp: 67 becomes 60, 250
    // becomes 100.
    g_soundSettings.volume = std::clamp(settings.volume / kVolumeStep * kVolumeStep, 0, 100);
    g_noteShown = false;
    g_applied = Applied();
}

void HandleSoundKeys(const bool keyDown[256], const bool keyWasDown[256], uint32_t now) {
    // True only in the frame where the key goes down, so holding a key makes one change.
    const auto KeyEvent = [&](uint8_t key) { return keyDown[key] && !keyWasDown[key]; };
    if (KeyEvent(KEY_M)) {
        const bool on = g_soundSettings.music = !g_soundSettings.music;
        ChangeSetting([on](Settings& s) { s.music = on; });
        Note(g_soundSettings.music ? "Music on" : "Music off", now);
    }
    if (KeyEvent(KEY_N)) {
        const bool on = g_soundSettings.effects = !g_soundSettings.effects;
        ChangeSetting([on](Settings& s) { s.effects = on; });
        Note(g_soundSettings.effects ? "Sound effects on" : "Sound effects off", now);
    }
    const bool down = KeyEvent(KEY_MINUS) || KeyEvent(KEY_SUBTRACT);
    const bool up = KeyEvent(KEY_EQUALS) || KeyEvent(KEY_ADD);
    // Lower and raise pressed in the same frame cancel out, with no note and no save.
    if (down != up) {
        const int step = up ? kVolumeStep : -kVolumeStep;
        const int volume = g_soundSettings.volume =
            std::clamp(g_soundSettings.volume + step, 0, 100);
        ChangeSetting([volume](Settings& s) { s.volume = volume; });
        Note("Volume " + std::to_string(g_soundSettings.volume) + "%", now);
    }
}

void ApplySoundControls(SoundMoment moment) {
    const bool playing = g_soundSettings.music && !moment.away;
    const int32_t musicVolume = moment.overMenu ? kMusicMenuVolume : kMusicPlayVolume;
    // Effects are switched off through their volume, so the code that plays them needs no check of
    // the setting.
    const int32_t effectsVolume = g_soundSettings.effects ? VOLUME_MAX : VOLUME_MIN;
    const int32_t masterVolume = VolumeOfPercent(g_soundSettings.volume);
    const bool first = !g_applied.known;

    if (g_pMusic != nullptr) {
        // The volume goes out before Play, so the music does not start at the wrong loudness.
        if (first || musicVolume != g_applied.musicVolume) {
            g_pMusic->SetVolume(musicVolume);
        }
        if (first || playing != g_applied.playing) {
            if (playing) {
                g_pMusic->Play();
            } else {
                g_pMusic->Pause();
            }
        }
    }
    if (g_pDSound != nullptr && (first || effectsVolume != g_applied.effectsVolume)) {
        g_pDSound->SetEffectsVolume(effectsVolume);
    }
    if (g_pPrimaryBuffer != nullptr && (first || masterVolume != g_applied.masterVolume)) {
        g_pPrimaryBuffer->SetVolume(masterVolume);
    }
    g_applied = Applied{true, playing, musicVolume, effectsVolume, masterVolume};
}

bool SoundNoteShowing(uint32_t now) {
    // The signed difference survives a wrap of the clock: a note made at 0xFFFFFF00 ends at 0x3B0,
    // and at 0x100 there are still 688 ms left. The flag keeps an unset end time from counting
    // before the first change.
    return g_noteShown && static_cast<int32_t>(g_noteUntil - now) > 0;
}

const std::string& SoundNote() {
    return g_note;
}
