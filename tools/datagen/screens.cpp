// The 640 x 480 screens: the circus ring behind the play, the studio logo,
// the title splash, the main menu and the credits.
#include <cmath>

#include "clown.h"
#include "datagen.h"

namespace datagen {
namespace {

// Paints full-screen pictures with cairo and queues the jobs that write them to disk. Each screen
// function makes its own Canvas, lays the picture down from back to front through shared helpers
// such as TentInterior and RingAndFloor, and returns the result of ToImage. A helper takes only
// the cairo context and numbers, so what covers what depends purely on the order of calls.
// AddScreenJobs draws nothing itself: it wraps the screen functions in jobs, and the drawing
// happens when a job is run with an output directory. DrawMenuBackground hands out the menu
// backdrop directly, without a job.
constexpr int kW = 640, kH = 480;
constexpr uint32_t kOutline = 0x2b1433;
constexpr uint32_t kRed = 0xe8322b;
constexpr uint32_t kYellow = 0xffcf1f;
constexpr uint32_t kBlue = 0x2f6ef2;
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kCream = 0xfff1c8;
// Screen rows of the play field (y up, origin at the centre) as picture rows.
constexpr double kFloorRow = 240.0 + 200.0;  // y = -200

// Unpacks a 0xRRGGBB colour into the 0 to 1 channels that cairo expects and adds it as a gradient
// stop. For example, 0xffcf1f becomes 1.0, about 0.81 and about 0.12. Alpha is passed separately
// because the packed value has no room for it.
void SetRgba(cairo_pattern_t* p, double offset, uint32_t c, double a) {
    cairo_pattern_add_color_stop_rgba(p, offset, ((c >> 16) & 0xFF) / 255.0,
                                      ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, a);
}

// The inside of the big top: canvas stripes fanning out from above the ring.
void TentInterior(cairo_t* cr, uint32_t stripeA, uint32_t stripeB) {
    // The whole canvas gets stripeA first, so the blended edges between neighbouring wedges show a
    // stripe colour and not an empty canvas.
    SetColour(cr, stripeA);
    cairo_paint(cr);
    const double apexX = kW / 2.0, apexY = -260;
    const int n = 22;
    for (int i = 0; i < n; ++i) {
        // The 22 wedges share 130 degrees, about 5.9 degrees each, from 25 to 155. With y growing
        // downwards, 90 degrees points straight down from the apex. The top corners of the screen
        // lie at about 39 and 141 degrees, so the fan covers the full width. The length of 1400
        // reaches well past the bottom corners, which are about 806 away.
        const double a0 = Rad(25 + 130.0 * i / n), a1 = Rad(25 + 130.0 * (i + 1) / n);
        cairo_new_path(cr);
        cairo_move_to(cr, apexX, apexY);
        cairo_line_to(cr, apexX + 1400 * std::cos(a0), apexY + 1400 * std::sin(a0));
        cairo_line_to(cr, apexX + 1400 * std::cos(a1), apexY + 1400 * std::sin(a1));
        cairo_close_path(cr);
        SetColour(cr, i % 2 ? stripeA : stripeB);
        cairo_fill(cr);
    }
    // Darker towards the top and the sides.
    cairo_pattern_t* shade = cairo_pattern_create_radial(kW / 2.0, 300, 60, kW / 2.0, 260, 520);
    // Inside the inner circle the shade is fully transparent, which keeps the middle of the ring
    // bright. The farthest corners are about 412 from the outer centre, short of the radius of
    // 520, so the full 0.55 is not reached on the screen.
    SetRgba(shade, 0, 0x000000, 0.0);
    SetRgba(shade, 1, 0x0a0020, 0.55);
    cairo_rectangle(cr, 0, 0, kW, kH);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    // cairo_set_source took its own reference to the pattern, so this gives up only the one that
    // came from creating it.
    cairo_pattern_destroy(shade);
}

// Draws a beam as a trapezoid, 12 pixels wide at the source and twice spread at the target, then
// an ellipse of light where it lands. The two ends must differ, because their distance is used as
// a divisor.
void Spotlight(cairo_t* cr, double fromX, double fromY, double toX, double toY, double spread,
               double alpha) {
    const double dx = toX - fromX, dy = toY - fromY;
    const double len = std::hypot(dx, dy);
    // The unit vector at right angles to the beam, used to step out to both sides. For a beam from
    // (40, 20) to (190, 430) the length is about 437 and the vector about (-0.94, 0.34).
    const double nx = -dy / len, ny = dx / len;
    cairo_new_path(cr);
    cairo_move_to(cr, fromX + nx * 6, fromY + ny * 6);
    cairo_line_to(cr, toX + nx * spread, toY + ny * spread);
    cairo_line_to(cr, toX - nx * spread, toY - ny * spread);
    cairo_line_to(cr, fromX - nx * 6, fromY - ny * 6);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(fromX, fromY, toX, toY);
    SetRgba(g, 0, 0xfff6d0, alpha);
    SetRgba(g, 1, 0xfff6d0, alpha * 0.25);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, toX, toY);
    // Turns the unit circle into a flat ellipse. A spread of 55 gives half-axes of 60.5 and 15.4.
    // Cairo transforms points as they are added, so the ellipse keeps its shape after the restore
    // and is filled with normal coordinates.
    cairo_scale(cr, spread * 1.1, spread * 0.28);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColour(cr, 0xfff6d0, alpha * 0.6);
    cairo_fill(cr);
}

// Rows of spectators in the dark, behind the ring wall.
void Audience(cairo_t* cr, double top, double bottom, uint32_t colour) {
    // The seed is a constant, so the crowd does not depend on the time or on which screen was
    // drawn before. Adding, removing or reordering calls on rng changes the spectators that
    // follow.
    Rng rng(0xA0D1E4CE);
    for (int row = 0; row < 3; ++row) {
        // Rows are a third of the band apart. For 330 to 402 the heads sit around rows 340, 364
        // and 388.
        const double y = top + row * (bottom - top) / 3.0 + 10;
        // Each row starts 9 further right, half of the 18 between heads, so the heads of one row
        // show between those of the row in front.
        for (double x = -10 + row * 9; x < kW + 20; x += 18) {
            const double r = rng.Range(6.0, 8.0);
            const double hx = x + rng.Range(-3, 3), hy = y + rng.Range(-2, 2);
            cairo_new_path(cr);
            cairo_arc(cr, hx, hy, r, 0, 2 * kPi);
            // Without a new sub-path cairo would join the head to the start of the shoulders with
            // a straight line. Keeping both in one path also means that their overlap is filled
            // once, so the translucent colour does not darken there.
            cairo_new_sub_path(cr);
            cairo_arc(cr, hx, hy + r * 2.3, r * 1.6, kPi, 2 * kPi);
            // The opacity rises from 0.55 in the back row to 0.85 in the front one, so nearer rows
            // stand out more.
            SetColour(cr, colour, 0.55 + 0.15 * row);
            cairo_fill(cr);
        }
    }
}

// The red ring wall and the sawdust floor the clowns land on.
void RingAndFloor(cairo_t* cr) {
    const double wallTop = 402, wallBottom = 428;
    cairo_pattern_t* floor = VerticalGradient(wallBottom, kH, 0xc99a58, 0xa87438);
    cairo_rectangle(cr, 0, wallBottom, kW, kH - wallBottom);
    cairo_set_source(cr, floor);
    cairo_fill(cr);
    cairo_pattern_destroy(floor);
    // Sawdust speckles.
    Rng rng(0x5A3D057);
    for (int i = 0; i < 420; ++i) {
        // The two coordinates are drawn in separate declarators, which C++ evaluates from left to
        // right. Two rng calls within one argument list could run in either order, and the picture
        // could then vary between compilers.
        const double x = rng.Range(0, kW), y = rng.Range(wallBottom + 2, kH);
        cairo_new_path(cr);
        cairo_arc(cr, x, y, rng.Range(0.5, 1.3), 0, 2 * kPi);
        SetColour(cr, rng.Uniform() < 0.5 ? 0xe6bc7a : 0x946226, 0.7);
        cairo_fill(cr);
    }
    // The line the clowns stand and fall on.
    cairo_new_path(cr);
    // The half pixel puts the centre of the 1 pixel line in the middle of a row, so it fills row
    // 440 alone instead of smearing over 439 and 440.
    cairo_move_to(cr, 0, kFloorRow + 0.5);
    cairo_line_to(cr, kW, kFloorRow + 0.5);
    SetColour(cr, 0x8a5a26, 0.55);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Ring wall.
    cairo_pattern_t* wall = VerticalGradient(wallTop, wallBottom, 0xd8322a, 0x8a1018);
    cairo_rectangle(cr, 0, wallTop, kW, wallBottom - wallTop);
    cairo_set_source(cr, wall);
    cairo_fill(cr);
    cairo_pattern_destroy(wall);
    // The gold rim starts 3 rows above the wall, at row 399. Anything a screen draws before this
    // function is hidden from there down, as the rim, wall and floor are opaque.
    cairo_rectangle(cr, 0, wallTop - 3, kW, 4);
    SetColour(cr, 0xe0b040);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, wallBottom - 1, kW, 3);
    SetColour(cr, 0x5a0a10);
    cairo_fill(cr);
    // Thirteen stars, from x = 20 to x = 620, which leaves the same 20 pixels at both ends.
    for (double x = 20; x < kW; x += 50) {
        StarPath(cr, x, (wallTop + wallBottom) / 2 + 1, 6.5, 2.8, 5, 0);
        SetColour(cr, 0xf0c040, 0.85);
        cairo_fill(cr);
    }
}

