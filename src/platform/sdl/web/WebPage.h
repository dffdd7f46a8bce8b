#pragma once
// What the browser build of the SDL platform does in the page's own terms:
// waiting gives the page back to the browser (the game's loop, its boxes and
// its start-up waits are suspended through emscripten's ASYNCIFY and resumed
// by the browser's frame callback or a timer), and the files the game saves
// are kept in the browser's IndexedDB.
#include <cstdint>

// Sleeps until the microsecond clock (SdlWindowSystem::TimeGetMicroseconds)
// reaches `deadline`, returning to the browser on the way: for a wait of at
// least most of a display frame the browser's next frame callback ends it,
// otherwise a timer. Even a deadline already passed returns to the browser
// when the page has not had it back for a frame's time, so that a loop which
// never waits (a replay at full speed) still lets the page draw and answer.
void WebWaitUntil(uint64_t deadline);

// The game has written a file under the player's folders: they are copied to
// IndexedDB now. One copy runs at a time; a write during one is copied after it.
void WebKeepFiles();

// Music is fed from the page's timer (the browser gives the page no second
// thread): `feed` is called every few tens of milliseconds with `context`, in
// every state of the game, boxes and start-up waits included, until it is
// removed again with the same context.
void WebAddFeeder(void (*feed)(void*), void* context);
void WebRemoveFeeder(void* context);
