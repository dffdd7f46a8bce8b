// The draw list of a frame: when two frames are the same, and which
// rectangles of the frame can differ when they are not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sdl/helpers/DrawList.h"

namespace {

// Checks how draw lists compare and which area of a 640 by 480 frame ChangedRects reports between
// two of them. A test describes a frame as a vector of commands, often an edited Scene(), and
// ListOf turns it into a DrawList. The result is then judged from two sides: Covers finds changed
// pixels that were missed, and Area limits how much may be reported. Rectangles are half-open, so
// right and bottom lie just outside.
constexpr int kWidth = 640, kHeight = 480;

// A command as a test writes it: its bytes stand for its calls and states.
struct Cmd {
    DrawKind kind;
    std::string bytes;
    PixelRect bounds;
    // False makes ListOf pass a null pointer instead of the bounds, which are then ignored.
    bool known = true;
    bool covers = false;
};

// Callers pass temporaries, as in ListOf(Scene()), so the returned list outlives the strings and
// rectangles whose addresses go to Add.
DrawList ListOf(const std::vector<Cmd>& commands) {
    DrawList list;
    for (const Cmd& c : commands) {
        list.Add(c.kind, c.bytes.data(), c.bytes.size(), c.known ? &c.bounds : nullptr, nullptr,
                 c.covers);
    }
    return list;
}

// A frame like the game's: a clear of the whole frame, a background, sprites
// and a score text.
std::vector<Cmd> Scene() {
    // The order matters: the cases below edit commands by index, with 0 the clear, 1 the
    // background, 2 and 3 the balloons, 4 the clown and 5 the text.
    return {
        {DrawKind::Clear, "clear blue", {0, 0, kWidth, kHeight}, true, true},
        {DrawKind::Triangles, "background tex1 at 0,0", {-1, -1, 641, 481}},
        {DrawKind::Triangles, "balloon tex2 at 40,20", {39, 19, 81, 71}},
        {DrawKind::Triangles, "balloon tex2 at 120,20", {119, 19, 161, 71}},
        {DrawKind::Triangles, "clown tex3 at 300,300", {299, 299, 341, 361}},
        {DrawKind::Text, "font1 Score: 10 at 100,0", {100, 0, 280, 30}},
    };
}

// Tests pixel by pixel because r may be covered by several rectangles together, with none of them
// holding it whole.
bool Covers(const ChangedArea& area, const PixelRect& r) {
    if (area.everything) {
        return true;
    }
    // Bounds may reach past the frame, as the background's -1 to 641 does, and pixels out there
    // need no cover. If nothing is left after clipping, the loops don't run and the answer is
    // true.
    const PixelRect inFrame = Intersection(r, PixelRect{0, 0, kWidth, kHeight});
    // Every pixel of r must lie in one of the rectangles.
    for (int y = inFrame.top; y < inFrame.bottom; ++y) {
        for (int x = inFrame.left; x < inFrame.right; ++x) {
            bool in = false;
            for (const PixelRect& c : area.rects) {
                in = in || (x >= c.left && x < c.right && y >= c.top && y < c.bottom);
            }
            if (!in) {
                return false;
            }
        }
    }
    return true;
}

// Adds the rectangles up one by one, so pixels shared by two of them would count twice. With
// everything set, the rectangles are ignored and the whole frame counts, 307200 pixels.
int64_t Area(const ChangedArea& area) {
    int64_t sum = 0;
    for (const PixelRect& r : area.rects) {
        sum += r.Area();
    }
    return area.everything ? int64_t{kWidth} * kHeight : sum;
}

TEST(DrawListTest, EqualListsAreTheSameFrameAndChangeNothing) {
    const DrawList a = ListOf(Scene()), b = ListOf(Scene());
    EXPECT_TRUE(a == b);
    const ChangedArea changed = ChangedRects(a, b, kWidth, kHeight);
    EXPECT_TRUE(changed.None());
}

TEST(DrawListTest, EveryKindOfChangeMakesTheFrameDifferAndIsCoveredByTheRectangles) {
    struct Case {
        const char* what;
        std::function<void(std::vector<Cmd>&)> change;
        std::vector<PixelRect> mustCover;  // the old and new places of what changed
        // When true, mustCover stays empty and the upper limit on the area is not checked.
        bool everything;
    };
    const Case cases[] = {
        {"another texture",
         [](auto& s) { s[4].bytes = "clown tex4 at 300,300"; },
         {{299, 299, 341, 361}},
         false},
        {"a moved sprite",
         [](auto& s) {
             s[4].bytes = "clown tex3 at 310,296";
             // The old and new places overlap. One box around both, 299,295 to 351,361, has 52 *
             // 66 = 3432 pixels and stays below this case's limit of 2 * 5208 + 2000 = 12416.
             s[4].bounds = {309, 295, 351, 357};
         },
         {{299, 299, 341, 361}, {309, 295, 351, 357}},
         false},
        {"another colour or blend state",
         [](auto& s) { s[2].bytes = "balloon tex2 at 40,20 alpha 128"; },
         {{39, 19, 81, 71}},
         false},
        {"another text",
         [](auto& s) { s[5].bytes = "font1 Score: 20 at 100,0"; },
         {{100, 0, 280, 30}},
         false},
        {"an added call",
         [](auto& s) {
             // Inserting before the clown shifts the clown and the text by one index, though
             // neither changed. The limit here is 2 * 1600 + 2000 = 5200, so reporting them too
             // (2604 and 5400 pixels) would fail.
             s.insert(s.begin() + 4, Cmd{DrawKind::Triangles, "medal tex5", {500, 400, 540, 440}});
         },
         {{500, 400, 540, 440}},
         false},
        {"a removed call", [](auto& s) { s.erase(s.begin() + 3); }, {{119, 19, 161, 71}}, false},
        {"two changes far apart",
         [](auto& s) {
             s[2].bytes = "balloon tex6 at 40,20";
             s[5].bytes = "font1 Score: 30 at 100,0";
         },
         {{39, 19, 81, 71}, {100, 0, 280, 30}},
         false},
        {"the same bytes as another kind of call",
         [](auto& s) { s[3].kind = DrawKind::Text; },
         {{119, 19, 161, 71}},
         false},
        {"a call whose reach is unknown",
         [](auto& s) {
             s[5].bytes = "font1 unclipped";
             // The old text still has known bounds, so the unknown reach is on one side only; the
             // loop below tries it as the new frame and as the old one.
             s[5].known = false;
         },
         {},
         true},
        {"the background", [](auto& s) { s[1].bytes = "background tex7"; }, {}, true},
        {"the clear colour", [](auto& s) { s[0].bytes = "clear red"; }, {}, true},
    };
    const DrawList before = ListOf(Scene());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Cmd> scene = Scene();
        c.change(scene);
        const DrawList now = ListOf(scene);
        EXPECT_FALSE(now == before);
        // Both directions must give the same verdict: read backwards, an added call is a removed
        // one. The pairs hold pointers, so the lists themselves are not copied.
        for (const auto& [from, to] : {std::pair{&before, &now}, std::pair{&now, &before}}) {
            const ChangedArea changed = ChangedRects(*from, *to, kWidth, kHeight);
            EXPECT_FALSE(changed.None());
            EXPECT_EQ(changed.everything, c.everything);
            for (const PixelRect& r : c.mustCover) {
                EXPECT_TRUE(Covers(changed, r)) << r.left << "," << r.top;
            }
            if (!c.everything) {
                // Only near the change: the clown's place is sent only when the clown moved.
                int64_t wanted = 0;
                for (const PixelRect& r : c.mustCover) {
                    wanted += r.Area();
                }
                // The slack leaves room for merged or slightly larger rectangles. For the clown's
                // new texture, 42 * 62 = 2604 pixels are wanted and at most 7208 may be reported.
                EXPECT_LE(Area(changed), 2 * wanted + 2000);
            }
        }
    }
}

