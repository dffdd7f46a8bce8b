// The options box on the doubles: how F4 opens it around the game's state,
// each control with the setting it changes (at once, kept by OK, given back by
// Cancel), the run's command-line overrides, and its list of keys against the
// README's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/Settings.h"
#include "audio/SoundControls.h"
#include "frontend/Options.h"
#include "game/state_fixture.h"
#include "resources/Resources.h"
#include "support/shown_reports.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class OptionsBox : public GameStateFixture {
protected:
    void SetUp() override {
        GameStateFixture::SetUp();
        ASSERT_TRUE(Succeeded(CreateSoundDevice(nullptr, &g_pDSound)));
        SoundBufferDesc primary;
        primary.flags = SNDBUF_PRIMARYBUFFER | SNDBUF_CTRLVOLUME;
        ASSERT_TRUE(Succeeded(g_pDSound->CreateSoundBuffer(&primary, &g_pPrimaryBuffer)));
        static const WaveFormat format = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
        SoundBufferDesc pop;
        pop.bufferBytes = 64;
        pop.format = &format;
        ASSERT_TRUE(Succeeded(g_pDSound->CreateSoundBuffer(&pop, &g_sndPop)));
        settingsPath_ = dir_ / "config" / "settings.ini";
        LoadRunSettings(settingsPath_.string());
        UseSoundSettings(TheSettings().current);
        StartMusic();
        win_->shape = WindowShape{false, 640, 480, 2};
        TheSettings().current.windowWidth = 640;
        TheSettings().current.windowHeight = 480;
        g_gameState = STATE_MENU;
        ApplySoundControls(CurrentSoundMoment());
    }
    // The march is off until the player turns it on: a file where they did.
    void MusicOnInTheFile() {
        std::filesystem::create_directories(settingsPath_.parent_path());
        std::ofstream(settingsPath_) << "[sound]\nmusic = true\n";
        LoadRunSettings(settingsPath_.string());
        UseSoundSettings(TheSettings().current);
        TheSettings().current.windowWidth = 640;
        TheSettings().current.windowHeight = 480;
        ApplySoundControls(CurrentSoundMoment());
    }
    void TearDown() override {
        StopMusic();
        g_sndPop->Release();
        g_sndPop = nullptr;
        g_pPrimaryBuffer->Release();
        g_pPrimaryBuffer = nullptr;
        g_pDSound->Release();
        g_pDSound = nullptr;
        TheSettings() = RunSettings();
        GameStateFixture::TearDown();
    }

    // F4 pressed in one frame (the box opens after it) and let go in the next.
    void PressF4() {
        input_->SetKey(KEY_F4, true);
        Frame();
        input_->SetKey(KEY_F4, false);
        Frame();
    }

    Settings Saved() {
        std::string warning;
        return ReadSettingsFile(settingsPath_.string(), &warning);
    }

    std::filesystem::path settingsPath_;
};

TEST_F(OptionsBox, F4OpensItInTheMenuInPlayAndPausedAndTheGameGoesOnAsItWas) {
    struct Case {
        int state;
        int lastState;
    };
    const Case cases[] = {
        {STATE_MENU, STATE_GNONE},       {STATE_BEGIN, STATE_GNONE}, {STATE_RUNNING, STATE_GNONE},
        {STATE_PAUSED, STATE_RUNNING},   {STATE_PAUSED, STATE_MENU}, {STATE_GAMEOVER, STATE_GNONE},
        {STATE_CLOWNDEATH, STATE_GNONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StateName(c.state));
        g_gameState = c.state;
        g_lastState = c.lastState;
        g_lives = 3;
        const size_t before = win_->dialogs.size();
        int stateInside = -1;
        double seesawInside = 0.0;
        win_->ScriptDialog({.whileOpenHook = [&](WindowHandle) {
            stateInside = g_gameState;
            seesawInside = g_seesawX;
        }});
        input_->SetKey(KEY_F4, true);
        Frame();
        ASSERT_EQ(win_->dialogs.size(), before + 1);
        EXPECT_EQ(win_->dialogs.back().title, "Options");
        EXPECT_EQ(win_->dialogs.back().templateId, IDD_OPTIONS);
        EXPECT_EQ(stateInside, STATE_EXTWINDOW);
        EXPECT_EQ(seesawInside, g_seesawX);
        EXPECT_EQ(g_gameState, c.state);  // as before the box
        EXPECT_EQ(g_lastState, STATE_GNONE);
        EXPECT_FALSE(g_showOptions);
        // Held on, F4 opens nothing more.
        Frame();
        input_->SetKey(KEY_F4, false);
        Frame();
        EXPECT_EQ(win_->dialogs.size(), before + 1);
    }
    // Away (the window in the background), no key is read.
    g_gameState = STATE_INACTIVE;
    g_lastState = STATE_RUNNING;
    const size_t before = win_->dialogs.size();
    PressF4();
    EXPECT_EQ(win_->dialogs.size(), before);
}

