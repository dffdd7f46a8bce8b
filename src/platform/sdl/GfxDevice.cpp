// The graphics device's calls and states, its textures and its frame targets.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "../common/Picture.h"
#include "GfxDeviceSdl.h"
#include "GlProbe.h"
#include "PicturesAhead.h"

SdlGfxDevice::SdlGfxDevice(SDL_Renderer* renderer, SdlWindowContext* window, int width, int height,
                           SDL_Surface* pixels)
    : window_(window), width_(width), height_(height) {
    target_ = std::make_shared<SdlDrawTarget>();
    target_->renderer = renderer;
    target_->window = window;
    target_->surface = pixels;
    SDL_RendererInfo info;
    const bool software =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Offscreen, the surface keeps the last frame: it is drawn again only
    // where it changes. Software targets copy opaque pictures plain from
    // texels in their own format (see CreateTextureFromFile).
    inParts_ = window_ == nullptr;
    plainFormat_ = window_ == nullptr ? uint32_t{SDL_PIXELFORMAT_ARGB8888} : 0;
    // The software renderer's window: the frame is drawn into memory of ours
    // by a renderer of its own, kept between frames and drawn again only
    // where the next one changes, and written into the window at Present.
    SDL_Renderer* own =
        window_ != nullptr && software ? SdlFrameRenderer(*window_, width, height) : nullptr;
    if (own != nullptr) {
        target_->renderer = own;
        target_->surface = window_->frameSurface;
        inParts_ = true;
        plainFormat_ = window_->frameSurface->format->format;
    } else if (window_ != nullptr && SDL_RenderTargetSupported(renderer)) {
        // The software renderer copies the frame to the window's own
        // surface at every Present: in the window's format that is a memcpy.
        // It keeps one frame, the one the window shows, drawn again only
        // where the next one changes; an accelerated renderer draws each
        // frame whole into the other of two.
        uint32_t format = SDL_PIXELFORMAT_ARGB8888;
        if (software) {
            uint32_t windowFormat = SDL_GetWindowPixelFormat(window_->window);
            if (windowFormat == SDL_PIXELFORMAT_RGB888 ||
                windowFormat == SDL_PIXELFORMAT_ARGB8888) {
                format = windowFormat;
            }
        }
        const int count = software ? 1 : 2;
        for (int i = 0; i < count; ++i) {
            SDL_Texture*& t = target_->frames[i];
            t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, width, height);
            if (t != nullptr) {
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
            }
        }
        if (target_->frames[0] == nullptr || (!software && target_->frames[1] == nullptr)) {
            target_->DestroyFrames();  // draw straight to the window; no last frame is kept
        } else {
            inParts_ = software;
            plainFormat_ = software ? format : 0;
        }
    }
    target_->texture = target_->frames[0];
    auto& targets = Registry().targets;
    targets.erase(std::remove_if(targets.begin(), targets.end(),
                                 [](const std::weak_ptr<SdlDrawTarget>& t) { return t.expired(); }),
                  targets.end());
    targets.push_back(target_);
    target_->recorder = this;
    ResetStates();
}

// The recorded drawing is flushed first, while the target still works. The target is shared and
// may outlive the device, so its pointer back here is cleared and it is marked dead for the other
// holders.
SdlGfxDevice::~SdlGfxDevice() {
    Flush();  // offscreen, what was drawn stays in the surface
    target_->recorder = nullptr;
    target_->alive = false;
    target_->DestroyFrames();
}

Status SdlGfxDevice::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour,
                           float /*z*/, uint32_t /*stencil*/) {
    if ((rectCount > 0 && rects == nullptr) || flags == 0 || (flags & ~CLEAR_TARGET) != 0) {
        return ERR_INVALIDCALL;  // there is no depth or stencil buffer
    }
    if (!Usable()) {
        return ERR_NOTAVAILABLE;
    }
    RecordClear(rectCount, rects, colour);
    return S_OK_STATUS;
}

// Scenes do not nest: a second begin fails until EndScene. DrawPrimitive needs an open scene,
// while Clear and Present do not check for one.
Status SdlGfxDevice::BeginScene() {
    if (inScene_) {
        return ERR_INVALIDCALL;
    }
    inScene_ = true;
    return S_OK_STATUS;
}

