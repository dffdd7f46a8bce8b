// The whole program on the test doubles: the start-up order and its timings on
// the test clock, the main loop, focus changes when the loop starts, closing
// the window, and the ordered shutdown. Each test runs the program once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "double/GfxDouble.h"
#include "double/InputDouble.h"
#include "double/SoundDouble.h"
#include "double/WindowDouble.h"
#include "frontend/Menu.h"
#include "game/GameState.h"
#include "render/Scene.h"
#include "shell/TumbarooMain.h"
#include "support/game_globals.h"
#include "support/game_start.h"

namespace {

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        gfx_ = &InstallGfxDouble();
        input_ = &InstallInputDouble();
        sound_ = &InstallSoundDouble();
        win_->SetTime(50000);
        ResetGameGlobals();
    }
    void TearDown() override { ResetGameGlobals(); }

    // Runs `hook` at every Present (the frames of the logo, the splash and the
    // loop) without making it fail.
    void OnPresent(std::function<void(int presentIndex)> hook) {
        auto counter = std::make_shared<int>(0);
        gfx_->FailWhen("Present", ERR_FAIL, [hook, counter](const GfxCall&) {
            hook((*counter)++);
            return false;
        });
    }

    // The index of the first call of `op` in the window double's log, or -1.
    int FirstCall(const std::string& op) const {
        const auto it = std::find(win_->calls.begin(), win_->calls.end(), op);
        return it == win_->calls.end() ? -1 : int(it - win_->calls.begin());
    }
    int LastCall(const std::string& op) const {
        const auto it = std::find(win_->calls.rbegin(), win_->calls.rend(), op);
        return it == win_->calls.rend() ? -1 : int(win_->calls.rend() - it) - 1;
    }

    // The picture files drawn full-screen, in the order of their frames.
    std::vector<std::string> ScreensDrawn() const {
        std::vector<std::string> screens;
        for (const GfxDraw& draw : gfx_->draws) {
            if (draw.texture == nullptr) {
                continue;
            }
            const std::string& path = draw.texture->path;
            for (const char* name : {"LogoScreen2.bmp", "SplahScreen.tga", "MainMenu.tga"}) {
                if (path.find(name) != std::string::npos &&
                    (screens.empty() || screens.back() != name)) {
                    screens.push_back(name);
                }
            }
        }
        return screens;
    }

    WindowDouble* win_ = nullptr;
    GfxDouble* gfx_ = nullptr;
    InputDouble* input_ = nullptr;
    SoundDouble* sound_ = nullptr;
};

TEST_F(StartUpTest, StartsInOrderShowsLogoSplashMenuAndEscOnTheMenuEnds) {
    input_->SetKey(KEY_ESCAPE, true);  // the player presses Esc on the menu

    const int code = TumbarooMain();

    EXPECT_EQ(code, 0);
    // Window, class and icon.
    EXPECT_EQ(win_->registeredClasses, std::vector<std::string>{"Tumbaroo"});
    EXPECT_NE(std::find(win_->iconsLoaded.begin(), win_->iconsLoaded.end(), 104),
              win_->iconsLoaded.end());
    ASSERT_FALSE(win_->moves.empty());
    EXPECT_EQ(win_->moves[0].left, 50);
    EXPECT_EQ(win_->moves[0].top, 50);
    EXPECT_EQ(win_->moves[0].right - win_->moves[0].left,
              640 + WindowDouble::kFrameLeft + WindowDouble::kFrameRight);
    EXPECT_EQ(win_->moves[0].bottom - win_->moves[0].top,
              480 + WindowDouble::kFrameTop + WindowDouble::kFrameBottom);
    EXPECT_EQ(win_->timePeriods, std::vector<uint32_t>{1});

    // The order of the start-up and shutdown steps.
    const std::vector<std::string> steps = {
        "RegisterClassEx", "CreateWindowEx", "MoveWindow",     "RegOpenKey",     "TimeBeginPeriod",
        "CoInitialize",    "PeekMessage",    "CoUninitialize", "UnregisterClass"};
    int previous = -1;
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        const int at = step == "CoUninitialize" || step == "UnregisterClass" ? LastCall(step)
                                                                             : FirstCall(step);
        ASSERT_GE(at, 0);
        EXPECT_GT(at, previous);
        previous = at;
    }
    // SW_HIDE and SW_SHOW around the move, then SW_SHOWDEFAULT.
    ASSERT_GE(win_->showCommands.size(), 3u);
    EXPECT_EQ(win_->showCommands[0], SW_HIDE);
    EXPECT_EQ(win_->showCommands[1], SW_SHOW);
    EXPECT_EQ(win_->showCommands[2], SW_SHOWDEFAULT);

    // Logo, splash, menu; the splash is announced on the trace channel.
    EXPECT_EQ(ScreensDrawn(),
              (std::vector<std::string>{"LogoScreen2.bmp", "SplahScreen.tga", "MainMenu.tga"}));
    EXPECT_TRUE(std::any_of(win_->traces.begin(), win_->traces.end(), [](const TraceRecord& t) {
        return t.text == "Now displaying TB Splash Screen";
    }));
    // With no time spent loading: twelve 100 ms sleeps for the logo's 1.2 s,
    // eighteen more until 3 s after the start stamp.
    const long startupSleeps = std::count(win_->sleeps.begin(), win_->sleeps.end(), 100u);
    EXPECT_EQ(startupSleeps, 30);
    EXPECT_EQ(g_menu.screenStack, (std::vector<int32_t>{0, 4}));

    // Shutdown released every device and ended COM.
    EXPECT_EQ(gfx_->liveDevices, 0);
    EXPECT_EQ(g_pd3dDevice, nullptr);
    EXPECT_EQ(g_pD3D, nullptr);
    EXPECT_EQ(g_pFont, nullptr);
    EXPECT_EQ(win_->comDepth, 0);
}

