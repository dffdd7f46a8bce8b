#include "FrameScaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// a and b mixed with b's weight w (0-256): red and blue, then green and
// alpha, each pair in one 32-bit multiply.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// Where output pixel i's centre falls among n source pixels (of `size`
// output pixels), as a source index and the next one's weight.
void Sample(int i, int n, int size, int* index, uint32_t* weight) {
    // (i + 0.5) * n / size - 0.5, in 1/256 steps.
    const int64_t pos = ((int64_t{2 * i + 1} * n * 256) / (int64_t{2} * size)) - 128;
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
void MixRowsPlain(const uint32_t* upper, const uint32_t* lower, uint32_t* out, int width,
                  uint32_t w) {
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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TUMBAROO_AVX2 1
// The same eight pixels at a time, where the processor has AVX2 (the same
// arithmetic, so the same pixels).
__attribute__((target("avx2"))) void MixRowsAvx2(const uint32_t* upper, const uint32_t* lower,
                                                 uint32_t* out, int width, uint32_t w) {
    int x = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wl = _mm256_set1_epi16(static_cast<short>(w));
    const __m256i wu = _mm256_set1_epi16(static_cast<short>(256 - w));
    for (; x + 8 <= width; x += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + x));
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), wu),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wl)),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), wu),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wl)),
            8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(lo, hi));
    }
    MixRowsPlain(upper + x, lower + x, out + x, width - x, w);
}
// The horizontal blend of FrameScaler::Horizontal, eight output pixels at a
// time (the same arithmetic): output pixels [x, to) from the widened source
// pixels, their left pixels and their doubled weights. Returns where it
// stopped.
__attribute__((target("avx2"))) int BlendSpansAvx2(const int16_t* spans, const int* left,
                                                   const int16_t* weights, uint32_t* out, int x,
                                                   int to) {
    const __m128i* span = reinterpret_cast<const __m128i*>(spans);  // one per source pixel
    for (; x + 8 <= to; x += 8) {
        // Four pixels in each half: the first two in the low lane, the next
        // two in the high one.
        const int* l = left + x;
        const __m256i ac0 = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(span + l[0])), _mm_loadu_si128(span + l[2]), 1);
        const __m256i bd0 = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(span + l[1])), _mm_loadu_si128(span + l[3]), 1);
        const __m256i ac1 = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(span + l[4])), _mm_loadu_si128(span + l[6]), 1);
        const __m256i bd1 = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(span + l[5])), _mm_loadu_si128(span + l[7]), 1);
        const int16_t* w = weights + static_cast<size_t>(x) * 4;  // four lanes a pixel
        const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
        const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16));
        const __m256i p0 =
            _mm256_add_epi16(_mm256_unpacklo_epi64(ac0, bd0),
                             _mm256_mulhi_epi16(_mm256_unpackhi_epi64(ac0, bd0), w0));
        const __m256i p1 =
            _mm256_add_epi16(_mm256_unpacklo_epi64(ac1, bd1),
                             _mm256_mulhi_epi16(_mm256_unpackhi_epi64(ac1, bd1), w1));
        // Packed lane by lane: pixels 0 1 4 5 | 2 3 6 7, put back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(p0, p1), 0xD8));
    }
    return x;
}

bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

void MixRows(const uint32_t* upper, const uint32_t* lower, uint32_t* out, int width, uint32_t w) {
#if defined(TUMBAROO_AVX2)
    if (HasAvx2()) {
        MixRowsAvx2(upper, lower, out, width, w);
        return;
    }
#endif
    MixRowsPlain(upper, lower, out, width, w);
}

// The first i in [0, size] with index(i) >= target (index never falls as i grows).
template <typename F>
int FirstAtLeast(int size, int target, F index) {
    int lo = 0, hi = size;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (index(mid) >= target) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

int NearestIndex(int i, int n, int size) {
    return static_cast<int>((int64_t{2 * i + 1} * n) / (int64_t{2} * size));
}

ScaleRect Clip(ScaleRect r, int width, int height) {
    const int x1 = std::min(r.x + r.width, width), y1 = std::min(r.y + r.height, height);
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    r.width = std::max(x1 - r.x, 0);
    r.height = std::max(y1 - r.y, 0);
    return r;
}

}  // namespace

void FrameScaler::Scale(const PixelRows& src, const PixelRows& dst, bool smooth) {
    ScalePart(src, dst, smooth, ScaleRect{0, 0, dst.width, dst.height});
}

void FrameScaler::ScalePart(const PixelRows& src, const PixelRows& dst, bool smooth,
                            ScaleRect part) {
    if (src.pixels == nullptr || dst.pixels == nullptr || src.width <= 0 || src.height <= 0 ||
        dst.width <= 0 || dst.height <= 0) {
        return;
    }
    part = Clip(part, dst.width, dst.height);
    if (part.Empty()) {
        return;
    }
    if (smooth && (dst.width != src.width || dst.height != src.height)) {
        Bilinear(src, dst, part);
    } else {
        Nearest(src, dst, part);
    }
}

