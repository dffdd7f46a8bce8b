// The SDL2 graphics device: vertices are transformed on the CPU into window
// pixels and drawn with SDL_Renderer. An axis-aligned unscaled quad is drawn
// as a copy of its texels (the same pixels, far cheaper); everything else goes
// through SDL_RenderGeometry. Pixel centres sit at half units, and a pixel is
// covered when its centre lies inside the quad (left and top edges included),
// so a 64 x 64 quad covers exactly 64 x 64 pixels wherever it stands.
//
// The frame is rendered into a texture; Present copies it to the window and
// keeps it as the window's last frame, which boxes and dialogs draw over.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "../common/GfxRules.h"
#include "../common/Picture.h"
#include "GfxSdl.h"
#include "GlProbe.h"
#include "SdlPlatform.h"
#include "SdlShared.h"

namespace {

bool g_copyPath = true;

struct Colour {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
Colour FromArgb(uint32_t c) {
    return Colour{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                  static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)};
}
uint8_t Mul(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Screen positions are kept to 1/256 of a pixel, as a rasteriser's sub-pixel
// grid does, so that half-unit edges (odd sizes) land exactly.
float Snap(float v) {
    return std::nearbyint(v * 256.0f) / 256.0f;
}

// The layout of a flexible vertex format.
struct VertexLayout {
    uint32_t size = 0;
    bool pretransformed = false;
    bool hasNormal = false;
    int diffuse = -1;  // byte offsets, -1 = absent
    int tex = -1;
};

bool ParseFvf(uint32_t fvf, VertexLayout* layout) {
    VertexLayout l;
    uint32_t position = fvf & 0xE;
    if (position == FVF_XYZ) {
        l.size = 12;
    } else if (position == FVF_XYZRHW) {
        l.size = 16;
        l.pretransformed = true;
    } else {
        return false;  // blend weights are not supported
    }
    if ((fvf & 0x10) != 0) {  // normal
        l.hasNormal = true;
        l.size += 12;
    }
    if ((fvf & 0x20) != 0) {  // point size
        l.size += 4;
    }
    if ((fvf & FVF_DIFFUSE) != 0) {
        l.diffuse = static_cast<int>(l.size);
        l.size += 4;
    }
    if ((fvf & 0x80) != 0) {  // specular
        l.size += 4;
    }
    uint32_t texSets = (fvf >> 8) & 0xF;
    if (texSets > 8 || (fvf >> 16) != 0) {
        return false;  // only two-float coordinate sets
    }
    if (texSets > 0) {
        l.tex = static_cast<int>(l.size);
    }
    l.size += texSets * 8;
    *layout = l;
    return true;
}

// Which inputs a texture-stage operation multiplies together.
struct Inputs {
    bool texture = false, diffuse = false, factor = false;
};
Inputs InputOf(uint32_t arg) {
    Inputs in;
    switch (arg & 0xF) {
        case TA_DIFFUSE:
        case TA_CURRENT:  // stage 0: the diffuse colour
            in.diffuse = true;
            break;
        case TA_TEXTURE:
            in.texture = true;
            break;
        case TA_TFACTOR:
            in.factor = true;
            break;
        default:
            break;  // specular and the rest: white
    }
    return in;
}
Inputs Combine(uint32_t op, uint32_t arg1, uint32_t arg2) {
    Inputs a = InputOf(arg1), b = InputOf(arg2);
    switch (op) {
        case TOP_DISABLE:
            return Inputs{false, true, false};
        case TOP_SELECTARG1:
            return a;
        case TOP_SELECTARG2:
            return b;
        default:  // MODULATE, and the operations we draw as MODULATE
            return Inputs{a.texture || b.texture, a.diffuse || b.diffuse, a.factor || b.factor};
    }
}

struct ScreenVertex {
    float x = 0, y = 0, u = 0, v = 0;
    Colour colour;
    bool usable = true;  // in front of the viewer and within the depth range
};

float Cross(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool Near(float a, float b) {
    return std::fabs(a - b) < 1e-3f;
}
bool SameColour(const Colour& a, const Colour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Two triangles that tile an axis-aligned rectangle with a linear, unflipped
// texture mapping and one colour: drawn as a copy.
struct RectQuad {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
    Colour colour;
};
bool AsRect(const ScreenVertex* t0[3], const ScreenVertex* t1[3], RectQuad* q) {
    const ScreenVertex* all[6] = {t0[0], t0[1], t0[2], t1[0], t1[1], t1[2]};
    float left = all[0]->x, right = all[0]->x, top = all[0]->y, bottom = all[0]->y;
    for (const ScreenVertex* v : all) {
        left = std::min(left, v->x);
        right = std::max(right, v->x);
        top = std::min(top, v->y);
        bottom = std::max(bottom, v->y);
    }
    if (!(right > left) || !(bottom > top)) {
        return false;
    }
    const ScreenVertex* corner[4] = {};
    int sums[2] = {0, 0};
    for (int i = 0; i < 6; ++i) {
        const ScreenVertex* v = all[i];
        bool atLeft = v->x == left, atRight = v->x == right;
        bool atTop = v->y == top, atBottom = v->y == bottom;
        if (!(atLeft || atRight) || !(atTop || atBottom)) {
            return false;
        }
        int c = (atRight ? 1 : 0) | (atBottom ? 2 : 0);
        if (corner[c] == nullptr) {
            corner[c] = v;
        } else if (corner[c]->u != v->u || corner[c]->v != v->v ||
                   !SameColour(corner[c]->colour, v->colour)) {
            return false;
        }
        sums[i / 3] += c;
        if (!SameColour(v->colour, all[0]->colour)) {
            return false;
        }
    }
    for (const ScreenVertex* c : corner) {
        if (c == nullptr) {
            return false;
        }
    }
    // Each triangle leaves out one corner; together they cover the rectangle
    // only if those corners are opposite (0-3 or 1-2).
    int missing0 = 6 - sums[0], missing1 = 6 - sums[1];
    if ((missing0 ^ missing1) != 3 || Cross(*t0[0], *t0[1], *t0[2]) <= 0 ||
        Cross(*t1[0], *t1[1], *t1[2]) <= 0) {
        return false;
    }
    // u follows x alone and v follows y alone, unflipped.
    if (corner[0]->u != corner[2]->u || corner[1]->u != corner[3]->u ||
        corner[0]->v != corner[1]->v || corner[2]->v != corner[3]->v) {
        return false;
    }
    *q = RectQuad{left,         top,          right,        bottom,        corner[0]->u,
                  corner[0]->v, corner[3]->u, corner[3]->v, all[0]->colour};
    return true;
}

// The first pixel whose centre lies at or beyond an edge.
int FirstPixel(float edge) {
    return static_cast<int>(std::ceil(edge - 0.5f));
}

SDL_BlendMode BlendOf(uint32_t enabled, uint32_t src, uint32_t dst) {
    if (enabled == 0 || (src == BLEND_ONE && dst == BLEND_ZERO)) {
        return SDL_BLENDMODE_NONE;
    }
    if (src == BLEND_SRCALPHA && dst == BLEND_ONE) {
        return SDL_BLENDMODE_ADD;
    }
    return SDL_BLENDMODE_BLEND;  // source alpha over inverse source alpha, and the rest
}

class SdlVertexBuffer : public GfxVertexBuffer {
public:
    SdlVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf)
        : bytes(length, 0), usage_(usage), fvf_(fvf) {}

    Status Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t /*flags*/) override {
        if (data == nullptr) {
            return ERR_INVALIDCALL;
        }
        *data = nullptr;
        if (locked_ || offset >= bytes.size()) {
            return ERR_INVALIDCALL;
        }
        uint64_t length = size == 0 ? bytes.size() - offset : size;
        if (uint64_t{offset} + length > bytes.size()) {
            return ERR_INVALIDCALL;
        }
        locked_ = true;
        *data = bytes.data() + offset;
        return S_OK_STATUS;
    }
    Status Unlock() override {
        if (!locked_) {
            return ERR_INVALIDCALL;
        }
        locked_ = false;
        return S_OK_STATUS;
    }

    std::vector<uint8_t> bytes;

private:
    uint32_t usage_, fvf_;
    bool locked_ = false;
};

// The memory surface of the offscreen graphics, and its renderer.
struct Offscreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};
Offscreen g_offscreen;

class SdlGfxDevice : public GfxDevice {
public:
    // window = null: the offscreen surface. Otherwise the frame goes into one
    // of two target textures, swapped at every Present.
    SdlGfxDevice(SDL_Renderer* renderer, SdlWindowContext* window, int width, int height)
        : window_(window), width_(width), height_(height) {
        target_ = std::make_shared<SdlDrawTarget>();
        target_->renderer = renderer;
        target_->window = window;
        if (window_ != nullptr && SDL_RenderTargetSupported(renderer)) {
            // The software renderer copies the frame to the window's own
            // surface at every Present: in the window's format that is a memcpy.
            uint32_t format = SDL_PIXELFORMAT_ARGB8888;
            SDL_RendererInfo info;
            if (SDL_GetRendererInfo(renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
                uint32_t windowFormat = SDL_GetWindowPixelFormat(window_->window);
                if (windowFormat == SDL_PIXELFORMAT_RGB888 ||
                    windowFormat == SDL_PIXELFORMAT_ARGB8888) {
                    format = windowFormat;
                }
            }
            for (SDL_Texture*& t : target_->frames) {
                t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, width, height);
                if (t != nullptr) {
                    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
                }
            }
            if (target_->frames[0] == nullptr || target_->frames[1] == nullptr) {
                target_->DestroyFrames();  // draw straight to the window; no last frame is kept
            }
        }
        target_->texture = target_->frames[0];
        auto& targets = Registry().targets;
        targets.erase(
            std::remove_if(targets.begin(), targets.end(),
                           [](const std::weak_ptr<SdlDrawTarget>& t) { return t.expired(); }),
            targets.end());
        targets.push_back(target_);
        ResetStates();
    }