Status SdlGfxDevice::EndScene() {
    if (!inScene_) {
        return ERR_INVALIDCALL;
    }
    inScene_ = false;
    return S_OK_STATUS;
}

Status SdlGfxDevice::Present(const Rect*, const Rect*, WindowHandle, const void*) {
    if (!Usable()) {
        return ERR_NOTAVAILABLE;
    }
    if (SkipUnchangedFrame()) {
        frame_.Reset();
        if (vsync_ && window_ != nullptr && window_->lastFrame != nullptr) {
            SdlPresentFrame(*window_, window_->lastFrame);  // the wait for the display
            shownWindowChanges_ = window_->windowChanges;
        }
        return S_OK_STATUS;
    }
    const ChangedArea changed = FrameChanges();
    if (inParts_ && drawn_ == 0 && PartsToDraw(frame_, changed, width_, height_, &partsToDraw_)) {
        DrawParts(partsToDraw_);
    } else {
        Flush();
    }
    SDL_Renderer* r = target_->renderer;
    if (window_ == nullptr) {
        SDL_RenderFlush(r);
        FramePresented(changed);
        return S_OK_STATUS;
    }
    if (target_->surface != nullptr) {
        SDL_RenderFlush(r);
        parts_.clear();
        for (const PixelRect& p : changed.rects) {
            parts_.push_back(SDL_Rect{p.left, p.top, p.right - p.left, p.bottom - p.top});
        }
        static const SDL_Rect kNothing{};
        if (changed.everything) {
            SdlPresentFrame(*window_, target_->surface, nullptr, -1);
        } else {
            SdlPresentFrame(*window_, target_->surface, parts_.empty() ? &kNothing : parts_.data(),
                            static_cast<int>(parts_.size()));
        }
        FramePresented(changed);
        StartPendingGlProbe();
        return S_OK_STATUS;
    }
    SDL_Texture* frame = target_->frames[current_];
    if (frame != nullptr) {
        // Scaled into the window as it is now; where the window still shows
        // the last frame, only the parts that can differ from it.
        parts_.clear();
        for (const PixelRect& p : changed.rects) {
            parts_.push_back(SDL_Rect{p.left, p.top, p.right - p.left, p.bottom - p.top});
        }
        static const SDL_Rect kNone{};
        if (changed.everything) {
            SdlPresentFrame(*window_, frame);
        } else {
            SdlPresentFrame(*window_, frame, parts_.empty() ? &kNone : parts_.data(),
                            static_cast<int>(parts_.size()));
        }
    } else {
        SDL_RenderPresent(r);
    }
    if (frame != nullptr) {
        window_->lastFrame = frame;
        if (target_->frames[1] != nullptr) {
            current_ ^= 1;
            target_->texture = target_->frames[current_];
        }
    }
    FramePresented(changed);
    StartPendingGlProbe();  // a frame is shown: a probe still to run no longer holds it up
    return S_OK_STATUS;
}

