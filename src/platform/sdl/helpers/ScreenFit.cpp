/*
 * Maps between a game frame and the output it is shown in. FitFrame computes the rectangle that
 * the other two functions take as `fit`, so they must be given the same frame and output sizes as
 * it was. Both work from pixel centres and round down at the end.
 */
#include "ScreenFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

FitRect FitFrame(int frameWidth, int frameHeight, int outWidth, int outHeight, ScalingMode mode) {
    if (frameWidth <= 0 || frameHeight <= 0 || outWidth <= 0 || outHeight <= 0) {
        return FitRect{};
    }
    int width = 0, height = 0;
    // Zero when the output is smaller than the frame on either side; sharp mode then takes the
    // smooth path. A 640 x 480 frame in 1920 x 1080 gives min(3, 2) = 2, so 1280 x 960 at (320,
    // 60).
    const int multiple = std::min(outWidth / frameWidth, outHeight / frameHeight);
    if (mode == ScalingMode::Sharp && multiple >= 1) {
        width = frameWidth * multiple;
        height = frameHeight * multiple;
    } else if (int64_t{outWidth} * frameHeight <= int64_t{outHeight} * frameWidth) {
        // Narrower than the frame's shape: the full width, bars above and below.
        width = outWidth;
        // Adding half the divisor rounds to the nearest pixel: width 1366 for a 640 x 480 frame
        // gives 1024.5, so 1025. The clamp keeps a very flat frame at least one pixel high.
        height = static_cast<int>((int64_t{outWidth} * frameHeight * 2 + frameWidth) /
                                  (int64_t{frameWidth} * 2));
        height = std::clamp(height, 1, outHeight);
    } else {
        height = outHeight;
        width = static_cast<int>((int64_t{outHeight} * frameWidth * 2 + frameHeight) /
                                 (int64_t{frameHeight} * 2));
        width = std::clamp(width, 1, outWidth);
    }
    return FitRect{(outWidth - width) / 2, (outHeight - height) / 2, width, height};
}

FramePoint WindowToFrame(const FitRect& fit, int frameWidth, int frameHeight, int pointsWidth,
                         int pointsHeight, int outWidth, int outHeight, int x, int y) {
    if (fit.width <= 0 || fit.height <= 0 || pointsWidth <= 0 || pointsHeight <= 0) {
        return FramePoint{x, y};
    }
    // The centre of the point, in output pixels, then in frame pixels.
    const double px = (x + 0.5) * outWidth / pointsWidth;
    const double py = (y + 0.5) * outHeight / pointsHeight;
    // A cast alone would round towards zero and put points just outside the left or top edge into
    // frame pixel 0; floor makes -0.25 into -1.
    return FramePoint{static_cast<int>(std::floor((px - fit.x) * frameWidth / fit.width)),
                      static_cast<int>(std::floor((py - fit.y) * frameHeight / fit.height))};
}

FramePoint FrameToWindow(const FitRect& fit, int frameWidth, int frameHeight, int pointsWidth,
                         int pointsHeight, int outWidth, int outHeight, int x, int y) {
    if (frameWidth <= 0 || frameHeight <= 0 || outWidth <= 0 || outHeight <= 0) {
        return FramePoint{x, y};
    }
    const double px = fit.x + (x + 0.5) * fit.width / frameWidth;
    const double py = fit.y + (y + 0.5) * fit.height / frameHeight;
    return FramePoint{static_cast<int>(std::floor(px * pointsWidth / outWidth)),
                      static_cast<int>(std::floor(py * pointsHeight / outHeight))};
}
