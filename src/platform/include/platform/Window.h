#pragma once
// The window system: window class and window, the message queue, message
// boxes and modal dialogs, registry, clock, working directory, and the trace
// channel. One implementation runs on SDL2, another is the test double.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Status.h"
#include "platform/WindowTypes.h"

// Messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t DM_SETDEFID = 0x0401;
constexpr uint32_t DM_GETDEFID = 0x0400;
// To an open dialog's procedure: the window the dialog belongs to was switched
// between window and fullscreen by its own keys (F11, Alt+Enter) while the
// dialog was open; GetWindowShape says how it is now.
constexpr uint32_t WM_OWNERSHAPECHANGED = 0x8001;
constexpr uint32_t EM_LIMITTEXT = 0x00C5;  // to an edit control: wParam = most characters typed
// What an edit control takes before EM_LIMITTEXT (and after EM_LIMITTEXT 0).
constexpr uint32_t EDIT_DEFAULT_LIMIT = 32767;
constexpr WParam DC_HASDEFID = 0x534B;  // DM_GETDEFID's high word
// Tick boxes and choices (DLGCTL_CHECKBOX, DLGCTL_CHOICE).
constexpr uint32_t BM_GETCHECK = 0x00F0;
constexpr uint32_t BM_SETCHECK = 0x00F1;  // wParam: BST_CHECKED or BST_UNCHECKED
constexpr WParam BST_UNCHECKED = 0;
constexpr WParam BST_CHECKED = 1;
constexpr uint32_t CB_ADDSTRING = 0x0143;  // returns the new item's index
constexpr uint32_t CB_GETCURSEL = 0x0147;  // the index shown, -1 for none
constexpr uint32_t CB_RESETCONTENT = 0x014B;
constexpr uint32_t CB_SETCURSEL = 0x014E;  // wParam: the index; -1 if out of range
constexpr uint32_t CBN_SELCHANGE = 1;

// WM_COMMAND's wParam: the control identifier in the low word, the
// notification in the high word (BN_CLICKED = 0 for a button press).
constexpr uint32_t BN_CLICKED = 0;
constexpr int LoWord(WParam w) {
    return static_cast<int>(w & 0xFFFF);
}
constexpr int HiWord(WParam w) {
    return static_cast<int>((w >> 16) & 0xFFFF);
}
constexpr WParam MakeWParam(int low, int high) {
    return static_cast<WParam>((static_cast<uint32_t>(high) & 0xFFFF) << 16 |
                               (static_cast<uint32_t>(low) & 0xFFFF));
}
// Mouse messages carry the client position in lParam: x low word, y high word.
constexpr LParam MakeLParam(int low, int high) {
    return static_cast<LParam>(static_cast<int32_t>((static_cast<uint32_t>(high) & 0xFFFF) << 16 |
                                                    (static_cast<uint32_t>(low) & 0xFFFF)));
}

// System error codes (GetLastError, the registry calls).
constexpr uint32_t SYSERR_SUCCESS = 0;
constexpr uint32_t SYSERR_FILE_NOT_FOUND = 2;
constexpr uint32_t SYSERR_ACCESS_DENIED = 5;
constexpr uint32_t SYSERR_INVALID_HANDLE = 6;
constexpr uint32_t SYSERR_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t SYSERR_INVALID_PARAMETER = 87;
constexpr uint32_t SYSERR_MOD_NOT_FOUND = 126;
constexpr uint32_t SYSERR_INSUFFICIENT_BUFFER = 122;
constexpr uint32_t SYSERR_MORE_DATA = 234;
constexpr uint32_t SYSERR_INVALID_WINDOW_HANDLE = 1400;
constexpr uint32_t SYSERR_CANNOT_FIND_WND_CLASS = 1407;
constexpr uint32_t SYSERR_CLASS_ALREADY_EXISTS = 1410;
constexpr uint32_t SYSERR_CONTROL_ID_NOT_FOUND = 1421;
constexpr uint32_t SYSERR_RESOURCE_NAME_NOT_FOUND = 1814;
// File errors of the C library and the system calls (errno), by their codes.
constexpr uint32_t SYSERR_PATH_NOT_FOUND = 3;
constexpr uint32_t SYSERR_TOO_MANY_OPEN_FILES = 4;
constexpr uint32_t SYSERR_WRITE_PROTECT = 19;
constexpr uint32_t SYSERR_SHARING_VIOLATION = 32;
constexpr uint32_t SYSERR_FILE_EXISTS = 80;
constexpr uint32_t SYSERR_DISK_FULL = 112;
constexpr uint32_t SYSERR_DIR_NOT_EMPTY = 145;
constexpr uint32_t SYSERR_BUSY = 170;
constexpr uint32_t SYSERR_FILENAME_EXCED_RANGE = 206;
constexpr uint32_t SYSERR_FILE_TOO_LARGE = 223;
constexpr uint32_t SYSERR_CANT_RESOLVE_FILENAME = 1921;
// A system error number with no code of its own above is passed as this base
// plus the number; its name and description are the system's own texts.
constexpr uint32_t SYSERR_ERRNO_BASE = 0x20000000;

