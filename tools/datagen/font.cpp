// The bitmap font the medals write their points with: a 256 x 256 picture of
// 16 x 16 cells, character c in column c mod 16 and row c / 16, white glyphs
// of a bold monospace face on full transparency, each drawn from the left edge
// of its cell; and a 256-byte table of advance widths in texels.
#include <algorithm>
#include <cmath>

#include "datagen.h"

namespace datagen {
namespace {

constexpr int kCell = 16;
constexpr double kSize = 14.0;
constexpr double kBaseline = 12.0;

std::string Utf8(int c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

bool Printable(int c) {
    return (c >= 32 && c < 127) || c >= 160;
}

struct Font {
    Image picture;
    std::vector<uint8_t> widths;
};

Font MakeFont() {
    Canvas canvas(kCell * 16, kCell * 16);
    cairo_t* cr = canvas.cr();
    SelectFont(cr, "Liberation Mono", true, kSize);
    // One advance for every character: the widest ink of the face, so no glyph
    // spills into its neighbour.
    double left = 0, right = 0;
    for (int c = 0; c < 256; ++c) {
        if (!Printable(c))
            continue;
        cairo_text_extents_t e;
        cairo_text_extents(cr, Utf8(c).c_str(), &e);
        if (e.width > 0) {
            left = std::min(left, e.x_bearing);
            right = std::max(right, e.x_bearing + e.width);
        }
        right = std::max(right, e.x_advance);
    }
    const double shift = -left;
    const int advance = std::min(kCell, static_cast<int>(std::ceil(right + shift)));
    SetColour(cr, 0xffffff);
    for (int c = 0; c < 256; ++c) {
        if (!Printable(c))
            continue;
        const double x = (c % 16) * kCell + shift;
        const double y = (c / 16) * kCell + kBaseline;
        // Each glyph stays inside its own advance.
        cairo_save(cr);
        cairo_rectangle(cr, (c % 16) * kCell, (c / 16) * kCell, advance, kCell);
        cairo_clip(cr);
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, Utf8(c).c_str());
        cairo_restore(cr);
    }
    Font font;
    font.picture = canvas.ToImage();
    // White everywhere, so that filtering never darkens the glyph edges.
    for (size_t i = 0; i < font.picture.rgba.size(); i += 4) {
        font.picture.rgba[i] = font.picture.rgba[i + 1] = font.picture.rgba[i + 2] = 255;
    }
    font.widths.assign(256, static_cast<uint8_t>(advance));
    return font;
}

}  // namespace

void AddFontJobs(std::vector<Job>& jobs) {
    jobs.push_back({"font_courier_new", [](const std::filesystem::path& dir) {
                        const Font font = MakeFont();
                        return WriteTga(dir / "font_courier_new.tga", font.picture) &&
                               WriteBytes(dir / "font_courier_new.dat", font.widths);
                    }});
}

}  // namespace datagen
