// The device's lettering: copies of images made once per character, size,
// sub-pixel position and colour (see GfxLettering.h for the pixels), and the
// triangles over eight shifted dark copies for lettering that is not made of
// axis-aligned characters.
#include "GfxLettering.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "GfxDeviceSdl.h"

namespace {

// So many kept images and fonts' texels at most; past that they are made again.
constexpr size_t kMaxImages = 4096;
constexpr size_t kMaxFonts = 4;
// A character larger than this on either side is left to the triangles.
constexpr int kMaxSide = 1024;

int FloorDiv(int64_t a, int b) {
    return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
}
int CeilDiv(int64_t a, int b) {
    return -FloorDiv(-a, b);
}

// A texture coordinate times the texture's size, when it is a whole texel.
bool WholeTexel(float coordinate, uint32_t size, int* texel) {
    const float t = coordinate * static_cast<float>(size);
    const float whole = std::round(t);
    if (!(std::fabs(t - whole) < 1e-3f) || std::fabs(whole) > 65536.0f) {
        return false;
    }
    *texel = static_cast<int>(whole);
    return true;
}

// The first pixel whose centre lies at or beyond an edge given in 1/256.
int FirstPixel256(int64_t edge) {
    return CeilDiv(edge - 128, 256);
}

// Which texel each covered pixel of one axis shows: `first` is the first
// covered pixel counted from the edge's own pixel.
std::vector<int> TexelsAlong(int fraction, int size256, int texel0, int texels, int* first) {
    *first = FirstPixel256(fraction);
    const int end = FirstPixel256(int64_t{fraction} + size256);
    std::vector<int> out;
    for (int p = *first; p < end; ++p) {
        const int64_t centre = int64_t{p} * 256 + 128 - fraction;  // 0 <= centre < size256
        out.push_back(texel0 + static_cast<int>(centre * texels / size256));
    }
    return out;
}

}  // namespace

bool SdlLettering::Key::operator<(const Key& o) const {
    return std::tie(font, sx, sy, sw, sh, fx, fy, w, h, colour) <
           std::tie(o.font, o.sx, o.sy, o.sw, o.sh, o.fx, o.fy, o.w, o.h, o.colour);
}

bool SdlLettering::Draw(SDL_Renderer* renderer, SdlGfxTexture* font, const LetteringQuad* quads,
                        size_t count, int width, int height) {
    if (renderer == nullptr || font == nullptr || font->texture == nullptr) {
        return false;
    }
    struct Placed {
        Key key;
        int64_t left, top;  // 1/256 of a pixel
    };
    std::vector<Placed> placed;
    placed.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const LetteringQuad& q = quads[i];
        Placed p{};
        Key& k = p.key;
        int sx1 = 0, sy1 = 0;
        if (!WholeTexel(q.u0, font->width, &k.sx) || !WholeTexel(q.v0, font->height, &k.sy) ||
            !WholeTexel(q.u1, font->width, &sx1) || !WholeTexel(q.v1, font->height, &sy1)) {
            return false;
        }
        k.sw = sx1 - k.sx;
        k.sh = sy1 - k.sy;
        if (k.sx < 0 || k.sy < 0 || k.sw <= 0 || k.sh <= 0 || sx1 > static_cast<int>(font->width) ||
            sy1 > static_cast<int>(font->height)) {
            return false;
        }
        if (!(std::fabs(q.left) < 1e6f) || !(std::fabs(q.top) < 1e6f) ||
            !(std::fabs(q.right) < 1e6f) || !(std::fabs(q.bottom) < 1e6f)) {
            return false;
        }
        p.left = std::llround(static_cast<double>(q.left) * 256.0);
        p.top = std::llround(static_cast<double>(q.top) * 256.0);
        k.w = static_cast<int>(std::llround(static_cast<double>(q.right) * 256.0) - p.left);
        k.h = static_cast<int>(std::llround(static_cast<double>(q.bottom) * 256.0) - p.top);
        if (k.w <= 0 || k.h <= 0 || k.w > 256 * kMaxSide || k.h > 256 * kMaxSide) {
            return false;
        }
        k.font = font->serial;
        k.colour = q.colour;
        // Unscaled, the image is the same at every sub-pixel position.
        k.fx =
            k.w == 256 * k.sw ? 0 : static_cast<int>(p.left - int64_t{FloorDiv(p.left, 256)} * 256);
        k.fy =
            k.h == 256 * k.sh ? 0 : static_cast<int>(p.top - int64_t{FloorDiv(p.top, 256)} * 256);
        placed.push_back(p);
    }
    const std::vector<uint32_t>* texels = Texels(renderer, font);
    if (texels == nullptr) {
        return false;
    }
    for (const Placed& p : placed) {
        if ((p.key.colour >> 24) == 0) {
            continue;
        }
        const Image* image = ImageOf(renderer, p.key, *texels, static_cast<int>(font->width));
        if (image == nullptr || image->texture == nullptr) {
            continue;
        }
        SDL_Rect src{0, 0, image->w, image->h};
        SDL_Rect dst{FirstPixel256(p.left) + image->x, FirstPixel256(p.top) + image->y, image->w,
                     image->h};
        // Cut to the target here: the copy is never clipped by SDL.
        const int cutLeft = std::max(0, -dst.x), cutTop = std::max(0, -dst.y);
        const int cutRight = std::max(0, dst.x + dst.w - width);
        const int cutBottom = std::max(0, dst.y + dst.h - height);
        src.x += cutLeft, dst.x += cutLeft;
        src.y += cutTop, dst.y += cutTop;
        src.w = dst.w = dst.w - cutLeft - cutRight;
        src.h = dst.h = dst.h - cutTop - cutBottom;
        if (src.w <= 0 || src.h <= 0) {
            continue;
        }
        SDL_RenderCopy(renderer, image->texture->texture, &src, &dst);
    }
    return true;
}

