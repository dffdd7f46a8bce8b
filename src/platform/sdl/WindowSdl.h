#pragma once
// The SDL2 window system: one game window, the message queue fed by SDL's
// events, message boxes and dialogs drawn inside the game window, and the
// system services. Private to src/platform/sdl (and the platform tests).
#include <SDL.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SdlShared.h"
#include "helpers/WindowPlace.h"
#include "platform/Window.h"

class SdlModalUi;

class SdlWindowSystem : public WindowSystem {
public:
    SdlWindowSystem();
    ~SdlWindowSystem() override;

    uint16_t RegisterClassEx(const WindowClassDesc& desc) override;
    bool UnregisterClass(const char* className, ModuleHandle instance) override;
    WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char* title,
                                uint32_t style, int x, int y, int width, int height,
                                WindowHandle parent, ModuleHandle instance) override;
    bool ShowWindow(WindowHandle window, int command) override;
    bool UpdateWindow(WindowHandle window) override;
    bool GetWindowRect(WindowHandle window, Rect* rect) override;
    bool GetClientRect(WindowHandle window, Rect* rect) override;
    bool MoveWindow(WindowHandle window, int x, int y, int width, int height,
                    bool repaint) override;
    WindowHandle GetDesktopWindow() override;
    IconHandle LoadIcon(ModuleHandle instance, int id) override;
    CursorHandle LoadCursor(ModuleHandle instance, int id) override;
    CursorHandle SetCursor(CursorHandle cursor) override;

    bool PeekMessage(Msg* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                     uint32_t removeFlags) override;
    int GetMessage(Msg* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax) override;
    bool TranslateMessage(const Msg* msg) override;
    LResult DispatchMessage(const Msg* msg) override;
    void PostQuitMessage(int exitCode) override;
    LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam,
                          LParam lParam) override;
    bool ValidateRect(WindowHandle window, const Rect* rect) override;

    int MessageBox(WindowHandle owner, const char* text, const char* title,
                   uint32_t style) override;
    bool GetWindowShape(WindowHandle window, WindowShape* shape) override;
    bool SetWindowShape(WindowHandle window, const WindowShape& shape) override;
    intptr_t DialogBoxParam(ModuleHandle instance, const DialogTemplate& dialog, WindowHandle owner,
                            DialogProc proc, LParam initParam) override;
    bool EndDialog(WindowHandle dialog, intptr_t result) override;
    bool SetDlgItemText(WindowHandle dialog, int id, const char* text) override;
    uint32_t GetDlgItemText(WindowHandle dialog, int id, char* buffer, int maxCount) override;
    LResult SendDlgMessage(WindowHandle dialog, uint32_t message, WParam wParam,
                           LParam lParam) override;
    LResult SendDlgItemMessage(WindowHandle dialog, int id, uint32_t message, WParam wParam,
                               LParam lParam) override;

    int32_t RegOpenKey(RegKeyHandle root, const char* subKey, RegKeyHandle* key) override;
    int32_t RegQueryValueEx(RegKeyHandle key, const char* valueName, uint8_t* data,
                            uint32_t* dataSize) override;
    int32_t RegCloseKey(RegKeyHandle key) override;

    uint32_t GetCurrentDirectory(uint32_t bufferLength, char* buffer) override;
    uint32_t TimeBeginPeriod(uint32_t periodMs) override;
    uint32_t TimeGetTime() override;
    void Sleep(uint32_t ms) override;
    bool CloseRequested() override;
    uint64_t TimeGetMicroseconds() override;
    bool WaitUntil(uint64_t deadline, bool wakeOnEvent) override;
    uint32_t GetRefreshRate(WindowHandle window) override;
    uint32_t GetLastError() override;
    ModuleHandle GetModuleHandle(const char* moduleName) override;
    Status CoInitialize() override;
    void CoUninitialize() override;

    const char* ErrorString(Status code) override;
    const char* ErrorDescription(Status code) override;
    void Trace(const char* file, int line, Status code, const char* text) override;

    // ---- Shared with the modal boxes and dialogs ----
    struct WindowRecord;
    WindowRecord* Find(WindowHandle window) const;
    WindowRecord* Main() const;
    // Turns the SDL events waiting now into window messages. During a modal box
    // or dialog the box takes what is its own (keys, text, clicks) first.
    void PumpEvents();
    // Turns one SDL event into window messages (or drops it).
    void Translate(const SDL_Event& event);
    void TranslateWindowEvent(WindowRecord& record, uint8_t windowEvent, bool exclusive);
    // Sends a message straight to a window's procedure.
    LResult Send(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    // Dispatches every queued message now (the modal loops), leaving WM_QUIT.
    void DispatchQueued();
    bool QuitPending() const { return quitPosted_; }
    // The window was asked to close (its close box, or SIGTERM / SIGINT) and
    // has not had the WM_CLOSE yet: every box opened meanwhile closes at once
    // as with Cancel, so that the program ends without waiting for a click.
    bool ClosePending() const { return closePending_ || quitPosted_; }
    void SetLastError(uint32_t code) { lastError_ = code; }
    SdlModalUi* modal = nullptr;  // the innermost open box or dialog
    // At exit: destroys every window's renderer and SDL window.
    void ReleaseWindows();

    // While a box or dialog is open, the keyboard, text and mouse events are
    // its own: they are taken out of SDL's stream before any watcher sees
    // them, so a key typed or a button clicked in a box never reaches the
    // game's input reading afterwards. Window events pass as usual.
    void BeginModalInput();
    // Installs the filter that takes a box's events (once; see BeginModalInput).
    static void InstallEventFilter();
    void EndModalInput();
    bool TakeModalEvent(SDL_Event* event);
    // The events an outer box has taken and not handled yet (copies).
    std::vector<SDL_Event> PeekModalEvents();

private:
    struct ClassRecord {
        std::string name;
        WindowProc proc = nullptr;
        IconHandle icon = nullptr;
    };
    void Post(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    bool DestroyWindow(WindowHandle window);
    bool MinimiseIgnored(uint32_t windowId, bool click);
    void CheckPlacement(WindowRecord& record);
    bool NextMessage(Msg* msg, bool remove);

    std::vector<ClassRecord> classes_;
    std::vector<std::unique_ptr<WindowRecord>> windows_;
    std::deque<Msg> queue_;
    bool quitPosted_ = false;
    bool closePending_ = false;
    // SW_MINIMIZE was asked for and no focus loss has followed yet.
    bool minimiseAsked_ = false;
    uint32_t minimiseAskedAt_ = 0;
    static constexpr uint32_t kMinimiseGraceMs = 300;
    static constexpr uint32_t kPlaceCheckMs = 3000;
    int quitCode_ = 0;
    bool paintPending_ = false;
    bool cursorPending_ = false;
    uint32_t lastError_ = 0;
    SDL_Cursor* arrow_ = nullptr;
    CursorHandle current_ = nullptr;
    std::vector<SDL_Surface*> icons_;
    std::vector<std::unique_ptr<std::string>> openKeys_;
    static int SDLCALL ModalFilter(void* user, SDL_Event* event);
    std::mutex modalMutex_;
    std::deque<SDL_Event> modalEvents_;
    int modalInputDepth_ = 0;
    int comDepth_ = 0;
};

struct SdlWindowSystem::WindowRecord {
    SdlWindowContext context;
    std::string title;
    uint32_t style = 0;
    WindowProc proc = nullptr;
    Rect rect;  // outer rectangle, desktop coordinates
    bool destroyed = false;
    // The player's window was placed before its frame was known: what it
    // asked for and where it went, looked at again once the window manager
    // tells the frame (for a while after the window is first shown).
    WindowAsk ask;
    WindowPlacement placed;
    bool shown = false;
    bool placeCheck = false;
    uint32_t placeCheckUntil = 0;
};

// The window system installed by InstallSdlWindowSystem(), or null.
SdlWindowSystem* SdlWindows();

// For tests: called each time a modal box or dialog has handled every waiting
// event and is about to wait for more (user data passed through). Null to clear.
using SdlModalIdleHook = void (*)(void* user);
void SdlSetModalIdleHook(SdlModalIdleHook hook, void* user);

// The outer frame that the window rectangles add to the SDL window's client
// area (a captioned window; popups have none).
constexpr int kSdlFrameLeft = 8;
constexpr int kSdlFrameTop = 31;
constexpr int kSdlFrameRight = 8;
constexpr int kSdlFrameBottom = 8;
