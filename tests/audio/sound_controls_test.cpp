// The music and the sound keys: what plays in which state, each key with its
// note, and the settings file that keeps them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Settings.h"
#include "audio/SoundControls.h"
#include "audio/SoundEffects.h"
#include "game/state_fixture.h"
#include "support/shown_reports.h"

namespace {

// Drives the music and the sound keys through whole input frames and compares the outcome with
// what the sound double recorded. A test sets g_gameState, and Press or Step feeds a frame of
// input and then applies the sound controls to the current moment. Results are read from three
// places: the music stream, the effects level and the volume of the primary buffer. The settings,
// the device, the primary buffer and the music are globals, so SetUp builds them in order and
// TearDown undoes them. Unless a test replaces the settings, it starts with music on.
class SoundControls : public GameStateFixture {
protected:
    // The base SetUp comes first because sound_, dir_ and input_ are used from here on. The run
    // settings are put back to their defaults since they are global and an earlier test may have
    // changed them. The device must exist before the primary buffer can be created on it.
    void SetUp() override {
        GameStateFixture::SetUp();
        TheSettings() = RunSettings();
        ASSERT_TRUE(Succeeded(CreateSoundDevice(nullptr, &g_pDSound)));
        SoundBufferDesc primary;
        // MasterVolume reads the level of this buffer, so it is created with volume control.
        primary.flags = SNDBUF_PRIMARYBUFFER | SNDBUF_CTRLVOLUME;
        ASSERT_TRUE(Succeeded(g_pDSound->CreateSoundBuffer(&primary, &g_pPrimaryBuffer)));
        UseSoundSettings(MusicOn());
        StartMusic();
        ASSERT_NE(g_pMusic, nullptr);
        EXPECT_EQ(sound_->music.path, kMusicFile);
    }
    // The music stops first, then the primary buffer goes before the device that created it. The
    // pointers are nulled so that no later code finds a released object.
    void TearDown() override {
        StopMusic();
        g_pPrimaryBuffer->Release();
        g_pPrimaryBuffer = nullptr;
        g_pDSound->Release();
        g_pDSound = nullptr;
        TheSettings() = RunSettings();
        GameStateFixture::TearDown();
    }
    // One frame of input and sound.
    void Step(uint32_t ms = 10) {
        // Input runs first so that CurrentSoundMoment, taken afterwards, sees the state and time
        // of this frame.
        Input(ms);
        ApplySoundControls(CurrentSoundMoment());
    }
    // One press is two frames of 10 ms, key down and key up. The second frame lets the next press
    // of the same key begin with the key up, which the repeated KEY_MINUS presses rely on.
    void Press(uint8_t key) {
        input_->SetKey(key, true);
        Step();
        input_->SetKey(key, false);
        Step();
    }
    int32_t MasterVolume() const { return sound_->Primary()->volume; }
    // The march is an addition the player turns on (M, or `music = true`).
    static Settings MusicOn() {
        // Only the music differs from the defaults, so the effects stay on and the volume stays at
        // 100.
        Settings s;
        s.music = true;
        return s;
    }
};

TEST_F(SoundControls, TheGameStartsWithSoundEffectsAndNoMusicUntilMTurnsItOn) {
    // Replaces the music-on settings from SetUp with the plain defaults. The stream SetUp opened
    // remains, so silence here comes from the setting and not from a missing stream.
    UseSoundSettings(Settings());
    for (const int state : {STATE_MENU, STATE_BEGIN, STATE_RUNNING}) {
        g_gameState = state;
        ApplySoundControls(CurrentSoundMoment());
        EXPECT_FALSE(sound_->music.playing) << StateName(state);
        EXPECT_EQ(sound_->effectsVolume, VOLUME_MAX) << StateName(state);
    }
    Press(KEY_M);
    EXPECT_EQ(SoundNote(), "Music on");
    EXPECT_TRUE(sound_->music.playing);
    EXPECT_TRUE(TheSettings().current.music);
}

TEST_F(SoundControls, TheMusicPlaysInTheMenuAndInPlayAndPausesWithTheGame) {
    struct Case {
        int state;
        int lastState;
        bool playing;
        int32_t volume;
    };
    // The rows run in sequence on the same stream. For a paused or inactive game, lastState picks
    // the volume: paused over play keeps the play volume, paused over the menu keeps the menu
    // volume. The last row returns to the menu to show that the music resumes after a pause.
    const Case cases[] = {
        {STATE_MENU, STATE_GNONE, true, kMusicMenuVolume},
        {STATE_BEGIN, STATE_GNONE, true, kMusicPlayVolume},
        {STATE_RUNNING, STATE_GNONE, true, kMusicPlayVolume},
        {STATE_GAMEOVER, STATE_GNONE, true, kMusicPlayVolume},
        {STATE_PAUSED, STATE_RUNNING, false, kMusicPlayVolume},
        {STATE_INACTIVE, STATE_RUNNING, false, kMusicPlayVolume},
        {STATE_PAUSED, STATE_MENU, false, kMusicMenuVolume},
        {STATE_MENU, STATE_GNONE, true, kMusicMenuVolume},
    };
    for (const Case& c : cases) {
        g_gameState = c.state;
        g_lastState = c.lastState;
        ApplySoundControls(CurrentSoundMoment());
        EXPECT_EQ(sound_->music.playing, c.playing) << StateName(c.state);
        EXPECT_EQ(sound_->music.volume, c.volume) << StateName(c.state);
    }
    EXPECT_LT(kMusicPlayVolume, kMusicMenuVolume);  // quieter under play
    // Nothing is asked of the platform twice.
    sound_->ClearCalls();
    ApplySoundControls(CurrentSoundMoment());
    EXPECT_TRUE(sound_->calls.empty());
}

TEST_F(SoundControls, EachKeyChangesItsSettingAndShowsItsNote) {
    g_gameState = STATE_RUNNING;
    ApplySoundControls(CurrentSoundMoment());
    EXPECT_EQ(MasterVolume(), VOLUME_MAX);
    EXPECT_EQ(sound_->effectsVolume, VOLUME_MAX);
    EXPECT_FALSE(SoundNoteShowing(g_frameTime));

    struct Case {
        uint8_t key;
        const char* note;
        bool music;
        bool effects;
        int volume;
    };
    // The settings build up from row to row, beginning with everything on at 100. Each volume key
    // moves by ten: 100, 90, 80, then back to 90 and 100. KEY_SUBTRACT acts like KEY_MINUS and
    // KEY_ADD like KEY_EQUALS. A press at the limit still shows its note.
    const Case cases[] = {
        {KEY_M, "Music off", false, true, 100},
        {KEY_N, "Sound effects off", false, false, 100},
        {KEY_MINUS, "Volume 90%", false, false, 90},
        {KEY_SUBTRACT, "Volume 80%", false, false, 80},
        {KEY_EQUALS, "Volume 90%", false, false, 90},
        {KEY_M, "Music on", true, false, 90},
        {KEY_N, "Sound effects on", true, true, 90},
        {KEY_ADD, "Volume 100%", true, true, 100},
        {KEY_EQUALS, "Volume 100%", true, true, 100},  // no louder than full
    };
    for (const Case& c : cases) {
        Press(c.key);
        EXPECT_EQ(SoundNote(), c.note);
        EXPECT_TRUE(SoundNoteShowing(g_frameTime)) << c.note;
        EXPECT_EQ(sound_->music.playing, c.music) << c.note;
        // Effects are switched off by setting their level to VOLUME_MIN, whereas music is judged
        // by whether its stream plays.
        EXPECT_EQ(sound_->effectsVolume, c.effects ? VOLUME_MAX : VOLUME_MIN) << c.note;
        EXPECT_EQ(MasterVolume(), VolumeOfPercent(c.volume)) << c.note;
    }
    // The note shows for about a second.
    Step(kSoundNoteMs - 30);
    EXPECT_TRUE(SoundNoteShowing(g_frameTime));
    Step(20);
    EXPECT_FALSE(SoundNoteShowing(g_frameTime));

    // Down to silence and back.
    for (int i = 0; i < 12; ++i) {
        // Ten presses take the volume from 100 to 0, and the last two check that it stays there.
        // One step up must then give 10, so the extra presses are not remembered.
        Press(KEY_MINUS);
    }
    EXPECT_EQ(SoundNote(), "Volume 0%");
    EXPECT_EQ(MasterVolume(), VOLUME_MIN);
    Press(KEY_EQUALS);
    EXPECT_EQ(MasterVolume(), VolumeOfPercent(10));
    EXPECT_LT(VolumeOfPercent(50), VolumeOfPercent(60));
    // A quarter of the amplitude is 2000 * log10(0.25), about -1204.1, in hundredths of a decibel.
    EXPECT_EQ(VolumeOfPercent(50), -1204);  // half the setting, a quarter of the amplitude
}

TEST_F(SoundControls, TheKeysWorkInTheMenuAndWhilePausedButNotWhileAway) {
    g_gameState = STATE_MENU;
    Press(KEY_M);
    EXPECT_EQ(SoundNote(), "Music off");
    g_gameState = STATE_PAUSED;
    g_lastState = STATE_RUNNING;
    Press(KEY_M);
    EXPECT_EQ(SoundNote(), "Music on");
    EXPECT_FALSE(sound_->music.playing);  // paused with the game
    g_gameState = STATE_INACTIVE;         // nothing is read while the game is away
    Press(KEY_M);
    // Music is on before this press, so a key that was read would have changed the note to "Music
    // off".
    EXPECT_EQ(SoundNote(), "Music on");
}

TEST_F(SoundControls, TheSettingsFileKeepsThemAndAMutedRunLeavesItAlone) {
    const std::string path = (dir_ / "config" / "settings.ini").string();
    LoadRunSettings(path);
    UseSoundSettings(TheSettings().current);
    g_gameState = STATE_RUNNING;
    // The loaded settings have music off, so this press turns it on. With the two volume steps
    // after it, the file should hold music on and volume 80, written by the key presses themselves
    // since the test never asks for a save.
    Press(KEY_M);
    Press(KEY_MINUS);
    Press(KEY_MINUS);
    std::string warning;
    Settings saved = ReadSettingsFile(path, &warning);
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_TRUE(saved.music);
    EXPECT_TRUE(saved.effects);
    EXPECT_EQ(saved.volume, 80);
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("[sound]"), std::string::npos) << text.str();
        EXPECT_EQ(text.str().find("muted"), std::string::npos) << text.str();
    }

    // The next run starts as the file says.
    LoadRunSettings(path);
    UseSoundSettings(TheSettings().current);
    ApplySoundControls(CurrentSoundMoment());
    EXPECT_TRUE(sound_->music.playing);
    EXPECT_EQ(MasterVolume(), VolumeOfPercent(80));

    // A muted run: silent, and the file is untouched until a key is pressed.
    LoadRunSettings(path);
    // Muting is set on the run after loading, as it is not kept in the file. It silences music and
    // effects while the saved values for both remain on.
    TheSettings().current.muted = true;
    UseSoundSettings(TheSettings().current);
    ApplySoundControls(CurrentSoundMoment());
    EXPECT_FALSE(sound_->music.playing);
    EXPECT_EQ(sound_->effectsVolume, VOLUME_MIN);
    EXPECT_TRUE(ReadSettingsFile(path, &warning).music);
    EXPECT_TRUE(ReadSettingsFile(path, &warning).effects);
    Press(KEY_N);  // the muted run's effects off -> on: still on in the file
    EXPECT_EQ(sound_->effectsVolume, VOLUME_MAX);
    EXPECT_TRUE(ReadSettingsFile(path, &warning).effects);

    // A value that is not one gives its default.
    std::ofstream(path) << "[sound]\nmusic = perhaps\nvolume = 55\neffects = off\n";
    saved = ReadSettingsFile(path, &warning);
    // "perhaps" falls back to music off. The volume 55 becomes the default 100 instead of being
    // rounded to a neighbouring step, while the valid "effects = off" on the next line is still
    // honoured.
    EXPECT_FALSE(saved.music);
    EXPECT_EQ(saved.volume, 100);
    EXPECT_FALSE(saved.effects);
    EXPECT_FALSE(warning.empty());
}

TEST_F(SoundControls, NoMusicFileIsReportedAndTheGameGoesOn) {
    // SetUp has already opened a stream, so it is closed before the failing attempt. From here on
    // the controls run with g_pMusic null, and the effects key must still work.
    StopMusic();
    sound_->Fail(SoundOp::CreateMusicStream, ERR_FILENOTFOUND, kFailOnce);
    StartMusic();
    EXPECT_EQ(g_pMusic, nullptr);
    EXPECT_EQ(ShownLabels(*win_), std::vector<std::string>{"CreateMusicStream(music.wav)"});
    g_gameState = STATE_RUNNING;
    ApplySoundControls(CurrentSoundMoment());
    Press(KEY_N);
    EXPECT_EQ(sound_->effectsVolume, VOLUME_MIN);
}

}  // namespace
