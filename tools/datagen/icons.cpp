// The game's icon: Pip's grinning face on a blue badge with a gold rim. The
// window icon (icon104.bmp) and the desktop icons of every size are the same
// drawing, scaled.
#include <cairo.h>

#include <cstdio>
#include <string>

#include "clown.h"
#include "datagen.h"

namespace datagen {
namespace {

// Draws the badge in a space of 64 by 64 units, so that callers choose the size by scaling the
// context first. WriteDesktopIcons does so for each size and saves a PNG in that size's own
// folder.
constexpr uint32_t kRim = 0xffcf1f;
constexpr uint32_t kOutline = 0x2b1433;

void AddStop(cairo_pattern_t* pattern, double offset, uint32_t rgb) {
    cairo_pattern_add_color_stop_rgb(pattern, offset, ((rgb >> 16) & 0xff) / 255.0,
                                     ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
}

}  // namespace

void DrawIconBadge(cairo_t* cr) {
    cairo_new_path(cr);
    cairo_arc(cr, 32, 32, 30, 0, 2 * kPi);
    cairo_pattern_t* g = cairo_pattern_create_radial(26, 24, 2, 32, 32, 30);
    AddStop(g, 0, 0x6aa8ff);
    AddStop(g, 1, 0x1a3a9a);
    cairo_set_source(cr, g);
    // The path is kept through the fill and the first stroke, so all three share one circle.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColour(cr, kRim);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke_preserve(cr);
    // The thin dark line runs down the middle of the gold one, leaving a gold band on either side
    // of it.
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_new_path(cr);
    // Radius 28 lies just inside the rim's inner edge (30 - 3.5 / 2 = 28.25), so the clown cannot
    // paint over it. The restore below lifts the clip.
    cairo_arc(cr, 32, 32, 28, 0, 2 * kPi);
    cairo_clip(cr);
    ClownPose p = StandingPose();
    p.scale = 2.3;
    p.mouth = Mouth::Grin;
    p.oy = 42;  // the head in the middle of the badge
    DrawClown(cr, 32, 32, p);
    cairo_restore(cr);
}

// One failed size does not stop the others; the result is false if any PNG failed. An error in
// creating a folder is not tested here but shows up when the PNG cannot be written.
bool WriteDesktopIcons(const std::filesystem::path& dir) {
    bool ok = true;
    for (const int size : kDesktopIconSizes) {
        const std::string edge = std::to_string(size);
        const std::filesystem::path sub = dir / (edge + "x" + edge);
        std::error_code ec;
        std::filesystem::create_directories(sub, ec);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, size / 64.0, size / 64.0);
        DrawIconBadge(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const std::filesystem::path file = sub / "tumbaroo.png";
        if (cairo_surface_write_to_png(surface, file.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "tumbaroo_datagen: cannot write %s\n", file.c_str());
            ok = false;
        }
        cairo_surface_destroy(surface);
    }
    return ok;
}

}  // namespace datagen