    ~SdlGfxDevice() override {
        target_->alive = false;
        target_->DestroyFrames();
    }

    Status Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour,
                 float /*z*/, uint32_t /*stencil*/) override {
        if ((rectCount > 0 && rects == nullptr) || flags == 0 || (flags & ~CLEAR_TARGET) != 0) {
            return ERR_INVALIDCALL;  // there is no depth or stencil buffer
        }
        if (!Usable()) {
            return ERR_NOTAVAILABLE;
        }
        SDL_Renderer* r = target_->renderer;
        target_->Ensure();
        Colour c = FromArgb(colour);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        if (rectCount == 0) {
            return SDL_RenderClear(r) == 0 ? S_OK_STATUS : ERR_FAIL;
        }
        for (uint32_t i = 0; i < rectCount; ++i) {
            SDL_Rect area{rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                          rects[i].bottom - rects[i].top};
            if (area.w > 0 && area.h > 0) {
                SDL_RenderFillRect(r, &area);
            }
        }
        return S_OK_STATUS;
    }

    Status BeginScene() override {
        if (inScene_) {
            return ERR_INVALIDCALL;
        }
        inScene_ = true;
        return S_OK_STATUS;
    }

    Status EndScene() override {
        if (!inScene_) {
            return ERR_INVALIDCALL;
        }
        inScene_ = false;
        return S_OK_STATUS;
    }

