#pragma once
// The offscreen variant of the SDL graphics: the device renders with SDL's
// software renderer into a memory surface, needs no display, and lets a test
// or a benchmark read the pixels of the frame.
//
//   InstallSdlOffscreenGraphics();            // 640 x 480, installed as the backend
//   GfxSystem* gfx = CreateGfxSystem(GFX_SDK_VERSION);
//   gfx->CreateDevice(..., &params, &device); // any window handle, even null
//   ... Clear, BeginScene, draws, EndScene, Present ...
//   OffscreenFrame frame;
//   ReadOffscreenFrame(&frame);               // frame.At(x, y) is ARGB
//
// No SDL types here: tests include this header as it is.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "helpers/DrawList.h"

struct OffscreenFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // ARGB, rows top to bottom
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Installs the offscreen graphics (replacing any installed backend). Its
// devices render into one memory surface of width x height pixels.
bool InstallSdlOffscreenGraphics(int width = 640, int height = 480);
// The pixels of the offscreen surface as they are now (after Present: the
// presented frame). False when no offscreen device exists.
bool ReadOffscreenFrame(OffscreenFrame* frame);

// Draw axis-aligned unscaled quads as copies (the default) or every triangle
// through the general triangle path: the two must give the same pixels.
void SetGfxCopyPath(bool enabled);
// Copies and blends of unscaled pictures written by the device's own row
// loops where it holds the frame's memory (the default), or all drawn by
// SDL: the two must give the same pixels.
void SetGfxOwnCopies(bool enabled);
// Leave out a whole-frame clear that the next draw, an opaque unscaled copy
// over the whole frame, overwrites (the default), or do every clear: the two
// must give the same pixels.
void SetGfxCoveredClearSkip(bool enabled);

// What the devices did at Present since the program started: frames drawn
// and presented, and unchanged frames neither drawn nor presented.
struct GfxFrameCounts {
    uint64_t drawn = 0, skipped = 0;
    uint64_t clearsLeftOut = 0;  // whole-frame clears an opaque copy overwrote (see below)
    // Frames drawn only in the parts that changed, and the pixels of those parts.
    uint64_t drawnInParts = 0, pixelsInParts = 0;
};
GfxFrameCounts GetGfxFrameCounts();
// The unchanged-frame check on (the default) or off: off, every frame is
// drawn and presented whole, as the reference to compare with. On, a changed
// frame is drawn only in the parts that changed where the device keeps the
// last frame (the software renderer and the offscreen surface), and
// presented in parts.
void SetGfxUnchangedFrameCheck(bool enabled);
// What the last frame drawn at a Present changed, computed from its draw list
// and the one presented before it.
ChangedArea LastGfxFrameChanges();

// Releases every SDL object the graphics service still holds (textures,
// fonts, render targets); objects the game still holds stay valid and draw
// nothing. Call before the renderer or the window is destroyed.
void SdlShutdownGraphics();
