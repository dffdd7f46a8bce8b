// Every picture of Pip the clown: seated, jumping, flipping, spinning, dying,
// breathing in the reserve row, as an angel, and diving in for the next life.
#include <cmath>
#include <cstdio>

#include "clown.h"
#include "datagen.h"

namespace datagen {
namespace {

constexpr int kSize = 64;
constexpr double kCentre = 32.0;
// The reserve row stands near the top of the screen: smaller and lower in the
// picture so that the hat stays on screen.
constexpr double kRowScale = 0.86;
constexpr double kRowGround = 62.5;

// In the air Pip stretches taller than the 64-pixel picture: each airborne
// animation is drawn a little smaller and lower so that his hat's pompom and
// his shoes stay inside it in every picture; the falling pictures keep his
// shoes within two rows of the bottom, where they meet the raised plank.
struct Fit {
    double scale;
    double down;
};
constexpr Fit kJumpFit{0.96, 1.5};
constexpr Fit kSideFlipFit{0.96, 0.0};
constexpr Fit kBackFlipFit{0.91, 0.0};
constexpr Fit kSpinFit{1.0, 1.5};

ClownPose Fitted(ClownPose p, Fit fit) {
    p.scale *= fit.scale;
    p.oy += fit.down;
    return p;
}

double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
double Smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

LimbPose Lerp(const LimbPose& a, const LimbPose& b, double t) {
    return {Lerp(a.ab1, b.ab1, t), Lerp(a.fl1, b.fl1, t), Lerp(a.ab2, b.ab2, t),
            Lerp(a.fl2, b.fl2, t)};
}

// Blends the continuous parts of two poses; the face and extras come from `b`
// past the middle.
ClownPose Blend(const ClownPose& a, const ClownPose& b, double t) {
    ClownPose p = t < 0.5 ? a : b;
    p.yaw = Lerp(a.yaw, b.yaw, t);
    p.roll = Lerp(a.roll, b.roll, t);
    p.lean = Lerp(a.lean, b.lean, t);
    p.ox = Lerp(a.ox, b.ox, t);
    p.oy = Lerp(a.oy, b.oy, t);
    p.scale = Lerp(a.scale, b.scale, t);
    p.squash = Lerp(a.squash, b.squash, t);
    p.breath = Lerp(a.breath, b.breath, t);
    p.headTilt = Lerp(a.headTilt, b.headTilt, t);
    p.headNod = Lerp(a.headNod, b.headNod, t);
    p.lookX = Lerp(a.lookX, b.lookX, t);
    p.lookY = Lerp(a.lookY, b.lookY, t);
    p.armR = Lerp(a.armR, b.armR, t);
    p.armL = Lerp(a.armL, b.armL, t);
    p.legR = Lerp(a.legR, b.legR, t);
    p.legL = Lerp(a.legL, b.legL, t);
    return p;
}

Image Render(const ClownPose& pose) {
    Canvas c(kSize, kSize);
    DrawClown(c.cr(), kCentre, kCentre, pose);
    return c.ToImage();
}

std::string Numbered(const char* stem, int n, bool twoDigits, const char* ext) {
    char buf[64];
    std::snprintf(buf, sizeof buf, twoDigits ? "%s%02d%s" : "%s%d%s", stem, n, ext);
    return buf;
}

void AddFrame(std::vector<Job>& jobs, const std::string& name, ClownPose pose) {
    jobs.push_back({name, [name, pose](const std::filesystem::path& dir) {
                        return WritePicture(dir / name, Render(pose));
                    }});
}

// --- Standing in the reserve row -------------------------------------------

ClownPose Breathe(int k) {
    const double ph = 2 * kPi * k / 10;
    ClownPose p = StandingPose();
    p.scale = kRowScale;
    p.breath = 0.5 + 0.5 * std::sin(ph);
    p.armR.ab1 = 14 + 5 * std::sin(ph);
    p.armL.ab1 = 14 + 5 * std::sin(ph);
    p.armR.ab2 = p.armR.ab1 - 4;
    p.armL.ab2 = p.armL.ab1 - 4;
    p.squash = 1.0 + 0.025 * std::sin(ph);
    p.headTilt = 4 * std::sin(ph + 0.8);
    p.lookX = 0.6 * std::sin(ph * 0.5 + 0.3);
    if (k == 6) {
        p.eyes = Eyes::Closed;  // a blink once per breath cycle
    }
    PlantFeet(p, kCentre, kCentre, kRowGround);
    return p;
}

// --- The angel of an extra life ---------------------------------------------

ClownPose Angel(int k) {
    const double ph = 2 * kPi * k / 6;
    ClownPose p = StandingPose();
    p.scale = kRowScale;
    p.wings = true;
    p.halo = true;
    p.wingFlap = std::cos(ph);
    p.armR = {40, 25, 70, 40};
    p.armL = {40, 25, 70, 40};
    p.legR = {4, -5, 2, -35};
    p.legL = {6, 5, 4, -25};
    p.eyes = Eyes::Happy;
    p.mouth = Mouth::Smile;
    // His shins are bent back, so his shoes hang lower than a standing clown's.
    PlantFeet(p, kCentre, kCentre, kRowGround - 4);
    p.oy += 1.5 * std::sin(ph);  // the wing beats lift him a little
    return p;
}

// --- Seated on the seesaw -----------------------------------------------------

ClownPose Seated(bool leftEnd) {
    ClownPose p = StandingPose();
    const double dir = leftEnd ? 1.0 : -1.0;  // faces the pivot
    p.yaw = 40 * dir;
    p.lean = -6;
    p.legR = {6, 80, 4, -8};
    p.legL = {10, 86, 6, -2};
    p.armR = {12, 55, 6, 95};
    p.armL = {12, 55, 6, 95};
    p.lookX = 0.7 * dir;
    p.lookY = -0.9;  // watching his partner in the air
    p.mouth = Mouth::Grin;
    // His seat rests on the plank, 20 pixels below the picture's centre.
    p.oy = 52.0 - 3.5 - (kCentre + 9.0);
    p.ox = -1.5 * dir;
    return p;
}

// --- The basic jump -------------------------------------------------------------

ClownPose JumpLaunch() {
    ClownPose p = StandingPose();
    p.armR = {168, 0, 174, 0};
    p.armL = {168, 0, 174, 0};
    p.legR = {2, 0, 1, 0};
    p.legL = {2, 0, 1, 0};
    p.squash = 1.07;
    p.eyes = Eyes::Wide;
    p.mouth = Mouth::Open;
    p.lookY = -1;
    return p;
}

ClownPose JumpStar() {
    ClownPose p = StandingPose();
    p.armR = {118, 0, 132, 0};
    p.armL = {118, 0, 132, 0};
    p.legR = {28, 0, 33, 0};
    p.legL = {28, 0, 33, 0};
    p.mouth = Mouth::Grin;
    return p;
}

ClownPose JumpFlail(int i) {
    ClownPose p = StandingPose();
    const double w = std::sin(i * 1.9);
    p.armR = {150 + 22 * w, 0, 160 + 18 * w, 0};
    p.armL = {150 - 22 * w, 0, 160 - 18 * w, 0};
    p.legR = {10, 28 * w, 6, -12 + 20 * w};
    p.legL = {10, -28 * w, 6, -12 - 20 * w};
    p.eyes = Eyes::Wide;
    p.mouth = Mouth::Open;
    return p;
}

ClownPose JumpLanding(int i) {
    ClownPose p = StandingPose();
    const double w = std::sin(i * 2.3);
    p.armR = {96 + 8 * w, 0, 104 - 8 * w, 0};
    p.armL = {96 - 8 * w, 0, 104 + 8 * w, 0};
    p.legR = {5, 22, 3, -14};
    p.legL = {5, 22, 3, -14};
    p.eyes = Eyes::Open;
    p.lookY = 1;
    p.headNod = 10;
    p.mouth = Mouth::Ooh;
    return p;
}

ClownPose BasicJump(int i) {
    if (i < 10) {
        ClownPose p = Blend(JumpLaunch(), JumpStar(), Smooth(i / 9.0));
        p.roll = 4 * std::sin(i * 0.7);
        return p;
    }
    if (i < 15) {
        const double t = (i - 10) / 4.0;
        return Blend(JumpStar(), JumpFlail(i), Smooth(t));
    }
    const double t = (i - 15) / 9.0;
    ClownPose p = Blend(JumpFlail(i), JumpLanding(i), Smooth(t * 1.6));
    p.legR.fl1 += 10 * t;
    p.legL.fl1 += 10 * t;
    return p;
}

// --- Tricks -------------------------------------------------------------------------

ClownPose SideFlip(int k) {
    ClownPose p = JumpStar();
    p.roll = -360.0 * k / 16;
    const double ph = 2 * kPi * k / 16;
    p.armR.ab1 = p.armL.ab1 = 132 + 6 * std::cos(ph);
    p.legR.ab1 = p.legL.ab1 = 33 + 4 * std::cos(ph);
    p.eyes = Eyes::Open;
    p.mouth = Mouth::Grin;
    return p;
}

ClownPose BackFlip(int k) {
    ClownPose open = StandingPose();
    open.yaw = 75;
    open.armR = {6, 160, 4, 172};
    open.armL = {6, 168, 4, 178};
    open.legR = {3, -6, 2, -10};
    open.legL = {3, 4, 2, -2};
    open.mouth = Mouth::Grin;
    ClownPose tuck = open;
    tuck.lean = 38;
    tuck.legR = {6, 135, 4, -35};
    tuck.legL = {8, 128, 5, -42};
    tuck.armR = {10, 95, 6, 10};
    tuck.armL = {10, 88, 6, 4};
    tuck.eyes = Eyes::Closed;
    tuck.mouth = Mouth::Ooh;
    const double t = std::pow(std::sin(kPi * k / 21.0), 0.7);
    ClownPose p = Blend(open, tuck, t);
    p.roll = 360.0 * k / 21;
    return p;
}

ClownPose Spin(int k) {
    ClownPose p = StandingPose();
    p.yaw = 360.0 * k / 24;
    p.armR = {92, 0, 100, 0};
    p.armL = {92, 0, 100, 0};
    p.legR = {3, 0, 2, 0};
    p.legL = {22, 70, 8, -45};
    p.eyes = Eyes::Happy;
    p.mouth = Mouth::Smile;
    p.headTilt = 6;
    return p;
}

// --- Death ----------------------------------------------------------------------------

constexpr double kDeathGround = 54.0;
// He lands with his arms up: a little smaller so that his hat stays in the picture.
constexpr double kDeathLandScale = 0.93;

ClownPose DeathLying(int k) {
    ClownPose p = StandingPose();
    p.yaw = 90;
    p.roll = 90;
    p.lean = -4;
    const double settle = Smooth((k - 10) / 6.0);
    p.legR = {4, Lerp(70, 40, settle), 3, Lerp(150, 95, settle)};
    p.legL = {6, Lerp(90, 25, settle), 4, Lerp(160, 60, settle)};
    p.armR = {10, Lerp(150, 120, settle), 6, Lerp(110, 80, settle)};
    p.armL = {10, Lerp(60, 40, settle), 6, Lerp(20, 5, settle)};
    p.eyes = Eyes::Spiral;
    p.mouth = Mouth::Frown;
    p.headNod = -10;
    p.stars = k >= 11 ? 3 : 0;
    p.starPhase = k * 0.55;
    p.ox = 1.5;  // keeps his hat's tip inside the picture's left edge
    return p;
}

ClownPose Death(int k) {
    if (k < 4) {
        // Hits the floor feet first and squashes flat.
        ClownPose p = JumpLanding(24);
        p.scale = kDeathLandScale;
        p.squash = Lerp(1.0, 0.72, k / 3.0);
        p.legR.fl1 += 20 * k / 3.0;
        p.legL.fl1 += 20 * k / 3.0;
        p.armR.ab1 = p.armL.ab1 = Lerp(100, 140, k / 3.0);
        p.eyes = k < 2 ? Eyes::Wide : Eyes::Cross;
        p.mouth = Mouth::Open;
        PlantFeet(p, kCentre, kCentre, kDeathGround + 2);
        return p;
    }
    if (k < 10) {
        // Topples over backwards.
        ClownPose start = JumpLanding(24);
        start.scale = kDeathLandScale;
        start.squash = 0.8;
        start.eyes = Eyes::Cross;
        start.mouth = Mouth::Open;
        PlantFeet(start, kCentre, kCentre, kDeathGround + 2);
        ClownPose end = DeathLying(10);
        end.oy = 12;
        const double t = Smooth((k - 3) / 6.0);
        ClownPose p = Blend(start, end, t);
        p.eyes = Eyes::Cross;
        p.stars = 0;
        return p;
    }
    ClownPose p = DeathLying(k);
    p.oy = 12;
    // One little bounce as his back hits the floor.
    if (k == 10)
        p.oy -= 2.5;
    if (k == 11)
        p.oy -= 1.0;
    return p;
}

// --- Diving in for the next life ---------------------------------------------------------

ClownPose FallingFeetFirst(int k) {
    ClownPose p = StandingPose();
    const double w = std::sin(k * 1.7);
    p.armR = {158 + 14 * w, 0, 166 + 10 * w, 0};
    p.armL = {158 - 14 * w, 0, 166 - 10 * w, 0};
    p.legR = {7, 8 + 6 * w, 4, -6};
    p.legL = {7, 8 - 6 * w, 4, -6};
    p.eyes = Eyes::Open;
    p.lookY = 1;
    p.headNod = 8;
    p.mouth = Mouth::Open;
    return p;
}

ClownPose Dive(int k) {
    if (k < 5) {
        // Startled to attention.
        ClownPose p = Breathe(0);
        const double t = k / 4.0;
        p.armR = {Lerp(14, 40, t), 0, Lerp(10, 70, t), 0};
        p.armL = p.armR;
        p.eyes = Eyes::Wide;
        p.mouth = Mouth::Ooh;
        PlantFeet(p, kCentre, kCentre, kRowGround);
        p.oy -= (k == 2 || k == 3) ? 1.5 : 0.0;
        return p;
    }
    if (k < 13) {
        // Looks down at the seesaw and crouches, swinging his arms back.
        const double t = Smooth((k - 5) / 7.0);
        ClownPose p = StandingPose();
        p.scale = kRowScale;
        p.armR = {Lerp(40, 18, t), Lerp(0, -60, t), Lerp(70, 12, t), Lerp(0, -70, t)};
        p.armL = p.armR;
        p.legR = {Lerp(5, 26, t), Lerp(0, 62, t), Lerp(3, 4, t), Lerp(0, -30, t)};
        p.legL = p.legR;
        p.lean = Lerp(0, 18, t);
        p.headNod = Lerp(0, 18, t);
        p.lookY = 1;
        p.eyes = Eyes::Open;
        p.mouth = k < 10 ? Mouth::Ooh : Mouth::Grin;
        if (k == 9 || k == 11) {
            p.legR.fl1 -= 8;  // bobbing on his knees, getting ready
            p.legL.fl1 -= 8;
        }
        // Bent knees push his shoes forward and down past the ankles.
        PlantFeet(p, kCentre, kCentre, kRowGround - 3.0 * t);
        return p;
    }
    if (k < 18) {
        // The leap: stretches up and out, then the fall begins.
        ClownPose p = JumpLaunch();
        p.scale = Lerp(kRowScale, 0.92, (k - 13) / 4.0);
        p.eyes = Eyes::Wide;
        p.mouth = Mouth::Grin;
        if (k >= 15) {
            p = Blend(p, FallingFeetFirst(k), Smooth((k - 14) / 3.0));
        }
        p.oy = Lerp(5.0, 0.0, Smooth((k - 13) / 4.0)) - (k == 14 ? 2.0 : 0.0);
        return p;
    }
    ClownPose p = FallingFeetFirst(k);
    p.scale = Lerp(0.92, 1.0, (k - 18) / 8.0);
    if (k == 26) {
        p.armR = {150, 0, 160, 0};
        p.armL = {150, 0, 160, 0};
        p.legR = {6, 14, 4, -10};
        p.legL = {6, 14, 4, -10};
    }
    return p;
}

}  // namespace

void AddClownJobs(std::vector<Job>& jobs) {
    AddFrame(jobs, "LeftClown1.dds", Seated(true));
    AddFrame(jobs, "LeftClown9.dds", Seated(false));
    for (int i = 0; i < 25; ++i) {
        AddFrame(jobs, Numbered("BasicJump", i + 1, true, ".tga"), Fitted(BasicJump(i), kJumpFit));
    }
    for (int i = 0; i < 16; ++i) {
        AddFrame(jobs, Numbered("SideFlip", i + 1, true, ".tga"),
                 Fitted(SideFlip(i), kSideFlipFit));
    }
    for (int i = 0; i < 21; ++i) {
        AddFrame(jobs, Numbered("BackFlip", i + 1, true, ".tga"),
                 Fitted(BackFlip(i), kBackFlipFit));
    }
    for (int i = 0; i < 24; ++i) {
        AddFrame(jobs, Numbered("Spin", i + 1, true, ".tga"), Fitted(Spin(i), kSpinFit));
    }
    for (int i = 0; i < 20; ++i) {
        AddFrame(jobs, Numbered("Death", i + 1, true, ".tga"), Death(i));
    }
    for (int i = 0; i < 10; ++i) {
        AddFrame(jobs, Numbered("Breathe", i + 1, false, ".tga"), Breathe(i));
    }
    for (int i = 0; i < 6; ++i) {
        AddFrame(jobs, Numbered("AngelClown", i + 1, true, ".tga"), Angel(i));
    }
    for (int i = 0; i < 27; ++i) {
        AddFrame(jobs, Numbered("NextLifeJump", i + 1, true, ".tga"), Dive(i));
    }
}

}  // namespace datagen
