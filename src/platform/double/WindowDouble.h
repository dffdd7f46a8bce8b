#pragma once
// The test double of the window system: records every call, answers message
// boxes and dialogs from a script, keeps a message queue that tests fill, and
// runs a test clock.
//
//   WindowDouble& win = InstallWindowDouble();   // a fresh double, installed as Win()
//   win.ScriptMessageBox(IDCANCEL);              // the next box is answered Cancel
//   win.ScriptDialog({.typed = "Alice"});        // the next dialog: type, then press OK
//   win.Fail("RegOpenKey", SYSERR_FILE_NOT_FOUND);  // every later RegOpenKey fails
//   win.PostMessage(g_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
//   win.SetTime(1000); ... win.Sleep(100) advances the clock by 100 ms
//   win.eventAtMicros = 1'004'000;   // input arrives then: a WaitUntil waking on events ends there
//   ... run the code under test ...
//   win.messageBoxes[0].title, win.dialogs[0].finalTexts[1000], win.traces, win.showCommands
//
// Each call of InstallWindowDouble() replaces the previous double (references to
// it become invalid) and installs the new one.
//
// Message boxes: the scripted answers are used in order; without a script a box
// is answered IDOK. A box without a Cancel button (MB_OK) answers IDOK even if
// Cancel was scripted, as Esc does on a real one.
//
// Dialogs: DialogBoxParam records the template, calls the procedure with
// WM_INITDIALOG, dispatches the script's window messages (focus changes while
// the dialog is open), types the script's text into the edit control (the
// script's editId, else the template's first edit), character by character up
// to the edit's limit (EM_LIMITTEXT, default EDIT_DEFAULT_LIMIT), then sends
// WM_COMMAND with the script's button (unscripted: the default button); the
// script's presses on tick boxes and choices come before it. The
// result is what the procedure passed to EndDialog. A procedure that does not
// end the dialog on that command leaves it stuck: the double records
// endedByProc = false and returns -1.
//
// Activation: as on the desktop, a box or dialog owned by a window of the double
// takes the activation from it while open: the owner's window procedure gets
// WM_ACTIVATE(WA_INACTIVE) when it opens and WM_ACTIVATE(WA_ACTIVE) when it
// closes. Set emulateActivation = false to leave it out.
//
// Failures (Failures.h): Fail(op, code, times, skip) makes the named operation
// fail; the names are those of the WindowSystem calls (a misspelt one throws).
// A failing call returns its failure value (false, null, 0, -1, or the code
// itself for the registry and CoInitialize) and sets GetLastError() to the code.
//
// Window rectangles: a window is created with the given outer rectangle; its
// client area is that minus a frame of kFrameLeft/Top/Right/Bottom pixels
// (WS_OVERLAPPEDWINDOW; popups have none).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Failures.h"
#include "platform/Window.h"

struct MessageBoxRecord {
    WindowHandle owner = nullptr;
    std::string text;
    std::string title;
    uint32_t style = 0;
    int result = 0;
};

struct DialogItemText {
    int id = 0;
    std::string text;
};

// A choice control's texts and the index it shows (-1: none).
struct DialogChoiceState {
    std::vector<std::string> items;
    int selected = -1;
    bool operator==(const DialogChoiceState&) const = default;
};

struct DialogRecord {
    int templateId = 0;
    std::string title;
    WindowHandle owner = nullptr;
    ModuleHandle instance = nullptr;
    LParam initParam = 0;
    WindowHandle handle = nullptr;                  // valid only while it was open
    std::vector<DialogItemText> setTexts;           // every SetDlgItemText, in order
    std::vector<WParam> commands;                   // every WM_COMMAND the double sent
    std::map<int, std::string> finalTexts;          // each control's text when it closed
    std::string typedIntoEdit;                      // what actually went into the edit
    std::map<int, bool> finalChecks;                // each tick box when it closed
    std::map<int, DialogChoiceState> finalChoices;  // each choice when it closed
    int defaultId = 0;                              // the default button when it closed
    bool endedByProc = false;
    intptr_t result = 0;
};

struct TraceRecord {
    std::string file;
    int line = 0;
    Status code = 0;
    std::string text;
};

struct MessageBoxScript {
    int answer = IDOK;
    std::vector<Msg> whileOpen = {};  // dispatched to their windows while the box is open
};

// A press on a tick box or choice while a dialog is open, as the player makes
// it: a tick box is ticked or cleared; a choice moves by `step` (0: the next,
// round to the first; the ends hold otherwise), and the procedure gets the
// control's WM_COMMAND with the new state in lParam, as on the real dialogs.
// The id kFullscreenKey is the window's own switch key (F11) pressed while the
// dialog is open: the window switches between window and fullscreen and keeps
// that in the settings, and every open dialog gets WM_OWNERSHAPECHANGED, as
// on the real window.
struct DialogPress {
    static constexpr int kFullscreenKey = -1;
    int id = 0;
    int step = 0;
};

struct DialogScript {
    std::string typed = {};           // typed into the edit after WM_INITDIALOG
    int editId = 0;                   // 0 = the template's first edit control
    bool replaceText = false;         // select the edit's text first, so typing replaces it
    int button = 0;                   // the command sent; 0 = the default button
    std::vector<Msg> whileOpen = {};  // dispatched to their windows after WM_INITDIALOG
    std::function<void(WindowHandle dialog)> whileOpenHook = {};  // runs before the typing
    std::vector<DialogPress> presses = {};  // after the typing, before the button
    std::function<void(WindowHandle dialog)> afterPresses = {};  // then this, before the button
    bool failCreate = false;  // DialogBoxParam returns 0 (not created)
    uint32_t createError = SYSERR_RESOURCE_NAME_NOT_FOUND;  // GetLastError when failCreate
};

