/*
 * Turns raw bytes of DDS, TGA, BMP and WAV files into plain pictures and samples that a test can
 * inspect. A file is first read whole into a byte vector, then picked apart through bounds-checked
 * little-endian field readers, and its pixels or samples are copied out only after the header
 * checks pass. Picture decoding ends in one common RGBA, top-down layout, so tests can compare
 * pictures whatever format they came from. Nothing is kept between calls, and failure travels back
 * as an empty optional with a reason in the caller's string.
 */
#pragma once
// Independent readers for the generated data files, used by the data tests to
// check every header field and look at the pixels and samples.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace datatest {

// An unset variable and one set to an empty string are treated alike: both fall back to the
// current directory.
inline std::filesystem::path DataDir() {
    const char* dir = std::getenv("TUMBAROO_DATA_DIR");
    return dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : std::filesystem::path(".");
}

// A file that can't be opened gives an empty vector, the same as an empty file, because the
// iterator is at its end from the start. DecodePicture relies on this for its missing-file check.
inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian: bytes 34 12 give 0x1234. A read past the end gives 0 instead of failing, so a
// field that must be nonzero also fails its check when the file is cut short.
inline uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
    return at + 2 <= b.size() ? b[at] | (b[at + 1] << 8) : 0;
}

// U16 returns an unsigned 32-bit value, so shifting the upper half left by 16 can't overflow a
// signed int.
inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? U16(b, at) | (U16(b, at + 2) << 16) : 0;
}

// Compares up to the tag's terminating zero, which isn't itself matched. Running off the end of
// the data counts as a mismatch.
inline bool Tag(const std::vector<uint8_t>& b, size_t at, const char* tag) {
    for (size_t i = 0; tag[i] != '\0'; ++i) {
        if (at + i >= b.size() || b[at + i] != static_cast<uint8_t>(tag[i])) {
            return false;
        }
    }
    return true;
}

// A decoded picture, straight RGBA, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Points at four bytes, R, G, B, A, inside rgba, so the pointer lasts only as long as that
    // vector is left alone. Coordinates aren't checked. In a 640-wide picture, (1, 2) starts at
    // byte (2 * 640 + 1) * 4 = 5124.
    const uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
    uint8_t Alpha(int x, int y) const { return At(x, y)[3]; }
};

// Each decoder checks the header it needs and returns nothing on any mismatch;
// `why` says what was wrong.
inline std::optional<Picture> DecodeDds(const std::vector<uint8_t>& b, std::string& why) {
    // The comma operator stores the message first and then yields nullopt as the returned value.
    // On success the string is left untouched.
    if (b.size() < 128 || !Tag(b, 0, "DDS "))
        return why = "no DDS magic", std::nullopt;
    if (U32(b, 4) != 124)
        return why = "header size is not 124", std::nullopt;
    const uint32_t flags = U32(b, 8);
    if ((flags & 0x100F) != 0x100F)
        return why = "caps/height/width/pitch/pixel-format flags", std::nullopt;
    Picture p;
    p.height = static_cast<int>(U32(b, 12));
    p.width = static_cast<int>(U32(b, 16));
    // The pitch must equal four bytes per pixel exactly, which rules out row padding and lets the
    // copy below treat the pixels as one continuous run.
    if (U32(b, 20) != static_cast<uint32_t>(p.width) * 4)
        return why = "pitch", std::nullopt;
    if (U32(b, 76) != 32)
        return why = "pixel format size", std::nullopt;
    if (U32(b, 80) != 0x41)
        return why = "pixel format flags (RGB | ALPHAPIXELS)", std::nullopt;
    if (U32(b, 84) != 0)
        return why = "FourCC set", std::nullopt;
    if (U32(b, 88) != 32)
        return why = "bits per pixel", std::nullopt;
    // These masks, read as little-endian words, put the bytes in memory in the order B, G, R, A.
    // The copy loop's swap depends on that.
    if (U32(b, 92) != 0x00FF0000 || U32(b, 96) != 0x0000FF00 || U32(b, 100) != 0x000000FF ||
        U32(b, 104) != 0xFF000000u) {
        return why = "channel masks", std::nullopt;
    }
    if ((U32(b, 108) & 0x1000) == 0)
        return why = "DDSCAPS_TEXTURE", std::nullopt;
    const size_t pixels = static_cast<size_t>(p.width) * p.height;
    // Exact equality leaves no room for mipmap levels or trailing bytes, and it also keeps the
    // copy loop within the data.
    if (b.size() != 128 + pixels * 4)
        return why = "file size", std::nullopt;
    p.rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* s = &b[128 + i * 4];
        p.rgba[i * 4 + 0] = s[2];
        p.rgba[i * 4 + 1] = s[1];
        p.rgba[i * 4 + 2] = s[0];
        p.rgba[i * 4 + 3] = s[3];
    }
    return p;
}

