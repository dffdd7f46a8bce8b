// Picture headers: the size and format of .dds, .tga and .bmp files, read
// without decoding the pixels, and the helpers every picture reader shares.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Picture.h"

namespace picture {
namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Opens a picture file for reading. A missing file is ERR_FILENOTFOUND; one
// that is there but cannot be read says why (access denied, a directory, ...).
File OpenForReading(const std::string& path, Status* status) {
    errno = 0;
    // Only a regular file, opened without waiting: a FIFO would hold the game
    // up, a device such as /dev/zero never ends.
    File file(nullptr, &std::fclose);
    // O_NONBLOCK lets the open of a FIFO return without a writer, O_NOCTTY keeps a terminal from
    // becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs started
    // later.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *status = StatusFromErrno(errno);
        return file;
    }
    // The check is made on the open descriptor, not the path, so it describes the very file that
    // will be read even if the path is replaced meanwhile.
    struct stat st {};
    int error = fstat(fd, &st) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;  // opens, but is no picture's file
    }
    // Non-blocking mode was wanted for the open alone and is cleared before stdio reads. Each step
    // runs only while `error` is 0, so the first failure is the one reported.
    const int flags = error == 0 ? fcntl(fd, F_GETFL) : 0;
    if (error == 0 && (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
        error = errno;
    }
    if (error == 0) {
        // From here on the FILE owns the descriptor and fclose closes it. If fdopen fails, the
        // descriptor is still ours and is closed below.
        file.reset(fdopen(fd, "rb"));
        error = file ? 0 : errno;
    }
    if (error != 0) {
        // The reason is already saved in `error`, so a close that changes errno cannot hide it.
        close(fd);
        *status = StatusFromErrno(error);
    }
    return file;
}

// Why a read came short: the system's reason, or a file that ended early.
Status ReadFailure(FILE* file) {
    // Relies on the caller setting errno to 0 before the read; otherwise an older error could be
    // reported as the cause.
    return std::ferror(file) != 0 && errno != 0 ? StatusFromErrno(errno) : ERR_INVALIDDATA;
}

// With both sides at most 2048, a picture has at most 4,194,304 pixels, which keeps the later size
// sums far from overflow.
bool DimensionsOk(uint32_t width, uint32_t height) {
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension;
}

// A TGA has no signature at its start, so these plausibility tests are also what DetectKind
// recognises it by; loosening them lets more foreign files pass as TGA. Success also guarantees
// the 18 header bytes that TgaInfo and TgaComplete read without a check of their own.
bool TgaHeaderOk(const uint8_t* data, size_t size) {
    if (size < 18) {
        return false;
    }
    uint8_t mapType = data[1];
    uint8_t imageType = data[2];
    uint8_t depth = data[16];
    bool typeOk = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                  imageType == 10 || imageType == 11;
    bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    // Palette images (1, and 9 when run-length coded) must have a colour map. Other types may
    // carry one too, and TgaComplete then counts its bytes.
    bool mapped = imageType == 1 || imageType == 9;
    return typeOk && depthOk && mapType <= 1 && (!mapped || mapType == 1) &&
           DimensionsOk(Le16(data + 12), Le16(data + 14));
}

Status TgaInfo(const uint8_t* data, size_t size, ImageInfo* info) {
    if (!TgaHeaderOk(data, size)) {
        return ERR_INVALIDDATA;
    }
    info->width = Le16(data + 12);
    info->height = Le16(data + 14);
    // Drops the run-length bit, so 9, 10 and 11 become 1, 2 and 3 and a compressed picture reports
    // the same format as a plain one.
    uint8_t imageType = data[2] & 0x7;
    uint8_t depth = data[16];
    // The low four bits of the descriptor give the number of alpha bits. They only decide between
    // the two 15/16-bit formats; 32 bits is reported with alpha whatever they say.
    uint8_t alphaBits = data[17] & 0x0F;
    if (imageType == 2 && depth == 32) {
        info->format = FMT_A8R8G8B8;
    } else if (imageType == 2 && depth == 24) {
        info->format = FMT_R8G8B8;
    } else if (imageType == 2 && (depth == 15 || depth == 16)) {
        info->format = alphaBits != 0 ? FMT_A1R5G5B5 : FMT_X1R5G5B5;
    } else {
        info->format = FMT_UNKNOWN;  // palette or grey levels
    }
    return S_OK_STATUS;
}

