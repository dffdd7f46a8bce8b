// The graphics double's system, device and font: each call is counted, checked
// against the failure rules, validated, carried out on the double's state and
// recorded (see GfxDouble.h).
#include "GfxDoubleSystem.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "../common/GfxRules.h"
#include "../common/Picture.h"
#include "GfxDouble.h"

namespace {

// Supplies the fake objects the code under test drives: NewDoubleSystem makes a system, the system
// makes devices, and a device makes fonts, buffers and textures, all passing on the same weak
// owner. A method copies its arguments into a GfxCall and hands it to Run with a lambda that
// validates them and does the work. The setters store into the one DeviceState of the double, and
// DrawPrimitive reads it back and snapshots it. CreateDevice resets that state, so it comes before
// any setting. The lambdas check for a null double, since these objects can outlive it.
class DoubleFont : public GfxFont {
public:
    DoubleFont(std::weak_ptr<GfxDouble*> owner, const FontDesc& desc)
        : owner_(std::move(owner)), desc_(desc) {}
    ~DoubleFont() override { RecordRelease(owner_, "font", this, &GfxDouble::liveFonts); }

    int DrawText(const char* text, int count, const Rect* rect, uint32_t format,
                 uint32_t colour) override {
        GfxCall call;
        call.op = "DrawText";
        if (text != nullptr) {
            // The text must be null-terminated even when count is given, because its full length
            // is measured first. A negative count takes the whole string; "Score" with count 3
            // records "Sco", and a count beyond the end is cut to the length.
            size_t length = std::strlen(text);
            if (count >= 0) {
                length = std::min(length, static_cast<size_t>(count));
            }
            call.text.assign(text, length);
        }
        if (rect != nullptr) {
            call.rect = *rect;
        }
        call.flags = format;
        call.colour = colour;
        Status status = Run(owner_, call, [&](GfxDouble* d, const GfxCall& c) -> Status {
            if (text == nullptr || rect == nullptr) {
                return ERR_INVALIDCALL;
            }
            // Without a double there is nowhere to keep the text, but the call still succeeds and
            // returns a height.
            if (d != nullptr) {
                d->texts.push_back(
                    {c.text, c.rect, format, colour, desc_.height, std::string(desc_.faceName)});
            }
            return S_OK_STATUS;
        });
        if (Failed(status)) {
            return 0;
        }
        // Height is worked out from the clipped text, with no wrapping to the rectangle. "A\nB" at
        // height -20 gives 2 lines of 20, so 40. Empty text still counts as one line, and a font
        // height of 0 is taken as 16.
        int lines = 1 + static_cast<int>(std::count(call.text.begin(), call.text.end(), '\n'));
        int lineHeight = desc_.height < 0 ? -desc_.height : (desc_.height > 0 ? desc_.height : 16);
        return lines * lineHeight;
    }

private:
    std::weak_ptr<GfxDouble*> owner_;
    FontDesc desc_;
};

class DoubleDevice : public GfxDevice {
public:
    explicit DoubleDevice(std::weak_ptr<GfxDouble*> owner) : owner_(std::move(owner)) {}
    ~DoubleDevice() override { RecordRelease(owner_, "device", this, &GfxDouble::liveDevices); }

    Status Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                 uint32_t stencil) override {
        GfxCall call;
        call.op = "Clear";
        call.rectCount = rectCount;
        call.flags = flags;
        // The colour goes into both value and colour, so a test can read either field.
        call.value = colour;
        call.colour = colour;
        call.z = z;
        call.stencil = stencil;
        return Run(owner_, call, [&](GfxDouble*, const GfxCall&) -> Status {
            // There is no depth or stencil buffer to clear.
            if ((rectCount > 0 && rects == nullptr) || (flags & ~CLEAR_TARGET) != 0 || flags == 0) {
                return ERR_INVALIDCALL;
            }
            return S_OK_STATUS;
        });
    }

