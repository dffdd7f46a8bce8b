// The SDL2 window system: its installation, the window class and the game
// window (the message queue is WindowSdlMessages.cpp, the window's state on
// the desktop WindowSdlDesktop.cpp).
#include "WindowSdl.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ComposeCache.h"
#include "DesktopX11.h"
#include "DialogSdl.h"
#include "GfxOffscreen.h"
#include "PicturesAhead.h"
#include "SdlPlatform.h"
#include "SoundSdl.h"
#include "WindowSdlParts.h"
#include "app/Settings.h"
#include "helpers/WindowPlace.h"

namespace {

std::unique_ptr<SdlWindowSystem> g_system;
char g_desktopTag;
char g_arrowTag;

// The X server went away (killed, or the session ended). Xlib's own handler
// would exit through the static destructors, whose SDL calls then wait for
// ever on the dead connection; the game cannot go on without its window, so
// it says why and ends here and now.
extern "C" int DisplayLost(void* /*display*/) {
    static const char kText[] =
        "tumbaroo: the connection to the X display was lost; the game ends\n";
    (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
    _exit(1);
}

// SDL falls back to a window-less video driver ("offscreen") when it can open
// no display; only a driver named in SDL_VIDEODRIVER (the headless replay's
// "dummy", the tests') may be one of those.
bool DisplayOpened() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return false;
    }
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) {
        return true;
    }
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked != nullptr && std::strstr(asked, driver) != nullptr;
}

void WatchX11Connection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) {
        return;
    }
    using IoErrorHandler = int (*)(void*);
    using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
    auto set = reinterpret_cast<SetIoErrorHandler>(SdlX11Function("XSetIOErrorHandler"));
    if (set != nullptr) {
        set(&DisplayLost);
    }
}

bool Framed(uint32_t style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

// The desktop's scale factor for a window on it. SDL 2 on X11 scales
// nothing (a point is a pixel) and reads none of the desktop's hints, so
// they are read here; on Wayland the compositor already scales the
// window's points, and no factor is applied a second time.
int DesktopScale(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "x11") != 0) {
        return 1;
    }
    return DesktopScaleFromHints(SDL_getenv("GDK_SCALE"), SdlX11Resources(window));
}

}  // namespace

// The system whose open box takes the keyboard and mouse events, or null.
std::atomic<SdlWindowSystem*> g_modalInput{nullptr};
SDL_EventFilter g_previousFilter = nullptr;
void* g_previousFilterUser = nullptr;

// The usable area (the screen less its panels) of the display that holds the
// point, in desktop units; empty on a video driver without a desktop, where
// the window is not fitted to anything.
DesktopArea UsableArea(int x, int y) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcmp(driver, "dummy") == 0 ||
        SDL_strcmp(driver, "offscreen") == 0) {
        return DesktopArea{};
    }
    const SDL_Point point{x, y};
    const int display = std::max(0, SDL_GetPointDisplayIndex(&point));
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 &&
        SDL_GetDisplayBounds(display, &area) != 0) {
        return DesktopArea{};
    }
    return DesktopArea{area.x, area.y, area.w, area.h};
}

SdlWindowSystem* SdlWindows() {
    return g_system.get();
}

bool InstallSdlWindowSystem() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        UseComposeCache();
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 &&
        SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "tumbaroo: SDL video could not start: %s\n", SDL_GetError());
        return false;
    }
    if (!DisplayOpened()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "tumbaroo: no display could be opened (DISPLAY is %s); the game needs a "
                     "desktop to show its window (only --replay with --headless runs without "
                     "one)\n",
                     display != nullptr && *display != 0 ? display : "not set");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
        return false;
    }
    WatchX11Connection();
    // Typed text is wanted only while an edit control has the focus.
    SDL_StopTextInput();
    SdlWindowSystem::InstallEventFilter();
    InstallWindowSystem(nullptr);
    g_system.reset();
    g_system = std::make_unique<SdlWindowSystem>();
    InstallWindowSystem(g_system.get());
    return true;
}

void UninstallSdlWindowSystem() {
    InstallWindowSystem(nullptr);
    g_system.reset();
}