Status SdlGfxDevice::SetPresentInterval(uint32_t interval) {
    if (interval > 1) {
        return ERR_INVALIDCALL;
    }
    if (!Usable()) {
        return ERR_NOTAVAILABLE;
    }
    SDL_RendererInfo info{};
    // A renderer whose details cannot be read counts as software too. For these, interval 0
    // succeeds because it already holds, and 1 is refused.
    const bool software = window_ == nullptr ||
                          SDL_GetRendererInfo(target_->renderer, &info) != 0 ||
                          (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (software) {
        return interval == 0 ? S_OK_STATUS : ERR_NOTAVAILABLE;  // it never waits
    }
    if (SDL_RenderSetVSync(target_->renderer, static_cast<int>(interval)) != 0) {
        return ERR_NOTAVAILABLE;
    }
    // Set only once SDL has accepted the interval, since Present relies on it to decide whether an
    // unchanged frame must still wait.
    vsync_ = interval == 1;
    return S_OK_STATUS;
}

Status SdlGfxDevice::SetTransform(TransformKind kind, const Matrix4* matrix) {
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
    // The combined matrix is only marked stale here, so setting several matrices in a row costs no
    // multiplication. An unknown kind has returned before this and leaves everything as it was.
    combinedDirty_ = true;
    return S_OK_STATUS;
}

Status SdlGfxDevice::SetRenderState(RenderStateKind kind, uint32_t value) {
    // The unsigned cast lets one comparison refuse both negative kinds and those past the table.
    // The value itself is stored unchecked.
    if (static_cast<uint32_t>(kind) >= kStates) {
        return ERR_INVALIDCALL;
    }
    renderStates_[kind] = value;
    return S_OK_STATUS;
}

Status SdlGfxDevice::GetRenderState(RenderStateKind kind, uint32_t* value) {
    if (value == nullptr || static_cast<uint32_t>(kind) >= kStates) {
        return ERR_INVALIDCALL;
    }
    *value = renderStates_[kind];
    return S_OK_STATUS;
}

Status SdlGfxDevice::SetTextureStageState(uint32_t stage, TextureStageStateKind kind,
                                          uint32_t value) {
    if (stage >= kStages || static_cast<uint32_t>(kind) >= kStageStates) {
        return ERR_INVALIDCALL;
    }
    stageStates_[stage][kind] = value;
    return S_OK_STATUS;
}

Status SdlGfxDevice::SetTexture(uint32_t stage, GfxTexture* texture) {
    if (stage >= kStages) {
        return ERR_INVALIDCALL;
    }
    // The classes are final: comparing the type is enough, and far cheaper
    // than a cast on every draw.
    if (texture != nullptr && typeid(*texture) != typeid(SdlGfxTexture)) {
        return ERR_INVALIDCALL;  // not one of this service's textures
    }
    textures_[stage] = static_cast<SdlGfxTexture*>(texture);
    return S_OK_STATUS;
}

Status SdlGfxDevice::SetVertexShader(uint32_t fvf) {
    // Parsed into a local first, so a refused format leaves the previous format and layout in use
    // together.
    VertexLayout layout;
    if (!ParseFvf(fvf, &layout)) {
        return ERR_INVALIDCALL;
    }
    fvf_ = fvf;
    layout_ = layout;
    return S_OK_STATUS;
}

Status SdlGfxDevice::SetStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride) {
    if (stream != 0) {
        return ERR_INVALIDCALL;
    }
    if (buffer != nullptr && typeid(*buffer) != typeid(SdlVertexBuffer)) {
        return ERR_INVALIDCALL;
    }
    stream_ = static_cast<SdlVertexBuffer*>(buffer);
    stride_ = stride;
    return S_OK_STATUS;
}

Status SdlGfxDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                                   uint32_t primitiveCount) {
    const uint32_t count = PrimitiveVertexCount(type, primitiveCount);
    if (!inScene_ || count == 0 || stream_ == nullptr || fvf_ == 0 || stride_ < layout_.size) {
        return ERR_INVALIDCALL;
    }
    // The byte just past the last vertex, worked out in 64 bits so that a large start does not
    // wrap at 32: start 4, 6 vertices and stride 28 give 280, which must not exceed the buffer's
    // size.
    const uint64_t end = (uint64_t{startVertex} + count) * stride_;
    if (end > stream_->bytes.size()) {
        return ERR_INVALIDCALL;
    }
    if (!Usable()) {
        return ERR_NOTAVAILABLE;
    }
    // The recording step is not told the start vertex, so it depends on this call having just
    // prepared these vertices. What is recorded is drawn by a later flush.
    Transform(startVertex, count);
    RecordTriangles(type, primitiveCount);
    return S_OK_STATUS;
}

Status SdlGfxDevice::CreateVertexBuffer(uint32_t length, uint32_t /*usage*/, uint32_t /*fvf*/,
                                        MemoryPool /*pool*/, GfxVertexBuffer** buffer) {
    if (buffer == nullptr) {
        return ERR_INVALIDCALL;
    }
    *buffer = nullptr;
    if (length == 0) {
        return ERR_INVALIDCALL;
    }
    *buffer = new SdlVertexBuffer(length);
    return S_OK_STATUS;
}

