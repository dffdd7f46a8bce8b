// Every data file the game loads exists in the data directory, in the format
// its name says, with the size the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "data/data_catalogue.h"
#include "data/data_readers.h"
#include "game/Seesaw.h"

namespace {

using datatest::AllPictures;
using datatest::Animation;
using datatest::DataDir;
using datatest::Expected;
using datatest::kAnimations;
using datatest::kSounds;
using datatest::Numbered;
using datatest::Picture;

Picture Load(const std::string& name) {
    std::string why;
    auto p = datatest::DecodePicture(DataDir() / name, why);
    EXPECT_TRUE(p.has_value()) << name << ": " << why;
    return p.value_or(Picture{});
}

TEST(DataFiles, AllOneHundredNinetyOneFilesArePresent) {
    size_t count = 0;
    for (const Expected& e : AllPictures()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(DataDir() / e.name)) << e.name;
        ++count;
    }
    for (const char* s : kSounds) {
        EXPECT_TRUE(std::filesystem::is_regular_file(DataDir() / s)) << s;
        ++count;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(DataDir() / "font_courier_new.dat"));
    ++count;
    EXPECT_EQ(count, 191u);
}

TEST(DataFiles, EveryPictureHasItsFormatAndSize) {
    for (const Expected& e : AllPictures()) {
        SCOPED_TRACE(e.name);
        const Picture p = Load(e.name);
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
    }
}

TEST(DataFiles, SpritesShowSomethingOnATransparentGround) {
    for (const Expected& e : AllPictures()) {
        if (e.width > 256 || e.name.rfind("font_", 0) == 0)
            continue;
        SCOPED_TRACE(e.name);
        const Picture p = Load(e.name);
        if (p.width == 0)
            continue;
        size_t ink = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                ink += p.Alpha(x, y) > 128;
            }
        }
        EXPECT_GT(ink, static_cast<size_t>(p.width * p.height) / 40) << "nearly empty";
        EXPECT_LT(ink, static_cast<size_t>(p.width * p.height) * 9 / 10) << "no transparency";
        EXPECT_EQ(p.Alpha(0, 0), 0);
        EXPECT_EQ(p.Alpha(p.width - 1, 0), 0);
    }
}

TEST(DataFiles, ScreensAreOpaqueAndCarryNoColourKeyByAccident) {
    for (const char* name : {"CircusBack2.bmp", "LogoScreen2.bmp", "SplahScreen.tga",
                             "MainMenu.tga", "CreditsScreen.tga"}) {
        SCOPED_TRACE(name);
        const Picture p = Load(name);
        size_t see_through = 0;
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            const uint8_t* px = &p.rgba[i];
            see_through += px[3] != 255 || (px[0] == 255 && px[1] == 0 && px[2] == 255);
        }
        EXPECT_EQ(see_through, 0u);
    }
}

TEST(DataFiles, NoOpaqueMagentaInAlphaPictures) {
    // Opaque magenta would vanish under the game's colour key.
    for (const Expected& e : AllPictures()) {
        if (e.name.ends_with(".bmp"))
            continue;
        SCOPED_TRACE(e.name);
        const Picture p = Load(e.name);
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            const uint8_t* px = &p.rgba[i];
            ASSERT_FALSE(px[3] == 255 && px[0] == 255 && px[1] == 0 && px[2] == 255);
        }
    }
}

TEST(DataFiles, TrampolinesAreTransparentMagentaWhereEmpty) {
    for (const char* name :
         {"Trampoline1.dds", "Trampoline2.dds", "TrampolineR1.dds", "TrampolineR2.dds"}) {
        SCOPED_TRACE(name);
        const Picture p = Load(name);
        size_t keyed = 0;
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            const uint8_t* px = &p.rgba[i];
            if (px[3] == 0) {
                ASSERT_TRUE(px[0] == 255 && px[1] == 0 && px[2] == 255)
                    << "transparent texel not magenta";
                ++keyed;
            }
        }
        EXPECT_GT(keyed, p.rgba.size() / 16);
    }
}

TEST(DataFiles, TrampolinesStandOnTheFloorAndPressedDiffers) {
    for (const char* stem : {"Trampoline", "TrampolineR"}) {
        const Picture rest = Load(std::string(stem) + "1.dds");
        const Picture pressed = Load(std::string(stem) + "2.dds");
        EXPECT_NE(rest.rgba, pressed.rgba) << stem;
        // The legs reach the bottom rows: the trampoline stands on the ring floor.
        int bottom = 0;
        for (int y = 0; y < rest.height; ++y) {
            for (int x = 0; x < rest.width; ++x) {
                if (rest.Alpha(x, y) > 128)
                    bottom = y;
            }
        }
        EXPECT_GE(bottom, 60) << stem;
    }
}

