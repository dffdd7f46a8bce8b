#include "render/SpriteImg.h"

#include <cmath>
#include <cstring>

#include "render/FrameNotes.h"
#include "render/QuadBuffer.h"
#include "render/Scene.h"
#include "report/ErrorReport.h"

namespace {
constexpr const char* kSourceName = "SpriteImg";
}  // namespace

SpriteImg::~SpriteImg() {
    if (ownsTexture && texture != nullptr) {
        texture->Release();
    }
    if (vertexBuffer != nullptr) {
        vertexBuffer->Release();
    }
}

Status SpriteImg::LoadWithSize(const std::string& fileName, int32_t newWidth, int32_t newHeight,
                               bool ownedBefore) {
    // A loading again (a second start-up in one process) replaces what the
    // first made: its buffer, and its texture if it was the sprite's own.
    if (ownedBefore && texture != nullptr) {
        texture->Release();
    }
    // A borrowed texture is dropped here without a Release, since its lender still holds it.
    // Clearing the pointer also keeps an early return below from leaving a released texture
    // behind.
    texture = nullptr;
    if (vertexBuffer != nullptr) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }

    Status hr = MAKE_QUAD_BUFFER("Sprite", &vertexBuffer);
    if (Failed(hr)) {
        return hr;
    }
    hr = CreateTextureFromFileEx(g_pd3dDevice, fileName.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8,
                                 POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT, kColourKeyMagenta,
                                 nullptr, nullptr, &texture);
    if (Failed(hr)) {
        texture = nullptr;
        REPORT_ERROR(hr, "D3DXCreateTextureFromFileEx(Sprite)");
        return hr;
    }
    width = newWidth;
    height = newHeight;
    x = 0.0;
    y = 0.0;
    // BuildQuad reads width and height, so they are stored first. The call is virtual: in a
    // MovingSprite it also clears the motion and the radius, so a radius set before loading is
    // lost.
    BuildQuad();
    return S_OK_STATUS;
}

Status SpriteImg::LoadSized(std::string fileName, int32_t newWidth, int32_t newHeight) {
    return LoadWithSize(fileName, newWidth, newHeight, ownsTexture);
}

Status SpriteImg::Load(std::string fileName) {
    // The old flag is saved before it is overwritten. Otherwise a texture lent through SetTexture
    // would look owned and LoadWithSize would release it.
    const bool ownedBefore = ownsTexture;
    ownsTexture = true;
    // An unreadable file leaves the size at 0 x 0; the texture creation then
    // fails and reports it.
    ImageInfo info;
    GetImageInfoFromFile(fileName.c_str(), &info);
    return LoadWithSize(fileName, static_cast<int32_t>(info.width),
                        static_cast<int32_t>(info.height), ownedBefore);
}

Status SpriteImg::LoadExtra(int32_t, int32_t) {
    ownsTexture = true;
    return S_OK_STATUS;
}

Status SpriteImg::LoadPictures() {
    ownsTexture = true;
    return S_OK_STATUS;
}

Status SpriteImg::ResetState() {
    return S_OK_STATUS;
}

Status SpriteImg::SetTexture(GfxTexture* newTexture) {
    // Only the pointer changes: the previous texture is not released here, and the new one must
    // stay alive for as long as this sprite draws it.
    texture = newTexture;
    return S_OK_STATUS;
}

Status SpriteImg::ReplaceTexture(std::string fileName) {
    ForgetShownFrame();  // a new picture may come where the old one was
    if (texture != nullptr) {
        texture->Release();
        texture = nullptr;
    }
    Status hr = CreateTextureFromFileEx(g_pd3dDevice, fileName.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8,
                                        POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT,
                                        kColourKeyMagenta, nullptr, nullptr, &texture);
    if (Failed(hr)) {
        texture = nullptr;
        return hr;
    }
    return S_OK_STATUS;
}

Status SpriteImg::Draw() {
    if (g_pd3dDevice == nullptr) {
        return S_OK_STATUS;
    }
    // Sprites are snapped to whole units toward zero; the stored position
    // keeps its fraction.
    const float left = static_cast<float>(std::trunc(x));
    const float top = static_cast<float>(std::trunc(y));
    if (FrameNotes* notes = NotingFrame()) {
        notes->Add('S', left, top, texture, vertexBuffer);
        return S_OK_STATUS;
    }
    Matrix4 world;
    MatrixTranslation(&world, left, top, 0.0f);
    Status hr = g_pd3dDevice->SetTransform(TS_WORLD, &world);
    if (Failed(hr))
        REPORT_ERROR(hr, "SetTransform(PIC)");
    hr = g_pd3dDevice->SetTexture(0, texture);
    if (Failed(hr))
        REPORT_ERROR(hr, "SetTexture(PIC)");
    hr = g_pd3dDevice->SetVertexShader(FVF_QUAD);
    if (Failed(hr))
        REPORT_ERROR(hr, "SetVertexShader(PIC)");
    hr = g_pd3dDevice->SetStreamSource(0, vertexBuffer, sizeof(QuadVertex));
    if (Failed(hr))
        REPORT_ERROR(hr, "SetStreamSource(PIC)");
    hr = g_pd3dDevice->DrawPrimitive(PT_TRIANGLEFAN, 0, 2);
    if (Failed(hr))
        REPORT_ERROR(hr, "DrawPrimitive(PIC)");
    return S_OK_STATUS;
}

void SpriteImg::SetPosition(float newX, float newY) {
    x = newX;
    y = newY;
}

// The quad on screen keeps its old size until BuildQuad runs again.
void SpriteImg::SetSize(int32_t newWidth, int32_t newHeight) {
    width = newWidth;
    height = newHeight;
}

Status SpriteImg::BuildQuad() {
    if (width == 0 || height == 0) {
        // No platform call has failed here, so the report carries code 0 and the caller gets the
        // sprite's own refusal code.
        REPORT_ERROR(0, "Width or Height is ZERO!");
        return kSpriteRefused;
    }
    if (vertexBuffer == nullptr) {
        // The buffer was never made (its creation failed): there is nothing
        // to lock, and that is reported as a failed lock.
        REPORT_ERROR(ERR_INVALIDCALL, "Vertices->Lock(BACKGROUND)");
        return ERR_INVALIDCALL;
    }
    // Half sizes in single precision: an odd size puts the edges on half units.
    QuadVertex quad[4];
    // A width of 33 gives edges at -16.5 and 16.5; integer halving would give 16 and lose a unit.
    FillQuadVertices(quad, static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    return FILL_QUAD_BUFFER(vertexBuffer, quad, "Vertices->Lock(BACKGROUND)", "Unlock(BACKGROUND)");
}

Status MovingSprite::ResetState() {
    vx = 0.0;
    vy = 0.0;
    ax = 0.0;
    ay = 0.0;
    return SpriteImg::ResetState();
}

Status MovingSprite::BuildQuad() {
    vx = 0.0;
    vy = 0.0;
    ax = 0.0;
    ay = 0.0;
    radius = 0.0f;
    return SpriteImg::BuildQuad();
}

void MovingSprite::SetVelocity(float newVx, float newVy) {
    vx = newVx;
    vy = newVy;
}
