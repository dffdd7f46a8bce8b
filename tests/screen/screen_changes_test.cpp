// A scripted game on the SDL offscreen graphics (the real device, every data
// file): the menu, a game with clowns in flight, a pause. The device draws a
// changed frame only in the parts that changed, over the frame before; the
// surface it draws into, and a window that is sent only the changed
// rectangles of each frame (nothing for an unchanged frame), show at every
// frame exactly the pixels that a device without the unchanged-frame check
// draws whole, every picture through SDL's own blits. That reference runs the
// same script in a child process of this program. The paused game's frames
// that would draw what the window shows already are not even given to the
// device.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/Fnv1a.h"
#include "double/InputDouble.h"
#include "double/SoundDouble.h"
#include "double/WindowDouble.h"
#include "frontend/Menu.h"
#include "game/GameState.h"
#include "render/Scene.h"
#include "sdl/GfxOffscreen.h"
#include "sdl/SdlPlatform.h"
#include "shell/TumbarooMain.h"
#include "support/game_globals.h"
#include "support/game_start.h"
#include "support/scripted_player.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

constexpr const char* kReferenceVariable = "TUMBAROO_CHANGES_REFERENCE";

uint64_t Hash(const std::vector<uint32_t>& pixels) {
    Fnv1a hash;
    hash.AddBytes(pixels.data(), pixels.size() * sizeof(uint32_t));
    return hash.Value();
}

struct Tally {
    int frames = 0, skipped = 0, inParts = 0, whole = 0;
    int notGiven = 0;      // idle frames not given to the device
    double partShare = 0;  // the share of the frame sent, summed over the frames sent in parts
    uint64_t drawnInParts = 0, pixelsDrawn = 0;  // frames the device drew in parts, their pixels
};

// Plays the script; `shown` is called after every frame with what the window
// shows and what the device's surface holds.
void PlayScript(bool check, Tally* tally, const std::function<void(uint64_t, uint64_t)>& shown) {
    ResetGameGlobals();
    WindowDouble& win = InstallWindowDouble();
    InputDouble& input = InstallInputDouble();
    InstallSoundDouble();
    ASSERT_TRUE(InstallSdlOffscreenGraphics(640, 480));
    SetGfxUnchangedFrameCheck(check);
    SetGfxOwnCopies(check);  // the reference: every picture drawn by SDL
    AllowUnchangedFrameSkip(check);
    std::string problem;
    ASSERT_TRUE(StartGameWindow(&problem)) << problem;
    std::srand(7);
    ScriptedPlayer player(input, win, 100000);
    g_frameTime = player.now;
    LoadGameResources(640.0f, 480.0f, g_hWnd);
    g_showHelp = false;
    SetStartupState(STATE_MENU);
    g_menu.PushScreen(MENU_SCREEN_MAIN);

    std::vector<uint32_t> window(640 * 480, 0);
    const GfxFrameCounts start = GetGfxFrameCounts();
    auto frame = [&](Aim aim) {
        const GfxFrameCounts before = GetGfxFrameCounts();
        const uint64_t notGiven = UnchangedFramesSkipped();
        player.Frame(aim);
        const GfxFrameCounts after = GetGfxFrameCounts();
        const bool given = UnchangedFramesSkipped() == notGiven;
        ASSERT_EQ(after.drawn + after.skipped + (given ? 0 : 1), before.drawn + before.skipped + 1)
            << "one frame presented per step, or none of the idle game";
        ++tally->frames;
        if (!given) {
            ++tally->notGiven;  // the window keeps what it shows
        } else if (after.skipped > before.skipped) {
            ++tally->skipped;  // the window keeps what it shows
        } else {
            OffscreenFrame drawn;
            ASSERT_TRUE(ReadOffscreenFrame(&drawn));
            const ChangedArea changes = LastGfxFrameChanges();
            if (changes.everything) {
                ++tally->whole;
                window = drawn.pixels;
            } else {
                ++tally->inParts;
                for (const PixelRect& r : changes.rects) {
                    tally->partShare += static_cast<double>(r.Area()) / (640.0 * 480.0);
                    for (int y = r.top; y < r.bottom; ++y) {
                        for (int x = r.left; x < r.right; ++x) {
                            window[static_cast<size_t>(y) * 640 + x] = drawn.At(x, y);
                        }
                    }
                }
            }
        }
        OffscreenFrame surface;
        ASSERT_TRUE(ReadOffscreenFrame(&surface));
        shown(Hash(window), Hash(surface.pixels));
    };
    // The menu: still, then the hand moved, then still again.
    for (int i = 0; i < 30; ++i) {
        if (i >= 10 && i < 14) {
            input.MoveMouse(6, 3);
        }
        frame(Aim::Medium);
    }
    // A game: clowns sent in, caught or missed, the seesaw following the mouse.
    StartNewGame();
    g_clickBlockUntil = 0;
    for (int i = 0; i < 700 && !::testing::Test::HasFatalFailure(); ++i) {
        if (g_gameState == STATE_BEGIN || g_gameState == STATE_CLOWNDEATH) {
            if (player.now - g_clickBlockUntil < 0x80000000u) {
                player.Click();
            }
        }
        if (g_lives < 2) {
            g_lives = 5;  // no game over: its dialogs would save the table
        }
        // A pause of 40 frames in the middle (middle button), then play on.
        const bool pauseClick = i == 300 || i == 340;
        input.SetButton(2, pauseClick);
        frame(i % 5 == 4 ? Aim::Miss : Aim::Strong);
    }
    input.SetButton(2, false);
    tally->drawnInParts = GetGfxFrameCounts().drawnInParts - start.drawnInParts;
    tally->pixelsDrawn = GetGfxFrameCounts().pixelsInParts - start.pixelsInParts;
    Cleanup();
    SdlShutdownGraphics();
    SetGfxUnchangedFrameCheck(true);
    SetGfxOwnCopies(true);
    AllowUnchangedFrameSkip(false);
}