    Status Present(const Rect*, const Rect*, WindowHandle, const void*) override {
        if (!Usable()) {
            return ERR_NOTAVAILABLE;
        }
        SDL_Renderer* r = target_->renderer;
        if (window_ == nullptr) {
            SDL_RenderFlush(r);
            return S_OK_STATUS;
        }
        SDL_Texture* frame = target_->frames[current_];
        if (frame != nullptr) {
            SdlPresentFrame(*window_, frame);  // scaled into the window as it is now
        } else {
            SDL_RenderPresent(r);
        }
        if (frame != nullptr) {
            window_->lastFrame = frame;
            current_ ^= 1;
            target_->texture = target_->frames[current_];
        }
        return S_OK_STATUS;
    }

    Status SetPresentInterval(uint32_t interval) override {
        if (interval > 1) {
            return ERR_INVALIDCALL;
        }
        if (!Usable()) {
            return ERR_NOTAVAILABLE;
        }
        SDL_RendererInfo info{};
        const bool software = window_ == nullptr ||
                              SDL_GetRendererInfo(target_->renderer, &info) != 0 ||
                              (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (software) {
            return interval == 0 ? S_OK_STATUS : ERR_NOTAVAILABLE;  // it never waits
        }
        return SDL_RenderSetVSync(target_->renderer, static_cast<int>(interval)) == 0
                   ? S_OK_STATUS
                   : ERR_NOTAVAILABLE;
    }

    Status SetTransform(TransformKind kind, const Matrix4* matrix) override {
        if (matrix == nullptr) {
            return ERR_INVALIDCALL;
        }
        switch (kind) {
            case TS_WORLD:
                world_ = *matrix;
                break;
            case TS_VIEW:
                view_ = *matrix;
                break;
            case TS_PROJECTION:
                projection_ = *matrix;
                break;
            default:
                return ERR_INVALIDCALL;
        }
        combinedDirty_ = true;
        return S_OK_STATUS;
    }

    Status SetRenderState(RenderStateKind kind, uint32_t value) override {
        if (static_cast<uint32_t>(kind) >= kStates) {
            return ERR_INVALIDCALL;
        }
        renderStates_[kind] = value;
        return S_OK_STATUS;
    }

    Status GetRenderState(RenderStateKind kind, uint32_t* value) override {
        if (value == nullptr || static_cast<uint32_t>(kind) >= kStates) {
            return ERR_INVALIDCALL;
        }
        *value = renderStates_[kind];
        return S_OK_STATUS;
    }

    Status SetTextureStageState(uint32_t stage, TextureStageStateKind kind,
                                uint32_t value) override {
        if (stage >= kStages || static_cast<uint32_t>(kind) >= kStageStates) {
            return ERR_INVALIDCALL;
        }
        stageStates_[stage][kind] = value;
        return S_OK_STATUS;
    }

    Status SetTexture(uint32_t stage, GfxTexture* texture) override {
        if (stage >= kStages) {
            return ERR_INVALIDCALL;
        }
        if (texture != nullptr && dynamic_cast<SdlGfxTexture*>(texture) == nullptr) {
            return ERR_INVALIDCALL;  // not one of this service's textures
        }
        textures_[stage] = static_cast<SdlGfxTexture*>(texture);
        return S_OK_STATUS;
    }

    Status SetVertexShader(uint32_t fvf) override {
        VertexLayout layout;
        if (!ParseFvf(fvf, &layout)) {
            return ERR_INVALIDCALL;
        }
        fvf_ = fvf;
        layout_ = layout;
        return S_OK_STATUS;
    }

    Status SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride) override {
        if (stream != 0) {
            return ERR_INVALIDCALL;
        }
        if (buffer != nullptr && dynamic_cast<SdlVertexBuffer*>(buffer) == nullptr) {
            return ERR_INVALIDCALL;
        }
        stream_ = static_cast<SdlVertexBuffer*>(buffer);
        stride_ = stride;
        return S_OK_STATUS;
    }

