// Pip's puppet: skeleton, projection and drawing.
#include "clown.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "datagen.h"

namespace datagen {
namespace {

constexpr uint32_t kOutline = 0x2b1433;
constexpr uint32_t kRed = 0xe8322b;
constexpr uint32_t kYellow = 0xffcf1f;
constexpr uint32_t kBlue = 0x2f6ef2;
constexpr uint32_t kSkin = 0xfff4ea;
constexpr uint32_t kHair = 0xff7a1a;
constexpr uint32_t kNose = 0xff2222;
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kGold = 0xffd84a;
// In picture pixels and not multiplied by the pose's scale, so body outlines keep their thickness
// at each size.
constexpr double kLine = 1.15;

// Body measurements, in pixels at scale 1, y up, origin between the hips.
constexpr double kHipX = 4.0, kThigh = 8.0, kShin = 7.5;
constexpr double kShoulderX = 6.5, kShoulderY = 13.0, kUpperArm = 6.0, kForearm = 6.0;
constexpr double kHeadY = 22.5, kHeadR = 7.2;
constexpr double kTorsoTop = 16.0, kTorsoBottom = -3.5, kTorsoHalfW = 8.0, kTorsoHalfD = 6.0;
constexpr double kPivotY = 9.0;  // the point the roll turns about

// In body space x runs to his left, y up and z out of his front. Projector::Dir returns the same
// type in camera space.
struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}

// A projected joint. Picture y grows downwards; z stays in body units, without the pose's scale,
// and serves for sorting and for hiding what faces away.
struct P2 {
    double x, y;  // picture pixels
    double z;     // towards the viewer
};

// Unit direction of a limb. Both angles at zero hang it straight down; `ab` swings it outwards to
// its own side, so equal angles mirror left and right, and `fl` lifts it forwards. With fl at 90
// degrees it is (0, 0, 1) whatever ab is.
V3 LimbDir(double ab, double fl, double side) {
    const double a = Rad(ab), f = Rad(fl);
    return {side * std::sin(a) * std::cos(f), -std::cos(a) * std::cos(f), std::sin(f)};
}

// Bends a point of the upper body forward about the hips.
V3 Lean(V3 p, double lean) {
    // A lean of 90 degrees takes (0, 10, 0) to (0, 0, 10); a negative lean bends him back.
    const double l = Rad(lean);
    return {p.x, p.y * std::cos(l) - p.z * std::sin(l), p.y * std::sin(l) + p.z * std::cos(l)};
}

// Takes body points to the picture in a fixed order: yaw about the vertical, squash, roll about
// the pivot, then scale and offset. There is no perspective, so depth does not change size.
class Projector {
public:
    Projector(double cx, double cy, const ClownPose& pose)
        : cx_(cx + pose.ox),
          cy_(cy + pose.oy),
          s_(pose.scale),
          squash_(pose.squash),
          cosY_(std::cos(Rad(pose.yaw))),
          sinY_(std::sin(Rad(pose.yaw))),
          cosR_(std::cos(Rad(pose.roll))),
          sinR_(std::sin(Rad(pose.roll))) {}

