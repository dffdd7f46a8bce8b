#pragma once
// Picture files without any drawing library: reading a file whole, the
// directory separator, the header of a .dds, .tga or .bmp picture (its size
// and pixel format), and the colour key applied to decoded ARGB texels.
// Shared by the SDL graphics and the test double.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Status.h"

namespace picture {

// The largest width or height a picture may declare; larger ones are refused
// as corrupt before anything is allocated. The game's own are 1024 at most and
// are drawn into a 640 x 480 frame, so twice that is room enough; at 2048 x
// 2048 a picture's texels are 16 MB (its file, its texels and one copy stay
// under 50 MB), where 4096 x 4096 would make them 64 MB from a file of a few
// hundred kilobytes.
constexpr uint32_t kMaxDimension = 2048;
// The largest picture file read: the largest uncompressed picture (32 bits a
// pixel at kMaxDimension) with room for its header and palette.
constexpr size_t kMaxFileBytes = size_t{kMaxDimension} * kMaxDimension * 4 + 64 * 1024;
// A run-length compressed BMP's runs give at most 255 pixels for every two
// bytes; a header claiming more pixels than its bytes can hold is refused.
constexpr uint64_t kMaxRlePixelsPerByte = 128;

enum class FileKind { Unknown, Dds, Tga, Bmp };

// The path with every '\' turned into '/'.
std::string NormalisePath(const char* path);

// Reads the whole file. ERR_FILENOTFOUND when it does not exist; when it is
// there but cannot be read, the reason (StatusFromErrno: access denied, a
// directory, an I/O error); ERR_INVALIDDATA when it is absurdly large or
// cannot be read as a file of bytes.
Status ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes);

// What a picture's bytes are: by their signature ("DDS ", "BM"), else a TGA
// whose header is plausible, else Unknown.
FileKind DetectKind(const uint8_t* data, size_t size);

// The size and format that the picture's header declares. The header is
// checked (magic, sizes within kMaxDimension, a known TGA image type and
// depth, a BMP header length), not the pixel data. ERR_INVALIDDATA otherwise.
Status ReadInfo(const uint8_t* data, size_t size, ImageInfo* info);
// Whether a .tga or .bmp file holds all the pixel data its header promises
// (the colour map, every RLE packet, every row): ERR_INVALIDDATA if not.
// Decoders that fill missing data with zeros are never handed a cut file.
Status CheckComplete(const uint8_t* data, size_t size);
// The same for a file (paths may use '\'); the open and read failures of ReadWholeFile.
Status ReadFileInfo(const char* path, ImageInfo* info);

// Every texel exactly equal to `key` (ARGB) becomes transparent black; key 0 = none.
void ApplyColourKey(uint32_t* texels, size_t count, uint32_t key);

// Reads little-endian values; the caller guarantees the bytes exist.
inline uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The DDS header fields the readers use.
struct DdsHeader {
    uint32_t flags = 0;
    uint32_t height = 0, width = 0;
    uint32_t pitchOrLinearSize = 0;
    uint32_t pixelFlags = 0;  // DDPF_*
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};
constexpr size_t kDdsHeaderBytes = 128;  // "DDS " and the 124-byte header
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
// Parses and checks the header: ERR_INVALIDDATA if it is short or malformed.
Status ParseDdsHeader(const uint8_t* data, size_t size, DdsHeader* header);

}  // namespace picture