// A scalloped valance across the top of the ring, light enough for the red score text.
void Valance(cairo_t* cr, double bottom) {
    cairo_rectangle(cr, 0, 0, kW, bottom);
    cairo_pattern_t* g = VerticalGradient(0, bottom, 0xfff6dc, 0xf4dca0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The width divides 640 into exactly 20 scallops. Another value could leave a cut-off scallop
    // at the right edge.
    const double w = 32;
    for (double x = 0; x < kW; x += w) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, bottom - 1);
        // The control points lie 11 below the edge, but the curve itself sinks only to 8 below it,
        // since a cubic with level control points covers three quarters of the way: -1 + 0.75 * 12
        // = 8.
        cairo_curve_to(cr, x + w * 0.2, bottom + 11, x + w * 0.8, bottom + 11, x + w, bottom - 1);
        cairo_close_path(cr);
        SetColour(cr, (static_cast<int>(x / w) % 2) ? 0xf4dca0 : 0xe8c880);
        cairo_fill_preserve(cr);
        SetColour(cr, 0xb08830);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_arc(cr, x + w / 2, bottom + 9, 2.3, 0, 2 * kPi);
        SetColour(cr, 0xe0a020);
        cairo_fill(cr);
    }
    // Drawn after the scallops so that this gold band lies over their straight upper edges.
    cairo_rectangle(cr, 0, bottom - 3, kW, 2.5);
    SetColour(cr, 0xc89a30);
    cairo_fill(cr);
}

