#pragma once
// Small picture files written by the graphics tests (.tga plain and RLE, .bmp,
// .dds bit-mask and DXT), a temporary directory for them, and the offscreen
// device set up with the game's render states.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "sdl/GfxOffscreen.h"
#include "support/temp_dir.h"

namespace gfxtest {

using Texels = std::vector<uint32_t>;  // ARGB, rows top to bottom
using Bytes = std::vector<uint8_t>;

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// A picture of w x h texels whose texel (x, y) is f(x, y).
inline Texels Make(int w, int h, const std::function<uint32_t(int, int)>& f) {
    Texels t(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            t[static_cast<size_t>(y) * w + x] = f(x, y);
        }
    }
    return t;
}

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// 32-bit (with alpha) or 24-bit TGA, top-left origin unless bottomUp; RLE packs
// runs of equal texels.
inline Bytes Tga(int w, int h, const Texels& t, int bits, bool rle, bool bottomUp = false) {
    Bytes b;
    b.push_back(0);
    b.push_back(0);
    b.push_back(rle ? 10 : 2);
    for (int i = 0; i < 5; ++i) {
        b.push_back(0);
    }
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, static_cast<uint32_t>(w));
    Put16(b, static_cast<uint32_t>(h));
    b.push_back(static_cast<uint8_t>(bits));
    b.push_back(static_cast<uint8_t>((bits == 32 ? 8 : 0) | (bottomUp ? 0 : 0x20)));
    auto pixel = [&](uint32_t c) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c >> 16));
        if (bits == 32) {
            b.push_back(static_cast<uint8_t>(c >> 24));
        }
    };
    for (int row = 0; row < h; ++row) {
        int y = bottomUp ? h - 1 - row : row;
        const uint32_t* line = &t[static_cast<size_t>(y) * w];
        if (!rle) {
            for (int x = 0; x < w; ++x) {
                pixel(line[x]);
            }
            continue;
        }
        for (int x = 0; x < w;) {
            int run = 1;
            while (x + run < w && run < 128 && line[x + run] == line[x]) {
                ++run;
            }
            if (run > 1) {
                b.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
                pixel(line[x]);
                x += run;
            } else {
                b.push_back(0);  // a raw packet of one texel
                pixel(line[x]);
                ++x;
            }
        }
    }
    return b;
}

// 24-bit BMP, bottom-up rows padded to four bytes.
inline Bytes Bmp24(int w, int h, const Texels& t) {
    const int pitch = (w * 3 + 3) & ~3;
    Bytes b = {'B', 'M'};
    Put32(b, static_cast<uint32_t>(54 + pitch * h));
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i) {
        Put32(b, 0);
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = t[static_cast<size_t>(y) * w + x];
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
        }
        for (int p = w * 3; p < pitch; ++p) {
            b.push_back(0);
        }
    }
    return b;
}

inline Bytes DdsHeader(int w, int h, uint32_t pfFlags, uint32_t fourCC, uint32_t bits, uint32_t r,
                       uint32_t g, uint32_t bl, uint32_t a, uint32_t pitch) {
    Bytes b = {'D', 'D', 'S', ' '};
    Put32(b, 124);
    Put32(b, 0x1 | 0x2 | 0x4 | 0x1000 | (fourCC != 0 ? 0x80000 : 0x8));
    Put32(b, static_cast<uint32_t>(h));
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, pitch);
    Put32(b, 0);  // depth
    Put32(b, 1);  // mip levels
    for (int i = 0; i < 11; ++i) {
        Put32(b, 0);
    }
    Put32(b, 32);
    Put32(b, pfFlags);
    Put32(b, fourCC);
    Put32(b, bits);
    Put32(b, r);
    Put32(b, g);
    Put32(b, bl);
    Put32(b, a);
    Put32(b, 0x1000);  // caps: texture
    for (int i = 0; i < 4; ++i) {
        Put32(b, 0);
    }
    return b;
}

// Bit-mask DDS: 32-bit ARGB, 24-bit RGB or 16-bit 565.
enum class DdsLayout { Argb32, Rgb24, Rgb565 };
Bytes Dds(int w, int h, const Texels& t, DdsLayout layout);
// DXT1, DXT3 or DXT5 (1, 3, 5), compressed with libsquish.
Bytes Dxt(int w, int h, const Texels& t, int kind);

// The offscreen device with the game's states: orthographic 640 x 480
// projection, identity view and world, source-alpha blending, texture alpha
// times vertex alpha, no lighting.
// The score's text font: bold Courier New, 16 pixels high.
inline FontDesc ScoreFont() {
    FontDesc desc;
    desc.height = -16;
    desc.weight = 700;
    std::strcpy(desc.faceName, "Courier New");
    return desc;
}

class OffscreenDevice {
public:
    OffscreenDevice();
    // Another device (a window's), given the same states; it stays the caller's.
    explicit OffscreenDevice(GfxDevice* borrowed);
    ~OffscreenDevice();
    GfxDevice* device() const { return device_; }

    GfxTexture* Load(const std::string& path, uint32_t key = 0);  // null if it failed
    // A sprite-style quad of w x h centred on its origin (fan order, white).
    GfxVertexBuffer* Quad(float w, float h);
    // One frame: clear, fn's draws inside the scene, present; then its pixels.
    OffscreenFrame Frame(uint32_t clear, const std::function<void()>& draws);
    // Draws a quad buffer with a texture at (x, y) screen units.
    void Draw(GfxTexture* texture, GfxVertexBuffer* quad, float x, float y);
    // What a texture holds: drawn 1:1 with blending off at the top left.
    Texels Read(GfxTexture* texture, int w, int h);

private:
    GfxSystem* system_ = nullptr;
    GfxDevice* device_ = nullptr;
    bool borrowed_ = false;
    std::vector<PlatformObject*> owned_;
    void SetGameStates();
};

}  // namespace gfxtest
