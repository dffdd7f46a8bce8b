// The text font: the face, height and weight of a font description matched
// through fontconfig (FontMatch), opened with SDL_ttf, each glyph rendered once into a
// white texture and tinted with the text colour when drawn.
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "../common/Utf8.h"
#include "FontMatch.h"
#include "GfxSdl.h"
#include "WindowSdl.h"

namespace {

TTF_Font* AsTtf(void* font) {
    return static_cast<TTF_Font*>(font);
}

constexpr int kDefaultHeight = 16;
// The outline around every glyph: one pixel of a dark plum, at the text's own opacity.
constexpr int kOutlinePixels = 1;
constexpr SDL_Color kOutlineColour{24, 10, 28, 255};

// Reads one character for drawing and steps past it (common/Utf8: UTF-8
// where the bytes form a character, else the byte itself as Latin-1).
uint32_t NextCodepoint(const unsigned char*& p, const unsigned char* end) {
    size_t at = 0;
    const uint32_t codepoint = Utf8Decode(
        std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)), &at);
    p += at;
    return codepoint;
}

}  // namespace

Status CreateSdlFont(std::shared_ptr<SdlDrawTarget> target, const FontDesc& desc, GfxFont** font) {
    *font = nullptr;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        return ERR_NOTAVAILABLE;
    }
    // A negative height is the character (em) height in pixels, a positive one
    // the whole cell; 0 asks for the default.
    const int asked = desc.height < 0 ? -desc.height : desc.height;
    const int pixels = asked == 0 ? kDefaultHeight : std::min(asked, 512);
    FontQuery query;
    query.families = {std::string(desc.faceName, strnlen(desc.faceName, sizeof(desc.faceName)))};
    query.weight = desc.weight > 0 ? std::min(desc.weight, 1000) : 400;
    query.italic = desc.italic;
    query.pixels = pixels;
    FontFace match;
    if (!MatchFontFace(query, &match)) {
        return ERR_NOTAVAILABLE;
    }
    // SDL_ttf emboldens or slants a face that is not as bold or as slanted as asked.
    const bool needBold = query.weight >= 600 && !match.bold;
    const bool needItalic = desc.italic && !match.italic;
    TTF_Font* ttf = TTF_OpenFontIndex(match.file.c_str(), pixels, match.index);
    if (ttf == nullptr) {
        return ERR_NOTAVAILABLE;
    }
    if (desc.height > 0 && TTF_FontHeight(ttf) > 0 && TTF_FontHeight(ttf) != pixels) {
        int scaled = std::max(1, pixels * pixels / TTF_FontHeight(ttf));
        TTF_CloseFont(ttf);
        ttf = TTF_OpenFontIndex(match.file.c_str(), scaled, match.index);
        if (ttf == nullptr) {
            return ERR_NOTAVAILABLE;
        }
    }
    TTF_SetFontStyle(ttf, (needBold ? TTF_STYLE_BOLD : 0) | (needItalic ? TTF_STYLE_ITALIC : 0));
    *font = new SdlGfxFont(std::move(target), ttf);
    return S_OK_STATUS;
}

SdlGfxFont::SdlGfxFont(std::shared_ptr<SdlDrawTarget> target, void* ttfFont)
    : target_(std::move(target)), font_(ttfFont), ascii_(256) {
    lineHeight_ = TTF_FontHeight(AsTtf(font_));
    lineSkip_ = std::max(TTF_FontLineSkip(AsTtf(font_)), lineHeight_);
    serial = ++Registry().serials;
    Registry().fonts.insert(this);
}

SdlGfxFont::~SdlGfxFont() {
    SdlFlushRecordedDrawing();  // what was drawn with it before it goes
    Detach();
    Registry().fonts.erase(this);
}

void SdlGfxFont::Detach() {
    const bool rendererAlive = target_->renderer != nullptr;
    auto drop = [&](Glyph& g) {
        for (SDL_Texture** t : {&g.texture, &g.outline, &g.coloured}) {
            if (*t != nullptr && rendererAlive) {
                SDL_DestroyTexture(*t);
            }
            *t = nullptr;
        }
    };
    for (Glyph& g : ascii_) {
        drop(g);
    }
    for (auto& entry : others_) {
        drop(entry.second);
    }
    ascii_.assign(256, Glyph{});
    others_.clear();
    if (font_ != nullptr) {
        TTF_CloseFont(AsTtf(font_));
        font_ = nullptr;
    }
}

