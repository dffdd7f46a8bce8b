#pragma once
// What the writer and the reader of the recorded-game file share: its tags,
// its limits and the framing of its blocks (each checked by a CRC-32).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace recfile {

constexpr char kMagic[8] = {'T', 'U', 'M', 'B', 'A', 'R', 'E', 'C'};

// Tags. 0x00-0x3E: a clock read that many ms after the previous one;
// 0x3F: the same with the delta as a number after it.
constexpr uint8_t kTagClockBig = 0x3F;
constexpr uint8_t kTagKeysSame = 0x40;    // a successful reading, no key changed
constexpr uint8_t kTagKeys = 0x41;        // status, change count, (key, value) pairs
constexpr uint8_t kTagMouse = 0x80;       // 0x80-0x9F: flags below, then the fields they name
constexpr uint8_t kMouseX = 0x01;         // lX follows
constexpr uint8_t kMouseY = 0x02;         // lY follows
constexpr uint8_t kMouseZ = 0x04;         // lZ follows
constexpr uint8_t kMouseButtons = 0x08;   // the four button bytes follow
constexpr uint8_t kMouseStatus = 0x10;    // the status follows (not success)
constexpr uint8_t kTagResult = 0xC0;      // status
constexpr uint8_t kTagMessage = 0xC1;     // message, wParam, lParam
constexpr uint8_t kTagBox = 0xC2;         // button
constexpr uint8_t kTagDialogMsg = 0xC3;   // message, wParam, lParam
constexpr uint8_t kTagDialogText = 0xC4;  // length, bytes
constexpr uint8_t kTagDialogEnd = 0xC5;   // result
constexpr uint8_t kTagSeed = 0xC6;        // seed
constexpr uint8_t kTagFrame = 0xC7;       // one byte: the state hash
constexpr uint8_t kTagControl = 0xC8;     // the kind of control
constexpr uint8_t kTagClockRun = 0xE0;    // count: the previous clock delta again, that often
constexpr uint8_t kTagEnd = 0xFF;         // the recording was closed

constexpr size_t kBlockHeaderBytes = 10;  // length, its check, the payload's CRC-32
constexpr size_t kMaxDialogText = 4096;
constexpr size_t kMaxStartTable = 65535;
constexpr uint32_t kFlushEveryMs = 1000;

// CRC-32 (the polynomial of zlib, PNG and Ethernet, reflected).
uint32_t Crc32(const uint8_t* bytes, size_t size);
// `bytes` bytes of `v`, least significant first.
void PutLe(std::vector<uint8_t>* out, uint32_t v, int bytes);
uint32_t Le(const uint8_t* p, int bytes);
// The check of a block's length: the low half of the length bytes' CRC-32.
uint16_t LengthCheck(const uint8_t* lengthBytes);
// A block around `payload`: its length, the length's check, its CRC-32.
void PutBlock(std::vector<uint8_t>* out, const std::vector<uint8_t>& payload);

inline uint64_t ZigZag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t UnZigZag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

}  // namespace recfile
