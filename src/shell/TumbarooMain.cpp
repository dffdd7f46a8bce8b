// The program's shell: start-up in its fixed order, the main loop, the window
// procedure and the ordered shutdown.
#include "shell/TumbarooMain.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Recording.h"
#include "app/Settings.h"
#include "audio/SoundControls.h"
#include "audio/SoundEffects.h"
#include "frontend/Menu.h"
#include "game/BalloonRows.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Medals.h"
#include "game/Seesaw.h"
#include "highscores/HighScores.h"
#include "input/Input.h"
#include "platform/Graphics.h"
#include "platform/InputDevices.h"
#include "platform/Sound.h"
#include "render/Scene.h"
#include "report/ErrorReport.h"
#include "resources/Resources.h"
#include "shell/FramePacing.h"
#include "shell/GameRecord.h"

namespace {
constexpr const char* kSourceName = kMainModule;

constexpr const char* kClassName = "Tumbaroo";
constexpr const char* kWindowTitle = "Tumbaroo v1.0";
constexpr int kWindowX = 50;
constexpr int kWindowY = 50;
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

constexpr uint32_t kLogoMs = 1200;    // the logo shows at least this long after the stamp
constexpr uint32_t kSplashMs = 3000;  // the menu comes no earlier than this after the stamp
constexpr uint32_t kStartupSleepMs = 100;

constexpr const char* kDirectXKey = "SOFTWARE\\Microsoft\\DirectX";
constexpr const char* kDirectXValue = "Version";
constexpr const char* kMinimumVersionPiece = "08";

// Exit code when start-up gives up (no DirectX 8, no graphics device).
constexpr int kStartupFailedExitCode = 1;

// COM was initialised by the resource loading, so shutdown ends it; a start-up
// that gave up before the loading (or a failed CoInitialize) ends nothing.
bool s_comInitialised = false;

// Set by WM_DESTROY: the window is gone, so no frame is drawn into it any more;
// the quit message ends the loop at the next iteration.
bool s_windowDestroyed = false;

void ShowDirectXMessage(const char* title, uint32_t style) {
    std::string text;
    text += "Tumbaroo requires DirectX 8.0 (or higher) in order\n";
    text += "to run.  Please visit ";
    text += "https://www.microsoft.com/en-us/download/details.aspx?id=35";
    text += "\n";
    text += "and download and install the latest version.\n\n";
    text += "Tumbaroo will now exit.";
    Win().MessageBox(g_hWnd, text.c_str(), title, style);
}

// The text between the first and the second full stop of the version value
// (from the start when there is no full stop, to the end when there is no
// second one).
std::string VersionPiece(const char* version) {
    const char* start = std::strchr(version, '.');
    start = start != nullptr ? start + 1 : version;
    const char* end = std::strchr(start, '.');
    return end != nullptr ? std::string(start, end) : std::string(start);
}

// Sleeps in steps until the clock is at least `duration` past `stamp`
// (unsigned, so a wrap of the clock is harmless). No messages are handled,
// but a close request (the close box, SIGTERM, SIGINT) ends the wait at
// once: true then, and the player is not kept waiting for the logo to end.
bool WaitUntil(uint32_t stamp, uint32_t duration) {
    while (Win().TimeGetTime() - stamp < duration) {
        if (Win().CloseRequested()) {
            return true;
        }
        Win().Sleep(kStartupSleepMs);
    }
    return false;
}

// The main loop: the wait for the shown frame, then its steps.
int RunMainLoop() {
    FrameRate rate = FrameRate::Display;
    bool presentWaits = false;
    FramePacer pacer;
    // Paces the loop at the frame rate setting; Present waits for the
    // display's refresh where the renderer can.
    auto begin = [&] {
        rate = TheSettings().current.frameRate;
        if (presentWaits) {
            g_pd3dDevice->SetPresentInterval(0);
        }
        presentWaits = rate == FrameRate::Display && g_pd3dDevice != nullptr &&
                       Succeeded(g_pd3dDevice->SetPresentInterval(1));
        // A Present that waits for the display paces the loop: every frame is
        // given to it.
        AllowUnchangedFrameSkip(!presentWaits);
        pacer.Begin(rate, presentWaits);
    };
    begin();
    int exitCode = 0;
    while (RunLoopPass(pacer, &exitCode)) {
        // The options box may have changed the frame rate.
        if (TheSettings().current.frameRate != rate) {
            begin();
        }
    }
    AllowUnchangedFrameSkip(false);
    return exitCode;
}

void Shutdown() {
    Cleanup();
    Win().UnregisterClass(kClassName, g_hInstance);
}

}  // namespace

ModuleHandle g_hInstance = nullptr;
CursorHandle g_hCursor = nullptr;

