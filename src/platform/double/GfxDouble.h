#pragma once
// The test double of the graphics service: it draws nothing, records every
// call with its arguments in order, keeps the device state as a real device
// would, and fails any chosen operation with a chosen code.
//
//   GfxDouble& gfx = InstallGfxDouble();   // a fresh double, installed as the backend
//   gfx.Fail("SetTexture", ERR_INVALIDCALL);             // every SetTexture fails
//   gfx.Fail("DrawPrimitive", ERR_INVALIDCALL, kFailOnce);  // only the next DrawPrimitive
//   gfx.FailNth("SetTransform", 3, ERR_INVALIDCALL);     // the 3rd SetTransform of the run
//   gfx.FailFile("CircusBack2.bmp", ERR_FILENOTFOUND);   // texture loads of that file
//   gfx.FailWhen("SetTexture", ERR_INVALIDCALL,
//                [&](const GfxCall& c) { return c.texture == seesawTex; });
// (the shared rules and countdown of every double: Failures.h; a misspelt
// operation name throws)
//   gfx.AddPicture("Clown.tga", 64, 64);  // a picture that needs no file
//   ... run the code under test ...
//   gfx.Count("DrawPrimitive"); gfx.calls[i].op; gfx.draws[0].texture->path;
//   gfx.draws[0].worldX(); gfx.texts[0].text; gfx.TextureOf(ptr)->width
//
// Each call of InstallGfxDouble() replaces the previous double (references to
// it become invalid) and installs the new one; UninstallGfxDouble() removes it
// and installs no graphics. Objects the game still holds stay valid: they stop
// recording once their double is gone.
//
// Operation names (the `op` of calls and failures): CreateGfxSystem,
// GetAdapterDisplayMode, CreateDevice, Clear, BeginScene, EndScene, Present,
// SetPresentInterval,
// SetTransform, SetRenderState, GetRenderState, SetTextureStageState,
// SetTexture, SetVertexShader, SetStreamSource, DrawPrimitive,
// CreateVertexBuffer, Lock, Unlock, GetLevelDesc, CreateTextureFromFile,
// GetImageInfoFromFile, CreateFont, DrawText, and Release (recorded when an
// object is freed; it cannot fail).
//
// A failing call returns the code (CreateGfxSystem returns null, DrawText 0),
// changes no state, and is recorded with its result. Its out-pointers are set
// to null. Failures are checked in the order they were added; the first rule
// that matches and has calls left decides.
//
// As on the real device: BeginScene inside a scene, EndScene outside one,
// DrawPrimitive outside a scene (unless requireScene is false), without a
// stream source, or reading past the end of the buffer, and Lock/Unlock out
// of turn fail with ERR_INVALIDCALL. The initial states are those of a fresh
// device: blending off, source blend ONE, destination blend ZERO, lighting on,
// texture factor 0xFFFFFFFF; stage 0 colour MODULATE(TEXTURE, CURRENT), alpha
// SELECTARG1(TEXTURE, CURRENT); identity transforms.
//
// Picture files: CreateTextureFromFile and GetImageInfoFromFile read the
// size from the real file's header (paths may use '\'), or from AddPicture;
// a texture created with an explicit width/height gets that size.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../common/GfxRules.h"
#include "Failures.h"
#include "platform/Graphics.h"

class GfxDoubleTexture;
class GfxDoubleBuffer;
class GfxDouble;