    P2 operator()(V3 b) const {
        // Heights count from the pivot, so the point (0, kPivotY, 0) lands on the pose's centre
        // whatever the yaw, roll or squash.
        const double by = b.y - kPivotY;
        // At a yaw of 90 degrees a point in front of him moves to positive x: he faces the right
        // of the picture.
        double xc = b.x * cosY_ + b.z * sinY_;
        const double zc = -b.x * sinY_ + b.z * cosY_;
        double yc = by * squash_;
        // Flattening also widens him: squash 0.8 gives a width factor of 1 + 0.2 * 0.9 = 1.18, and
        // a stretch of 1.1 narrows him to 0.91.
        xc *= 1.0 + (1.0 - squash_) * 0.9;
        // A positive roll turns him anticlockwise as seen in the picture. It comes after the
        // squash, so the squash acts along his own body and not along the picture's vertical.
        const double u = xc * cosR_ - yc * sinR_;
        const double v = xc * sinR_ + yc * cosR_;
        // The minus turns y-up into the picture's y-down.
        return {cx_ + s_ * u, cy_ - s_ * v, zc};
    }
    // Direction only (no translation), in camera space.
    V3 Dir(V3 d) const { return {d.x * cosY_ + d.z * sinY_, d.y, -d.x * sinY_ + d.z * cosY_}; }
    double scale() const { return s_; }
    double cosYaw() const { return cosY_; }
    double sinYaw() const { return sinY_; }
    double roll() const { return std::atan2(sinR_, cosR_); }

private:
    double cx_, cy_, s_, squash_, cosY_, sinY_, cosR_, sinR_;
};

// Index 0 is his right side and 1 his left, which puts 0 on the left of the picture when he faces
// the viewer. The P2 joints are already projected; the V3 directions are not and must go through
// Projector::Dir before they are drawn.
struct Skeleton {
    P2 hip[2], knee[2], ankle[2];
    P2 shoulder[2], elbow[2], wrist[2];
    V3 footFwd[2];  // body space
    P2 neck, head, torsoTop, torsoBottom;
    V3 headUp, headFwd, headRight;  // body-space axes of the head
};

// Works out each limb from its root to its end in body space and projects the joints afterwards,
// so yaw, squash and roll affect the whole figure alike.
Skeleton Build(const Projector& P, const ClownPose& pose) {
    Skeleton k{};
    const LimbPose* legs[2] = {&pose.legR, &pose.legL};
    const LimbPose* arms[2] = {&pose.armR, &pose.armL};
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1.0 : 1.0;
        const V3 hip{side * kHipX, 0, 0};
        const V3 knee = hip + LimbDir(legs[i]->ab1, legs[i]->fl1, side) * kThigh;
        // The shin's angles count from straight down, not from the thigh, so changing the thigh
        // moves the shin without turning it. The forearm below works the same way.
        const V3 shinDir = LimbDir(legs[i]->ab2, legs[i]->fl2, side);
        const V3 ankle = knee + shinDir * kShin;
        k.hip[i] = P(hip);
        k.knee[i] = P(knee);
        k.ankle[i] = P(ankle);
        // The toes point at right angles to the shin, a little outward.
        V3 fwd{0, shinDir.z, -shinDir.y};
        // Dropping the sideways part leaves fwd shorter than 1, so it is brought back to unit
        // length. A shin pointing straight to the side leaves nothing, and the toes then point
        // forwards. A shin hanging down, (0, -1, 0), gives (0, 0, 1).
        const double len = std::hypot(fwd.y, fwd.z);
        fwd = len > 1e-6 ? fwd * (1.0 / len) : V3{0, 0, 1};
        // Turns the toes out by 28 degrees, each foot to its own side.
        const double out = Rad(28) * side;
        k.footFwd[i] = {fwd.z * std::sin(out), fwd.y, fwd.z * std::cos(out)};

        // The lean moves the shoulder but not the arm's directions, so the arms keep their angles
        // to the vertical while he bends. A full breath lifts the shoulders by 0.6.
        const V3 shoulder = Lean({side * kShoulderX, kShoulderY + pose.breath * 0.6, 0}, pose.lean);
        const V3 elbow = shoulder + LimbDir(arms[i]->ab1, arms[i]->fl1, side) * kUpperArm;
        const V3 wrist = elbow + LimbDir(arms[i]->ab2, arms[i]->fl2, side) * kForearm;
        k.shoulder[i] = P(shoulder);
        k.elbow[i] = P(elbow);
        k.wrist[i] = P(wrist);
    }
    k.neck = P(Lean({0, kTorsoTop, 0}, pose.lean));
    k.torsoTop = P(Lean({0, kTorsoTop + 0.5, 0}, pose.lean));
    // This point lies below the hips, so it swings back a little as the top leans forward. The
    // legs are not leaned at all.
    k.torsoBottom = P(Lean({0, kTorsoBottom, 0}, pose.lean));
    k.head = P(Lean({0, kHeadY, 0}, pose.lean));
    // Head axes: nod about the side axis, then the upper body's lean.
    const double n = Rad(pose.headNod);
    // A positive tilt moves the crown towards his right; a positive nod lifts the face.
    const double t = Rad(pose.headTilt);
    V3 up{-std::sin(t), std::cos(n) * std::cos(t), -std::sin(n)};
    V3 fwd{0, std::sin(n), std::cos(n)};
    V3 right{std::cos(t), std::sin(t), 0};
    k.headUp = Lean(up, pose.lean);
    k.headFwd = Lean(fwd, pose.lean);
    k.headRight = Lean(right, pose.lean);
    return k;
}

