// Where the player's window opens and how large.
#include "WindowPlace.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/Settings.h"

namespace {

// No desktop scale factor beyond this is believed.
constexpr int kMaxDesktopScale = 8;

std::string SizeText(int w, int h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

bool Fits(int w, int h, int roomW, int roomH) {
    return w <= roomW && h <= roomH;
}

// The largest multiple in 1..upTo of the frame that fits the room (0: none does).
int LargestScale(int upTo, int frameW, int frameH, int roomW, int roomH) {
    for (int k = upTo; k >= 1; --k) {
        if (Fits(frameW * k, frameH * k, roomW, roomH)) {
            return k;
        }
    }
    return 0;
}

// w x h made as large as fits the room with its shape kept (never larger
// than it was, never below the smallest window).
void ShrinkToFit(int* w, int* h, int roomW, int roomH) {
    if (Fits(*w, *h, roomW, roomH)) {
        return;
    }
    const double f = std::min(double(std::max(roomW, 1)) / *w, double(std::max(roomH, 1)) / *h);
    *w = std::max(kMinWindowWidth, static_cast<int>(std::floor(*w * f)));
    *h = std::max(kMinWindowHeight, static_cast<int>(std::floor(*h * f)));
}

// The client area's place along one axis: as asked if the window (with its
// frame) lies inside the usable span there, else moved just enough; a window
// larger than the span starts at its beginning.
int PlaceAlong(int asked, int size, int spanStart, int spanSize, int before, int after) {
    const int low = spanStart + before;
    const int high = spanStart + spanSize - after - size;
    return high < low ? low : std::clamp(asked, low, high);
}

}  // namespace

WindowPlacement PlaceWindow(const WindowAsk& ask, const DesktopArea& desktop,
                            const WindowDecorations& decorations, int frameWidth, int frameHeight) {
    WindowPlacement place;
    place.x = ask.x;
    place.y = ask.y;
    const bool known = desktop.Known();
    const int frameW = decorations.left + decorations.right;
    const int frameH = decorations.top + decorations.bottom;
    // The room for the client area; without a desktop anything fits.
    const int roomW = known ? desktop.width - frameW : kMaxWindowSize;
    const int roomH = known ? desktop.height - frameH : kMaxWindowSize;
    std::string asked;
    if (ask.scale > 0) {
        asked = "--scale " + std::to_string(ask.scale) + " (" +
                SizeText(frameWidth * ask.scale, frameHeight * ask.scale) + ")";
        place.scale = std::max(1, LargestScale(ask.scale, frameWidth, frameHeight, roomW, roomH));
        place.width = frameWidth * place.scale;
        place.height = frameHeight * place.scale;
    } else if (ask.width > 0 || ask.height > 0) {
        place.width = ask.width > 0 ? ask.width : ask.height * frameWidth / frameHeight;
        place.height = ask.height > 0 ? ask.height : ask.width * frameHeight / frameWidth;
        place.width = std::clamp(place.width, kMinWindowWidth, kMaxWindowSize);
        place.height = std::clamp(place.height, kMinWindowHeight, kMaxWindowSize);
        asked = "the window size " + SizeText(place.width, place.height);
    } else {
        asked = "the window";
        int fair = 1;
        if (known) {
            fair =
                std::max(1, LargestScale(kMaxDesktopScale, frameWidth, frameHeight,
                                         desktop.width / 2 - frameW, desktop.height / 2 - frameH));
        }
        const int wanted = std::clamp(std::max(ask.desktopScale, fair), 1, kMaxDesktopScale);
        place.scale = std::max(1, LargestScale(wanted, frameWidth, frameHeight, roomW, roomH));
        place.width = frameWidth * place.scale;
        place.height = frameHeight * place.scale;
    }
    const int askedW = place.width, askedH = place.height;
    const int askedScale = ask.scale;
    ShrinkToFit(&place.width, &place.height, roomW, roomH);
    if (place.scale > 0 &&
        (place.width != frameWidth * place.scale || place.height != frameHeight * place.scale)) {
        place.scale = 0;  // not even the frame's own size fits
    }
    if (known) {
        place.x = PlaceAlong(ask.x, place.width, desktop.x, desktop.width, decorations.left,
                             decorations.right);
        place.y = PlaceAlong(ask.y, place.height, desktop.y, desktop.height, decorations.top,
                             decorations.bottom);
    }
    const bool scaleMet = askedScale == 0 || place.scale == askedScale;
    if (!scaleMet || place.width != askedW || place.height != askedH) {
        place.note = asked + " does not fit the desktop's usable area of " +
                     SizeText(desktop.width, desktop.height) +
                     (frameW + frameH > 0 ? " with the window's frame" : "") + "; " +
                     (place.scale > 0 ? "scale " + std::to_string(place.scale) + " (" +
                                            SizeText(place.width, place.height) + ") is used"
                                      : SizeText(place.width, place.height) + " is used");
    }
    return place;
}

int DesktopScaleFromHints(const char* gdkScale, std::string_view xResources) {
    if (gdkScale != nullptr && *gdkScale != '\0') {
        const std::string_view text(gdkScale);
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && value >= 1 &&
            value <= kMaxDesktopScale) {
            return value;
        }
    }
    // "Xft.dpi:\t192" on a line of its own.
    constexpr std::string_view kKey = "Xft.dpi:";
    size_t at = 0;
    while (at < xResources.size()) {
        size_t end = xResources.find('\n', at);
        if (end == std::string_view::npos) {
            end = xResources.size();
        }
        std::string_view line = xResources.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, kKey.size()) != kKey) {
            continue;
        }
        line.remove_prefix(kKey.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        while (!line.empty() &&
               (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
#ifdef __EMSCRIPTEN__
        // The page has no X resources (and its C++ library reads no
        // floating-point text with from_chars).
        return 1;
#else
        double dpi = 0.0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), dpi);
        if (ec == std::errc() && ptr == line.data() + line.size() && dpi >= 96.0) {
            return std::clamp(static_cast<int>(dpi / 96.0), 1, kMaxDesktopScale);
        }
        return 1;
#endif
    }
    return 1;
}
