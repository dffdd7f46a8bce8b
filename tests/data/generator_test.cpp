// The generator itself: the same bytes on every run, the same as the build's
// data directory; and the main menu's items drawn inside their click areas,
// found by comparing the menu with the generator's picture of it without items.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "data/data_readers.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using datatest::DataDir;
using datatest::Picture;
namespace fs = std::filesystem;

// The generator binary, given to every test program by the build (or the
// environment).
std::string Generator() {
    const char* g = std::getenv("TUMBAROO_DATAGEN");
    return g != nullptr ? g : "";
}

int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string n = entry.path().filename().string();
        if (n[0] != '.')
            names.insert(n);
    }
    return names;
}

TEST(Generator, WritesTheSameBytesOnEveryRun) {
    if (Generator().empty())
        FAIL() << "TUMBAROO_DATAGEN is not set";
    TempDir first("datagen"), second("datagen");
    ASSERT_FALSE(first.path().empty());
    ASSERT_EQ(RunProgram({Generator(), first.path().string()}), 0);
    ASSERT_EQ(RunProgram({Generator(), second.path().string()}), 0);
    const std::set<std::string> names = Names(first.path());
    EXPECT_GE(names.size(), 191u);
    EXPECT_EQ(names, Names(second.path()));
    for (const std::string& n : names) {
        const auto a = datatest::ReadFile(first.path() / n);
        EXPECT_EQ(a, datatest::ReadFile(second.path() / n)) << n << " differs between runs";
        // The build's data directory holds what this generator makes.
        EXPECT_EQ(a, datatest::ReadFile(DataDir() / n)) << n << " in the data directory is stale";
    }
}

TEST(Generator, RefusesAnUnwritableDirectory) {
    if (Generator().empty())
        FAIL() << "TUMBAROO_DATAGEN is not set";
    TempDir dir("datagen");
    const fs::path file = dir.path() / "not-a-directory";
    { std::ofstream(file) << "x"; }
    EXPECT_NE(RunProgram({Generator(), file.string()}), 0);
}

// Click areas of the main menu in screen units (origin at the centre, y up),
// with strict edges.
struct Area {
    const char* item;
    int xMin, xMax, yMin, yMax;
    bool Contains(int px, int py) const {
        // The pixel's centre in screen units.
        const double x = px + 0.5 - 320, y = 240 - (py + 0.5);
        return x > xMin && x < xMax && y > yMin && y < yMax;
    }
    int VisiblePixels() const {
        const int w = std::min(xMax, 320) - std::max(xMin, -320);
        return w * (yMax - yMin);
    }
};

const Area kAreas[] = {
    {"new game", 33, 147, -220, -72}, {"high scores", -228, -134, -146, 56},
    {"credits", 172, 288, -193, -56}, {"help", -128, -6, -220, -27},
    {"quit", 309, 392, -111, 73},
};

TEST(MainMenu, ItemsAreDrawnInsideTheirClickAreas) {
    if (Generator().empty())
        FAIL() << "TUMBAROO_DATAGEN is not set";
    TempDir dir("datagen");
    const fs::path backgroundFile = dir.path() / "menu-background.tga";
    ASSERT_EQ(RunProgram({Generator(), "--menu-background", backgroundFile.string()}), 0);
    std::string why;
    const auto menu = datatest::DecodePicture(DataDir() / "MainMenu.tga", why);
    ASSERT_TRUE(menu.has_value()) << why;
    const auto background = datatest::DecodePicture(backgroundFile, why);
    ASSERT_TRUE(background.has_value()) << why;
    ASSERT_EQ(menu->width, 640);
    ASSERT_EQ(menu->height, 480);
    ASSERT_EQ(background->width, 640);
    ASSERT_EQ(background->height, 480);

    int inkOf[5] = {0, 0, 0, 0, 0};
    int outside = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint8_t* a = menu->At(x, y);
            const uint8_t* b = background->At(x, y);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2])
                continue;
            bool inside = false;
            for (int i = 0; i < 5; ++i) {
                if (kAreas[i].Contains(x, y)) {
                    ++inkOf[i];
                    inside = true;
                }
            }
            if (!inside) {
                ++outside;
                ADD_FAILURE_AT(__FILE__, __LINE__)
                    << "item ink outside every click area at pixel (" << x << ", " << y << ")";
                if (outside > 10)
                    return;
            }
        }
    }
    for (int i = 0; i < 5; ++i) {
        // Each item fills most of its area, so the player sees where to click.
        EXPECT_GT(inkOf[i], kAreas[i].VisiblePixels() / 2) << kAreas[i].item;
    }
}

TEST(HandCursor, FingertipIsAtThePictureCentre) {
    std::string why;
    const auto hand = datatest::DecodePicture(DataDir() / "NewHand.tga", why);
    ASSERT_TRUE(hand.has_value()) << why;
    ASSERT_EQ(hand->width, 64);
    ASSERT_EQ(hand->height, 64);
    // The click point is the picture's centre: the fingertip pixel there is solid ...
    EXPECT_EQ(hand->Alpha(32, 32), 255);
    // ... and it is the very tip: nothing of the glove above it, nor to its upper left.
    int top = -1;
    for (int y = 0; y < 64 && top < 0; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (hand->Alpha(x, y) > 0) {
                top = y;
                EXPECT_NEAR(x, 32, 3) << "the topmost ink is not the fingertip";
                break;
            }
        }
    }
    EXPECT_GE(top, 30);
    EXPECT_LE(top, 32);
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 28; ++x) {
            EXPECT_EQ(hand->Alpha(x, y), 0)
                << "glove ink up and left of the tip at " << x << "," << y;
        }
    }
}

}  // namespace