    Status DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                         uint32_t primitiveCount) override {
        const uint32_t count = PrimitiveVertexCount(type, primitiveCount);
        if (!inScene_ || count == 0 || stream_ == nullptr || fvf_ == 0 || stride_ < layout_.size) {
            return ERR_INVALIDCALL;
        }
        const uint64_t end = (uint64_t{startVertex} + count) * stride_;
        if (end > stream_->bytes.size()) {
            return ERR_INVALIDCALL;
        }
        if (!Usable()) {
            return ERR_NOTAVAILABLE;
        }
        target_->Ensure();
        Transform(startVertex, count);
        if (lettering_) {
            OutlineLettering(type, primitiveCount);
        }
        Rasterise(type, primitiveCount);
        return S_OK_STATUS;
    }

    Status CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool /*pool*/,
                              GfxVertexBuffer** buffer) override {
        if (buffer == nullptr) {
            return ERR_INVALIDCALL;
        }
        *buffer = nullptr;
        if (length == 0) {
            return ERR_INVALIDCALL;
        }
        *buffer = new SdlVertexBuffer(length, usage, fvf);
        return S_OK_STATUS;
    }

    Status CreateTextureFromFile(const char* path, uint32_t width, uint32_t height,
                                 uint32_t /*mipLevels*/, uint32_t /*usage*/, PixelFormat /*format*/,
                                 MemoryPool /*pool*/, uint32_t /*filter*/, uint32_t /*mipFilter*/,
                                 uint32_t colourKey, GfxTexture** texture) override {
        if (path == nullptr || texture == nullptr) {
            return ERR_INVALIDCALL;
        }
        *texture = nullptr;
        if (!Usable()) {
            return ERR_NOTAVAILABLE;
        }
        DecodedPicture picture;
        Status status = LoadPictureFile(path, &picture);
        if (Failed(status)) {
            return status;
        }
        picture::ApplyColourKey(picture.texels.data(), picture.texels.size(), colourKey);
        uint32_t w = width == 0 || width == SIZE_DEFAULT ? picture.width : width;
        uint32_t h = height == 0 || height == SIZE_DEFAULT ? picture.height : height;
        if (w > picture::kMaxDimension || h > picture::kMaxDimension) {
            return ERR_INVALIDCALL;
        }
        if (w != picture.width || h != picture.height) {
            Resample(&picture, w, h);
        }
        SDL_Texture* made =
            SDL_CreateTexture(target_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                              static_cast<int>(w), static_cast<int>(h));
        if (made == nullptr) {
            return ERR_OUTOFVIDEOMEMORY;
        }
        SDL_UpdateTexture(made, nullptr, picture.texels.data(), static_cast<int>(w * 4));
        SDL_SetTextureScaleMode(made, SDL_ScaleModeNearest);  // point filtering
        SDL_SetTextureBlendMode(made, SDL_BLENDMODE_NONE);
        auto* created = new SdlGfxTexture(made, w, h);
        created->opaque = std::all_of(picture.texels.begin(), picture.texels.end(),
                                      [](uint32_t t) { return t >= 0xFF000000u; });
        created->visible = VisibleArea(picture);
        *texture = created;
        return S_OK_STATUS;
    }

    Status CreateFont(const FontDesc& desc, GfxFont** font) override {
        if (font == nullptr) {
            return ERR_INVALIDCALL;
        }
        *font = nullptr;
        if (!Usable()) {
            return ERR_NOTAVAILABLE;
        }
        return CreateSdlFont(target_, desc, font);
    }