TEST_F(OptionsBox, EachControlShowsItsChangeAtOnceAndOkKeepsIt) {
    struct Case {
        const char* name;
        DialogPress press;
        std::function<bool()> shownNow;  // what the player sees and hears with the box open
        std::function<bool(const Settings&)> kept;
        std::function<void(Settings&)> undo;  // back to the default
    };
    const Settings d;
    const Case cases[] = {
        {"fullscreen",
         {IDC_OPT_FULLSCREEN, 0},
         [&] { return win_->shape.fullscreen; },
         [](const Settings& s) { return s.fullscreen; },
         [&](Settings& s) { s.fullscreen = d.fullscreen; }},
        {"sharp scaling",
         {IDC_OPT_SCALING, 1},
         [] { return TheSettings().current.scaling == ScalingMode::Sharp; },
         [](const Settings& s) { return s.scaling == ScalingMode::Sharp; },
         [&](Settings& s) { s.scaling = d.scaling; }},
        {"twice the size",
         {IDC_OPT_SIZE, 1},
         [&] { return win_->shape.width == 1280 && win_->shape.height == 960; },
         [](const Settings& s) { return s.windowWidth == 1280 && s.windowHeight == 960; },
         [&](Settings& s) {
             s.windowWidth = d.windowWidth;
             s.windowHeight = d.windowHeight;
         }},
        {"a frame every 5 ms",
         {IDC_OPT_FRAMES, 1},
         [] { return TheSettings().current.frameRate == FrameRate::Max; },
         [](const Settings& s) { return s.frameRate == FrameRate::Max; },
         [&](Settings& s) { s.frameRate = d.frameRate; }},
        {"music (off until turned on)",
         {IDC_OPT_MUSIC, 1},
         [&] { return sound_->music.playing; },
         [](const Settings& s) { return s.music; },
         [&](Settings& s) { s.music = d.music; }},
        {"no effects",
         {IDC_OPT_EFFECTS, 0},
         [&] { return sound_->effectsVolume == VOLUME_MIN; },
         [](const Settings& s) { return !s.effects; },
         [&](Settings& s) { s.effects = d.effects; }},
        {"volume 90%",
         {IDC_OPT_VOLUME, -1},
         // Heard at once: a pop at the new volume.
         [&] {
             return sound_->Primary()->volume == VolumeOfPercent(90) &&
                    sound_->Count(SoundOp::Play, g_sndPop) == 1;
         },
         [](const Settings& s) { return s.volume == 90; },
         [&](Settings& s) { s.volume = d.volume; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(settingsPath_);
        LoadRunSettings(settingsPath_.string());
        UseSoundSettings(TheSettings().current);
        ApplySoundControls(CurrentSoundMoment());
        win_->shape = WindowShape{false, 640, 480, 2};
        TheSettings().current.windowWidth = 640;
        TheSettings().current.windowHeight = 480;
        sound_->ClearCalls();
        ASSERT_FALSE(c.shownNow());
        bool shownInside = false;
        win_->ScriptDialog({.button = IDOK,
                            .presses = {c.press},
                            .afterPresses = [&](WindowHandle) { shownInside = c.shownNow(); }});
        PressF4();
        EXPECT_TRUE(shownInside);
        EXPECT_TRUE(c.shownNow());
        Settings saved = Saved();
        EXPECT_TRUE(c.kept(saved));
        // Only what was changed is written: everything else keeps its default.
        c.undo(saved);
        EXPECT_TRUE(saved == Settings());
    }
}

TEST_F(OptionsBox, CancelGivesEverythingBackAndLeavesTheFileAsItWas) {
    std::filesystem::create_directories(settingsPath_.parent_path());
    std::ofstream(settingsPath_)
        << "[sound]\nmusic = true\nvolume = 70\n; a comment the game keeps\n";
    LoadRunSettings(settingsPath_.string());
    UseSoundSettings(TheSettings().current);
    ApplySoundControls(CurrentSoundMoment());
    const std::string before = ReadFile(settingsPath_);
    const Settings current = TheSettings().current;
    const int32_t volume = sound_->Primary()->volume;
    // Twice: the second box starts from what the first gave back.
    for (int button : {IDCANCEL, IDCANCEL}) {
        win_->ScriptDialog({.button = button,
                            .presses = {{IDC_OPT_FULLSCREEN, 0},
                                        {IDC_OPT_SCALING, 1},
                                        {IDC_OPT_SIZE, 1},
                                        {IDC_OPT_FRAMES, 1},
                                        {IDC_OPT_MUSIC, 0},
                                        {IDC_OPT_EFFECTS, 0},
                                        {IDC_OPT_VOLUME, 3}}});
        PressF4();
        EXPECT_EQ(ReadFile(settingsPath_), before);
        EXPECT_TRUE(TheSettings().current == current);
        EXPECT_FALSE(win_->shape.fullscreen);
        EXPECT_EQ(win_->shape.width, 640);
        EXPECT_EQ(win_->shape.height, 480);
        EXPECT_TRUE(sound_->music.playing);
        EXPECT_EQ(sound_->effectsVolume, VOLUME_MAX);
        EXPECT_EQ(sound_->Primary()->volume, volume);
    }
    // While it was open, the window had changed.
    EXPECT_FALSE(win_->shapesSet.empty());
}

// F11 in the box switches the window as it does anywhere, kept in the file at
// once: the tick box shows the window as it is, and Cancel gives back only
// what the box itself changed.
TEST_F(OptionsBox, F11WhileItIsOpenShowsInTheTickBoxAndCancelLeavesIt) {
    const DialogPress f11{DialogPress::kFullscreenKey, 0};
    const DialogPress tick{IDC_OPT_FULLSCREEN, 0};
    struct Case {
        const char* what;
        std::vector<DialogPress> presses;  // in a box opened over a window
        int button;
        bool fullscreen;  // after the box: the window, the run and the file
    };
    const Case cases[] = {
        {"F11, OK", {f11}, IDOK, true},
        {"F11, Cancel", {f11}, IDCANCEL, true},
        {"F11 twice, Cancel", {f11, f11}, IDCANCEL, false},
        {"ticked, F11, OK", {tick, f11}, IDOK, false},
        {"ticked, F11, Cancel", {tick, f11}, IDCANCEL, false},
        {"F11, cleared, OK", {f11, tick}, IDOK, false},
        {"F11, cleared, Cancel", {f11, tick}, IDCANCEL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(settingsPath_);
        LoadRunSettings(settingsPath_.string());
        win_->shape = WindowShape{false, 640, 480, 2};
        TheSettings().current.windowWidth = 640;
        TheSettings().current.windowHeight = 480;
        // What the box shows when the presses are done, and the window then.
        bool ticked = false, window = false;
        win_->ScriptDialog(
            {.button = c.button, .presses = c.presses, .afterPresses = [&](WindowHandle dialog) {
                 ticked = win_->SendDlgItemMessage(dialog, IDC_OPT_FULLSCREEN, BM_GETCHECK, 0, 0) ==
                          BST_CHECKED;
                 window = win_->shape.fullscreen;
             }});
        PressF4();
        EXPECT_EQ(ticked, window);
        EXPECT_EQ(win_->shape.fullscreen, c.fullscreen);
        EXPECT_EQ(TheSettings().current.fullscreen, c.fullscreen);
        EXPECT_EQ(Saved().fullscreen, c.fullscreen);
    }
}

TEST_F(OptionsBox, ItShowsWhatTheCommandLineGaveThisRunAndSavesOnlyWhatTheBoxChanged) {
    // --mute and --fullscreen over a file that has the music on and a window.
    MusicOnInTheFile();
    TheSettings().current.muted = true;
    TheSettings().current.fullscreen = true;
    win_->shape.fullscreen = true;
    UseSoundSettings(TheSettings().current);
    win_->ScriptDialog({.button = IDOK, .presses = {{IDC_OPT_VOLUME, -1}}});
    PressF4();
    const DialogRecord& box = win_->dialogs.back();
    EXPECT_TRUE(box.finalChecks.at(IDC_OPT_FULLSCREEN));
    EXPECT_FALSE(box.finalChecks.at(IDC_OPT_MUSIC));
    EXPECT_FALSE(box.finalChecks.at(IDC_OPT_EFFECTS));
    Settings saved = Saved();
    EXPECT_EQ(saved.volume, 90);
    EXPECT_FALSE(saved.fullscreen);
    EXPECT_TRUE(saved.music);
    EXPECT_TRUE(saved.effects);
    EXPECT_FALSE(g_soundSettings.music);  // still muted in this run

    // Changed in the box, they count: the music on, the window back.
    win_->ScriptDialog({.button = IDOK, .presses = {{IDC_OPT_MUSIC, 0}, {IDC_OPT_FULLSCREEN, 0}}});
    PressF4();
    saved = Saved();
    EXPECT_TRUE(saved.music);
    EXPECT_FALSE(saved.fullscreen);
    EXPECT_TRUE(saved.effects);  // off in this run, untouched in the box
    EXPECT_TRUE(g_soundSettings.music);
    EXPECT_FALSE(g_soundSettings.effects);
    EXPECT_FALSE(win_->shape.fullscreen);
}

TEST_F(OptionsBox, AWindowOfTheScaleOptionKeepsTheFileUnlessTheSizeIsChanged) {
    // --scale 2: the window of this run is 1280 x 960, the file says "auto".
    MusicOnInTheFile();
    TheSettings().current.scale = 2;
    win_->shape = WindowShape{false, 1280, 960, 3};
    win_->ScriptDialog({.button = IDOK, .presses = {{IDC_OPT_MUSIC, 0}}});
    PressF4();
    EXPECT_EQ(win_->dialogs.back().finalChoices.at(IDC_OPT_SIZE).selected, 1);
    EXPECT_EQ(Saved().windowWidth, 0);
    EXPECT_FALSE(Saved().music);
    win_->ScriptDialog({.button = IDOK, .presses = {{IDC_OPT_SIZE, 1}}});
    PressF4();
    EXPECT_EQ(Saved().windowWidth, 1920);
    EXPECT_EQ(Saved().windowHeight, 1440);
}

// The box that cannot be made is reported as the game's other dialogs are,
// and asked for no more; a window that cannot say or change its shape leaves
// the box working on what the settings say.
TEST_F(OptionsBox, FailuresAreReportedAndTheGameGoesOn) {
    win_->Fail("DialogBoxParam", SYSERR_NOT_ENOUGH_MEMORY, 1);
    g_gameState = STATE_RUNNING;
    PressF4();
    EXPECT_EQ(ShownLabels(*win_), (std::vector<std::string>{"Creating dialog-box"}));
    EXPECT_FALSE(g_showOptions);
    EXPECT_EQ(g_gameState, STATE_RUNNING);
    Frame();
    EXPECT_EQ(ShownLabels(*win_).size(), 1u);

    win_->Fail("GetWindowShape", SYSERR_INVALID_WINDOW_HANDLE);
    win_->Fail("SetWindowShape", SYSERR_INVALID_WINDOW_HANDLE);
    win_->ScriptDialog(
        {.button = IDOK, .presses = {{IDC_OPT_FULLSCREEN, 0}, {IDC_OPT_VOLUME, -1}}});
    PressF4();
    const DialogRecord& box = win_->dialogs.back();
    EXPECT_EQ(box.finalChoices.at(IDC_OPT_SIZE).items,
              (std::vector<std::string>{"1 x (640 x 480)"}));
    EXPECT_TRUE(box.endedByProc);
    EXPECT_TRUE(Saved().fullscreen);
    EXPECT_EQ(Saved().volume, 90);
    EXPECT_EQ(ShownLabels(*win_).size(), 1u);  // the shape's failures go to the trace only
}

TEST_F(OptionsBox, TheSizesAreTheMultiplesThatFitAfterTheWindowsOwnSize) {
    struct Case {
        WindowShape shape;
        std::vector<std::string> items;
        int selected;
    };
    const Case cases[] = {
        {{false, 640, 480, 1}, {"1 x (640 x 480)"}, 0},
        {{false, 1280, 960, 3}, {"1 x (640 x 480)", "2 x (1280 x 960)", "3 x (1920 x 1440)"}, 1},
        {{true, 1000, 750, 2}, {"1000 x 750", "1 x (640 x 480)", "2 x (1280 x 960)"}, 0},
    };
    for (const Case& c : cases) {
        win_->shape = c.shape;
        PressF4();
        const DialogChoiceState& size = win_->dialogs.back().finalChoices.at(IDC_OPT_SIZE);
        EXPECT_EQ(size.items, c.items);
        EXPECT_EQ(size.selected, c.selected);
        EXPECT_EQ(win_->dialogs.back().finalChecks.at(IDC_OPT_FULLSCREEN), c.shape.fullscreen);
    }
    const DialogRecord& box = win_->dialogs.back();
    EXPECT_EQ(box.finalChoices.at(IDC_OPT_SCALING).items, ScalingChoices());
    EXPECT_EQ(box.finalChoices.at(IDC_OPT_FRAMES).items, FrameChoices());
    EXPECT_EQ(box.finalChoices.at(IDC_OPT_VOLUME).items.front(), "0%");
    EXPECT_EQ(box.finalChoices.at(IDC_OPT_VOLUME).items.back(), "100%");
    EXPECT_EQ(box.finalChoices.at(IDC_OPT_VOLUME).selected, 10);
}

// Every row of the box's list of keys is a row of the README's table of
// controls, and the box shows each in its four columns.
TEST_F(OptionsBox, TheListOfKeysIsTheReadmesTable) {
    const std::string readme =
        ReadFile(std::filesystem::path(TUMBAROO_TEST_SOURCE_DIR) / "README.md");
    ASSERT_FALSE(readme.empty());
    for (const ControlRow& row : ControlRows()) {
        const std::string line = std::string("| ") + row.what + " | " + row.mouse + " | " +
                                 row.keyboard + " | " + row.pad + " |";
        std::string squeezed = line;
        for (size_t at; (at = squeezed.find("|  |")) != std::string::npos;) {
            squeezed.replace(at, 4, "| |");
        }
        EXPECT_NE(readme.find(squeezed), std::string::npos) << squeezed;
    }
    PressF4();
    const DialogRecord& box = win_->dialogs.back();
    for (int id :
         {IDC_OPT_KEYS_WHAT, IDC_OPT_KEYS_MOUSE, IDC_OPT_KEYS_KEYBOARD, IDC_OPT_KEYS_PAD}) {
        const std::string& text = box.finalTexts.at(id);
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1,
                  ControlRows().size());
    }
    EXPECT_NE(box.finalTexts.at(IDC_OPT_KEYS_KEYBOARD).find("F4"), std::string::npos);
}

}  // namespace
