// Balloons, the seesaw, the trampolines, the medals, the hand cursor and the
// window icon.
#include <algorithm>
#include <cmath>

#include "clown.h"
#include "datagen.h"

namespace datagen {
namespace {

constexpr uint32_t kOutline = 0x2b1433;
constexpr uint32_t kRed = 0xe8322b;
constexpr uint32_t kYellow = 0xffcf1f;
constexpr uint32_t kBlue = 0x2f6ef2;
constexpr uint32_t kWhite = 0xffffff;

struct BalloonColour {
    const char* name;
    uint32_t light, base, dark;
};

constexpr BalloonColour kBalloons[] = {
    {"Red", 0xff8a7a, 0xee2b22, 0x9a0c12},
    {"Blue", 0x9cc4ff, 0x2f78ff, 0x1534a0},
    {"Yellow", 0xfff4a0, 0xffd21a, 0xc07c00},
};

void SetRgb(cairo_pattern_t* p, double offset, uint32_t c) {
    cairo_pattern_add_color_stop_rgb(p, offset, ((c >> 16) & 0xFF) / 255.0,
                                     ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

void BalloonBody(cairo_t* cr, double cx, double cy) {
    // Slightly egg-shaped: rounder at the top.
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - 15);
    cairo_curve_to(cr, cx + 9, cy - 15, cx + 13.5, cy - 8, cx + 13, cy);
    cairo_curve_to(cr, cx + 12.5, cy + 8, cx + 5, cy + 14.5, cx, cy + 15);
    cairo_curve_to(cr, cx - 5, cy + 14.5, cx - 12.5, cy + 8, cx - 13, cy);
    cairo_curve_to(cr, cx - 13.5, cy - 8, cx - 9, cy - 15, cx, cy - 15);
    cairo_close_path(cr);
}

Image Balloon(const BalloonColour& c) {
    Canvas canvas(64, 64);
    cairo_t* cr = canvas.cr();
    const double cx = 32, cy = 29;
    // The string.
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy + 16);
    cairo_curve_to(cr, cx + 4, cy + 21, cx - 4, cy + 26, cx + 1, cy + 33);
    SetColour(cr, 0xf0f0f0);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke_preserve(cr);
    SetColour(cr, 0x6a5a70);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // The knot.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 2.5, cy + 17.5);
    cairo_line_to(cr, cx + 2.5, cy + 17.5);
    cairo_line_to(cr, cx, cy + 14);
    cairo_close_path(cr);
    FillOutlined(cr, c.dark, kOutline, 1.0);
    // The body with a glossy shine.
    BalloonBody(cr, cx, cy);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 4, cy - 6, 1, cx, cy, 16);
    SetRgb(g, 0, c.light);
    SetRgb(g, 0.45, c.base);
    SetRgb(g, 1, c.dark);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, cx - 5.5, cy - 7);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 2.2, 4.2);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColour(cr, kWhite, 0.85);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx - 2, cy - 11.5, 1.1, 0, 2 * kPi);
    SetColour(cr, kWhite, 0.8);
    cairo_fill(cr);
    return canvas.ToImage();
}

// A ragged scrap of rubber.
void Shred(cairo_t* cr, Rng& rng, double x, double y, double size, double angle,
           const BalloonColour& c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    const int n = 5;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        const double r = size * rng.Range(0.45, 1.0);
        if (i == 0) {
            cairo_move_to(cr, r * std::cos(a), r * std::sin(a) * 0.6);
        } else {
            cairo_line_to(cr, r * std::cos(a), r * std::sin(a) * 0.6);
        }
    }
    cairo_close_path(cr);
    FillOutlined(cr, c.base, kOutline, 0.9);
    cairo_restore(cr);
}

Image BalloonBurst(const BalloonColour& c, int seed) {
    Canvas canvas(64, 64);
    cairo_t* cr = canvas.cr();
    Rng rng(0xB0A1100 + seed);
    const double cx = 32, cy = 29;
    // The flash of the bang.
    StarPath(cr, cx, cy, 22, 11, 11, 0.2);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 2, cx, cy, 22);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.95, 0.55, 1);
    SetRgb(g, 1, c.light);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColour(cr, c.dark);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // Pieces of the balloon flying off.
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * kPi * i / 8 + rng.Range(-0.25, 0.25);
        const double r = rng.Range(15, 21);
        Shred(cr, rng, cx + r * std::cos(a), cy + r * std::sin(a), rng.Range(4.0, 6.0), a, c);
    }
    SelectFont(cr, "DejaVu Sans", true, 11);
    OutlinedText(cr, "POP!", cx, cy + 4, kWhite, c.dark, 2.6);
    return canvas.ToImage();
}