Status BmpInfo(const uint8_t* data, size_t size, ImageInfo* info) {
    // 26 bytes are the 14-byte file header and the smallest info header, 12 bytes, which is enough
    // for every read in the first branch below.
    if (size < 26 || data[0] != 'B' || data[1] != 'M') {
        return ERR_INVALIDDATA;
    }
    uint32_t headerSize = Le32(data + 14);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bits = 0;
    // The 12-byte header stores its sizes as unsigned 16-bit values, so it cannot express a
    // top-down picture; the longer ones use signed 32-bit values.
    if (headerSize == 12) {
        width = Le16(data + 18);
        height = Le16(data + 20);
        bits = Le16(data + 24);
    } else if (headerSize >= 40 && headerSize <= 124 && size >= 14 + 40) {
        width = static_cast<int32_t>(Le32(data + 18));
        height = static_cast<int32_t>(Le32(data + 22));
        bits = Le16(data + 28);
    } else {
        return ERR_INVALIDDATA;
    }
    // The 64-bit type makes the negation valid even for -2147483648, which becomes 2147483648 and
    // is then refused as too large.
    if (height < 0) {
        height = -height;  // stored top-down
    }
    if (width <= 0 || !DimensionsOk(static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
        return ERR_INVALIDDATA;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return ERR_INVALIDDATA;
    }
    info->width = static_cast<uint32_t>(width);
    info->height = static_cast<uint32_t>(height);
    // Only the depth decides: colour masks are not consulted, and palette depths give FMT_UNKNOWN
    // with a valid size.
    info->format = bits == 24   ? FMT_R8G8B8
                   : bits == 32 ? FMT_X8R8G8B8
                   : bits == 16 ? FMT_X1R5G5B5
                                : FMT_UNKNOWN;
    return S_OK_STATUS;
}

PixelFormat DdsFormat(const DdsHeader& h) {
    // A four-character code takes precedence over the masks. An unlisted one is not an error here:
    // ReadInfo still succeeds, with FMT_UNKNOWN.
    if ((h.pixelFlags & DDPF_FOURCC) != 0) {
        switch (h.fourCC) {
            case FourCC('D', 'X', 'T', '1'):
                return FMT_DXT1;
            case FourCC('D', 'X', 'T', '2'):
                return FMT_DXT2;
            case FourCC('D', 'X', 'T', '3'):
                return FMT_DXT3;
            case FourCC('D', 'X', 'T', '4'):
                return FMT_DXT4;
            case FourCC('D', 'X', 'T', '5'):
                return FMT_DXT5;
            default:
                return FMT_UNKNOWN;
        }
    }
    // Alpha counts only when the flag is set and the mask is not empty. The 32-bit case also wants
    // the mask to be exactly the top byte, else the picture is reported as X8R8G8B8.
    bool alpha = (h.pixelFlags & DDPF_ALPHAPIXELS) != 0 && h.alphaMask != 0;
    if (h.bitCount == 32 && h.redMask == 0xFF0000 && h.greenMask == 0xFF00 && h.blueMask == 0xFF) {
        return alpha && h.alphaMask == 0xFF000000 ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
    }
    if (h.bitCount == 24) {
        return FMT_R8G8B8;
    }
    if (h.bitCount == 16 && h.redMask == 0xF800 && h.greenMask == 0x7E0 && h.blueMask == 0x1F) {
        return FMT_R5G6B5;
    }
    if (h.bitCount == 16 && h.redMask == 0x7C00 && h.greenMask == 0x3E0 && h.blueMask == 0x1F) {
        return alpha ? FMT_A1R5G5B5 : FMT_X1R5G5B5;
    }
    if (h.bitCount == 16 && h.redMask == 0xF00 && h.greenMask == 0xF0 && h.blueMask == 0xF) {
        return FMT_A4R4G4B4;
    }
    return FMT_UNKNOWN;
}

Status TgaComplete(const uint8_t* data, size_t size) {
    if (!TgaHeaderOk(data, size)) {
        return ERR_INVALIDDATA;
    }
    const uint64_t idLength = data[0];
    const uint64_t mapLength = data[1] == 1 ? Le16(data + 5) : 0;
    // Entry and pixel sizes are rounded up to whole bytes: 15 bits take (15 + 7) / 8 = 2.
    const uint64_t mapEntryBytes = (uint64_t{data[7]} + 7) / 8;
    const uint64_t bytesPerPixel = (uint64_t{data[16]} + 7) / 8;
    const uint64_t pixels = uint64_t{Le16(data + 12)} * Le16(data + 14);
    uint64_t at = 18 + idLength + mapLength * mapEntryBytes;
    if ((data[2] & 0x8) == 0) {
        // Without run-length coding the size is known at once: a 4 x 2 picture at 24 bits with no
        // id and no map needs 18 + 8 * 3 = 42 bytes.
        return at + pixels * bytesPerPixel <= size ? S_OK_STATUS : ERR_INVALIDDATA;
    }
    for (uint64_t done = 0; done < pixels;) {
        // A packet may push `at` beyond the data. This test catches that before the next packet
        // byte is read, and the final return catches it for the last packet.
        if (at >= size) {
            return ERR_INVALIDDATA;
        }
        const uint8_t packet = data[at++];
        // The low seven bits hold the count less one; the top bit marks a run that stores a single
        // pixel. At 24 bits, 0x83 covers 4 pixels with 3 bytes and 0x03 covers 4 pixels with 12.
        const uint64_t count = (packet & 0x7F) + 1;
        at += (packet & 0x80) != 0 ? bytesPerPixel : count * bytesPerPixel;
        done += count;
    }
    return at <= size ? S_OK_STATUS : ERR_INVALIDDATA;
}

Status BmpComplete(const uint8_t* data, size_t size) {
    ImageInfo info;
    // Must come first: it proves that 26 bytes exist for the short header and 54 for the longer
    // ones, which covers every fixed offset read below.
    if (Failed(BmpInfo(data, size, &info))) {
        return ERR_INVALIDDATA;
    }
    const uint32_t headerSize = Le32(data + 14);
    const uint64_t dataOffset = Le32(data + 10);
    const bool core = headerSize == 12;
    const uint32_t bits = core ? Le16(data + 24) : Le16(data + 28);
    const uint32_t compression = core ? 0 : Le32(data + 30);
    if (bits <= 8) {
        // A count of 0 stands for the full palette, and an excessive one is cut to it. At 8 bits
        // with a 40-byte header, 0 gives 256 entries of 4 bytes, so the file needs at least 14 +
        // 40 + 1024 = 1078 bytes.
        uint64_t colours = core ? 0 : Le32(data + 46);
        if (colours == 0 || colours > (1u << bits)) {
            colours = 1u << bits;
        }
        if (14 + uint64_t{headerSize} + colours * (core ? 3 : 4) > size) {
            return ERR_INVALIDDATA;
        }
    }
    // The offset is tested first, so that size - dataOffset cannot wrap. After that, 100 bytes of
    // runs may claim at most 12,800 pixels.
    if (compression == 1 || compression == 2) {
        // The runs are read with checks; what they can cover is bounded here.
        if (dataOffset >= size ||
            uint64_t{info.width} * info.height > (size - dataOffset) * kMaxRlePixelsPerByte) {
            return ERR_INVALIDDATA;
        }
        return S_OK_STATUS;
    }
    // Types 3 and 6 add colour masks but store their rows like type 0, so all three share the size
    // test below.
    if (compression != 0 && compression != 3 && compression != 6) {
        return ERR_INVALIDDATA;
    }
    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4
    // gives 16 bytes.
    const uint64_t pitch = (uint64_t{info.width} * bits + 31) / 32 * 4;
    return dataOffset + pitch * info.height <= size ? S_OK_STATUS : ERR_INVALIDDATA;
}

}  // namespace

