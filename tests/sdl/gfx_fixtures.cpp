/*
 * Builds picture files in memory and draws them on a 640 x 480 offscreen device, so that tests can
 * compare pixels. Dds and Dxt turn texels, held as 0xAARRGGBB, into the bytes of a file; once on
 * disk, Load makes a texture of it, and Frame or Read draws it and hands back the result. Textures
 * and quads stay in owned_ until the destructor, so callers must not release them. Most failures
 * are reported with EXPECT, which lets the test run on.
 */
#include "gfx_fixtures.h"

#include <squish.h>
#include <unistd.h>
#include <cstring>

namespace gfxtest {

// The channel masks in the header must match the bytes written below, and t must hold w * h
// texels, which is not checked. Only the 32-bit layout keeps alpha.
Bytes Dds(int w, int h, const Texels& t, DdsLayout layout) {
    const uint32_t bits = layout == DdsLayout::Argb32 ? 32 : layout == DdsLayout::Rgb24 ? 24 : 16;
    Bytes b;
    if (layout == DdsLayout::Argb32) {
        b = DdsHeader(w, h, 0x40 | 0x1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, w * 4);
    } else if (layout == DdsLayout::Rgb24) {
        b = DdsHeader(w, h, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, w * 3);
    } else {
        b = DdsHeader(w, h, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0, w * 2);
    }
    for (uint32_t c : t) {
        if (bits == 16) {
            uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
            // Keeps the top 5, 6 and 5 bits. For 0xFFC08040, red gives 24 << 11, green 32 << 5 and
            // blue 8, together 0xC408.
            Put16(b, (r >> 3) << 11 | (g >> 2) << 5 | bl >> 3);
            continue;
        }
        // Lowest byte first, so the file holds blue, green, red and then alpha, as the masks say.
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c >> 16));
        if (bits == 32) {
            b.push_back(static_cast<uint8_t>(c >> 24));
        }
    }
    return b;
}

// kind must be 1, 3 or 5: it picks the compressor's format and also becomes the last character of
// the file's format code.
Bytes Dxt(int w, int h, const Texels& t, int kind) {
    const int flags = kind == 1 ? squish::kDxt1 : kind == 3 ? squish::kDxt3 : squish::kDxt5;
    // squish takes bytes in the order red, green, blue, alpha, not the texels' own layout.
    std::vector<uint8_t> rgba;
    for (uint32_t c : t) {
        rgba.push_back(static_cast<uint8_t>(c >> 16));
        rgba.push_back(static_cast<uint8_t>(c >> 8));
        rgba.push_back(static_cast<uint8_t>(c));
        rgba.push_back(static_cast<uint8_t>(c >> 24));
    }
    // Storage is counted in blocks of 4 x 4 texels, 8 bytes each for DXT1 and 16 for the others: 8
    // x 16 in DXT1 is 2 * 4 * 8 = 64 bytes.
    Bytes blocks(static_cast<size_t>(squish::GetStorageRequirements(w, h, flags)));
    squish::CompressImage(rgba.data(), w, h, blocks.data(), flags | squish::kColourRangeFit);
    const char fourCC[4] = {'D', 'X', 'T', static_cast<char>('0' + kind)};
    // The first letter goes in the lowest byte, so a little-endian write spells the code in
    // reading order.
    uint32_t code = static_cast<uint8_t>(fourCC[0]) | static_cast<uint8_t>(fourCC[1]) << 8 |
                    static_cast<uint8_t>(fourCC[2]) << 16 |
                    static_cast<uint32_t>(static_cast<uint8_t>(fourCC[3])) << 24;
    Bytes b = DdsHeader(w, h, 0x4, code, 0, 0, 0, 0, 0, static_cast<uint32_t>(blocks.size()));
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

OffscreenDevice::OffscreenDevice() {
    EXPECT_TRUE(InstallSdlOffscreenGraphics(640, 480));
    system_ = CreateGfxSystem(GFX_SDK_VERSION);
    EXPECT_NE(system_, nullptr);
    // ASSERT cannot be used in a constructor, so a missing system is reported above and the rest
    // is skipped.
    if (system_ == nullptr) {
        return;
    }
    PresentParams params;
    params.windowed = true;
    params.swapEffect = SWAPEFFECT_DISCARD;
    params.backBufferFormat = FMT_X8R8G8B8;
    EXPECT_EQ(system_->CreateDevice(ADAPTER_DEFAULT, DEVTYPE_HAL, nullptr,
                                    CREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_),
              S_OK_STATUS);
    if (device_ != nullptr) {
        SetGameStates();
    }
}

// The caller keeps ownership of the device, but its transforms and blend states are overwritten
// here.
OffscreenDevice::OffscreenDevice(GfxDevice* borrowed) : device_(borrowed), borrowed_(true) {
    SetGameStates();
}

void OffscreenDevice::SetGameStates() {
    Matrix4 m;
    // Puts the origin in the centre with y upwards: x runs from -320 to 320 and y from -240 to
    // 240.
    MatrixOrthoLH(&m, 640.0f, 480.0f, 0.0f, 1.0f);
    device_->SetTransform(TS_PROJECTION, &m);
    MatrixIdentity(&m);
    device_->SetTransform(TS_WORLD, &m);
    device_->SetTransform(TS_VIEW, &m);
    device_->SetRenderState(RS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    device_->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    // Texture times vertex colour; the white vertices of Quad leave the texture's alpha as it is.
    device_->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
    device_->SetRenderState(RS_LIGHTING, 0);
}

OffscreenDevice::~OffscreenDevice() {
    // Newest first, and all before the device that made them.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
        (*it)->Release();
    }
    if (device_ != nullptr && !borrowed_) {
        device_->Release();
    }
    if (system_ != nullptr) {
        system_->Release();
    }
    SetGfxCopyPath(true);
}

// A failed load returns null without failing the test, so broken files can be tried too.
GfxTexture* OffscreenDevice::Load(const std::string& path, uint32_t key) {
    GfxTexture* texture = nullptr;
    Status s =
        CreateTextureFromFileEx(device_, path.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8, POOL_MANAGED,
                                FILTER_DEFAULT, FILTER_DEFAULT, key, nullptr, nullptr, &texture);
    if (Failed(s)) {
        return nullptr;
    }
    owned_.push_back(texture);
    return texture;
}

GfxVertexBuffer* OffscreenDevice::Quad(float w, float h) {
    GfxVertexBuffer* vb = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(96, USAGE_WRITEONLY, FVF_QUAD, POOL_MANAGED, &vb),
              S_OK_STATUS);
    owned_.push_back(vb);
    uint8_t* bytes = nullptr;
    EXPECT_EQ(vb->Lock(0, 96, &bytes, 0), S_OK_STATUS);
    const float hw = w * 0.5f, hh = h * 0.5f;
    // Clockwise from the top left, as a fan. The texture's v grows downwards while y grows
    // upwards, so v = 0 goes with +hh.
    const QuadVertex quad[4] = {{-hw, hh, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f},
                                {hw, hh, 1.0f, 0xFFFFFFFF, 1.0f, 0.0f},
                                {hw, -hh, 1.0f, 0xFFFFFFFF, 1.0f, 1.0f},
                                {-hw, -hh, 1.0f, 0xFFFFFFFF, 0.0f, 1.0f}};
    std::memcpy(bytes, quad, sizeof(quad));
    vb->Unlock();
    return vb;
}