Image CircusBackground() {
    Canvas canvas(kW, kH);
    cairo_t* cr = canvas.cr();
    // The order matters here. The ring wall has to come after the tent, audience, beams and poles
    // because it hides their lower ends. The valance comes last so that its scallops, which hang
    // to about row 34, cover the pole tops at row 30 and the strut ends at row 26.
    TentInterior(cr, 0x3a2c72, 0x443680);
    Audience(cr, 330, 402, 0x1c1238);
    Spotlight(cr, 40, 20, 190, kFloorRow - 10, 55, 0.10);
    Spotlight(cr, 600, 20, 450, kFloorRow - 10, 55, 0.10);
    // Tent poles at the sides.
    for (double x : {14.0, 626.0}) {
        cairo_rectangle(cr, x - 5, 30, 10, 380);
        cairo_pattern_t* pole = cairo_pattern_create_linear(x - 5, 0, x + 5, 0);
        SetRgba(pole, 0, 0x8a6a9a, 1);
        SetRgba(pole, 0.5, 0xc0a8d0, 1);
        SetRgba(pole, 1, 0x6a4a7a, 1);
        cairo_set_source(cr, pole);
        cairo_fill(cr);
    }
    // The platform the reserve clowns wait on, under the valance.
    const double ledge = 240.0 - 220.0 + 31.0;  // their shoes, from a row at y = 220
    cairo_new_path(cr);
    RoundedRect(cr, 205, ledge, 330, 6, 2.5);
    FillOutlined(cr, 0xd0a040, kOutline, 1.2);
    for (double x : {225.0, 515.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, ledge);
        cairo_line_to(cr, x - 18, 26);
        cairo_move_to(cr, x, ledge);
        cairo_line_to(cr, x + 18, 26);
        SetColour(cr, 0xa08060);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
    }
    RingAndFloor(cr);
    Valance(cr, 26);
    return canvas.ToImage();
}

// Big circus letters, each its own colour, on a gentle arch.
void TitleText(cairo_t* cr, const std::string& text, double cx, double baseline, double size,
               double arch) {
    // The font must be set before the widths are measured, as TextWidth gets no font of its own
    // and works with the one selected on cr.
    SelectFont(cr, "DejaVu Sans", true, size);
    const uint32_t colours[] = {kRed, kYellow, 0x3ad0ff, 0x6ee04a, 0xff8a1a, 0xff5ac8};
    double total = 0;
    std::vector<double> widths;
    // Letters are taken one char at a time, so the text has to be plain ASCII: a multi-byte UTF-8
    // character would be split into invalid pieces. An empty text leaves total at 0, but the loop
    // that divides by it then never runs.
    for (char ch : text) {
        const double w = TextWidth(cr, std::string(1, ch));
        widths.push_back(w);
        total += w + size * 0.02;
    }
    double x = cx - total / 2;
    // Each pass goes over the whole word before the next begins: the dark underlay, then the
    // outlines, then the coloured faces. Finishing one letter at a time would let the wide outline
    // of a letter run over the face of the one before it.
    for (int pass = 0; pass < 3; ++pass) {
        double px = x;
        for (size_t i = 0; i < text.size(); ++i) {
            const double mid = px + widths[i] / 2;
            // Runs from about -1 at the left end to 1 at the right, with 0 in the middle. The
            // height follows a parabola: with baseline 118 and arch 22, the middle stays at 118, t
            // = 0.5 gives 123.5, and the ends approach 140. Larger rows are lower, so the middle
            // is the top of the arch.
            const double t = (mid - cx) / (total / 2);
            const double y = baseline + arch * t * t;
            cairo_save(cr);
            cairo_translate(cr, mid, y);
            // The slope of that parabola at this letter, used at nine tenths of its angle so that
            // letters lean a little less than the curve. At the right end of a word 600 wide with
            // arch 22, the slope is 44 / 300, about 8.3 degrees, and the letter turns about 7.5
            // degrees clockwise.
            cairo_rotate(cr, std::atan(2 * arch * t / (total / 2)) * 0.9);
            const std::string glyph(1, text[i]);
            cairo_new_path(cr);
            // The letter is centred on the local origin, so it turns about the middle of its
            // baseline and not about its left corner.
            cairo_move_to(cr, -widths[i] / 2, 0);
            cairo_text_path(cr, glyph.c_str());
            if (pass == 0) {
                cairo_save(cr);
                cairo_translate(cr, size * 0.05, size * 0.07);
                SetColour(cr, 0x0a0018, 0.6);
                cairo_fill(cr);
                cairo_restore(cr);
            } else if (pass == 1) {
                // Both strokes are centred on the edge of the letter. At size 92 the dark one is
                // about 14.7 wide and the white one 6.4, which leaves about 4.1 of dark rim beyond
                // the white. The last pass covers the halves that fall inside the letter.
                SetColour(cr, kOutline);
                cairo_set_line_width(cr, size * 0.16);
                cairo_stroke_preserve(cr);
                SetColour(cr, kWhite);
                cairo_set_line_width(cr, size * 0.07);
                cairo_stroke(cr);
            } else {
                // The gradient is set in the turned coordinates of the letter, so the shine tilts
                // with it. It fades from white at the top to the full colour 35 percent of the way
                // down.
                cairo_pattern_t* g = cairo_pattern_create_linear(0, -size * 0.75, 0, 0);
                const uint32_t c = colours[i % 6];
                SetRgba(g, 0, 0xffffff, 1);
                SetRgba(g, 0.35, c, 1);
                SetRgba(g, 1, c, 1);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
            }
            cairo_restore(cr);
            // This step must stay the same as the one summed into total, or the word drifts off
            // centre.
            px += widths[i] + size * 0.02;
        }
    }
}

