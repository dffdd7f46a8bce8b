#pragma once
// Graphics: the graphics object and its one device, vertex buffers, textures,
// the picture-file utilities, matrices and the text font. Results are Status
// codes (0 success, negative failure).
#include <cstdint>

#include "platform/Object.h"
#include "platform/Status.h"
#include "platform/WindowTypes.h"

struct Matrix4 {
    float m[4][4];
};

void MatrixIdentity(Matrix4* out);
void MatrixTranslation(Matrix4* out, float x, float y, float z);
// Left-handed orthographic projection of width x height, depth zn..zf.
void MatrixOrthoLH(Matrix4* out, float width, float height, float zn, float zf);
// out = a x b (row vectors: a point is transformed by a first, then b).
void MatrixMultiply(Matrix4* out, const Matrix4& a, const Matrix4& b);

constexpr uint32_t GFX_SDK_VERSION = 220;

enum TransformKind : uint32_t { TS_VIEW = 2, TS_PROJECTION = 3, TS_WORLD = 256 };

enum RenderStateKind : uint32_t {
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_ALPHABLENDENABLE = 27,
    RS_TEXTUREFACTOR = 60,
    RS_LIGHTING = 137,
};

enum BlendMode : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
};

enum TextureStageStateKind : uint32_t {
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
};

enum TextureOp : uint32_t {
    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
};

enum TextureArg : uint32_t {
    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,
    TA_TFACTOR = 3,
};

enum PrimitiveType : uint32_t { PT_TRIANGLELIST = 4, PT_TRIANGLEFAN = 6 };

// Flexible vertex formats.
constexpr uint32_t FVF_XYZ = 0x002;
constexpr uint32_t FVF_XYZRHW = 0x004;
constexpr uint32_t FVF_DIFFUSE = 0x040;
constexpr uint32_t FVF_TEX1 = 0x100;
constexpr uint32_t FVF_QUAD = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;  // 0x142
constexpr uint32_t FVF_TEXT = FVF_XYZRHW | FVF_TEX1;             // 0x104

enum PixelFormat : uint32_t {
    FMT_UNKNOWN = 0,
    FMT_R8G8B8 = 20,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_DXT1 = 0x31545844,  // the four characters "DXT1"
    FMT_DXT2 = 0x32545844,
    FMT_DXT3 = 0x33545844,
    FMT_DXT4 = 0x34545844,
    FMT_DXT5 = 0x35545844,
};

enum MemoryPool : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2 };

constexpr uint32_t USAGE_WRITEONLY = 0x8;
constexpr uint32_t USAGE_DYNAMIC = 0x200;
constexpr uint32_t LOCK_DISCARD = 0x2000;
constexpr uint32_t CLEAR_TARGET = 0x1;
constexpr uint32_t ADAPTER_DEFAULT = 0;
constexpr uint32_t DEVTYPE_HAL = 1;
constexpr uint32_t CREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t SWAPEFFECT_DISCARD = 1;
constexpr uint32_t SIZE_DEFAULT = 0xFFFFFFFF;    // take the size from the file
constexpr uint32_t FILTER_DEFAULT = 0xFFFFFFFF;  // the default filter
constexpr uint32_t FILTER_NONE = 1;              // no filtering (point sampling)

// The quad vertex: position, diffuse colour, one texture pair (24 bytes).
struct QuadVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The pre-transformed vertex: window pixels, rhw, one texture pair (24 bytes).
struct TextVertex {
    float x, y, z, rhw;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 24 && sizeof(TextVertex) == 24);

struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    PixelFormat format = FMT_UNKNOWN;
};

struct PresentParams {
    uint32_t backBufferWidth = 0, backBufferHeight = 0;  // 0 = the window's client area
    PixelFormat backBufferFormat = FMT_UNKNOWN;
    uint32_t backBufferCount = 0;
    uint32_t swapEffect = 0;
    WindowHandle deviceWindow = nullptr;
    bool windowed = false;
    bool enableAutoDepthStencil = false;
};

struct SurfaceDesc {
    PixelFormat format = FMT_UNKNOWN;
    uint32_t width = 0, height = 0;
};

struct ImageInfo {
    uint32_t width = 0, height = 0;
    PixelFormat format = FMT_UNKNOWN;
};

