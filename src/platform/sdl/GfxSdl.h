#pragma once
// What the SDL graphics files share: decoded pictures, the texture and font
// objects, and the registry of SDL objects that SdlShutdownGraphics releases.
// Private to src/platform/sdl.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GfxOffscreen.h"
#include "helpers/PixelBlit.h"
#include "platform/Graphics.h"

// A picture decoded to ARGB texels (alpha 255 where the file has none), top
// row first.
struct DecodedPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> texels;
};

// Decodes .dds (our reader), .tga and .bmp (SDL_image) bytes, chosen by
// content. ERR_INVALIDDATA for anything truncated, corrupt or unsupported.
Status DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture* out);
Status DecodeDds(const uint8_t* data, size_t size, DecodedPicture* out);
// Reads and decodes a file (paths may use '\'). ERR_FILENOTFOUND for a missing
// file; one that is there but cannot be read fails with its reason
// (picture::ReadWholeFile).
Status LoadPictureFile(const char* path, DecodedPicture* out);

class SdlGfxTexture final : public GfxTexture {
public:
    SdlGfxTexture(SDL_Texture* texture, uint32_t width, uint32_t height);
    ~SdlGfxTexture() override;
    Status GetLevelDesc(uint32_t level, SurfaceDesc* desc) override;

    SDL_Texture* texture = nullptr;  // null once the graphics service shut down
    // An opaque picture's texels in the frame's format, for copies without
    // blending or tint (the software renderer's window frame; else null).
    SDL_Texture* plain = nullptr;
    // The texels, ARGB, for the device's own copies into a frame whose
    // memory it holds (empty where SDL draws every copy).
    std::vector<uint32_t> texels;
    uint32_t width = 0, height = 0;
    bool opaque = false;  // every texel has alpha 255: blending it changes nothing
    // The smallest rectangle holding every texel with alpha above 0; blending
    // leaves the pixels under the rest unchanged, so copies skip them.
    SDL_Rect visible{0, 0, 0, 0};
    // What was last set on the SDL texture, so unchanged settings cost nothing.
    uint32_t modulation = 0xFFFFFFFF;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    // Never the same for two textures of a run: what is kept of a texture's
    // texels is found by it.
    const uint64_t serial = NextSerial();
    void Detach();  // frees the SDL texture

private:
    static uint64_t NextSerial() {
        static uint64_t last = 0;
        return ++last;
    }
};

class SdlGfxFont;
// A device keeps its frame's drawing as a list until Present (see
// GfxRecording.cpp); the text font records its calls into it.
class SdlFrameRecorder {
public:
    virtual void RecordText(SdlGfxFont* font, const char* text, size_t length, const Rect& rect,
                            uint32_t format, uint32_t colour) = 0;
    // Draws what was recorded and not drawn yet (before anything reads the pixels).
    virtual void Flush() = 0;

protected:
    ~SdlFrameRecorder() = default;
};

// Where a device draws: its renderer and the texture it renders the frame
// into (null = the renderer's own output). Text fonts draw through it too;
// `alive` goes false when the device is released.
struct SdlWindowContext;
struct SdlDrawTarget {
    SDL_Renderer* renderer = nullptr;  // null once the graphics service shut down
    SDL_Texture* texture = nullptr;
    SDL_Texture* frames[2] = {nullptr, nullptr};  // the device's two frame textures
    // The memory the renderer draws into when it draws into memory of ours
    // (texture null): the device may write its pixels itself. Else null.
    SDL_Surface* surface = nullptr;
    SdlWindowContext* window = nullptr;    // null offscreen
    SdlFrameRecorder* recorder = nullptr;  // the device's, while it exists
    bool alive = true;                     // the device exists
    bool Usable() const { return alive && renderer != nullptr; }
    void DestroyFrames();  // also clears the window's last frame if it is one of them
    // Makes the renderer draw here again (a box or dialog may have drawn to the window).
    void Ensure() const {
        if (SDL_GetRenderTarget(renderer) != texture) {
            SDL_SetRenderTarget(renderer, texture);
        }
    }
    // Copies or blends ARGB texels (`from`, texel coordinates) into the memory
    // of ours the renderer draws into, with their top left at (x, y) of its
    // viewport, inside its clip, as SDL's unscaled, untinted copy would;
    // false (nothing done) where SDL must draw them: no memory of ours, a
    // render target, a scale, or own copies switched off (SetGfxOwnCopies).
    // A blend gives SDL's bytes in an ARGB or RGB frame, a copy the texels'.
    bool OwnBlit(const TexelRows& picture, const PixelRect& from, int x, int y,
                 BlitMode mode) const;
    // While the frame is drawn in parts: the part being drawn. Every drawing
    // stays inside it, and a clip of its own is cut to it.
    bool inPart = false;
    SDL_Rect part{};
    // Clips to `own` (null or empty: no clip of its own) within the part;
    // false when nothing of `own` lies in the part (then nothing is to be drawn).
    bool Clip(const SDL_Rect* own) const {
        const bool ownClip = own != nullptr && own->w > 0 && own->h > 0;
        if (!inPart) {
            SDL_RenderSetClipRect(renderer, ownClip ? own : nullptr);
            return true;
        }
        SDL_Rect cut = part;
        if (ownClip && SDL_IntersectRect(own, &part, &cut) == SDL_FALSE) {
            SDL_RenderSetClipRect(renderer, &part);
            return false;
        }
        SDL_RenderSetClipRect(renderer, &cut);
        return true;
    }
};