void ShutdownSdlPlatform() {
    // The pictures decoded ahead (their thread) and sound (its audio thread)
    // first, then what graphics made for the renderer, then the renderer and
    // the window themselves, and SDL last.
    EndPicturesAhead();
    ShutdownSdlSound();
    SdlShutdownGraphics();
    SdlCloseDialogFonts();
    if (g_system != nullptr) {
        g_system->ReleaseWindows();
    }
    while (TTF_WasInit() > 0) {
        TTF_Quit();
    }
    SDL_Quit();
}

SdlWindowContext* SdlContextOf(WindowHandle window) {
    SdlWindowSystem* system = SdlWindows();
    SdlWindowSystem::WindowRecord* record = system != nullptr ? system->Find(window) : nullptr;
    return record != nullptr ? &record->context : nullptr;
}

SdlWindowContext* SdlMainContext() {
    SdlWindowSystem* system = SdlWindows();
    SdlWindowSystem::WindowRecord* record = system != nullptr ? system->Main() : nullptr;
    return record != nullptr ? &record->context : nullptr;
}

SdlWindowSystem::SdlWindowSystem() = default;

SdlWindowSystem::~SdlWindowSystem() {
    SdlWindowSystem* self = this;
    g_modalInput.compare_exchange_strong(self, nullptr);
    ReleaseWindows();
}

void SdlWindowSystem::ReleaseWindows() {
    for (auto& record : windows_) {
        SdlWindowContext& context = record->context;
        if (Framed(record->style) && context.window != nullptr) {
            SdlSaveWindowState(context);
        }
        SdlReleaseFrameRenderer(context);
        if (context.renderer != nullptr) {
            SDL_DestroyRenderer(context.renderer);  // its textures go with it
            context.renderer = nullptr;
            context.lastFrame = nullptr;
            context.boxFrame = nullptr;
            context.framePixelsCopy = nullptr;
        }
        if (context.window != nullptr) {
            SDL_DestroyWindow(context.window);
            context.window = nullptr;
        }
        record->destroyed = true;
    }
    for (SDL_Surface* icon : icons_) {
        SDL_FreeSurface(icon);
    }
    icons_.clear();
    if (arrow_ != nullptr) {
        SDL_FreeCursor(arrow_);
        arrow_ = nullptr;
    }
}

SdlWindowSystem::WindowRecord* SdlWindowSystem::Find(WindowHandle window) const {
    for (const auto& record : windows_) {
        if (reinterpret_cast<WindowHandle>(record.get()) == window && !record->destroyed) {
            return record.get();
        }
    }
    return nullptr;
}

SdlWindowSystem::WindowRecord* SdlWindowSystem::Main() const {
    for (const auto& record : windows_) {
        if (!record->destroyed) {
            return record.get();
        }
    }
    return nullptr;
}

// ---- Window class and window ----

uint16_t SdlWindowSystem::RegisterClassEx(const WindowClassDesc& desc) {
    if (desc.className == nullptr || desc.proc == nullptr) {
        lastError_ = SYSERR_INVALID_PARAMETER;
        return 0;
    }
    for (const ClassRecord& c : classes_) {
        if (c.name == desc.className) {
            lastError_ = SYSERR_CLASS_ALREADY_EXISTS;
            return 0;
        }
    }
    classes_.push_back(ClassRecord{desc.className, desc.proc, desc.icon});
    return static_cast<uint16_t>(0xC000 + classes_.size());
}

bool SdlWindowSystem::UnregisterClass(const char* className, ModuleHandle /*instance*/) {
    auto it = std::find_if(classes_.begin(), classes_.end(), [&](const ClassRecord& c) {
        return className != nullptr && c.name == className;
    });
    if (it == classes_.end()) {
        lastError_ = SYSERR_CANNOT_FIND_WND_CLASS;
        return false;
    }
    classes_.erase(it);
    return true;
}

