#pragma once
// Where the game's frame stands in a window of another size, and the way back
// from a point of the window to the frame. No SDL here: plain arithmetic.
#include "app/Settings.h"

struct FitRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const FitRect&) const = default;
};

// The frame (frameWidth x frameHeight) inside an output of outWidth x
// outHeight pixels, centred with its aspect kept: smooth takes all the room
// that fits; sharp takes the largest whole multiple that fits (and, in an
// output smaller than the frame, shrinks like smooth). What is left are the
// bars. An empty output gives an empty rectangle.
FitRect FitFrame(int frameWidth, int frameHeight, int outWidth, int outHeight, ScalingMode mode);

// The frame pixel under a point of the window. Window points and output
// pixels differ on high-density screens (pointsWidth x pointsHeight is the
// window in points, outWidth x outHeight in pixels). Points over the bars
// give positions outside the frame (negative, or at or beyond its size).
struct FramePoint {
    int x = 0, y = 0;
    bool operator==(const FramePoint&) const = default;
};
FramePoint WindowToFrame(const FitRect& fit, int frameWidth, int frameHeight, int pointsWidth,
                         int pointsHeight, int outWidth, int outHeight, int x, int y);
// The way there: the window point at the centre of a frame pixel.
FramePoint FrameToWindow(const FitRect& fit, int frameWidth, int frameHeight, int pointsWidth,
                         int pointsHeight, int outWidth, int outHeight, int x, int y);