// The text font: a TTF face matched through fontconfig, glyphs cached as
// white alpha textures of one renderer. Every glyph is drawn over a thin dark
// outline of itself, so the text reads on light and dark parts of the scene.
class SdlGfxFont : public GfxFont {
public:
    SdlGfxFont(std::shared_ptr<SdlDrawTarget> target, void* ttfFont);
    ~SdlGfxFont() override;
    int DrawText(const char* text, int count, const Rect* rect, uint32_t format,
                 uint32_t colour) override;
    // Draws the text now (the device's recorded DrawText calls come here).
    void Draw(const char* text, size_t length, const Rect& rect, uint32_t format, uint32_t colour);
    void Detach();

    uint64_t serial = 0;  // never reused

private:
    struct Glyph {
        SDL_Texture* texture = nullptr;
        SDL_Texture* outline = nullptr;  // the glyph grown by kOutlinePixels on every side
        // The glyph made in the colour it was last drawn in, drawn untinted
        // with SDL's faster blend for untinted pictures (the sprites' one; it
        // rounds a little differently from the tinted blend).
        SDL_Texture* coloured = nullptr;
        uint32_t colouredRgb = 0;
        // The texels of the outline and the coloured glyph, ARGB, for the
        // target's own blends (empty where SDL draws them).
        std::vector<uint32_t> outlineTexels, colouredTexels;
        uint32_t codepoint = 0;  // the one drawn ('?' for a character the face lacks)
        int width = 0, height = 0, advance = 0;
        int outlineWidth = 0, outlineHeight = 0;
    };
    Glyph* GlyphOf(uint32_t codepoint);
    SDL_Texture* ColouredOf(Glyph& glyph, uint32_t rgb);
    void KeepTexels(SDL_Texture* texture, const SDL_Surface* surface,
                    std::vector<uint32_t>* texels) const;
    bool OwnBlend(const std::vector<uint32_t>& texels, const SDL_Rect& dst, uint8_t alpha) const;

    std::shared_ptr<SdlDrawTarget> target_;
    void* font_;  // TTF_Font
    int lineHeight_ = 0, lineSkip_ = 0;
    std::vector<Glyph> ascii_;  // codes 0-255, made on first use
    std::vector<std::pair<uint32_t, Glyph>> others_;
};
// Opens the font a description asks for: ERR_NOTAVAILABLE when no face matches.
Status CreateSdlFont(std::shared_ptr<SdlDrawTarget> target, const FontDesc& desc, GfxFont** font);

// The SDL objects alive, released together by SdlShutdownGraphics.
struct GfxRegistry {
    std::set<SdlGfxTexture*> textures;
    std::set<SdlGfxFont*> fonts;
    std::vector<std::weak_ptr<SdlDrawTarget>> targets;
    bool shutDown = false;
    uint64_t serials = 0;    // the last serial number given to a font
    uint64_t drawStamp = 0;  // counts every drawing into a target and what changes drawing
};
GfxRegistry& Registry();
// Every device draws what it recorded and has not drawn yet.
void SdlFlushRecordedDrawing();
