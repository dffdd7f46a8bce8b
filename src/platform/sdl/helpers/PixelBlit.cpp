/*
 * Clips a block of texels to the picture, the clip and the frame, then copies or blends it row by
 * row. BlitTexels does all the clipping, so the row functions take their pointers and count as
 * given and check no bounds. BlendRow hands a row from the widest loop to the narrowest: the
 * vector loops handle whole groups and return how many pixels they covered, and BlendPixel
 * finishes the rest. The paths must agree byte for byte, so a change to the arithmetic of one has
 * to be made in the others too.
 */
#include "PixelBlit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

uint32_t BlendPixel(uint32_t pixel, uint32_t texel) {
    const uint32_t a = texel >> 24;
    // The two early returns also keep the result exact: at alpha 255 the sum below would turn a
    // texel byte of 255 into 255 * 255 >> 8 = 254, and at alpha 0 it would turn a pixel byte of
    // 100 into 99.
    if (a == 0) {
        return pixel;
    }
    if (a == 255) {
        return texel;
    }
    uint32_t out = 0;
    // The two products are rounded down separately and add up to at most 254, so no byte carries
    // into the next. Texel 0x80FF0000 over pixel 0xFF0000FF has a = 128 and gives 0xFD7F007E: top
    // 127 + 126, red 127, blue 126.
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (texel >> shift) & 0xFF, d = (pixel >> shift) & 0xFF;
        const uint32_t factor = shift == 24 ? 255 : a;
        out |= (((s * factor) >> 8) + ((d * (255 - a)) >> 8)) << shift;
    }
    return out;
}

#if defined(__SSE2__)
namespace {

// Four texels over four pixels (SSE2), or eight (AVX2): the same sums as
// BlendPixel, lane by lane.
__m128i Blend4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lanes255 = _mm_set1_epi16(255);
    const __m128i topLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i none = _mm_cmpeq_epi32(alpha, zero);
    const __m128i full = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
    // Blends two pixels widened to 16-bit lanes. The shuffles copy each pixel's alpha to its four
    // lanes; OR with 255 then forces the top lane's factor to 255, and XOR with 255 gives 255 - a.
    // Products reach 65025, which fits a lane only as unsigned, hence the logical shift.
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
    // Where alpha is 255 or 0 the computed bytes come out one too low unless they are zero, so the
    // masks put back the texel or the pixel itself.
    out = _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, out));
    return _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, out));
}

// Returns the pixels covered, a multiple of four; up to three are left to the caller.
int BlendSse2(uint32_t* pixels, const uint32_t* texels, int count) {
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + x));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) {
            continue;  // four clear texels
        }
        __m128i* at = reinterpret_cast<__m128i*>(pixels + x);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF) {
            _mm_storeu_si128(at, s);  // four opaque texels
            continue;
        }
        _mm_storeu_si128(at, Blend4(s, _mm_loadu_si128(at)));
    }
    return x;
}

#if defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define TUMBAROO_AVX2 1
// The attribute allows AVX2 instructions in this function alone, so it may be called only after a
// processor check such as the one in BlendRow.
__attribute__((target("avx2"))) int BlendAvx2(uint32_t* pixels, const uint32_t* texels, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lanes255 = _mm256_set1_epi16(255);
    const __m256i topLanes =
        _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    const __m256i opaque = _mm256_set1_epi32(255);
    // Byte 6 and 14 of each 128-bit lane are the alpha of its two pixels once
    // widened to 16 bits; -128 makes a zero byte.
    const __m256i spread = _mm256_set_epi8(
        -128, 14, -128, 14, -128, 14, -128, 14, -128, 6, -128, 6, -128, 6, -128, 6,  // high lane
        -128, 14, -128, 14, -128, 14, -128, 14, -128, 6, -128, 6, -128, 6, -128, 6);

    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + x));
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        const __m256i none = _mm256_cmpeq_epi32(alpha, zero);
        if (_mm256_movemask_epi8(none) == -1) {
            continue;  // eight clear texels
        }
        __m256i* at = reinterpret_cast<__m256i*>(pixels + x);
        const __m256i full = _mm256_cmpeq_epi32(alpha, opaque);
        if (_mm256_movemask_epi8(full) == -1) {
            _mm256_storeu_si256(at, s);  // eight opaque texels
            continue;
        }
        const __m256i d = _mm256_loadu_si256(at);
        // Each pixel's alpha (its top byte) to its four 16-bit lanes.
        const __m256i sLo = _mm256_unpacklo_epi8(s, zero), dLo = _mm256_unpacklo_epi8(d, zero);
        const __m256i sHi = _mm256_unpackhi_epi8(s, zero), dHi = _mm256_unpackhi_epi8(d, zero);
        const __m256i aLo = _mm256_shuffle_epi8(sLo, spread);
        const __m256i aHi = _mm256_shuffle_epi8(sHi, spread);
        const __m256i lo = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(sLo, _mm256_or_si256(aLo, topLanes)), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(dLo, _mm256_xor_si256(aLo, lanes255)), 8));
        const __m256i hi = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(sHi, _mm256_or_si256(aHi, topLanes)), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(dHi, _mm256_xor_si256(aHi, lanes255)), 8));
        // Unpacking and packing both work within 128-bit halves, so the pixels return to their
        // order without a permute.
        __m256i out = _mm256_packus_epi16(lo, hi);
        out = _mm256_blendv_epi8(out, s, full);
        out = _mm256_blendv_epi8(out, d, none);
        _mm256_storeu_si256(at, out);
    }
    return x;
}
#endif

}  // namespace
#endif

void BlendRow(uint32_t* pixels, const uint32_t* texels, int count) {
    int x = 0;
#if defined(TUMBAROO_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        x = BlendAvx2(pixels, texels, count);
    }
#endif
#if defined(__SSE2__)
    // Takes up where AVX2 stopped, if it ran: of 15 texels AVX2 covers 8, this call 4 and the loop
    // below 3.
    x += BlendSse2(pixels + x, texels + x, count - x);
#endif
    for (; x < count; ++x) {
        pixels[x] = BlendPixel(pixels[x], texels[x]);
    }
}

void BlitTexels(const FramePixels& frame, const PixelRect& clip, const TexelRows& picture,
                const PixelRect& from, int x, int y, BlitMode mode) {
    // The source inside the picture, then its destination inside the clip and frame.
    PixelRect src = Intersection(from, PixelRect{0, 0, picture.width, picture.height});
    // Texels cut off at the left or top move the destination by as much: with from.left = -3 and x
    // = 10, the first texel drawn is column 0, at x = 13.
    x += src.left - from.left;
    y += src.top - from.top;
    const PixelRect area = Intersection(clip, PixelRect{0, 0, frame.width, frame.height});
    const PixelRect dst =
        Intersection(area, PixelRect{x, y, x + (src.right - src.left), y + (src.bottom - src.top)});
    if (dst.Empty() || src.Empty()) {
        return;
    }
    // Skips the texels that fall before the visible area: with x = -5 and a visible left edge of
    // 0, reading starts five texels into src.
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