    Status BeginScene() override {
        GfxCall call;
        call.op = "BeginScene";
        return Run(owner_, call, [](GfxDouble* d, const GfxCall&) -> Status {
            if (d == nullptr) {
                return S_OK_STATUS;
            }
            // Scenes do not nest: a second BeginScene is refused and leaves the first one open.
            if (d->state.inScene) {
                return ERR_INVALIDCALL;
            }
            d->state.inScene = true;
            return S_OK_STATUS;
        });
    }

    Status EndScene() override {
        GfxCall call;
        call.op = "EndScene";
        return Run(owner_, call, [](GfxDouble* d, const GfxCall&) -> Status {
            if (d == nullptr) {
                return S_OK_STATUS;
            }
            // DrawPrimitive looks at the same flag, so an EndScene that fails leaves drawing
            // allowed.
            if (!d->state.inScene) {
                return ERR_INVALIDCALL;
            }
            d->state.inScene = false;
            return S_OK_STATUS;
        });
    }

    Status Present(const Rect*, const Rect*, WindowHandle, const void*) override {
        GfxCall call;
        call.op = "Present";
        return Run(owner_, call, [](GfxDouble* d, const GfxCall&) -> Status {
            if (d != nullptr) {
                // Counts successful presents only, whereas Count("Present") includes the failed
                // ones. The scene flag is neither checked nor changed here.
                ++d->presents;
            }
            return S_OK_STATUS;
        });
    }

    Status SetPresentInterval(uint32_t interval) override {
        GfxCall call;
        call.op = "SetPresentInterval";
        call.value = interval;
        return Run(owner_, call, [](GfxDouble* d, const GfxCall& c) -> Status {
            // The range is tested before vertical sync support: 2 is an invalid call whatever
            // offersVsync says, while 1 without it is merely not available. Interval 0 needs no
            // support. Unlike most calls here, this one fails when the double is gone.
            if (d == nullptr || c.value > 1) {
                return ERR_INVALIDCALL;
            }
            if (c.value == 1 && !d->offersVsync) {
                return ERR_NOTAVAILABLE;
            }
            d->presentInterval = c.value;
            return S_OK_STATUS;
        });
    }

    Status SetTransform(TransformKind kind, const Matrix4* matrix) override {
        GfxCall call;
        call.op = "SetTransform";
        call.transform = kind;
        // A null matrix is still recorded, with the default matrix in the call, and then refused
        // below.
        if (matrix != nullptr) {
            call.matrix = *matrix;
        }
        return Run(owner_, call, [&](GfxDouble* d, const GfxCall&) -> Status {
            if (matrix == nullptr) {
                return ERR_INVALIDCALL;
            }
            Matrix4* target = nullptr;
            if (d != nullptr) {
                target = kind == TS_WORLD        ? &d->state.world
                         : kind == TS_VIEW       ? &d->state.view
                         : kind == TS_PROJECTION ? &d->state.projection
                                                 : nullptr;
            }
            // Tested on kind and not on target, because target is also null when there is no
            // double.
            if (kind != TS_WORLD && kind != TS_VIEW && kind != TS_PROJECTION) {
                return ERR_INVALIDCALL;
            }
            if (target != nullptr) {
                *target = *matrix;
            }
            return S_OK_STATUS;
        });
    }

    Status SetRenderState(RenderStateKind kind, uint32_t value) override {
        GfxCall call;
        call.op = "SetRenderState";
        call.renderState = kind;
        call.value = value;
        return Run(owner_, call, [&](GfxDouble* d, const GfxCall&) -> Status {
            // Only allowed kinds reach the map, so the renderStates copied into each draw hold
            // just those and the initial ones.
            if (!GfxRenderStateAllowed(static_cast<uint32_t>(kind))) {
                return ERR_INVALIDCALL;
            }
            if (d != nullptr) {
                d->state.renderStates[kind] = value;
            }
            return S_OK_STATUS;
        });
    }

