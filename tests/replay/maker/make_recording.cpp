// Makes the recorded games of the golden tests: the whole program (start-up,
// menu, play, game over, the high-score dialogs, quit) played by a scripted
// player and recorded as `tumbaroo --record` does. The window system is the
// double (its clock runs as fast as the game can go), the pictures are drawn
// offscreen by the SDL graphics, the keyboard and mouse are the player's.
//
//   tumbaroo_make_recording short|long|breaks FILE [max]   (run in the data directory)
//   max: the frame rate setting max (every step shown), as --fps max plays
//
// short: one game lost quickly. long: several minutes of good play with medals
// and extra lives. breaks: a game with a pause, a focus loss, the sound keys and the high-score
// list (F3) inside it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "SoundDouble.h"
#include "WindowDouble.h"
#include "app/Paths.h"
#include "app/Replay.h"
#include "app/Settings.h"
#include "frontend/Menu.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Seesaw.h"
#include "platform/InputDevices.h"
#include "render/Scene.h"
#include "report/Program.h"
#include "sdl/GfxOffscreen.h"
#include "shell/TumbarooMain.h"
#include "support/scripted_player.h"

namespace {

enum class Plan { Short, Long, Breaks };

// Milliseconds of the game's clock each shown frame takes beside the loop's
// own waits (the steps between shown frames take none), well inside a refresh;
// at the max rate, well inside a step.
constexpr uint32_t kFrameWorkMs = 11;
constexpr uint32_t kMaxRateFrameWorkMs = 3;

// The long game plays on past the first extra life (10000 points) by this much.
constexpr uint32_t kLongEndScore = 10500;

class Player {
public:
    uint32_t medals = 0;      // the most medals awarded in the game
    uint32_t extraLives = 0;  // the extra lives it gave
    Player(Plan plan, WindowDouble& win) : plan_(plan), win_(win) {}

    void OnKeyboard(uint8_t keys[256]) {
        std::memset(keys, 0, 256);
        if (keyHeld_ != 0) {
            keys[keyHeld_] = 0x80;
        }
    }

    // Once per step in every state but the inactive one. The player acts on
    // what is shown, once a frame: in the steps between, the buttons and the
    // key stay as they were and the mouse does not move.
    void OnMouse(MouseState* m) {
        *m = MouseState{};
        if (!FrameShown()) {
            m->rgbButtons[0] = buttonDown_ ? 0x80 : 0;
            return;
        }
        win_.Advance(TheSettings().current.frameRate == FrameRate::Max ? kMaxRateFrameWorkMs
                                                                       : kFrameWorkMs);
        ++frames_;
        keyHeld_ = 0;
        if (g_medalsAwarded < 10) {
            medals = std::max(medals, g_medalsAwarded);
        }
        extraLives = std::max(extraLives, g_extraLivesGiven);
        if (g_gameState == STATE_MENU) {
            if (gamesStarted_ > 0) {
                keyHeld_ = KEY_Q;  // back in the menu after the game: done
                return;
            }
            MenuToNewGame(m);
            return;
        }
        if (g_gameState == STATE_GAMEOVER) {
            keyHeld_ = KEY_Q;
            return;
        }
        const uint32_t playMs = g_frameTime - gameStart_;
        if (plan_ == Plan::Breaks && Breaks(playMs, m)) {
            return;
        }
        const Aim aim = ChooseAim(playMs);
        Steer(aim, m);
        const bool wantClick = flipPending_ || g_gameState == STATE_BEGIN ||
                               (g_gameState == STATE_CLOWNDEATH && g_lives > 0) ||
                               g_gameState == STATE_PAUSED;
        Press(wantClick, m);
    }

private:
    Aim ChooseAim(uint32_t playMs) const {
        switch (plan_) {
            case Plan::Short:
                return playMs < 8000 ? Aim::Medium : Aim::Miss;
            case Plan::Long:
                // A run of minis (a medal), then strong launches until the
                // score has earned an extra life (or seven minutes are up),
                // then the end.
                if (playMs < 90000) {
                    return Aim::Weak;
                }
                return g_score < kLongEndScore && playMs < 420000 ? Aim::Strong : Aim::Miss;
            case Plan::Breaks:
                return playMs < 40000 ? Aim::Strong : Aim::Miss;
        }
        return Aim::Miss;
    }

