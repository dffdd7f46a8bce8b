#pragma once
// The SDL2 graphics device: vertices are transformed on the CPU into window
// pixels and drawn with SDL_Renderer. An axis-aligned unscaled quad is drawn
// as a copy of its texels (the same pixels, far cheaper); everything else goes
// through SDL_RenderGeometry. Pixel centres sit at half units, and a pixel is
// covered when its centre lies inside the quad (left and top edges included),
// so a 64 x 64 quad covers exactly 64 x 64 pixels wherever it stands.
//
// The frame is rendered into a texture; Present copies it to the window and
// keeps it as the window's last frame, which boxes and dialogs draw over.
//
// The draws of a frame are recorded as a draw list and rasterised at Present
// (or before anything reads the pixels). A frame whose list equals the last
// presented one, while nothing else changed the window, is neither
// rasterised nor presented again.
//
// GfxDevice.cpp: the device's calls and states, its textures and frame
// targets. GfxRaster.cpp: the transform and the rasteriser (quads as copies,
// triangles). GfxLettering.cpp: the lettering. GfxRecording.cpp: the
// frame's draw list, the unchanged-frame check and the changed rectangles.
// GfxVertexBuffer.cpp: the vertex buffers (the vertex formats are
// common/GfxRules.h). GfxService.cpp: the graphics system, the renderer
// choice, installation and the offscreen surface. Private to src/platform/sdl.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../common/GfxRules.h"
#include "GfxLettering.h"
#include "GfxSdl.h"
#include "SdlShared.h"
#include "helpers/DrawList.h"
#include "helpers/PixelBlit.h"

struct Colour {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
inline Colour FromArgb(uint32_t c) {
    return Colour{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                  static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)};
}

struct ScreenVertex {
    float x = 0, y = 0, u = 0, v = 0;
    Colour colour;
    bool usable = true;  // in front of the viewer and within the depth range
};

// Two triangles that tile an axis-aligned rectangle with a linear, unflipped
// texture mapping and one colour: drawn as a copy.
struct RectQuad {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
    Colour colour;
};

// The rasteriser's rules the lettering shares (GfxRaster.cpp).
bool AsRect(const ScreenVertex* t0[3], const ScreenVertex* t1[3], RectQuad* q);
int FirstPixel(float edge);  // the first pixel whose centre lies at or beyond an edge
SDL_BlendMode BlendOf(uint32_t enabled, uint32_t src, uint32_t dst);
bool GfxCopyPathOn();  // SetGfxCopyPath

// A recorded triangle draw read back (GfxRecording.cpp).
struct RecordedTriangles {
    PrimitiveType type = PT_TRIANGLELIST;
    uint32_t primitives = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    bool lettering = false;
};
// Its vertices go to `vertices`, at most `limit` of them.
bool ReadTriangles(const DrawList& list, const DrawCommand& command, RecordedTriangles* out,
                   std::vector<ScreenVertex>* vertices, size_t limit = SIZE_MAX);

class SdlVertexBuffer final : public GfxVertexBuffer {
public:
    explicit SdlVertexBuffer(uint32_t length) : bytes(length, 0) {}

    Status Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t /*flags*/) override;
    Status Unlock() override;

    std::vector<uint8_t> bytes;

private:
    bool locked_ = false;
};

class SdlGfxDevice : public GfxDevice, public SdlFrameRecorder {
public:
    // window = null: the offscreen surface. Otherwise the frame goes into one
    // of two target textures, swapped at every Present.
    // `pixels`: the memory the renderer draws into, when it is ours.
    SdlGfxDevice(SDL_Renderer* renderer, SdlWindowContext* window, int width, int height,
                 SDL_Surface* pixels = nullptr);
    ~SdlGfxDevice() override;
    Status Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour,
                 float /*z*/, uint32_t /*stencil*/) override;
    Status BeginScene() override;
    Status EndScene() override;
    Status Present(const Rect*, const Rect*, WindowHandle, const void*) override;
    Status SetPresentInterval(uint32_t interval) override;
    Status SetTransform(TransformKind kind, const Matrix4* matrix) override;
    Status SetRenderState(RenderStateKind kind, uint32_t value) override;
    Status GetRenderState(RenderStateKind kind, uint32_t* value) override;
    Status SetTextureStageState(uint32_t stage, TextureStageStateKind kind,
                                uint32_t value) override;
    Status SetTexture(uint32_t stage, GfxTexture* texture) override;
    Status SetVertexShader(uint32_t fvf) override;
    Status SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride) override;
    Status DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                         uint32_t primitiveCount) override;
    Status CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool /*pool*/,
                              GfxVertexBuffer** buffer) override;
    Status CreateTextureFromFile(const char* path, uint32_t width, uint32_t height,
                                 uint32_t /*mipLevels*/, uint32_t /*usage*/, PixelFormat /*format*/,
                                 MemoryPool /*pool*/, uint32_t /*filter*/, uint32_t /*mipFilter*/,
                                 uint32_t colourKey, GfxTexture** texture) override;
    Status CreateFont(const FontDesc& desc, GfxFont** font) override;

    // The text font's calls, recorded (GfxRecording.cpp).
    void RecordText(SdlGfxFont* font, const char* text, size_t length, const Rect& rect,
                    uint32_t format, uint32_t colour) override;
    void Flush() override;