    Status GetRenderState(RenderStateKind kind, uint32_t* value) override {
        GfxCall call;
        call.op = "GetRenderState";
        call.renderState = kind;
        // This lambda takes a mutable call, because the value read is known only inside it and has
        // to be written back into the record.
        Status status = Run(owner_, call, [&](GfxDouble* d, GfxCall& c) -> Status {
            if (value == nullptr || !GfxRenderStateAllowed(static_cast<uint32_t>(kind))) {
                return ERR_INVALIDCALL;
            }
            *value = 0;
            if (d != nullptr) {
                auto it = d->state.renderStates.find(kind);
                *value = it != d->state.renderStates.end() ? it->second : 0;
            }
            c.value = *value;
            return S_OK_STATUS;
        });
        return status;
    }

    Status SetTextureStageState(uint32_t stage, TextureStageStateKind kind,
                                uint32_t value) override {
        GfxCall call;
        call.op = "SetTextureStageState";
        call.stage = stage;
        call.stageState = kind;
        call.value = value;
        return Run(owner_, call, [&](GfxDouble* d, const GfxCall&) -> Status {
            // This check must come before the store below, which uses stage and kind directly as
            // array indexes.
            if (!GfxStageStateAllowed(stage, static_cast<uint32_t>(kind))) {
                return ERR_INVALIDCALL;
            }
            if (d != nullptr) {
                d->state.stageStates[stage][kind] = value;
            }
            return S_OK_STATUS;
        });
    }

    Status SetTexture(uint32_t stage, GfxTexture* texture) override {
        GfxCall call;
        call.op = "SetTexture";
        call.stage = stage;
        call.texture = texture;
        return Run(owner_, call, [&](GfxDouble* d, const GfxCall&) -> Status {
            if (!GfxStageAllowed(stage)) {
                return ERR_INVALIDCALL;
            }
            if (d != nullptr) {
                // Stores the bare pointer and takes no ownership; null unbinds the stage. A
                // texture bound to stage 0 must still be alive at the next DrawPrimitive, which
                // casts it.
                d->state.texture[stage] = texture;
            }
            return S_OK_STATUS;
        });
    }

    Status SetVertexShader(uint32_t fvf) override {
        GfxCall call;
        call.op = "SetVertexShader";
        call.fvf = fvf;
        call.value = fvf;
        return Run(owner_, call, [&](GfxDouble* d, const GfxCall&) -> Status {
            VertexLayout layout;
            // The layout is parsed only to prove the format valid. DrawPrimitive parses the stored
            // format again to get the vertex size.
            if (!ParseFvf(fvf, &layout)) {
                return ERR_INVALIDCALL;
            }
            if (d != nullptr) {
                d->state.fvf = fvf;
            }
            return S_OK_STATUS;
        });
    }

