#include "FrameScaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// a and b mixed with b's weight w (0-256): red and blue, then green and
// alpha, each pair in one 32-bit multiply.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    // The weights sum to 256, so a channel reaches at most 255 x 256 = 65280 and never carries
    // into the channel 16 bits above it.
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    // This pair is shifted down before the multiply, so its products end in the bytes where green
    // and alpha belong; only the fractions need masking off.
    const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// Where output pixel i's centre falls among n source pixels (of `size`
// output pixels), as a source index and the next one's weight.
void Sample(int i, int n, int size, int* index, uint32_t* weight) {
    // (i + 0.5) * n / size - 0.5, in 1/256 steps.
    const int64_t pos = ((int64_t{2 * i + 1} * n * 256) / (int64_t{2} * size)) - 128;
    // Positions before the first centre or from the last one on get weight 0. A nonzero weight
    // therefore means index + 1 is a real source pixel, which the callers rely on. With n = 2 and
    // size = 4, pos is -64, 64, 192, 320, giving index/weight 0/0, 0/64, 0/192, 1/0.
    if (pos <= 0) {
        *index = 0;
        *weight = 0;
    } else if (pos >= int64_t{n - 1} * 256) {
        *index = n - 1;
        *weight = 0;
    } else {
        *index = static_cast<int>(pos >> 8);
        *weight = static_cast<uint32_t>(pos & 255);
    }
}

// One row of output: upper and lower mixed with lower's weight w (1-255).
void MixRows(const uint32_t* upper, const uint32_t* lower, uint32_t* out, int width, uint32_t w) {
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time, each channel widened to 16 bits: 255 x 256 still fits.
    const __m128i zero = _mm_setzero_si128();
    const __m128i wl = _mm_set1_epi16(static_cast<short>(w));
    const __m128i wu = _mm_set1_epi16(static_cast<short>(256 - w));
    for (; x + 4 <= width; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wu),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wl)),
                           8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wu),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wl)),
                           8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < width; ++x) {
        out[x] = Mix(upper[x], lower[x], w);
    }
}

}  // namespace

void FrameScaler::Scale(const PixelRows& src, const PixelRows& dst, bool smooth) {
    if (src.pixels == nullptr || dst.pixels == nullptr || src.width <= 0 || src.height <= 0 ||
        dst.width <= 0 || dst.height <= 0) {
        return;
    }
    if (smooth && (dst.width != src.width || dst.height != src.height)) {
        Bilinear(src, dst);
    } else {
        Nearest(src, dst);
    }
}

void FrameScaler::Nearest(const PixelRows& src, const PixelRows& dst) {
    const size_t rowBytes = static_cast<size_t>(dst.width) * 4;
    const bool wholeX = dst.width % src.width == 0;
    const int kx = dst.width / src.width;
    if (!wholeX && (tableFor_[0] != src.width || tableFor_[1] != -dst.width)) {
        nearestX_.resize(static_cast<size_t>(dst.width));
        for (int x = 0; x < dst.width; ++x) {
            nearestX_[static_cast<size_t>(x)] =
                static_cast<int>((int64_t{2 * x + 1} * src.width) / (int64_t{2} * dst.width));
        }
        tableFor_[0] = src.width;
        tableFor_[1] = -dst.width;
    }
    int lastSource = -1;
    uint32_t* lastRow = nullptr;
    for (int y = 0; y < dst.height; ++y) {
        const int sy =
            static_cast<int>((int64_t{2 * y + 1} * src.height) / (int64_t{2} * dst.height));
        uint32_t* out = dst.pixels + static_cast<size_t>(y) * dst.pitch;
        if (sy == lastSource) {
            std::memcpy(out, lastRow, rowBytes);  // a repeated row is a copy of the one above
            continue;
        }
        const uint32_t* in = src.pixels + static_cast<size_t>(sy) * src.pitch;
        if (wholeX && kx == 1) {
            std::memcpy(out, in, rowBytes);
        } else if (wholeX && kx == 2) {
            int x = 0;
#if defined(__SSE2__)
            for (; x + 4 <= src.width; x += 4) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(p, p));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4),
                                 _mm_unpackhi_epi32(p, p));
            }
#endif
            for (; x < src.width; ++x) {
                out[2 * x] = out[2 * x + 1] = in[x];
            }
        } else if (wholeX) {
            uint32_t* o = out;
            for (int x = 0; x < src.width; ++x) {
                for (int k = 0; k < kx; ++k) {
                    *o++ = in[x];
                }
            }
        } else {
            for (int x = 0; x < dst.width; ++x) {
                out[x] = in[nearestX_[static_cast<size_t>(x)]];
            }
        }
        lastSource = sy;
        lastRow = out;
    }
}