int InkWidthOfRow(const Picture& p, int y) {
    int left = p.width, right = -1;
    for (int x = 0; x < p.width; ++x) {
        if (p.Alpha(x, y) > 128) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return right >= left ? right - left + 1 : 0;
}

TEST(DataFiles, BalloonBodiesFitTheirContactRadius) {
    // The contact radius is 12: the body is about 24 to 30 across, centred.
    for (const char* colour : {"Red", "Blue", "Yellow"}) {
        const Picture p = Load(std::string(colour) + "Baloon1.dds");
        int widest = 0, widestRow = 0;
        for (int y = 0; y < p.height; ++y) {
            const int w = InkWidthOfRow(p, y);
            if (w > widest)
                widest = w, widestRow = y;
        }
        EXPECT_GE(widest, 24) << colour;
        EXPECT_LE(widest, 31) << colour;
        EXPECT_NEAR(widestRow, 31, 6) << colour;
        EXPECT_GT(p.Alpha(32, 31), 200) << colour;
    }
}

// The top of the plank in a seesaw column, as y-up units from the picture's centre.
int PlankTop(const Picture& p, int unitsX) {
    const int x = 128 + unitsX;
    for (int y = 0; y < p.height; ++y) {
        if (p.Alpha(x, y) > 128)
            return 64 - y;
    }
    return -1000;
}

TEST(DataFiles, SeesawEndsMeetTheClowns) {
    // Raised ends touch the falling clown at (+-85, -20); the seated clown's
    // seat (centre at (+-90, -32), 64 high) rests on a lowered end.
    struct Case {
        const char* name;
        int x;
        int top;
    };
    const Case cases[] = {
        {"SeaSaw1.dds", -85, -20}, {"SeaSaw1.dds", 90, -53}, {"SeaSaw2.dds", -85, -36},
        {"SeaSaw2.dds", 85, -36},  {"SeaSaw3.dds", 85, -20}, {"SeaSaw3.dds", -90, -53},
    };
    for (const Case& c : cases) {
        const Picture p = Load(c.name);
        // The padded seat may stand up to 3 units above the plank itself.
        EXPECT_NEAR(PlankTop(p, c.x), c.top + 1.5, 2.5) << c.name << " at x " << c.x;
    }
    // The stand reaches the bottom of the picture, which is the ring floor.
    const Picture level = Load("SeaSaw2.dds");
    EXPECT_GT(level.Alpha(128, 120), 128);
}

// The catch zone of a seesaw arm as the player sees it: the columns, in units
// out from the pivot, in which a launch strength's colour shows.
enum Strength { kWeak, kMedium, kStrong, kNoZone };

Strength ZoneColour(const uint8_t* px) {
    if (px[3] < 200)
        return kNoZone;
    const int r = px[0], g = px[1], b = px[2];
    if (b > 180 && r < 120)
        return kWeak;  // blue
    if (r > 200 && g > 170 && b < 100)
        return kMedium;  // yellow
    if (r > 180 && g < 90 && b < 90)
        return kStrong;  // red
    return kNoZone;
}

TEST(DataFiles, SeesawCatchZonesLineUpWithTheCatchRanges) {
    // A raised end catches a clown whose centre comes within 35 units of the
    // end's contact point, 85 units out: from 50 to 120 units. Within 8 units of
    // 85 the launch is medium, outside it strong, inside it weak.
    const double end = kSeesawEndX, reach = 35.0, medium = 8.0;
    const double expected[3][2] = {
        {end - reach, end - medium}, {end - medium, end + medium}, {end + medium, end + reach}};
    for (const char* name : {"SeaSaw1.dds", "SeaSaw2.dds", "SeaSaw3.dds"}) {
        const Picture p = Load(name);
        ASSERT_EQ(p.width, 256) << name;
        for (int side : {-1, 1}) {
            double from[3] = {1e9, 1e9, 1e9}, to[3] = {-1e9, -1e9, -1e9};
            int bareInk = 0;
            for (int x = 0; x < p.width; ++x) {
                // Units covered by this column, measured out from the pivot on this side.
                const double a = side * (x - 128.0), b = side * (x - 127.0);
                const double lo = std::min(a, b), hi = std::max(a, b);
                if (lo < 30)
                    continue;  // the pivot and the striped stand
                for (int y = 0; y < p.height; ++y) {
                    const Strength z = ZoneColour(p.At(x, y));
                    if (z != kNoZone) {
                        from[z] = std::min(from[z], lo);
                        to[z] = std::max(to[z], hi);
                    }
                    // The bare arm between the stand and the zones.
                    if (lo >= 30 && hi <= end - reach - 2) {
                        EXPECT_EQ(z, kNoZone) << name << " side " << side << " at x " << x;
                        bareInk += p.Alpha(x, y) > 200;
                    }
                }
            }
            for (int z = 0; z < 3; ++z) {
                SCOPED_TRACE(std::string(name) + (side < 0 ? " left" : " right") + " zone " +
                             std::to_string(z));
                EXPECT_NEAR(from[z], expected[z][0], 2.0);
                EXPECT_NEAR(to[z], expected[z][1], 2.0);
            }
            EXPECT_GT(bareInk, 18 * 4) << name << ": the arm between stand and zones is missing";
        }
    }
}

TEST(DataFiles, AnimationsReallyMove) {
    for (const Animation& a : kAnimations) {
        std::vector<uint8_t> previous;
        for (int i = 1; i <= a.count; ++i) {
            const std::string name = Numbered(a.stem, i, a.twoDigits, ".tga");
            const Picture p = Load(name);
            EXPECT_NE(p.rgba, previous) << name << " is the same picture as the one before";
            previous = p.rgba;
        }
    }
}

TEST(DataFiles, BitmapFontCellsAndWidths) {
    const std::vector<uint8_t> widths = datatest::ReadFile(DataDir() / "font_courier_new.dat");
    ASSERT_EQ(widths.size(), 256u);
    const Picture font = Load("font_courier_new.tga");
    ASSERT_EQ(font.width, font.height);
    ASSERT_EQ(font.width % 16, 0);
    const int cell = font.width / 16;
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const int w = static_cast<int8_t>(widths[c]);
        ASSERT_GT(w, 0);
        ASSERT_LE(w, cell);
        const int cx = (c % 16) * cell, cy = (c / 16) * cell;
        size_t ink = 0;
        for (int y = cy; y < cy + cell; ++y) {
            for (int x = cx; x < cx + cell; ++x) {
                const uint8_t* px = font.At(x, y);
                if (px[3] == 0)
                    continue;
                ++ink;
                // White glyphs, drawn within the advance from the cell's left edge.
                EXPECT_EQ(px[0] + px[1] + px[2], 3 * 255);
                EXPECT_LT(x - cx, w);
            }
        }
        const bool printable = (c > 32 && c < 127) || c > 160;
        if (printable) {
            EXPECT_GT(ink, 4u) << "glyph missing";
        }
        if (c == ' ' || c < 32) {
            EXPECT_EQ(ink, 0u);
        }
    }
    // Digits are what the medals write: all of them one width.
    for (int d = '0'; d <= '9'; ++d) {
        EXPECT_EQ(widths[d], widths['0']);
    }
}