// Selects the font first because OutlinedText is given no family or size. The selected font is not
// put back afterwards.
void Centred(cairo_t* cr, const std::string& text, double cx, double baseline, double size,
             uint32_t fill, uint32_t outline, double outlineWidth, bool bold = true) {
    SelectFont(cr, "DejaVu Sans", bold, size);
    OutlinedText(cr, text, cx, baseline, fill, outline, outlineWidth);
}

// Sizes the balloon by r alone: the body reaches 1.15 r above and below (x, y) and the string ends
// 3.2 r below. With r = 20 the string ends 64 pixels down, which matters when placing one above
// something else. The string goes first so that the body overlaps its upper end.
void Balloon(cairo_t* cr, double x, double y, double r, uint32_t colour) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + r * 1.15);
    cairo_curve_to(cr, x + r * 0.3, y + r * 1.8, x - r * 0.3, y + r * 2.4, x + r * 0.1,
                   y + r * 3.2);
    SetColour(cr, 0xe0e0f0, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, r, r * 1.15);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // The scale is undone before the outline is stroked. Under the uneven scale the pen would be
    // stretched too, giving a line of varying and far too great width.
    cairo_restore(cr);
    FillOutlined(cr, colour, kOutline, 1.4);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x - r * 0.4, y - r * 0.45);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, r * 0.18, r * 0.32);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColour(cr, kWhite, 0.8);
    cairo_fill(cr);
}

// --- Studio logo -------------------------------------------------------------------------

Image Logo() {
    Canvas canvas(kW, kH);
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* bg = cairo_pattern_create_radial(320, 210, 20, 320, 240, 420);
    SetRgba(bg, 0, 0x2a2a5a, 1);
    SetRgba(bg, 1, 0x07071a, 1);
    cairo_rectangle(cr, 0, 0, kW, kH);
    cairo_set_source(cr, bg);
    cairo_fill(cr);
    cairo_pattern_destroy(bg);
    // The studio's mark: a big shiny red nose with a spark, in a ring of bulbs.
    for (int i = 0; i < 24; ++i) {
        // The bulbs are 15 degrees apart, about 27 pixels between centres. Their inner edges lie
        // at radius 99, clear of the gold ring, which ends at 94.
        const double a = 2 * kPi * i / 24;
        cairo_new_path(cr);
        cairo_arc(cr, 320 + 104 * std::cos(a), 190 + 104 * std::sin(a), 5, 0, 2 * kPi);
        SetColour(cr, i % 2 ? 0xffe080 : 0xfff6d0);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 320, 190, 92, 0, 2 * kPi);
    SetColour(cr, 0x14143a);
    cairo_fill_preserve(cr);
    SetColour(cr, 0xffd84a);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 320, 190, 62, 0, 2 * kPi);
    // The bright inner circle is moved up and to the left to suggest light from that side. It has
    // to stay within the outer circle for the gradient to cover the whole nose: its far edge is
    // about 35 from the centre, against 64.
    cairo_pattern_t* nose = cairo_pattern_create_radial(298, 168, 4, 320, 190, 64);
    SetRgba(nose, 0, 0xffb0a0, 1);
    SetRgba(nose, 0.35, 0xff2a2a, 1);
    SetRgba(nose, 1, 0x900010, 1);
    cairo_set_source(cr, nose);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(nose);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 300, 166);
    cairo_rotate(cr, -0.7);
    cairo_scale(cr, 12, 20);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColour(cr, kWhite, 0.75);
    cairo_fill(cr);
    StarPath(cr, 366, 142, 18, 6, 4, 0.3);
    SetColour(cr, 0xfff6c0);
    cairo_fill(cr);
    SelectFont(cr, "DejaVu Serif", true, 44);
    OutlinedText(cr, "RED NOSE", 320, 352, 0xffffff, 0x000000, 0);
    SelectFont(cr, "DejaVu Sans", false, 22);
    cairo_set_font_size(cr, 22);
    OutlinedText(cr, "W  O  R  K  S  H  O  P", 320, 386, 0xffd84a, 0x000000, 0);
    SelectFont(cr, "DejaVu Sans", false, 15);
    OutlinedText(cr, "presents", 320, 430, 0x9a9ac8, 0x000000, 0);
    return canvas.ToImage();
}

