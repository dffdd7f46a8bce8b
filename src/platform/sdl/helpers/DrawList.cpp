#include "DrawList.h"

#include <algorithm>
#include <cstring>

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) {
        return b;
    }
    if (b.Empty()) {
        return a;
    }
    return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    return r.Empty() ? PixelRect{} : r;
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return !Intersection(a, b).Empty();
}

void DrawList::Reset() {
    commands_.clear();
    bytes_.clear();
}

void DrawList::Add(DrawKind kind, const void* bytes, size_t size, const PixelRect* bounds,
                   void* object, bool covers, bool uncut) {
    DrawCommand c;
    c.kind = kind;
    c.boundsKnown = bounds != nullptr;
    c.bounds = bounds != nullptr ? *bounds : PixelRect{};
    c.covers = covers && bounds != nullptr;
    c.uncut = uncut;
    c.object = object;
    c.offset = static_cast<uint32_t>(bytes_.size());
    c.size = static_cast<uint32_t>(size);
    const auto* p = static_cast<const uint8_t*>(bytes);
    bytes_.insert(bytes_.end(), p, p + size);
    commands_.push_back(c);
}

bool DrawList::SameCommand(size_t i, const DrawList& other, size_t j) const {
    const DrawCommand& a = commands_[i];
    const DrawCommand& b = other.commands_[j];
    return a.kind == b.kind && a.size == b.size &&
           std::memcmp(Bytes(a), other.Bytes(b), a.size) == 0;
}

bool DrawList::operator==(const DrawList& other) const {
    if (commands_.size() != other.commands_.size() || bytes_ != other.bytes_) {
        return false;
    }
    for (size_t i = 0; i < commands_.size(); ++i) {
        if (commands_[i].kind != other.commands_[i].kind ||
            commands_[i].size != other.commands_[i].size) {
            return false;
        }
    }
    return true;
}

void DrawList::Swap(DrawList& other) {
    commands_.swap(other.commands_);
    bytes_.swap(other.bytes_);
}

namespace {

// Merges overlapping rectangles until none overlap.
void MergeOverlaps(std::vector<PixelRect>& rects) {
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size();) {
                if (Overlap(rects[i], rects[j])) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects[j] = rects.back();
                    rects.pop_back();
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
}

}  // namespace

ChangedArea ChangedRects(const DrawList& before, const DrawList& now, int width, int height,
                         size_t maxRects, double everythingShare) {
    ChangedArea changed;
    const PixelRect frame{0, 0, width, height};
    if (now.Empty() || !now[0].covers || Intersection(now[0].bounds, frame) != frame) {
        changed.everything = true;
        return changed;
    }
    // Commands both lists draw in the same order draw the same pixels over
    // the same pixels, so a pixel that no other command reaches is the same in
    // both frames. The two lists are walked side by side, matching equal
    // commands (an added or removed command is stepped over); the bounds of
    // the commands left unmatched, of both lists, are what can differ.
    constexpr size_t kLookAhead = 4;
    std::vector<const DrawCommand*> unmatched;
    size_t i = 0, j = 0;
    while (i < before.Size() || j < now.Size()) {
        if (i < before.Size() && j < now.Size() && before.SameCommand(i, now, j)) {
            ++i, ++j;
            continue;
        }
        // The nearest match ahead: commands only one of the lists has.
        size_t skipBefore = 0, skipNow = 0;
        for (size_t k = 1; k <= kLookAhead && skipBefore + skipNow == 0; ++k) {
            if (j + k < now.Size() && i < before.Size() && before.SameCommand(i, now, j + k)) {
                skipNow = k;
            } else if (i + k < before.Size() && j < now.Size() &&
                       before.SameCommand(i + k, now, j)) {
                skipBefore = k;
            }
        }
        if (skipBefore + skipNow == 0) {
            skipBefore = i < before.Size() ? 1 : 0;  // both differ here
            skipNow = j < now.Size() ? 1 : 0;
        }
        for (; skipBefore > 0; --skipBefore) {
            unmatched.push_back(&before[i++]);
        }
        for (; skipNow > 0; --skipNow) {
            unmatched.push_back(&now[j++]);
        }
    }
    // Their bounds, grouped in the order they were drawn (neighbours in a list
    // are mostly neighbours on the screen) so that the merging below stays cheap.
    constexpr size_t kMostRects = 48;
    const size_t perGroup = (unmatched.size() + kMostRects - 1) / kMostRects;
    std::vector<PixelRect> rects;
    PixelRect group;
    size_t inGroup = 0;
    for (const DrawCommand* c : unmatched) {
        if (!c->boundsKnown) {
            changed.everything = true;
            return changed;
        }
        const PixelRect r = Intersection(c->bounds, frame);
        if (r.Empty()) {
            continue;
        }
        group = Union(group, r);
        if (++inGroup >= perGroup) {
            rects.push_back(group);
            group = PixelRect{};
            inGroup = 0;
        }
    }
    if (!group.Empty()) {
        rects.push_back(group);
    }
    MergeOverlaps(rects);
    // Fewer rectangles: join the two that cost the fewest extra pixels.
    while (rects.size() > std::max<size_t>(maxRects, 1)) {
        size_t bestI = 0, bestJ = 1;
        int64_t bestCost = -1;
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const int64_t cost =
                    Union(rects[i], rects[j]).Area() - rects[i].Area() - rects[j].Area();
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost, bestI = i, bestJ = j;
                }
            }
        }
        rects[bestI] = Union(rects[bestI], rects[bestJ]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
        MergeOverlaps(rects);
    }
    int64_t area = 0;
    for (const PixelRect& r : rects) {
        area += r.Area();
    }
    if (static_cast<double>(area) > everythingShare * static_cast<double>(frame.Area())) {
        changed.everything = true;
        return changed;
    }
    changed.rects = std::move(rects);
    return changed;
}

bool PartsToDraw(const DrawList& list, const ChangedArea& changed, int width, int height,
                 std::vector<PixelRect>* parts, double everythingShare) {
    parts->clear();
    if (changed.everything) {
        return false;
    }
    const PixelRect frame{0, 0, width, height};
    *parts = changed.rects;
    // A part that takes in some of an uncut command takes in all of it; the
    // grown part may now reach others, so until nothing grows.
    for (bool grown = !parts->empty(); grown;) {
        grown = false;
        for (size_t i = 0; i < list.Size(); ++i) {
            const DrawCommand& c = list[i];
            if (!c.uncut) {
                continue;
            }
            const PixelRect bounds = Intersection(c.bounds, frame);
            for (PixelRect& part : *parts) {
                if (!c.boundsKnown) {
                    return false;  // reaches anywhere
                }
                if (Overlap(part, bounds) && Intersection(part, bounds) != bounds) {
                    part = Union(part, bounds);
                    grown = true;
                }
            }
        }
        if (grown) {
            MergeOverlaps(*parts);
        }
    }
    int64_t area = 0;
    for (const PixelRect& r : *parts) {
        area += r.Area();
    }
    if (static_cast<double>(area) > everythingShare * static_cast<double>(frame.Area())) {
        parts->clear();
        return false;
    }
    return true;
}