Image BalloonShreds(const BalloonColour& c, int seed) {
    Canvas canvas(64, 64);
    cairo_t* cr = canvas.cr();
    Rng rng(0x5A4ED5 + seed);
    const double cx = 32, cy = 29;
    for (int i = 0; i < 9; ++i) {
        const double a = 2 * kPi * i / 9 + rng.Range(-0.3, 0.3);
        const double r = rng.Range(20, 27);
        Shred(cr, rng, cx + r * std::cos(a), cy + r * std::sin(a) + 2, rng.Range(2.5, 4.0), a * 2,
              c);
    }
    // Fading sparkles where the balloon was.
    for (int i = 0; i < 4; ++i) {
        const double a = 2 * kPi * i / 4 + 0.6;
        StarPath(cr, cx + 10 * std::cos(a), cy + 10 * std::sin(a), 3.0, 1.1, 4, a);
        SetColour(cr, 0xfff6c0, 0.9);
        cairo_fill(cr);
    }
    // The knot and string drop away.
    cairo_new_path(cr);
    cairo_move_to(cr, cx + 2, cy + 22);
    cairo_curve_to(cr, cx + 6, cy + 25, cx - 2, cy + 28, cx + 2, cy + 33);
    SetColour(cr, 0x6a5a70);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx + 2, cy + 21.5, 1.8, 0, 2 * kPi);
    FillOutlined(cr, c.dark, kOutline, 0.8);
    return canvas.ToImage();
}

// --- Seesaw ------------------------------------------------------------------------
// Picture 256 x 128, pivot at the centre. In the picture's own y-up units the
// top of the plank passes through the pivot top (0, -36); a raised end's top
// is at (-85, -20) or (85, -20), a lowered end's near (-90, -53) or (90, -53),
// where the seated clown's seat rests.
//
// A raised end catches a falling clown whose centre comes within 35 units of
// (+-85, -20): from 50 to 120 units out from the pivot. That part of each arm
// is a padded catch zone in three colours, bounded by vertical lines so that it
// covers exactly those columns whatever the tilt: blue on the inner part (a weak
// launch), yellow within 8 units of 85 (medium), red on the outer part (strong),
// with one, two and three chevrons pointing outwards. Between the zones and the
// pivot the arm is plain brown wood.

constexpr double kPivotTop = -36.0;
constexpr double kTiltSlope = 16.0 / 85.0;

struct SeesawZone {
    double inner, outer;  // units out from the pivot
    uint32_t colour;
};

constexpr SeesawZone kSeesawZones[3] = {
    {50.0, 77.0, 0x2f6ef2},   // weak
    {77.0, 93.0, 0xffcf1f},   // medium
    {93.0, 120.0, 0xe8322b},  // strong
};