// The font's texels, read back once: drawn 1:1 without blending into a
// texture of their own.
const std::vector<uint32_t>* SdlLettering::Texels(SDL_Renderer* renderer, SdlGfxTexture* font) {
    auto found = texels_.find(font->serial);
    if (found != texels_.end()) {
        return &found->second;
    }
    const int w = static_cast<int>(font->width), h = static_cast<int>(font->height);
    SDL_Texture* scratch =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (scratch == nullptr) {
        return nullptr;
    }
    std::vector<uint32_t> read(static_cast<size_t>(w) * h);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    // A change of target loses the clip: it is set again after.
    SDL_Rect clip{};
    SDL_RenderGetClipRect(renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    bool ok = SDL_SetRenderTarget(renderer, scratch) == 0;
    if (ok) {
        SDL_SetTextureBlendMode(font->texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(font->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(font->texture, 255);
        ok = SDL_RenderCopy(renderer, font->texture, nullptr, nullptr) == 0 &&
             SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, read.data(),
                                  w * 4) == 0;
        // What the device last set on the font stays true.
        SDL_SetTextureBlendMode(font->texture, font->blend);
        SDL_SetTextureColorMod(font->texture, static_cast<uint8_t>(font->modulation >> 16),
                               static_cast<uint8_t>(font->modulation >> 8),
                               static_cast<uint8_t>(font->modulation));
        SDL_SetTextureAlphaMod(font->texture, static_cast<uint8_t>(font->modulation >> 24));
    }
    SDL_SetRenderTarget(renderer, previous);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    SDL_DestroyTexture(scratch);
    if (!ok) {
        return nullptr;
    }
    if (texels_.size() >= kMaxFonts) {
        texels_.clear();
    }
    return &(texels_[font->serial] = std::move(read));
}

const SdlLettering::Image* SdlLettering::ImageOf(SDL_Renderer* renderer, const Key& key,
                                                 const std::vector<uint32_t>& texels,
                                                 int textureWidth) {
    auto found = images_.find(key);
    if (found != images_.end() &&
        (found->second.texture == nullptr || found->second.texture->texture != nullptr)) {
        return &found->second;
    }
    int firstX = 0, firstY = 0;
    const std::vector<int> tx = TexelsAlong(key.fx, key.w, key.sx, key.sw, &firstX);
    const std::vector<int> ty = TexelsAlong(key.fy, key.h, key.sy, key.sh, &firstY);
    const int nx = static_cast<int>(tx.size()), ny = static_cast<int>(ty.size());
    auto texel = [&](int x, int y) {
        return texels[static_cast<size_t>(ty[static_cast<size_t>(y)]) * textureWidth +
                      static_cast<size_t>(tx[static_cast<size_t>(x)])];
    };
    const double factor[4] = {static_cast<double>((key.colour >> 16) & 0xFF) / 255.0,
                              static_cast<double>((key.colour >> 8) & 0xFF) / 255.0,
                              static_cast<double>(key.colour & 0xFF) / 255.0,
                              static_cast<double>(key.colour >> 24) / 255.0};
    const double dark[3] = {kLetteringOutline[0] / 255.0, kLetteringOutline[1] / 255.0,
                            kLetteringOutline[2] / 255.0};
    std::vector<uint32_t> pixels(static_cast<size_t>(nx) * ny, 0);
    int left = nx, right = -1, top = ny, bottom = -1;
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            double colour[3] = {0, 0, 0}, alpha = 0;
            // Source-over of one layer: a texel times a colour, at the texel's
            // alpha times the character's.
            auto over = [&](uint32_t t, const double* tint) {
                const double a = static_cast<double>(t >> 24) / 255.0 * factor[3];
                for (int c = 0; c < 3; ++c) {
                    const double v = static_cast<double>((t >> (16 - 8 * c)) & 0xFF) / 255.0;
                    colour[c] = v * tint[c] * a + colour[c] * (1.0 - a);
                }
                alpha = a + alpha * (1.0 - a);
            };
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x - dx, sy = y - dy;
                    if ((dx != 0 || dy != 0) && sx >= 0 && sx < nx && sy >= 0 && sy < ny) {
                        over(texel(sx, sy), dark);
                    }
                }
            }
            over(texel(x, y), factor);
            const long a8 = std::lround(alpha * 255.0);
            if (a8 <= 0) {
                continue;
            }
            uint32_t argb = static_cast<uint32_t>(a8) << 24;
            for (int c = 0; c < 3; ++c) {
                const long v = std::clamp(std::lround(colour[c] / alpha * 255.0), 0L, 255L);
                argb |= static_cast<uint32_t>(v) << (16 - 8 * c);
            }
            pixels[static_cast<size_t>(y) * nx + x] = argb;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (images_.size() >= kMaxImages) {
        images_.clear();
    }
    Image& image = images_[key];
    image = Image{};
    if (right < 0) {
        return &image;  // nothing of it shows
    }
    image.x = left, image.y = top;
    image.w = right - left + 1, image.h = bottom - top + 1;
    SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STATIC, image.w, image.h);
    if (made == nullptr) {
        images_.erase(key);
        return nullptr;
    }
    SDL_UpdateTexture(made, nullptr, &pixels[static_cast<size_t>(top) * nx + left], nx * 4);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    image.texture = std::make_unique<SdlGfxTexture>(made, image.w, image.h);
    image.texture->blend = SDL_BLENDMODE_BLEND;
    return &image;
}

