// The device's rasteriser: vertices transformed into window pixels, quads
// that are axis-aligned unscaled rectangles drawn as copies, the rest as
// triangles through SDL_RenderGeometry.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GfxDeviceSdl.h"
#include "GfxOffscreen.h"

namespace {

bool g_copyPath = true;
bool g_coveredClearSkip = true;
bool g_ownCopies = true;

uint8_t Mul(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Screen positions are kept to 1/256 of a pixel, as a rasteriser's sub-pixel
// grid does, so that half-unit edges (odd sizes) land exactly.
float Snap(float v) {
    return std::nearbyint(v * 256.0f) / 256.0f;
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

float Cross(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool Near(float a, float b) {
    return std::fabs(a - b) < 1e-3f;
}
bool SameColour(const Colour& a, const Colour& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The vertices of triangle t of a list, fan or strip (strips alternate their
// winding).
void TriangleAt(PrimitiveType type, uint32_t t, uint32_t* i0, uint32_t* i1, uint32_t* i2) {
    if (type == PT_TRIANGLELIST) {
        *i0 = 3 * t, *i1 = 3 * t + 1, *i2 = 3 * t + 2;
    } else if (type == PT_TRIANGLEFAN) {
        *i0 = 0, *i1 = t + 1, *i2 = t + 2;
    } else if (t % 2 == 0) {  // strip
        *i0 = t, *i1 = t + 1, *i2 = t + 2;
    } else {
        *i0 = t + 1, *i1 = t, *i2 = t + 2;
    }
}

}  // namespace

// Two triangles that tile an axis-aligned rectangle with a linear, unflipped
// texture mapping and one colour: drawn as a copy.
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

// Reads `count` vertices from the stream into window pixels with their
// final colour (the stage's diffuse and texture-factor inputs applied).
void SdlGfxDevice::Transform(uint32_t start, uint32_t count) {
    if (combinedDirty_) {
        Matrix4 worldView;
        MatrixMultiply(&worldView, world_, view_);
        MatrixMultiply(&combined_, worldView, projection_);
        combinedDirty_ = false;
    }
    const uint32_t* stage = stageStates_[0];
    Inputs rgb = Combine(stage[TSS_COLOROP], stage[TSS_COLORARG1], stage[TSS_COLORARG2]);
    Inputs alpha = stage[TSS_COLOROP] == TOP_DISABLE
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
    blend_ = BlendOf(renderStates_[RS_ALPHABLENDENABLE], renderStates_[RS_SRCBLEND],
                     renderStates_[RS_DESTBLEND]);
    // Lighting without lights leaves only the vertex alpha; pre-transformed
    // vertices are never lit.
    const bool unlitBlack = renderStates_[RS_LIGHTING] != 0 && !layout_.pretransformed;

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

void SdlGfxDevice::Rasterise(PrimitiveType type, uint32_t primitives) {
    SDL_Renderer* r = target_->renderer;
    geometry_.clear();
    const ScreenVertex* tri[2][3];
    int pending = 0;  // triangles held back to see whether the next one completes a quad
    for (uint32_t t = 0; t < primitives; ++t) {
        uint32_t i0, i1, i2;
        TriangleAt(type, t, &i0, &i1, &i2);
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

// The pixels the draw in screen_ can change, as Rasterise draws it: a quad
// drawn as a copy changes its destination (for a blend, only where its
// texels have any alpha), anything else the pixels its vertices span with one
// to spare. Quads that SDL scales change texels when cut: `uncut`. False
// when vertices lie too far out to say.
bool SdlGfxDevice::DrawBounds(PrimitiveType type, uint32_t primitives, PixelRect* bounds,
                              bool* uncut) const {
    constexpr float kFar = 1 << 24;
    *bounds = PixelRect{};
    *uncut = false;
    for (const ScreenVertex& v : screen_) {
        if (!(std::fabs(v.x) < kFar) || !(std::fabs(v.y) < kFar)) {
            return false;
        }
    }
    auto spanned = [&](const ScreenVertex* const* t, int n) {
        float left = t[0]->x, right = left, top = t[0]->y, bottom = top;
        for (int k = 1; k < n; ++k) {
            left = std::min(left, t[k]->x), right = std::max(right, t[k]->x);
            top = std::min(top, t[k]->y), bottom = std::max(bottom, t[k]->y);
        }
        *bounds = Union(*bounds, PixelRect{static_cast<int>(std::floor(left)) - 1,
                                           static_cast<int>(std::floor(top)) - 1,
                                           static_cast<int>(std::ceil(right)) + 1,
                                           static_cast<int>(std::ceil(bottom)) + 1});
    };
    const ScreenVertex* held[3] = {};
    bool pending = false;
    for (uint32_t t = 0; t < primitives; ++t) {
        uint32_t i0, i1, i2;
        TriangleAt(type, t, &i0, &i1, &i2);
        if (i2 >= screen_.size()) {
            break;
        }
        const ScreenVertex* current[3] = {&screen_[i0], &screen_[i1], &screen_[i2]};
        if (pending) {
            RectQuad q;
            if (!lettering_ && g_copyPath && AsRect(held, current, &q)) {
                const int x0 = FirstPixel(q.left), y0 = FirstPixel(q.top);
                SDL_Rect src;
                SDL_Point at;
                if (texture_ == nullptr) {
                    *bounds = Union(*bounds,
                                    PixelRect{x0, y0, FirstPixel(q.right), FirstPixel(q.bottom)});
                    pending = false;
                    continue;
                }
                if (CopySource(q, *texture_, &src, &at)) {
                    const SDL_BlendMode mode =
                        Effective(blend_, texture_->opaque && q.colour.a == 255);
                    SDL_Rect part = src;
                    if ((mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_ADD) &&
                        !SDL_IntersectRect(&src, &texture_->visible, &part)) {
                        pending = false;
                        continue;  // changes nothing
                    }
                    const int x = at.x + part.x - src.x, y = at.y + part.y - src.y;
                    *bounds = Union(*bounds, PixelRect{x, y, x + part.w, y + part.h});
                    pending = false;
                    continue;
                }
                *uncut = true;  // a scaled copy
            }
            spanned(held, 3);
        }
        std::copy(current, current + 3, held);
        pending = true;
    }
    if (pending) {
        spanned(held, 3);
    }
    return true;
}

void SdlGfxDevice::AddTriangle(const ScreenVertex* const t[3]) {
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

void SdlGfxDevice::FlushGeometry(SDL_Renderer* r) {
    if (geometry_.empty()) {
        return;
    }
    SDL_Texture* texture = texture_ != nullptr ? texture_->texture : nullptr;
    if (texture != nullptr) {
        bool opaque =
            texture_->opaque && std::all_of(geometry_.begin(), geometry_.end(),
                                            [](const SDL_Vertex& v) { return v.color.a == 255; });
        SetBlend(texture_, Effective(blend_, opaque));
    } else {
        SDL_SetRenderDrawBlendMode(r, blend_);
    }
    SDL_RenderGeometry(r, texture, geometry_.data(), static_cast<int>(geometry_.size()), nullptr,
                       0);
    geometry_.clear();
}

// Source-alpha blending of opaque texels is a plain copy: the same pixels, far cheaper.
SDL_BlendMode SdlGfxDevice::Effective(SDL_BlendMode mode, bool opaque) {
    return mode == SDL_BLENDMODE_BLEND && opaque ? SDL_BLENDMODE_NONE : mode;
}

void SdlGfxDevice::SetBlend(SdlGfxTexture* t, SDL_BlendMode mode) {
    if (t->blend != mode) {
        SDL_SetTextureBlendMode(t->texture, mode);
        t->blend = mode;
    }
}

bool SdlGfxDevice::CopySource(const RectQuad& q, const SdlGfxTexture& t, SDL_Rect* src,
                              SDL_Point* at) {
    const float tw = static_cast<float>(t.width);
    const float th = static_cast<float>(t.height);
    const float sx = q.u0 * tw, sy = q.v0 * th;
    const float sw = (q.u1 - q.u0) * tw, sh = (q.v1 - q.v0) * th;
    if (!(sw > 0.5f) || !(sh > 0.5f) || !Near(sw, q.right - q.left) ||
        !Near(sh, q.bottom - q.top) || !Near(sx, std::round(sx)) || !Near(sy, std::round(sy)) ||
        !Near(sw, std::round(sw)) || !Near(sh, std::round(sh))) {
        return false;
    }
    *src = SDL_Rect{static_cast<int>(std::round(sx)), static_cast<int>(std::round(sy)),
                    static_cast<int>(std::round(sw)), static_cast<int>(std::round(sh))};
    if (src->x < 0 || src->y < 0 || src->x + src->w > static_cast<int>(t.width) ||
        src->y + src->h > static_cast<int>(t.height)) {
        return false;  // wraps around the texture
    }
    *at = SDL_Point{FirstPixel(q.left), FirstPixel(q.top)};
    return true;
}

// Draws a rectangle quad as a copy (or a fill without texture); false if
// it is scaled or does not map whole texels, so triangles must draw it.
bool SdlGfxDevice::Copy(const RectQuad& q) {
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
    SDL_Rect src;
    SDL_Point at;
    if (!CopySource(q, *texture_, &src, &at)) {
        return false;
    }
    x0 = at.x, y0 = at.y;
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
    if (modulation == 0xFFFFFFFF && OwnCopy(*texture_, src, dst, mode)) {
        return true;
    }
    if (mode == SDL_BLENDMODE_NONE && modulation == 0xFFFFFFFF && texture_->plain != nullptr) {
        SDL_RenderCopy(r, texture_->plain, &src, &dst);  // a row copy
        return true;
    }
    SetBlend(texture_, mode);
    SDL_RenderCopy(r, texture_->texture, &src, &dst);
    return true;
}

bool SdlGfxDevice::OwnCopy(const SdlGfxTexture& t, const SDL_Rect& src, const SDL_Rect& dst,
                           SDL_BlendMode mode) {
    const SDL_Surface* surface = target_->surface;
    if (surface == nullptr || t.texels.empty()) {
        return false;
    }
    // A copy without blending gives the texels' own bytes only into an ARGB
    // frame, or from an opaque picture's texels (alpha 255, as the plain
    // copy's); a blend gives the same bytes into either frame format.
    BlitMode how = BlitMode::Blend;
    if (mode == SDL_BLENDMODE_NONE &&
        (surface->format->format == SDL_PIXELFORMAT_ARGB8888 || (t.opaque && t.plain != nullptr))) {
        how = BlitMode::Copy;
    } else if (mode != SDL_BLENDMODE_BLEND) {
        return false;
    }
    const TexelRows picture{t.texels.data(), static_cast<int>(t.width), static_cast<int>(t.height),
                            static_cast<ptrdiff_t>(t.width)};
    return target_->OwnBlit(picture, PixelRect{src.x, src.y, src.x + src.w, src.y + src.h}, dst.x,
                            dst.y, how);
}

bool SdlDrawTarget::OwnBlit(const TexelRows& picture, const PixelRect& from, int x, int y,
                            BlitMode mode) const {
    SDL_Renderer* r = renderer;
    if (!g_ownCopies || surface == nullptr || r == nullptr || texture != nullptr ||
        SDL_GetRenderTarget(r) != nullptr || surface->format->BytesPerPixel != 4 ||
        SDL_MUSTLOCK(surface) ||
        (surface->format->format != SDL_PIXELFORMAT_ARGB8888 &&
         surface->format->format != SDL_PIXELFORMAT_RGB888)) {
        return false;
    }
    float scaleX = 0, scaleY = 0;
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetScale(r, &scaleX, &scaleY);
    SDL_RenderGetLogicalSize(r, &logicalW, &logicalH);
    if (scaleX != 1.0f || scaleY != 1.0f || logicalW != 0 || logicalH != 0) {
        return false;
    }
    // Where the renderer would draw: its viewport, cut to its clip.
    SDL_Rect viewport;
    SDL_RenderGetViewport(r, &viewport);
    PixelRect clip{viewport.x, viewport.y, viewport.x + viewport.w, viewport.y + viewport.h};
    if (SDL_RenderIsClipEnabled(r)) {
        SDL_Rect c;
        SDL_RenderGetClipRect(r, &c);
        clip = Intersection(clip, PixelRect{viewport.x + c.x, viewport.y + c.y,
                                            viewport.x + c.x + c.w, viewport.y + c.y + c.h});
    }
    SDL_RenderFlush(r);  // what SDL holds back is drawn first
    const FramePixels frame{static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                            surface->pitch / 4};
    BlitTexels(frame, clip, picture, from, viewport.x + x, viewport.y + y, mode);
    return true;
}

// The first two triangles of a draw are the first quad Rasterise copies.
bool SdlGfxDevice::ClearCovered(size_t i) const {
    if (!g_coveredClearSkip || !g_copyPath || i + 1 >= frame_.Size()) {
        return false;
    }
    const DrawCommand& clear = frame_[i];
    const DrawCommand& next = frame_[i + 1];
    if (clear.kind != DrawKind::Clear || !clear.covers || next.kind != DrawKind::Triangles) {
        return false;
    }
    RecordedTriangles draw;
    std::vector<ScreenVertex> vertices;
    const auto* texture = static_cast<const SdlGfxTexture*>(next.object);
    if (!ReadTriangles(frame_, next, &draw, &vertices, 6) || draw.lettering ||
        draw.primitives < 2 || texture == nullptr || texture->texture == nullptr ||
        !texture->opaque) {
        return false;
    }
    uint32_t index[6];
    if (draw.type == PT_TRIANGLELIST) {
        index[0] = 0, index[1] = 1, index[2] = 2, index[3] = 3, index[4] = 4, index[5] = 5;
    } else if (draw.type == PT_TRIANGLEFAN) {
        index[0] = 0, index[1] = 1, index[2] = 2, index[3] = 0, index[4] = 2, index[5] = 3;
    } else {  // strip
        index[0] = 0, index[1] = 1, index[2] = 2, index[3] = 2, index[4] = 1, index[5] = 3;
    }
    for (uint32_t k : index) {
        if (k >= vertices.size()) {
            return false;
        }
    }
    const ScreenVertex* t0[3] = {&vertices[index[0]], &vertices[index[1]], &vertices[index[2]]};
    const ScreenVertex* t1[3] = {&vertices[index[3]], &vertices[index[4]], &vertices[index[5]]};
    RectQuad q;
    SDL_Rect src;
    SDL_Point at;
    if (!AsRect(t0, t1, &q) || !CopySource(q, *texture, &src, &at) ||
        Effective(draw.blend, q.colour.a == 255) != SDL_BLENDMODE_NONE) {
        return false;
    }
    // The clear reaches every pixel of the target; the copy must too.
    SDL_Renderer* r = target_->renderer;
    int w = 0, h = 0;
    SDL_Rect viewport;
    float sx = 0, sy = 0;
    SDL_RenderGetViewport(r, &viewport);
    SDL_RenderGetScale(r, &sx, &sy);
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || sx != 1.0f || sy != 1.0f || viewport.x != 0 ||
        viewport.y != 0 || viewport.w != w || viewport.h != h || SDL_RenderIsClipEnabled(r)) {
        return false;
    }
    return at.x <= 0 && at.y <= 0 && at.x + src.w >= w && at.y + src.h >= h;
}

void SetGfxCoveredClearSkip(bool enabled) {
    SdlFlushRecordedDrawing();
    g_coveredClearSkip = enabled;
    ++Registry().drawStamp;  // the next frame is drawn the new way, even if it is the same
}

void SetGfxOwnCopies(bool enabled) {
    SdlFlushRecordedDrawing();
    g_ownCopies = enabled;
    ++Registry().drawStamp;
}

void SetGfxCopyPath(bool enabled) {
    SdlFlushRecordedDrawing();  // what was drawn before is drawn the old way
    g_copyPath = enabled;
    ++Registry().drawStamp;  // the same list may give other pixels now
}

bool GfxCopyPathOn() {
    return g_copyPath;
}
