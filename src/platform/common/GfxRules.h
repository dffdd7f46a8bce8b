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

constexpr bool GfxStageAllowed(uint32_t stage) {
    return stage < kGfxStages;
}
constexpr bool GfxStageStateAllowed(uint32_t stage, uint32_t kind) {
    return stage < kGfxStages && kind < kGfxStageStates;
}
constexpr bool GfxRenderStateAllowed(uint32_t kind) {
    return kind < kGfxRenderStates;
}