// Must run inside the callback given to Frame, since drawing needs an open scene.
void OffscreenDevice::Draw(GfxTexture* texture, GfxVertexBuffer* quad, float x, float y) {
    Matrix4 m;
    MatrixTranslation(&m, x, y, 0.0f);
    EXPECT_EQ(device_->SetTransform(TS_WORLD, &m), S_OK_STATUS);
    EXPECT_EQ(device_->SetTexture(0, texture), S_OK_STATUS);
    EXPECT_EQ(device_->SetVertexShader(FVF_QUAD), S_OK_STATUS);
    EXPECT_EQ(device_->SetStreamSource(0, quad, 24), S_OK_STATUS);
    EXPECT_EQ(device_->DrawPrimitive(PT_TRIANGLEFAN, 0, 2), S_OK_STATUS);
}

OffscreenFrame OffscreenDevice::Frame(uint32_t clear, const std::function<void()>& draws) {
    EXPECT_EQ(device_->Clear(0, nullptr, CLEAR_TARGET, clear, 1.0f, 0), S_OK_STATUS);
    EXPECT_EQ(device_->BeginScene(), S_OK_STATUS);
    draws();
    EXPECT_EQ(device_->EndScene(), S_OK_STATUS);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK_STATUS);
    OffscreenFrame frame;
    EXPECT_TRUE(ReadOffscreenFrame(&frame));
    return frame;
}

// Draws the texture at one texel per pixel and reads it back row by row from the top. It must fit
// in 640 x 480. For 64 x 32 the centre is (-288, 224), so the quad covers x from -320 to -256 and
// y from 240 down to 208.
Texels OffscreenDevice::Read(GfxTexture* texture, int w, int h) {
    GfxVertexBuffer* quad = Quad(static_cast<float>(w), static_cast<float>(h));
    // With blending on, translucent texels would mix with the clear colour; it is switched back on
    // below because SetGameStates promises it to later draws.
    device_->SetRenderState(RS_ALPHABLENDENABLE, 0);
    // Centred so that the top left texel lands on pixel (0, 0).
    OffscreenFrame frame = Frame(0x12345678, [&] {
        Draw(texture, quad, -320.0f + static_cast<float>(w) * 0.5f,
             240.0f - static_cast<float>(h) * 0.5f);
    });
    device_->SetRenderState(RS_ALPHABLENDENABLE, 1);
    Texels out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            out.push_back(frame.At(x, y));
        }
    }
    return out;
}

}  // namespace gfxtest