struct Level {
    double peak;
    double rms;  // over the part that sounds
    double seconds;
};

Level Measure(const datatest::Sound& s) {
    Level l{0, 0, s.samples.size() / static_cast<double>(s.rate)};
    for (int16_t v : s.samples)
        l.peak = std::max(l.peak, std::abs(v / 32768.0));
    const size_t win = static_cast<size_t>(s.rate / 20);
    double sum = 0;
    size_t n = 0;
    for (size_t start = 0; start < s.samples.size(); start += win) {
        const size_t end = std::min(s.samples.size(), start + win);
        double w = 0, wp = 0;
        for (size_t i = start; i < end; ++i) {
            const double v = s.samples[i] / 32768.0;
            w += v * v;
            wp = std::max(wp, std::abs(v));
        }
        if (wp > l.peak * 0.1) {
            sum += w;
            n += end - start;
        }
    }
    l.rms = n > 0 ? std::sqrt(sum / n) : 0;
    return l;
}

TEST(DataFiles, SoundsAreShortCanonicalMonoPcmThatDoNotClip) {
    std::map<std::string, Level> levels;
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        std::string why;
        auto s = datatest::DecodeWav(datatest::ReadFile(DataDir() / name), why);
        ASSERT_TRUE(s.has_value()) << why;
        EXPECT_EQ(s->channels, 1);
        EXPECT_EQ(s->rate, 22050);
        EXPECT_EQ(s->bits, 16);
        const Level l = Measure(*s);
        EXPECT_GT(l.seconds, 0.1);
        EXPECT_LE(l.seconds, 3.0);
        EXPECT_LT(l.peak, 0.95) << "clips or nearly clips";
        EXPECT_GT(l.peak, 0.3) << "too quiet";
        levels[name] = l;
    }
    // None is much louder than the others: within 10 dB of one another.
    double lo = 1, hi = 0;
    for (const auto& [name, l] : levels) {
        lo = std::min(lo, l.rms);
        hi = std::max(hi, l.rms);
    }
    EXPECT_LT(20 * std::log10(hi / std::max(lo, 1e-9)), 10.0);
}

}  // namespace