class GfxTexture : public PlatformObject {
public:
    virtual Status GetLevelDesc(uint32_t level, SurfaceDesc* desc) = 0;
};

class GfxVertexBuffer : public PlatformObject {
public:
    // A writable pointer to the buffer's bytes [offset, offset + size) until Unlock;
    // size 0 = the whole buffer. The contents are kept for the whole run.
    virtual Status Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
    virtual Status Unlock() = 0;
};

// A GDI-style font description.
struct FontDesc {
    int32_t height = 0;  // negative = character height in pixels
    int32_t width = 0;
    int32_t weight = 0;  // 700 = bold
    bool italic = false;
    char faceName[32] = {};
};

class GfxFont : public PlatformObject {
public:
    // Draws count bytes of text (-1 = up to the terminating zero) into rect
    // (back-buffer pixels, origin top left); format 0 = left, top, clipped to rect.
    // Returns the text height, or 0 on failure.
    virtual int DrawText(const char* text, int count, const Rect* rect, uint32_t format,
                         uint32_t colour) = 0;
};
constexpr uint32_t DT_LEFT = 0x0;
constexpr uint32_t DT_NOCLIP = 0x100;

class GfxDevice : public PlatformObject {
public:
    virtual Status Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour,
                         float z, uint32_t stencil) = 0;
    virtual Status BeginScene() = 0;
    virtual Status EndScene() = 0;
    virtual Status Present(const Rect* source, const Rect* dest, WindowHandle overrideWindow,
                           const void* dirtyRegion) = 0;
    // 1: Present waits for the display's next refresh (vertical sync); 0: it
    // shows the frame at once (the default). ERR_NOTAVAILABLE when the
    // renderer cannot wait for the display (software drawing, offscreen).
    virtual Status SetPresentInterval(uint32_t interval) = 0;
    virtual Status SetTransform(TransformKind kind, const Matrix4* matrix) = 0;
    virtual Status SetRenderState(RenderStateKind state, uint32_t value) = 0;
    virtual Status GetRenderState(RenderStateKind state, uint32_t* value) = 0;
    virtual Status SetTextureStageState(uint32_t stage, TextureStageStateKind kind,
                                        uint32_t value) = 0;
    virtual Status SetTexture(uint32_t stage, GfxTexture* texture) = 0;
    virtual Status SetVertexShader(uint32_t fvf) = 0;
    virtual Status SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride) = 0;
    virtual Status DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                                 uint32_t primitiveCount) = 0;
    virtual Status CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                      MemoryPool pool, GfxVertexBuffer** buffer) = 0;

    // Used by the utility calls below.
    virtual Status CreateTextureFromFile(const char* path, uint32_t width, uint32_t height,
                                         uint32_t mipLevels, uint32_t usage, PixelFormat format,
                                         MemoryPool pool, uint32_t filter, uint32_t mipFilter,
                                         uint32_t colourKey, GfxTexture** texture) = 0;
    virtual Status CreateFont(const FontDesc& desc, GfxFont** font) = 0;
};

// The graphics object, which creates the device.
class GfxSystem : public PlatformObject {
public:
    virtual Status GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) = 0;
    virtual Status CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow,
                                uint32_t behaviourFlags, PresentParams* params,
                                GfxDevice** device) = 0;
};

// The installed graphics implementation.
class GraphicsBackend {
public:
    virtual ~GraphicsBackend() = default;
    virtual GfxSystem* CreateGfxSystem(uint32_t sdkVersion) = 0;  // null = no graphics
    virtual Status GetImageInfoFromFile(const char* path, ImageInfo* info) = 0;
};
void InstallGraphicsBackend(GraphicsBackend* backend);

// The calls the game makes. Paths may use '\' or '/' as the directory separator.
GfxSystem* CreateGfxSystem(uint32_t sdkVersion);  // null when no graphics are installed
Status CreateTextureFromFileEx(GfxDevice* device, const char* path, uint32_t width, uint32_t height,
                               uint32_t mipLevels, uint32_t usage, PixelFormat format,
                               MemoryPool pool, uint32_t filter, uint32_t mipFilter,
                               uint32_t colourKey, ImageInfo* info, void* palette,
                               GfxTexture** texture);
Status GetImageInfoFromFile(const char* path, ImageInfo* info);
Status CreateFontIndirect(GfxDevice* device, const FontDesc* desc, GfxFont** font);
