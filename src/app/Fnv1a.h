#pragma once
// The 32-bit FNV-1a hash, byte by byte: the data files' checksum in a
// recording, the game's state after each frame, a replay's last frame.
// Recordings and the golden replays keep what it gives, so it never changes.
#include <cstddef>
#include <cstdint>

class Fnv1a {
public:
    void AddByte(uint8_t byte) { hash_ = (hash_ ^ byte) * kPrime; }
    void AddBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            AddByte(bytes[i]);
        }
    }
    uint32_t Value() const { return hash_; }

private:
    static constexpr uint32_t kOffsetBasis = 2166136261u;
    static constexpr uint32_t kPrime = 16777619u;
    uint32_t hash_ = kOffsetBasis;
};