// --- Title splash ----------------------------------------------------------------------------

void DrawSeesawSketch(cairo_t* cr, double cx, double top, double angle) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 12, top + 6);
    cairo_line_to(cr, cx + 12, top + 6);
    cairo_line_to(cr, cx + 36, top + 50);
    cairo_line_to(cr, cx - 36, top + 50);
    cairo_close_path(cr);
    FillOutlined(cr, kBlue, kOutline, 2.5);
    cairo_save(cr);
    cairo_translate(cr, cx, top);
    // A positive angle lowers the right-hand end, as y grows downwards. With arms of 190, an angle
    // of 0.16 moves each tip by about 30 pixels.
    cairo_rotate(cr, angle);
    RoundedRect(cr, -190, -7, 380, 14, 7);
    FillOutlined(cr, 0xffd84a, kOutline, 2.5);
    cairo_restore(cr);
    cairo_new_path(cr);
    // The hub is drawn last, upright and outside the rotation, so it covers the joint of plank and
    // stand at whatever angle is used.
    cairo_arc(cr, cx, top + 2, 8, 0, 2 * kPi);
    FillOutlined(cr, 0xd0d4e8, kOutline, 2);
}

Image Splash() {
    Canvas canvas(kW, kH);
    cairo_t* cr = canvas.cr();
    TentInterior(cr, 0xd8302c, 0xfff0d8);
    Spotlight(cr, 320, -40, 320, 430, 150, 0.22);
    RingAndFloor(cr);
    // Pip flies high over the seesaw while his partner sits on the low end.
    DrawSeesawSketch(cr, 320, 396, -0.16);
    // The pose starts from StandingPose and only the fields that differ are set, so a change to
    // StandingPose also shows up in the clowns here.
    ClownPose seated = StandingPose();
    seated.scale = 2.2;
    seated.yaw = -40;
    seated.legR = {6, 80, 4, -8};
    seated.legL = {10, 86, 6, -2};
    seated.armR = {120, 0, 135, 0};
    seated.armL = {120, 0, 135, 0};
    seated.mouth = Mouth::Grin;
    seated.lookY = -1;
    DrawClown(cr, 470, 330, seated);
    ClownPose flyer = StandingPose();
    flyer.scale = 2.6;
    flyer.roll = -18;
    flyer.armR = {150, 0, 160, 0};
    flyer.armL = {125, 0, 135, 0};
    flyer.legR = {30, 10, 36, -10};
    flyer.legL = {25, -20, 30, -40};
    flyer.mouth = Mouth::Open;
    flyer.eyes = Eyes::Wide;
    DrawClown(cr, 180, 270, flyer);
    Balloon(cr, 64, 236, 20, 0xee2b22);
    Balloon(cr, 100, 196, 18, 0x2f78ff);
    Balloon(cr, 560, 170, 20, 0xffd21a);
    Balloon(cr, 600, 222, 16, 0xee2b22);
    Balloon(cr, 520, 228, 17, 0x2f78ff);
    TitleText(cr, "TUMBAROO", 320, 118, 92, 22);
    Centred(cr, "THE BALLOON-POPPING CIRCUS", 320, 168, 22, kYellow, kOutline, 5);
    return canvas.ToImage();
}

// --- Main menu -------------------------------------------------------------------------------
// The five items in picture pixels. Each item is drawn strictly inside its
// click area (x from left to right, y from top to bottom, edges excluded), with
// a margin so that the whole sign counts as the item.

struct Area {
    int left, top, right, bottom;  // exclusive edges, picture pixels
};

constexpr Area kNewGame{353, 312, 467, 460};
constexpr Area kHighScores{92, 184, 186, 386};
constexpr Area kCredits{492, 296, 608, 433};
constexpr Area kHelp{192, 267, 314, 460};
// The right edge lies 72 pixels beyond the 640 wide picture, so only columns 629 to 639 can show
// anything. The five areas do not overlap: their x ranges follow one another with gaps.
constexpr Area kQuit{629, 167, 712, 351};

