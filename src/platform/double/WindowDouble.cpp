// The test double of the window system.
#include "WindowDouble.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "../common/Utf8.h"

namespace {

char g_desktopTag;
char g_moduleTag;
char g_arrowTag;
char g_iconTag;

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Text(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// The UTF-8 characters of a text, one string each.
std::vector<std::string> Chars(const std::string& text) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size(); i = Utf8NextBoundary(text, i)) {
        chars.push_back(text.substr(i, Utf8NextBoundary(text, i) - i));
    }
    return chars;
}

// Copies at most maxCount - 1 bytes and a zero, cut at a character boundary.
uint32_t CopyText(const std::string& text, char* buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) {
        return 0;
    }
    const size_t n = Utf8CutPoint(text, static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
}

bool IsButton(DialogControlKind kind) {
    return kind == DLGCTL_PUSHBUTTON || kind == DLGCTL_DEFPUSHBUTTON;
}

}  // namespace

struct WindowDouble::WindowRecord {
    std::string className;
    std::string title;
    uint32_t style = 0;
    WindowProc proc = nullptr;
    Rect rect;
    bool visible = false;
    bool minimised = false;
    bool destroyed = false;
};

struct WindowDouble::DialogState {
    DialogTemplate tmpl;
    DialogProc proc = nullptr;
    size_t record = 0;  // index into dialogs
    std::map<int, std::string> texts;
    std::map<int, uint32_t> limits;
    int defaultId = 0;
    bool ended = false;
    intptr_t result = 0;
};

struct WindowDouble::RegKey {
    std::string subKey;
};

WindowDouble::WindowDouble()
    : module_(reinterpret_cast<ModuleHandle>(&g_moduleTag)),
      arrow_(reinterpret_cast<CursorHandle>(&g_arrowTag)) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
        currentDirectory = cwd;
    }
    SetRegistryValue("SOFTWARE\\Microsoft\\DirectX", "Version", "4.08.01.0810");
}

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
    "CoInitialize",        "CreateWindowEx",  "DialogBoxParam", "GetClientRect",
    "GetCurrentDirectory", "GetDlgItemText",  "GetMessage",     "GetModuleHandle",
    "GetWindowRect",       "LoadCursor",      "LoadIcon",       "MessageBox",
    "MoveWindow",          "PeekMessage",     "RegCloseKey",    "RegOpenKey",
    "RegQueryValueEx",     "RegisterClassEx", "SetDlgItemText", "TimeBeginPeriod",
    "UnregisterClass",     "UpdateWindow",
};
}  // namespace

void WindowDouble::Fail(const std::string& op, uint32_t code, int times, int skip) {
    CheckOperationName(op, kWindowOps, std::size(kWindowOps), "the window double");
    failures_.Add(op, code, times, skip);
}

void WindowDouble::ClearFailures() {
    failures_.Clear();
}

void WindowDouble::SetRegistryValue(const std::string& subKey, const std::string& name,
                                    const std::string& text) {
    registry_[Lower(subKey)][Lower(name)] = text;
}

void WindowDouble::RemoveRegistryValue(const std::string& subKey, const std::string& name) {
    auto key = registry_.find(Lower(subKey));
    if (key != registry_.end()) {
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
    msg.time = now;
    queue.push_back(msg);
}

LResult WindowDouble::SendMessage(WindowHandle window, uint32_t message, WParam wParam,
                                  LParam lParam) {
    WindowRecord* record = FindWindow(window);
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
        record->proc(window, WM_DESTROY, 0, 0);
    }
    record->destroyed = true;
    return true;
}

// ---- What the double saw ----

int WindowDouble::Count(const std::string& op) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), op));
}

WindowProc WindowDouble::ProcOf(WindowHandle window) const {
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
    lastError = *code;
    return true;
}

