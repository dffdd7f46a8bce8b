#pragma once
// Pip, the clown: one puppet drawn from a pose, so that every picture of him
// shows the same character. The puppet is a small 3D skeleton (so he can turn,
// flip and spin) projected onto the picture and drawn back to front.
#include <cairo.h>

namespace datagen {

// Angles of one limb in degrees. Both segments are absolute directions:
// `ab` swings the segment outward from hanging straight down (90 = sideways,
// 180 = straight up), `fl` swings it forward (90 = pointing to the front).
struct LimbPose {
    double ab1 = 0, fl1 = 0;  // upper arm / thigh
    double ab2 = 0, fl2 = 0;  // forearm / shin
};

enum class Eyes { Open, Wide, Closed, Happy, Cross, Spiral };
enum class Mouth { Smile, Grin, Open, Ooh, Frown };

struct ClownPose {
    double yaw = 0;   // turn about the vertical axis; 90 faces right, 180 shows the back
    double roll = 0;  // counter-clockwise rotation in the picture plane
    double lean = 0;  // upper body bends forward
    double ox = 0;    // where the body's middle sits, from the picture centre (pixels, y down)
    double oy = 0;
    double scale = 1;
    double squash = 1;  // below 1: squashed flat and wider
    double breath = 0;  // chest expansion, 0 to 1
    double headTilt = 0;
    double headNod = 0;               // looks down when positive
    LimbPose armR, armL, legR, legL;  // R is his right side (red), L his left (yellow)
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    double lookX = 0, lookY = 0;  // pupil offset, -1 to 1
    bool wings = false;
    double wingFlap = 0;  // -1 (down) to 1 (up)
    bool halo = false;
    int stars = 0;  // dazed stars circling his head
    double starPhase = 0;
};

// The pose of Pip standing at ease, feet on the ground.
ClownPose StandingPose();
// Draws Pip with his body's middle at (cx + ox, cy + oy).
void DrawClown(cairo_t* cr, double cx, double cy, const ClownPose& pose);
// The lowest point of his shoes, in picture y, when drawn at (cx, cy).
double ClownFeetY(double cx, double cy, const ClownPose& pose);
// Moves the pose vertically so that his shoes touch picture row `groundY`.
void PlantFeet(ClownPose& pose, double cx, double cy, double groundY);

}  // namespace datagen