// The code of a system error number (errno, 0 for none): its SYSERR_* code
// where one matches, otherwise SYSERR_ERRNO_BASE + the number.
uint32_t SystemErrorFromErrno(int error);

// WM_ACTIVATE's wParam.
constexpr WParam WA_INACTIVE = 0;
constexpr WParam WA_ACTIVE = 1;
constexpr WParam WA_CLICKACTIVE = 2;

// Dialog command identifiers (also MessageBox results).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// MessageBox styles.
constexpr uint32_t MB_OK = 0x00;
constexpr uint32_t MB_OKCANCEL = 0x01;
constexpr uint32_t MB_ICONHAND = 0x10;  // the stop icon
constexpr uint32_t MB_ICONSTOP = MB_ICONHAND;
constexpr uint32_t MB_ICONINFORMATION = 0x40;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Window class and window styles.
constexpr uint32_t CS_CLASSDC = 0x0040;
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t DS_MODALFRAME = 0x80;

// PeekMessage.
constexpr uint32_t PM_NOREMOVE = 0;
constexpr uint32_t PM_REMOVE = 1;

// Standard resources.
constexpr int IDC_ARROW = 32512;

struct Msg {
    WindowHandle window = nullptr;
    uint32_t message = WM_NULL;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;
};

struct WindowClassDesc {
    uint32_t size = 48;
    uint32_t style = 0;
    WindowProc proc = nullptr;
    int32_t classExtra = 0;
    int32_t windowExtra = 0;
    ModuleHandle instance = nullptr;
    IconHandle icon = nullptr;
    CursorHandle cursor = nullptr;
    const char* menuName = nullptr;
    const char* className = nullptr;
    IconHandle smallIcon = nullptr;
};

// Modal dialog templates: positions and sizes in dialog units, converted to
// pixels with the base units of the template's font.
enum DialogControlKind {
    DLGCTL_PUSHBUTTON,
    DLGCTL_DEFPUSHBUTTON,
    DLGCTL_STATIC,
    DLGCTL_EDIT,
    DLGCTL_GROUPBOX,
    // A tick box with its text. A click, Space or Enter ticks or clears it and
    // sends WM_COMMAND(id, BN_CLICKED) with the new state (BST_CHECKED or
    // BST_UNCHECKED) in lParam; BM_SETCHECK / BM_GETCHECK set and read it.
    DLGCTL_CHECKBOX,
    // One of a list of texts, shown between two arrows. A click on an arrow,
    // Left / Right, or Space / Enter (the next, round to the first) changes it
    // and sends WM_COMMAND(id, CBN_SELCHANGE) with the new index in lParam.
    // CB_RESETCONTENT, CB_ADDSTRING (lParam: the text), CB_SETCURSEL and
    // CB_GETCURSEL fill, set and read it.
    DLGCTL_CHOICE
};
constexpr uint32_t SS_LEFT = 0x0;
constexpr uint32_t SS_CENTER = 0x1;
constexpr uint32_t SS_RIGHT = 0x2;
constexpr uint32_t SS_LEFTNOWORDWRAP = 0xC;
constexpr uint32_t ES_AUTOHSCROLL = 0x80;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr int IDC_STATIC = -1;

struct DialogControl {
    DialogControlKind kind = DLGCTL_STATIC;
    int id = IDC_STATIC;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    std::string text;
    uint32_t style = 0;
};

struct DialogTemplate {
    int id = 0;
    std::string title;
    int width = 0, height = 0;  // dialog units
    std::string fontName;
    int fontPoints = 8;
    uint32_t style = 0;
    std::vector<DialogControl> controls;
};

// The player's window on the desktop (the options box shows and changes it).
struct WindowShape {
    bool fullscreen = false;
    int width = 0,
        height = 0;        // the window's client size when it is not fullscreen (desktop units)
    int largestScale = 1;  // the largest whole multiple of the client area that fits the screen
};

