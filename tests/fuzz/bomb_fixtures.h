#pragma once
// Tiny files whose headers claim enormous contents: a WAV whose data size is
// 0x0FFFFFFF with no data at all, and run-length compressed BMPs of 16384 x
// 16384 pixels made of a handful of bytes. The readers must refuse or bound
// them by what the bytes hold. Made here, never shipped as data; the tests and
// the fuzz targets' regression runs both use them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace bombs {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// The canonical 44-byte header, 16-bit mono 22050 Hz, claiming `dataSize`.
inline Bytes HugeWave(uint32_t dataSize = 0x0FFFFFFF) {
    Bytes b(44, 0);
    const std::string tags = "RIFF....WAVEfmt ";
    for (size_t i = 0; i < tags.size(); ++i) {
        b[i] = static_cast<uint8_t>(tags[i]);
    }
    Put32(b, 4, 36 + dataSize);
    Put32(b, 16, 16);
    Put16(b, 20, 1);
    Put16(b, 22, 1);
    Put32(b, 24, 22050);
    Put32(b, 28, 44100);
    Put16(b, 32, 2);
    Put16(b, 34, 16);
    b[36] = 'd', b[37] = 'a', b[38] = 't', b[39] = 'a';
    Put32(b, 40, dataSize);
    return b;
}

// A BITMAPINFOHEADER picture with its palette, compressed with RLE8 (bits 8)
// or RLE4 (bits 4), followed by `data` as its pixel stream.
inline Bytes RleBmp(int32_t width, int32_t height, uint16_t bits, const Bytes& data) {
    const uint32_t colours = 1u << bits;
    const uint32_t offset = 14 + 40 + 4 * colours;
    // Made at its whole size, the data copied in after the header (an insert
    // at the end of a vector made just long enough is a copy the release
    // build's optimiser misjudges as out of bounds).
    Bytes b(offset + data.size(), 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, offset + static_cast<uint32_t>(data.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, bits == 8 ? 1 : 2);
    Put32(b, 34, static_cast<uint32_t>(data.size()));
    Put32(b, 46, colours);
    for (uint32_t c = 0; c < colours; ++c) {
        b[54 + 4 * c] = static_cast<uint8_t>(c * 16);
    }
    std::copy(data.begin(), data.end(), b.begin() + offset);
    return b;
}

// 1,080 bytes: 16384 x 16384 in RLE8 that ends at once.
inline Bytes HugeRle8() {
    return RleBmp(16384, 16384, 8, Bytes{0x00, 0x01});
}

// 125 bytes: 16384 x 16384 in RLE4, a run and a few jumps across the picture.
inline Bytes HugeRle4() {
    return RleBmp(16384, 16384, 4, Bytes{0xFF, 0x12, 0x00, 0x02, 0xFF, 0xFF, 0x00});
}

struct Fixture {
    const char* name;
    Bytes bytes;
};
inline std::vector<Fixture> All() {
    return {{"huge-data.wav", HugeWave()},
            {"huge-rle8.bmp", HugeRle8()},
            {"huge-rle4.bmp", HugeRle4()}};
}

}  // namespace bombs