WindowHandle SdlWindowSystem::CreateWindowEx(uint32_t /*exStyle*/, const char* className,
                                             const char* title, uint32_t style, int x, int y,
                                             int width, int height, WindowHandle /*parent*/,
                                             ModuleHandle /*instance*/) {
    auto cls = std::find_if(classes_.begin(), classes_.end(), [&](const ClassRecord& c) {
        return className != nullptr && c.name == className;
    });
    if (cls == classes_.end()) {
        lastError_ = SYSERR_CANNOT_FIND_WND_CLASS;
        return nullptr;
    }
    const bool framed = Framed(style);
    const int clientW = std::max(1, width - (framed ? kSdlFrameLeft + kSdlFrameRight : 0));
    const int clientH = std::max(1, height - (framed ? kSdlFrameTop + kSdlFrameBottom : 0));
    const int askedX = x + (framed ? kSdlFrameLeft : 0);
    const int askedY = y + (framed ? kSdlFrameTop : 0);
    // A captioned window is the player's: it opens at the size the settings
    // or the command line give, fitted to the desktop, may be resized,
    // maximised and made fullscreen, and uses every pixel of a high-density
    // screen; the game's client area inside it stays clientW x clientH, scaled
    // to fit.
    const Settings& settings = TheSettings().current;
    WindowPlacement place{askedX, askedY, clientW, clientH, 0, {}};
    WindowAsk ask;
    if (framed) {
        ask = WindowAsk{
            settings.windowWidth, settings.windowHeight, settings.scale, 1, askedX, askedY};
        // The frame's size is not known before the window manager has shown
        // the window; ShowWindow looks again then.
        place = PlaceWindow(ask, UsableArea(askedX, askedY), WindowDecorations{}, kGameFrameWidth,
                            kGameFrameHeight);
    }
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (framed) {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (settings.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        } else if (settings.maximised) {
            flags |= SDL_WINDOW_MAXIMIZED;
        }
    } else {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    SDL_Window* window = SDL_CreateWindow(title != nullptr ? title : "", place.x, place.y,
                                          place.width, place.height, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "tumbaroo: the window could not be created: %s\n", SDL_GetError());
        lastError_ = SYSERR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    if (framed && ask.width <= 0 && ask.height <= 0 && ask.scale <= 0) {
        // A size of the game's own choosing follows the desktop's scale
        // factor, which an X desktop tells its windows' display.
        ask.desktopScale = DesktopScale(window);
        if (ask.desktopScale > 1) {
            const WindowPlacement scaled =
                PlaceWindow(ask, UsableArea(askedX, askedY), WindowDecorations{}, kGameFrameWidth,
                            kGameFrameHeight);
            if (!(scaled == place)) {
                place = scaled;
                SDL_SetWindowSize(window, place.width, place.height);
                SDL_SetWindowPosition(window, place.x, place.y);
            }
        }
    }
    if (!place.note.empty()) {
        std::fprintf(stderr, "tumbaroo: %s\n", place.note.c_str());
    }
    if (framed) {
        // The size this run opens at is the size asked for: it is saved only
        // when the player changes it.
        RunSettings& run = TheSettings();
        run.current.windowWidth = place.width;
        run.current.windowHeight = place.height;
    }
    const int shownX = place.x, shownY = place.y;
    const int shownW = place.width, shownH = place.height;
    if (cls->icon != nullptr) {
        SDL_SetWindowIcon(window, reinterpret_cast<SDL_Surface*>(cls->icon));
    }
    if (framed) {
        SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    }
    auto record = std::make_unique<WindowRecord>();
    record->context.window = window;
    record->context.clientWidth = clientW;
    record->context.clientHeight = clientH;
    record->context.fullscreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    record->context.maximised = framed && settings.maximised;
    record->context.windowed = SDL_Rect{shownX, shownY, shownW, shownH};
    record->ask = ask;
    record->placed = place;
    record->title = title != nullptr ? title : "";
    record->style = style;
    record->proc = cls->proc;
    record->rect = Rect{x, y, x + width, y + height};
    windows_.push_back(std::move(record));
    return reinterpret_cast<WindowHandle>(windows_.back().get());
}

bool SdlWindowSystem::DestroyWindow(WindowHandle window) {
    WindowRecord* record = Find(window);
    if (record == nullptr) {
        lastError_ = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    SDL_HideWindow(record->context.window);
    if (record->proc != nullptr) {
        record->proc(window, WM_DESTROY, 0, 0);
    }
    // The SDL window itself stays until the end: the graphics device that
    // draws into it is released after the window procedure has seen WM_DESTROY.
    record->destroyed = true;
    return true;
}

bool SdlWindowSystem::ShowWindow(WindowHandle window, int command) {
    WindowRecord* record = Find(window);
    if (record == nullptr) {
        lastError_ = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    SDL_Window* w = record->context.window;
    const bool wasVisible = (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
    switch (command) {
        case SW_HIDE:
            SDL_HideWindow(w);
            break;
        case SW_MINIMIZE:
            SDL_MinimizeWindow(w);
            minimiseAsked_ = true;
            minimiseAskedAt_ = SDL_GetTicks();
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            SDL_ShowWindow(w);
            if ((SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) != 0) {
                SDL_RestoreWindow(w);
            }
            paintPending_ = true;
            break;
        default:
            SDL_ShowWindow(w);
            paintPending_ = true;
            break;
    }
    if (command != SW_HIDE && command != SW_MINIMIZE) {
        SdlFullscreenWithoutWindowManager(record->context);
    }
    if (command != SW_HIDE && !record->shown && Framed(record->style)) {
        // Shown for the first time: the window manager's frame becomes known.
        // The window manager has usually told it by the time SDL has read its
        // answer to the mapping; if not, the window's next events look again.
        record->shown = true;
        record->placeCheck = true;
        record->placeCheckUntil = SDL_GetTicks() + kPlaceCheckMs;
        SDL_PumpEvents();
        CheckPlacement(*record);
    }
    return wasVisible;
}

bool SdlWindowSystem::UpdateWindow(WindowHandle window) {
    WindowRecord* record = Find(window);
    if (record == nullptr) {
        lastError_ = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    if (paintPending_ && record->proc != nullptr) {
        record->proc(window, WM_PAINT, 0, 0);
    }
    return true;
}

bool SdlWindowSystem::GetWindowRect(WindowHandle window, Rect* rect) {
    WindowRecord* record = Find(window);
    if (record == nullptr || rect == nullptr) {
        lastError_ = record == nullptr ? SYSERR_INVALID_WINDOW_HANDLE : SYSERR_INVALID_PARAMETER;
        return false;
    }
    const bool framed = Framed(record->style);
    int x = 0, y = 0;
    SDL_GetWindowPosition(record->context.window, &x, &y);
    const int w = record->context.clientWidth;
    const int h = record->context.clientHeight;
    rect->left = x - (framed ? kSdlFrameLeft : 0);
    rect->top = y - (framed ? kSdlFrameTop : 0);
    rect->right = x + w + (framed ? kSdlFrameRight : 0);
    rect->bottom = y + h + (framed ? kSdlFrameBottom : 0);
    return true;
}

bool SdlWindowSystem::GetClientRect(WindowHandle window, Rect* rect) {
    WindowRecord* record = Find(window);
    if (record == nullptr || rect == nullptr) {
        lastError_ = record == nullptr ? SYSERR_INVALID_WINDOW_HANDLE : SYSERR_INVALID_PARAMETER;
        return false;
    }
    // The client area the game asked for, whatever the window's size on the screen.
    *rect = Rect{0, 0, record->context.clientWidth, record->context.clientHeight};
    return true;
}

bool SdlWindowSystem::MoveWindow(WindowHandle window, int x, int y, int width, int height,
                                 bool repaint) {
    WindowRecord* record = Find(window);
    if (record == nullptr) {
        lastError_ = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    const bool framed = Framed(record->style);
    const int clientW = std::max(1, width - (framed ? kSdlFrameLeft + kSdlFrameRight : 0));
    const int clientH = std::max(1, height - (framed ? kSdlFrameTop + kSdlFrameBottom : 0));
    SdlWindowContext& context = record->context;
    context.clientWidth = clientW;
    context.clientHeight = clientH;
    const int shownX = x + (framed ? kSdlFrameLeft : 0);
    const int shownY = y + (framed ? kSdlFrameTop : 0);
    // The player's window keeps the size the player gave it; the new client
    // area is scaled into it.
    if (!framed) {
        SDL_SetWindowSize(context.window, clientW, clientH);
    }
    if (context.fullscreen) {
        context.windowed.x = shownX;  // where the window goes back to
        context.windowed.y = shownY;
    } else {
        SDL_SetWindowPosition(context.window, shownX, shownY);
    }
    record->rect = Rect{x, y, x + width, y + height};
    if (repaint) {
        paintPending_ = true;
    }
    return true;
}

namespace {
// The frame the window manager draws around the window (none until it is known).
WindowDecorations Decorations(SDL_Window* window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
        return WindowDecorations{};
    }
    return WindowDecorations{left, top, right, bottom};
}
}  // namespace

bool SdlWindowSystem::GetWindowShape(WindowHandle window, WindowShape* shape) {
    WindowRecord* record = Find(window);
    if (record == nullptr || shape == nullptr || record->context.window == nullptr) {
        lastError_ = record == nullptr ? SYSERR_INVALID_WINDOW_HANDLE : SYSERR_INVALID_PARAMETER;
        return false;
    }
    SdlWindowContext& context = record->context;
    SdlNoteWindowSize(context);
    shape->fullscreen = context.fullscreen;
    shape->width = context.windowed.w;
    shape->height = context.windowed.h;
    // The largest multiple that fits: what --scale 16 would get.
    const WindowAsk ask{0, 0, 16, 1, context.windowed.x, context.windowed.y};
    const WindowPlacement place =
        PlaceWindow(ask, UsableArea(context.windowed.x, context.windowed.y),
                    Decorations(context.window), kGameFrameWidth, kGameFrameHeight);
    shape->largestScale = std::clamp(place.scale, 1, 16);
    return true;
}

bool SdlWindowSystem::SetWindowShape(WindowHandle window, const WindowShape& shape) {
    WindowRecord* record = Find(window);
    if (record == nullptr || record->context.window == nullptr) {
        lastError_ = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    SdlWindowContext& context = record->context;
    const bool resize = shape.width > 0 && shape.height > 0 &&
                        (shape.width != context.windowed.w || shape.height != context.windowed.h ||
                         context.maximised);
    if (resize) {
        // Kept on the screen, as the window was placed when it opened.
        const WindowAsk ask{shape.width, shape.height,       0,
                            1,           context.windowed.x, context.windowed.y};
        const WindowPlacement place =
            PlaceWindow(ask, UsableArea(context.windowed.x, context.windowed.y),
                        Decorations(context.window), kGameFrameWidth, kGameFrameHeight);
        context.windowed = SDL_Rect{place.x, place.y, place.width, place.height};
        context.maximised = false;
        if (!context.fullscreen) {
            if ((SDL_GetWindowFlags(context.window) & SDL_WINDOW_MAXIMIZED) != 0) {
                SDL_RestoreWindow(context.window);
            }
            SDL_SetWindowSize(context.window, place.width, place.height);
            SDL_SetWindowPosition(context.window, place.x, place.y);
        }
        TheSettings().current.windowWidth = place.width;
        TheSettings().current.windowHeight = place.height;
        TheSettings().current.maximised = false;
        ++context.windowChanges;
    }
    if (shape.fullscreen != context.fullscreen) {
        SdlSetFullscreen(context, shape.fullscreen, false);
    }
    return true;
}

WindowHandle SdlWindowSystem::GetDesktopWindow() {
    return reinterpret_cast<WindowHandle>(&g_desktopTag);
}

IconHandle SdlWindowSystem::LoadIcon(ModuleHandle /*instance*/, int id) {
    const std::string file = "icon" + std::to_string(id) + ".bmp";
    SDL_Surface* icon = SDL_LoadBMP(file.c_str());
    if (icon == nullptr) {
        lastError_ = SYSERR_RESOURCE_NAME_NOT_FOUND;
        return nullptr;
    }
    if (icon->format->Amask == 0) {
        // Pictures without alpha mark their transparent parts in magenta.
        SDL_SetColorKey(icon, SDL_TRUE, SDL_MapRGB(icon->format, 255, 0, 255));
    }
    icons_.push_back(icon);
    return reinterpret_cast<IconHandle>(icon);
}

CursorHandle SdlWindowSystem::LoadCursor(ModuleHandle instance, int id) {
    // The program carries no cursor resources; the system has its arrow.
    if (instance != nullptr || id != IDC_ARROW) {
        lastError_ = SYSERR_RESOURCE_NAME_NOT_FOUND;
        return nullptr;
    }
    return reinterpret_cast<CursorHandle>(&g_arrowTag);
}

CursorHandle SdlWindowSystem::SetCursor(CursorHandle cursor) {
    CursorHandle previous = current_;
    current_ = cursor;
    if (cursor == nullptr) {
        SDL_ShowCursor(SDL_DISABLE);
        return previous;
    }
    if (arrow_ == nullptr) {
        arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    }
    if (arrow_ != nullptr && SDL_GetCursor() != arrow_) {
        SDL_SetCursor(arrow_);
    }
    SDL_ShowCursor(SDL_ENABLE);
    return previous;
}
