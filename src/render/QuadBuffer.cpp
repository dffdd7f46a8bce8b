// Making and writing the buffer of one quad, with the reports of each step.
#include "render/QuadBuffer.h"

#include <cstring>

#include "render/Scene.h"
#include "report/ErrorReport.h"

// The quad spans twice the half sizes: 32 and 16 give 64 by 32, with the top left at (-32, 16). Y
// grows upwards while the texture's v grows downwards, so the top edge has v 0.
void FillQuadVertices(QuadVertex out[4], float halfWidth, float halfHeight) {
    out[0] = {-halfWidth, halfHeight, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f};
    out[1] = {halfWidth, halfHeight, 1.0f, 0xFFFFFFFF, 1.0f, 0.0f};
    out[2] = {halfWidth, -halfHeight, 1.0f, 0xFFFFFFFF, 1.0f, 1.0f};
    out[3] = {-halfWidth, -halfHeight, 1.0f, 0xFFFFFFFF, 0.0f, 1.0f};
}

Status MakeQuadBuffer(const char* file, int line, const char* name, GfxVertexBuffer** buffer) {
    ForgetShownFrame();  // a new buffer may come where an old one was
    if (*buffer != nullptr) {
        (*buffer)->Release();  // a second loading replaces the object's quad
        *buffer = nullptr;
    }
    Status hr = g_pd3dDevice != nullptr
                    ? g_pd3dDevice->CreateVertexBuffer(kQuadBytes, USAGE_WRITEONLY, FVF_QUAD,
                                                       POOL_MANAGED, buffer)
                    : ERR_INVALIDCALL;
    if (Failed(hr)) {
        *buffer = nullptr;
        ReportErrorFormat(file, line, hr, true, "CreateVertexBuffer(%s)", name);
    }
    return hr;
}

Status FillQuadBuffer(const char* file, int line, GfxVertexBuffer* buffer,
                      const QuadVertex (&quad)[4], const char* lockLabel, const char* unlockLabel) {
    ForgetShownFrame();  // the buffer's vertices change
    uint8_t* bytes = nullptr;
    Status hr = buffer->Lock(0, kQuadBytes, &bytes, 0);
    if (Failed(hr) || bytes == nullptr) {
        hr = Failed(hr) ? hr : ERR_FAIL;
        ReportError(file, line, hr, lockLabel, true);
        return hr;
    }
    static_assert(sizeof(quad) == kQuadBytes);
    std::memcpy(bytes, quad, sizeof(quad));
    hr = buffer->Unlock();
    if (Failed(hr)) {
        ReportError(file, line, hr, unlockLabel, true);
        return hr;
    }
    return S_OK_STATUS;
}