// One program run per case: the run's buffers stay until the process ends.
struct SplashCase {
    uint32_t loadMs;         // time the resource loading takes
    long splashSleeps;       // 100 ms sleeps after the loading
    uint32_t menuAtLeastMs;  // the first menu frame's clock, past the stamp
};

void PrintTo(const SplashCase& c, std::ostream* out) {
    *out << "load of " << c.loadMs << " ms";
}

class SplashTimingTest : public StartUpTest, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(SplashTimingTest, SplashStaysUntilThreeSecondsAfterTheStampOrTheEndOfTheLoading) {
    const SplashCase c = GetParam();
    const uint32_t stamp = 50000;  // the clock SetUp set: nothing sleeps before the stamp
    // The background picture is loaded during the splash; it takes the time.
    gfx_->FailWhen("CreateTextureFromFile", ERR_FAIL, [this, c](const GfxCall& call) {
        if (call.path.find("CircusBack2.bmp") != std::string::npos) {
            win_->Advance(c.loadMs);
        }
        return false;
    });
    size_t sleepsBeforeLoad = 0;
    uint32_t firstMenuFrame = 0;
    OnPresent([&](int index) {
        if (index == 1) {  // the splash, drawn before the loading
            sleepsBeforeLoad = win_->sleeps.size();
        } else if (index == 2) {
            firstMenuFrame = g_frameTime;
            g_quit = true;
        }
    });

    EXPECT_EQ(TumbarooMain(), 0);

    EXPECT_EQ(sleepsBeforeLoad, 12u);  // the logo's 1.2 s
    const long after =
        std::count(win_->sleeps.begin() + long(sleepsBeforeLoad), win_->sleeps.end(), 100u);
    EXPECT_EQ(after, c.splashSleeps);
    EXPECT_GE(firstMenuFrame - stamp, c.menuAtLeastMs);
    EXPECT_LT(firstMenuFrame - stamp, c.menuAtLeastMs + 100);
}

INSTANTIATE_TEST_SUITE_P(LoadTimes, SplashTimingTest,
                         ::testing::Values(SplashCase{0, 18, 3000}, SplashCase{500, 13, 3000},
                                           SplashCase{1799, 1, 3000}, SplashCase{1800, 0, 3000},
                                           // A long load shows the splash longer; the menu
                                           // comes at once.
                                           SplashCase{5000, 0, 6200}),
                         [](const ::testing::TestParamInfo<SplashCase>& info) {
                             return "Load" + std::to_string(info.param.loadMs) + "ms";
                         });

