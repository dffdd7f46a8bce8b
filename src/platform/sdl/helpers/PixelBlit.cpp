#include "PixelBlit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every byte of the pixel as (texel * a >> 8) + (pixel * (255 - a) >> 8),
// with 255 in place of a for the top byte's texel factor; alpha 0 and 255
// keep the pixel and take the texel.
uint32_t BlendPixel(uint32_t pixel, uint32_t texel) {
    const uint32_t a = texel >> 24;
    if (a == 0) {
        return pixel;
    }
    if (a == 255) {
        return texel;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (texel >> shift) & 0xFF, d = (pixel >> shift) & 0xFF;
        const uint32_t factor = shift == 24 ? 255 : a;
        out |= (((s * factor) >> 8) + ((d * (255 - a)) >> 8)) << shift;
    }
    return out;
}

}  // namespace

void BlendRow(uint32_t* pixels, const uint32_t* texels, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lanes255 = _mm_set1_epi16(255);
    const __m128i topLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i opaque = _mm_set1_epi32(255);
    for (; x + 4 <= count; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + x));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        const __m128i none = _mm_cmpeq_epi32(alpha, zero);
        const __m128i full = _mm_cmpeq_epi32(alpha, opaque);
        const int noneMask = _mm_movemask_epi8(none);
        if (noneMask == 0xFFFF) {
            continue;  // four clear texels
        }
        __m128i* at = reinterpret_cast<__m128i*>(pixels + x);
        if (_mm_movemask_epi8(full) == 0xFFFF) {
            _mm_storeu_si128(at, s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(at);
        auto half = [&](__m128i s16, __m128i d16) {
            __m128i a16 = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
            a16 = _mm_shufflehi_epi16(a16, _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i sf = _mm_or_si128(a16, topLanes);
            const __m128i df = _mm_xor_si128(a16, lanes255);
            return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, sf), 8),
                                 _mm_srli_epi16(_mm_mullo_epi16(d16, df), 8));
        };
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        __m128i out = _mm_packus_epi16(lo, hi);
        out = _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, out));
        out = _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, out));
        _mm_storeu_si128(at, out);
    }
#endif
    for (; x < count; ++x) {
        pixels[x] = BlendPixel(pixels[x], texels[x]);
    }
}

void BlitTexels(const FramePixels& frame, const PixelRect& clip, const TexelRows& picture,
                const PixelRect& from, int x, int y, BlitMode mode) {
    // The source inside the picture, then its destination inside the clip and frame.
    PixelRect src = Intersection(from, PixelRect{0, 0, picture.width, picture.height});
    x += src.left - from.left;
    y += src.top - from.top;
    const PixelRect area = Intersection(clip, PixelRect{0, 0, frame.width, frame.height});
    const PixelRect dst =
        Intersection(area, PixelRect{x, y, x + (src.right - src.left), y + (src.bottom - src.top)});
    if (dst.Empty() || src.Empty()) {
        return;
    }
    const int sx = src.left + (dst.left - x), sy = src.top + (dst.top - y);
    const int w = dst.right - dst.left;
    for (int row = dst.top; row < dst.bottom; ++row) {
        uint32_t* out = frame.pixels + row * frame.pitch + dst.left;
        const uint32_t* in = picture.texels + (sy + row - dst.top) * picture.pitch + sx;
        if (mode == BlitMode::Copy) {
            std::memcpy(out, in, static_cast<size_t>(w) * 4);
        } else {
            BlendRow(out, in, w);
        }
    }
}