// Strokes the whole limb twice, first wide in the outline colour and then at `width` in the fill:
// a width of 6 gives strokes of 8.3 and 6. Covering all the points in each pass keeps outlines
// from crossing the joints. The rounded ends rely on the caps and joins DrawClown sets.
void Capsule(cairo_t* cr, std::initializer_list<P2> pts, double width, uint32_t fill) {
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        bool first = true;
        for (const P2& p : pts) {
            if (first) {
                cairo_move_to(cr, p.x, p.y);
                first = false;
            } else {
                cairo_line_to(cr, p.x, p.y);
            }
        }
        cairo_set_line_width(cr, pass == 0 ? width + 2 * kLine : width);
        SetColour(cr, pass == 0 ? kOutline : fill);
        cairo_stroke(cr);
    }
}

void Circle(cairo_t* cr, double x, double y, double r, uint32_t fill, double line = kLine) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    FillOutlined(cr, fill, kOutline, line);
}

// Leaves the path for the caller to fill or stroke. Cairo keeps the finished path across the
// restore, so the later stroke has an even pen instead of one stretched with the ellipse.
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // A zero scale would make the matrix singular and put the cairo context into an error state,
    // which stops all later drawing; hence the small floor.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void DrawLeg(cairo_t* cr, const Projector& P, const Skeleton& k, int i) {
    const double s = P.scale();
    const uint32_t colour = i == 0 ? kRed : kYellow;
    Capsule(cr, {k.hip[i], k.knee[i], k.ankle[i]}, 6.0 * s, colour);
    // White cuff above the shoe.
    Circle(cr, k.ankle[i].x, k.ankle[i].y, 2.4 * s, kWhite);
    // Big shoe: an ellipse stretched along the projected toe direction.
    const V3 f = P.Dir(k.footFwd[i]);
    const double c = std::cos(P.roll()), sn = std::sin(P.roll());
    // Dir applies the yaw alone, so the roll is added here, and y is negated for the picture.
    const double px = f.x * c - f.y * sn, py = -(f.x * sn + f.y * c);
    const double len = std::hypot(px, py);
    // Toes pointing straight at the viewer have no direction in the picture, so the angle falls
    // back to 0. The shoe foreshortens with len: half its length is 6.7 side-on and 3.1 end-on,
    // the latter close to a circle.
    const double angle = len > 1e-3 ? std::atan2(py, px) : 0.0;
    const double shinX = k.ankle[i].x - k.knee[i].x, shinY = k.ankle[i].y - k.knee[i].y;
    const double shinL = std::max(std::hypot(shinX, shinY), 1e-3);
    // The shoe's centre lies 3.4 towards the toes and 1.2 beyond the ankle along the shin. The
    // floor on shinL guards the division when the shin points at the viewer.
    const double cxs = k.ankle[i].x + px * 3.4 * s + shinX / shinL * 1.2 * s;
    const double cys = k.ankle[i].y + py * 3.4 * s + shinY / shinL * 1.2 * s;
    Ellipse(cr, cxs, cys, (3.1 + 3.6 * len) * s, 3.0 * s, angle);
    FillOutlined(cr, kBlue, kOutline, kLine);
    // Shine on the toe.
    Ellipse(cr, cxs + px * 1.5 * s - 0.6 * s, cys - 1.2 * s, 1.3 * s, 0.7 * s, angle);
    SetColour(cr, kWhite, 0.7);
    cairo_fill(cr);
}

void DrawArm(cairo_t* cr, const Projector& P, const Skeleton& k, int i) {
    const double s = P.scale();
    const uint32_t colour = i == 0 ? kRed : kYellow;
    Capsule(cr, {k.shoulder[i], k.elbow[i], k.wrist[i]}, 4.4 * s, colour);
    // The glove is drawn last to cover the end of the sleeve.
    Circle(cr, k.wrist[i].x, k.wrist[i].y, 2.9 * s, kWhite);
}