private:
    static constexpr uint32_t kStates = kGfxRenderStates;
    static constexpr uint32_t kStages = kGfxStages;
    static constexpr uint32_t kStageStates = kGfxStageStates;

    bool Usable() const { return target_->Usable(); }

    // A fresh device's states.
    void ResetStates() {
        std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
        renderStates_[RS_SRCBLEND] = BLEND_ONE;
        renderStates_[RS_DESTBLEND] = BLEND_ZERO;
        renderStates_[RS_LIGHTING] = 1;
        renderStates_[RS_TEXTUREFACTOR] = 0xFFFFFFFF;
        for (uint32_t s = 0; s < kStages; ++s) {
            std::fill(std::begin(stageStates_[s]), std::end(stageStates_[s]), 0u);
            stageStates_[s][TSS_COLOROP] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
            stageStates_[s][TSS_COLORARG1] = TA_TEXTURE;
            stageStates_[s][TSS_COLORARG2] = TA_CURRENT;
            stageStates_[s][TSS_ALPHAOP] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
            stageStates_[s][TSS_ALPHAARG1] = TA_TEXTURE;
            stageStates_[s][TSS_ALPHAARG2] = TA_CURRENT;
        }
        MatrixIdentity(&world_);
        MatrixIdentity(&view_);
        MatrixIdentity(&projection_);
    }

    static SDL_Rect VisibleArea(const DecodedPicture& p) {
        int left = static_cast<int>(p.width), right = -1, top = -1, bottom = -1;
        for (uint32_t y = 0; y < p.height; ++y) {
            const uint32_t* row = &p.texels[size_t{y} * p.width];
            int first = -1, last = -1;
            for (uint32_t x = 0; x < p.width; ++x) {
                if ((row[x] >> 24) != 0) {
                    first = first < 0 ? static_cast<int>(x) : first;
                    last = static_cast<int>(x);
                }
            }
            if (first >= 0) {
                top = top < 0 ? static_cast<int>(y) : top;
                bottom = static_cast<int>(y);
                left = std::min(left, first);
                right = std::max(right, last);
            }
        }
        return top < 0 ? SDL_Rect{0, 0, 0, 0}
                       : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    }

    static void Resample(DecodedPicture* picture, uint32_t w, uint32_t h) {
        std::vector<uint32_t> out(size_t{w} * h);
        for (uint32_t y = 0; y < h; ++y) {
            uint32_t sy = static_cast<uint32_t>((uint64_t{y} * 2 + 1) * picture->height / (2 * h));
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t sx =
                    static_cast<uint32_t>((uint64_t{x} * 2 + 1) * picture->width / (2 * w));
                out[size_t{y} * w + x] = picture->texels[size_t{sy} * picture->width + sx];
            }
        }
        picture->texels = std::move(out);
        picture->width = w;
        picture->height = h;
    }

    // Reads `count` vertices from the stream into window pixels with their
    // final colour (the stage's diffuse and texture-factor inputs applied).
    void Transform(uint32_t start, uint32_t count) {
        if (combinedDirty_) {
            Matrix4 worldView;
            MatrixMultiply(&worldView, world_, view_);
            MatrixMultiply(&combined_, worldView, projection_);
            combinedDirty_ = false;
        }
        const uint32_t* stage = stageStates_[0];
        Inputs rgb = Combine(stage[TSS_COLOROP], stage[TSS_COLORARG1], stage[TSS_COLORARG2]);
        Inputs alpha =
            stage[TSS_COLOROP] == TOP_DISABLE
                ? rgb
                : Combine(stage[TSS_ALPHAOP], stage[TSS_ALPHAARG1], stage[TSS_ALPHAARG2]);
        texture_ = textures_[0] != nullptr && textures_[0]->texture != nullptr &&
                           (rgb.texture || alpha.texture)
                       ? textures_[0]
                       : nullptr;
        const Colour factor = FromArgb(renderStates_[RS_TEXTUREFACTOR]);
        // Pre-transformed textured triangles tinted by the texture factor are
        // lettering in a picture font (the medals' points).
        lettering_ = layout_.pretransformed && texture_ != nullptr && rgb.factor;
        // Lighting without lights leaves only the vertex alpha; pre-transformed
        // vertices are never lit.
        const bool unlitBlack =
            renderStates_[RS_LIGHTING] != 0 && !layout_.pretransformed && !layout_.hasNormal;

        screen_.resize(count);
        const uint8_t* base = stream_->bytes.data() + size_t{start} * stride_;
        const Matrix4& m = combined_;
        const float halfW = static_cast<float>(width_) * 0.5f;
        const float halfH = static_cast<float>(height_) * 0.5f;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = base + size_t{i} * stride_;
            float pos[4];
            std::memcpy(pos, p, layout_.pretransformed ? 16 : 12);
            ScreenVertex& out = screen_[i];
            if (layout_.pretransformed) {
                out.x = Snap(pos[0]);
                out.y = Snap(pos[1]);
                out.usable = pos[2] >= 0.0f && pos[2] <= 1.0f;
            } else {
                float x = pos[0] * m.m[0][0] + pos[1] * m.m[1][0] + pos[2] * m.m[2][0] + m.m[3][0];
                float y = pos[0] * m.m[0][1] + pos[1] * m.m[1][1] + pos[2] * m.m[2][1] + m.m[3][1];
                float z = pos[0] * m.m[0][2] + pos[1] * m.m[1][2] + pos[2] * m.m[2][2] + m.m[3][2];
                float w = pos[0] * m.m[0][3] + pos[1] * m.m[1][3] + pos[2] * m.m[2][3] + m.m[3][3];
                out.usable = w > 0.0f && z >= -1e-5f * w && z <= w * (1.0f + 1e-5f);
                if (w <= 0.0f) {
                    w = 1.0f;
                }
                out.x = Snap((x / w + 1.0f) * halfW);
                out.y = Snap((1.0f - y / w) * halfH);
            }
            if (layout_.tex >= 0) {
                std::memcpy(&out.u, p + layout_.tex, 4);
                std::memcpy(&out.v, p + layout_.tex + 4, 4);
            } else {
                out.u = out.v = 0.0f;
            }
            uint32_t diffuseArgb = 0xFFFFFFFF;
            if (layout_.diffuse >= 0) {
                std::memcpy(&diffuseArgb, p + layout_.diffuse, 4);
            }
            Colour diffuse = FromArgb(diffuseArgb);
            if (unlitBlack) {
                diffuse.r = diffuse.g = diffuse.b = 0;
            }
            Colour c;
            if (rgb.diffuse) {
                c.r = diffuse.r, c.g = diffuse.g, c.b = diffuse.b;
            }
            if (rgb.factor) {
                c.r = Mul(c.r, factor.r), c.g = Mul(c.g, factor.g), c.b = Mul(c.b, factor.b);
            }
            if (alpha.diffuse) {
                c.a = diffuse.a;
            }
            if (alpha.factor) {
                c.a = Mul(c.a, factor.a);
            }
            out.colour = c;
        }
    }

    // Lettering reads on every part of the scene: each character is first drawn
    // in a dark colour one pixel out in the eight directions, at its own opacity,
    // and then in its colour on top. The outline stays inside the character's
    // own rectangle, so nothing is drawn where the lettering does not reach.
    void OutlineLettering(PrimitiveType type, uint32_t primitives) {
        SDL_Renderer* r = target_->renderer;
        const std::vector<ScreenVertex> lettering = screen_;
        // A triangle list draws one character per two triangles; anything else
        // is outlined as one piece.
        const bool perCharacter = type == PT_TRIANGLELIST;
        const uint32_t pieces = perCharacter ? (primitives + 1) / 2 : 1;
        for (uint32_t piece = 0; piece < pieces; ++piece) {
            const size_t first = perCharacter ? size_t{piece} * 6 : 0;
            const size_t count =
                perCharacter ? std::min<size_t>(6, lettering.size() - first) : lettering.size();
            const uint32_t triangles = perCharacter ? static_cast<uint32_t>(count / 3) : primitives;
            float left = lettering[first].x, right = left, top = lettering[first].y, bottom = top;
            for (size_t i = first; i < first + count; ++i) {
                left = std::min(left, lettering[i].x), right = std::max(right, lettering[i].x);
                top = std::min(top, lettering[i].y), bottom = std::max(bottom, lettering[i].y);
            }
            const SDL_Rect area{FirstPixel(left), FirstPixel(top),
                                FirstPixel(right) - FirstPixel(left),
                                FirstPixel(bottom) - FirstPixel(top)};
            if (area.w <= 0 || area.h <= 0 || triangles == 0) {
                continue;
            }
            SDL_RenderSetClipRect(r, &area);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) {
                        continue;
                    }
                    screen_.assign(lettering.begin() + static_cast<std::ptrdiff_t>(first),
                                   lettering.begin() + static_cast<std::ptrdiff_t>(first + count));
                    for (ScreenVertex& v : screen_) {
                        v.x += static_cast<float>(dx);
                        v.y += static_cast<float>(dy);
                        v.colour = Colour{24, 10, 28, v.colour.a};
                    }
                    Rasterise(perCharacter ? PT_TRIANGLELIST : type, triangles);
                }
            }
            SDL_RenderSetClipRect(r, nullptr);
        }
        screen_ = lettering;
    }

    void Rasterise(PrimitiveType type, uint32_t primitives) {
        SDL_Renderer* r = target_->renderer;
        blend_ = BlendOf(renderStates_[RS_ALPHABLENDENABLE], renderStates_[RS_SRCBLEND],
                         renderStates_[RS_DESTBLEND]);
        geometry_.clear();
        const ScreenVertex* tri[2][3];
        int pending = 0;  // triangles held back to see whether the next one completes a quad
        for (uint32_t t = 0; t < primitives; ++t) {
            uint32_t i0, i1, i2;
            if (type == PT_TRIANGLELIST) {
                i0 = 3 * t, i1 = 3 * t + 1, i2 = 3 * t + 2;
            } else if (type == PT_TRIANGLEFAN) {
                i0 = 0, i1 = t + 1, i2 = t + 2;
            } else if (t % 2 == 0) {  // strip
                i0 = t, i1 = t + 1, i2 = t + 2;
            } else {
                i0 = t + 1, i1 = t, i2 = t + 2;
            }
            const ScreenVertex* current[3] = {&screen_[i0], &screen_[i1], &screen_[i2]};
            if (pending == 1) {
                RectQuad quad;
                if (g_copyPath && AsRect(tri[0], current, &quad) && Copy(quad)) {
                    pending = 0;
                    continue;
                }
                AddTriangle(tri[0]);
            }
            std::copy(current, current + 3, tri[0]);
            pending = 1;
        }
        if (pending == 1) {
            AddTriangle(tri[0]);
        }
        FlushGeometry(r);
    }

    void AddTriangle(const ScreenVertex* const t[3]) {
        if (!t[0]->usable && !t[1]->usable && !t[2]->usable) {
            return;
        }
        if (Cross(*t[0], *t[1], *t[2]) <= 0) {
            return;  // counter-clockwise on the screen: the back face is culled
        }
        // SDL's triangles start at the whole pixel of a vertex's position; the
        // vertex is given as the first pixel whose centre it covers, so that
        // triangles and copies cover the same pixels.
        for (int k = 0; k < 3; ++k) {
            SDL_Vertex v;
            v.position = SDL_FPoint{static_cast<float>(FirstPixel(t[k]->x)),
                                    static_cast<float>(FirstPixel(t[k]->y))};
            v.color = SDL_Color{t[k]->colour.r, t[k]->colour.g, t[k]->colour.b, t[k]->colour.a};
            v.tex_coord = SDL_FPoint{t[k]->u, t[k]->v};
            geometry_.push_back(v);
        }
    }

    void FlushGeometry(SDL_Renderer* r) {
        if (geometry_.empty()) {
            return;
        }
        SDL_Texture* texture = texture_ != nullptr ? texture_->texture : nullptr;
        if (texture != nullptr) {
            bool opaque = texture_->opaque &&
                          std::all_of(geometry_.begin(), geometry_.end(),
                                      [](const SDL_Vertex& v) { return v.color.a == 255; });
            SetBlend(texture_, Effective(blend_, opaque));
        } else {
            SDL_SetRenderDrawBlendMode(r, blend_);
        }
        SDL_RenderGeometry(r, texture, geometry_.data(), static_cast<int>(geometry_.size()),
                           nullptr, 0);
        geometry_.clear();
    }

    // Source-alpha blending of opaque texels is a plain copy: the same pixels, far cheaper.
    static SDL_BlendMode Effective(SDL_BlendMode mode, bool opaque) {
        return mode == SDL_BLENDMODE_BLEND && opaque ? SDL_BLENDMODE_NONE : mode;
    }

    static void SetBlend(SdlGfxTexture* t, SDL_BlendMode mode) {
        if (t->blend != mode) {
            SDL_SetTextureBlendMode(t->texture, mode);
            t->blend = mode;
        }
    }

    // Draws a rectangle quad as a copy (or a fill without texture); false if
    // it is scaled or does not map whole texels, so triangles must draw it.
    bool Copy(const RectQuad& q) {
        SDL_Renderer* r = target_->renderer;
        int x0 = FirstPixel(q.left), y0 = FirstPixel(q.top);
        if (texture_ == nullptr) {
            FlushGeometry(r);
            SDL_Rect area{x0, y0, FirstPixel(q.right) - x0, FirstPixel(q.bottom) - y0};
            SDL_SetRenderDrawBlendMode(r, blend_);
            SDL_SetRenderDrawColor(r, q.colour.r, q.colour.g, q.colour.b, q.colour.a);
            if (area.w > 0 && area.h > 0) {
                SDL_RenderFillRect(r, &area);
            }
            return true;
        }
        const float tw = static_cast<float>(texture_->width);
        const float th = static_cast<float>(texture_->height);
        const float sx = q.u0 * tw, sy = q.v0 * th;
        const float sw = (q.u1 - q.u0) * tw, sh = (q.v1 - q.v0) * th;
        if (!(sw > 0.5f) || !(sh > 0.5f) || !Near(sw, q.right - q.left) ||
            !Near(sh, q.bottom - q.top) || !Near(sx, std::round(sx)) || !Near(sy, std::round(sy)) ||
            !Near(sw, std::round(sw)) || !Near(sh, std::round(sh))) {
            return false;
        }
        SDL_Rect src{static_cast<int>(std::round(sx)), static_cast<int>(std::round(sy)),
                     static_cast<int>(std::round(sw)), static_cast<int>(std::round(sh))};
        if (src.x < 0 || src.y < 0 || src.x + src.w > static_cast<int>(texture_->width) ||
            src.y + src.h > static_cast<int>(texture_->height)) {
            return false;  // wraps around the texture
        }
        FlushGeometry(r);
        const SDL_BlendMode mode = Effective(blend_, texture_->opaque && q.colour.a == 255);
        if (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_ADD) {
            // Texels of alpha 0 change nothing: copy only the part that has any.
            SDL_Rect part;
            if (!SDL_IntersectRect(&src, &texture_->visible, &part)) {
                return true;
            }
            x0 += part.x - src.x;
            y0 += part.y - src.y;
            src = part;
        }
        SDL_Rect dst{x0, y0, src.w, src.h};
        uint32_t modulation = static_cast<uint32_t>(q.colour.a) << 24 |
                              static_cast<uint32_t>(q.colour.r) << 16 |
                              static_cast<uint32_t>(q.colour.g) << 8 | q.colour.b;
        if (texture_->modulation != modulation) {
            SDL_SetTextureColorMod(texture_->texture, q.colour.r, q.colour.g, q.colour.b);
            SDL_SetTextureAlphaMod(texture_->texture, q.colour.a);
            texture_->modulation = modulation;
        }
        SetBlend(texture_, mode);
        SDL_RenderCopy(r, texture_->texture, &src, &dst);
        return true;
    }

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
};