    Status SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride) override {
        GfxCall call;
        call.op = "SetStreamSource";
        call.stage = stream;
        call.buffer = buffer;
        call.value = stride;
        return Run(owner_, call, [&](GfxDouble* d, const GfxCall&) -> Status {
            // Stream 0 is the only one there is. The stride is not checked here, because the
            // format it must suit may be set later; DrawPrimitive compares the two.
            if (stream != 0) {
                return ERR_INVALIDCALL;
            }
            if (d != nullptr) {
                d->state.stream = buffer;
                d->state.stride = stride;
            }
            return S_OK_STATUS;
        });
    }

    Status DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                         uint32_t primitiveCount) override {
        GfxCall call;
        call.op = "DrawPrimitive";
        call.primitive = type;
        call.startVertex = startVertex;
        call.primitiveCount = primitiveCount;
        return Run(owner_, call, [&](GfxDouble* d, const GfxCall&) -> Status {
            if (d == nullptr) {
                return S_OK_STATUS;
            }
            const GfxDouble::DeviceState& s = d->state;
            uint32_t vertexCount = PrimitiveVertexCount(type, primitiveCount);
            // Null when no stream is set or the buffer is of another class; both are refused
            // below.
            GfxDoubleBuffer* buffer = d->BufferOf(s.stream);
            VertexLayout layout;
            // The order matters: layout.size is meaningful only after ParseFvf has succeeded. A
            // stride larger than the vertex is allowed, a smaller one is not.
            if ((d->requireScene && !s.inScene) || vertexCount == 0 || buffer == nullptr ||
                !ParseFvf(s.fvf, &layout) || s.stride < layout.size) {
                return ERR_INVALIDCALL;
            }
            // Worked out in 64 bits so that large arguments cannot wrap past the size check. Start
            // 4 with 4 vertices of stride 24 gives begin 96 and end 192, so a 192-byte buffer just
            // fits. The last vertex needs its full stride, padding included.
            uint64_t begin = uint64_t{startVertex} * s.stride;
            uint64_t end = begin + uint64_t{vertexCount} * s.stride;
            if (end > buffer->bytes.size()) {
                return ERR_INVALIDCALL;
            }
            GfxDraw draw;
            draw.primitive = type;
            draw.startVertex = startVertex;
            draw.primitiveCount = primitiveCount;
            // Drawing without a texture is valid and records null. Like buffer, this is a bare
            // pointer, usable only while the object lives.
            draw.texture = d->TextureOf(s.texture[0]);
            draw.buffer = buffer;
            draw.stride = s.stride;
            draw.fvf = s.fvf;
            draw.world = s.world;
            draw.view = s.view;
            draw.projection = s.projection;
            // States and matrices are copied, so later setter calls do not alter draws already
            // recorded.
            draw.renderStates = s.renderStates;
            // Only stage 0 is kept. The 8 matches the array in GfxDraw, and kGfxStageStates must
            // not be smaller.
            std::copy(std::begin(s.stageStates[0]), std::begin(s.stageStates[0]) + 8,
                      draw.stageStates);
            // The bytes are copied too, because the game may lock the buffer and overwrite it for
            // its next draw. Vertex 0 of the record is therefore vertex startVertex of the buffer.
            draw.vertices.assign(buffer->bytes.begin() + static_cast<ptrdiff_t>(begin),
                                 buffer->bytes.begin() + static_cast<ptrdiff_t>(end));
            d->draws.push_back(std::move(draw));
            return S_OK_STATUS;
        });
    }

    Status CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool,
                              GfxVertexBuffer** buffer) override {
        GfxCall call;
        call.op = "CreateVertexBuffer";
        call.length = length;
        call.usage = usage;
        call.fvf = fvf;
        call.pool = pool;
        // Cleared ahead of Run, so that a call failed by a rule also leaves the caller with null.
        if (buffer != nullptr) {
            *buffer = nullptr;
        }
        return Run(owner_, call, [&](GfxDouble* d, GfxCall& c) -> Status {
            if (buffer == nullptr || length == 0) {
                return ERR_INVALIDCALL;
            }
            // The buffer starts zero-filled. It is held by bare pointer only, here and in the
            // record, so releasing it is up to the caller.
            auto* made = new GfxDoubleBuffer(owner_, length, usage, fvf, pool);
            if (d != nullptr) {
                // The counter is raised here and not in the constructor, so each creating method
                // has to do it itself.
                ++d->liveBuffers;
            }
            c.buffer = made;
            *buffer = made;
            return S_OK_STATUS;
        });
    }

    Status CreateTextureFromFile(const char* path, uint32_t width, uint32_t height,
                                 uint32_t mipLevels, uint32_t usage, PixelFormat format,
                                 MemoryPool pool, uint32_t filter, uint32_t mipFilter,
                                 uint32_t colourKey, GfxTexture** texture) override {
        GfxCall call;
        call.op = "CreateTextureFromFile";
        call.path = path != nullptr ? path : "";
        call.width = width;
        call.height = height;
        call.mipLevels = mipLevels;
        call.usage = usage;
        call.format = format;
        call.pool = pool;
        call.filter = filter;
        call.mipFilter = mipFilter;
        call.colourKey = colourKey;
        if (texture != nullptr) {
            *texture = nullptr;
        }
        return Run(owner_, call, [&](GfxDouble* d, GfxCall& c) -> Status {
            if (path == nullptr || texture == nullptr) {
                return ERR_INVALIDCALL;
            }
            ImageInfo info;
            // The picture is looked up even when both sizes are given, so a missing file fails the
            // call. Pictures from AddPicture live in the double, so once it is gone only real
            // files are found.
            Status status =
                d != nullptr ? d->PictureSize(path, &info) : picture::ReadFileInfo(path, &info);
            if (Failed(status)) {
                return status;
            }
            // Each side is decided on its own: a 64 x 128 picture asked for with width 0 and
            // height 32 becomes 64 x 32.
            bool fromFileW = width == 0 || width == SIZE_DEFAULT;
            bool fromFileH = height == 0 || height == SIZE_DEFAULT;
            auto* made = new GfxDoubleTexture(owner_, call.path, fromFileW ? info.width : width,
                                              fromFileH ? info.height : height);
            made->colourKey = colourKey;
            made->mipLevels = mipLevels;
            // The texture gets this format whatever was requested; the requested one stays in the
            // recorded call.
            made->format = FMT_A8R8G8B8;
            made->pool = pool;
            if (d != nullptr) {
                ++d->liveTextures;
            }
            c.texture = made;
            *texture = made;
            return S_OK_STATUS;
        });
    }

    Status CreateFont(const FontDesc& desc, GfxFont** font) override {
        GfxCall call;
        call.op = "CreateFont";
        call.font = desc;
        // The face name is stored in text as well as in font, so it can be compared as a string.
        call.text = desc.faceName;
        if (font != nullptr) {
            *font = nullptr;
        }
        return Run(owner_, call, [&](GfxDouble* d, const GfxCall&) -> Status {
            if (font == nullptr) {
                return ERR_INVALIDCALL;
            }
            *font = new DoubleFont(owner_, desc);
            if (d != nullptr) {
                ++d->liveFonts;
            }
            return S_OK_STATUS;
        });
    }

