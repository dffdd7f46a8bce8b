// The recorded-game file's block framing and checksum, and the data files'
// checksum a recording is made against.
#include "RecordingFormat.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "RecordingFile.h"
#include "app/Fnv1a.h"

namespace recfile {

namespace {

// CRC-32 (the polynomial of zlib, PNG and Ethernet, reflected), a table of
// 256 steps made once. Hand-written as the browser build has no zlib; the
// tests check it against zlib's.
struct CrcTable {
    uint32_t step[256];
    constexpr CrcTable() : step() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            step[i] = c;
        }
    }
};
constexpr CrcTable kCrcTable;

}  // namespace

uint32_t Crc32(const uint8_t* bytes, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c = kCrcTable.step[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}
void PutLe(std::vector<uint8_t>* out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return v;
}
uint16_t LengthCheck(const uint8_t* lengthBytes) {
    return static_cast<uint16_t>(Crc32(lengthBytes, 4) & 0xFFFF);
}
void PutBlock(std::vector<uint8_t>* out, const std::vector<uint8_t>& payload) {
    const size_t start = out->size();
    PutLe(out, static_cast<uint32_t>(payload.size()), 4);
    PutLe(out, LengthCheck(out->data() + start), 2);
    PutLe(out, Crc32(payload.data(), payload.size()), 4);
    out->insert(out->end(), payload.begin(), payload.end());
}

}  // namespace recfile

uint32_t DataFilesChecksum(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().filename() != "hiscores.txt") {
            names.push_back(it->path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    Fnv1a hash;  // over each name with its terminating zero, then its bytes
    std::vector<char> chunk(1 << 16);
    for (const std::string& name : names) {
        hash.AddBytes(name.c_str(), name.size() + 1);
        std::ifstream file(fs::path(dir) / name, std::ios::binary);
        while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) ||
               file.gcount() > 0) {
            hash.AddBytes(chunk.data(), static_cast<size_t>(file.gcount()));
        }
    }
    return hash.Value();
}