Image Seesaw(int tilt) {  // -1 left end up, 0 level, 1 right end up
    Canvas canvas(256, 128);
    cairo_t* cr = canvas.cr();
    auto px = [](double x) { return 128.0 + x; };
    auto py = [](double y) { return 64.0 - y; };

    // The stand: a striped circus pedestal under the pivot.
    cairo_new_path(cr);
    cairo_move_to(cr, px(-7), py(-41));
    cairo_line_to(cr, px(7), py(-41));
    cairo_line_to(cr, px(21), py(-58));
    cairo_line_to(cr, px(-21), py(-58));
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    SetColour(cr, kBlue);
    cairo_fill(cr);
    for (int i = -3; i <= 3; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, px(i * 8.0 - 2), py(-40));
        cairo_line_to(cr, px(i * 11.0 - 3), py(-59));
        cairo_line_to(cr, px(i * 11.0 + 3), py(-59));
        cairo_line_to(cr, px(i * 8.0 + 2), py(-40));
        cairo_close_path(cr);
        SetColour(cr, kWhite);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, px(-7), py(-41));
    cairo_line_to(cr, px(7), py(-41));
    cairo_line_to(cr, px(21), py(-58));
    cairo_line_to(cr, px(-21), py(-58));
    cairo_close_path(cr);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    RoundedRect(cr, px(-28), py(-57), 56, 6.5, 3);
    FillOutlined(cr, kRed, kOutline, 1.4);

    // The plank, in picture coordinates: its top rises by the slope from the
    // pivot top, its ends are cut vertically at the outer edge of the catch zones.
    const double slope = kTiltSlope * tilt;
    const double reach = kSeesawZones[2].outer, thick = 7.0, pad = 3.0;
    auto top = [&](double x) { return kPivotTop + slope * x; };
    auto band = [&](double x0, double x1, double above, double below) {
        cairo_new_path(cr);
        cairo_move_to(cr, px(x0), py(top(x0) + above));
        cairo_line_to(cr, px(x1), py(top(x1) + above));
        cairo_line_to(cr, px(x1), py(top(x1) - below));
        cairo_line_to(cr, px(x0), py(top(x0) - below));
        cairo_close_path(cr);
    };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    band(-reach, reach, 0, thick);
    cairo_pattern_t* wood = VerticalGradient(py(top(0)), py(top(0) - thick), 0xc98a4b, 0x8a5426);
    cairo_matrix_t shear;
    cairo_matrix_init(&shear, 1, slope, 0, 1, 0, -slope * 128.0);
    cairo_pattern_set_matrix(wood, &shear);
    cairo_set_source(cr, wood);
    cairo_fill(cr);
    cairo_pattern_destroy(wood);
    // Grain on the bare wood between the zones and the pivot.
    for (int side = -1; side <= 1; side += 2) {
        for (double g : {2.2, 4.6}) {
            cairo_new_path(cr);
            cairo_move_to(cr, px(side * 6.0), py(top(side * 6.0) - g));
            cairo_line_to(cr, px(side * 46.0), py(top(side * 46.0) - g));
            SetColour(cr, 0x6a3c1a, 0.55);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        }
    }
    // The catch zones: the plank and a cushion on top of it, one colour per zone.
    for (int side = -1; side <= 1; side += 2) {
        for (const SeesawZone& z : kSeesawZones) {
            const double x0 = side * z.inner, x1 = side * z.outer;
            band(std::min(x0, x1), std::max(x0, x1), pad, thick);
            SetColour(cr, z.colour);
            cairo_fill(cr);
        }
        // A light stripe along the cushion's top edge.
        band(std::min(side * 50.0, side * reach), std::max(side * 50.0, side * reach), pad - 0.6,
             -pad + 1.6);
        SetColour(cr, kWhite, 0.35);
        cairo_fill(cr);
        // The outline of the cushion and the seam between cushion and plank.
        band(std::min(side * 50.0, side * reach), std::max(side * 50.0, side * reach), pad, thick);
        SetColour(cr, kOutline);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, px(side * 50.0), py(top(side * 50.0)));
        cairo_line_to(cr, px(side * reach), py(top(side * reach)));
        SetColour(cr, kOutline, 0.6);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        // Chevrons pointing outwards: one, two, three for weak, medium, strong.
        for (int zone = 0; zone < 3; ++zone) {
            const SeesawZone& z = kSeesawZones[zone];
            const double mid = (z.inner + z.outer) / 2, gap = 4.0;
            for (int c = 0; c <= zone; ++c) {
                const double x = side * (mid + (c - zone / 2.0) * gap);
                const double y = top(x) - thick / 2 + 0.5;
                cairo_new_path(cr);
                cairo_move_to(cr, px(x - side * 1.6), py(y + 2.4));
                cairo_line_to(cr, px(x + side * 1.2), py(y));
                cairo_line_to(cr, px(x - side * 1.6), py(y - 2.4));
                SetColour(cr, kWhite);
                cairo_set_line_width(cr, 1.3);
                cairo_stroke(cr);
            }
        }
    }
    // The whole plank's outline.
    band(-reach, reach, 0, thick);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // The pivot pin.
    cairo_new_path(cr);
    cairo_arc(cr, px(0), py(kPivotTop - 3.8), 4.2, 0, 2 * kPi);
    FillOutlined(cr, 0xd0d4e8, kOutline, 1.2);
    cairo_new_path(cr);
    cairo_arc(cr, px(0), py(kPivotTop - 3.8), 1.4, 0, 2 * kPi);
    SetColour(cr, kOutline);
    cairo_fill(cr);
    return canvas.ToImage();
}