// One recorded call. Only the fields of that operation are filled.
struct GfxCall {
    std::string op;
    Status result = S_OK_STATUS;
    // SetTransform.
    TransformKind transform = TS_WORLD;
    Matrix4 matrix{};
    // SetRenderState, GetRenderState (value set or read), Clear (colour),
    // SetVertexShader (the format), SetStreamSource (the stride).
    RenderStateKind renderState = RS_LIGHTING;
    uint32_t value = 0;
    // SetTextureStageState, SetTexture, SetStreamSource (the stream).
    uint32_t stage = 0;
    TextureStageStateKind stageState = TSS_COLOROP;
    // SetTexture (the texture set), CreateTextureFromFile (the texture made).
    GfxTexture* texture = nullptr;
    // SetStreamSource, Lock, Unlock, CreateVertexBuffer (the buffer made).
    GfxVertexBuffer* buffer = nullptr;
    // DrawPrimitive.
    PrimitiveType primitive = PT_TRIANGLEFAN;
    uint32_t startVertex = 0;
    uint32_t primitiveCount = 0;
    // CreateVertexBuffer (length, usage, fvf, pool), Lock (offset, size, flags),
    // Clear (rectCount, flags, z, stencil).
    uint32_t length = 0, usage = 0, fvf = 0, flags = 0, offset = 0, size = 0;
    MemoryPool pool = POOL_DEFAULT;
    float z = 0.0f;
    uint32_t stencil = 0, rectCount = 0;
    // CreateTextureFromFile, GetImageInfoFromFile (path as passed).
    std::string path;
    uint32_t width = 0, height = 0, mipLevels = 0, filter = 0, mipFilter = 0, colourKey = 0;
    PixelFormat format = FMT_UNKNOWN;
    // DrawText, CreateFont.
    std::string text;
    Rect rect{};
    uint32_t colour = 0;
    FontDesc font{};
    // Release: what was freed ("texture", "buffer", "font", "device", "system").
    std::string object;
    const void* released = nullptr;

    float translationX() const { return matrix.m[3][0]; }
    float translationY() const { return matrix.m[3][1]; }
};

// The device state at one successful DrawPrimitive, with the vertices it read.
struct GfxDraw {
    PrimitiveType primitive = PT_TRIANGLEFAN;
    uint32_t startVertex = 0;
    uint32_t primitiveCount = 0;
    GfxDoubleTexture* texture = nullptr;  // stage 0, may be null
    GfxDoubleBuffer* buffer = nullptr;
    uint32_t stride = 0;
    uint32_t fvf = 0;
    Matrix4 world{}, view{}, projection{};
    std::map<uint32_t, uint32_t> renderStates;  // every state, by kind
    uint32_t stageStates[8] = {};               // stage 0, by TextureStageStateKind
    std::vector<uint8_t> vertices;              // the bytes the draw read

    float worldX() const { return world.m[3][0]; }
    float worldY() const { return world.m[3][1]; }
    uint32_t State(RenderStateKind kind) const;
    // The i-th vertex read, in the layouts of the two formats the game uses.
    QuadVertex Quad(size_t i) const;
    TextVertex Text(size_t i) const;
    size_t VertexCount() const { return stride == 0 ? 0 : vertices.size() / stride; }
};

struct GfxTextRecord {
    std::string text;  // the bytes drawn (count applied)
    Rect rect{};
    uint32_t format = 0;
    uint32_t colour = 0;
    int32_t fontHeight = 0;
    std::string fontFace;
};

class GfxDoubleTexture : public GfxTexture {
public:
    GfxDoubleTexture(std::weak_ptr<GfxDouble*> owner, std::string path, uint32_t width,
                     uint32_t height);
    ~GfxDoubleTexture() override;
    Status GetLevelDesc(uint32_t level, SurfaceDesc* desc) override;

    std::string path;  // as passed
    uint32_t width = 0, height = 0;
    uint32_t colourKey = 0;
    uint32_t mipLevels = 0;
    PixelFormat format = FMT_A8R8G8B8;
    MemoryPool pool = POOL_MANAGED;

private:
    std::weak_ptr<GfxDouble*> owner_;
};

class GfxDoubleBuffer : public GfxVertexBuffer {
public:
    GfxDoubleBuffer(std::weak_ptr<GfxDouble*> owner, uint32_t length, uint32_t usage, uint32_t fvf,
                    MemoryPool pool);
    ~GfxDoubleBuffer() override;
    Status Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
    Status Unlock() override;

    std::vector<uint8_t> bytes;  // the contents, readable at any time
    uint32_t usage = 0, fvf = 0;
    MemoryPool pool = POOL_DEFAULT;
    bool locked = false;
    int locks = 0;  // successful locks so far

    // The i-th vertex of the contents, in the 24-byte layouts.
    QuadVertex Quad(size_t i) const;
    TextVertex Text(size_t i) const;

private:
    std::weak_ptr<GfxDouble*> owner_;
};