WindowDouble::WindowRecord* WindowDouble::FindWindow(WindowHandle window) const {
    for (const auto& record : windows_) {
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
    for (Msg msg : messages) {
        if (msg.window == nullptr) {
            msg.window = owner;
        }
        SendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
    }
}

void WindowDouble::Activate(WindowHandle owner, WParam state) {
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
    return static_cast<uint16_t>(0xC000 + classes_.size());
}

bool WindowDouble::UnregisterClass(const char* className, ModuleHandle /*instance*/) {
    if (Failing("UnregisterClass")) {
        return false;
    }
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
    record->rect = Rect{x, y, x + width, y + height};
    windows_.push_back(std::move(record));
    return reinterpret_cast<WindowHandle>(windows_.back().get());
}

bool WindowDouble::ShowWindow(WindowHandle window, int command) {
    calls.push_back("ShowWindow");
    showCommands.push_back(command);
    WindowRecord* record = FindWindow(window);
    if (record == nullptr || record->destroyed) {
        return false;
    }
    bool wasVisible = record->visible;
    if (command == SW_HIDE) {
        record->visible = false;
    } else if (command == SW_MINIMIZE) {
        record->visible = true;
        record->minimised = true;
    } else {
        record->visible = true;
        record->minimised = false;
    }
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
    bool framed = (record->style & WS_CAPTION) == WS_CAPTION;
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
    moves.push_back(record->rect);
    return true;
}

WindowHandle WindowDouble::GetDesktopWindow() {
    calls.push_back("GetDesktopWindow");
    return reinterpret_cast<WindowHandle>(&g_desktopTag);
}

IconHandle WindowDouble::LoadIcon(ModuleHandle /*instance*/, int id) {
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
        next = queue.front();
        if ((removeFlags & PM_REMOVE) != 0) {
            queue.pop_front();
        }
    } else if (quitPosted) {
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
    return next.message == WM_QUIT ? 0 : 1;
}

bool WindowDouble::TranslateMessage(const Msg* /*msg*/) {
    calls.push_back("TranslateMessage");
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
    dispatched.push_back(*msg);
    return record->proc(msg->window, msg->message, msg->wParam, msg->lParam);
}

void WindowDouble::PostQuitMessage(int exitCode) {
    calls.push_back("PostQuitMessage");
    quitPosted = true;
    quitCode = exitCode;
}

LResult WindowDouble::DefWindowProc(WindowHandle window, uint32_t message, WParam /*wParam*/,
                                    LParam /*lParam*/) {
    calls.push_back("DefWindowProc");
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

bool WindowDouble::ValidateRect(WindowHandle window, const Rect* /*rect*/) {
    calls.push_back("ValidateRect");
    ++validates;
    return IsWindow(window);
}

// ---- Boxes and dialogs ----

int WindowDouble::MessageBox(WindowHandle owner, const char* text, const char* title,
                             uint32_t style) {
    MessageBoxRecord record;
    record.owner = owner;
    record.text = Text(text);
    record.title = Text(title);
    record.style = style;
    if (Failing("MessageBox")) {
        record.result = 0;
        messageBoxes.push_back(record);
        return 0;
    }
    MessageBoxScript script;
    if (!boxScripts_.empty()) {
        script = std::move(boxScripts_.front());
        boxScripts_.pop_front();
    }
    bool hasCancel = (style & 0x0F) == MB_OKCANCEL;
    record.result = (script.answer == IDCANCEL && !hasCancel) ? IDOK : script.answer;
    messageBoxes.push_back(record);
    Activate(owner, WA_INACTIVE);
    DeliverWhileOpen(script.whileOpen, owner);
    Activate(owner, WA_ACTIVE);
    return record.result;
}

intptr_t WindowDouble::DialogBoxParam(ModuleHandle instance, const DialogTemplate& dialog,
                                      WindowHandle owner, DialogProc proc, LParam initParam) {
    DialogScript script;
    if (!dialogScripts_.empty()) {
        script = std::move(dialogScripts_.front());
        dialogScripts_.pop_front();
    }
    DialogRecord record;
    record.templateId = dialog.id;
    record.title = dialog.title;
    record.owner = owner;
    record.instance = instance;
    record.initParam = initParam;
    if (Failing("DialogBoxParam")) {
        dialogs.push_back(record);
        return 0;
    }
    if (script.failCreate || proc == nullptr) {
        lastError = proc == nullptr ? SYSERR_INVALID_PARAMETER : script.createError;
        dialogs.push_back(record);
        return 0;
    }

    auto state = std::make_unique<DialogState>();
    state->tmpl = dialog;
    state->proc = proc;
    for (const DialogControl& control : dialog.controls) {
        state->texts.emplace(control.id, control.text);
        if (control.kind == DLGCTL_DEFPUSHBUTTON && state->defaultId == 0) {
            state->defaultId = control.id;
        }
    }
    WindowHandle handle = reinterpret_cast<WindowHandle>(state.get());
    record.handle = handle;
    state->record = dialogs.size();
    dialogs.push_back(record);
    DialogState* open = state.get();
    openDialogs_.push_back(std::move(state));

    Activate(owner, WA_INACTIVE);
    proc(handle, WM_INITDIALOG, 0, initParam);
    DeliverWhileOpen(script.whileOpen, owner);
    if (script.whileOpenHook) {
        script.whileOpenHook(handle);
    }

    if (!open->ended && !script.typed.empty()) {
        int editId = script.editId;
        if (editId == 0) {
            for (const DialogControl& control : dialog.controls) {
                if (control.kind == DLGCTL_EDIT) {
                    editId = control.id;
                    break;
                }
            }
        }
        auto text = open->texts.find(editId);
        if (text != open->texts.end()) {
            if (script.replaceText) {
                text->second.clear();
            }
            auto limit = open->limits.find(editId);
            size_t most = limit != open->limits.end() ? limit->second : EDIT_DEFAULT_LIMIT;
            for (const std::string& ch : Chars(script.typed)) {
                if (Utf8CharCount(text->second) >= most) {
                    break;
                }
                text->second += ch;
                dialogs[open->record].typedIntoEdit += ch;
            }
        }
    }

    if (!open->ended) {
        int button = script.button != 0 ? script.button : open->defaultId;
        for (const DialogControl& control : dialog.controls) {
            if (button == 0 && IsButton(control.kind)) {
                button = control.id;
            }
        }
        if (button == 0) {
            button = IDOK;
        }
        WParam command = MakeWParam(button, BN_CLICKED);
        dialogs[open->record].commands.push_back(command);
        proc(handle, WM_COMMAND, command, 0);
    }

    DialogRecord& done = dialogs[open->record];
    done.finalTexts = open->texts;
    done.defaultId = open->defaultId;
    done.endedByProc = open->ended;
    done.result = open->ended ? open->result : -1;
    intptr_t result = done.result;
    openDialogs_.erase(std::find_if(openDialogs_.begin(), openDialogs_.end(),
                                    [&](const auto& s) { return s.get() == open; }));
    Activate(owner, WA_ACTIVE);
    return result;
}

bool WindowDouble::EndDialog(WindowHandle dialog, intptr_t result) {
    calls.push_back("EndDialog");
    DialogState* state = FindDialog(dialog);
    if (state == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    state->ended = true;
    state->result = result;
    return true;
}

bool WindowDouble::SetDlgItemText(WindowHandle dialog, int id, const char* text) {
    if (Failing("SetDlgItemText")) {
        return false;
    }
    DialogState* state = FindDialog(dialog);
    if (state == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    auto item = state->texts.find(id);
    if (item == state->texts.end()) {
        lastError = SYSERR_CONTROL_ID_NOT_FOUND;
        return false;
    }
    item->second = Text(text);
    dialogs[state->record].setTexts.push_back(DialogItemText{id, item->second});
    return true;
}

uint32_t WindowDouble::GetDlgItemText(WindowHandle dialog, int id, char* buffer, int maxCount) {
    if (Failing("GetDlgItemText")) {
        CopyText("", buffer, maxCount);
        return 0;
    }
    DialogState* state = FindDialog(dialog);
    auto item = state != nullptr ? state->texts.find(id) : std::map<int, std::string>::iterator{};
    if (state == nullptr || item == state->texts.end()) {
        lastError = state == nullptr ? SYSERR_INVALID_WINDOW_HANDLE : SYSERR_CONTROL_ID_NOT_FOUND;
        CopyText("", buffer, maxCount);
        return 0;
    }
    return CopyText(item->second, buffer, maxCount);
}

LResult WindowDouble::SendDlgMessage(WindowHandle dialog, uint32_t message, WParam wParam,
                                     LParam /*lParam*/) {
    calls.push_back("SendDlgMessage");
    DialogState* state = FindDialog(dialog);
    if (state == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    if (message == DM_SETDEFID) {
        state->defaultId = LoWord(wParam);
        return 1;
    }
    if (message == DM_GETDEFID) {
        return state->defaultId != 0
                   ? static_cast<LResult>(MakeWParam(state->defaultId, DC_HASDEFID))
                   : 0;
    }
    return 0;
}

LResult WindowDouble::SendDlgItemMessage(WindowHandle dialog, int id, uint32_t message,
                                         WParam wParam, LParam /*lParam*/) {
    calls.push_back("SendDlgItemMessage");
    DialogState* state = FindDialog(dialog);
    if (state == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    const DialogControl* control = nullptr;
    for (const DialogControl& c : state->tmpl.controls) {
        if (c.id == id) {
            control = &c;
            break;
        }
    }
    if (control == nullptr) {
        lastError = SYSERR_CONTROL_ID_NOT_FOUND;
        return 0;
    }
    if (message == EM_LIMITTEXT && control->kind == DLGCTL_EDIT) {
        state->limits[id] = wParam != 0 ? static_cast<uint32_t>(wParam) : EDIT_DEFAULT_LIMIT;
    }
    return 0;
}

// ---- Registry ----

int32_t WindowDouble::RegOpenKey(RegKeyHandle root, const char* subKey, RegKeyHandle* key) {
    if (key != nullptr) {
        *key = nullptr;
    }
    if (Failing("RegOpenKey")) {
        return static_cast<int32_t>(lastError);
    }
    if (key == nullptr || subKey == nullptr) {
        return static_cast<int32_t>(SYSERR_INVALID_PARAMETER);
    }
    if (root != HKEY_LOCAL_MACHINE || registry_.count(Lower(subKey)) == 0) {
        return static_cast<int32_t>(SYSERR_FILE_NOT_FOUND);
    }
    auto open = std::make_unique<RegKey>();
    open->subKey = Lower(subKey);
    *key = reinterpret_cast<RegKeyHandle>(open.get());
    openKeys_.push_back(std::move(open));
    return 0;
}

int32_t WindowDouble::RegQueryValueEx(RegKeyHandle key, const char* valueName, uint8_t* data,
                                      uint32_t* dataSize) {
    RegKey* open = nullptr;
    for (const auto& k : openKeys_) {
        if (reinterpret_cast<RegKeyHandle>(k.get()) == key) {
            open = k.get();
        }
    }
    registryQueries.push_back((open != nullptr ? open->subKey : std::string("?")) + "\\" +
                              Text(valueName));
    if (Failing("RegQueryValueEx")) {
        return static_cast<int32_t>(lastError);
    }
    if (open == nullptr) {
        return static_cast<int32_t>(SYSERR_INVALID_HANDLE);
    }
    auto& values = registry_[open->subKey];
    auto value = values.find(Lower(Text(valueName)));
    if (value == values.end()) {
        return static_cast<int32_t>(SYSERR_FILE_NOT_FOUND);
    }
    uint32_t needed = static_cast<uint32_t>(value->second.size() + 1);
    if (dataSize == nullptr) {
        return static_cast<int32_t>(data == nullptr ? 0 : SYSERR_INVALID_PARAMETER);
    }
    if (data == nullptr) {
        *dataSize = needed;
        return 0;
    }
    if (*dataSize < needed) {
        *dataSize = needed;
        return static_cast<int32_t>(SYSERR_MORE_DATA);
    }
    std::memcpy(data, value->second.c_str(), needed);
    *dataSize = needed;
    return 0;
}

int32_t WindowDouble::RegCloseKey(RegKeyHandle key) {
    if (Failing("RegCloseKey")) {
        return static_cast<int32_t>(lastError);
    }
    auto it = std::find_if(openKeys_.begin(), openKeys_.end(), [&](const auto& k) {
        return reinterpret_cast<RegKeyHandle>(k.get()) == key;
    });
    if (it == openKeys_.end()) {
        return static_cast<int32_t>(SYSERR_INVALID_HANDLE);
    }
    openKeys_.erase(it);
    return 0;
}

// ---- System services ----

uint32_t WindowDouble::GetCurrentDirectory(uint32_t bufferLength, char* buffer) {
    if (Failing("GetCurrentDirectory")) {
        return 0;
    }
    uint32_t length = static_cast<uint32_t>(currentDirectory.size());
    if (buffer == nullptr || bufferLength < length + 1) {
        return length + 1;  // the size needed, zero included; nothing copied
    }
    std::memcpy(buffer, currentDirectory.c_str(), length + 1);
    return length;
}

uint32_t WindowDouble::TimeBeginPeriod(uint32_t periodMs) {
    timePeriods.push_back(periodMs);
    if (Failing("TimeBeginPeriod")) {
        return lastError;
    }
    return 0;
}

uint32_t WindowDouble::TimeGetTime() {
    uint32_t t = now;
    now += timeStepPerRead;
    return t;
}

void WindowDouble::Sleep(uint32_t ms) {
    calls.push_back("Sleep");
    sleeps.push_back(ms);
    now += ms;
}

uint64_t WindowDouble::TimeGetMicroseconds() {
    return uint64_t{now} * 1000 + subMicros;
}

bool WindowDouble::WaitUntil(uint64_t deadline, bool wakeOnEvent) {
    calls.push_back("WaitUntil");
    Wait wait{TimeGetMicroseconds(), deadline, wakeOnEvent, false};
    uint64_t until = std::max(deadline, wait.from);
    if (wakeOnEvent && eventAtMicros < until) {
        until = std::max(eventAtMicros, wait.from);
        eventAtMicros = UINT64_MAX;
        wait.woken = true;
    }
    now = static_cast<uint32_t>(until / 1000);
    subMicros = static_cast<uint32_t>(until % 1000);
    waits.push_back(wait);
    if (onWait) {
        onWait(wait);
    }
    return wait.woken;
}

uint32_t WindowDouble::GetRefreshRate(WindowHandle /*window*/) {
    return refreshRate;
}

uint32_t WindowDouble::GetLastError() {
    return lastError;
}

ModuleHandle WindowDouble::GetModuleHandle(const char* moduleName) {
    if (Failing("GetModuleHandle")) {
        return nullptr;
    }
    if (moduleName != nullptr) {
        lastError = SYSERR_MOD_NOT_FOUND;
        return nullptr;
    }
    return module_;
}

Status WindowDouble::CoInitialize() {
    if (Failing("CoInitialize")) {
        return static_cast<Status>(lastError);
    }
    ++comDepth;
    return S_OK_STATUS;
}

void WindowDouble::CoUninitialize() {
    calls.push_back("CoUninitialize");
    --comDepth;
}

const char* WindowDouble::ErrorString(Status code) {
    return StatusName(code);
}

const char* WindowDouble::ErrorDescription(Status code) {
    return StatusDescription(code);
}

void WindowDouble::Trace(const char* file, int line, Status code, const char* text) {
    traces.push_back(TraceRecord{Text(file), line, code, Text(text)});
    if (echoTraces) {
        std::fprintf(stderr, "%s(%d): %s\n", Text(file).c_str(), line, Text(text).c_str());
    }
}

WindowDouble& InstallWindowDouble() {
    static std::unique_ptr<WindowDouble> current;
    auto fresh = std::make_unique<WindowDouble>();
    InstallWindowSystem(fresh.get());
    current = std::move(fresh);
    return *current;
}
