// The page's side of the SDL platform in the browser build.
#include "WebPage.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace {

constexpr double kFrameWaitMs = 10.0;        // longer waits end at the browser's next frame
constexpr double kMostWithoutPageMs = 16.0;  // a loop that never waits still yields this often
constexpr int kFeedEveryMs = 40;

double s_lastYieldMs = 0.0;

double NowMs() {
    return emscripten_get_now();
}

uint64_t NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

// Suspends the program until the browser's next frame callback (a hidden
// page gets none: a timer of the same length then).
EM_ASYNC_JS(void, WaitForBrowserFrame, (), {
    await new Promise(function(resume) {
        if (document.hidden) {
            setTimeout(resume, 16);
        } else {
            requestAnimationFrame(function() { resume(); });
        }
    });
});

struct Feeder {
    void (*feed)(void*);
    void* context;
};
std::vector<Feeder>& Feeders() {
    static std::vector<Feeder> feeders;
    return feeders;
}
bool s_feeding = false;

void FeedAll(void*) {
    // A copy: a feed may end its own music.
    const std::vector<Feeder> now = Feeders();
    for (const Feeder& f : now) {
        f.feed(f.context);
    }
}

}  // namespace

void WebWaitUntil(uint64_t deadline) {
    bool yielded = false;
    for (uint64_t now = NowUs(); now < deadline; now = NowUs()) {
        const double waitMs = static_cast<double>(deadline - now) / 1000.0;
        if (waitMs >= kFrameWaitMs) {
            WaitForBrowserFrame();
        } else {
            emscripten_sleep(static_cast<unsigned>(waitMs + 0.999));
        }
        yielded = true;
    }
    if (!yielded && NowMs() - s_lastYieldMs >= kMostWithoutPageMs) {
        emscripten_sleep(0);
        yielded = true;
    }
    if (yielded) {
        s_lastYieldMs = NowMs();
    }
}

extern "C" void tumbaroo_keep_files() {
    WebKeepFiles();
}

void WebKeepFiles() {
    EM_ASM({
        if (Module['keepFiles'])
            Module['keepFiles']();
    });
}

void WebAddFeeder(void (*feed)(void*), void* context) {
    Feeders().push_back({feed, context});
    if (!s_feeding) {
        s_feeding = true;
        emscripten_set_interval(FeedAll, kFeedEveryMs, nullptr);
    }
}

void WebRemoveFeeder(void* context) {
    auto& feeders = Feeders();
    feeders.erase(std::remove_if(feeders.begin(), feeders.end(),
                                 [context](const Feeder& f) { return f.context == context; }),
                  feeders.end());
}

// The page tells the game when the player leaves it (another tab, the window
// put away or left for another) and comes back: to the game this is the
// window losing and regaining the focus, which pauses a game. (SDL passes the
// browser's blur on only after a focus it has seen, and a hidden page to it
// is no loss of focus.)
extern "C" EMSCRIPTEN_KEEPALIVE void tumbaroo_page_focus(int focused) {
    for (Uint32 id = 1; id <= 4; ++id) {
        if (SDL_GetWindowFromID(id) == nullptr) {
            continue;
        }
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id;
        event.window.event =
            focused != 0 ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
        return;
    }
}