// --- Trampolines -------------------------------------------------------------------
// 64 x 64, the bed near the centre, legs down to the floor; the left one leans
// its bed towards the middle of the ring.

Image Trampoline(bool pressed, bool right) {
    Canvas canvas(64, 64);
    cairo_t* cr = canvas.cr();
    if (right) {
        cairo_translate(cr, 64, 0);
        cairo_scale(cr, -1, 1);
    }
    const double cx = 31, cy = pressed ? 35.0 : 33.0;
    // Legs.
    for (double lx : {14.0, 46.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, lx, cy + (lx < 31 ? -4 : 4));
        cairo_line_to(cr, lx + (lx < 31 ? -3 : 3) * (pressed ? 1.8 : 1.0), 62);
        SetColour(cr, kOutline);
        cairo_set_line_width(cr, 4.6);
        cairo_stroke_preserve(cr);
        SetColour(cr, 0x9aa4c8);
        cairo_set_line_width(cr, 2.4);
        cairo_stroke(cr);
        RoundedRect(cr, lx + (lx < 31 ? -3 : 3) * (pressed ? 1.8 : 1.0) - 4, 60, 8, 3.5, 1.5);
        FillOutlined(cr, kRed, kOutline, 1.0);
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, 0.26);  // high on the outer side, facing the ring
    const double rx = 25, ry = pressed ? 6.0 : 7.5;
    // Skirt under the rim.
    cairo_new_path(cr);
    cairo_move_to(cr, -rx, 0);
    cairo_line_to(cr, -rx + 2, 8);
    cairo_curve_to(cr, -rx / 2, 8 + ry, rx / 2, 8 + ry, rx - 2, 8);
    cairo_line_to(cr, rx, 0);
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    SetColour(cr, kYellow);
    cairo_fill(cr);
    for (int i = -4; i <= 4; i += 2) {
        cairo_rectangle(cr, i * 5.0 - 2.5, -5, 5, 30);
        SetColour(cr, kRed);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    // The bed: a dark stretched mat inside the rim, pushed down when pressed.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_scale(cr, rx - 3, ry - 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColour(cr, 0x23285a);
    cairo_fill(cr);
    if (!pressed) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_scale(cr, rx - 10, ry - 4.5);
        cairo_arc(cr, 0, -0.2, 1, Rad(200), Rad(320));
        cairo_restore(cr);
        SetColour(cr, 0x5a64b0);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // The padded rim, striped red and white.
    const int n = 16;
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a1);
        cairo_restore(cr);
        SetColour(cr, kOutline);
        cairo_set_line_width(cr, 5.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_stroke(cr);
    }
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a1);
        cairo_restore(cr);
        SetColour(cr, i % 2 ? kRed : kWhite);
        cairo_set_line_width(cr, 2.8);
        cairo_stroke(cr);
    }
    if (pressed) {
        // The mat pushed down below the rim by the landing clown.
        cairo_new_path(cr);
        cairo_move_to(cr, -rx + 6, ry - 2.5);
        cairo_curve_to(cr, -rx / 2, ry + 9, rx / 2, ry + 9, rx - 6, ry - 2.5);
        cairo_close_path(cr);
        FillOutlined(cr, 0x23285a, kOutline, 1.2);
        cairo_new_path(cr);
        cairo_move_to(cr, -6, ry + 3.5);
        cairo_curve_to(cr, -2, ry + 5.5, 2, ry + 5.5, 6, ry + 3.5);
        SetColour(cr, 0x5a64b0);
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    return canvas.ToImage();
}

// --- Medals --------------------------------------------------------------------------

enum class MedalKind { AllRows, ThreeBlue, Score25000, TenMini, Score10000, TenBounce };