void DrawTorso(cairo_t* cr, const Projector& P, const Skeleton& k, const ClownPose& pose) {
    const double s = P.scale();
    const double cy = P.cosYaw(), sy = P.sinYaw();
    // Half the width of an elliptical body turned by the yaw: 8 from the front, 6 from the side,
    // and 6 per cent more at a full breath.
    const double halfW = std::hypot(kTorsoHalfW * cy, kTorsoHalfD * sy) * (1 + pose.breath * 0.06);
    const double dx = k.torsoTop.x - k.torsoBottom.x, dy = k.torsoTop.y - k.torsoBottom.y;
    // Leaning towards the viewer shortens the projected body; the floor keeps it from collapsing.
    // Upright at scale 1 the ends are 20 apart, which gives 10 + 1 = 11.
    const double halfL = std::max(std::hypot(dx, dy) / 2, 5.5 * s) + 1.0 * s;
    // The quarter turn makes an upright torso come out at angle 0, because its top has the smaller
    // y.
    const double angle = std::atan2(dy, dx) + kPi / 2;  // local x across, y along
    const double mx = (k.torsoTop.x + k.torsoBottom.x) / 2,
                 my = (k.torsoTop.y + k.torsoBottom.y) / 2;

    cairo_save(cr);
    cairo_translate(cr, mx, my);
    cairo_rotate(cr, angle);
    // A pear: narrower at the shoulders, baggy at the belly.
    auto pear = [&] {
        // halfL is already in picture pixels while halfW is in body units, so only the width takes
        // the scale.
        const double w = halfW * s, h = halfL;
        cairo_new_path(cr);
        cairo_move_to(cr, 0, -h);
        cairo_curve_to(cr, w * 0.85, -h, w * 1.05, h * 0.2, w * 0.9, h * 0.7);
        cairo_curve_to(cr, w * 0.7, h * 1.05, -w * 0.7, h * 1.05, -w * 0.9, h * 0.7);
        cairo_curve_to(cr, -w * 1.05, h * 0.2, -w * 0.85, -h, 0, -h);
        cairo_close_path(cr);
    };
    pear();
    // Clipping uses up the path, which is why pear() is called again for the outline.
    cairo_clip(cr);
    // The suit is red on his right and yellow on his left; find where the seam shows.
    const double front = cy >= 0;
    // The seam as a fraction of the half width, following the middle of his front, or of his back
    // when that faces the viewer. At a yaw of 30 degrees without breath it lies 3 units to the
    // right, 3 / 7.55 = about 0.4. Side-on it reaches the edge and one colour fills the torso.
    const double seam = (front ? 1.0 : -1.0) * kTorsoHalfD * sy / std::max(halfW, 1e-3);
    const uint32_t leftColour = front ? kRed : kYellow;
    const uint32_t rightColour = front ? kYellow : kRed;
    SetColour(cr, leftColour);
    cairo_paint(cr);
    // Only the clip gives this rectangle its shape. It reaches 50 pixels up and down, enough for
    // an upright torso of half-length 11 up to a scale of about 4.5.
    cairo_rectangle(cr, seam * halfW * s, -50, 100, 100);
    SetColour(cr, rightColour);
    cairo_fill(cr);
    // Soft light from the upper left.
    cairo_pattern_t* shine =
        cairo_pattern_create_radial(-halfW * s * 0.35, -halfL * 0.35, 0, 0, 0, halfL * 1.3);
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(shine, 0.6, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(shine, 1, 0.2, 0, 0.2, 0.25);
    cairo_set_source(cr, shine);
    cairo_paint(cr);
    cairo_pattern_destroy(shine);
    // Half of the outline falls outside the pear, so the clip must go before the stroke.
    cairo_reset_clip(cr);
    pear();
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, kLine);
    cairo_stroke(cr);
    cairo_restore(cr);

    // Blue pom-pom buttons down the front.
    for (double by : {9.5, 3.5}) {
        const P2 b = P(Lean({0, by, kTorsoHalfD + 0.5}, pose.lean));
        // Hides buttons that have turned away: without lean the depth is 6.5 * cos(yaw), which
        // drops to 2 at about 72 degrees.
        if (b.z > 2.0) {
            Circle(cr, b.x, b.y, 1.7 * s, kBlue, 0.9);
        }
    }
    // The ruff collar.
    const double ruffW = std::hypot(9.0 * cy, 6.0 * sy) * s;
    cairo_save(cr);
    cairo_translate(cr, k.neck.x, k.neck.y);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    const int n = 14;
    // Each of the 14 lobes is one curve between neighbouring points of an ellipse, pulled outwards
    // by its control points. Only the first lobe moves the pen; the others carry on from the
    // previous end, and the last ends where the first began.
    for (int j = 0; j < n; ++j) {
        const double a0 = 2 * kPi * j / n, a1 = 2 * kPi * (j + 1) / n;
        const double am = (a0 + a1) / 2;
        const double rx = ruffW, ry = 2.6 * s;
        if (j == 0) {
            cairo_move_to(cr, rx * std::cos(a0), ry * std::sin(a0));
        }
        cairo_curve_to(cr, (rx + 2.2 * s) * std::cos(am) + 0.3, (ry + 2.2 * s) * std::sin(am),
                       (rx + 2.2 * s) * std::cos(am) - 0.3, (ry + 2.2 * s) * std::sin(am),
                       rx * std::cos(a1), ry * std::sin(a1));
    }
    cairo_close_path(cr);
    FillOutlined(cr, kWhite, kOutline, kLine * 0.9);
    cairo_restore(cr);
}