void MenuBackdrop(cairo_t* cr) {
    TentInterior(cr, 0x3a2c72, 0x443680);
    Audience(cr, 300, 400, 0x1c1238);
    Spotlight(cr, 320, -30, 400, 440, 140, 0.14);
    RingAndFloor(cr);
    // Velvet curtains framing the ring.
    for (int side = 0; side < 2; ++side) {
        cairo_save(cr);
        if (side == 1) {
            // Mirrors the second curtain by mapping x to 640 - x, so its inner corner at 150 lands
            // at 490. The gradient and the tie-back are drawn under the same transform and are
            // mirrored with it.
            cairo_translate(cr, kW, 0);
            cairo_scale(cr, -1, 1);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 150, 0);
        cairo_curve_to(cr, 110, 60, 60, 120, 40, 170);
        cairo_curve_to(cr, 30, 220, 22, 300, 18, 402);
        cairo_line_to(cr, 0, 402);
        cairo_close_path(cr);
        cairo_pattern_t* velvet = cairo_pattern_create_linear(0, 0, 150, 0);
        // Seven stops, 25 pixels apart, alternate between dark and light red to suggest folds.
        // Both ends are dark because 0 and 6 are even.
        for (int i = 0; i <= 6; ++i) {
            SetRgba(velvet, i / 6.0, i % 2 ? 0xb01828 : 0x701018, 1);
        }
        cairo_set_source(cr, velvet);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(velvet);
        SetColour(cr, 0xe0b040);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // A gold tie-back.
        cairo_new_path(cr);
        cairo_arc(cr, 34, 178, 7, 0, 2 * kPi);
        FillOutlined(cr, 0xffd84a, kOutline, 1.5);
        cairo_restore(cr);
    }
    // Title banner.
    TitleText(cr, "TUMBAROO", 320, 98, 78, 16);
    Centred(cr, "Click a sign to begin the show!", 320, 140, 17, kCream, kOutline, 4);
    // Pip waves from the ring floor, balloons bob in the free space.
    ClownPose pip = StandingPose();
    pip.scale = 1.7;
    pip.armR = {150, 0, 165, 0};
    pip.armL = {20, 0, 40, 30};
    pip.mouth = Mouth::Grin;
    // Called once the scale and limbs are set, and with the same 50, 420 that DrawClown receives
    // next. Change the two positions together.
    PlantFeet(pip, 50, 420, 470);
    DrawClown(cr, 50, 420, pip);
    Balloon(cr, 476, 230, 13, 0xee2b22);
    Balloon(cr, 330, 205, 11, 0xffd21a);
    Balloon(cr, 560, 222, 12, 0x2f78ff);
}

// A signboard: a rounded panel with a gold frame, an icon and a label.
void Sign(cairo_t* cr, const Area& a, uint32_t panel, const std::vector<std::string>& lines,
          double textSize, void (*icon)(cairo_t*, double cx, double cy, double size)) {
    // The margin keeps the frame and its stroke inside the area. The panel is 3 smaller than w and
    // h, which is exactly the space taken by the shadow's offset. For kNewGame the panel starts at
    // 357.5 and the shadow ends at 462.5, with the area running from 353 to 467.
    const double m = 4.5;
    const double x = a.left + m, y = a.top + m;
    const double w = a.right - a.left - 2 * m, h = a.bottom - a.top - 2 * m;
    // Shadow inside the area.
    RoundedRect(cr, x + 3, y + 3, w - 3, h - 3, 10);
    SetColour(cr, 0x000000, 0.35);
    cairo_fill(cr);
    RoundedRect(cr, x, y, w - 3, h - 3, 10);
    SetColour(cr, panel);
    cairo_fill_preserve(cr);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    RoundedRect(cr, x + 4, y + 4, w - 11, h - 11, 7);
    SetColour(cr, 0xffd84a);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Light bulbs at the corners.
    for (double bx : {x + 9.0, x + w - 12.0}) {
        for (double by : {y + 9.0, y + h - 12.0}) {
            cairo_new_path(cr);
            cairo_arc(cr, bx, by, 2.6, 0, 2 * kPi);
            FillOutlined(cr, 0xfff6c0, 0xb08830, 1.0);
        }
    }
    // Centres on the panel without its shadow, hence the 3 taken off the width.
    const double cx = x + (w - 3) / 2;
    const double textBlock = lines.size() * textSize * 1.1;
    // The icon takes what the text leaves free, limited by the width. For kNewGame the two lines
    // need 46.2, so the icon gets min(81, 58.8) = 58.8. On the taller kHighScores the width
    // decides, giving 61. At 10 or less the icon is left out, and the text does not move because
    // it is placed from the bottom.
    const double iconSize = std::min(w - 24, h - textBlock - 34);
    if (icon && iconSize > 10) {
        icon(cr, cx, y + 14 + iconSize / 2, iconSize);
    }
    double baseline = y + h - 16 - (lines.size() - 1) * textSize * 1.1;
    for (const std::string& line : lines) {
        Centred(cr, line, cx, baseline, textSize, kWhite, kOutline, 4);
        baseline += textSize * 1.1;
    }
}