// Keeps a glyph's texels for the target's own blends, where its texture
// holds them as they are (ARGB); nothing otherwise.
void SdlGfxFont::KeepTexels(SDL_Texture* texture, const SDL_Surface* surface,
                            std::vector<uint32_t>* texels) const {
    Uint32 format = 0;
    texels->clear();
    if (target_->surface == nullptr || surface->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0 ||
        format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(surface)) {
        return;
    }
    texels->resize(static_cast<size_t>(surface->w) * surface->h);
    for (int row = 0; row < surface->h; ++row) {
        std::memcpy(texels->data() + static_cast<size_t>(row) * surface->w,
                    static_cast<const uint8_t*>(surface->pixels) +
                        static_cast<size_t>(row) * surface->pitch,
                    static_cast<size_t>(surface->w) * 4);
    }
}

// An untinted glyph at full opacity blended by the target itself, where it can.
bool SdlGfxFont::OwnBlend(const std::vector<uint32_t>& texels, const SDL_Rect& dst,
                          uint8_t alpha) const {
    if (alpha != 255 || texels.size() != static_cast<size_t>(dst.w) * dst.h || texels.empty()) {
        return false;
    }
    const TexelRows picture{texels.data(), dst.w, dst.h, dst.w};
    return target_->OwnBlit(picture, PixelRect{0, 0, dst.w, dst.h}, dst.x, dst.y, BlitMode::Blend);
}

SdlGfxFont::Glyph* SdlGfxFont::GlyphOf(uint32_t codepoint) {
    Glyph* slot = nullptr;
    if (codepoint < 256) {
        slot = &ascii_[codepoint];
    } else {
        for (auto& entry : others_) {
            if (entry.first == codepoint) {
                return &entry.second;
            }
        }
        others_.emplace_back(codepoint, Glyph{});
        slot = &others_.back().second;
    }
    if (slot->advance > 0 || slot->texture != nullptr) {
        return slot;
    }
    TTF_Font* ttf = AsTtf(font_);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(ttf, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) {
        codepoint = '?';
        TTF_GlyphMetrics32(ttf, codepoint, &minX, &maxX, &minY, &maxY, &advance);
    }
    slot->advance = std::max(advance, 1);
    slot->codepoint = codepoint;
    if (codepoint == ' ' || maxX <= minX) {
        return slot;  // nothing to draw
    }
    auto render = [&](SDL_Color colour, int* w, int* h,
                      std::vector<uint32_t>* texels) -> SDL_Texture* {
        SDL_Surface* surface = TTF_RenderGlyph32_Blended(ttf, codepoint, colour);
        if (surface == nullptr) {
            return nullptr;
        }
        SDL_Texture* texture = SDL_CreateTextureFromSurface(target_->renderer, surface);
        *w = surface->w;
        *h = surface->h;
        if (texels != nullptr && texture != nullptr) {
            KeepTexels(texture, surface, texels);
        }
        SDL_FreeSurface(surface);
        if (texture != nullptr) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        }
        return texture;
    };
    slot->texture = render(SDL_Color{255, 255, 255, 255}, &slot->width, &slot->height, nullptr);
    TTF_SetFontOutline(ttf, kOutlinePixels);
    slot->outline =
        render(kOutlineColour, &slot->outlineWidth, &slot->outlineHeight, &slot->outlineTexels);
    TTF_SetFontOutline(ttf, 0);
    return slot;
}