// Draws round the eye's own centre with the face's tilt, so the offsets below are in face units
// times s. Positive lookY moves the pupil down.
void DrawEye(cairo_t* cr, double x, double y, double s, const ClownPose& pose, double tilt) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, tilt);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 0.9 * s);
    switch (pose.eyes) {
        case Eyes::Open:
        case Eyes::Wide: {
            const double r = pose.eyes == Eyes::Wide ? 1.9 : 1.5;
            Ellipse(cr, 0, 0, r * s, (r + 0.5) * s, 0);
            FillOutlined(cr, kWhite, kOutline, 0.7 * s);
            // Wide eyes have more white and a smaller pupil.
            const double pr = pose.eyes == Eyes::Wide ? 0.8 : 1.0;
            cairo_new_path(cr);
            cairo_arc(cr, pose.lookX * 0.6 * s, (0.3 + pose.lookY * 0.6) * s, pr * s, 0, 2 * kPi);
            SetColour(cr, kOutline);
            cairo_fill(cr);
            break;
        }
        case Eyes::Closed:
            cairo_new_path(cr);
            // Cairo's angles run clockwise in the picture, so 20 to 160 degrees is the lower part
            // of the circle, a lowered lid. The happy eye uses the upper part, 200 to 340, for an
            // arch.
            cairo_arc(cr, 0, -0.4 * s, 1.5 * s, Rad(20), Rad(160));
            cairo_stroke(cr);
            break;
        case Eyes::Happy:
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0.8 * s, 1.5 * s, Rad(200), Rad(340));
            cairo_stroke(cr);
            break;
        case Eyes::Cross:
            cairo_new_path(cr);
            cairo_move_to(cr, -1.4 * s, -1.4 * s);
            cairo_line_to(cr, 1.4 * s, 1.4 * s);
            cairo_move_to(cr, 1.4 * s, -1.4 * s);
            cairo_line_to(cr, -1.4 * s, 1.4 * s);
            cairo_stroke(cr);
            break;
        case Eyes::Spiral:
            cairo_new_path(cr);
            // 25 points 0.55 radians apart make about 2.1 turns, while the radius grows from 0.15
            // to 1.95 times s.
            for (int j = 0; j <= 24; ++j) {
                const double a = j * 0.55;
                const double r = 0.15 * s + j * 0.075 * s;
                const double px = r * std::cos(a), py = r * std::sin(a);
                if (j == 0) {
                    cairo_move_to(cr, px, py);
                } else {
                    cairo_line_to(cr, px, py);
                }
            }
            cairo_set_line_width(cr, 0.7 * s);
            cairo_stroke(cr);
            break;
    }
    cairo_restore(cr);
}

void DrawMouth(cairo_t* cr, double x, double y, double s, Mouth mouth, double tilt) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, tilt);
    SetColour(cr, 0xc8102e);
    cairo_set_line_width(cr, 1.1 * s);
    cairo_new_path(cr);
    switch (mouth) {
        case Mouth::Smile:
            // A smile is the lower arc of a circle centred above the mouth; the frown takes the
            // upper arc of one centred below it.
            cairo_arc(cr, 0, -1.6 * s, 3.0 * s, Rad(30), Rad(150));
            cairo_stroke(cr);
            break;
        case Mouth::Frown:
            cairo_arc(cr, 0, 2.2 * s, 2.4 * s, Rad(215), Rad(325));
            cairo_stroke(cr);
            break;
        case Mouth::Grin:
            cairo_move_to(cr, -3.2 * s, -0.6 * s);
            cairo_curve_to(cr, -2 * s, 3.2 * s, 2 * s, 3.2 * s, 3.2 * s, -0.6 * s);
            cairo_close_path(cr);
            FillOutlined(cr, 0xb0102a, kOutline, 0.7 * s);
            // The teeth go on after the outline so that they stay white.
            cairo_rectangle(cr, -2.2 * s, -0.4 * s, 4.4 * s, 0.9 * s);
            SetColour(cr, kWhite);
            cairo_fill(cr);
            break;
        case Mouth::Open:
            Ellipse(cr, 0, 0.4 * s, 2.2 * s, 2.1 * s, 0);
            FillOutlined(cr, 0x8a0a20, kOutline, 0.7 * s);
            break;
        case Mouth::Ooh:
            Ellipse(cr, 0, 0.3 * s, 1.1 * s, 1.4 * s, 0);
            FillOutlined(cr, 0x8a0a20, kOutline, 0.7 * s);
            break;
    }
    cairo_restore(cr);
}