void TrophyIcon(cairo_t* cr, double cx, double cy, double s) {
    // All the shapes are laid out on a grid of 40 units, so the trophy scales with s, apart from
    // the fixed outline width of the cup.
    const double u = s / 40;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 13 * u, cy - 16 * u);
    cairo_line_to(cr, cx + 13 * u, cy - 16 * u);
    cairo_curve_to(cr, cx + 13 * u, cy + 2 * u, cx + 6 * u, cy + 6 * u, cx + 2.5 * u, cy + 8 * u);
    cairo_line_to(cr, cx + 2.5 * u, cy + 12 * u);
    cairo_line_to(cr, cx + 9 * u, cy + 15 * u);
    cairo_line_to(cr, cx - 9 * u, cy + 15 * u);
    cairo_line_to(cr, cx - 2.5 * u, cy + 12 * u);
    cairo_line_to(cr, cx - 2.5 * u, cy + 8 * u);
    cairo_curve_to(cr, cx - 6 * u, cy + 6 * u, cx - 13 * u, cy + 2 * u, cx - 13 * u, cy - 16 * u);
    cairo_close_path(cr);
    FillOutlined(cr, 0xffd84a, kOutline, 2.0);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        // The left handle sweeps from 90 to 270 degrees through 180, the right one from -90 to 90
        // through 0, so both bulge away from the cup. A wide dark stroke under a narrower gold one
        // makes the outline.
        cairo_arc(cr, cx + side * 13 * u, cy - 8 * u, 6 * u, side < 0 ? Rad(90) : Rad(-90),
                  side < 0 ? Rad(270) : Rad(90));
        SetColour(cr, kOutline);
        cairo_set_line_width(cr, 4.5 * u);
        cairo_stroke_preserve(cr);
        SetColour(cr, 0xffd84a);
        cairo_set_line_width(cr, 2.2 * u);
        cairo_stroke(cr);
    }
    StarPath(cr, cx, cy - 6 * u, 6 * u, 2.6 * u, 5, 0);
    SetColour(cr, kWhite);
    cairo_fill(cr);
}

void QuestionIcon(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, s / 2, 0, 2 * kPi);
    FillOutlined(cr, kYellow, kOutline, 2.5);
    SelectFont(cr, "DejaVu Sans", true, s * 0.8);
    // The text is placed by its baseline, so it is lowered by 0.29 s to bring the question mark to
    // about the middle of the disc.
    OutlinedText(cr, "?", cx, cy + s * 0.29, kRed, kOutline, 3);
}

void BalloonsIcon(cairo_t* cr, double cx, double cy, double s) {
    // With this radius the group fits the square of side s: it reaches 2.55 r, about 0.43 s, above
    // the centre, and the strings end 2.8 r, about 0.48 s, below it. The middle balloon is drawn
    // last and overlaps the others.
    const double r = s * 0.17;
    Balloon(cr, cx - r * 1.5, cy - r * 0.5, r, 0xee2b22);
    Balloon(cr, cx + r * 1.5, cy - r * 0.4, r, 0xffd21a);
    Balloon(cr, cx, cy - r * 1.4, r, 0x2f78ff);
}

void StarIcon(cairo_t* cr, double cx, double cy, double s) {
    StarPath(cr, cx, cy, s / 2, s / 4.4, 5, 0);
    FillOutlined(cr, 0xffd84a, kOutline, 2.5);
    StarPath(cr, cx, cy + 1, s / 5, s / 11, 5, 0);
    SetColour(cr, kWhite);
    cairo_fill(cr);
}

void QuitFlap(cairo_t* cr) {
    // The exit flap at the right edge of the ring: the only part of the quit
    // area that is on the screen.
    const double x = kQuit.left + 1.5, right = kW - 1;
    const double top = kQuit.top + 4, bottom = kQuit.bottom - 4;
    // The panel runs from 630.5 to 645, so its right-hand corners and outline fall off the picture
    // and the flap seems to continue past the screen.
    RoundedRect(cr, x, top, right - x + 6, bottom - top, 4);
    SetColour(cr, kRed);
    cairo_fill_preserve(cr);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    SelectFont(cr, "DejaVu Sans", true, 11.5);
    const char* letters[] = {"Q", "U", "I", "T"};
    const double mid = (top + bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        // The letters are stacked 17 apart because the visible strip is too narrow for the word.
        // Around the middle row 259 their baselines are 235, 252, 269 and 286.
        OutlinedText(cr, letters[i], (x + kW) / 2.0 + 0.3, mid - 24 + i * 17, kWhite, kOutline, 0);
    }
    // Arrows above and below the word point off the screen.
    for (double ay : {top + 14.0, bottom - 14.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, x + 2.5, ay - 5);
        cairo_line_to(cr, x + 8.0, ay);
        cairo_line_to(cr, x + 2.5, ay + 5);
        cairo_close_path(cr);
        SetColour(cr, kYellow);
        cairo_fill(cr);
    }
}