TEST_F(StartUpTest, FocusLostBeforeTheLoopHoldsTheMenuInactiveUntilItReturns) {
    int stateWhileInactive = -1;
    int lastWhileInactive = -1;
    int stateAfterReturn = -1;
    OnPresent([&](int index) {
        if (index == 0) {
            // During the logo: the start-up waits handle no messages, so this
            // arrives when the main loop starts.
            win_->PostMessage(g_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
        } else if (index == 4) {
            stateWhileInactive = g_gameState;
            lastWhileInactive = g_lastState;
            win_->PostMessage(g_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
        } else if (index == 8) {
            stateAfterReturn = g_gameState;
            g_quit = true;
        }
    });

    EXPECT_EQ(TumbarooMain(), 0);

    EXPECT_EQ(stateWhileInactive, STATE_INACTIVE);
    EXPECT_EQ(lastWhileInactive, STATE_MENU);
    EXPECT_EQ(stateAfterReturn, STATE_MENU);
}

TEST_F(StartUpTest, ClosingTheWindowEndsTheGameLikeQ) {
    int presentsAtClose = -1;
    OnPresent([&](int index) {
        if (index == 6) {
            presentsAtClose = index + 1;
            win_->PostMessage(g_hWnd, WM_CLOSE, 0, 0);
        }
    });

    const int code = TumbarooMain();

    EXPECT_EQ(code, 0);
    EXPECT_FALSE(win_->IsWindow(g_hWnd));
    // No frame is drawn into the destroyed window.
    EXPECT_EQ(gfx_->presents, presentsAtClose);
    EXPECT_TRUE(std::any_of(win_->traces.begin(), win_->traces.end(), [](const TraceRecord& t) {
        return t.text == "Received WM_DESTROY msg";
    }));
    EXPECT_EQ(gfx_->liveDevices, 0);
    EXPECT_EQ(win_->comDepth, 0);
    EXPECT_EQ(win_->Count("UnregisterClass"), 1);
}

// A close request during the logo or the splash ends the program at once,
// not when the splash would have ended: during the logo nothing is loaded;
// during the splash the loop takes the close before any menu is drawn.
TEST_F(StartUpTest, ClosingDuringTheLogoOrTheSplashEndsTheGameAtOnce) {
    struct Case {
        const char* when;
        int present;  // the logo's frame is the first, the splash's the second
        long sleeps;  // 100 ms sleeps of the start-up
        std::vector<std::string> screens;
        bool loaded;
    };
    const Case cases[] = {
        {"during the logo", 0, 0, {"LogoScreen2.bmp"}, false},
        {"during the splash", 1, 12, {"LogoScreen2.bmp", "SplahScreen.tga"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        TearDown();
        SetUp();
        OnPresent([&](int index) {
            if (index == c.present) {
                win_->PostMessage(g_hWnd, WM_CLOSE, 0, 0);
            }
        });

        const int code = TumbarooMain();

        EXPECT_EQ(code, 0);
        EXPECT_EQ(std::count(win_->sleeps.begin(), win_->sleeps.end(), 100u), c.sleeps);
        EXPECT_EQ(ScreensDrawn(), c.screens);
        EXPECT_EQ(std::any_of(gfx_->calls.begin(), gfx_->calls.end(),
                              [](const GfxCall& call) {
                                  return call.op == "CreateTextureFromFile" &&
                                         call.path.find("NewHand.tga") != std::string::npos;
                              }),
                  c.loaded);
        // Shut down in order all the same.
        EXPECT_EQ(gfx_->liveDevices, 0);
        EXPECT_EQ(win_->comDepth, 0);
        EXPECT_EQ(win_->Count("UnregisterClass"), 1);
    }
}

TEST_F(StartUpTest, CancelDuringStartUpSkipsTheLoop) {
    // The background cannot be loaded, and the player answers Cancel.
    gfx_->FailFile("CircusBack2.bmp", ERR_FILENOTFOUND);
    win_->ScriptMessageBox(IDCANCEL);

    const int code = TumbarooMain();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(g_quit);
    ASSERT_FALSE(win_->messageBoxes.empty());
    EXPECT_NE(win_->messageBoxes[0].text.find("D3DXCreateTextureFromFileEx(BACKGROUND, "),
              std::string::npos);
    // The rest of the loading still ran (the menu pictures were loaded) ...
    EXPECT_TRUE(std::any_of(gfx_->calls.begin(), gfx_->calls.end(), [](const GfxCall& c) {
        return c.op == "CreateTextureFromFile" && c.path.find("NewHand.tga") != std::string::npos;
    }));
    // ... but the main loop was not entered.
    EXPECT_EQ(win_->Count("PeekMessage"), 0);
    EXPECT_EQ(win_->Count("UnregisterClass"), 1);
}

TEST_F(StartUpTest, ASecondLoadingReleasesWhatTheFirstMade) {
    // Two start-ups in one process (as these tests do): the second one's
    // pictures, quads and sounds replace the first one's, they do not pile up.
    // Pictures are counted per file from the double's log of made and
    // released textures.
    auto liveByFile = [this] {
        std::map<const void*, std::string> live;
        for (const GfxCall& c : gfx_->calls) {
            if (c.op == "CreateTextureFromFile" && c.texture != nullptr) {
                live[c.texture] = c.path;
            } else if (c.op == "Release" && c.object == "texture") {
                live.erase(c.released);
            }
        }
        std::map<std::string, int> count;
        for (const auto& [texture, path] : live) {
            ++count[path];
        }
        return count;
    };
    auto liveSounds = [this] {
        return std::count_if(sound_->Buffers().begin(), sound_->Buffers().end(),
                             [](const auto& b) { return !b->released; });
    };
    Cleanup();  // what an earlier test left
    std::string problem;
    ASSERT_TRUE(StartGameWindow(&problem)) << problem;
    LoadGameResources(640.0f, 480.0f, g_hWnd);
    const std::map<std::string, int> first = liveByFile();
    const long sounds = liveSounds();
    const int buffers = gfx_->liveBuffers;
    const int fonts = gfx_->liveFonts;
    EXPECT_GT(first.size(), 20u);
    EXPECT_GT(sounds, 10);
    LoadGameResources(640.0f, 480.0f, g_hWnd);
    EXPECT_EQ(liveByFile(), first);
    EXPECT_EQ(gfx_->liveBuffers, buffers);
    EXPECT_EQ(gfx_->liveFonts, fonts);
    EXPECT_EQ(liveSounds(), sounds);
    EXPECT_EQ(sound_->LiveDevices(), 1);
    Cleanup();
    Win().UnregisterClass("Tumbaroo", nullptr);
}

}  // namespace
