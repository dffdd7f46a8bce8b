// Pictures decoded ahead while the program starts: the device's textures and
// failures are those of a picture decoded when it is asked for, and a file
// that changed in between is read again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "gfx_fixtures.h"
#include "sdl/GfxSdl.h"
#include "sdl/PicturesAhead.h"

namespace {
using namespace gfxtest;

uint32_t Stripes(int x, int y) {
    return Argb(255, 40 * x, (x + y) % 2 == 0 ? 255 : 0, 17 * y);
}
uint32_t Other(int x, int y) {
    return Argb(255, 200, 30 * y, 30 * x);
}

class PicturesAheadTest : public ::testing::Test {
protected:
    void TearDown() override { EndPicturesAhead(); }
    TempDir dir;
    OffscreenDevice gfx;
};

TEST_F(PicturesAheadTest, TheDeviceGivesTheSameTexturesAndFailuresAsWithoutThem) {
    const std::string tga = dir.Write("a.tga", Tga(8, 6, Make(8, 6, Stripes), 32, false));
    const std::string bmp = dir.Write("b.bmp", Bmp24(5, 3, Make(5, 3, Stripes)));
    const std::string junk = dir.Write("c.tga", Bytes(40, 0x55));
    const std::string missing = dir.Path("missing.bmp");
    DecodePicturesAhead({tga, bmp, junk, missing});

    GfxTexture* fromTga = gfx.Load(tga);
    ASSERT_NE(fromTga, nullptr);
    EXPECT_EQ(gfx.Read(fromTga, 8, 6), Make(8, 6, Stripes));
    GfxTexture* fromBmp = gfx.Load(bmp, 0xFFFF00FFu);  // the colour key still applies
    ASSERT_NE(fromBmp, nullptr);
    EXPECT_EQ(gfx.Read(fromBmp, 5, 3), Make(5, 3, Stripes));

    // The same answers as a decode there and then, failures included.
    DecodedPicture ahead, now;
    for (const std::string& bad : {junk, missing}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(LoadPictureFileAhead(bad.c_str(), &ahead), LoadPictureFile(bad.c_str(), &now));
    }
    EXPECT_EQ(LoadPictureFileAhead(missing.c_str(), &ahead), ERR_FILENOTFOUND);
    EXPECT_EQ(LoadPictureFileAhead(junk.c_str(), &ahead), ERR_INVALIDDATA);

    // Each is given once; a second load decodes the file again.
    GfxTexture* again = gfx.Load(tga);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(gfx.Read(again, 8, 6), Make(8, 6, Stripes));
}

TEST_F(PicturesAheadTest, AFileChangedOrMadeAfterItsDecodingIsReadAgain) {
    const std::string changed = dir.Write("changed.tga", Tga(4, 4, Make(4, 4, Stripes), 32, false));
    const std::string made = dir.Path("made.tga");
    DecodePicturesAhead({changed, made});
    DecodedPicture first;
    ASSERT_EQ(LoadPictureFileAhead(dir.Path("not-asked.tga").c_str(), &first), ERR_FILENOTFOUND);

    // Both decoded before the files change (the batch is done when it ends).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::filesystem::remove(changed);  // a new file: another inode
    dir.Write("changed.tga", Tga(6, 2, Make(6, 2, Other), 32, false));
    dir.Write("made.tga", Tga(3, 3, Make(3, 3, Other), 32, false));

    DecodedPicture picture;
    ASSERT_EQ(LoadPictureFileAhead(changed.c_str(), &picture), S_OK_STATUS);
    EXPECT_EQ(picture.width, 6u);
    EXPECT_EQ(picture.texels, Make(6, 2, Other));
    ASSERT_EQ(LoadPictureFileAhead(made.c_str(), &picture), S_OK_STATUS);
    EXPECT_EQ(picture.texels, Make(3, 3, Other));
}

}  // namespace
