#pragma once
// Row loops that copy or blend a picture's texels into a frame of 32-bit
// pixels (alpha or unused byte on top, then red, green, blue), for frames
// whose memory the graphics device holds itself. The blend rounds as SDL's
// x86 software blitter does, so a frame is the same byte for byte whether
// these loops or SDL drew it, and the same on every platform.
#include <cstddef>
#include <cstdint>

#include "DrawList.h"

struct FramePixels {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    ptrdiff_t pitch = 0;  // pixels from one row to the next
};

struct TexelRows {
    const uint32_t* texels = nullptr;  // ARGB
    int width = 0, height = 0;
    ptrdiff_t pitch = 0;
};

enum class BlitMode : uint8_t {
    Copy,   // the texels as they are
    Blend,  // each texel over the pixel by its alpha: 0 keeps the pixel, 255 replaces it
};

// The texels of `from` (texel coordinates) to the frame with their top left
// at (x, y), only inside `clip` and the frame. Texels outside the picture are
// never read.
void BlitTexels(const FramePixels& frame, const PixelRect& clip, const TexelRows& picture,
                const PixelRect& from, int x, int y, BlitMode mode);

// One texel over one pixel: every byte as (texel * a >> 8) + (pixel *
// (255 - a) >> 8), with 255 for a in the top byte's texel term; alpha 0 keeps
// the pixel and 255 takes the texel.
uint32_t BlendPixel(uint32_t pixel, uint32_t texel);
// One row: `count` texels over `count` pixels, as BlendPixel each.
void BlendRow(uint32_t* pixels, const uint32_t* texels, int count);
