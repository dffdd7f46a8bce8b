#pragma once
// A frame's drawing as a compact list of commands, kept to tell whether a
// frame is the same as the one on the screen and, when it is not, which parts
// of the frame can differ.
//
// Each command holds the bytes that decide its pixels (the screen-space
// vertices after transform, the primitive, the texture's serial number, the
// states that matter; a clear's colour and rectangles; a text's font, text,
// rectangle, format and colour) and the frame rectangle it can change. Two
// commands with the same kind and bytes draw the same pixels over the same
// pixels. The live object a command draws with (a texture, a font) rides
// along for the drawing and is never compared.
#include <cstddef>
#include <cstdint>
#include <vector>

// Frame pixels [left, right) x [top, bottom).
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int64_t Area() const { return Empty() ? 0 : int64_t{right - left} * (bottom - top); }
    bool operator==(const PixelRect&) const = default;
};
PixelRect Union(const PixelRect& a, const PixelRect& b);  // the smallest rectangle holding both
PixelRect Intersection(const PixelRect& a, const PixelRect& b);
bool Overlap(const PixelRect& a, const PixelRect& b);

enum class DrawKind : uint8_t { Clear, Triangles, Text };

struct DrawCommand {
    DrawKind kind = DrawKind::Clear;
    bool boundsKnown = false;
    // Opaque over all of its bounds: the pixels under it no longer matter.
    bool covers = false;
    // Its pixels are exact only when it is drawn whole: a part of the frame
    // that takes in some of it must take in all of it.
    bool uncut = false;
    PixelRect bounds;
    void* object = nullptr;         // what it draws with; not compared
    uint32_t offset = 0, size = 0;  // its bytes in the list
};

class DrawList {
public:
    void Reset();
    // Adds a command of `size` bytes. bounds = null: the pixels it can change
    // are not known (they count as the whole frame).
    void Add(DrawKind kind, const void* bytes, size_t size, const PixelRect* bounds,
             void* object = nullptr, bool covers = false, bool uncut = false);

    size_t Size() const { return commands_.size(); }
    bool Empty() const { return commands_.empty(); }
    const DrawCommand& operator[](size_t i) const { return commands_[i]; }
    const uint8_t* Bytes(const DrawCommand& c) const { return bytes_.data() + c.offset; }

    // The same kind and bytes: the same pixels.
    bool SameCommand(size_t i, const DrawList& other, size_t j) const;
    bool operator==(const DrawList& other) const;
    void Swap(DrawList& other);

private:
    std::vector<DrawCommand> commands_;
    std::vector<uint8_t> bytes_;
};

// Which pixels of a frame of width x height drawn from `now` can differ from
// the frame drawn from `before`: none, some rectangles, or everything.
struct ChangedArea {
    bool everything = false;
    std::vector<PixelRect> rects;  // disjoint, inside the frame
    bool None() const { return !everything && rects.empty(); }
};

// Commands drawn by both lists in the same order draw the same pixels; only
// the bounds of the others (of both lists) can differ. Those bounds are merged
// into at most `maxRects` disjoint rectangles. The answer is everything when
// such a command's bounds are unknown, when `now` does not begin with a
// command that covers the whole frame (pixels left from an older frame would
// show), or when the rectangles cover more than `everythingShare` of it.
ChangedArea ChangedRects(const DrawList& before, const DrawList& now, int width, int height,
                         size_t maxRects = 8, double everythingShare = 0.5);

// The parts in which `list` is to be drawn so that every pixel of `changed`
// comes out as in the whole frame: `changed` grown until each of the list's
// uncut commands lies wholly inside a part or outside all of them, merged
// where they overlap. False (draw the whole frame) when that is everything,
// a command's bounds are unknown while it must not be cut, or the parts
// cover more than `everythingShare` of the frame.
bool PartsToDraw(const DrawList& list, const ChangedArea& changed, int width, int height,
                 std::vector<PixelRect>* parts, double everythingShare = 0.5);
