#pragma once
// Lettering: characters of a picture font tinted by the texture factor, each
// over a dark outline of itself (the medals' points, the prompts). Private to
// src/platform/sdl.
//
// What a character looks like, at any scale and position: a pixel of the
// target is covered when its centre lies inside the character's rectangle
// (left and top edges included), and it shows the texel under its centre.
// The outline is the character moved one pixel in each of the eight
// directions, in the dark colour at the character's own opacity, kept inside
// the pixels the character covers; the character lies on top of it. Each
// covered pixel gets the outline and the character together, made into one
// colour and opacity (source-over, exact, then rounded to 8 bits), blended
// once over what is there.
//
// `SdlLettering` draws that as one 1:1 copy per character of an image it made
// and keeps for that character, size, sub-pixel position and colour; what it
// draws depends only on the call and the font's texels.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "GfxSdl.h"

// One character: where it lies in target pixels (as the device snapped the
// vertices, multiples of 1/256), the part of the texture it shows
// (coordinates 0..1, unflipped), and its colour (ARGB, the factor applied).
struct LetteringQuad {
    float left = 0, top = 0, right = 0, bottom = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    uint32_t colour = 0xFFFFFFFF;
};

// The outline's colour; its alpha is the character's.
constexpr uint8_t kLetteringOutline[3] = {24, 10, 28};

class SdlLettering {
public:
    SdlLettering() = default;
    SdlLettering(const SdlLettering&) = delete;
    SdlLettering& operator=(const SdlLettering&) = delete;

    // Draws the characters in order with source-alpha blending into the
    // renderer's current target of width x height pixels. False, with
    // nothing drawn, when a character does not show whole texels inside the
    // texture or the font's texels cannot be read: the caller draws them the
    // way it draws any other lettering.
    bool Draw(SDL_Renderer* renderer, SdlGfxTexture* font, const LetteringQuad* quads, size_t count,
              int width, int height);

private:
    struct Key {
        uint64_t font;
        int sx, sy, sw, sh;  // texels
        int fx, fy;          // the left and top edge within their pixel, in 1/256
        int w, h;            // the size on the target, in 1/256 of a pixel
        uint32_t colour;
        bool operator<(const Key& o) const;
    };
    struct Image {
        std::unique_ptr<SdlGfxTexture> texture;  // null: nothing of it shows
        int x = 0, y = 0;                        // its place from the edges' pixels
        int w = 0, h = 0;
    };
    const std::vector<uint32_t>* Texels(SDL_Renderer* renderer, SdlGfxTexture* font);
    const Image* ImageOf(SDL_Renderer* renderer, const Key& key,
                         const std::vector<uint32_t>& texels, int textureWidth);

    std::map<Key, Image> images_;
    std::map<uint64_t, std::vector<uint32_t>> texels_;  // by the font texture's serial
};
