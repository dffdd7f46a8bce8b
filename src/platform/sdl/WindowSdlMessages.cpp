// The SDL2 window system's message queue: SDL's events become the window
// messages the game takes, and an open box takes the keyboard and mouse.
#include "WindowSdl.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "DialogSdl.h"
#include "EventPump.h"
#include "InputSdl.h"
#include "PadSdl.h"
#include "WindowSdlParts.h"
#include "app/Settings.h"
#include "platform/Controls.h"

void SdlWindowSystem::Post(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    Msg msg;
    msg.window = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = SDL_GetTicks();
    queue_.push_back(msg);
}

void SdlWindowSystem::Translate(const SDL_Event& event) {
    WindowRecord* main = Main();
    if (event.type == SDL_QUIT) {
        if (main != nullptr) {
            closePending_ = true;
            if (modal != nullptr) {
                modal->CloseRequested();
            }
            Post(reinterpret_cast<WindowHandle>(main), WM_CLOSE, 0, 0);
        }
        return;
    }
    WindowRecord* record = nullptr;
    uint32_t windowId = 0;
    switch (event.type) {
        case SDL_WINDOWEVENT:
            windowId = event.window.windowID;
            break;
        case SDL_MOUSEBUTTONDOWN:
            windowId = event.button.windowID;
            break;
        case SDL_MOUSEMOTION:
            windowId = event.motion.windowID;
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat == 0) {
                // The fullscreen switch is the window's.
                if (main != nullptr && SdlIsFullscreenKey(event)) {
                    SdlSetFullscreen(main->context, !main->context.fullscreen);
                }
                MinimiseIgnored(event.key.windowID, false);
            }
            return;  // keys, text and wheel are the input service's, read by polling
        default:
            return;
    }
    for (const auto& r : windows_) {
        if (!r->destroyed && SDL_GetWindowID(r->context.window) == windowId) {
            record = r.get();
        }
    }
    if (record == nullptr) {
        return;
    }
    WindowHandle handle = reinterpret_cast<WindowHandle>(record);
    SdlWindowContext& context = record->context;
    const bool exclusive = context.mouseExclusive || SDL_GetRelativeMouseMode() == SDL_TRUE;

    if (event.type == SDL_WINDOWEVENT) {
        TranslateWindowEvent(*record, event.window.event, exclusive);
        return;
    }
    if (event.type == SDL_MOUSEMOTION) {
        // One WM_SETCURSOR waits at a time, however fast the mouse moves.
        if (!exclusive && !cursorPending_ && modal == nullptr) {
            cursorPending_ = true;
            Post(handle, WM_SETCURSOR, reinterpret_cast<WParam>(handle),
                 MakeLParam(1, static_cast<int>(WM_MOUSEMOVE)));
        }
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && MinimiseIgnored(windowId, true)) {
        return;  // the click brings the game back, as the restore would have
    }
    // A held (exclusive) mouse sends the window no button messages.
    if (event.type == SDL_MOUSEBUTTONDOWN && !exclusive && modal == nullptr) {
        if (event.button.button == SDL_BUTTON_LEFT) {
            Post(handle, WM_LBUTTONDOWN, 0x0001, MakeLParam(event.button.x, event.button.y));
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            Post(handle, WM_RBUTTONDOWN, 0x0002, MakeLParam(event.button.x, event.button.y));
        }
    }
}