Image Medal(MedalKind kind) {
    Canvas canvas(32, 32);
    cairo_t* cr = canvas.cr();
    uint32_t inner = kBlue, ribbonA = kRed, ribbonB = kBlue;
    switch (kind) {
        case MedalKind::AllRows:
            inner = 0x3a2a6a;
            ribbonA = kRed;
            ribbonB = kYellow;
            break;
        case MedalKind::ThreeBlue:
            inner = 0x2f6ef2;
            ribbonA = 0x2f6ef2;
            ribbonB = kWhite;
            break;
        case MedalKind::Score25000:
            inner = 0xd81e3a;
            ribbonA = kRed;
            ribbonB = kYellow;
            break;
        case MedalKind::TenMini:
            inner = 0x8a3ad8;
            ribbonA = 0x8a3ad8;
            ribbonB = kWhite;
            break;
        case MedalKind::Score10000:
            inner = 0x1e9a48;
            ribbonA = 0x1e9a48;
            ribbonB = kYellow;
            break;
        case MedalKind::TenBounce:
            inner = 0xff7a10;
            ribbonA = 0xff7a10;
            ribbonB = kBlue;
            break;
    }
    // Ribbon.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, 16 + side * 2, 14);
        cairo_line_to(cr, 16 + side * 11, 0.8);
        cairo_line_to(cr, 16 + side * 5, 0.8);
        cairo_line_to(cr, 16 - side * 3, 12);
        cairo_close_path(cr);
        FillOutlined(cr, side < 0 ? ribbonA : ribbonB, kOutline, 1.0);
    }
    // Gold disc.
    const double cx = 16, cy = 19.5, r = 11.6;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 4, cy - 4, 1, cx, cy, r);
    SetRgb(g, 0, 0xfff6b0);
    SetRgb(g, 0.6, 0xffc830);
    SetRgb(g, 1, 0xc08010);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r - 2.6, 0, 2 * kPi);
    FillOutlined(cr, inner, 0x8a5a00, 0.8);

    auto label = [&](const char* text, double size, double dy) {
        SelectFont(cr, "DejaVu Sans Condensed", true, size);
        OutlinedText(cr, text, cx, cy + dy, kWhite, kOutline, 1.8);
    };
    switch (kind) {
        case MedalKind::AllRows: {
            const uint32_t rows[3] = {kRed, kBlue, kYellow};
            for (int row = 0; row < 3; ++row) {
                for (int i = -1; i <= 1; ++i) {
                    cairo_new_path(cr);
                    cairo_arc(cr, cx + i * 4.6, cy - 4.6 + row * 4.6, 1.9, 0, 2 * kPi);
                    FillOutlined(cr, rows[row], 0x1a0a20, 0.6);
                }
            }
            break;
        }
        case MedalKind::ThreeBlue:
            label("3", 13, 4.8);
            break;
        case MedalKind::Score25000:
            label("25K", 8.5, 3.0);
            break;
        case MedalKind::Score10000:
            label("10K", 8.5, 3.0);
            break;
        case MedalKind::TenMini:
            label("10", 8.5, 1.5);
            // A tiny seesaw under the number.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 5.5, cy + 5.5);
            cairo_line_to(cr, cx + 5.5, cy + 3.5);
            SetColour(cr, kWhite);
            cairo_set_line_width(cr, 1.3);
            cairo_stroke(cr);
            cairo_new_path(cr);
            cairo_move_to(cr, cx, cy + 4.5);
            cairo_line_to(cr, cx + 1.8, cy + 7.3);
            cairo_line_to(cr, cx - 1.8, cy + 7.3);
            cairo_close_path(cr);
            SetColour(cr, kWhite);
            cairo_fill(cr);
            break;
        case MedalKind::TenBounce:
            label("10", 8.5, 1.5);
            // A bouncing path under the number.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 6, cy + 4);
            cairo_curve_to(cr, cx - 5, cy + 7.5, cx - 3, cy + 7.5, cx - 2, cy + 4);
            cairo_curve_to(cr, cx - 1, cy + 7.5, cx + 1, cy + 7.5, cx + 2, cy + 4);
            cairo_curve_to(cr, cx + 3, cy + 7.5, cx + 5, cy + 7.5, cx + 6, cy + 4);
            SetColour(cr, kWhite);
            cairo_set_line_width(cr, 1.1);
            cairo_stroke(cr);
            break;
    }
    // A glint on the rim.
    StarPath(cr, cx - 7.5, cy - 7.5, 2.6, 0.8, 4, 0);
    SetColour(cr, kWhite);
    cairo_fill(cr);
    return canvas.ToImage();
}

// --- The hand cursor -------------------------------------------------------------------
// A white glove pointing up and to the left; its fingertip is exactly at the
// picture's centre, which is the click point.