Status SdlGfxDevice::CreateTextureFromFile(const char* path, uint32_t width, uint32_t height,
                                           uint32_t /*mipLevels*/, uint32_t /*usage*/,
                                           PixelFormat /*format*/, MemoryPool /*pool*/,
                                           uint32_t /*filter*/, uint32_t /*mipFilter*/,
                                           uint32_t colourKey, GfxTexture** texture) {
    if (path == nullptr || texture == nullptr) {
        return ERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (!Usable()) {
        return ERR_NOTAVAILABLE;
    }
    DecodedPicture picture;
    Status status = LoadPictureFileAhead(path, &picture);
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
    const bool opaque = std::all_of(picture.texels.begin(), picture.texels.end(),
                                    [](uint32_t t) { return t >= 0xFF000000u; });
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
    created->opaque = opaque;
    created->visible = VisibleArea(picture);
    if (opaque && plainFormat_ != 0) {
        // Its plain copies come from texels in the frame's own format (ARGB
        // texels of alpha 255 are the same bytes in RGB888, whose top byte is
        // unused): a row copy instead of a conversion pixel by pixel. Every
        // other drawing keeps the ARGB texels, which SDL blends faster. Rows
        // of a width one more than a multiple of four are never copied with
        // SDL's aligned copy, which streams past the cache what is blended
        // over at once; theirs are ordinary stores.
        const uint32_t rowTexels = w + (5 - w % 4) % 4;
        created->plain =
            SDL_CreateTexture(target_->renderer, plainFormat_, SDL_TEXTUREACCESS_STATIC,
                              static_cast<int>(rowTexels), static_cast<int>(h));
        if (created->plain != nullptr) {
            const SDL_Rect area{0, 0, static_cast<int>(w), static_cast<int>(h)};
            SDL_UpdateTexture(created->plain, &area, picture.texels.data(),
                              static_cast<int>(w * 4));
            SDL_SetTextureBlendMode(created->plain, SDL_BLENDMODE_NONE);
        }
    }
    if (target_->surface != nullptr) {
        created->texels = std::move(picture.texels);
    }
    *texture = created;
    return S_OK_STATUS;
}

Status SdlGfxDevice::CreateFont(const FontDesc& desc, GfxFont** font) {
    if (font == nullptr) {
        return ERR_INVALIDCALL;
    }
    *font = nullptr;
    if (!Usable()) {
        return ERR_NOTAVAILABLE;
    }
    // The font is given the shared target, not this device.
    return CreateSdlFont(target_, desc, font);
}

// A fresh device's states.
void SdlGfxDevice::ResetStates() {
    std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
    // One and zero together write the source over what is there, without mixing.
    renderStates_[RS_SRCBLEND] = BLEND_ONE;
    renderStates_[RS_DESTBLEND] = BLEND_ZERO;
    renderStates_[RS_LIGHTING] = 1;
    renderStates_[RS_TEXTUREFACTOR] = 0xFFFFFFFF;
    for (uint32_t s = 0; s < kStages; ++s) {
        std::fill(std::begin(stageStates_[s]), std::end(stageStates_[s]), 0u);
        // Only stage 0 starts active: it multiplies the texture's colour by the current one and
        // takes alpha from the texture alone. The later stages are disabled until set.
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

// Finds the smallest rectangle around the texels whose alpha is not 0. The edges start outside the
// picture so the first hit replaces them, and a top still at -1 means nothing is visible, giving
// an empty rectangle.
SDL_Rect SdlGfxDevice::VisibleArea(const DecodedPicture& p) {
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
    // Right and bottom are the last visible column and row, hence the 1 added: columns 2 to 5 give
    // a width of 4.
    return top < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

// Picks the source texel under the centre of each new one, without blending, so keyed texels get
// no mixed edges. From width 4 to 2, columns 0 and 1 read 1 and 3; from 2 to 4, the columns read
// 0, 0, 1, 1. The result stays below the source size.
void SdlGfxDevice::Resample(DecodedPicture* picture, uint32_t w, uint32_t h) {
    std::vector<uint32_t> out(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y) {
        uint32_t sy = static_cast<uint32_t>((uint64_t{y} * 2 + 1) * picture->height / (2 * h));
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t sx = static_cast<uint32_t>((uint64_t{x} * 2 + 1) * picture->width / (2 * w));
            out[size_t{y} * w + x] = picture->texels[size_t{sy} * picture->width + sx];
        }
    }
    // The size changes only now, since the loops above index the old texels by the old width and
    // height.
    picture->texels = std::move(out);
    picture->width = w;
    picture->height = h;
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
    if (window != nullptr && surface != nullptr && window->framePixels == surface) {
        window->framePixels = nullptr;
    }
    for (SDL_Texture*& t : frames) {
        if (t != nullptr && renderer != nullptr) {
            SDL_DestroyTexture(t);
        }
        t = nullptr;
    }
    texture = nullptr;
}
