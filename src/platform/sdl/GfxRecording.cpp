// The device's frame as a draw list: every clear, triangle draw and text is
// recorded with what decides its pixels, and rasterised at Present (or
// before anything reads the pixels). A frame whose list equals the last
// presented one, while no other drawing and nothing in the window changed,
// is neither rasterised nor presented: the menu, a pause and a game behind a
// box cost next to nothing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GfxDeviceSdl.h"
#include "GfxOffscreen.h"

namespace {

// While this is false, SkipUnchangedFrame returns false and FrameChanges reports everything, so
// each frame is drawn in full.
bool g_unchangedCheck = true;
GfxFrameCounts g_counts;
ChangedArea g_lastChanges;

// The bytes of a triangle draw: a header, then its vertices.
struct TriangleHeader {
    // With the fields in this order, 16 bytes come before the 8-byte serial, so the struct is 24
    // bytes without padding. Padding would hold undefined bytes and could make two equal draws
    // look different.
    uint32_t type = 0, primitives = 0, blend = 0, lettering = 0;
    uint64_t texture = 0;  // serial; 0 = none
};
struct VertexBytes {
    float x, y, u, v;
    uint32_t colour;
    uint32_t usable;
};
static_assert(sizeof(TriangleHeader) == 24 && sizeof(VertexBytes) == 24, "no padding compared");

// The text itself follows this header in the command's bytes, without a terminator; `length` says
// where it ends. `unused` fills the last 4 bytes (8 + 16 + 12 + 4 = 40) with a defined zero where
// the compiler would otherwise put padding.
struct TextHeader {
    uint64_t font = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t format = 0, colour = 0, length = 0, unused = 0;
};
static_assert(sizeof(TextHeader) == 40, "no padding compared");

template <typename T>
void Append(std::vector<uint8_t>& bytes, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}
// Copies instead of casting the pointer, so p may have any alignment. The caller must make sure
// that sizeof(T) bytes are there.
template <typename T>
T Read(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

}  // namespace

// Stores the colour, the count and then the rectangles, the layout Replay reads back at offsets 0,
// 4 and 8. No rectangles means the whole frame.
void SdlGfxDevice::RecordClear(uint32_t rectCount, const Rect* rects, uint32_t colour) {
    // A scratch buffer shared by the three Record methods: each empties it first, and clearing
    // keeps its capacity, so recording seldom allocates.
    bytes_.clear();
    Append(bytes_, colour);
    Append(bytes_, rectCount);
    PixelRect bounds;
    for (uint32_t i = 0; i < rectCount; ++i) {
        Append(bytes_, rects[i]);
        bounds =
            Union(bounds, PixelRect{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    }
    const bool whole = rectCount == 0;
    if (whole) {
        bounds = PixelRect{0, 0, width_, height_};
    }
    frame_.Add(DrawKind::Clear, bytes_.data(), bytes_.size(), &bounds, nullptr, whole);
}

// Takes the texture, blend, lettering flag and vertices from the device's current state, so these
// must be set before the call. Later changes to that state do not reach the recorded draw.
void SdlGfxDevice::RecordTriangles(PrimitiveType type, uint32_t primitives) {
    TriangleHeader header;
    header.type = static_cast<uint32_t>(type);
    header.primitives = primitives;
    header.blend = static_cast<uint32_t>(blend_);
    header.lettering = lettering_ ? 1 : 0;
    // The serial, not the pointer, goes into the compared bytes: a new texture may get the address
    // of a freed one, but never its serial. The pointer is passed to Add separately, for Replay.
    header.texture = texture_ != nullptr ? texture_->serial : 0;
    bytes_.clear();
    Append(bytes_, header);
    for (const ScreenVertex& v : screen_) {
        // The colour is packed as ARGB, the form FromArgb unpacks in ReadTriangles: a=255, r=16,
        // g=32, b=48 becomes 0xFF102030.
        const VertexBytes out{v.x,
                              v.y,
                              v.u,
                              v.v,
                              static_cast<uint32_t>(v.colour.a) << 24 |
                                  static_cast<uint32_t>(v.colour.r) << 16 |
                                  static_cast<uint32_t>(v.colour.g) << 8 | v.colour.b,
                              v.usable ? 1u : 0u};
        Append(bytes_, out);
    }
    PixelRect bounds;
    bool uncut = false;
    // When the bounds cannot be told, null is passed instead, and DrawParts then replays the draw
    // in every part.
    const bool known = DrawBounds(type, primitives, &bounds, &uncut);
    frame_.Add(DrawKind::Triangles, bytes_.data(), bytes_.size(), known ? &bounds : nullptr,
               texture_, false, uncut);
}

void SdlGfxDevice::RecordText(SdlGfxFont* font, const char* text, size_t length, const Rect& rect,
                              uint32_t format, uint32_t colour) {
    TextHeader header;
    header.font = font->serial;
    header.left = rect.left, header.top = rect.top, header.right = rect.right,
    header.bottom = rect.bottom;
    header.format = format;
    header.colour = colour;
    header.length = static_cast<uint32_t>(length);
    bytes_.clear();
    Append(bytes_, header);
    bytes_.insert(bytes_.end(), text, text + length);
    // Clipped text stays inside its rectangle; unclipped text (and text with an
    // empty rectangle, which is not clipped) may reach anywhere.
    const PixelRect bounds{rect.left, rect.top, rect.right, rect.bottom};
    const bool clipped = (format & DT_NOCLIP) == 0 && !bounds.Empty();
    frame_.Add(DrawKind::Text, bytes_.data(), bytes_.size(), clipped ? &bounds : nullptr, font);
}

// The inverse of RecordTriangles. Returns false, with the outputs untouched, for another kind of
// command or one shorter than the header. `limit` caps how many vertices are unpacked, while
// `out->primitives` keeps the recorded number, so a caller with a small limit may hold fewer
// vertices than the primitives need.
bool ReadTriangles(const DrawList& list, const DrawCommand& command, RecordedTriangles* out,
                   std::vector<ScreenVertex>* vertices, size_t limit) {
    if (command.kind != DrawKind::Triangles || command.size < sizeof(TriangleHeader)) {
        return false;
    }
    const uint8_t* p = list.Bytes(command);
    const auto header = Read<TriangleHeader>(p);
    // A command of 96 bytes holds (96 - 24) / 24 = 3 vertices; with a limit of 2 only the first
    // two are read.
    const size_t count =
        std::min(limit, (command.size - sizeof(TriangleHeader)) / sizeof(VertexBytes));
    out->type = static_cast<PrimitiveType>(header.type);
    out->primitives = header.primitives;
    out->blend = static_cast<SDL_BlendMode>(header.blend);
    out->lettering = header.lettering != 0;
    vertices->resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto v = Read<VertexBytes>(p + sizeof(TriangleHeader) + i * sizeof(VertexBytes));
        ScreenVertex& vertex = (*vertices)[i];
        vertex.x = v.x, vertex.y = v.y, vertex.u = v.u, vertex.v = v.v;
        vertex.colour = FromArgb(v.colour);
        vertex.usable = v.usable != 0;
    }
    return true;
}

// Runs one recorded command on the renderer. The caller has already made the target current and,
// when drawing in parts, set the clip.
void SdlGfxDevice::Replay(const DrawCommand& command) {
    SDL_Renderer* r = target_->renderer;
    const uint8_t* p = frame_.Bytes(command);
    switch (command.kind) {
        case DrawKind::Clear: {
            const Colour c = FromArgb(Read<uint32_t>(p));
            const auto count = Read<uint32_t>(p + 4);
            // Without blending the fill writes the colour as it is, alpha included, as a clear
            // must.
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            if (count == 0 && target_->inPart) {
                SDL_RenderFillRect(r, nullptr);  // a clear would ignore the part's clip
            } else if (count == 0) {
                SDL_RenderClear(r);
            }
            for (uint32_t i = 0; i < count; ++i) {
                const Rect rect = Read<Rect>(p + 8 + i * sizeof(Rect));
                SDL_Rect area{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
                // Empty or inverted rectangles are passed over: left 10 and right 4 give a width
                // of -6.
                if (area.w > 0 && area.h > 0) {
                    SDL_RenderFillRect(r, &area);
                }
            }
            break;
        }
        case DrawKind::Triangles: {
            RecordedTriangles draw;
            // Rasterise and DrawLettering are given only the type and the count, so the vertices,
            // texture, blend and lettering flag go back into the members RecordTriangles took them
            // from.
            ReadTriangles(frame_, command, &draw, &screen_);
            texture_ = static_cast<SdlGfxTexture*>(command.object);
            blend_ = draw.blend;
            lettering_ = draw.lettering;
            const PrimitiveType type = draw.type;
            const uint32_t primitives = draw.primitives;
            if (lettering_) {
                DrawLettering(type, primitives);  // GfxLettering.cpp
            } else {
                Rasterise(type, primitives);
            }
            break;
        }
        case DrawKind::Text: {
            const auto header = Read<TextHeader>(p);
            const Rect rect{header.left, header.top, header.right, header.bottom};
            static_cast<SdlGfxFont*>(command.object)
                ->Draw(reinterpret_cast<const char*>(p + sizeof(TextHeader)), header.length, rect,
                       header.format, header.colour);
            target_->Ensure();  // the font may have left another target
            break;
        }
    }
}

// Draws only what was added since the last call: after a flush at 3 commands, two more make the
// next one replay indexes 3 and 4. The list itself is kept, because FramePresented still needs it
// for comparing with the next frame.
void SdlGfxDevice::Flush() {
    // Drawing may release textures of its own (the lettering's kept images),
    // which asks every device to draw what it has: this one is at it already.
    if (flushing_ || drawn_ >= frame_.Size() || !Usable()) {
        return;
    }
    flushing_ = true;
    target_->Ensure();
    for (; drawn_ < frame_.Size(); ++drawn_) {
        if (ClearCovered(drawn_)) {
            ++g_counts.clearsLeftOut;
        } else {
            Replay(frame_[drawn_]);
        }
    }
    flushing_ = false;
    // Tells every device that pixels changed: one whose shownStamp_ is older can no longer treat
    // its next frame as unchanged.
    ++Registry().drawStamp;
}

// Replays the whole list once for each part, clipped to it, leaving the pixels outside the parts
// as they are. It starts at command 0 whatever drawn_ says, so it suits a frame of which nothing
// has been drawn yet.
void SdlGfxDevice::DrawParts(const std::vector<PixelRect>& parts) {
    if (flushing_ || !Usable()) {
        return;
    }
    flushing_ = true;
    target_->Ensure();
    SDL_Renderer* r = target_->renderer;
    // The clears left out are found as for a whole frame, before any clip.
    std::vector<uint8_t> leftOut(frame_.Size(), 0);
    for (size_t i = 0; i < frame_.Size(); ++i) {
        if (ClearCovered(i)) {
            leftOut[i] = 1;
            ++g_counts.clearsLeftOut;
        }
    }
    for (const PixelRect& p : parts) {
        target_->inPart = true;
        target_->part = SDL_Rect{p.left, p.top, p.right - p.left, p.bottom - p.top};
        target_->Clip(nullptr);
        for (size_t i = 0; i < frame_.Size(); ++i) {
            const DrawCommand& c = frame_[i];
            // A command with unknown bounds may reach any part, so it is never passed over here.
            if (leftOut[i] != 0 || (c.boundsKnown && !Overlap(c.bounds, p))) {
                continue;
            }
            Replay(c);
            // Drawing in another target (a kept image made) loses the clip.
            target_->Ensure();
            target_->Clip(nullptr);
        }
        g_counts.pixelsInParts += static_cast<uint64_t>(p.Area());
    }
    // The part and its clip must not outlast this call, or later drawing would still be cut to the
    // last part.
    target_->inPart = false;
    SDL_RenderSetClipRect(r, nullptr);
    // Marks the whole list as drawn, so a following Flush does not draw it again.
    drawn_ = frame_.Size();
    ++g_counts.drawnInParts;
    flushing_ = false;
    ++Registry().drawStamp;
}

// The cheap tests come first and the comparison of the lists last. A nonzero drawn_ means that
// part of this frame is already in the target, so it can't be skipped even if the lists match.
bool SdlGfxDevice::SkipUnchangedFrame() {
    const bool unchanged =
        g_unchangedCheck && shownValid_ && drawn_ == 0 && shownStamp_ == Registry().drawStamp &&
        (window_ == nullptr || shownWindowChanges_ == window_->windowChanges) && frame_ == shown_;
    if (unchanged) {
        ++g_counts.skipped;
    }
    return unchanged;
}

// Applies the same conditions as SkipUnchangedFrame, but compares the lists to find where they
// differ. If a condition fails, the shown list no longer vouches for the pixels, so everything
// counts as changed.
ChangedArea SdlGfxDevice::FrameChanges() const {
    if (!g_unchangedCheck || !shownValid_ || drawn_ != 0 || shownStamp_ != Registry().drawStamp ||
        (window_ != nullptr && shownWindowChanges_ != window_->windowChanges)) {
        ChangedArea everything;
        everything.everything = true;
        return everything;
    }
    return ChangedRects(shown_, frame_, width_, height_);
}

// Call this once the frame's drawing is done: Flush and DrawParts raise the stamp, and a stamp
// taken before them would make the next frame look changed.
void SdlGfxDevice::FramePresented(const ChangedArea& changed) {
    ++g_counts.drawn;
    g_lastChanges = changed;
    // The swap makes this frame the one to compare with and hands the old list over to be reset
    // and refilled, without copying either.
    shown_.Swap(frame_);
    frame_.Reset();
    drawn_ = 0;
    shownValid_ = true;
    shownStamp_ = Registry().drawStamp;
    shownWindowChanges_ = window_ != nullptr ? window_->windowChanges : 0;
}

// Visits every living target. Locking keeps the target alive during its flush, and a device that
// is already flushing returns at once, so a texture may be destroyed in the middle of a replay.
void SdlFlushRecordedDrawing() {
    for (const std::weak_ptr<SdlDrawTarget>& weak : Registry().targets) {
        if (std::shared_ptr<SdlDrawTarget> target = weak.lock()) {
            if (target->recorder != nullptr) {
                target->recorder->Flush();
            }
        }
    }
}

void SetGfxUnchangedFrameCheck(bool enabled) {
    g_unchangedCheck = enabled;
}

GfxFrameCounts GetGfxFrameCounts() {
    return g_counts;
}

// The area given with the last presented frame of any device; a skipped frame leaves it as it was.
ChangedArea LastGfxFrameChanges() {
    return g_lastChanges;
}