class GfxDouble : public GraphicsBackend {
public:
    GfxDouble();
    ~GfxDouble() override;
    GfxDouble(const GfxDouble&) = delete;
    GfxDouble& operator=(const GfxDouble&) = delete;

    // ---- Failures ----
    // The next `times` calls of op (after `skip` that pass) fail with code.
    void Fail(const std::string& op, Status code, int times = kFailAlways, int skip = 0);
    // Only the n-th call of op (counted from the install, 1-based) fails.
    void FailNth(const std::string& op, int n, Status code);
    // CreateTextureFromFile (or `op`) of every path that contains `pathPart`
    // ('\' and '/' compare equal) fails with code.
    void FailFile(const std::string& pathPart, Status code, int times = kFailAlways,
                  const std::string& op = "CreateTextureFromFile");
    // op fails whenever the predicate holds for the call's arguments.
    void FailWhen(const std::string& op, Status code, std::function<bool(const GfxCall&)> when,
                  int times = kFailAlways);
    void ClearFailures();

    // ---- Pictures ----
    // A picture that needs no file (matched on the path as normalised: '\' = '/').
    void AddPicture(const std::string& path, uint32_t width, uint32_t height,
                    PixelFormat format = FMT_A8R8G8B8);

    // ---- What the double saw ----
    int Count(const std::string& op) const;  // calls of op so far (failed ones too)
    std::vector<const GfxCall*> CallsOf(const std::string& op) const;
    std::vector<std::string> Ops() const;  // the op names of every call, in order
    // The texture behind a pointer the game holds, or null if it is not one of ours.
    GfxDoubleTexture* TextureOf(GfxTexture* texture) const;
    GfxDoubleBuffer* BufferOf(GfxVertexBuffer* buffer) const;
    void ClearRecords();  // forget calls, draws and texts (state and objects stay)

    std::vector<GfxCall> calls;        // every call, in order
    std::vector<GfxDraw> draws;        // every successful DrawPrimitive
    std::vector<GfxTextRecord> texts;  // every successful DrawText
    int liveTextures = 0, liveBuffers = 0, liveFonts = 0, liveDevices = 0, liveSystems = 0;
    int presents = 0;  // successful Presents

    // ---- Settings ----
    DisplayMode displayMode{1024, 768, 60, FMT_X8R8G8B8};
    bool requireScene = true;      // DrawPrimitive outside BeginScene/EndScene fails
    bool offersVsync = false;      // SetPresentInterval(1) succeeds (a renderer with vertical sync)
    uint32_t presentInterval = 0;  // what SetPresentInterval last set

    // ---- The device state (what the next draw would use) ----
    struct DeviceState {
        std::map<uint32_t, uint32_t> renderStates;
        uint32_t stageStates[kGfxStages][kGfxStageStates] = {};
        GfxTexture* texture[kGfxStages] = {};
        GfxVertexBuffer* stream = nullptr;
        uint32_t stride = 0;
        uint32_t fvf = 0;
        Matrix4 world{}, view{}, projection{};
        bool inScene = false;
    };
    DeviceState state;
    void ResetDeviceState();  // a fresh device's state (CreateDevice does this)

    // ---- GraphicsBackend ----
    GfxSystem* CreateGfxSystem(uint32_t sdkVersion) override;
    Status GetImageInfoFromFile(const char* path, ImageInfo* info) override;

    // Used by the double's objects: counts the call and answers with the code
    // of the first failure rule that matches it (0 if none); Record keeps it.
    Status Check(const GfxCall& call);
    void Record(GfxCall call);
    Status PictureSize(const char* path, ImageInfo* info);

private:
    FailureRules<std::string, GfxCall, Status> rules_;
    std::map<std::string, int> counts_;
    std::map<std::string, ImageInfo> pictures_;
    std::shared_ptr<GfxDouble*> self_;

public:
    std::weak_ptr<GfxDouble*> Self() const { return self_; }
};

// Installs a fresh double as the graphics backend and returns it.
GfxDouble& InstallGfxDouble();
// Removes the installed double; no graphics are installed afterwards.
void UninstallGfxDouble();
