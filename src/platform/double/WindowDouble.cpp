// The test double of the window system: the windows, their classes, cursor
// and icon, and the message queue (what WindowSdl.cpp does for the game); the
// shared scripts, failures and records.
#include "WindowDouble.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "WindowDoubleParts.h"

using namespace window_double;

namespace window_double {
// In this file only the addresses of these tags are used, never their contents. Cast to handles
// they give distinct non-null values, and since none is a window record, FindWindow finds nothing
// for them.
char g_desktopTag;
char g_moduleTag;
char g_arrowTag;
char g_iconTag;
}  // namespace window_double

WindowDouble::WindowDouble()
    : module_(reinterpret_cast<ModuleHandle>(&g_moduleTag)),
      arrow_(reinterpret_cast<CursorHandle>(&g_arrowTag)) {
    // If getcwd fails, for instance because the path does not fit the buffer, currentDirectory
    // stays empty.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
        currentDirectory = cwd;
    }
    // A fresh double therefore already holds this key. A test that needs it absent has to call
    // RemoveRegistryValue or RemoveRegistryKey first.
    SetRegistryValue("SOFTWARE\\Microsoft\\DirectX", "Version", "4.08.01.0810");
}

// Defined here and not in the header, because the header only forward-declares the types held by
// the unique_ptr members, and deleting them needs the complete types.
WindowDouble::~WindowDouble() = default;

// ---- Scripts and settings ----

void WindowDouble::ScriptMessageBox(int answer) {
    MessageBoxScript script;
    script.answer = answer;
    boxScripts_.push_back(std::move(script));
}

void WindowDouble::ScriptMessageBox(MessageBoxScript script) {
    boxScripts_.push_back(std::move(script));
}

void WindowDouble::ScriptDialog(DialogScript script) {
    dialogScripts_.push_back(std::move(script));
}

namespace {
// Every operation the double can fail (the names Failing is called with).
constexpr const char* kWindowOps[] = {
    "CoInitialize",    "CreateWindowEx",      "DialogBoxParam",
    "GetClientRect",   "GetCurrentDirectory", "GetDlgItemText",
    "GetMessage",      "GetModuleHandle",     "GetWindowRect",
    "GetWindowShape",  "SetWindowShape",      "LoadCursor",
    "LoadIcon",        "MessageBox",          "MoveWindow",
    "PeekMessage",     "RegCloseKey",         "RegOpenKey",
    "RegQueryValueEx", "RegisterClassEx",     "SetDlgItemText",
    "TimeBeginPeriod", "UnregisterClass",     "UpdateWindow",
};
}  // namespace

void WindowDouble::Fail(const std::string& op, uint32_t code, int times, int skip) {
    // The name is checked before the rule is added. An operation that starts calling Failing needs
    // its name in kWindowOps too, or tests cannot make it fail; those that only append to calls,
    // such as ShowWindow, are left out.
    CheckOperationName(op, kWindowOps, std::size(kWindowOps), "the window double");
    failures_.Add(op, code, times, skip);
}

void WindowDouble::ClearFailures() {
    failures_.Clear();
}

void WindowDouble::SetRegistryValue(const std::string& subKey, const std::string& name,
                                    const std::string& text) {
    // Key and value names are lowered on the way in, so removal has to lower them too. A missing
    // key is created, and an existing value is overwritten.
    registry_[Lower(subKey)][Lower(name)] = text;
}

void WindowDouble::RemoveRegistryValue(const std::string& subKey, const std::string& name) {
    auto key = registry_.find(Lower(subKey));
    if (key != registry_.end()) {
        // Removing the last value leaves the key itself in registry_ with no values;
        // RemoveRegistryKey drops the key as well.
        key->second.erase(Lower(name));
    }
}

void WindowDouble::RemoveRegistryKey(const std::string& subKey) {
    registry_.erase(Lower(subKey));
}

void WindowDouble::PostMessage(WindowHandle window, uint32_t message, WParam wParam,
                               LParam lParam) {
    Msg msg;
    msg.window = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // The time is that of posting, so moving the clock before the message is fetched does not
    // change it. The window is not checked here; DispatchMessage does that later.
    msg.time = now;
    queue.push_back(msg);
}

LResult WindowDouble::SendMessage(WindowHandle window, uint32_t message, WParam wParam,
                                  LParam lParam) {
    WindowRecord* record = FindWindow(window);
    // An unknown or destroyed window gives 0, the same value a procedure may return, so the result
    // alone does not show that the message was delivered.
    if (record == nullptr || record->destroyed || record->proc == nullptr) {
        return 0;
    }
    return record->proc(window, message, wParam, lParam);
}

