// Fuzz target: a picture file's bytes through the header reader, the
// completeness check and the decoders (.dds, .tga, .bmp), then both colour
// keys the game uses.
#include <cstdint>
#include <vector>

#include "common/Picture.h"
#include "sdl/GfxSdl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    ImageInfo info;
    const bool headerOk = Succeeded(picture::ReadInfo(bytes.data(), bytes.size(), &info));
    (void)picture::CheckComplete(bytes.data(), bytes.size());
    DecodedPicture decoded;
    if (Succeeded(DecodePicture(bytes, &decoded))) {
        if (!headerOk || decoded.width != info.width || decoded.height != info.height ||
            decoded.texels.size() != size_t{decoded.width} * decoded.height) {
            __builtin_trap();  // a decoded picture always matches its header
        }
        picture::ApplyColourKey(decoded.texels.data(), decoded.texels.size(), 0xFFFF00FFu);
        picture::ApplyColourKey(decoded.texels.data(), decoded.texels.size(), 0x00FF00FFu);
    }
    return 0;
}