inline const RegKeyHandle HKEY_LOCAL_MACHINE =
    reinterpret_cast<RegKeyHandle>(static_cast<uintptr_t>(0x80000002u));

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Window class, window and cursor/icon.
    virtual uint16_t RegisterClassEx(const WindowClassDesc& desc) = 0;  // 0 = failed
    virtual bool UnregisterClass(const char* className, ModuleHandle instance) = 0;
    virtual WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char* title,
                                        uint32_t style, int x, int y, int width, int height,
                                        WindowHandle parent,
                                        ModuleHandle instance) = 0;  // null = failed
    virtual bool ShowWindow(WindowHandle window, int command) = 0;
    virtual bool UpdateWindow(WindowHandle window) = 0;
    virtual bool GetWindowRect(WindowHandle window, Rect* rect) = 0;
    virtual bool GetClientRect(WindowHandle window, Rect* rect) = 0;
    virtual bool MoveWindow(WindowHandle window, int x, int y, int width, int height,
                            bool repaint) = 0;
    virtual WindowHandle GetDesktopWindow() = 0;
    // Icon resources are picture files "icon<id>.bmp" in the working directory.
    virtual IconHandle LoadIcon(ModuleHandle instance, int id) = 0;
    virtual CursorHandle LoadCursor(ModuleHandle instance, int id) = 0;  // null module = system
    virtual CursorHandle SetCursor(CursorHandle cursor) = 0;

    // The message queue.
    virtual bool PeekMessage(Msg* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                             uint32_t removeFlags) = 0;
    virtual int GetMessage(Msg* msg, WindowHandle window, uint32_t filterMin,
                           uint32_t filterMax) = 0;  // 0 for WM_QUIT, -1 on error
    virtual bool TranslateMessage(const Msg* msg) = 0;
    virtual LResult DispatchMessage(const Msg* msg) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;
    virtual LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam,
                                  LParam lParam) = 0;
    virtual bool ValidateRect(WindowHandle window, const Rect* rect) = 0;

    // Modal boxes and dialogs, drawn inside the game window over its last frame.
    virtual int MessageBox(WindowHandle owner, const char* text, const char* title,
                           uint32_t style) = 0;  // the pressed button (IDOK, IDCANCEL)
    virtual intptr_t DialogBoxParam(ModuleHandle instance, const DialogTemplate& dialog,
                                    WindowHandle owner, DialogProc proc,
                                    LParam initParam) = 0;  // 0 = not created
    virtual bool EndDialog(WindowHandle dialog, intptr_t result) = 0;
    virtual bool SetDlgItemText(WindowHandle dialog, int id, const char* text) = 0;
    // Copies at most maxCount - 1 bytes of the control's UTF-8 text and a
    // terminating zero, never splitting a character; returns the bytes copied.
    virtual uint32_t GetDlgItemText(WindowHandle dialog, int id, char* buffer, int maxCount) = 0;
    virtual LResult SendDlgMessage(WindowHandle dialog, uint32_t message, WParam wParam,
                                   LParam lParam) = 0;  // DM_SETDEFID, DM_GETDEFID
    // A message to one control of a dialog: EM_LIMITTEXT to an edit control.
    virtual LResult SendDlgItemMessage(WindowHandle dialog, int id, uint32_t message, WParam wParam,
                                       LParam lParam) = 0;

    // The player's window: how it is shown now, and a change for this run
    // (fullscreen or not; a width and height above 0 give the windowed size).
    // Nothing is saved: the caller keeps what the player chose.
    virtual bool GetWindowShape(WindowHandle window, WindowShape* shape) = 0;
    virtual bool SetWindowShape(WindowHandle window, const WindowShape& shape) = 0;

    // Registry (read only). Results are system error codes: 0 = success.
    virtual int32_t RegOpenKey(RegKeyHandle root, const char* subKey, RegKeyHandle* key) = 0;
    virtual int32_t RegQueryValueEx(RegKeyHandle key, const char* valueName, uint8_t* data,
                                    uint32_t* dataSize) = 0;
    virtual int32_t RegCloseKey(RegKeyHandle key) = 0;

    // System services.
    virtual uint32_t GetCurrentDirectory(uint32_t bufferLength, char* buffer) = 0;  // 0 = failed
    virtual uint32_t TimeBeginPeriod(uint32_t periodMs) = 0;
    virtual uint32_t TimeGetTime() = 0;  // milliseconds, wraps at 2^32
    virtual void Sleep(uint32_t ms) = 0;
    // Whether the window has been asked to close (its close box, SIGTERM,
    // SIGINT) and has not had its WM_CLOSE yet. It looks at what has arrived
    // without handling any message, so that the start-up's waits, which
    // handle none, can end on it.
    virtual bool CloseRequested() = 0;

    // Frame pacing. A monotonic microsecond clock of its own (not aligned with
    // TimeGetTime's count, running at the same rate).
    virtual uint64_t TimeGetMicroseconds() = 0;
    // Sleeps until the microsecond clock reaches `deadline` (at once if it has).
    // With `wakeOnEvent`, an event arriving for the program (a key, the mouse,
    // a window change) ends the wait early; true when one did. Events are left
    // waiting for the next PeekMessage.
    virtual bool WaitUntil(uint64_t deadline, bool wakeOnEvent) = 0;
    // The refresh rate of the display that shows the window, in Hz; 0 when the
    // display does not say.
    virtual uint32_t GetRefreshRate(WindowHandle window) = 0;
    virtual uint32_t GetLastError() = 0;
    virtual ModuleHandle GetModuleHandle(const char* moduleName) = 0;
    virtual Status CoInitialize() = 0;
    virtual void CoUninitialize() = 0;

    // The error texts and the trace channel (standard error, one line each).
    // Both implementations answer the texts from the one table of result-code
    // names (common/StatusText.cpp); they stay calls of the window system
    // because the error reporter takes everything it shows (the box, the
    // texts, the trace) from the window system, so a test sees all of a
    // report in one place.
    virtual const char* ErrorString(Status code) = 0;
    virtual const char* ErrorDescription(Status code) = 0;
    virtual void Trace(const char* file, int line, Status code, const char* text) = 0;
};

// The installed window system. The program's entry point installs the SDL one,
// tests install the double.
WindowSystem& Win();
void InstallWindowSystem(WindowSystem* system);
