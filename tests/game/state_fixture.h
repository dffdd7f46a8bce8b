#pragma once
// A game at its program-start values on the platform doubles, running in a
// temporary working directory (a game over saves "hiscores.txt"), with a test
// clock that the frame helpers advance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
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

class GameStateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tumbaroo-state-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);

        win_ = &InstallWindowDouble();
        input_ = &InstallInputDouble();
        sound_ = &InstallSoundDouble();
        ResetGameVariables();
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
        ReleaseDevices();
        ReleaseEffects();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        ResetGameVariables();
        g_hWnd = nullptr;
    }

    static LResult PlainWindowProc(WindowHandle window, uint32_t message, WParam wParam,
                                   LParam lParam) {
        return Win().DefWindowProc(window, message, wParam, lParam);
    }

    static void ReleaseDevices() {
        for (InputDevice** device : {&g_pMouse, &g_pKeyboard}) {
            if (*device != nullptr) {
                (*device)->Unacquire();
                (*device)->Release();
                *device = nullptr;
            }
        }
        if (g_pDI != nullptr) {
            g_pDI->Release();
            g_pDI = nullptr;
        }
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

    // Every game and input variable back to its program-start value.
    static void ResetGameVariables() {
        g_gameState = STATE_BEGIN;
        g_lastState = STATE_GNONE;
        g_quit = false;
        g_frameTime = 0;
        g_frameDelta = 0;
        g_score = 0;
        g_prevScore = 0;
        g_lifeScore = 0;
        g_lives = 5;
        g_extraLivesGiven = 0;
        g_angelsOwed = 0;
        g_gameSpeed = kBaseSpeed;
        g_nextSpeedUpScore = 1000.0;
        g_lifeSpeed = kBaseSpeed;
        g_medalsAwarded = 0;
        g_medalsPaid = 0;
        g_clickBlockUntil = 0;
        g_ignoreNextClick = false;
        g_ReacquireMouse = false;
        g_showHelp = false;
        g_showHighScores = false;
        g_gotMedal25000 = g_gotMedal10000 = g_gotMedal10Mini = g_gotMedal10Bounce = false;
        g_gotMedalAllRows = g_gotMedal3Blue = false;
        g_miniLaunchStreak = 0;
        g_bouncePopFrames = 0;
        g_medalBonus = 0;
        for (MedalObj* medal : {&g_medalAllRows, &g_medal3Blue, &g_medal25000, &g_medal10Mini,
                                &g_medal10000, &g_medal10Bounce}) {
            medal->ResetState();
        }
        std::memset(g_keyBuffer, 0, sizeof g_keyBuffer);
        std::memset(g_keyDown, 0, sizeof g_keyDown);
        std::memset(g_keyWasDown, 0, sizeof g_keyWasDown);
        g_mouseState = MouseState{};
        g_clickLatch = g_middleLatch = g_pauseLatch = false;
        g_flipRequest = false;
        g_menu.screenStack = {MENU_SCREEN_BOTTOM, MENU_SCREEN_MAIN};
        g_handCursor.x = 0.0;
        g_handCursor.y = 0.0;
    }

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

    std::filesystem::path previous_;
    std::filesystem::path dir_;
    WindowDouble* win_ = nullptr;
    InputDouble* input_ = nullptr;
    SoundDouble* sound_ = nullptr;
    SoundDevice* device_ = nullptr;
    uint32_t now_ = 0;
};
