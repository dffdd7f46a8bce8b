// Every data file decodes through the game's own readers: each picture becomes
// a texture of its own size through the SDL graphics, each sound a buffer of
// the game's sound format through the WAV reader, and nothing is reported.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/SoundEffects.h"
#include "audio/WaveFile.h"
#include "data/data_catalogue.h"
#include "data/data_readers.h"
#include "double/SoundDouble.h"
#include "double/WindowDouble.h"
#include "platform/Graphics.h"
#include "sdl/GfxOffscreen.h"

namespace {

// Takes the catalogue's pictures one by one through two calls, the size query and the texture
// load, on a single device created up front.
TEST(GameReaders, EveryPictureLoadsAsATextureOfItsOwnSize) {
    InstallWindowDouble();
    ASSERT_TRUE(InstallSdlOffscreenGraphics(640, 480));
    GfxSystem* gfx = CreateGfxSystem(GFX_SDK_VERSION);
    ASSERT_NE(gfx, nullptr);
    PresentParams params;
    params.windowed = true;
    params.swapEffect = SWAPEFFECT_DISCARD;
    GfxDevice* device = nullptr;
    ASSERT_EQ(gfx->CreateDevice(ADAPTER_DEFAULT, DEVTYPE_HAL, nullptr,
                                CREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
              S_OK_STATUS);

    const std::string dir = datatest::DataDir().string();
    for (const datatest::Expected& e : datatest::AllPictures()) {
        SCOPED_TRACE(e.name);
        // The game names most pictures from the start-up directory with a backslash.
        const std::string path = dir + "\\" + e.name;
        // The size read from the file must match the catalogue exactly, while the texture checked
        // further down may be larger.
        ImageInfo info;
        ASSERT_EQ(GetImageInfoFromFile(path.c_str(), &info), S_OK_STATUS);
        EXPECT_EQ(info.width, static_cast<uint32_t>(e.width));
        EXPECT_EQ(info.height, static_cast<uint32_t>(e.height));

        GfxTexture* texture = nullptr;
        // The key 0xFFFF00FF is opaque magenta in ARGB order, the same colour that DecodeBmp turns
        // transparent.
        ASSERT_EQ(CreateTextureFromFileEx(device, path.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8,
                                          POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT, 0xFFFF00FF,
                                          nullptr, nullptr, &texture),
                  S_OK_STATUS);
        ASSERT_NE(texture, nullptr);
        SurfaceDesc desc;
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK_STATUS);
        // At least as large, not equal, so a loader that rounds texture sizes up still passes.
        EXPECT_GE(desc.width, static_cast<uint32_t>(e.width));
        EXPECT_GE(desc.height, static_cast<uint32_t>(e.height));
        // Released on each pass, so textures don't pile up and none outlives the device released
        // after the loop.
        texture->Release();
    }
    device->Release();
    gfx->Release();
}

TEST(GameReaders, EverySoundLoadsIntoABufferOfTheGameFormat) {
    // Kept by reference because its list of message boxes is checked once all the sounds have
    // loaded.
    WindowDouble& win = InstallWindowDouble();
    SoundDouble& sound = InstallSoundDouble();
    // The device goes into the global g_pDSound before the loop, since LoadWaveFile is handed
    // nothing but a path.
    ASSERT_EQ(CreateSoundDevice(nullptr, &g_pDSound), S_OK_STATUS);

    for (const char* name : datatest::kSounds) {
        SCOPED_TRACE(name);
        const std::string path = (datatest::DataDir() / name).string();
        const std::vector<uint8_t> file = datatest::ReadFile(path);
        // More than 44 bytes means there is at least some sample data, and it keeps the unsigned
        // subtraction below from wrapping round.
        ASSERT_GT(file.size(), 44u);
        SoundBuffer* buffer = LoadWaveFile(path.c_str());
        ASSERT_NE(buffer, nullptr);
        // The sound double's record shows what the loader asked for and wrote, which the test
        // compares with the raw file.
        const SoundBufferRecord* record = sound.Find(buffer);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->format.formatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(record->format.channels, 1);
        EXPECT_EQ(record->format.samplesPerSec, 22050u);
        EXPECT_EQ(record->format.bitsPerSample, 16);
        EXPECT_EQ(record->format.blockAlign, 2);
        // One channel of 16 bits makes 2 bytes per block, and 22050 blocks a second make 44100
        // bytes.
        EXPECT_EQ(record->format.avgBytesPerSec, 44100u);
        // The whole sample data arrives in the buffer, byte for byte.
        ASSERT_EQ(record->data.size(), file.size() - 44);
        // Skipping 44 bytes assumes the canonical header that DecodeWav insists on. The size check
        // above must stop the test first, or memcmp could read past the file's bytes.
        EXPECT_EQ(std::memcmp(record->data.data(), file.data() + 44, record->data.size()), 0);
        // Comes after the last use of the record, which describes this buffer.
        buffer->Release();
    }
    // A message box is how a loading problem would show up here, so an empty list means that none
    // was reported for any sound.
    EXPECT_TRUE(win.messageBoxes.empty());
    g_pDSound->Release();
    // Cleared so that later tests in the same program don't find a pointer to a released device.
    g_pDSound = nullptr;
}

}  // namespace