Status CheckComplete(const uint8_t* data, size_t size) {
    switch (DetectKind(data, size)) {
        case FileKind::Tga:
            return TgaComplete(data, size);
        case FileKind::Bmp:
            return BmpComplete(data, size);
        // A DDS ends here as well, so ERR_INVALIDDATA says nothing about whether a .dds file is
        // whole.
        default:
            return ERR_INVALIDDATA;
    }
}

std::string NormalisePath(const char* path) {
    // A null path becomes an empty string, since building a std::string from null is undefined.
    std::string out = path != nullptr ? path : "";
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
    return out;
}

Status ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
    // Cleared before anything can fail, and again after a short read, so the caller finds no
    // partial data on an error.
    bytes->clear();
    Status status = S_OK_STATUS;
    File file = OpenForReading(path, &status);
    if (!file) {
        return status;
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        return ERR_INVALIDDATA;
    }
    long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return ERR_INVALIDDATA;  // an unseekable file is no picture file
    }
    // Tested before the resize, so an oversized file costs no memory.
    if (static_cast<unsigned long>(length) > kMaxFileBytes) {
        return ERR_INVALIDDATA;
    }
    bytes->resize(static_cast<size_t>(length));
    errno = 0;
    // An empty file succeeds with an empty vector. A file that shrinks after being measured comes
    // up short and gives ERR_INVALIDDATA.
    if (length > 0 && std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size()) {
        bytes->clear();
        return ReadFailure(file.get());
    }
    return S_OK_STATUS;
}