TEST(ScreenChangesTest, ChangedRectanglesShowTheSamePixelsAsWholeFrames) {
    if (const char* out = std::getenv(kReferenceVariable)) {
        // The reference run: every frame drawn and shown whole.
        std::ofstream file(out);
        Tally tally;
        PlayScript(false, &tally, [&](uint64_t hash, uint64_t surface) {
            file << hash << " " << surface << "\n";
        });
        EXPECT_EQ(tally.frames, tally.whole);
        EXPECT_EQ(tally.notGiven, 0);
        EXPECT_EQ(tally.drawnInParts, 0u);
        return;
    }
    TempDir dir;
    const std::string reference = dir.Path("reference.txt");
    const std::string variable = std::string(kReferenceVariable) + "=" + reference;
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.push_back(*e);
    }
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=ScreenChangesTest.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reference run failed";
    std::vector<std::pair<uint64_t, uint64_t>> expected;
    std::ifstream file(reference);
    for (uint64_t h = 0, s = 0; file >> h >> s;) {
        expected.emplace_back(h, s);
    }

    Tally tally;
    std::vector<std::pair<uint64_t, uint64_t>> shown;
    PlayScript(true, &tally,
               [&](uint64_t hash, uint64_t surface) { shown.emplace_back(hash, surface); });
    ASSERT_EQ(shown.size(), expected.size());
    int wrong = 0, wrongSurface = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].first != expected[i].first && wrong++ < 5) {
            ADD_FAILURE() << "frame " << i << " shows other pixels than the whole frame";
        }
        if (shown[i].second != expected[i].second && wrongSurface++ < 5) {
            ADD_FAILURE() << "frame " << i << " was drawn with other pixels than the whole frame";
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wrongSurface, 0);
    // Play is drawn in parts.
    EXPECT_GT(tally.drawnInParts, 100u);
    // The script has unchanged frames (menu, pause) and frames sent in parts (play).
    EXPECT_GT(tally.skipped + tally.notGiven, 40);
    EXPECT_GT(tally.inParts, 100);
    // Most of the pause's 40 frames show what the frame before showed.
    EXPECT_GT(tally.notGiven, 20);
    std::printf(
        "frames %d: idle and not given %d, unchanged %d, sent in parts %d (%.1f%% of the frame "
        "each on average), "
        "whole %d; drawn in parts %llu (%.1f%% of the frame each on average)\n",
        tally.frames, tally.notGiven, tally.skipped, tally.inParts,
        tally.inParts > 0 ? 100.0 * tally.partShare / tally.inParts : 0.0, tally.whole,
        static_cast<unsigned long long>(tally.drawnInParts),
        tally.drawnInParts > 0 ? 100.0 * static_cast<double>(tally.pixelsDrawn) /
                                     static_cast<double>(tally.drawnInParts) / (640.0 * 480.0)
                               : 0.0);
}

}  // namespace