class SdlGfxSystem : public GfxSystem {
public:
    explicit SdlGfxSystem(bool offscreen) : offscreen_(offscreen) {}

    Status GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) override {
        if (mode == nullptr || adapter != ADAPTER_DEFAULT) {
            return ERR_INVALIDCALL;
        }
        if (offscreen_) {
            if (g_offscreen.surface == nullptr) {
                return ERR_NOTAVAILABLE;
            }
            *mode = DisplayMode{static_cast<uint32_t>(g_offscreen.surface->w),
                                static_cast<uint32_t>(g_offscreen.surface->h), 60, FMT_X8R8G8B8};
            return S_OK_STATUS;
        }
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
            return ERR_NOTAVAILABLE;
        }
        mode->width = static_cast<uint32_t>(desktop.w);
        mode->height = static_cast<uint32_t>(desktop.h);
        mode->refreshRate = static_cast<uint32_t>(desktop.refresh_rate);
        mode->format = SDL_BITSPERPIXEL(desktop.format) == 16 ? FMT_R5G6B5 : FMT_X8R8G8B8;
        return S_OK_STATUS;
    }

    Status CreateDevice(uint32_t adapter, uint32_t /*deviceType*/, WindowHandle focusWindow,
                        uint32_t /*behaviourFlags*/, PresentParams* params,
                        GfxDevice** device) override {
        if (device == nullptr) {
            return ERR_INVALIDCALL;
        }
        *device = nullptr;
        if (params == nullptr || adapter != ADAPTER_DEFAULT) {
            return ERR_INVALIDCALL;
        }
        if (Registry().shutDown) {
            return ERR_NOTAVAILABLE;
        }
        if (offscreen_) {
            if (g_offscreen.renderer == nullptr) {
                return ERR_NOTAVAILABLE;
            }
            params->backBufferWidth = static_cast<uint32_t>(g_offscreen.surface->w);
            params->backBufferHeight = static_cast<uint32_t>(g_offscreen.surface->h);
            *device = new SdlGfxDevice(g_offscreen.renderer, nullptr, g_offscreen.surface->w,
                                       g_offscreen.surface->h);
            return S_OK_STATUS;
        }
        WindowHandle handle = params->deviceWindow != nullptr ? params->deviceWindow : focusWindow;
        SdlWindowContext* context = SdlContextOf(handle);
        if (context == nullptr || context->window == nullptr) {
            return ERR_INVALIDCALL;
        }
        SDL_Renderer* renderer = SdlGetOrCreateRenderer(*context);
        if (renderer == nullptr) {
            return ERR_NOTAVAILABLE;
        }
        int w = static_cast<int>(params->backBufferWidth);
        int h = static_cast<int>(params->backBufferHeight);
        if (w <= 0 || h <= 0) {
            w = context->clientWidth;  // the client area, not the window's size on the screen
            h = context->clientHeight;
        }
        params->backBufferWidth = static_cast<uint32_t>(w);
        params->backBufferHeight = static_cast<uint32_t>(h);
        *device = new SdlGfxDevice(renderer, context, w, h);
        return S_OK_STATUS;
    }