void DrawHead(cairo_t* cr, const Projector& P, const Skeleton& k, const ClownPose& pose) {
    const double s = P.scale();
    const double R = kHeadR * s;
    // `scaleR` moves a point in or out along its direction but leaves z alone, so z tells how far
    // that spot faces the viewer: about 1 straight at them, 0 at the rim, negative on the far
    // side. The checks below compare this value.
    auto onHead = [&](double r, double u, double f, double scaleR) {
        // A point of the head: r along its right axis, u up, f forward (unit sphere).
        const V3 d = k.headRight * r + k.headUp * u + k.headFwd * f;
        const V3 c = P.Dir(d);
        const double cr0 = std::cos(P.roll()), sr0 = std::sin(P.roll());
        const double px = c.x * cr0 - c.y * sr0, py = c.x * sr0 + c.y * cr0;
        return P2{k.head.x + px * R * scaleR, k.head.y - py * R * scaleR, c.z};
    };
    // Picture-space tilt of the face (roll plus head tilt).
    const P2 up0 = onHead(0, 0, 0, 1), up1 = onHead(0, 1, 0, 1);
    // The tilt is measured from the projected up axis, so it includes yaw, lean and nod as well as
    // roll. An upright head gives 0, and a crown to the right gives a clockwise turn.
    const double faceTilt = std::atan2(up1.x - up0.x, -(up1.y - up0.y));

    // Hair puffs behind the head when they are on the far side.
    // Side-on, the near puff sits over his ear and looks smaller.
    const P2 puffs[2] = {onHead(-0.93, 0.05, -0.38, 1.0), onHead(0.93, 0.05, -0.38, 1.0)};
    // A puff with z 0.93 shrinks from 4.3 to about 2.3; puffs on the far side keep their full
    // size.
    auto puffRadius = [&](const P2& p) { return 4.3 * s * (1.0 - 0.5 * std::max(0.0, p.z)); };
    for (const P2& p : puffs) {
        // The second loop tests the opposite condition with the same limit, so each puff is drawn
        // once, either under the face or over it. Change both together.
        if (p.z < 0.05) {
            Circle(cr, p.x, p.y, puffRadius(p), kHair);
        }
    }
    Circle(cr, k.head.x, k.head.y, R, kSkin);
    for (const P2& p : puffs) {
        if (p.z >= 0.05) {
            Circle(cr, p.x, p.y, puffRadius(p), kHair);
        }
    }
    // Features on the sphere, clipped to the head.
    cairo_save(cr);
    cairo_new_path(cr);
    // Half a pixel inside the head's edge, so that paint near the rim leaves most of the outline
    // showing.
    cairo_arc(cr, k.head.x, k.head.y, R - 0.5, 0, 2 * kPi);
    cairo_clip(cr);
    const P2 back = onHead(0, 0.15, -1.0, 0.55);
    // From the front z is about -1 and the hair patch is left out; it begins to show shortly
    // before he is side-on.
    if (back.z > -0.2) {
        Ellipse(cr, back.x, back.y, 5.5 * s, 5.0 * s, faceTilt);
        SetColour(cr, kHair);
        cairo_fill(cr);
    }
    // Mirrors the cheek and the face paint, testing each side by itself so that the far one
    // disappears first as he turns.
    for (int side = -1; side <= 1; side += 2) {
        const P2 cheek = onHead(0.62 * side, -0.25, 0.74, 0.92);
        if (cheek.z > 0.2) {
            cairo_new_path(cr);
            cairo_arc(cr, cheek.x, cheek.y, 1.5 * s, 0, 2 * kPi);
            SetColour(cr, 0xff7a9a, 0.55);
            cairo_fill(cr);
        }
        const P2 paint = onHead(0.36 * side, 0.56, 0.75, 0.9);
        if (paint.z > 0.25) {
            Ellipse(cr, paint.x, paint.y, 0.7 * s, 1.6 * s, faceTilt);
            SetColour(cr, kBlue);
            cairo_fill(cr);
        }
    }
    // Ends the clip before the nose is drawn, because in profile the nose sticks out past the
    // head.
    cairo_restore(cr);
    const P2 nose = onHead(0, -0.08, 1.0, 1.08);
    // The nose stands out from the head, so it stays visible a little past side-on; hence the
    // negative limit.
    if (nose.z > -0.3) {
        Circle(cr, nose.x, nose.y, 2.3 * s, kNose);
        cairo_new_path(cr);
        cairo_arc(cr, nose.x - 0.7 * s, nose.y - 0.8 * s, 0.7 * s, 0, 2 * kPi);
        SetColour(cr, kWhite, 0.8);
        cairo_fill(cr);
    }
    for (int side = -1; side <= 1; side += 2) {
        const P2 eye = onHead(0.37 * side, 0.18, 0.91, 0.82);
        // Side-on with a level head, one eye has z 0.37 and stays while the other has -0.37 and
        // goes.
        if (eye.z > 0.25) {
            DrawEye(cr, eye.x, eye.y, s, pose, faceTilt);
        }
    }
    const P2 mouth = onHead(0, -0.55, 0.84, 0.88);
    if (mouth.z > 0.1) {
        DrawMouth(cr, mouth.x, mouth.y, s, pose.mouth, faceTilt);
    }
    // The little blue hat, worn at a jaunty angle.
    const P2 base = onHead(0.2, 0.95, -0.05, 0.98);
    const P2 tip = onHead(0.55, 2.25, -0.1, 1.0);
    const double ax = tip.x - base.x, ay = tip.y - base.y;
    const double len = std::hypot(ax, ay);
    // A unit vector across the hat's axis. The floor avoids dividing by zero when the hat points
    // straight at the viewer.
    const double nx = -ay / std::max(len, 1e-3), ny = ax / std::max(len, 1e-3);
    const double hw = 4.2 * s;
    cairo_new_path(cr);
    cairo_move_to(cr, base.x + nx * hw, base.y + ny * hw);
    cairo_line_to(cr, tip.x, tip.y);
    cairo_line_to(cr, base.x - nx * hw, base.y - ny * hw);
    cairo_close_path(cr);
    FillOutlined(cr, kBlue, kOutline, kLine);
    // A yellow band round the hat.
    const double bx = base.x + ax * 0.3, by = base.y + ay * 0.3, bw = hw * 0.72;
    // At 0.3 of the way up the cone has narrowed to 0.7 of its base, so a half width of 0.72
    // brings the band's ends to the outline.
    cairo_new_path(cr);
    cairo_move_to(cr, bx + nx * bw, by + ny * bw);
    cairo_line_to(cr, bx - nx * bw, by - ny * bw);
    SetColour(cr, kYellow);
    cairo_set_line_width(cr, 1.4 * s);
    cairo_stroke(cr);
    Circle(cr, tip.x, tip.y, 2.0 * s, kYellow);

    if (pose.halo) {
        const P2 h = onHead(0.2, 2.75, 0, 1.0);
        // A wide dark ring under a narrower gold one leaves a dark rim on both sides.
        for (int pass = 0; pass < 2; ++pass) {
            Ellipse(cr, h.x, h.y, 6.5 * s, 2.0 * s, faceTilt);
            SetColour(cr, pass == 0 ? 0xb07a00 : kGold);
            cairo_set_line_width(cr, pass == 0 ? 2.6 * s : 1.4 * s);
            cairo_stroke(cr);
        }
    }
}