// A window event of `record`'s window: focus, size, exposure, the pointer's
// entry and the close box become the game's window messages.
void SdlWindowSystem::TranslateWindowEvent(WindowRecord& record, uint8_t windowEvent,
                                           bool exclusive) {
    WindowHandle handle = reinterpret_cast<WindowHandle>(&record);
    SdlWindowContext& context = record.context;
    if (record.placeCheck) {
        CheckPlacement(record);
    }
    switch (windowEvent) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            minimiseAsked_ = false;  // the desktop did put the window away
            context.hasFocus = false;
            Post(handle, WM_ACTIVATE, WA_INACTIVE, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
            context.hasFocus = true;
            if (modal != nullptr) {
                break;  // the open box takes the activation; the window gets it back later
            }
            // Activated by a click when a button press comes with it.
            SDL_Event ahead[8];
            const int n =
                SDL_PeepEvents(ahead, 8, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN);
            const bool click = n > 0 || (SDL_GetGlobalMouseState(nullptr, nullptr) &
                                         (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK)) != 0;
            Post(handle, WM_ACTIVATE, click ? WA_CLICKACTIVE : WA_ACTIVE, 0);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            SdlNoteWindowSize(context);
            paintPending_ = true;
            ++context.windowChanges;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
            paintPending_ = true;
            ++context.windowChanges;
            break;
        case SDL_WINDOWEVENT_ENTER:
            if (!exclusive && !cursorPending_) {
                cursorPending_ = true;
                Post(handle, WM_SETCURSOR, reinterpret_cast<WParam>(handle), 1);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            closePending_ = true;
            if (modal != nullptr) {
                modal->CloseRequested();
            }
            Post(handle, WM_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

// Once the window manager has framed the window, the frame is known: a window
// placed without it that now sticks out of the usable area is moved inside
// (and made smaller if it must be), as it would have been placed had the
// frame been known. A window the player or the desktop has resized,
// maximised or made fullscreen meanwhile is left as it is.
void SdlWindowSystem::CheckPlacement(WindowRecord& record) {
    SdlWindowContext& context = record.context;
    SDL_Window* w = context.window;
    const Uint32 flags = SDL_GetWindowFlags(w);
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    if (SDL_TICKS_PASSED(SDL_GetTicks(), record.placeCheckUntil) || context.fullscreen ||
        (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0 ||
        width != record.placed.width || height != record.placed.height) {
        record.placeCheck = false;
        return;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0 ||
        top + left + bottom + right == 0) {
        return;  // not told yet (or never: no window manager, no frame)
    }
    record.placeCheck = false;
    WindowAsk ask = record.ask;
    ask.x = x;
    ask.y = y;
    const WindowPlacement place =
        PlaceWindow(ask, UsableArea(x, y), WindowDecorations{left, top, right, bottom},
                    kGameFrameWidth, kGameFrameHeight);
    if (place.width != width || place.height != height) {
        SDL_SetWindowSize(w, place.width, place.height);
        if (place.note != record.placed.note) {
            std::fprintf(stderr, "tumbaroo: %s\n", place.note.c_str());
        }
        RunSettings& run = TheSettings();
        run.current.windowWidth = place.width;
        run.current.windowHeight = place.height;
    }
    if (place.x != x || place.y != y) {
        SDL_SetWindowPosition(w, place.x, place.y);
    }
    record.placed = place;
    context.windowed = SDL_Rect{place.x, place.y, place.width, place.height};
}

// The one event filter, installed once before the game window exists: SDL
// discards every waiting event when a filter is set, and a window that missed
// its first focus and exposure events would never learn it is in front. An
// open box is announced to the filter by a pointer, never by a new filter.
// A desktop that does not minimise (a tiling one, or none) leaves the window
// shown and in front after the boss key, and no focus change ever follows: the
// game would wait for a restore that cannot come. The next key or click in the
// window, a moment after the request, counts as that restore.
bool SdlWindowSystem::MinimiseIgnored(uint32_t windowId, bool click) {
    WindowRecord* main = Main();
    if (!minimiseAsked_ || main == nullptr || modal != nullptr ||
        SDL_GetWindowID(main->context.window) != windowId ||
        SDL_GetTicks() - minimiseAskedAt_ < kMinimiseGraceMs) {
        return false;
    }
    const Uint32 flags = SDL_GetWindowFlags(main->context.window);
    if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0 || !main->context.hasFocus) {
        return false;  // put away after all: the real restore will come
    }
    minimiseAsked_ = false;
    Post(reinterpret_cast<WindowHandle>(main), WM_ACTIVATE, click ? WA_CLICKACTIVE : WA_ACTIVE, 0);
    return true;
}

int SDLCALL SdlWindowSystem::ModalFilter(void* /*user*/, SDL_Event* event) {
    SdlWindowSystem* system = g_modalInput.load();
    switch (event->type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            if (system != nullptr) {
                std::lock_guard<std::mutex> lock(system->modalMutex_);
                system->modalEvents_.push_back(*event);
                return 0;
            }
            break;
        default:
            break;
    }
    if (g_previousFilter != nullptr) {
        return g_previousFilter(g_previousFilterUser, event);
    }
    return 1;
}

void SdlWindowSystem::InstallEventFilter() {
    SDL_EventFilter current = nullptr;
    void* user = nullptr;
    if (SDL_GetEventFilter(&current, &user) == SDL_TRUE && current == &ModalFilter) {
        return;  // already ours: setting it again would throw the queue away
    }
    g_previousFilter = current;
    g_previousFilterUser = user;
    SDL_SetEventFilter(&ModalFilter, nullptr);
}

void SdlWindowSystem::BeginModalInput() {
    if (modalInputDepth_++ == 0) {
        g_modalInput.store(this);
    }
}

void SdlWindowSystem::EndModalInput() {
    if (modalInputDepth_ > 0 && --modalInputDepth_ == 0) {
        g_modalInput.store(nullptr);
        std::lock_guard<std::mutex> lock(modalMutex_);
        modalEvents_.clear();
        // Pad presses the box took, and keys and buttons still held from it,
        // are not the game's.
        SdlPadsForgetPresses();
        ControlsAfterModal();
        SdlInputForgetPointer();  // the desktop's pointer moved in the box
    }
}

bool SdlWindowSystem::TakeModalEvent(SDL_Event* event) {
    std::lock_guard<std::mutex> lock(modalMutex_);
    if (modalEvents_.empty()) {
        return false;
    }
    *event = modalEvents_.front();
    modalEvents_.pop_front();
    return true;
}

std::vector<SDL_Event> SdlWindowSystem::PeekModalEvents() {
    std::lock_guard<std::mutex> lock(modalMutex_);
    return std::vector<SDL_Event>(modalEvents_.begin(), modalEvents_.end());
}

// What has arrived is queued (nothing is handled), and the request seen.
bool SdlWindowSystem::CloseRequested() {
    PumpEvents();
    return ClosePending();
}

void SdlWindowSystem::PumpEvents() {
    SDL_Event event;
    SdlPumpEvents();
    while (SdlNextEvent(&event)) {
        if (modal != nullptr && modal->HandleEvent(event)) {
            continue;
        }
        Translate(event);
    }
}

bool SdlWindowSystem::NextMessage(Msg* msg, bool remove) {
    PumpEvents();
    Msg next;
    if (!queue_.empty()) {
        next = queue_.front();
        if (remove) {
            queue_.pop_front();
            if (next.message == WM_SETCURSOR) {
                cursorPending_ = false;
            }
        }
    } else if (quitPosted_) {
        next.message = WM_QUIT;
        next.wParam = static_cast<WParam>(quitCode_);
        next.time = SDL_GetTicks();
        if (remove) {
            quitPosted_ = false;
        }
    } else if (paintPending_ && Main() != nullptr) {
        // WM_PAINT comes while nothing else waits, until the window is validated.
        next.window = reinterpret_cast<WindowHandle>(Main());
        next.message = WM_PAINT;
        next.time = SDL_GetTicks();
    } else {
        return false;
    }
    if (msg != nullptr) {
        *msg = next;
    }
    return true;
}

// The window and range filters are not used by the game: every message counts.
bool SdlWindowSystem::PeekMessage(Msg* msg, WindowHandle /*window*/, uint32_t /*filterMin*/,
                                  uint32_t /*filterMax*/, uint32_t removeFlags) {
    return NextMessage(msg, (removeFlags & PM_REMOVE) != 0);
}

int SdlWindowSystem::GetMessage(Msg* msg, WindowHandle /*window*/, uint32_t /*filterMin*/,
                                uint32_t /*filterMax*/) {
    Msg next;
    while (!NextMessage(&next, true)) {
        SdlWaitForEvents(50);
    }
    if (msg != nullptr) {
        *msg = next;
    }
    return next.message == WM_QUIT ? 0 : 1;
}

// Key messages are never queued (the keyboard is polled), so there is nothing
// to turn into characters.
bool SdlWindowSystem::TranslateMessage(const Msg* /*msg*/) {
    return false;
}

LResult SdlWindowSystem::DispatchMessage(const Msg* msg) {
    if (msg == nullptr) {
        return 0;
    }
    if (msg->message == WM_CLOSE) {
        closePending_ = false;  // the window has its request; what it does is its own
    }
    return Send(msg->window, msg->message, msg->wParam, msg->lParam);
}

LResult SdlWindowSystem::Send(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    WindowRecord* record = Find(window);
    if (record == nullptr || record->proc == nullptr) {
        return 0;
    }
    return record->proc(window, message, wParam, lParam);
}

void SdlWindowSystem::DispatchQueued() {
    std::deque<Msg> later;
    while (!queue_.empty()) {
        Msg msg = queue_.front();
        queue_.pop_front();
        if (msg.message == WM_SETCURSOR) {
            cursorPending_ = false;
        }
        if (msg.message == WM_CLOSE) {
            later.push_back(msg);  // the window closes once no box is open over it
            continue;
        }
        Send(msg.window, msg.message, msg.wParam, msg.lParam);
    }
    queue_ = std::move(later);
}

void SdlWindowSystem::PostQuitMessage(int exitCode) {
    quitPosted_ = true;
    quitCode_ = exitCode;
}

LResult SdlWindowSystem::DefWindowProc(WindowHandle window, uint32_t message, WParam /*wParam*/,
                                       LParam /*lParam*/) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_PAINT:
            paintPending_ = false;
            return 0;
        default:
            return 0;
    }
}

bool SdlWindowSystem::ValidateRect(WindowHandle window, const Rect* /*rect*/) {
    if (Find(window) == nullptr) {
        lastError_ = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    paintPending_ = false;
    return true;
}