Image Hand() {
    Canvas canvas(64, 64);
    cairo_t* cr = canvas.cr();
    cairo_translate(cr, 32, 32);
    cairo_rotate(cr, Rad(-20));
    const double line = 1.3;
    auto capsule = [&](double x0, double y0, double x1, double y1, double w) {
        for (int pass = 0; pass < 2; ++pass) {
            cairo_new_path(cr);
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            cairo_set_line_width(cr, pass == 0 ? w + 2 * line : w);
            SetColour(cr, pass == 0 ? kOutline : kWhite);
            cairo_stroke(cr);
        }
    };
    // Cuff, striped like Pip's suit.
    RoundedRect(cr, -5.5, 23, 16, 6.5, 2.5);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    SetColour(cr, kRed);
    cairo_fill(cr);
    cairo_rectangle(cr, 2.5, 22, 9, 9);
    SetColour(cr, kYellow);
    cairo_fill(cr);
    cairo_restore(cr);
    RoundedRect(cr, -5.5, 23, 16, 6.5, 2.5);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    // Fist with curled fingers.
    RoundedRect(cr, -5.5, 10.5, 16.5, 14, 5);
    FillOutlined(cr, kWhite, kOutline, line);
    for (int i = 0; i < 3; ++i) {
        capsule(3.5 + i * 0.2, 12.5 + i * 3.6, 9.0, 12.8 + i * 3.6, 3.2);
    }
    // Thumb along the left.
    capsule(-4.5, 19, -6.0, 12.5, 4.4);
    // The pointing finger, its rounded tip at the origin.
    capsule(0, 4.6, 0, 15, 6.8);
    // A little shading seam on the finger.
    cairo_new_path(cr);
    cairo_move_to(cr, 1.4, 8);
    cairo_line_to(cr, 1.4, 11);
    SetColour(cr, 0xb8b8d0);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    return canvas.ToImage();
}

// --- The window icon: Pip's face on a round badge (icons.cpp) --------------------------

Image Icon() {
    Canvas canvas(64, 64);
    DrawIconBadge(canvas.cr());
    return canvas.ToImage();
}

void Add(std::vector<Job>& jobs, const std::string& name, std::function<Image()> draw) {
    jobs.push_back({name, [name, draw](const std::filesystem::path& dir) {
                        return WritePicture(dir / name, draw());
                    }});
}

}  // namespace

void AddPropJobs(std::vector<Job>& jobs) {
    int seed = 0;
    for (const BalloonColour& c : kBalloons) {
        const std::string stem = std::string(c.name) + "Baloon";
        Add(jobs, stem + "1.dds", [c] { return Balloon(c); });
        Add(jobs, stem + "2.dds", [c, seed] { return BalloonBurst(c, seed); });
        Add(jobs, stem + "3.dds", [c, seed] { return BalloonShreds(c, seed); });
        ++seed;
    }
    Add(jobs, "SeaSaw1.dds", [] { return Seesaw(-1); });
    Add(jobs, "SeaSaw2.dds", [] { return Seesaw(0); });
    Add(jobs, "SeaSaw3.dds", [] { return Seesaw(1); });
    // The trampolines' transparent texels are magenta with alpha 0, their colour key.
    struct Tramp {
        const char* name;
        bool pressed, right;
    };
    for (const Tramp t :
         {Tramp{"Trampoline1.dds", false, false}, Tramp{"Trampoline2.dds", true, false},
          Tramp{"TrampolineR1.dds", false, true}, Tramp{"TrampolineR2.dds", true, true}}) {
        const std::string name = t.name;
        jobs.push_back({name, [name, t](const std::filesystem::path& dir) {
                            return WriteDdsKeyed(dir / name, Trampoline(t.pressed, t.right));
                        }});
    }
    Add(jobs, "AllRowsSmall.tga", [] { return Medal(MedalKind::AllRows); });
    Add(jobs, "3BlueSmall.tga", [] { return Medal(MedalKind::ThreeBlue); });
    Add(jobs, "25000Small.tga", [] { return Medal(MedalKind::Score25000); });
    Add(jobs, "10MiniSmall.tga", [] { return Medal(MedalKind::TenMini); });
    Add(jobs, "10000Small.tga", [] { return Medal(MedalKind::Score10000); });
    Add(jobs, "10BounceMSmall.tga", [] { return Medal(MedalKind::TenBounce); });
    Add(jobs, "NewHand.tga", Hand);
    Add(jobs, "icon104.bmp", Icon);  // the window icon, resource 104
}

}  // namespace datagen