bool WindowDouble::DestroyWindow(WindowHandle window) {
    calls.push_back("DestroyWindow");
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || record->destroyed) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    record->visible = false;
    if (record->proc != nullptr) {
        // The procedure runs before the record is marked destroyed, so inside WM_DESTROY the
        // handle still passes IsWindow and the calls that need a live window, though it is already
        // hidden.
        record->proc(window, WM_DESTROY, 0, 0);
    }
    // The record stays in windows_, so its address cannot be reused by a later window, and an old
    // handle is recognised as destroyed.
    record->destroyed = true;
    return true;
}

// ---- What the double saw ----

int WindowDouble::Count(const std::string& op) const {
    // Failed calls count too, since Failing logs the name before it looks for a failure rule.
    return static_cast<int>(std::count(calls.begin(), calls.end(), op));
}

WindowProc WindowDouble::ProcOf(WindowHandle window) const {
    // Destroyed windows are not excluded here, so a test can still fetch the procedure after
    // DestroyWindow.
    WindowRecord* record = FindWindow(window);
    return record != nullptr ? record->proc : nullptr;
}

bool WindowDouble::IsWindow(WindowHandle window) const {
    WindowRecord* record = FindWindow(window);
    return record != nullptr && !record->destroyed;
}

bool WindowDouble::IsVisible(WindowHandle window) const {
    WindowRecord* record = FindWindow(window);
    return record != nullptr && !record->destroyed && record->visible;
}

bool WindowDouble::IsMinimised(WindowHandle window) const {
    WindowRecord* record = FindWindow(window);
    return record != nullptr && record->minimised;
}

bool WindowDouble::Failing(const char* op) {
    calls.push_back(op);
    const std::string name = op;
    const std::optional<uint32_t> code = failures_.Take(name, name);
    if (!code) {
        return false;
    }
    // lastError changes only when a failure is taken; a call that goes on to succeed leaves the
    // earlier value in place.
    lastError = *code;
    return true;
}

WindowDouble::WindowRecord* WindowDouble::FindWindow(WindowHandle window) const {
    for (const auto& record : windows_) {
        // A handle is simply the address of its record. It is compared and not dereferenced, so a
        // null, foreign or stale value just yields nullptr.
        if (reinterpret_cast<WindowHandle>(record.get()) == window) {
            return record.get();
        }
    }
    return nullptr;
}

WindowDouble::DialogState* WindowDouble::FindDialog(WindowHandle dialog) const {
    for (const auto& state : openDialogs_) {
        if (reinterpret_cast<WindowHandle>(state.get()) == dialog) {
            return state.get();
        }
    }
    return nullptr;
}

void WindowDouble::DeliverWhileOpen(const std::vector<Msg>& messages, WindowHandle owner) {
    // Each message is copied so that the owner can be filled in without changing the script.
    // Delivery goes straight to the procedure, so these messages appear neither in queue nor in
    // dispatched.
    for (Msg msg : messages) {
        if (msg.window == nullptr) {
            msg.window = owner;
        }
        SendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
    }
}

void WindowDouble::Activate(WindowHandle owner, WParam state) {
    // IsWindow also rejects a null owner, so a box or dialog without one sends no activation
    // messages.
    if (emulateActivation && IsWindow(owner)) {
        SendMessage(owner, WM_ACTIVATE, state, 0);
    }
}

// ---- Window class, window, cursor and icon ----

uint16_t WindowDouble::RegisterClassEx(const WindowClassDesc& desc) {
    if (Failing("RegisterClassEx")) {
        return 0;
    }
    if (desc.className == nullptr || desc.proc == nullptr) {
        lastError = SYSERR_INVALID_PARAMETER;
        return 0;
    }
    if (classes_.count(desc.className) != 0) {
        lastError = SYSERR_CLASS_ALREADY_EXISTS;
        return 0;
    }
    classes_[desc.className] = desc.proc;
    registeredClasses.push_back(desc.className);
    // The new class is already counted, so the first one gets 0xC001. The result is never the 0
    // that means failure.
    return static_cast<uint16_t>(0xC000 + classes_.size());
}

bool WindowDouble::UnregisterClass(const char* className, ModuleHandle /*instance*/) {
    if (Failing("UnregisterClass")) {
        return false;
    }
    // Windows of the class keep working, because CreateWindowEx copied the procedure into their
    // records. registeredClasses keeps the name as a history.
    if (className == nullptr || classes_.erase(className) == 0) {
        lastError = SYSERR_CANNOT_FIND_WND_CLASS;
        return false;
    }
    return true;
}