private:
    bool offscreen_;
};

class SdlGraphics : public GraphicsBackend {
public:
    explicit SdlGraphics(bool offscreen) : offscreen_(offscreen) {}
    GfxSystem* CreateGfxSystem(uint32_t sdkVersion) override {
        if (sdkVersion != GFX_SDK_VERSION || Registry().shutDown) {
            return nullptr;
        }
        return new SdlGfxSystem(offscreen_);
    }
    Status GetImageInfoFromFile(const char* path, ImageInfo* info) override {
        return picture::ReadFileInfo(path, info);
    }

private:
    bool offscreen_;
};

SdlGraphics g_windowGraphics(false);
SdlGraphics g_offscreenGraphics(true);

// Whether OpenGL, which SDL's accelerated renderer would use, is itself drawn
// by the CPU (Mesa's llvmpipe and friends): SDL's software renderer is then
// far cheaper. Probed once on a hidden window of its own.
bool GlIsSoftwareRasteriser() {
    static int answer = -1;
    if (answer >= 0) {
        return answer == 1;
    }
    answer = 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
        std::strcmp(driver, "offscreen") == 0) {
        return false;
    }
    answer = IsSoftwareGlRenderer(QueryGlRenderer()) ? 1 : 0;
    return answer == 1;
}

}  // namespace

