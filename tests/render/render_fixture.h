#pragma once
// The render tests' surroundings: the window double (error reports become its
// message boxes), the graphics double with a device made by InitD3D, and the
// drawing globals released after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "double/GfxDouble.h"
#include "double/WindowDouble.h"
#include "game/GameState.h"
#include "render/QuadBuffer.h"
#include "render/Scene.h"
#include "render/SpriteImg.h"
#include "support/game_globals.h"
#include "support/shown_reports.h"

template <typename T>
void ReleaseObject(T*& object) {
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// Back to a new sprite, releasing what it made.
inline void EmptySprite(SpriteImg& sprite) {
    if (sprite.ownsTexture)
        ReleaseObject(sprite.texture);
    sprite.texture = nullptr;
    ReleaseObject(sprite.vertexBuffer);
    sprite.x = sprite.y = 0.0;
    sprite.width = sprite.height = 0;
    sprite.ownsTexture = false;
}

inline void ReleaseSceneGlobals() {
    EmptySprite(g_splashScreen);
    EmptySprite(g_logoScreen);
    delete g_pBitmapFont;
    g_pBitmapFont = nullptr;
    ReleaseObject(g_pFont);
    ReleaseObject(g_pBackgroundTexture);
    ReleaseObject(g_pBackgroundVB);
    ReleaseObject(g_pd3dDevice);
    ReleaseObject(g_pD3D);
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        gfx_ = &InstallGfxDouble();
        ResetGameGlobals();
        ReleaseSceneGlobals();
        ASSERT_EQ(InitD3D(kWindow()), 0);
        gfx_->ClearRecords();
    }
    void TearDown() override {
        ReleaseSceneGlobals();
        ResetGameGlobals();
    }

    static WindowHandle kWindow() {
        return reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(0x5150));
    }

    // A texture of the device, for objects that only borrow one.
    GfxTexture* MakeTexture(const std::string& name, uint32_t width = 64, uint32_t height = 64) {
        gfx_->AddPicture(name, width, height);
        GfxTexture* texture = nullptr;
        EXPECT_EQ(CreateTextureFromFileEx(g_pd3dDevice, name.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8,
                                          POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT,
                                          kColourKeyMagenta, nullptr, nullptr, &texture),
                  0);
        return texture;
    }
    GfxVertexBuffer* MakeQuadBuffer() {
        GfxVertexBuffer* buffer = nullptr;
        EXPECT_EQ(g_pd3dDevice->CreateVertexBuffer(kQuadBytes, USAGE_WRITEONLY, FVF_QUAD,
                                                   POOL_MANAGED, &buffer),
                  0);
        return buffer;
    }

    WindowDouble* win_ = nullptr;
    GfxDouble* gfx_ = nullptr;
};
