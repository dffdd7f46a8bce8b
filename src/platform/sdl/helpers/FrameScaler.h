#pragma once
// Scaling a frame of 32-bit pixels (any order of four 8-bit channels) into a
// rectangle of another size, on the CPU, for renderers without a GPU: a
// whole-multiple nearest-neighbour upscale is a copy loop over rows, and the
// smooth (bilinear) scale runs in two passes of integer blends. A part of the
// target can be scaled alone (what changed in the frame), giving exactly the
// pixels the whole scale gives there.
#include <cstdint>
#include <vector>

struct PixelRows {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // in pixels
};

struct ScaleRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const ScaleRect&) const = default;
};

class FrameScaler {
public:
    // Scales `src` to fill `dst` completely. Nearest neighbour when `smooth`
    // is false (a plain row repeat for whole multiples), bilinear otherwise,
    // with pixel centres aligned and the edges clamped.
    void Scale(const PixelRows& src, const PixelRows& dst, bool smooth);
    // Writes only the pixels of `part` (in dst's own pixels, clipped to dst),
    // each exactly as Scale writes it.
    void ScalePart(const PixelRows& src, const PixelRows& dst, bool smooth, ScaleRect part);

    // The pixels of a dstWidth x dstHeight target that the source pixels in
    // `changed` (of a srcWidth x srcHeight source) take part in: what must be
    // scaled again when they change. Empty when `changed` misses the source.
    static ScaleRect Reach(int srcWidth, int srcHeight, int dstWidth, int dstHeight, bool smooth,
                           ScaleRect changed);

private:
    void Nearest(const PixelRows& src, const PixelRows& dst, const ScaleRect& part);
    void Bilinear(const PixelRows& src, const PixelRows& dst, const ScaleRect& part);
    void Horizontal(const uint32_t* row, int srcWidth, uint32_t* out, int from, int to);

    // Bilinear column table: the left source pixel and the right one's weight (0-256).
    std::vector<int> x0_;
    std::vector<uint32_t> wx_;
    // Twice each weight, as four 16-bit lanes per output pixel (one per channel).
    std::vector<int16_t> weights2_;
    // One source row widened to 16-bit lanes, eight per pixel: its four
    // channels, then the right neighbour's minus them, times 128.
    std::vector<int16_t> spans_;
    std::vector<int> nearestX_;
    std::vector<uint32_t> rows_[2];  // two horizontally scaled source rows
    int rowOf_[2] = {-1, -1};
    int tableFor_[2] = {0, 0};  // the src and dst widths the tables were made for
};