// `side` is 1 or -1. The feathers are drawn pointing right, and the scale mirrors them, rotation
// included, for the other wing.
void DrawWing(cairo_t* cr, double x, double y, double s, double side, double flap) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, side, 1);
    // The negative angle raises the tip: 28 degrees at flap 0 and 58 at flap 1.
    cairo_rotate(cr, -Rad(28 + 30 * flap));
    // Three rows of feathers fanning out from the shoulder blade, long enough
    // to show past his shoulders and arms.
    for (int row = 0; row < 3; ++row) {
        // The rows get shorter, 23, 18.5 and 14 times s, so the later ones leave the tips of the
        // earlier ones showing.
        const double len = (23.0 - row * 4.5) * s;
        // This angle is not used as a rotation: its value in radians shifts the curve down,
        // placing the three tips at about -1.9, 1.6 and 5 times s.
        const double ang = Rad(-12 + row * 22);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, len * 0.4, -5 * s, len * 0.9, -3 * s + ang * 6 * s, len, ang * 9 * s);
        cairo_curve_to(cr, len * 0.7, 3 * s + ang * 8 * s, len * 0.3, 3 * s, 0, 2 * s);
        cairo_close_path(cr);
        FillOutlined(cr, row == 0 ? 0xf4f8ff : 0xffffff, kOutline, kLine);
    }
    cairo_restore(cr);
}