TEST(DrawListTest, AFrameThatDoesNotClearTheWholeFrameFirstIsSentWhole) {
    std::vector<Cmd> scene = Scene();
    // The last field is what counts here: this clear does not cover the frame. Two equal lists
    // then still yield everything instead of no change.
    scene[0] = Cmd{DrawKind::Clear, "clear a corner", {0, 0, 10, 10}, true, false};
    const DrawList a = ListOf(scene), b = ListOf(scene);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(ChangedRects(a, b, kWidth, kHeight).everything);
    EXPECT_TRUE(ChangedRects(a, DrawList{}, kWidth, kHeight).everything);
}

TEST(DrawListTest, ManyChangesBecomeAFewDisjointRectanglesOrEverything) {
    // A row of 30 balloons that all moved by a pixel: a few rectangles along the row.
    std::vector<Cmd> row = {Scene()[0]}, moved = {Scene()[0]};
    for (int i = 0; i < 30; ++i) {
        const int x = i * 21;
        // The bytes carry x, a multiple of 21 here and one more in the moved row, so no balloon of
        // one list equals a balloon of the other.
        row.push_back(Cmd{DrawKind::Triangles, "b" + std::to_string(x), {x, 40, x + 20, 80}});
        moved.push_back(
            Cmd{DrawKind::Triangles, "b" + std::to_string(x + 1), {x + 1, 40, x + 21, 80}});
    }
    // At most 8 rectangles are asked for while 30 balloons changed, so neighbours have to be
    // merged.
    const ChangedArea changed = ChangedRects(ListOf(row), ListOf(moved), kWidth, kHeight, 8);
    ASSERT_FALSE(changed.everything);
    EXPECT_LE(changed.rects.size(), 8u);
    for (size_t i = 0; i < changed.rects.size(); ++i) {
        // A rectangle that equals its own intersection with the frame lies inside it.
        EXPECT_EQ(Intersection(changed.rects[i], PixelRect{0, 0, kWidth, kHeight}),
                  changed.rects[i]);
        for (size_t j = i + 1; j < changed.rects.size(); ++j) {
            EXPECT_FALSE(Overlap(changed.rects[i], changed.rects[j]));
        }
    }
    // The last balloon starts at 29 * 21 = 609 and ends at 630 once moved. Old and new places
    // together fill the row without gaps: 630 * 40 = 25200 pixels, just under the 25600 allowed
    // below.
    EXPECT_TRUE(Covers(changed, PixelRect{0, 40, 630, 80}));
    EXPECT_LE(Area(changed), 640 * 40);

    // Sprites all over the frame: more than half of it is everything.
    std::vector<Cmd> spread = {Scene()[0]}, spreadMoved = {Scene()[0]};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Sixteen sprites of 130 by 100 make 208000 pixels, above half of the frame's 307200,
            // which is 153600.
            const PixelRect r{x * 160, y * 120, x * 160 + 130, y * 120 + 100};
            spread.push_back(Cmd{DrawKind::Triangles, "s", r});
            spreadMoved.push_back(Cmd{DrawKind::Triangles, "t", r});
        }
    }
    EXPECT_TRUE(ChangedRects(ListOf(spread), ListOf(spreadMoved), kWidth, kHeight).everything);
}

}  // namespace
