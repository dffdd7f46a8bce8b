#pragma once
// What a frame would draw, written down instead of drawn: while the idle game
// frame is noted (render/Scene.h), the drawing functions (the scene's quads,
// the sprites, both fonts, the clear) add their arguments here and leave the
// device alone. Two frames with the same notes give the device the same
// calls with the same vertices, so the second changes nothing on screen.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

class FrameNotes {
public:
    // Each value's bytes (numbers, pointers); texts go through AddText.
    template <typename... T>
    void Add(const T&... values) {
        (Put(&values, sizeof(T)), ...);
    }
    void AddText(const char* text, size_t length) {
        Put(&length, sizeof length);
        Put(text, length);
    }
    // The frame does something the notes cannot tell (it reports a fault):
    // it is drawn.
    void Unusable() { usable_ = false; }
    bool Usable() const { return usable_; }
    void Clear() {
        used_ = 0;
        usable_ = true;
    }
    void Swap(FrameNotes& other) {
        bytes_.swap(other.bytes_);
        std::swap(used_, other.used_);
        std::swap(usable_, other.usable_);
    }
    // Both usable and the same bytes.
    bool Same(const FrameNotes& other) const {
        return usable_ && other.usable_ && used_ == other.used_ &&
               (used_ == 0 || std::memcmp(bytes_.data(), other.bytes_.data(), used_) == 0);
    }

private:
    // Noted at every shown idle frame: a plain copy into room kept from the
    // frames before.
    void Put(const void* data, size_t size) {
        if (size == 0) {
            return;
        }
        if (bytes_.size() - used_ < size) {
            bytes_.resize(2 * (used_ + size));
        }
        std::memcpy(bytes_.data() + used_, data, size);
        used_ += size;
    }

    std::vector<uint8_t> bytes_;  // the notes are the first used_ bytes
    size_t used_ = 0;
    bool usable_ = true;
};

// The notes being taken, or null while frames are drawn.
FrameNotes* NotingFrame();