void DrawStars(cairo_t* cr, const Skeleton& k, const ClownPose& pose) {
    const double s = pose.scale;
    for (int i = 0; i < pose.stars; ++i) {
        // Spaces the stars evenly round a flat ring above the head. Adding 2 * pi to starPhase
        // brings back the same picture, and the same angle also spins each star.
        const double a = pose.starPhase + 2 * kPi * i / pose.stars;
        const double x = k.head.x + std::cos(a) * 10.5 * s;
        const double y = k.head.y - 9.5 * s + std::sin(a) * 3.2 * s;
        StarPath(cr, x, y, 3.0 * s, 1.3 * s, 5, a);
        // Picture y grows downwards, so a positive sine is the lower half of the ring; it gets the
        // stronger gold and reads as the nearer side.
        FillOutlined(cr, std::sin(a) > 0 ? kGold : 0xfff3a0, kOutline, 0.8);
    }
}

}  // namespace

// Sets the limbs and leaves the rest at ClownPose's defaults. Both sides take the same numbers
// because LimbDir mirrors them.
ClownPose StandingPose() {
    ClownPose p;
    p.armR = {14, 0, 8, 8};
    p.armL = {14, 0, 8, 8};
    p.legR = {5, 0, 3, 0};
    p.legL = {5, 0, 3, 0};
    return p;
}

// Poses the skeleton once and paints the parts from back to front; nothing tests depth per pixel,
// so a nearer part covers whatever was painted before it.
void DrawClown(cairo_t* cr, double cx, double cy, const ClownPose& pose) {
    const Projector P(cx, cy, pose);
    const Skeleton k = Build(P, pose);
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    // The wings are not sorted with the other parts: they go first and lie behind the body at
    // every yaw.
    if (pose.wings) {
        for (int i = 0; i < 2; ++i) {
            const double side = i == 0 ? -1.0 : 1.0;
            const P2 root = P(Lean({side * 4.5, 13.0, -4.0}, pose.lean));
            // The root follows the whole pose, but the wing itself turns only with the flap, in
            // the plane of the picture.
            DrawWing(cr, root.x, root.y, pose.scale, side, pose.wingFlap);
        }
    }
    // Back to front: each part with its depth.
    struct Part {
        double depth;
        std::function<void()> draw;
    };
    std::vector<Part> parts;
    for (int i = 0; i < 2; ++i) {
        // The offsets settle the order when the joints are level in depth: legs at -1.5, torso 0,
        // head 0.5, arms 1. A leg must come clearly forwards before it is drawn over the torso.
        const double legZ = (k.hip[i].z + k.knee[i].z + k.ankle[i].z) / 3 - 1.5;
        // `i` is captured by value because the call runs after the loop has ended; what is
        // captured by reference lives until DrawClown returns.
        parts.push_back({legZ, [&, i] { DrawLeg(cr, P, k, i); }});
        const double armZ = (k.shoulder[i].z + k.elbow[i].z + k.wrist[i].z) / 3 + 1.0;
        parts.push_back({armZ, [&, i] { DrawArm(cr, P, k, i); }});
    }
    parts.push_back({0.0, [&] { DrawTorso(cr, P, k, pose); }});
    parts.push_back({0.5, [&] { DrawHead(cr, P, k, pose); }});
    // A stable sort keeps parts of equal depth in the order they were added, his right before his
    // left, so the same pose gives the same picture.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.depth < b.depth; });
    for (const Part& part : parts) {
        part.draw();
    }
    // Drawn after the sorted parts, so the stars circle in front of the hat and the head.
    if (pose.stars > 0) {
        DrawStars(cr, k, pose);
    }
    cairo_restore(cr);
}

// The larger y is the lower ankle, and 4 units below it allow for the shoe. It builds the same
// skeleton as DrawClown, so the answer follows squash, roll and offset.
double ClownFeetY(double cx, double cy, const ClownPose& pose) {
    const Projector P(cx, cy, pose);
    const Skeleton k = Build(P, pose);
    return std::max(k.ankle[0].y, k.ankle[1].y) + 4.0 * pose.scale;
}

// Changing oy shifts the whole figure by the same amount, so one correction is exact: feet at 90
// with the ground at 100 add 10. Call it after the rest of the pose is set, with the cx and cy
// later given to DrawClown.
void PlantFeet(ClownPose& pose, double cx, double cy, double groundY) {
    pose.oy += groundY - ClownFeetY(cx, cy, pose);
}

}  // namespace datagen