// Both variants start from the same MenuBackdrop, so they differ only where the signs and the flap
// are painted over it.
Image MainMenu(bool withItems) {
    Canvas canvas(kW, kH);
    cairo_t* cr = canvas.cr();
    MenuBackdrop(cr);
    if (withItems) {
        Sign(cr, kHighScores, 0x2f6ef2, {"HIGH", "SCORES"}, 17, TrophyIcon);
        Sign(cr, kHelp, 0x1e9a48, {"HELP"}, 22, QuestionIcon);
        Sign(cr, kNewGame, kRed, {"NEW", "GAME"}, 21, BalloonsIcon);
        Sign(cr, kCredits, 0x8a3ad8, {"CREDITS"}, 17, StarIcon);
        QuitFlap(cr);
    }
    return canvas.ToImage();
}

// --- Credits -----------------------------------------------------------------------------------

Image Credits() {
    Canvas canvas(kW, kH);
    cairo_t* cr = canvas.cr();
    TentInterior(cr, 0x3a2c72, 0x443680);
    RingAndFloor(cr);
    // A big programme board in the middle of the ring.
    RoundedRect(cr, 70, 40, 500, 380, 18);
    SetColour(cr, 0x000000, 0.35);
    cairo_fill(cr);
    RoundedRect(cr, 64, 34, 500, 380, 18);
    cairo_pattern_t* paper = VerticalGradient(34, 414, 0xfff6dc, 0xf0d8a0);
    cairo_set_source(cr, paper);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(paper);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    RoundedRect(cr, 74, 44, 480, 360, 12);
    SetColour(cr, kRed);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    TitleText(cr, "CREDITS", 314, 100, 50, 6);
    struct Line {
        const char* text;
        double size;
        uint32_t colour;
        bool bold;
    };
    const Line lines[] = {
        {"TUMBAROO", 22, kRed, true},
        {"was made by the Tumbaroo team", 17, 0x3a2c72, false},
        {"at Red Nose Workshop", 17, 0x3a2c72, false},
        {"", 8, 0, false},
        {"Game design and programming", 14, 0x8a5a10, true},
        {"The Tumbaroo team", 17, kOutline, false},
        {"Pictures and sounds", 14, 0x8a5a10, true},
        {"Drawn and synthesised by our own code", 17, kOutline, false},
        {"Voices", 14, 0x8a5a10, true},
        {"eSpeak NG speech synthesis", 17, kOutline, false},
    };
    // The ten entries bring the last baseline to about 339, above the red plate that starts at
    // 362. One more line of size 17 would land at about 363, on the plate, so longer credits need
    // smaller steps or a higher start.
    double y = 146;
    for (const Line& l : lines) {
        if (l.text[0] != '\0') {
            SelectFont(cr, "DejaVu Sans", l.bold, l.size);
            OutlinedText(cr, l.text, 314, y, l.colour, 0, 0);
        }
        // Also runs for the empty entry, which draws nothing but works as a spacer: size 8 moves
        // the next line down by about 11.
        y += l.size * 1.38;
    }
    RoundedRect(cr, 124, 362, 380, 32, 10);
    FillOutlined(cr, kRed, kOutline, 2);
    Centred(cr, "Click or press Esc to return to the menu", 314, 384, 15, kWhite, kOutline, 0);
    // Pip takes a bow beside the board.
    ClownPose bow = StandingPose();
    bow.scale = 1.8;
    bow.yaw = -30;
    bow.lean = 35;
    bow.headNod = 10;
    bow.armR = {20, -20, 10, 40};
    bow.armL = {60, 20, 90, 40};
    bow.eyes = Eyes::Happy;
    bow.mouth = Mouth::Grin;
    PlantFeet(bow, 600, 400, 468);
    DrawClown(cr, 600, 400, bow);
    return canvas.ToImage();
}

// Queues a job that draws the picture and writes it under dir only when the job is called. The
// lambda copies name and draw because it outlives this call, and references to the parameters
// would be left dangling.
void Add(std::vector<Job>& jobs, const std::string& name, std::function<Image()> draw) {
    jobs.push_back({name, [name, draw](const std::filesystem::path& dir) {
                        return WritePicture(dir / name, draw());
                    }});
}

}  // namespace

// Gives other code the menu picture without signs as an Image in memory.
Image DrawMenuBackground() {
    return MainMenu(false);
}

void AddScreenJobs(std::vector<Job>& jobs) {
    Add(jobs, "CircusBack2.bmp", CircusBackground);
    Add(jobs, "LogoScreen2.bmp", Logo);
    Add(jobs, "SplahScreen.tga", Splash);
    // MainMenu needs an argument, so a lambda adapts it to the parameterless function that Add
    // takes. The other screens can be passed as they are.
    Add(jobs, "MainMenu.tga", [] { return MainMenu(true); });
    Add(jobs, "CreditsScreen.tga", Credits);
}

}  // namespace datagen
