// The file formats the game reads: DDS (uncompressed BGRA), TGA (32-bit),
// BMP (24-bit) and canonical PCM WAV.
#include <cstdio>
#include <memory>

#include "datagen.h"

namespace datagen {
namespace {

// Builds each picture or sound as a complete byte buffer, header first, and passes it to
// WriteBytes, the one function here that opens a file. Multi-byte fields go through Put16 and
// Put32, which fix the order as low byte first whatever the host. The picture writers take
// img.rgba as four bytes a pixel (red, green, blue, alpha), top row first, and store blue first.
// WritePicture picks a writer by file extension.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Low half first: 0x12345678 comes out as 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Copies exactly four characters without a terminator, so shorter names are padded by the caller,
// as in "DDS " and "fmt ".
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

std::vector<uint8_t> DdsBytes(const Image& img, bool keyed) {
    std::vector<uint8_t> out;
    out.reserve(128 + img.rgba.size());
    PutTag(out, "DDS ");
    Put32(out, 124);                             // header size
    Put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // CAPS | HEIGHT | WIDTH | PITCH | PIXELFORMAT
    Put32(out, static_cast<uint32_t>(img.height));
    Put32(out, static_cast<uint32_t>(img.width));
    Put32(out, static_cast<uint32_t>(img.width) * 4);  // pitch
    Put32(out, 0);                                     // depth
    Put32(out, 0);                                     // mip map count
    for (int i = 0; i < 11; ++i) {
        Put32(out, 0);  // reserved
    }
    Put32(out, 32);           // pixel format size
    Put32(out, 0x40 | 0x1);   // DDPF_RGB | DDPF_ALPHAPIXELS
    Put32(out, 0);            // no FourCC
    Put32(out, 32);           // bits per pixel
    // The masks apply to a little-endian 32-bit texel, so in the file its bytes run blue, green,
    // red, alpha. The pixel loop below must keep that order.
    Put32(out, 0x00FF0000);   // red mask
    Put32(out, 0x0000FF00);   // green mask
    Put32(out, 0x000000FF);   // blue mask
    Put32(out, 0xFF000000u);  // alpha mask
    Put32(out, 0x1000);       // DDSCAPS_TEXTURE
    for (int i = 0; i < 4; ++i) {
        Put32(out, 0);  // caps2, caps3, caps4, reserved
    }
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        const uint8_t* p = &img.rgba[i];
        // Only alpha 0 is replaced by magenta; a texel with alpha 1 keeps its own colour.
        if (keyed && p[3] == 0) {
            out.insert(out.end(), {255, 0, 255, 0});
        } else {
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    return out;
}

}  // namespace

// Replaces an existing file, but the folder must already exist. Returns false when the open fails
// or fwrite accepts fewer bytes than given; unique_ptr closes the file on either result and skips
// fclose for a null handle.
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) {
        return false;
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

bool WriteDds(const std::filesystem::path& path, const Image& img) {
    return WriteBytes(path, DdsBytes(img, false));
}

bool WriteDdsKeyed(const std::filesystem::path& path, const Image& img) {
    return WriteBytes(path, DdsBytes(img, true));
}

bool WriteTga(const std::filesystem::path& path, const Image& img) {
    std::vector<uint8_t> out;
    out.reserve(18 + img.rgba.size());
    out.push_back(0);  // no image id
    out.push_back(0);  // no colour map
    out.push_back(2);  // uncompressed true colour
    for (int i = 0; i < 5; ++i) {
        out.push_back(0);  // colour map first entry, length and entry size: none
    }
    Put16(out, 0);  // x origin
    Put16(out, 0);  // y origin
    // The header holds 16 bits a side, so neither may exceed 65535.
    Put16(out, static_cast<uint32_t>(img.width));
    Put16(out, static_cast<uint32_t>(img.height));
    out.push_back(32);           // bits per pixel
    // The top-left flag lets the rows go out in img's own order; without it readers would show the
    // picture upside down.
    out.push_back(0x20 | 0x08);  // top-left origin, 8 alpha bits
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        const uint8_t* p = &img.rgba[i];
        out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
    return WriteBytes(path, out);
}

bool WriteBmp(const std::filesystem::path& path, const Image& img) {
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes and gets 16, width
    // 64 needs 192 and gets no padding.
    const uint32_t rowBytes = (static_cast<uint32_t>(img.width) * 3 + 3) & ~3u;
    const uint32_t dataSize = rowBytes * static_cast<uint32_t>(img.height);
    std::vector<uint8_t> out;
    out.reserve(54 + dataSize);
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    Put32(out, 54 + dataSize);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(img.width));
    Put32(out, static_cast<uint32_t>(img.height));  // positive: bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // BI_RGB
    Put32(out, dataSize);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = img.height - 1; y >= 0; --y) {
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            // 24-bit pixels have no alpha, so soft edges are cut at half: 127 turns magenta, 128
            // keeps its full colour.
            if (p[3] < 128) {
                out.insert(out.end(), {255, 0, 255});
            } else {
                out.insert(out.end(), {p[2], p[1], p[0]});
            }
        }
        for (uint32_t pad = static_cast<uint32_t>(img.width) * 3; pad < rowBytes; ++pad) {
            out.push_back(0);
        }
    }
    return WriteBytes(path, out);
}

// The match is case-sensitive: ".TGA" or an unknown extension returns false and creates no file.
// Keyed DDS files are not reached from here; their callers use WriteDdsKeyed directly.
bool WritePicture(const std::filesystem::path& path, const Image& img) {
    const std::string ext = path.extension().string();
    if (ext == ".dds") {
        return WriteDds(path, img);
    }
    if (ext == ".tga") {
        return WriteTga(path, img);
    }
    if (ext == ".bmp") {
        return WriteBmp(path, img);
    }
    return false;
}

bool WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& samples,
              int sampleRate) {
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    Put32(out, 36 + dataSize);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second, two for each mono sample: 22050 Hz gives 44100.
    Put32(out, static_cast<uint32_t>(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataSize);
    for (int16_t s : samples) {
        Put16(out, static_cast<uint16_t>(s));
    }
    return WriteBytes(path, out);
}

}  // namespace datagen