FileKind DetectKind(const uint8_t* data, size_t size) {
    // The signatures go before the TGA test, which rests on plausibility alone and might accept
    // another kind's bytes.
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) {
        return FileKind::Dds;
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        return FileKind::Bmp;
    }
    if (TgaHeaderOk(data, size)) {
        return FileKind::Tga;
    }
    return FileKind::Unknown;
}

Status ParseDdsHeader(const uint8_t* data, size_t size, DdsHeader* header) {
    // The length test comes first and covers every offset read below. 124 and 32 are the sizes
    // that the header and its pixel format block must state for themselves.
    if (size < kDdsHeaderBytes || std::memcmp(data, "DDS ", 4) != 0 || Le32(data + 4) != 124 ||
        Le32(data + 76) != 32) {
        return ERR_INVALIDDATA;
    }
    // Filled locally and copied out at the end, so the caller's header is untouched when a check
    // fails.
    DdsHeader h;
    h.flags = Le32(data + 8);
    h.height = Le32(data + 12);
    h.width = Le32(data + 16);
    h.pitchOrLinearSize = Le32(data + 20);
    h.pixelFlags = Le32(data + 80);
    h.fourCC = Le32(data + 84);
    h.bitCount = Le32(data + 88);
    h.redMask = Le32(data + 92);
    h.greenMask = Le32(data + 96);
    h.blueMask = Le32(data + 100);
    h.alphaMask = Le32(data + 104);
    if (!DimensionsOk(h.width, h.height)) {
        return ERR_INVALIDDATA;
    }
    bool compressed = (h.pixelFlags & DDPF_FOURCC) != 0;
    bool rgb = (h.pixelFlags & DDPF_RGB) != 0;
    if (!compressed && !rgb) {
        return ERR_INVALIDDATA;  // luminance, YUV and other layouts are not read
    }
    // The bit count matters only for uncompressed pixels; with a four-character code it is not
    // checked.
    if (!compressed && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) {
        return ERR_INVALIDDATA;
    }
    *header = h;
    return S_OK_STATUS;
}

Status ReadInfo(const uint8_t* data, size_t size, ImageInfo* info) {
    if (data == nullptr || info == nullptr) {
        return ERR_INVALIDCALL;
    }
    switch (DetectKind(data, size)) {
        case FileKind::Dds: {
            DdsHeader h;
            Status status = ParseDdsHeader(data, size, &h);
            if (Failed(status)) {
                return status;
            }
            info->width = h.width;
            info->height = h.height;
            info->format = DdsFormat(h);
            return S_OK_STATUS;
        }
        case FileKind::Bmp:
            return BmpInfo(data, size, info);
        case FileKind::Tga:
            return TgaInfo(data, size, info);
        case FileKind::Unknown:
            break;
    }
    return ERR_INVALIDDATA;
}

Status ReadFileInfo(const char* path, ImageInfo* info) {
    if (path == nullptr || info == nullptr) {
        return ERR_INVALIDCALL;
    }
    Status status = S_OK_STATUS;
    File file = OpenForReading(NormalisePath(path), &status);
    if (!file) {
        return status;
    }
    // Enough for every kind: a DDS header takes all 128 bytes, while the BMP and TGA readers look
    // at no more than the first 54 and 18.
    uint8_t head[kDdsHeaderBytes];
    errno = 0;
    size_t got = std::fread(head, 1, sizeof(head), file.get());
    // A file shorter than the buffer is no failure in itself. ReadInfo gets the number of bytes
    // really read and refuses what is too short for its kind.
    if (got < sizeof(head) && std::ferror(file.get()) != 0) {
        return ReadFailure(file.get());
    }
    return ReadInfo(head, got, info);
}

void ApplyColourKey(uint32_t* texels, size_t count, uint32_t key) {
    if (key == 0) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        // The alpha byte is compared too: key 0xFF00FF00 leaves a texel of 0x0000FF00 as it is.
        if (texels[i] == key) {
            texels[i] = 0;
        }
    }
}

}  // namespace picture
