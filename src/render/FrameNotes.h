#pragma once
// What a frame would draw, written down instead of drawn: while the idle game
// frame is noted (render/Scene.h), the drawing functions (the scene's quads,
// the sprites, both fonts, the clear) add their arguments here and leave the
// device alone. Two frames with the same notes give the device the same
// calls with the same vertices, so the second changes nothing on screen.
#include <cstddef>
#include <cstdint>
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
        bytes_.clear();
        usable_ = true;
    }
    void Swap(FrameNotes& other) {
        bytes_.swap(other.bytes_);
        std::swap(usable_, other.usable_);
    }
    // Both usable and the same bytes.
    bool Same(const FrameNotes& other) const {
        return usable_ && other.usable_ && bytes_ == other.bytes_;
    }

private:
    void Put(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }

    std::vector<uint8_t> bytes_;
    bool usable_ = true;
};

// The notes being taken, or null while frames are drawn.
FrameNotes* NotingFrame();