ScaleRect FrameScaler::Reach(int srcWidth, int srcHeight, int dstWidth, int dstHeight, bool smooth,
                             ScaleRect changed) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) {
        return ScaleRect{};
    }
    changed = Clip(changed, srcWidth, srcHeight);
    if (changed.Empty()) {
        return ScaleRect{};
    }
    const bool bilinear = smooth && (dstWidth != srcWidth || dstHeight != srcHeight);
    // Along one axis: the target pixels whose samples touch [from, to).
    auto along = [bilinear](int n, int size, int from, int to, int* start, int* end) {
        if (bilinear) {
            // A pixel blends its source pixel and the next one.
            auto left = [n, size](int i) {
                int index = 0;
                uint32_t weight = 0;
                Sample(i, n, size, &index, &weight);
                return index;
            };
            *start = FirstAtLeast(size, from - 1, left);
            *end = FirstAtLeast(size, to, left);
        } else {
            auto nearest = [n, size](int i) { return NearestIndex(i, n, size); };
            *start = FirstAtLeast(size, from, nearest);
            *end = FirstAtLeast(size, to, nearest);
        }
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    along(srcWidth, dstWidth, changed.x, changed.x + changed.width, &x0, &x1);
    along(srcHeight, dstHeight, changed.y, changed.y + changed.height, &y0, &y1);
    if (x1 <= x0 || y1 <= y0) {
        return ScaleRect{};
    }
    return ScaleRect{x0, y0, x1 - x0, y1 - y0};
}

void FrameScaler::Nearest(const PixelRows& src, const PixelRows& dst, const ScaleRect& part) {
    const int from = part.x, to = part.x + part.width;
    const size_t rowBytes = static_cast<size_t>(part.width) * 4;
    const bool wholeX = dst.width % src.width == 0;
    const int kx = dst.width / src.width;
    if (!wholeX && (tableFor_[0] != src.width || tableFor_[1] != -dst.width)) {
        nearestX_.resize(static_cast<size_t>(dst.width));
        for (int x = 0; x < dst.width; ++x) {
            nearestX_[static_cast<size_t>(x)] = NearestIndex(x, src.width, dst.width);
        }
        tableFor_[0] = src.width;
        tableFor_[1] = -dst.width;
    }
    int lastSource = -1;
    uint32_t* lastRow = nullptr;
    for (int y = part.y; y < part.y + part.height; ++y) {
        const int sy = NearestIndex(y, src.height, dst.height);
        uint32_t* out = dst.pixels + static_cast<size_t>(y) * dst.pitch;
        if (sy == lastSource) {
            // A repeated row is a copy of the one above.
            std::memcpy(out + from, lastRow + from, rowBytes);
            continue;
        }
        const uint32_t* in = src.pixels + static_cast<size_t>(sy) * src.pitch;
        if (wholeX && kx == 1) {
            std::memcpy(out + from, in + from, rowBytes);
        } else if (wholeX && kx == 2) {
            int x = from;
            if ((x & 1) != 0 && x < to) {
                out[x] = in[x / 2];
                ++x;
            }
#if defined(__SSE2__)
            for (; x + 8 <= to; x += 8) {
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x / 2));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi32(p, p));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi32(p, p));
            }
#endif
            for (; x < to; ++x) {
                out[x] = in[x / 2];
            }
        } else if (wholeX) {
            // Runs of kx copies of one source pixel (the first may be cut).
            int x = from;
            int sx = from / kx;
            while (x < to) {
                const int end = std::min((sx + 1) * kx, to);
                const uint32_t p = in[sx];
                for (; x < end; ++x) {
                    out[x] = p;
                }
                ++sx;
            }
        } else {
            for (int x = from; x < to; ++x) {
                out[x] = in[nearestX_[static_cast<size_t>(x)]];
            }
        }
        lastSource = sy;
        lastRow = out;
    }
}