inline std::optional<Picture> DecodeTga(const std::vector<uint8_t>& b, std::string& why) {
    if (b.size() < 18)
        return why = "short header", std::nullopt;
    if (b[1] != 0 || b[2] != 2)
        return why = "not uncompressed true colour", std::nullopt;
    if (b[16] != 32)
        return why = "not 32 bits per pixel", std::nullopt;
    if ((b[17] & 0x0F) != 8)
        return why = "alpha bits in the descriptor are not 8", std::nullopt;
    Picture p;
    p.width = static_cast<int>(U16(b, 12));
    p.height = static_cast<int>(U16(b, 14));
    const bool topDown = (b[17] & 0x20) != 0;
    const bool rightToLeft = (b[17] & 0x10) != 0;
    // An optional identification field of b[0] bytes sits between the 18-byte header and the
    // pixels.
    const size_t start = 18 + b[0];
    const size_t pixels = static_cast<size_t>(p.width) * p.height;
    // Extra bytes after the pixels are accepted here, unlike in the DDS and BMP decoders, since a
    // TGA file may end with a footer.
    if (b.size() < start + pixels * 4)
        return why = "file too short for its pixels", std::nullopt;
    p.rgba.resize(pixels * 4);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // The descriptor bits tell which corner is stored first. Without the top-down bit,
            // output row 0 of a 480-row picture comes from stored row 479.
            const int sy = topDown ? y : p.height - 1 - y;
            const int sx = rightToLeft ? p.width - 1 - x : x;
            const uint8_t* s = &b[start + (static_cast<size_t>(sy) * p.width + sx) * 4];
            uint8_t* d = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
    return p;
}

// Magenta texels come back as transparent, as the game's colour key makes them.
inline std::optional<Picture> DecodeBmp(const std::vector<uint8_t>& b, std::string& why) {
    if (b.size() < 54 || !Tag(b, 0, "BM"))
        return why = "no BM magic", std::nullopt;
    if (U32(b, 2) != b.size())
        return why = "file size field", std::nullopt;
    if (U32(b, 10) != 54 || U32(b, 14) != 40)
        return why = "header sizes", std::nullopt;
    if (U16(b, 26) != 1 || U16(b, 28) != 24)
        return why = "not 24-bit", std::nullopt;
    if (U32(b, 30) != 0)
        return why = "compressed", std::nullopt;
    Picture p;
    p.width = static_cast<int>(U32(b, 18));
    const int32_t h = static_cast<int32_t>(U32(b, 22));
    // A positive height means the rows are stored bottom first. A negative one would mean top
    // first, which the row arithmetic below doesn't handle.
    if (h <= 0)
        return why = "not bottom-up", std::nullopt;
    p.height = h;
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const size_t row = (static_cast<size_t>(p.width) * 3 + 3) & ~size_t{3};
    if (b.size() != 54 + row * p.height)
        return why = "pixel data size", std::nullopt;
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* src = &b[54 + row * (p.height - 1 - y)];
        for (int x = 0; x < p.width; ++x) {
            uint8_t* d = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            d[0] = src[x * 3 + 2];
            d[1] = src[x * 3 + 1];
            d[2] = src[x * 3 + 0];
            // Only the exact key colour turns transparent. A near miss such as 254, 0, 255 stays
            // opaque.
            d[3] = (d[0] == 255 && d[1] == 0 && d[2] == 255) ? 0 : 255;
        }
    }
    return p;
}

// The extension picks the decoder, and the match is case-sensitive, so ".TGA" is reported as
// unknown.
inline std::optional<Picture> DecodePicture(const std::filesystem::path& path, std::string& why) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    if (bytes.empty())
        return why = "missing or empty", std::nullopt;
    const std::string ext = path.extension().string();
    if (ext == ".dds")
        return DecodeDds(bytes, why);
    if (ext == ".tga")
        return DecodeTga(bytes, why);
    if (ext == ".bmp")
        return DecodeBmp(bytes, why);
    why = "unknown extension";
    return std::nullopt;
}

// Samples stay in file order, so with more than one channel they are interleaved.
struct Sound {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples;
};

// Reads a WAV file with the canonical 44-byte header only.
inline std::optional<Sound> DecodeWav(const std::vector<uint8_t>& b, std::string& why) {
    if (b.size() < 44)
        return why = "short header", std::nullopt;
    // Fixed offsets mean that an additional chunk ahead of the data makes the file fail here.
    if (!Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE") || !Tag(b, 12, "fmt ") || !Tag(b, 36, "data")) {
        return why = "tags not at the canonical offsets", std::nullopt;
    }
    // The RIFF size doesn't count its own eight leading bytes, the tag and the size field.
    if (U32(b, 4) != b.size() - 8)
        return why = "RIFF size", std::nullopt;
    if (U32(b, 16) != 16 || U16(b, 20) != 1)
        return why = "not a 16-byte PCM format chunk", std::nullopt;
    Sound s;
    s.channels = static_cast<int>(U16(b, 22));
    s.rate = static_cast<int>(U32(b, 24));
    s.bits = static_cast<int>(U16(b, 34));
    // Both fields are derived from the others: 22050 Hz, one channel and 16 bits give 44100 bytes
    // per second and a block of 2.
    if (U32(b, 28) != static_cast<uint32_t>(s.rate * s.channels * s.bits / 8) ||
        U16(b, 32) != static_cast<uint32_t>(s.channels * s.bits / 8)) {
        return why = "byte rate or block alignment", std::nullopt;
    }
    const uint32_t size = U32(b, 40);
    // The data must run exactly to the end of the file, so a chunk after it is refused, and an
    // even size splits cleanly into 16-bit samples.
    if (size != b.size() - 44 || size % 2 != 0)
        return why = "data size", std::nullopt;
    s.samples.resize(size / 2);
    for (size_t i = 0; i < s.samples.size(); ++i) {
        // The cast restores the sign: 0xFFFF becomes -1.
        s.samples[i] = static_cast<int16_t>(U16(b, 44 + i * 2));
    }
    return s;
}

}  // namespace datatest
