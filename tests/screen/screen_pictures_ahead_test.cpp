// The render set-up as the game runs it, with the first frames' pictures
// decoded ahead while the program starts: in a data directory with the logo
// missing and the splash cut short, the same reports are shown, in the same
// order, as when every picture is decoded where it is loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "double/WindowDouble.h"
#include "render/Scene.h"
#include "sdl/GfxOffscreen.h"
#include "sdl/PicturesAhead.h"
#include "shell/TumbarooMain.h"
#include "support/game_globals.h"
#include "support/shown_reports.h"
#include "support/temp_dir.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A 32-bit uncompressed TGA of one colour.
std::string Tga(int w, int h) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(w);
    bytes[14] = static_cast<char>(h);
    bytes[16] = 32;
    bytes[17] = 8;
    for (int i = 0; i < w * h; ++i) {
        bytes += std::string("\x40\x80\xC0\xFF", 4);
    }
    return bytes;
}

std::vector<ShownReport> SetUpAndReports(bool ahead) {
    ResetGameGlobals();
    WindowDouble& win = InstallWindowDouble();
    EXPECT_TRUE(InstallSdlOffscreenGraphics(640, 480));
    if (ahead) {
        DecodePicturesAhead({std::begin(kSetupPictures), std::end(kSetupPictures)});
    }
    EXPECT_FALSE(Failed(InitD3D(nullptr)));
    SetupRenderStates(640.0f, 480.0f);
    EndPicturesAhead();
    std::vector<ShownReport> reports = ShownReports(win);
    g_pd3dDevice->Release();  // the sprites' next loading replaces their textures
    g_pd3dDevice = nullptr;
    g_pD3D->Release();
    g_pD3D = nullptr;
    return reports;
}

TEST(ScreenPicturesAheadTest, TheRenderSetUpShowsTheSameReportsWithPicturesDecodedAhead) {
    TempDir dir("ahead");
    std::string splash = Tga(64, 48);
    splash.resize(splash.size() / 2);
    WriteFile(dir.path() / kSplashPicture, splash);
    WriteFile(dir.path() / kBitmapFontTexture, Tga(16, 16));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::vector<ShownReport> plain = SetUpAndReports(false);
    const std::vector<ShownReport> ahead = SetUpAndReports(true);
    std::filesystem::current_path(before);

    ASSERT_GE(plain.size(), 2u);  // at least the cut-short splash and the missing logo
    ASSERT_EQ(ahead.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ahead[i].label, plain[i].label);
        EXPECT_EQ(ahead[i].error, plain[i].error);
    }
}

}  // namespace