class WindowDouble : public WindowSystem {
public:
    static constexpr int kFrameLeft = 8;
    static constexpr int kFrameTop = 31;
    static constexpr int kFrameRight = 8;
    static constexpr int kFrameBottom = 8;

    WindowDouble();
    ~WindowDouble() override;

    // ---- Scripts and settings ----
    void ScriptMessageBox(int answer);
    void ScriptMessageBox(MessageBoxScript script);
    void ScriptDialog(DialogScript script);
    void Fail(const std::string& op, uint32_t code, int times = kFailAlways, int skip = 0);
    void ClearFailures();
    void SetTime(uint32_t ms) {
        now = ms;
        subMicros = 0;
    }
    void Advance(uint32_t ms) { now += ms; }
    // Registry contents under HKEY_LOCAL_MACHINE (sub-keys compare without case).
    void SetRegistryValue(const std::string& subKey, const std::string& name,
                          const std::string& text);
    void RemoveRegistryValue(const std::string& subKey, const std::string& name);
    void RemoveRegistryKey(const std::string& subKey);
    // The queue: posted messages come out in order, the quit message after them.
    void PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    // Sends a message straight to a window's procedure (as the system would).
    LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    bool DestroyWindow(WindowHandle window);

    // ---- What the double saw ----
    int Count(const std::string& op) const;  // calls of that operation so far
    WindowProc ProcOf(WindowHandle window) const;
    bool IsWindow(WindowHandle window) const;
    bool IsVisible(WindowHandle window) const;
    bool IsMinimised(WindowHandle window) const;

    std::vector<std::string> calls;  // every operation, by name, in order
    std::vector<MessageBoxRecord> messageBoxes;
    std::vector<DialogRecord> dialogs;
    std::vector<TraceRecord> traces;
    std::vector<int> showCommands;  // ShowWindow's commands, in order
    std::vector<Rect> moves;        // MoveWindow's outer rectangles
    std::vector<uint32_t> sleeps;
    std::vector<uint32_t> timePeriods;  // timeBeginPeriod's arguments
    std::vector<CursorHandle> cursorsSet;
    std::vector<int> iconsLoaded;
    std::vector<std::string> registryQueries;  // "subKey\\value"
    std::vector<Msg> dispatched;  // every message DispatchMessage handed to a procedure
    std::vector<std::string> registeredClasses;
    int validates = 0;
    int comDepth = 0;  // CoInitialize minus CoUninitialize
    // The player's window (GetWindowShape's answer; SetWindowShape changes it
    // and is recorded in shapesSet).
    WindowShape shape{false, 640, 480, 2};
    std::vector<WindowShape> shapesSet;

    // Settings the calls answer with.
    uint32_t now = 0;              // the clock
    uint32_t timeStepPerRead = 0;  // TimeGetTime advances the clock by this after each read
    // The microsecond clock is now * 1000 + subMicros; Sleep and WaitUntil move both.
    uint32_t subMicros = 0;
    uint32_t refreshRate = 60;  // GetRefreshRate's answer
    // An event arrives when the microsecond clock reaches this (none: UINT64_MAX);
    // a WaitUntil that may wake on events ends there and clears it.
    uint64_t eventAtMicros = UINT64_MAX;
    struct Wait {
        uint64_t from = 0, deadline = 0;
        bool wakeOnEvent = false;
        bool woken = false;
    };
    std::vector<Wait> waits;                  // every WaitUntil
    std::function<void(const Wait&)> onWait;  // called after each WaitUntil
    std::string currentDirectory;             // GetCurrentDirectory (default: the real one)
    uint32_t lastError = 0;                   // GetLastError
    bool emulateActivation = true;
    bool echoTraces = false;  // also write traces to standard error
    std::deque<Msg> queue;
    bool quitPosted = false;
    int quitCode = 0;

    // Well-known handles.
    ModuleHandle module() const { return module_; }
    CursorHandle arrowCursor() const { return arrow_; }

    // ---- WindowSystem ----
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
    bool CloseRequested() override;  // a WM_CLOSE waits in the queue (not logged)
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

private:
    struct WindowRecord;
    struct DialogState;
    struct RegKey;

    bool Failing(const char* op);
    WindowRecord* FindWindow(WindowHandle window) const;
    DialogState* FindDialog(WindowHandle dialog) const;
    void DeliverWhileOpen(const std::vector<Msg>& messages, WindowHandle owner);
    void Activate(WindowHandle owner, WParam state);
    void Press(WindowHandle dialog, const DialogPress& press);

    FailureRules<std::string, std::string, uint32_t> failures_;
    std::deque<MessageBoxScript> boxScripts_;
    std::deque<DialogScript> dialogScripts_;
    std::map<std::string, WindowProc> classes_;  // class name -> procedure
    std::vector<std::unique_ptr<WindowRecord>> windows_;
    std::vector<std::unique_ptr<DialogState>> openDialogs_;
    std::map<std::string, std::map<std::string, std::string>> registry_;
    std::vector<std::unique_ptr<RegKey>> openKeys_;
    CursorHandle currentCursor_ = nullptr;
    ModuleHandle module_;
    CursorHandle arrow_;
};

// A fresh double, installed as the window system (see the top of this file).
WindowDouble& InstallWindowDouble();