private:
    std::weak_ptr<GfxDouble*> owner_;
};

class DoubleSystem : public GfxSystem {
public:
    explicit DoubleSystem(std::weak_ptr<GfxDouble*> owner) : owner_(std::move(owner)) {}
    ~DoubleSystem() override { RecordRelease(owner_, "system", this, &GfxDouble::liveSystems); }

    Status GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) override {
        GfxCall call;
        call.op = "GetAdapterDisplayMode";
        call.value = adapter;
        return Run(owner_, call, [&](GfxDouble* d, const GfxCall&) -> Status {
            if (mode == nullptr || adapter != ADAPTER_DEFAULT) {
                return ERR_INVALIDCALL;
            }
            *mode = d != nullptr ? d->displayMode : DisplayMode{1024, 768, 60, FMT_X8R8G8B8};
            return S_OK_STATUS;
        });
    }

    Status CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow,
                        uint32_t behaviourFlags, PresentParams* params,
                        GfxDevice** device) override {
        GfxCall call;
        call.op = "CreateDevice";
        call.value = adapter;
        // The adapter is recorded in value and the device type in usage, as GfxCall has no fields
        // of their own for them.
        call.usage = deviceType;
        call.flags = behaviourFlags;
        // The back buffer values are copied for the record only and are not validated.
        if (params != nullptr) {
            call.width = params->backBufferWidth;
            call.height = params->backBufferHeight;
            call.format = params->backBufferFormat;
        }
        if (device != nullptr) {
            *device = nullptr;
        }
        (void)focusWindow;
        return Run(owner_, call, [&](GfxDouble* d, const GfxCall&) -> Status {
            if (device == nullptr || params == nullptr || adapter != ADAPTER_DEFAULT) {
                return ERR_INVALIDCALL;
            }
            *device = new DoubleDevice(owner_);
            if (d != nullptr) {
                ++d->liveDevices;
                // All devices of a double share one state, so creating a second device also wipes
                // what was set through the first.
                d->ResetDeviceState();
            }
            return S_OK_STATUS;
        });
    }

private:
    std::weak_ptr<GfxDouble*> owner_;
};

}  // namespace

// Returns a bare pointer that the caller must release. It neither records anything nor raises
// liveSystems; GfxDouble::CreateGfxSystem does both.
GfxSystem* NewDoubleSystem(std::weak_ptr<GfxDouble*> owner) {
    return new DoubleSystem(std::move(owner));
}