// ---- Textures ----

SdlGfxTexture::SdlGfxTexture(SDL_Texture* t, uint32_t w, uint32_t h)
    : texture(t), width(w), height(h) {
    Registry().textures.insert(this);
}

SdlGfxTexture::~SdlGfxTexture() {
    Detach();
    Registry().textures.erase(this);
}

void SdlGfxTexture::Detach() {
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
}

Status SdlGfxTexture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) {
    if (desc == nullptr || level != 0) {
        return ERR_INVALIDCALL;  // one level
    }
    desc->format = FMT_A8R8G8B8;
    desc->width = width;
    desc->height = height;
    return S_OK_STATUS;
}

GfxRegistry& Registry() {
    static GfxRegistry* registry = new GfxRegistry;  // outlives every static object
    return *registry;
}

// ---- The renderer choice ----

SDL_Renderer* SdlGetOrCreateRenderer(SdlWindowContext& context) {
    if (context.renderer != nullptr || context.window == nullptr) {
        return context.renderer;
    }
    SDL_Renderer* renderer = nullptr;
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if ((forced == nullptr || *forced == '\0') && GlIsSoftwareRasteriser()) {
        // The window's own framebuffer, not an OpenGL texture standing in for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(context.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(context.window, -1, 0);
    }
    context.renderer = renderer;
    return renderer;
}

// ---- Installation ----

bool InstallSdlGraphics() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    Registry().shutDown = false;
    InstallGraphicsBackend(&g_windowGraphics);
    return true;
}

bool InstallSdlOffscreenGraphics(int width, int height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (g_offscreen.surface == nullptr || g_offscreen.surface->w != width ||
        g_offscreen.surface->h != height || Registry().shutDown) {
        if (g_offscreen.renderer != nullptr) {
            SdlShutdownGraphics();  // what was made for the old surface goes with it
            SDL_DestroyRenderer(g_offscreen.renderer);
            g_offscreen.renderer = nullptr;
        }
        if (g_offscreen.surface != nullptr) {
            SDL_FreeSurface(g_offscreen.surface);
        }
        g_offscreen.surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (g_offscreen.surface == nullptr) {
            return false;
        }
        g_offscreen.renderer = SDL_CreateSoftwareRenderer(g_offscreen.surface);
        if (g_offscreen.renderer == nullptr) {
            return false;
        }
    }
    Registry().shutDown = false;
    InstallGraphicsBackend(&g_offscreenGraphics);
    return true;
}

bool ReadOffscreenFrame(OffscreenFrame* frame) {
    if (frame == nullptr || g_offscreen.renderer == nullptr) {
        return false;
    }
    SDL_RenderFlush(g_offscreen.renderer);
    SDL_Surface* s = g_offscreen.surface;
    frame->width = s->w;
    frame->height = s->h;
    frame->pixels.resize(static_cast<size_t>(s->w) * s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        std::memcpy(&frame->pixels[static_cast<size_t>(y) * s->w],
                    static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    }
    SDL_UnlockSurface(s);
    return true;
}

void SetGfxCopyPath(bool enabled) {
    g_copyPath = enabled;
}

void SdlDrawTarget::DestroyFrames() {
    if (renderer != nullptr) {
        SDL_Texture* now = SDL_GetRenderTarget(renderer);
        if (now != nullptr && (now == frames[0] || now == frames[1])) {
            SDL_SetRenderTarget(renderer, nullptr);
        }
    }
    if (window != nullptr && window->lastFrame != nullptr &&
        (window->lastFrame == frames[0] || window->lastFrame == frames[1])) {
        window->lastFrame = nullptr;
    }
    for (SDL_Texture*& t : frames) {
        if (t != nullptr && renderer != nullptr) {
            SDL_DestroyTexture(t);
        }
        t = nullptr;
    }
    texture = nullptr;
}

void SdlShutdownGraphics() {
    GfxRegistry& registry = Registry();
    for (const std::weak_ptr<SdlDrawTarget>& weak : registry.targets) {
        if (std::shared_ptr<SdlDrawTarget> target = weak.lock()) {
            target->DestroyFrames();
            target->renderer = nullptr;
        }
    }
    registry.targets.clear();
    for (SdlGfxTexture* t : registry.textures) {
        t->Detach();
    }
    for (SdlGfxFont* f : registry.fonts) {
        f->Detach();
    }
    registry.shutDown = true;
}