// Lettering reads on every part of the scene: each character lies over a
// dark outline of itself, inside its own rectangle, so nothing is drawn where
// the lettering does not reach.
void SdlGfxDevice::DrawLettering(PrimitiveType type, uint32_t primitives) {
    if (CopyLettering(type, primitives)) {
        return;
    }
    OutlineLettering(type, primitives);
    Rasterise(type, primitives);
}

// Characters of two triangles each that are axis-aligned rectangles, blended
// by source alpha: drawn by the kept images. False: nothing was drawn.
bool SdlGfxDevice::CopyLettering(PrimitiveType type, uint32_t primitives) {
    if (!GfxCopyPathOn() || type != PT_TRIANGLELIST || primitives % 2 != 0 ||
        blend_ != SDL_BLENDMODE_BLEND) {
        return false;
    }
    std::vector<LetteringQuad> quads(primitives / 2);
    for (size_t i = 0; i < quads.size(); ++i) {
        const ScreenVertex* t0[3] = {&screen_[6 * i], &screen_[6 * i + 1], &screen_[6 * i + 2]};
        const ScreenVertex* t1[3] = {&screen_[6 * i + 3], &screen_[6 * i + 4], &screen_[6 * i + 5]};
        auto usable = [](const ScreenVertex* v) { return v->usable; };
        RectQuad q;
        if (!AsRect(t0, t1, &q) || !std::all_of(t0, t0 + 3, usable) ||
            !std::all_of(t1, t1 + 3, usable)) {
            return false;
        }
        const uint32_t colour = static_cast<uint32_t>(q.colour.a) << 24 |
                                static_cast<uint32_t>(q.colour.r) << 16 |
                                static_cast<uint32_t>(q.colour.g) << 8 | q.colour.b;
        quads[i] = LetteringQuad{q.left, q.top, q.right, q.bottom, q.u0, q.v0, q.u1, q.v1, colour};
    }
    return letteringCopies_.Draw(target_->renderer, texture_, quads.data(), quads.size(), width_,
                                 height_);
}

// The rest: each character first drawn in the dark colour one pixel out in
// the eight directions, at its own opacity, clipped to its rectangle; then
// the lettering in its colour on top.
void SdlGfxDevice::OutlineLettering(PrimitiveType type, uint32_t primitives) {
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
        const SDL_Rect area{FirstPixel(left), FirstPixel(top), FirstPixel(right) - FirstPixel(left),
                            FirstPixel(bottom) - FirstPixel(top)};
        if (area.w <= 0 || area.h <= 0 || triangles == 0) {
            continue;
        }
        if (!target_->Clip(&area)) {
            continue;
        }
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
                    v.colour = Colour{kLetteringOutline[0], kLetteringOutline[1],
                                      kLetteringOutline[2], v.colour.a};
                }
                Rasterise(perCharacter ? PT_TRIANGLELIST : type, triangles);
            }
        }
        target_->Clip(nullptr);
    }
    screen_ = lettering;
}