// The glyph's coverage in the colour itself: the white glyph tinted by it
// (white times a colour over 255 is that colour), drawn without a tint.
SDL_Texture* SdlGfxFont::ColouredOf(Glyph& glyph, uint32_t rgb) {
    if (glyph.coloured != nullptr && glyph.colouredRgb == rgb) {
        return glyph.coloured;
    }
    if (glyph.coloured != nullptr) {
        SDL_DestroyTexture(glyph.coloured);
        glyph.coloured = nullptr;
    }
    const SDL_Color colour{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb), 255};
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(AsTtf(font_), glyph.codepoint, colour);
    if (surface == nullptr) {
        return nullptr;
    }
    if (surface->w == glyph.width && surface->h == glyph.height) {
        glyph.coloured = SDL_CreateTextureFromSurface(target_->renderer, surface);
        glyph.colouredTexels.clear();
        if (glyph.coloured != nullptr) {
            KeepTexels(glyph.coloured, surface, &glyph.colouredTexels);
        }
    }
    SDL_FreeSurface(surface);
    if (glyph.coloured != nullptr) {
        SDL_SetTextureBlendMode(glyph.coloured, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(glyph.coloured, SDL_ScaleModeNearest);
        glyph.colouredRgb = rgb;
    }
    return glyph.coloured;
}

int SdlGfxFont::DrawText(const char* text, int count, const Rect* rect, uint32_t format,
                         uint32_t colour) {
    if (text == nullptr || rect == nullptr || font_ == nullptr || !target_->Usable()) {
        // The caller reports GetLastError with the failure: give it the reason.
        if (SdlWindows() != nullptr) {
            SdlWindows()->SetLastError(text == nullptr || rect == nullptr ? SYSERR_INVALID_PARAMETER
                                                                          : SYSERR_INVALID_HANDLE);
        }
        return 0;
    }
    size_t length = std::strlen(text);
    if (count >= 0) {
        length = std::min(length, static_cast<size_t>(count));
    }
    const bool clip = (format & DT_NOCLIP) == 0;
    if (clip && (rect->right <= rect->left || rect->bottom <= rect->top)) {
        return lineHeight_;  // nothing is visible, which is not a failure
    }
    // A line break is one byte of its own in UTF-8 and in Latin-1 alike.
    const int lines = 1 + static_cast<int>(std::count(text, text + length, '\n'));
    if (target_->recorder != nullptr) {
        target_->recorder->RecordText(this, text, length, *rect, format, colour);
    } else {
        Draw(text, length, *rect, format, colour);
    }
    return lineHeight_ + (lines - 1) * lineSkip_;
}

void SdlGfxFont::Draw(const char* text, size_t length, const Rect& rectangle, uint32_t format,
                      uint32_t colour) {
    if (font_ == nullptr || !target_->Usable()) {
        return;
    }
    const Rect* rect = &rectangle;
    SDL_Renderer* r = target_->renderer;
    target_->Ensure();
    const bool clip = (format & DT_NOCLIP) == 0;
    if (clip) {
        SDL_Rect area{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
        if (!target_->Clip(&area)) {
            return;  // nothing of it in the part of the frame being drawn
        }
    }
    const uint8_t red = static_cast<uint8_t>(colour >> 16),
                  green = static_cast<uint8_t>(colour >> 8), blue = static_cast<uint8_t>(colour),
                  alpha = static_cast<uint8_t>(colour >> 24);
    int x = rect->left, y = rect->top;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    while (p < end) {
        uint32_t cp = NextCodepoint(p, end);
        if (cp == '\n') {
            x = rect->left;
            y += lineSkip_;
            continue;
        }
        if (cp == '\r') {
            continue;
        }
        Glyph* g = GlyphOf(cp);
        if (g->outline != nullptr) {
            SDL_Rect dst{x - kOutlinePixels, y - kOutlinePixels, g->outlineWidth, g->outlineHeight};
            if (!OwnBlend(g->outlineTexels, dst, alpha)) {
                SDL_SetTextureAlphaMod(g->outline, alpha);
                SDL_RenderCopy(r, g->outline, nullptr, &dst);
            }
        }
        if (g->texture != nullptr) {
            SDL_Rect dst{x, y, g->width, g->height};
            if (SDL_Texture* coloured = ColouredOf(*g, colour & 0xFFFFFF)) {
                if (!OwnBlend(g->colouredTexels, dst, alpha)) {
                    SDL_SetTextureAlphaMod(coloured, alpha);
                    SDL_RenderCopy(r, coloured, nullptr, &dst);
                }
            } else {
                SDL_SetTextureColorMod(g->texture, red, green, blue);
                SDL_SetTextureAlphaMod(g->texture, alpha);
                SDL_RenderCopy(r, g->texture, nullptr, &dst);
            }
        }
        x += g->advance;
    }
    if (clip) {
        target_->Clip(nullptr);
    }
}
