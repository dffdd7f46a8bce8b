#pragma once
// The argument rules of the graphics device, kept once for both of its
// implementations (the SDL device and the test double), so that the double
// never accepts a call the real device refuses.
#include <cstdint>

#include "platform/Graphics.h"

// Texture stages, states per stage, and render states a device keeps.
inline constexpr uint32_t kGfxStages = 8;
inline constexpr uint32_t kGfxStageStates = 32;
inline constexpr uint32_t kGfxRenderStates = 256;

// The vertices that `primitives` primitives of `type` read: the triangle
// lists, strips and fans the device draws; 0 (refused) for none, and for
// points and lines, which it does not draw.
constexpr uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitives) {
    if (primitives == 0) {
        return 0;
    }
    switch (static_cast<uint32_t>(type)) {
        case PT_TRIANGLELIST:
            return primitives * 3;
        case 5:  // triangle strip
        case PT_TRIANGLEFAN:
            return primitives + 2;
        default:
            return 0;
    }
}

// Where a vertex of a flexible vertex format keeps what the device reads.
// The device takes a position, untransformed (x, y, z) or already in screen
// pixels (x, y, z, rhw), then optionally a diffuse colour, then optionally one
// set of two texture coordinates: what the game's formats use (FVF_QUAD,
// FVF_TEXT). Normals, point sizes, specular colours, blend weights and further
// texture sets are refused.
struct VertexLayout {
    uint32_t size = 0;  // bytes; a stream's stride must be at least this
    bool pretransformed = false;
    int diffuse = -1;  // byte offsets, -1 = absent
    int tex = -1;
};

// False (the format is refused) for anything but the above.
constexpr bool ParseFvf(uint32_t fvf, VertexLayout* layout) {
    constexpr uint32_t kTexSets = 0xF00;
    if ((fvf & ~(0xE | FVF_DIFFUSE | kTexSets)) != 0 || (fvf & kTexSets) > FVF_TEX1) {
        return false;
    }
    VertexLayout l;
    const uint32_t position = fvf & 0xE;
    if (position == FVF_XYZ) {
        l.size = 12;
    } else if (position == FVF_XYZRHW) {
        l.size = 16;
        l.pretransformed = true;
    } else {
        return false;
    }
    if ((fvf & FVF_DIFFUSE) != 0) {
        l.diffuse = static_cast<int>(l.size);
        l.size += 4;
    }
    if ((fvf & FVF_TEX1) != 0) {
        l.tex = static_cast<int>(l.size);
        l.size += 8;
    }
    *layout = l;
    return true;
}

constexpr bool GfxStageAllowed(uint32_t stage) {
    return stage < kGfxStages;
}
constexpr bool GfxStageStateAllowed(uint32_t stage, uint32_t kind) {
    return stage < kGfxStages && kind < kGfxStageStates;
}
constexpr bool GfxRenderStateAllowed(uint32_t kind) {
    return kind < kGfxRenderStates;
}
