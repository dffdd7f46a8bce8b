// Paths in the boxes the player reads show the platform's separator.
#include <gtest/gtest.h>

#include "sdl/helpers/PathText.h"

namespace {

TEST(PathText, BackslashesOfPathsBecomeSlashes) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"D3DXCreateTextureFromFileEx(SEESAW_MID, /home/me/tumbaroo\\SeaSaw2.dds)",
         "D3DXCreateTextureFromFileEx(SEESAW_MID, /home/me/tumbaroo/SeaSaw2.dds)"},
        {"(BACKGROUND, \\CircusBack2.bmp)", "(BACKGROUND, /CircusBack2.bmp)"},
        {"Extra Info: /data\\sub\\RedBaloon1.dds\nnext line",
         "Extra Info: /data/sub/RedBaloon1.dds\nnext line"},
        // Not paths: a lone backslash, one inside a word without a slash, none at all.
        {"a \\ b", "a \\ b"},
        {"C:\\games", "C:\\games"},
        {"fopen(hiscores.txt) for saving", "fopen(hiscores.txt) for saving"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathsWithSlashes(c.text), c.shown) << c.text;
    }
}

}  // namespace