void FrameScaler::Horizontal(const uint32_t* row, uint32_t* out, int width) const {
    int x = 0;
#if defined(__SSE2__)
    // Two output pixels at a time: each from the pair of source pixels it
    // falls between, the pair's channels widened to 16 bits and weighted.
    const __m128i zero = _mm_setzero_si128();
    const __m128i* weights = reinterpret_cast<const __m128i*>(pairWeights_.data());
    // The row has one pixel more than the source (its last one again), so
    // every pixel has a right neighbour to load.
    for (; x + 2 <= width; x += 2) {
        const int i0 = x0_[static_cast<size_t>(x)];
        const int i1 = x0_[static_cast<size_t>(x) + 1];
        const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i0));
        const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i1));
        const __m128i m0 =
            _mm_mullo_epi16(_mm_unpacklo_epi8(p0, zero), _mm_loadu_si128(weights + x));
        const __m128i m1 =
            _mm_mullo_epi16(_mm_unpacklo_epi8(p1, zero), _mm_loadu_si128(weights + x + 1));
        // Left half plus right half of each: the weighted sum of the pair.
        const __m128i s0 = _mm_add_epi16(m0, _mm_srli_si128(m0, 8));
        const __m128i s1 = _mm_add_epi16(m1, _mm_srli_si128(m1, 8));
        const __m128i both = _mm_srli_epi16(_mm_unpacklo_epi64(s0, s1), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(both, zero));
    }
#endif
    for (; x < width; ++x) {
        const int i = x0_[static_cast<size_t>(x)];
        const uint32_t w = wx_[static_cast<size_t>(x)];
        out[x] = w == 0 ? row[i] : Mix(row[i], row[i + 1], w);
    }
}

void FrameScaler::Bilinear(const PixelRows& src, const PixelRows& dst) {
    if (tableFor_[0] != src.width || tableFor_[1] != dst.width) {
        x0_.resize(static_cast<size_t>(dst.width));
        wx_.resize(static_cast<size_t>(dst.width));
        pairWeights_.resize(static_cast<size_t>(dst.width) * 8);
        for (int x = 0; x < dst.width; ++x) {
            Sample(x, src.width, dst.width, &x0_[static_cast<size_t>(x)],
                   &wx_[static_cast<size_t>(x)]);
            // Four channels of the left pixel, four of the right one.
            const uint32_t w = wx_[static_cast<size_t>(x)];
            for (int c = 0; c < 8; ++c) {
                pairWeights_[static_cast<size_t>(x) * 8 + c] =
                    static_cast<uint16_t>(c < 4 ? 256 - w : w);
            }
        }
        tableFor_[0] = src.width;
        tableFor_[1] = dst.width;
    }
    for (std::vector<uint32_t>& r : rows_) {
        r.resize(static_cast<size_t>(dst.width));
    }
    padded_.resize(static_cast<size_t>(src.width) + 1);
    rowOf_[0] = rowOf_[1] = -1;
    auto scaledRow = [&](int sy) -> const uint32_t* {
        for (int k = 0; k < 2; ++k) {
            if (rowOf_[k] == sy) {
                return rows_[k].data();
            }
        }
        // Replace the row that is not the other one in use (the lower index goes first).
        const int k = rowOf_[0] < rowOf_[1] ? 0 : 1;
        const uint32_t* in = src.pixels + static_cast<size_t>(sy) * src.pitch;
        std::memcpy(padded_.data(), in, static_cast<size_t>(src.width) * 4);
        padded_[static_cast<size_t>(src.width)] = in[src.width - 1];
        Horizontal(padded_.data(), rows_[k].data(), dst.width);
        rowOf_[k] = sy;
        return rows_[k].data();
    };
    for (int y = 0; y < dst.height; ++y) {
        int sy = 0;
        uint32_t wy = 0;
        Sample(y, src.height, dst.height, &sy, &wy);
        uint32_t* out = dst.pixels + static_cast<size_t>(y) * dst.pitch;
        const uint32_t* upper = scaledRow(sy);
        if (wy == 0) {
            std::memcpy(out, upper, static_cast<size_t>(dst.width) * 4);
            continue;
        }
        const uint32_t* lower = scaledRow(sy + 1);
        upper = rowOf_[0] == sy ? rows_[0].data() : rows_[1].data();
        MixRows(upper, lower, out, dst.width, wy);
    }
}