namespace {

// The steps of a frame the pacer has started, until it has no more.
bool RunStartedFrame(FramePacer& pacer, int* exitCode) {
    for (;;) {
        // The message comes before the step's clock is read, as before a frame.
        Msg msg;
        if (Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            const int got = Win().GetMessage(&msg, nullptr, 0, 0);
            if (got == 0) {
                *exitCode = static_cast<int>(msg.wParam);
                return false;
            }
            if (got > 0) {
                Win().TranslateMessage(&msg);
                Win().DispatchMessage(&msg);
            }
        }
        if (s_windowDestroyed) {
            continue;  // the quit message is already waiting
        }
        LoopStep step;
        if (!pacer.NextStep(&step)) {
            return true;
        }
        SetFrameShown(step.shown);
        const uint32_t lastFrame = g_frameTime;
        StepFrame(step.now);
        SetFrameShown(true);
        if (g_frameTime != lastFrame) {
            AfterFrame();
        }
        ApplySoundControls(CurrentSoundMoment());
        if (g_quit) {
            *exitCode = 0;
            return false;
        }
    }
}

}  // namespace

bool RunLoopPass(FramePacer& pacer, int* exitCode) {
    pacer.WaitForFrame();  // starts the frame
    return RunStartedFrame(pacer, exitCode);
}

bool RunDueSteps(FramePacer& pacer, int* exitCode) {
    pacer.StartFrame();
    return RunStartedFrame(pacer, exitCode);
}

int WinMain(ModuleHandle hInstance, ModuleHandle /*hPrevInstance*/, const char* /*cmdLine*/,
            int /*showCmd*/) {
    WindowSystem& win = Win();
    s_windowDestroyed = false;

    // 1-2. The arrow cursor and the window class.
    g_hCursor = win.LoadCursor(nullptr, IDC_ARROW);
    WindowClassDesc wc;
    wc.size = 48;
    wc.style = CS_CLASSDC;
    wc.proc = WndProc;
    wc.classExtra = 0;
    wc.windowExtra = 0;
    wc.instance = win.GetModuleHandle(nullptr);
    wc.icon = win.LoadIcon(wc.instance, IDI_TUMBAROO);
    // The passed module has no cursor resource, so the class gets none; every
    // WM_SETCURSOR sets the arrow instead.
    wc.cursor = win.LoadCursor(hInstance, IDC_ARROW);
    wc.menuName = nullptr;
    wc.className = kClassName;
    wc.smallIcon = nullptr;
    win.RegisterClassEx(wc);
    g_hInstance = wc.instance;

    // 3-4. The window, with a 640 x 480 client area.
    g_hWnd =
        win.CreateWindowEx(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, kWindowX, kWindowY,
                           kClientWidth, kClientHeight, win.GetDesktopWindow(), g_hInstance);
    SetClientSize(kClientWidth, kClientHeight);

    // 5. DirectX.
    CheckDirectXVersion();
    if (g_quit) {
        Shutdown();
        return kStartupFailedExitCode;
    }

    // 6-9. Timer, device, render states, random seed.
    win.TimeBeginPeriod(1);
    if (Failed(InitD3D(g_hWnd))) {
        Shutdown();
        return kStartupFailedExitCode;
    }
    SetupRenderStates(640.0f, 480.0f);
    std::srand(RandomSeed());

    // 10-14. The start stamp; the logo while the input devices are created.
    g_frameTime = win.TimeGetTime();
    const uint32_t stamp = g_frameTime;
    win.ShowWindow(g_hWnd, SW_SHOWDEFAULT);
    win.UpdateWindow(g_hWnd);
    SetStartupState(STATE_SPLASHLOGO);
    DrawMenuFrame();
    InitInput(g_hWnd);
    if (WaitUntil(stamp, kLogoMs)) {
        // Closed during the logo: nothing is loaded, the program ends.
        Shutdown();
        return 0;
    }

    // 15-17. The splash while everything loads, until 3 s after the stamp.
    SetStartupState(STATE_SPLASH);
    TRACE("Now displaying TB Splash Screen");
    DrawMenuFrame();
    LoadGameResources(640.0f, 480.0f, g_hWnd);
    UseSoundSettings(TheSettings().current);
    StartMusic();
    // Closed during the splash: the loop takes the WM_CLOSE at once.
    WaitUntil(stamp, kSplashMs);

    // 18-19. The main menu, then the loop.
    SetStartupState(STATE_MENU);
    g_menu.PushScreen(MENU_SCREEN_MAIN);
    g_ignoreNextClick = false;
    int exitCode = 0;
    if (!g_quit) {
        exitCode = RunMainLoop();
    }
    Shutdown();
    return exitCode;
}

