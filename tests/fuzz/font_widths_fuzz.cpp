// Fuzz target: the bitmap font's width table ("font_courier_new.dat") read by
// the render set-up, then every character code measured and drawn with it.
#include <cstdint>

#include "double/GfxDouble.h"
#include "double/WindowDouble.h"
#include "fuzz_support.h"
#include "render/FontText.h"
#include "render/Scene.h"

// Writes the input out as the font's width file, has SetupRenderStates load it, then measures and
// draws text with the resulting widths. The doubles and the device are made once and serve all
// inputs, so their records are emptied each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WindowDouble& win = InstallWindowDouble();
    static GfxDouble& gfx = InstallGfxDouble();
    static bool ready = [] {
        fuzz::EnterScratchDirectory();
        gfx.AddPicture(kBitmapFontTexture, 256, 256);
        gfx.requireScene = false;
        return Succeeded(InitD3D(nullptr));
    }();
    if (!ready) {
        __builtin_trap();
    }
    fuzz::WriteInput(kBitmapFontWidths, data, size);
    win.messageBoxes.clear();
    win.calls.clear();
    win.traces.clear();
    gfx.ClearRecords();
    SetupRenderStates(640.0f, 480.0f);
    char text[257];
    // A zero byte would end the string at its first place, so a space takes the place of code 0.
    for (int c = 0; c < 256; ++c) {
        text[c] = static_cast<char>(c == 0 ? ' ' : c);
    }
    text[256] = 0;
    (void)FontTextWidth(text, 1.0f);
    DrawFontText(text, 256, 10.0f, 10.0f, 0xFFFFFFFFu, 2.0f);
    DrawFontText(text + 128, -1, -50.0f, 470.0f, 0xFFFFFFFFu, 1.0f);
    return 0;
}