WindowHandle WindowDouble::CreateWindowEx(uint32_t /*exStyle*/, const char* className,
                                          const char* title, uint32_t style, int x, int y,
                                          int width, int height, WindowHandle /*parent*/,
                                          ModuleHandle /*instance*/) {
    if (Failing("CreateWindowEx")) {
        return nullptr;
    }
    // A null name must not reach find, which would build a std::string from it; it is treated as
    // an unknown class.
    auto cls = className != nullptr ? classes_.find(className) : classes_.end();
    if (cls == classes_.end()) {
        lastError = SYSERR_CANNOT_FIND_WND_CLASS;
        return nullptr;
    }
    auto record = std::make_unique<WindowRecord>();
    record->className = className;
    record->title = Text(title);
    record->style = style;
    record->proc = cls->second;
    // The rectangle holds edges, not sizes: x 100 and width 640 give left 100 and right 740. No
    // message is sent to the procedure during creation.
    record->rect = Rect{x, y, x + width, y + height};
    windows_.push_back(std::move(record));
    return reinterpret_cast<WindowHandle>(windows_.back().get());
}

bool WindowDouble::ShowWindow(WindowHandle window, int command) {
    calls.push_back("ShowWindow");
    // Recorded before the lookup, so commands for unknown or destroyed windows are listed too.
    showCommands.push_back(command);
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || record->destroyed) {
        return false;
    }
    bool wasVisible = record->visible;
    if (command == SW_HIDE) {
        // Hiding leaves the minimised flag alone; a later command other than SW_HIDE or
        // SW_MINIMIZE clears it.
        record->visible = false;
    } else if (command == SW_MINIMIZE) {
        record->visible = true;
        record->minimised = true;
    } else {
        record->visible = true;
        record->minimised = false;
    }
    // The result is the visibility before the call, not success: showing a hidden window returns
    // false.
    return wasVisible;
}

bool WindowDouble::UpdateWindow(WindowHandle window) {
    if (Failing("UpdateWindow")) {
        return false;
    }
    return IsWindow(window);
}

bool WindowDouble::GetWindowRect(WindowHandle window, Rect* rect) {
    if (Failing("GetWindowRect")) {
        return false;
    }
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || record->destroyed || rect == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    *rect = record->rect;
    return true;
}

bool WindowDouble::GetClientRect(WindowHandle window, Rect* rect) {
    if (Failing("GetClientRect")) {
        return false;
    }
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || record->destroyed || rect == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    // Every bit of WS_CAPTION must be set; a style with only some of them counts as frameless.
    bool framed = (record->style & WS_CAPTION) == WS_CAPTION;
    // A framed window loses 8 + 8 pixels in width and 31 + 8 in height, so an outer 656 by 519
    // gives a client area of 640 by 480. Windows smaller than the frame are clamped to 0.
    int w = record->rect.right - record->rect.left - (framed ? kFrameLeft + kFrameRight : 0);
    int h = record->rect.bottom - record->rect.top - (framed ? kFrameTop + kFrameBottom : 0);
    *rect = Rect{0, 0, std::max(w, 0), std::max(h, 0)};
    return true;
}

bool WindowDouble::MoveWindow(WindowHandle window, int x, int y, int width, int height,
                              bool /*repaint*/) {
    if (Failing("MoveWindow")) {
        return false;
    }
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || record->destroyed) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    record->rect = Rect{x, y, x + width, y + height};
    // Only successful moves are recorded, as edges like the window's own rectangle. The procedure
    // gets no size or move message.
    moves.push_back(record->rect);
    return true;
}

WindowHandle WindowDouble::GetDesktopWindow() {
    calls.push_back("GetDesktopWindow");
    return reinterpret_cast<WindowHandle>(&g_desktopTag);
}

IconHandle WindowDouble::LoadIcon(ModuleHandle /*instance*/, int id) {
    // Noted before the failure check, so iconsLoaded also lists the ids of failed loads.
    iconsLoaded.push_back(id);
    if (Failing("LoadIcon")) {
        return nullptr;
    }
    return reinterpret_cast<IconHandle>(&g_iconTag);
}

