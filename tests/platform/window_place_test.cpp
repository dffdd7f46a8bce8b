// Where the player's window opens and how large: --scale, a remembered size
// and the game's own choice, fitted to desktops of every size, with and
// without the window manager's frame; and the desktop's scale factor from
// an X desktop's hints.
#include <gtest/gtest.h>

#include "sdl/helpers/WindowPlace.h"

namespace {

TEST(WindowPlace, TheWindowFitsTheUsableArea) {
    struct Case {
        const char* name;
        WindowAsk ask;
        DesktopArea desktop;
        WindowDecorations frame;
        WindowPlacement expected;  // the note only for a part of it, below
        const char* noteHas;       // null: no note
    };
    const DesktopArea uhd{0, 0, 3840, 2160};
    const DesktopArea hd{0, 0, 1920, 1050};     // a panel at the bottom
    const DesktopArea laptop{0, 0, 1366, 740};  // a 1366 x 768 screen with its panel
    const DesktopArea qhd{0, 0, 2560, 1410};    // 2560 x 1440 with a panel
    const DesktopArea vga{0, 0, 640, 480};
    const DesktopArea right{1920, 0, 2560, 1440};  // the second screen, right of the first
    const DesktopArea none{};                      // no desktop (a virtual driver)
    const WindowDecorations noFrame{};
    const WindowDecorations frame{1, 20, 1, 5};  // a window manager's title bar and borders
    const Case cases[] = {
        // --scale N: the largest whole multiple up to N that fits, said in the log.
        {"scale 3 on a laptop",
         {0, 0, 3, 1, 58, 81},
         laptop,
         noFrame,
         {58, 81, 640, 480, 1, ""},
         "--scale 3 (1920 x 1440) does not fit the desktop's usable area of 1366 x 740; scale 1 "
         "(640 x 480) is used"},
        {"scale 2 on 1080p",
         {0, 0, 2, 1, 58, 81},
         hd,
         noFrame,
         {58, 81, 1280, 960, 2, ""},
         nullptr},
        {"scale 2 on 1080p, framed",
         {0, 0, 2, 1, 58, 81},
         hd,
         frame,
         {58, 81, 1280, 960, 2, ""},
         nullptr},
        {"scale 4 on 4K", {0, 0, 4, 1, 58, 81}, uhd, noFrame, {58, 81, 2560, 1920, 4, ""}, nullptr},
        {"scale 5 on 4K",
         {0, 0, 5, 1, 58, 81},
         uhd,
         noFrame,
         {58, 81, 2560, 1920, 4, ""},
         "scale 4 (2560 x 1920) is used"},
        {"scale 16 with no desktop",
         {0, 0, 16, 1, 58, 81},
         none,
         noFrame,
         {58, 81, 10240, 7680, 16, ""},
         nullptr},
        // Not even once fits: shrunk with its shape, and moved inside.
        {"scale 1 on a 640 x 480 screen, framed",
         {0, 0, 1, 1, 58, 81},
         vga,
         frame,
         {33, 20, 606, 455, 0, ""},
         "with the window's frame; 606 x 455 is used"},
        // The game's own choice: the desktop's scale factor, or half the room.
        {"automatic on 1080p",
         {0, 0, 0, 1, 58, 81},
         hd,
         noFrame,
         {58, 81, 640, 480, 1, ""},
         nullptr},
        {"automatic on 4K", {0, 0, 0, 1, 58, 81}, uhd, frame, {58, 81, 1280, 960, 2, ""}, nullptr},
        {"automatic on 4K at three times",
         {0, 0, 0, 3, 58, 81},
         uhd,
         noFrame,
         {58, 81, 1920, 1440, 3, ""},
         nullptr},
        {"automatic on 1440p, twice the desktop",
         {0, 0, 0, 2, 58, 81},
         qhd,
         noFrame,
         {58, 81, 1280, 960, 2, ""},
         nullptr},
        {"automatic on 1440p",
         {0, 0, 0, 1, 58, 81},
         qhd,
         noFrame,
         {58, 81, 640, 480, 1, ""},
         nullptr},
        {"automatic on a laptop that asks for twice",
         {0, 0, 0, 2, 58, 81},
         laptop,
         noFrame,
         {58, 81, 640, 480, 1, ""},
         nullptr},
        {"automatic with no desktop",
         {0, 0, 0, 1, 58, 81},
         none,
         noFrame,
         {58, 81, 640, 480, 1, ""},
         nullptr},
        {"automatic on the second screen",
         {0, 0, 0, 2, 2000, 81},
         right,
         noFrame,
         {2000, 81, 1280, 960, 2, ""},
         nullptr},
        // A remembered size: kept if it fits, else shrunk with its shape.
        {"a big screen's size on a laptop",
         {1900, 1000, 0, 1, 58, 81},
         laptop,
         noFrame,
         {0, 22, 1366, 718, 0, ""},
         "the window size 1900 x 1000 does not fit the desktop's usable area of 1366 x 740; "
         "1366 x 718 is used"},
        {"a little too tall",
         {1000, 750, 0, 1, 58, 81},
         laptop,
         noFrame,
         {58, 0, 986, 740, 0, ""},
         "986 x 740 is used"},
        {"a size that fits, moved inside",
         {800, 600, 0, 1, 1300, 700},
         laptop,
         noFrame,
         {566, 140, 800, 600, 0, ""},
         nullptr},
        {"a size that fits, framed, moved inside",
         {800, 600, 0, 1, 1300, 700},
         laptop,
         frame,
         {565, 135, 800, 600, 0, ""},
         nullptr},
        {"a size that fits left of the second screen",
         {800, 600, 0, 1, 58, 81},
         right,
         frame,
         {1921, 81, 800, 600, 0, ""},
         nullptr},
        {"one side: the other from the frame's shape",
         {1280, 0, 0, 1, 58, 81},
         uhd,
         noFrame,
         {58, 81, 1280, 960, 0, ""},
         nullptr},
        {"the desktop's factor leaves a given size alone",
         {800, 600, 0, 3, 58, 81},
         uhd,
         noFrame,
         {58, 81, 800, 600, 0, ""},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPlacement place = PlaceWindow(c.ask, c.desktop, c.frame, 640, 480);
        if (c.noteHas == nullptr) {
            EXPECT_EQ(place.note, "");
        } else {
            EXPECT_NE(place.note.find(c.noteHas), std::string::npos) << place.note;
            EXPECT_EQ(place.note.find('\n'), std::string::npos) << place.note;
        }
        place.note.clear();
        EXPECT_EQ(place.x, c.expected.x);
        EXPECT_EQ(place.y, c.expected.y);
        EXPECT_EQ(place.width, c.expected.width);
        EXPECT_EQ(place.height, c.expected.height);
        EXPECT_EQ(place.scale, c.expected.scale);
        // Whatever was asked, a known desktop holds the whole window.
        if (c.desktop.Known()) {
            EXPECT_GE(place.x - c.frame.left, c.desktop.x);
            EXPECT_GE(place.y - c.frame.top, c.desktop.y);
            EXPECT_LE(place.x + place.width + c.frame.right, c.desktop.x + c.desktop.width);
            EXPECT_LE(place.y + place.height + c.frame.bottom, c.desktop.y + c.desktop.height);
        }
    }
}

TEST(WindowPlace, TheDesktopsScaleFactorFromItsHints) {
    struct Case {
        const char* gdkScale;  // null: not set
        const char* resources;
        int expected;
    };
    const Case cases[] = {
        {nullptr, "", 1},
        {"2", "", 2},
        {"2", "Xft.dpi:\t96\n", 2},  // GTK's window scale comes first
        {nullptr, "Xft.dpi:\t192\n", 2},
        {nullptr, "Xcursor.size:\t48\nXft.dpi: 144\nXft.antialias:\t1\n", 1},  // 1.5: down
        {nullptr, "Xft.dpi:\t288.000000\n", 3},
        {"0", "Xft.dpi:\t192", 2},  // no scale of GTK's, and a last line without its end
        {"", "Xft.dpi:\t192\n", 2},
        {"two", "", 1},
        {"3x", "", 1},
        {nullptr, "Xft.dpi:\tlots\n", 1},
        {nullptr, "Xft.dpi:\t72\n", 1},
        {nullptr, "Xft.dpi:\t9600\n", 8},                              // no desktop is this dense
        {nullptr, "Xft.dpix:\t192\nXXft.dpi:\t192\n*dpi:\t192\n", 1},  // other keys
        {nullptr, "Xft.dpi:\t192\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gdkScale != nullptr ? c.gdkScale : "(unset)") + " / " +
                     c.resources);
        EXPECT_EQ(DesktopScaleFromHints(c.gdkScale, c.resources), c.expected);
    }
}

}  // namespace
