#pragma once
// Scaling a frame of 32-bit pixels (any order of four 8-bit channels) into a
// rectangle of another size, on the CPU, for renderers without a GPU: a
// whole-multiple nearest-neighbour upscale is a copy loop over rows, and the
// smooth (bilinear) scale runs in two passes of integer blends.
#include <cstdint>
#include <vector>

struct PixelRows {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // in pixels
};

class FrameScaler {
public:
    // Scales `src` to fill `dst` completely. Nearest neighbour when `smooth`
    // is false (a plain row repeat for whole multiples), bilinear otherwise,
    // with pixel centres aligned and the edges clamped.
    void Scale(const PixelRows& src, const PixelRows& dst, bool smooth);

private:
    void Nearest(const PixelRows& src, const PixelRows& dst);
    void Bilinear(const PixelRows& src, const PixelRows& dst);
    void Horizontal(const uint32_t* row, uint32_t* out, int width) const;

    // Bilinear column table: the left source pixel and the right one's weight (0-256).
    std::vector<int> x0_;
    std::vector<uint32_t> wx_;
    // The same weights as 16-bit lanes, eight per pixel: four for the left
    // pixel's channels, four for the right one's.
    std::vector<uint16_t> pairWeights_;
    std::vector<int> nearestX_;
    std::vector<uint32_t> padded_;   // one source row and its last pixel again
    std::vector<uint32_t> rows_[2];  // two horizontally scaled source rows
    int rowOf_[2] = {-1, -1};
    int tableFor_[2] = {0, 0};  // the src and dst widths the tables were made for
};
