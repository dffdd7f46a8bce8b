// SDL's event pump, run only when the X connection has something for us.
#include "EventPump.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "DesktopX11.h"
#include "PadSdl.h"
#include "SdlShared.h"

// Last: the X headers it brings define names of ours (Status) as macros.
#include <SDL_syswm.h>

namespace {

// Without news from the X server the pump still runs this often: signals
// and SDL's own timers need it now and then.
constexpr Uint32 kLongestGapMs = 50;

Uint32 g_lastPump = 0;
bool g_pumped = false;
Uint32 g_news = 0;  // moves with every look that found news, or could not tell

#if defined(SDL_VIDEO_DRIVER_X11)
// The X connection of the main window, read through the X library SDL has
// already loaded.
struct XLink {
    SDL_Window* window = nullptr;  // whose connection this is
    void* display = nullptr;
    int fd = -1;
};
XLink g_link;

using EventsQueuedFn = int (*)(Display*, int);
using ConnectionNumberFn = int (*)(Display*);
EventsQueuedFn EventsQueued() {
    static auto fn = reinterpret_cast<EventsQueuedFn>(SdlX11Function("XEventsQueued"));
    return fn;
}

const XLink* Link() {
    SdlWindowContext* context = SdlMainContext();
    SDL_Window* window = context != nullptr ? context->window : nullptr;
    if (window == nullptr || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        g_link = XLink{};
        return nullptr;
    }
    if (g_link.window != window) {
        g_link = XLink{};
        g_link.window = window;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        auto number = reinterpret_cast<ConnectionNumberFn>(SdlX11Function("XConnectionNumber"));
        if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
            info.info.x11.display != nullptr && number != nullptr && EventsQueued() != nullptr) {
            g_link.display = info.info.x11.display;
            g_link.fd = number(info.info.x11.display);
        }
    }
    return g_link.fd >= 0 ? &g_link : nullptr;
}

// Something to read: events Xlib already holds, or bytes on the socket
// (waiting up to `ms`). -1: not known here.
int XNews(int ms) {
    const XLink* link = Link();
    if (link == nullptr) {
        return -1;
    }
    if (EventsQueued()(static_cast<Display*>(link->display), 0 /* QueuedAlready */) > 0) {
        return 1;
    }
    pollfd p{link->fd, POLLIN, 0};
    const int n = poll(&p, 1, ms);
    if (n < 0) {
        return errno == EINTR ? 1 : -1;  // a signal: the pump delivers it
    }
    return n > 0 ? 1 : 0;
}
#else
int XNews(int /*ms*/) {
    return -1;
}
#endif

void Pump() {
    SDL_PumpEvents();
    g_lastPump = SDL_GetTicks();
    g_pumped = true;
}

bool Queued() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (event.type != SDL_POLLSENTINEL) {
            return true;
        }
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    return false;
}

// The pump must run whatever the X connection says: no connection known, a
// pad open (its state comes through the pump), or too long since the last.
bool MustPump() {
    return !g_pumped || SdlPadsOpen() ||
           SDL_TICKS_PASSED(SDL_GetTicks(), g_lastPump + kLongestGapMs);
}

}  // namespace

void SdlPumpEvents() {
    const bool must = MustPump();
    if (XNews(0) != 0) {
        ++g_news;
        Pump();
    } else if (must) {
        Pump();
    }
}

Uint32 SdlXNewsMark() {
    if (XNews(0) != 0) {
        ++g_news;
    }
    return g_news;
}

bool SdlNextEvent(SDL_Event* event) {
    while (SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (event->type != SDL_POLLSENTINEL) {
            return true;
        }
    }
    return false;
}

bool SdlWaitForEvents(int ms) {
    if (Queued()) {
        return true;
    }
    if (SdlPadsOpen() || XNews(0) < 0) {
        ++g_news;
        return SDL_WaitEventTimeout(nullptr, ms) == 1;
    }
    const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms > 0 ? ms : 0);
    for (;;) {
        SdlPumpEvents();
        if (Queued()) {
            return true;
        }
        const Uint32 now = SDL_GetTicks();
        if (SDL_TICKS_PASSED(now, end)) {
            return false;
        }
        // At most until the pump is due again.
        const Uint32 left = std::min<Uint32>(end - now, kLongestGapMs);
        if (XNews(static_cast<int>(left)) > 0) {
            ++g_news;
            Pump();
            if (Queued()) {
                return true;
            }
        }
    }
}