private:
    static constexpr uint32_t kStates = kGfxRenderStates;
    static constexpr uint32_t kStages = kGfxStages;
    static constexpr uint32_t kStageStates = kGfxStageStates;

    bool Usable() const { return target_->Usable(); }

    void ResetStates();
    static SDL_Rect VisibleArea(const DecodedPicture& p);
    static void Resample(DecodedPicture* picture, uint32_t w, uint32_t h);

    // The rasteriser (GfxRaster.cpp).
    void Transform(uint32_t start, uint32_t count);
    void Rasterise(PrimitiveType type, uint32_t primitives);
    void AddTriangle(const ScreenVertex* const t[3]);
    bool DrawBounds(PrimitiveType type, uint32_t primitives, PixelRect* bounds, bool* uncut) const;
    void FlushGeometry(SDL_Renderer* r);
    static SDL_BlendMode Effective(SDL_BlendMode mode, bool opaque);
    static void SetBlend(SdlGfxTexture* t, SDL_BlendMode mode);
    bool Copy(const RectQuad& q);
    // The texels a rectangle quad copies and the pixel their top left lands
    // on; false when the quad is scaled, maps parts of texels or wraps.
    static bool CopySource(const RectQuad& q, const SdlGfxTexture& t, SDL_Rect* src, SDL_Point* at);
    // Copies or blends texels into the frame itself where its memory is ours
    // and SDL would give the same bytes; false where SDL must draw it.
    bool OwnCopy(const SdlGfxTexture& t, const SDL_Rect& src, const SDL_Rect& dst,
                 SDL_BlendMode mode);
    // Lettering (GfxLettering.cpp): as copies of its kept images where it
    // can, otherwise as triangles over eight shifted dark copies.
    void DrawLettering(PrimitiveType type, uint32_t primitives);
    bool CopyLettering(PrimitiveType type, uint32_t primitives);
    void OutlineLettering(PrimitiveType type, uint32_t primitives);

    // The frame's draw list (GfxRecording.cpp).
    void RecordClear(uint32_t rectCount, const Rect* rects, uint32_t colour);
    void RecordTriangles(PrimitiveType type, uint32_t primitives);
    void Replay(const DrawCommand& command);
    // Draws the frame's commands only inside `parts`, each cut to them.
    void DrawParts(const std::vector<PixelRect>& parts);
    // A whole-frame clear whose pixels the next command overwrites all of
    // with an opaque copy before anything else is drawn: it need not be done.
    bool ClearCovered(size_t i) const;
    // True (and counted) when this frame may be neither rasterised nor presented.
    bool SkipUnchangedFrame();
    // What of the window the frame about to be presented changes.
    ChangedArea FrameChanges() const;
    // After the frame was presented: it is the one on the screen now.
    void FramePresented(const ChangedArea& changed);

    SdlWindowContext* window_;
    int width_, height_;
    std::shared_ptr<SdlDrawTarget> target_;
    int current_ = 0;
    bool inScene_ = false;

    uint32_t renderStates_[kStates] = {};
    uint32_t stageStates_[kStages][kStageStates] = {};
    SdlGfxTexture* textures_[kStages] = {};
    SdlVertexBuffer* stream_ = nullptr;
    uint32_t stride_ = 0;
    uint32_t fvf_ = 0;
    VertexLayout layout_;
    Matrix4 world_{}, view_{}, projection_{}, combined_{};
    bool combinedDirty_ = true;

    // Per draw.
    std::vector<ScreenVertex> screen_;
    std::vector<SDL_Vertex> geometry_;
    SdlGfxTexture* texture_ = nullptr;
    bool lettering_ = false;
    SDL_BlendMode blend_ = SDL_BLENDMODE_NONE;
    SdlLettering letteringCopies_;

    // This frame's draws, those of them already rasterised, and the frame on
    // the screen (valid once one was presented), with what the drawing and
    // the window had seen then.
    DrawList frame_, shown_;
    size_t drawn_ = 0;
    bool shownValid_ = false;
    uint64_t shownStamp_ = 0;
    uint64_t shownWindowChanges_ = 0;
    bool vsync_ = false;
    bool inParts_ = false;  // the target keeps the last frame: drawn again only where it changes
    uint32_t plainFormat_ = 0;  // of opaque pictures copied plain (software targets), or 0
    std::vector<PixelRect> partsToDraw_;
    bool flushing_ = false;
    std::vector<uint8_t> bytes_;   // one command's bytes while it is recorded
    std::vector<SDL_Rect> parts_;  // the changed rectangles handed to the present
};