void FrameScaler::Horizontal(const uint32_t* row, [[maybe_unused]] int srcWidth, uint32_t* out,
                             int from, int to) {
    int x = from;
#if defined(__SSE2__)
    // Each source pixel the part uses, widened: its channels and the right
    // neighbour's difference to them (times 128; the last pixel's own
    // neighbour is itself). A pixel is then left + (difference x weight) /
    // 256, rounded down: one high multiply, the same value as the two-weight
    // blend of the plain loop.
    const int first = x0_[static_cast<size_t>(from)];
    const int last = x0_[static_cast<size_t>(to) - 1];
    spans_.resize(static_cast<size_t>(srcWidth) * 8);
    const __m128i zero = _mm_setzero_si128();
    int16_t* span = spans_.data();
    int i = first;
    // Four pixels at a time while their right neighbours are in the row.
    for (; i + 5 <= srcWidth && i <= last; i += 4) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 1));
        const __m128i l01 = _mm_unpacklo_epi8(l, zero), l23 = _mm_unpackhi_epi8(l, zero);
        const __m128i d01 = _mm_slli_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(r, zero), l01), 7);
        const __m128i d23 = _mm_slli_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(r, zero), l23), 7);
        __m128i* at = reinterpret_cast<__m128i*>(span + static_cast<size_t>(i) * 8);
        _mm_storeu_si128(at, _mm_unpacklo_epi64(l01, d01));
        _mm_storeu_si128(at + 1, _mm_unpackhi_epi64(l01, d01));
        _mm_storeu_si128(at + 2, _mm_unpacklo_epi64(l23, d23));
        _mm_storeu_si128(at + 3, _mm_unpackhi_epi64(l23, d23));
    }
    for (; i <= last; ++i) {
        const uint32_t right = row[std::min(i + 1, srcWidth - 1)];
        const __m128i l = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(row[i])), zero);
        const __m128i r = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(right)), zero);
        const __m128i d = _mm_slli_epi16(_mm_sub_epi16(r, l), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(span + static_cast<size_t>(i) * 8),
                         _mm_unpacklo_epi64(l, d));
    }
    // Plain pointers: the stores below could alias the vectors' own.
    const int16_t* spans = spans_.data();
    const int16_t* weights = weights2_.data();
    const int* left = x0_.data();
    auto two = [&](int at) {
        const __m128i a = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(spans + static_cast<size_t>(left[at]) * 8));
        const __m128i b = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(spans + static_cast<size_t>(left[at + 1]) * 8));
        const __m128i w = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(weights + static_cast<size_t>(at) * 4));
        return _mm_add_epi16(_mm_unpacklo_epi64(a, b),
                             _mm_mulhi_epi16(_mm_unpackhi_epi64(a, b), w));
    };
#if defined(TUMBAROO_AVX2)
    if (HasAvx2()) {
        x = BlendSpansAvx2(spans, left, weights, out, x, to);
    }
#endif
    for (; x + 4 <= to; x += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(two(x), two(x + 2)));
    }
#endif
    for (; x < to; ++x) {
        const int i = x0_[static_cast<size_t>(x)];
        const uint32_t w = wx_[static_cast<size_t>(x)];
        out[x] = w == 0 ? row[i] : Mix(row[i], row[i + 1], w);
    }
}

void FrameScaler::Bilinear(const PixelRows& src, const PixelRows& dst, const ScaleRect& part) {
    if (tableFor_[0] != src.width || tableFor_[1] != dst.width) {
        x0_.resize(static_cast<size_t>(dst.width));
        wx_.resize(static_cast<size_t>(dst.width));
        weights2_.resize(static_cast<size_t>(dst.width) * 4);
        for (int x = 0; x < dst.width; ++x) {
            Sample(x, src.width, dst.width, &x0_[static_cast<size_t>(x)],
                   &wx_[static_cast<size_t>(x)]);
            for (int c = 0; c < 4; ++c) {
                weights2_[static_cast<size_t>(x) * 4 + c] =
                    static_cast<int16_t>(2 * wx_[static_cast<size_t>(x)]);
            }
        }
        tableFor_[0] = src.width;
        tableFor_[1] = dst.width;
    }
    for (std::vector<uint32_t>& r : rows_) {
        r.resize(static_cast<size_t>(dst.width));
    }
    const int from = part.x, to = part.x + part.width;
    rowOf_[0] = rowOf_[1] = -1;
    auto scaledRow = [&](int sy) -> const uint32_t* {
        for (int k = 0; k < 2; ++k) {
            if (rowOf_[k] == sy) {
                return rows_[k].data();
            }
        }
        // Replace the row that is not the other one in use (the lower index goes first).
        const int k = rowOf_[0] < rowOf_[1] ? 0 : 1;
        Horizontal(src.pixels + static_cast<size_t>(sy) * src.pitch, src.width, rows_[k].data(),
                   from, to);
        rowOf_[k] = sy;
        return rows_[k].data();
    };
    const size_t bytes = static_cast<size_t>(part.width) * 4;
    for (int y = part.y; y < part.y + part.height; ++y) {
        int sy = 0;
        uint32_t wy = 0;
        Sample(y, src.height, dst.height, &sy, &wy);
        uint32_t* out = dst.pixels + static_cast<size_t>(y) * dst.pitch;
        const uint32_t* upper = scaledRow(sy);
        if (wy == 0) {
            std::memcpy(out + from, upper + from, bytes);
            continue;
        }
        const uint32_t* lower = scaledRow(sy + 1);
        upper = rowOf_[0] == sy ? rows_[0].data() : rows_[1].data();
        MixRows(upper + from, lower + from, out + from, part.width, wy);
    }
}
