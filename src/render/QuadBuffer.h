#pragma once
// The one way a quad buffer is made and written: a write-only managed buffer
// of four vertices on g_pd3dDevice, locked whole, filled and unlocked. Every
// failure is reported under the caller's module and line with the caller's
// label, and the caller goes on.
#include <cstdint>

#include "platform/Graphics.h"
#include "platform/Status.h"

// Bytes of one quad: four vertices of 24 bytes (the balloons, seesaw,
// trampolines, clowns, sprites and the background all draw one).
constexpr uint32_t kQuadBytes = 4 * sizeof(QuadVertex);

// The four vertices of a quad centred on its origin (top left, top right,
// bottom right, bottom left), depth 1, opaque white, texture 0..1.
void FillQuadVertices(QuadVertex out[4], float halfWidth, float halfHeight);

// Makes the buffer of one quad (ERR_INVALIDCALL without a device). A buffer
// already in *buffer (an earlier loading's) is released first. On failure
// *buffer is null and "CreateVertexBuffer(<name>)" is reported.
Status MakeQuadBuffer(const char* file, int line, const char* name, GfxVertexBuffer** buffer);

// Writes `quad` into `buffer` (which must exist). A failed lock, or a lock
// that gives no memory (reported as ERR_FAIL), is reported with `lockLabel`
// and nothing is written; a failed unlock is reported with `unlockLabel`.
// Returns the failure, or S_OK_STATUS.
Status FillQuadBuffer(const char* file, int line, GfxVertexBuffer* buffer,
                      const QuadVertex (&quad)[4], const char* lockLabel, const char* unlockLabel);

// The forms a reporting file uses: they pass its `kSourceName` and __LINE__.
#define MAKE_QUAD_BUFFER(name, buffer) MakeQuadBuffer(kSourceName, __LINE__, (name), (buffer))
#define FILL_QUAD_BUFFER(buffer, quad, lockLabel, unlockLabel) \
    FillQuadBuffer(kSourceName, __LINE__, (buffer), (quad), (lockLabel), (unlockLabel))