int TumbarooMain() {
    return WinMain(Win().GetModuleHandle(nullptr), nullptr, "", SW_SHOWDEFAULT);
}

LResult WndProc(WindowHandle hWnd, uint32_t message, WParam wParam, LParam lParam) {
    // Whatever the message (a paint, an activation, a click), the next frame
    // is drawn: the window may show something else now.
    ForgetShownFrame();
    switch (message) {
        case WM_DESTROY:
            TRACE("Received WM_DESTROY msg");
            s_windowDestroyed = true;
            Win().PostQuitMessage(0);
            return 0;
        case WM_ACTIVATE:
            TRACE("Received WM_ACTIVATE msg");
            if (wParam == WA_INACTIVE) {
                TRACE(" Window is losing Focus");
                OnFocusLost();
            } else if (wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE) {
                TRACE(" Window is regaining focus");
                // Only focus that was lost can come back. The activation of
                // the window as it first appears reaches us when the main loop
                // starts, and must not pause a menu that never lost focus.
                if (g_gameState == STATE_INACTIVE) {
                    OnFocusRegained();
                }
            }
            return 0;
        case WM_PAINT:
            TRACE("Received WM_PAINT msg");
            Win().ValidateRect(hWnd, nullptr);
            return 0;
        case WM_SETCURSOR:
            Win().SetCursor(g_hCursor);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            TRACE("Received WM_BUTTONDOWN msg");
            ReinitMouse(false);
            g_ignoreNextClick = true;
            return 0;
        default:
            return Win().DefWindowProc(hWnd, message, wParam, lParam);
    }
}

Rect ClientToWindowRect(int width, int height) {
    Rect window;
    Rect client;
    Win().GetWindowRect(g_hWnd, &window);
    Win().GetClientRect(g_hWnd, &client);
    Rect outer;
    outer.left = window.left;
    outer.top = window.top;
    outer.right = window.right - client.right + width;
    outer.bottom = window.bottom - client.bottom + height;
    return outer;
}

void SetClientSize(int width, int height) {
    Win().ShowWindow(g_hWnd, SW_HIDE);
    const Rect outer = ClientToWindowRect(width, height);
    Win().MoveWindow(g_hWnd, outer.left, outer.top, outer.right - outer.left,
                     outer.bottom - outer.top, true);
    Win().ShowWindow(g_hWnd, SW_SHOW);
}

void CheckDirectXVersion() {
    WindowSystem& win = Win();
    RegKeyHandle key = nullptr;
    if (win.RegOpenKey(HKEY_LOCAL_MACHINE, kDirectXKey, &key) != 0) {
        ShowDirectXMessage("Cannot find DirectX!", MB_OK);
        g_quit = true;
        return;
    }
    uint8_t buffer[256] = {};
    uint32_t size = 255;
    const int32_t result = win.RegQueryValueEx(key, kDirectXValue, buffer, &size);
    win.RegCloseKey(key);  // only the one value is needed; the key is not kept open
    if (result != 0) {
        REPORT_ERROR(result, "RegQueryValueEx() for DirectX version");
        return;
    }
    buffer[255] = 0;  // the value read is always a terminated text
    const std::string piece = VersionPiece(reinterpret_cast<const char*>(buffer));
    if (piece.compare(kMinimumVersionPiece) < 0) {
        ShowDirectXMessage("Cannot find DirectX 8!", MB_ICONHAND);
        g_quit = true;
    }
}

void LoadGameResources(float /*width*/, float /*height*/, WindowHandle hWnd) {
    g_gameState = STATE_BEGIN;
    g_clickBlockUntil = 0;
    LoadHighScores();
    s_comInitialised = Succeeded(Win().CoInitialize());
    SetupSound(hWnd);
    CreateScoreFont();
    LoadBackground();
    LoadRedRow();
    LoadBlueRow();
    LoadYellowRow();
    LoadSeesaw();
    LoadClowns();
    LoadTrampolines();
    LoadMedals();
    LoadMenus();
}

void Cleanup() {
    if (g_pd3dDevice != nullptr) {
        g_pd3dDevice->Release();
        g_pd3dDevice = nullptr;
    }
    if (g_pD3D != nullptr) {
        g_pD3D->Release();
        g_pD3D = nullptr;
    }
    StopMusic();
    if (g_pPrimaryBuffer != nullptr) {
        g_pPrimaryBuffer->Stop();
    }
    if (s_comInitialised) {
        Win().CoUninitialize();
        s_comInitialised = false;
    }
    if (g_pFont != nullptr) {
        g_pFont->Release();
        g_pFont = nullptr;
    }
    ReleaseInput();
}