    // The breaks of the third game, by the game's clock: a pause and its end
    // (the pause key), a focus loss and its return, the high-score list.
    bool Breaks(uint32_t playMs, MouseState* m) {
        if (step_ == 0 && playMs > 6000) {
            keyHeld_ = KEY_GRAVE;
            ++step_;
            return true;
        }
        if (step_ == 1 && playMs > 6100) {
            ++step_;  // the key is let go; the game stays paused
            return true;
        }
        if (step_ == 2 && playMs > 6100) {
            if (frames_ % 180 == 0) {
                keyHeld_ = KEY_GRAVE;  // three seconds later, unpaused
                ++step_;
            }
            return true;
        }
        if (step_ == 3 && playMs > 15000) {
            // Another program takes the focus for a while, then gives it back.
            win_.PostMessage(g_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
            for (int i = 0; i < 400; ++i) {
                win_.PostMessage(g_hWnd, WM_PAINT, 0, 0);
            }
            win_.PostMessage(g_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
            ++step_;
            return true;
        }
        if (step_ == 4 && playMs > 25000 && g_gameState == STATE_RUNNING) {
            keyHeld_ = KEY_F3;  // the high-score list during play
            ++step_;
            return true;
        }
        // The sound keys, which change the player's settings: the volume a
        // step down, the music on.
        if ((step_ == 5 && playMs > 30000) || (step_ == 6 && playMs > 31000)) {
            keyHeld_ = step_ == 5 ? KEY_MINUS : KEY_M;
            ++step_;
            return true;
        }
        (void)m;
        return false;
    }

    void MenuToNewGame(MouseState* m) {
        const double tx = 90.0, ty = -146.0;  // the NEW GAME item
        const double dx = tx - g_handCursor.x, dy = ty - g_handCursor.y;
        if (std::fabs(dx) < 4.0 && std::fabs(dy) < 4.0) {
            if (Press(true, m)) {
                ++gamesStarted_;
                gameStart_ = g_frameTime;
            }
            return;
        }
        m->lX = static_cast<int32_t>(std::clamp(dx, -12.0, 12.0));
        m->lY = static_cast<int32_t>(-std::clamp(dy, -12.0, 12.0));
        Press(false, m);
    }

    // A click: pressed in one frame, let go in the next. True when pressed now.
    bool Press(bool want, MouseState* m) {
        const bool press = want && !buttonDown_;
        m->rgbButtons[0] = press ? 0x80 : 0;
        buttonDown_ = press;
        if (press) {
            flipPending_ = false;
        }
        return press;
    }

    // The seesaw's raised end under the falling clown, with the landing
    // offset of the wanted launch; a flip when only the other end reaches.
    void Steer(Aim aim, MouseState* m) {
        if (g_gameState != STATE_RUNNING && g_gameState != STATE_BEGIN) {
            return;
        }
        if (ClownObj* f = FlyingClown()) {
            const double target = SteerTarget(*f, aim, &flipPending_);
            m->lX = static_cast<int32_t>(std::lround(target - g_seesawX));
        }
    }

    Plan plan_;
    WindowDouble& win_;
    uint8_t keyHeld_ = 0;
    bool buttonDown_ = false;
    bool flipPending_ = false;
    int gamesStarted_ = 0;
    uint32_t gameStart_ = 0;
    uint32_t frames_ = 0;
    int step_ = 0;
};

Player* g_player = nullptr;

class PlayerDevice final : public InputDevice {
public:
    explicit PlayerDevice(InputDeviceKind kind) : kind_(kind) {}
    Status SetDataFormat(const InputDataFormat*) override { return 0; }
    Status SetCooperativeLevel(WindowHandle, uint32_t) override { return 0; }
    Status Acquire() override { return 0; }
    Status Unacquire() override { return 0; }
    Status GetDeviceState(uint32_t size, void* data) override {
        if (kind_ == INPUTDEV_SYSKEYBOARD && size == 256) {
            g_player->OnKeyboard(static_cast<uint8_t*>(data));
        } else if (kind_ == INPUTDEV_SYSMOUSE && size == sizeof(MouseState)) {
            g_player->OnMouse(static_cast<MouseState*>(data));
        }
        return 0;
    }

private:
    InputDeviceKind kind_;
};

class PlayerSystem final : public InputSystem {
public:
    Status CreateDevice(InputDeviceKind kind, InputDevice** device) override {
        *device = new PlayerDevice(kind);
        return 0;
    }
};

class PlayerBackend final : public InputBackend {
public:
    Status CreateInputSystem(ModuleHandle, uint32_t, InputSystem** system) override {
        *system = new PlayerSystem;
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "max") == 0)) {
        std::fprintf(stderr, "usage: %s short|long|breaks FILE [max]\n", argv[0]);
        return 2;
    }
    TheSettings().current.frameRate = argc == 4 ? FrameRate::Max : FrameRate::Display;
    const std::string which = argv[1];
    const Plan plan = which == "short" ? Plan::Short : which == "long" ? Plan::Long : Plan::Breaks;
    WindowDouble& win = InstallWindowDouble();
    win.SetRegistryValue("SOFTWARE\\Microsoft\\DirectX", "Version", "4.09.00.0904");
    win.SetTime(100000);
    DialogScript name;
    name.typed = "Robot";
    win.ScriptDialog(name);  // the name of a score that makes the table
    InstallSdlOffscreenGraphics();
    InstallSoundDouble();
    PlayerBackend backend;
    InstallInputBackend(&backend);
    Player player(plan, win);
    g_player = &player;

    // The recorded game starts from the default table, kept apart.
    char tableDir[] = "/tmp/tumbaroo-maker-XXXXXX";
    if (mkdtemp(tableDir) == nullptr) {
        return 1;
    }
    SetUserDataDir(tableDir);

    std::string error;
    const std::string dataDir = std::filesystem::current_path().string();
    if (!StartRecording(argv[2], dataDir, UserDataFile("hiscores.txt"), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const int code = TumbarooMain();
    FinishRecording();
    std::printf("recorded %s: exit %d, last frame time %u, %u medals, %u extra lives\n", argv[2],
                code, g_frameTime, player.medals, player.extraLives);
    std::error_code ec;
    std::filesystem::remove_all(tableDir, ec);
    return code;
}
