#pragma once
// A game at its program-start values on the platform doubles, running in a
// temporary working directory (a game over saves "hiscores.txt"), with a test
// clock that the frame helpers advance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "audio/SoundEffects.h"
#include "double/InputDouble.h"
#include "double/SoundDouble.h"
#include "double/WindowDouble.h"
#include "frontend/Menu.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Medals.h"
#include "game/Seesaw.h"
#include "highscores/HighScores.h"
#include "input/Input.h"
#include "shell/TumbarooMain.h"
#include "support/game_globals.h"
#include "support/temp_dir.h"

class GameStateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        workDir_.emplace("state");
        ASSERT_FALSE(workDir_->path().empty());
        dir_ = workDir_->path();

        win_ = &InstallWindowDouble();
        input_ = &InstallInputDouble();
        sound_ = &InstallSoundDouble();
        ResetGameGlobals();
        g_menu.screenStack = {MENU_SCREEN_BOTTOM, MENU_SCREEN_MAIN};
        // A plain game window: the foreground mouse needs one.
        WindowClassDesc desc;
        desc.proc = PlainWindowProc;
        desc.className = "TumbarooTest";
        win_->RegisterClassEx(desc);
        g_hWnd = win_->CreateWindowEx(0, "TumbarooTest", "Tumbaroo v1.0", WS_OVERLAPPEDWINDOW, 50,
                                      50, 640, 480, nullptr, nullptr);
        ASSERT_NE(g_hWnd, nullptr);
        InitInput(g_hWnd);
        input_->ClearCalls();
        SetDefaultHighScores();
        now_ = 10000;
        g_frameTime = now_;
        win_->SetTime(now_);
    }

    void TearDown() override {
        ReleaseInput();
        ReleaseEffects();
        workDir_.reset();
        ResetGameGlobals();
    }

    static LResult PlainWindowProc(WindowHandle window, uint32_t message, WParam wParam,
                                   LParam lParam) {
        return Win().DefWindowProc(window, message, wParam, lParam);
    }

    // The three effects of the frame step, as buffers of the sound double.
    void LoadEffects() {
        ASSERT_TRUE(Succeeded(CreateSoundDevice(nullptr, &device_)));
        static const WaveFormat format = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
        for (SoundBuffer** effect : {&g_sndHallelu, &g_sndOohLala, &g_sndElvis}) {
            SoundBufferDesc desc;
            desc.bufferBytes = 64;
            desc.format = &format;
            ASSERT_TRUE(Succeeded(device_->CreateSoundBuffer(&desc, effect)));
        }
        sound_->ClearCalls();
    }

    void ReleaseEffects() {
        for (SoundBuffer** effect : {&g_sndHallelu, &g_sndOohLala, &g_sndElvis}) {
            if (*effect != nullptr) {
                (*effect)->Release();
                *effect = nullptr;
            }
        }
        if (device_ != nullptr) {
            device_->Release();
            device_ = nullptr;
        }
    }

    int Plays(SoundBuffer* effect) const { return sound_->Count(SoundOp::Play, effect); }

    // One frame `ms` after the previous call of the clock.
    void Frame(uint32_t ms = 10) {
        now_ += ms;
        win_->SetTime(now_);
        StepFrame(now_);
    }

    // One input pass at a clock `ms` later, without the rest of the frame.
    void Input(uint32_t ms = 10) {
        now_ += ms;
        g_frameTime = now_;
        ProcessInput();
    }

    // A key pressed in one input pass and released in the next.
    void TapKey(uint8_t key) {
        input_->SetKey(key, true);
        Input();
        input_->SetKey(key, false);
        Input();
    }

    // A left click: pressed in one input pass, released in the next.
    void Click() {
        input_->SetButton(0, true);
        Input();
        input_->SetButton(0, false);
        Input();
    }

    std::optional<ScopedWorkingDir> workDir_;
    std::filesystem::path dir_;  // the working directory of the test
    WindowDouble* win_ = nullptr;
    InputDouble* input_ = nullptr;
    SoundDouble* sound_ = nullptr;
    SoundDevice* device_ = nullptr;
    uint32_t now_ = 0;
};
