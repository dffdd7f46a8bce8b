#pragma once
// The one idle hook of the SDL boxes' and dialogs' modal loops for the tests.
// Each time a box has handled every waiting event and is about to wait for
// more, the step a test queued in g_modalIdle.next runs, once (a step may
// queue the next one). A pass with nothing queued is a wait; with a guard,
// that many waits close the box with a quit event and fail the test, so a
// test whose box never closes ends instead of hanging.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "sdl/WindowSdl.h"

struct ModalIdle {
    std::function<void()> next;  // the step of the next idle pass
    int waits = 0;               // passes that found nothing queued
    int guard = 0;               // the waits that fail the test (0: never)
};
inline ModalIdle g_modalIdle;

inline void ModalIdleHook(void*) {
    if (g_modalIdle.next) {
        auto step = std::move(g_modalIdle.next);
        g_modalIdle.next = nullptr;
        step();
        return;
    }
    if (++g_modalIdle.waits == g_modalIdle.guard) {
        ADD_FAILURE() << "the box did not close";
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

// Installs the hook with nothing queued and no waits counted.
inline void InstallModalIdle(int guard = 500) {
    g_modalIdle = ModalIdle{};
    g_modalIdle.guard = guard;
    SdlSetModalIdleHook(ModalIdleHook, nullptr);
}

inline void RemoveModalIdle() {
    SdlSetModalIdleHook(nullptr, nullptr);
    g_modalIdle = ModalIdle{};
}
