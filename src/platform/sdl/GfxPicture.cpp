// Picture decoding: .dds with our own reader (bit-mask layouts and DXT blocks
// through libsquish), .tga and .bmp through SDL_image, all to ARGB texels.
#include <SDL_image.h>
#include <squish.h>

#include <memory>

#include "../common/Picture.h"
#include "GfxSdl.h"

namespace {

// One channel of a bit-mask layout: where it sits and how to widen it to 8 bits.
struct Channel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t max = 0;  // mask >> shift

    // A mask of 0x07E0 gives shift 5 and max 63. An empty mask leaves max at 0, which Widen takes
    // as "no such channel".
    explicit Channel(uint32_t m) : mask(m) {
        if (mask == 0) {
            return;
        }
        // The loop ends only because some bit of the mask is set; the early return above keeps an
        // empty mask out of it.
        while (((mask >> shift) & 1) == 0) {
            ++shift;
        }
        max = mask >> shift;
    }
    uint32_t Widen(uint32_t pixel, uint32_t absent) const {
        if (max == 0) {
            return absent;
        }
        // Adding half of max rounds to the nearest step. In a 5-bit channel 16 gives (4080 + 15) /
        // 31 = 132, and the full 31 gives 255.
        return (((pixel & mask) >> shift) * 255 + max / 2) / max;
    }
};

Status DecodeBitMasks(const picture::DdsHeader& h, const uint8_t* data, size_t size,
                      DecodedPicture* out) {
    const uint32_t bytesPerPixel = h.bitCount / 8;
    // Rows are taken as packed, with no padding between them. The 64-bit type keeps width times
    // bytes from wrapping at 32 bits.
    const uint64_t pitch = uint64_t{h.width} * bytesPerPixel;
    // A 4 by 4 picture of 32 bits needs 16 * 4 = 64 bytes after the header. The loops below do no
    // bounds checks of their own, so they rely on this one.
    if (picture::kDdsHeaderBytes + pitch * h.height > size) {
        return ERR_INVALIDDATA;  // truncated
    }
    // With no colour mask every pixel would come out black, so such a header is refused before
    // anything is written to the output.
    if (h.redMask == 0 && h.greenMask == 0 && h.blueMask == 0) {
        return ERR_INVALIDDATA;
    }
    const bool hasAlpha = (h.pixelFlags & picture::DDPF_ALPHAPIXELS) != 0;
    const Channel red(h.redMask), green(h.greenMask), blue(h.blueMask);
    // The alpha mask counts only when the header's flag says so. Otherwise the channel is empty
    // and Widen returns 255, which makes the picture opaque.
    const Channel alpha(hasAlpha ? h.alphaMask : 0);
    out->width = h.width;
    out->height = h.height;
    out->texels.resize(size_t{h.width} * h.height);
    const uint8_t* row = data + picture::kDdsHeaderBytes;
    uint32_t* texel = out->texels.data();
    for (uint32_t y = 0; y < h.height; ++y, row += pitch) {
        const uint8_t* p = row;
        for (uint32_t x = 0; x < h.width; ++x, p += bytesPerPixel) {
            uint32_t pixel = 0;
            // The pixel is put together byte by byte, lowest first, so neither alignment nor the
            // machine's byte order matters: E0 07 becomes 0x07E0.
            for (uint32_t b = 0; b < bytesPerPixel; ++b) {
                pixel |= static_cast<uint32_t>(p[b]) << (8 * b);
            }
            *texel++ = alpha.Widen(pixel, 255) << 24 | red.Widen(pixel, 0) << 16 |
                       green.Widen(pixel, 0) << 8 | blue.Widen(pixel, 0);
        }
    }
    return S_OK_STATUS;
}