CursorHandle WindowDouble::LoadCursor(ModuleHandle instance, int id) {
    if (Failing("LoadCursor")) {
        return nullptr;
    }
    // The program has no cursor resources; only the system's arrow exists.
    if (instance != nullptr || id != IDC_ARROW) {
        lastError = SYSERR_RESOURCE_NAME_NOT_FOUND;
        return nullptr;
    }
    return arrow_;
}

CursorHandle WindowDouble::SetCursor(CursorHandle cursor) {
    calls.push_back("SetCursor");
    cursorsSet.push_back(cursor);
    // The first call returns null, as no cursor is set at the start.
    CursorHandle previous = currentCursor_;
    currentCursor_ = cursor;
    return previous;
}

// ---- The message queue ----

bool WindowDouble::PeekMessage(Msg* msg, WindowHandle /*window*/, uint32_t /*filterMin*/,
                               uint32_t /*filterMax*/, uint32_t removeFlags) {
    if (Failing("PeekMessage")) {
        return false;
    }
    Msg next;
    if (!queue.empty()) {
        // The front message is copied; without PM_REMOVE it stays queued and the next peek sees it
        // again. The window and filter arguments play no part.
        next = queue.front();
        if ((removeFlags & PM_REMOVE) != 0) {
            queue.pop_front();
        }
    } else if (quitPosted) {
        // The quit message is not stored in the queue but built here once the queue is empty, so
        // messages posted after PostQuitMessage still come out before it.
        next.message = WM_QUIT;
        next.wParam = static_cast<WParam>(quitCode);
        next.time = now;
        if ((removeFlags & PM_REMOVE) != 0) {
            quitPosted = false;
        }
    } else {
        return false;
    }
    if (msg != nullptr) {
        *msg = next;
    }
    return true;
}

int WindowDouble::GetMessage(Msg* msg, WindowHandle /*window*/, uint32_t /*filterMin*/,
                             uint32_t /*filterMax*/) {
    if (Failing("GetMessage")) {
        if (msg != nullptr) {
            *msg = Msg{};
        }
        return -1;
    }
    Msg next;
    if (!queue.empty()) {
        next = queue.front();
        // Unlike PeekMessage, this always takes the message off the queue, even when msg is null.
        queue.pop_front();
    } else if (quitPosted) {
        quitPosted = false;
        next.message = WM_QUIT;
        next.wParam = static_cast<WParam>(quitCode);
        next.time = now;
    } else {
        // A real GetMessage would wait here forever: the caller should have peeked.
        lastError = SYSERR_INVALID_HANDLE;
        if (msg != nullptr) {
            *msg = Msg{};
        }
        return -1;
    }
    if (msg != nullptr) {
        *msg = next;
    }
    // The message itself decides, so a WM_QUIT that a test put in the queue with PostMessage also
    // returns 0 and ends the loop.
    return next.message == WM_QUIT ? 0 : 1;
}

bool WindowDouble::TranslateMessage(const Msg* /*msg*/) {
    calls.push_back("TranslateMessage");
    // No character message is generated from key messages; a test that needs one must post it.
    return false;
}

LResult WindowDouble::DispatchMessage(const Msg* msg) {
    calls.push_back("DispatchMessage");
    if (msg == nullptr) {
        return 0;
    }
    WindowRecord* record = FindWindow(msg->window);
    if (record == nullptr || record->destroyed || record->proc == nullptr) {
        return 0;
    }
    // Logged before the procedure runs, so messages dispatched from inside it come later in the
    // list. Messages that reach no procedure are not logged.
    dispatched.push_back(*msg);
    return record->proc(msg->window, msg->message, msg->wParam, msg->lParam);
}

void WindowDouble::PostQuitMessage(int exitCode) {
    calls.push_back("PostQuitMessage");
    // Only a flag and a code are kept, so a second call before the quit is fetched replaces the
    // code and still gives a single WM_QUIT.
    quitPosted = true;
    quitCode = exitCode;
}

LResult WindowDouble::DefWindowProc(WindowHandle window, uint32_t message, WParam /*wParam*/,
                                    LParam /*lParam*/) {
    calls.push_back("DefWindowProc");
    if (message == WM_CLOSE) {
        // The procedure is entered again with WM_DESTROY before this returns, so a window that
        // passes WM_CLOSE on here is already destroyed when its own handler resumes.
        DestroyWindow(window);
    }
    return 0;
}

bool WindowDouble::ValidateRect(WindowHandle window, const Rect* /*rect*/) {
    calls.push_back("ValidateRect");
    // Counted even when the window is unknown and the call returns false.
    ++validates;
    return IsWindow(window);
}
