#pragma once
// SDL's event pump, run only when something can have arrived. Pumping reads
// the X connection, updates the pads and delivers signals; with nothing sent
// by the X server, no pad open and no signal it finds nothing, yet costs a
// few system calls and locks every time the game reads its input. Private
// to src/platform/sdl.
#include <SDL.h>

// Pumps SDL's events if the X connection has something for us (bytes on its
// socket or events Xlib already read), if the connection is not known (other
// video drivers: always), or if the last pump was a while ago (signals,
// SDL's own timers).
void SdlPumpEvents();
// A count that moves whenever something can have come from the X server
// since its last reading: something is waiting now, a pump took what was, or
// the connection is not known. The pointer only moves with news from X, so
// its place need not be asked again while the count stands still.
Uint32 SdlXNewsMark();
// Takes the next event from SDL's queue after SdlPumpEvents; false when
// there is none.
bool SdlNextEvent(SDL_Event* event);
// Waits up to `ms` milliseconds for an event: true as soon as one is queued or
// the X connection has something (then pumped), false when the time ran out.
bool SdlWaitForEvents(int ms);