Status DecodeBlocks(const picture::DdsHeader& h, const uint8_t* data, size_t size,
                    DecodedPicture* out) {
    int flags = 0;
    switch (h.fourCC) {
        case picture::FourCC('D', 'X', 'T', '1'):
            flags = squish::kDxt1;
            break;
        case picture::FourCC('D', 'X', 'T', '2'):  // premultiplied: drawn as stored
        case picture::FourCC('D', 'X', 'T', '3'):
            flags = squish::kDxt3;
            break;
        case picture::FourCC('D', 'X', 'T', '4'):
        case picture::FourCC('D', 'X', 'T', '5'):
            flags = squish::kDxt5;
            break;
        default:
            return ERR_INVALIDDATA;  // other compressed layouts are not read
    }
    const uint64_t blockBytes = flags == squish::kDxt1 ? 8 : 16;
    const uint64_t needed = uint64_t{(h.width + 3) / 4} * ((h.height + 3) / 4) * blockBytes;
    if (picture::kDdsHeaderBytes + needed > size) {
        return ERR_INVALIDDATA;
    }
    // Decompressed into the texels themselves (RGBA bytes), then turned into
    // ARGB where they are: the picture costs its texels only.
    out->width = h.width;
    out->height = h.height;
    out->texels.resize(size_t{h.width} * h.height);
    auto* rgba = reinterpret_cast<uint8_t*>(out->texels.data());
    squish::DecompressImage(rgba, static_cast<int>(h.width), static_cast<int>(h.height),
                            data + picture::kDdsHeaderBytes, flags);
    for (size_t i = 0; i < out->texels.size(); ++i) {
        const uint8_t* p = rgba + i * 4;
        out->texels[i] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                         static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    return S_OK_STATUS;
}

// Lets SurfacePtr free its surface on each early return of DecodeWithSdlImage.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

Status DecodeWithSdlImage(const std::vector<uint8_t>& bytes, picture::FileKind kind,
                          DecodedPicture* out) {
    // The header is checked first, so no size SDL_image would refuse late (or
    // allocate absurdly for) gets that far.
    ImageInfo info;
    if (Failed(picture::ReadInfo(bytes.data(), bytes.size(), &info)) ||
        Failed(picture::CheckComplete(bytes.data(), bytes.size()))) {
        return ERR_INVALIDDATA;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        return ERR_OUTOFMEMORY;
    }
    SurfacePtr loaded(kind == picture::FileKind::Tga ? IMG_LoadTGA_RW(rw) : IMG_LoadBMP_RW(rw));
    SDL_RWclose(rw);
    if (!loaded || loaded->w <= 0 || loaded->h <= 0) {
        return ERR_INVALIDDATA;
    }
    // Keyed or blended source pixels must come across as they are.
    SDL_SetColorKey(loaded.get(), SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(loaded.get(), SDL_BLENDMODE_NONE);
    // Copied once, straight into the texels (a surface over their memory):
    // the picture costs what SDL_image decoded and its texels.
    out->width = static_cast<uint32_t>(loaded->w);
    out->height = static_cast<uint32_t>(loaded->h);
    out->texels.resize(size_t{out->width} * out->height);
    SurfacePtr argb(SDL_CreateRGBSurfaceWithFormatFrom(out->texels.data(), loaded->w, loaded->h, 32,
                                                       loaded->w * 4, SDL_PIXELFORMAT_ARGB8888));
    if (!argb || SDL_BlitSurface(loaded.get(), nullptr, argb.get(), nullptr) != 0) {
        out->texels.clear();
        return argb ? ERR_FAIL : ERR_OUTOFMEMORY;
    }
    if (!SDL_ISPIXELFORMAT_ALPHA(loaded->format->format)) {
        for (uint32_t& texel : out->texels) {
            texel |= 0xFF000000u;
        }
    }
    return S_OK_STATUS;
}

}  // namespace

Status DecodeDds(const uint8_t* data, size_t size, DecodedPicture* out) {
    picture::DdsHeader h;
    Status status = picture::ParseDdsHeader(data, size, &h);
    if (Failed(status)) {
        return status;
    }
    // The flag alone picks the path: a four-character code means compressed blocks, anything else
    // is read through the channel masks.
    if ((h.pixelFlags & picture::DDPF_FOURCC) != 0) {
        return DecodeBlocks(h, data, size, out);
    }
    return DecodeBitMasks(h, data, size, out);
}

Status DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture* out) {
    *out = DecodedPicture{};
    // The kind is told from the bytes, not from a file name. The output was emptied first, so an
    // unknown kind leaves an empty picture.
    switch (picture::DetectKind(bytes.data(), bytes.size())) {
        case picture::FileKind::Dds:
            return DecodeDds(bytes.data(), bytes.size(), out);
        case picture::FileKind::Tga:
            return DecodeWithSdlImage(bytes, picture::FileKind::Tga, out);
        case picture::FileKind::Bmp:
            return DecodeWithSdlImage(bytes, picture::FileKind::Bmp, out);
        case picture::FileKind::Unknown:
            break;
    }
    return ERR_INVALIDDATA;
}

Status LoadPictureFile(const char* path, DecodedPicture* out) {
    if (path == nullptr || out == nullptr) {
        return ERR_INVALIDCALL;
    }
    // The header first: a file that is no picture, or claims a size larger
    // than any the game takes, is not read whole.
    ImageInfo info;
    Status status = picture::ReadFileInfo(path, &info);
    if (Failed(status)) {
        return status;  // missing, unreadable (and why), or no picture file
    }
    std::vector<uint8_t> bytes;
    status = picture::ReadWholeFile(picture::NormalisePath(path), &bytes);
    if (Failed(status)) {
        return status;
    }
    return DecodePicture(bytes, out);
}
