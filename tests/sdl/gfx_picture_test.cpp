// Picture files through the SDL graphics: each decoder on small pictures the
// test writes, the colour key, and files that are missing, cut short or junk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "common/Picture.h"
#include "fuzz/bomb_fixtures.h"
#include "gfx_fixtures.h"
#include "sdl/GfxSdl.h"
#include "support/allocation_meter.h"
#include "support/as_player.h"

namespace {
using namespace gfxtest;

// A 8 x 8 picture with every texel different (x in red, y in green).
uint32_t Gradient(int x, int y) {
    // With x and y at most 7 the steps of 32 end at 224, so no channel wraps. Alpha is 255 because
    // this picture also goes through formats that store no alpha.
    return Argb(255, 32 * x, 32 * y, 200);
}
// The same with an alpha ramp, for the formats that keep alpha.
uint32_t GradientAlpha(int x, int y) {
    // Past x + y = 8 the alpha no longer fits a byte and Argb's shift drops the high bits: 8 gives
    // 251, 9 gives 282, which lands as 26. File and expectation both come from this function, so
    // they wrap alike.
    return Argb(31 * (x + y) + 3, 32 * x, 32 * y, 200);
}
// Solid 4 x 4 blocks of colours that DXT stores exactly (DXT3 alpha in
// 4-bit steps, DXT5 alpha 0 or 255).
uint32_t Blocks(int x, int y, int kind) {
    // Each channel is all zeros or all ones, so cutting it to 5 or 6 bits and widening it again
    // changes nothing.
    static const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    uint32_t alpha = 255;
    if (kind == 3) {
        // x + y is at most 14, and 0x11 times a 4-bit value is that value repeated in both halves
        // of the byte: 14 gives 0xEE, which 4 bits hold as 0xE.
        alpha = 0x11 * static_cast<uint32_t>(x + y);
    } else if (kind == 5 && x < 4) {
        // The split at x = 4 lies on a block border, so no 4 x 4 block mixes the two alphas.
        alpha = 0;
    }
    // Picks the colour by quadrant: red top left, green top right, blue bottom left, white bottom
    // right.
    return alpha << 24 | colours[(x / 4) + 2 * (y / 4)];
}
// 565 keeps the top 5/6/5 bits, widened back by scaling.
uint32_t As565(uint32_t c) {
    uint32_t r = ((c >> 16) & 0xFF) >> 3, g = ((c >> 8) & 0xFF) >> 2, b = (c & 0xFF) >> 3;
    // Adding half the divisor rounds to the nearest value. Red 32 is kept as 4 and comes back as
    // 1035 / 31 = 33; green 32 is kept as 8 and comes back as 2071 / 63 = 32.
    return Argb(255, (r * 255 + 15) / 31, (g * 255 + 31) / 63, (b * 255 + 15) / 31);
}

// One file and what it must decode to. The expected function has to allow for what the format
// loses, as As565 does for the 16-bit layout; the size need only be given when it is not 8 x 8.
struct DecoderCase {
    const char* name;
    std::function<Bytes()> file;
    std::function<uint32_t(int, int)> expected;
    int width = 8, height = 8;
};

std::vector<DecoderCase> Cases() {
    const int w = 8, h = 8;
    // Fixes the kind, so that the same two-argument function can both paint the picture for the
    // encoder and serve as the expectation.
    auto blocks = [](int kind) { return [kind](int x, int y) { return Blocks(x, y, kind); }; };
    // The BMP is 5 x 3 to make the padding matter: 15 bytes of texels per row are filled up to 16.
    // At a width of 8 the 24 bytes would need none.
    return {
        {"tga32", [=] { return Tga(w, h, Make(w, h, GradientAlpha), 32, false); }, GradientAlpha},
        {"tga32_rle", [=] { return Tga(w, h, Make(w, h, blocks(3)), 32, true); }, blocks(3)},
        {"tga24_rle_bottom_up", [=] { return Tga(w, h, Make(w, h, Gradient), 24, true, true); },
         Gradient},
        {"bmp24_padded_rows", [] { return Bmp24(5, 3, Make(5, 3, Gradient)); }, Gradient, 5, 3},
        {"dds32", [=] { return Dds(w, h, Make(w, h, GradientAlpha), DdsLayout::Argb32); },
         GradientAlpha},
        {"dds24", [=] { return Dds(w, h, Make(w, h, Gradient), DdsLayout::Rgb24); }, Gradient},
        {"dds16_565", [=] { return Dds(w, h, Make(w, h, Gradient), DdsLayout::Rgb565); },
         [](int x, int y) { return As565(Gradient(x, y)); }},
        {"dxt1", [=] { return Dxt(w, h, Make(w, h, blocks(1)), 1); }, blocks(1)},
        {"dxt3", [=] { return Dxt(w, h, Make(w, h, blocks(3)), 3); }, blocks(3)},
        {"dxt5", [=] { return Dxt(w, h, Make(w, h, blocks(5)), 5); }, blocks(5)},
    };
}

// The device is declared after the directory and so is destroyed before it, while the picture
// files still exist.
class PictureTest : public ::testing::Test {
protected:
    TempDir dir;
    OffscreenDevice gfx;
};

TEST_F(PictureTest, EachDecoderGivesTheTexelsAndTheSize) {
    for (const DecoderCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The extension is the same for every format, so the loader has to tell them apart by
        // their contents.
        std::string path = dir.Write(std::string(c.name) + ".pic", c.file());
        ImageInfo info;
        ASSERT_EQ(GetImageInfoFromFile(path.c_str(), &info), S_OK_STATUS);
        EXPECT_EQ(info.width, static_cast<uint32_t>(c.width));
        EXPECT_EQ(info.height, static_cast<uint32_t>(c.height));
        GfxTexture* texture = gfx.Load(path);
        ASSERT_NE(texture, nullptr);
        SurfaceDesc desc;
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK_STATUS);
        EXPECT_EQ(desc.width, static_cast<uint32_t>(c.width));
        EXPECT_EQ(desc.height, static_cast<uint32_t>(c.height));
        // Compares whole ARGB values, so a wrong alpha fails as well as a wrong colour.
        EXPECT_EQ(gfx.Read(texture, c.width, c.height), Make(c.width, c.height, c.expected));
    }
}

TEST_F(PictureTest, CutShortHeaderOnlyAndJunkFilesFailWithoutReadingPastTheEnd) {
    // The fixed seed makes the noise the same in each run. The generator is shared by the loop, so
    // adding or moving a decoder case changes the noise of those after it.
    std::mt19937 random(7);
    for (const DecoderCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Bytes whole = c.file();
        // The first byte tells the formats apart: 'D' for DDS with 4 + 124 bytes before the
        // texels, 'B' for BMP with 54, and otherwise TGA with 18.
        const size_t header = whole[0] == 'D' ? 128 : whole[0] == 'B' ? 54 : 18;
        // Cuts inside the header, right after it, halfway through the data and one byte before the
        // end. The 102-byte BMP is cut to 3, 54, 78 and 101 bytes; the last lacks just a padding
        // byte and must still fail.
        for (size_t keep :
             {size_t{3}, header, header + (whole.size() - header) / 2, whole.size() - 1}) {
            SCOPED_TRACE(keep);
            Bytes cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(keep));
            std::string path = dir.Write("cut.pic", cut);
            EXPECT_EQ(gfx.Load(path), nullptr);
        }
        // The header kept, the pixels replaced by noise: decodes or fails, never crashes.
        Bytes noisy = whole;
        // Starting after the header keeps the size and format valid, so the noise reaches the
        // decoder itself, where it can upset run lengths and compressed blocks.
        for (size_t i = header; i < noisy.size(); ++i) {
            noisy[i] = static_cast<uint8_t>(random());
        }
        gfx.Load(dir.Write("noisy.pic", noisy));
    }
    Bytes junk(300);
    for (uint8_t& b : junk) {
        b = static_cast<uint8_t>(random());
    }
    junk[0] = 'x';  // no signature, and not a plausible TGA header
    junk[2] = 77;
    std::string path = dir.Write("junk.tga", junk);
    // Called directly because gfx.Load gives back just a pointer, and here the status matters too.
    GfxTexture* texture = nullptr;
    EXPECT_EQ(
        CreateTextureFromFileEx(gfx.device(), path.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8, POOL_MANAGED,
                                FILTER_DEFAULT, FILTER_DEFAULT, 0, nullptr, nullptr, &texture),
        ERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    ImageInfo info;
    EXPECT_EQ(GetImageInfoFromFile(path.c_str(), &info), ERR_INVALIDDATA);
}

TEST_F(PictureTest, AbsurdSizesAndUnsupportedLayoutsAreRefused) {
    // A header with no texels behind it. At four bytes each the picture would take 40,000,000,000
    // bytes, more than 32 bits can count, so a size worked out in 32 bits would wrap to a smaller
    // one.
    Bytes huge =
        DdsHeader(100000, 100000, 0x40 | 0x1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 400000);
    EXPECT_EQ(gfx.Load(dir.Write("huge.dds", huge)), nullptr);
    Bytes luminance = DdsHeader(4, 4, 0x20000, 0, 8, 0xFF, 0, 0, 0, 4);
    // The 16 bytes are all that 4 x 4 texels of 8 bits need, so the file is not short and the
    // refusal has to come from its layout.
    luminance.resize(luminance.size() + 16);
    EXPECT_EQ(gfx.Load(dir.Write("lum.dds", luminance)), nullptr);
    Bytes bc7 = DdsHeader(4, 4, 0x4, 0x30315844 /* "DX10" */, 0, 0, 0, 0, 0, 16);
    bc7.resize(bc7.size() + 64);
    EXPECT_EQ(gfx.Load(dir.Write("dx10.dds", bc7)), nullptr);
}

TEST_F(PictureTest, TinyCompressedFilesClaimingHugePicturesAreRefusedWithinTenMegabytes) {
    // Without the hooks nothing would be counted and the limit below would prove nothing.
    if (!AllocationMeter::Available()) {
        GTEST_SKIP() << "the allocation hooks come with the sanitizer build";
    }
    struct Case {
        const char* what;
        Bytes file;
    };
    // A run of two bytes gives at most 255 pixels, so the size of the data limits what it can
    // fill: 1024 bytes of 0xFF are 512 runs, or 130,560 pixels, against the 16,384,000 that 4096 x
    // 4000 claims.
    const Case cases[] = {
        {"1080-byte RLE8 of 16384 x 16384", bombs::HugeRle8()},
        {"125-byte RLE4 of 16384 x 16384", bombs::HugeRle4()},
        {"RLE8 of 4096 x 4096 in 2 kB",
         bombs::RleBmp(4096, 4096, 8, Bytes(2048, 0x10))},  // runs of 16: 16 k pixels at most
        {"RLE4 of 4096 x 4000 in 1 kB", bombs::RleBmp(4096, 4000, 4, Bytes(1024, 0xFF))},
        {"a picture wider than any the game has", bombs::RleBmp(4097, 1, 8, Bytes(64, 0x20))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("bomb.bmp", c.file);
        size_t asked = 0;
        Status status = S_OK_STATUS;
        {
            // The meter lives in a block of its own and is read before the block ends, so writing
            // the file and the test's own messages stay out of the count. Both the full load and
            // the size query are counted.
            const AllocationMeter meter;
            DecodedPicture decoded;
            status = LoadPictureFile(path.c_str(), &decoded);
            ImageInfo info;
            GetImageInfoFromFile(path.c_str(), &info);
            asked = meter.Bytes();
        }
        EXPECT_EQ(status, ERR_INVALIDDATA);
        // The texels of a 4096 x 4096 picture alone would take 64 MB, so setting memory aside on
        // the header's word goes over this limit.
        EXPECT_LT(asked, size_t{10} << 20) << "bytes asked of the allocator";
    }
    // A real RLE picture still loads: runs of one colour, row by row.
    Bytes rows;
    for (int y = 0; y < 64; ++y) {
        rows.insert(rows.end(), {64, 3, 0, 0});  // 64 pixels of colour 3, end of line
    }
    // The escape 0, 1 ends the bitmap, as 0, 0 ends a line.
    rows.insert(rows.end(), {0, 1});
    DecodedPicture decoded;
    ASSERT_EQ(
        LoadPictureFile(dir.Write("rle8.bmp", bombs::RleBmp(64, 64, 8, rows)).c_str(), &decoded),
        S_OK_STATUS);
    EXPECT_EQ(decoded.width, 64u);
    EXPECT_EQ(decoded.texels[0], 0xFF000030u);  // palette entry 3: blue 48
}

// The three kinds of file that compress the most: a picture of the largest
// size the game takes costs its decoded texels and one copy of them (besides
// the file's own bytes), and one a size larger is refused before anything is
// decoded.
TEST_F(PictureTest, TheLargestPictureCostsItsTexelsAndOneCopyAndALargerOneNothing) {
    if (!AllocationMeter::Available()) {
        GTEST_SKIP() << "the allocation hooks come with the sanitizer build";
    }
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. Each
        // builds a complete file for a square picture of the given side.
        Bytes (*make)(uint32_t);
    };
    const Case cases[] = {
        {"RLE8 BMP",
         [](uint32_t side) {
             Bytes rows;
             for (uint32_t y = 0; y < side; ++y) {
                 // The side must be a multiple of 128, or the last run would go past the end of
                 // the row. A row of 4096 pixels takes 32 runs, 64 bytes, and the end of line.
                 for (uint32_t x = 0; x < side; x += 128) {
                     rows.insert(rows.end(), {128, 3});  // 128 pixels of colour 3
                 }
                 rows.insert(rows.end(), {0, 0});  // end of line
             }
             rows.insert(rows.end(), {0, 1});
             return bombs::RleBmp(int32_t(side), int32_t(side), 8, rows);
         }},
        {"RLE TGA",
         [](uint32_t side) {
             Bytes b(18, 0);
             b[2] = 10;  // run-length true colour
             b[12] = uint8_t(side), b[13] = uint8_t(side >> 8);
             b[14] = uint8_t(side), b[15] = uint8_t(side >> 8);
             b[16] = 32;
             b[17] = 8;
             // The packet byte 0xFF is the run flag 0x80 plus 127, a run of 128, so five bytes
             // stand for 512 bytes of texels. Runs are counted over the whole picture, not row by
             // row.
             for (uint32_t n = 0; n < side * side; n += 128) {
                 b.insert(b.end(), {0xFF, 0x10, 0x20, 0x30, 0xFF});  // 128 pixels of one colour
             }
             return b;
         }},
        {"DXT1 DDS",
         [](uint32_t side) {
             Bytes b(128, 0);
             b[0] = 'D', b[1] = 'D', b[2] = 'S', b[3] = ' ';
             // This Put32 writes at a given offset in the header, unlike the one in the fixtures,
             // which appends. Fields not set here, such as the pitch and the mip count, stay zero.
             bombs::Put32(b, 4, 124);
             bombs::Put32(b, 8, 0x1007);
             bombs::Put32(b, 12, side);
             bombs::Put32(b, 16, side);
             bombs::Put32(b, 76, 32);
             bombs::Put32(b, 80, 0x4);  // a four-character code
             b[84] = 'D', b[85] = 'X', b[86] = 'T', b[87] = '1';
             // A DXT1 block takes 8 bytes for 4 x 4 texels, an eighth of their decoded size. The
             // side is widened before the multiplication so that the size is worked out in size_t.
             b.resize(128 + size_t(side / 4) * (side / 4) * 8, 0x55);
             return b;
         }},
    };
    for (const Case& c : cases) {
        // Doubling the side keeps it a multiple of 128 and of 4 if it was one before, so the
        // larger file is just as well formed and its size is the reason to refuse it.
        for (const uint32_t side : {picture::kMaxDimension, picture::kMaxDimension * 2}) {
            SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(side));
            const Bytes file = c.make(side);
            const std::string path = dir.Write("big.pic", file);
            size_t asked = 0;
            Status status = S_OK_STATUS;
            {
                const AllocationMeter meter;
                DecodedPicture decoded;
                status = LoadPictureFile(path.c_str(), &decoded);
                asked = meter.Bytes();
            }
            const size_t texels = size_t{side} * side * 4;
            if (side == picture::kMaxDimension) {
                EXPECT_EQ(status, S_OK_STATUS);
                // (and a little for the decoder's own bookkeeping)
                EXPECT_LE(asked, file.size() + 2 * texels + 64 * 1024)
                    << "bytes asked of the allocator";
            } else {
                EXPECT_EQ(status, ERR_INVALIDDATA);
                // The file itself may be read in full, but the 1 MB on top is far too little for
                // decoded texels.
                EXPECT_LT(asked, file.size() + (size_t{1} << 20)) << "bytes asked of the allocator";
            }
        }
    }
}

TEST_F(PictureTest, MissingFileAndBackslashPaths) {
    GfxTexture* texture = nullptr;
    std::string missing = dir.Path("nothing.bmp");
    EXPECT_EQ(CreateTextureFromFileEx(gfx.device(), missing.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8,
                                      POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT, 0, nullptr,
                                      nullptr, &texture),
              ERR_FILENOTFOUND);
    ImageInfo info;
    EXPECT_EQ(GetImageInfoFromFile(missing.c_str(), &info), ERR_FILENOTFOUND);

    std::string path = dir.Write("Back.bmp", Bmp24(4, 2, Make(4, 2, Gradient)));
    std::string windows = path;
    // On a POSIX system a backslash is an ordinary character in a file name, so this path opens
    // only if the loader turns it back into slashes.
    for (char& ch : windows) {
        if (ch == '/') {
            ch = '\\';
        }
    }
    EXPECT_NE(gfx.Load(windows), nullptr);
    EXPECT_EQ(GetImageInfoFromFile(windows.c_str(), &info), S_OK_STATUS);
    EXPECT_EQ(info.width, 4u);
}

// A missing picture is reported as the missing file it is; one that is there
// but cannot be read, with the reason the player can act on.
TEST_F(PictureTest, AFileThatCannotBeReadIsReportedWithItsReason) {
    const std::string locked = dir.Write("Locked.bmp", Bmp24(4, 2, Make(4, 2, Gradient)));
    // Done after the file is written, since mode 0 also shuts out an ordinary owner.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    std::filesystem::create_directory(dir.Path("Folder.bmp"));
    // Lets another user search the directory; otherwise the missing file would be reported as
    // access denied too.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    // Mode 0 does not stop root, so the rights are given up here, after the files are set up, and
    // before the loads are checked.
    AsPlayer player;
    if (!player.Limited()) {
        GTEST_SKIP() << "cannot take the rights of an ordinary user";
    }
    struct Case {
        std::string path;
        Status status;
        const char* name;
        const char* description;
    };
    // A missing directory on the way counts as a missing file, but a regular file used as a
    // directory gives ENOTDIR and its own message.
    const Case cases[] = {
        {dir.Path("Missing.bmp"), ERR_FILENOTFOUND, "ERROR_FILE_NOT_FOUND",
         "The system cannot find the file specified."},
        {dir.Path("Nowhere/Missing.bmp"), ERR_FILENOTFOUND, "ERROR_FILE_NOT_FOUND",
         "The system cannot find the file specified."},
        {locked, ERR_ACCESSDENIED, "ERROR_ACCESS_DENIED", "Access is denied."},
        {dir.Path("Folder.bmp"), StatusFromErrno(EISDIR), "EISDIR", "Is a directory"},
        {locked + "/Inner.bmp", StatusFromErrno(ENOTDIR), "ERROR_PATH_NOT_FOUND",
         "The system cannot find the path specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Makes sure that a status built from an errno value counts as a failure for callers that
        // only test for that.
        EXPECT_TRUE(Failed(c.status));
        GfxTexture* texture = nullptr;
        EXPECT_EQ(CreateTextureFromFileEx(gfx.device(), c.path.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8,
                                          POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT, 0, nullptr,
                                          nullptr, &texture),
                  c.status);
        EXPECT_EQ(texture, nullptr);
        ImageInfo info;
        EXPECT_EQ(GetImageInfoFromFile(c.path.c_str(), &info), c.status);
        EXPECT_STREQ(StatusName(c.status), c.name);
        EXPECT_STREQ(StatusDescription(c.status), c.description);
    }
}

// What is not a regular file in a picture's place is refused at once: a FIFO
// would hold the start-up up, /dev/zero would never end.
TEST_F(PictureTest, AFifoOrADeviceInPlaceOfAPictureIsRefusedAtOnce) {
    const std::string fifo = dir.Path("Fifo.bmp");
    // Nothing ever opens the other end, so a plain blocking open for reading would hang the test
    // here instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.Path("Zero.bmp");
    // Going through a link means that the kind of the target has to be checked, not that of the
    // link.
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const std::string& path : {fifo, zero}) {
        SCOPED_TRACE(path);
        GfxTexture* texture = nullptr;
        EXPECT_EQ(CreateTextureFromFileEx(gfx.device(), path.c_str(), 0, 0, 0, 0, FMT_A8R8G8B8,
                                          POOL_MANAGED, FILTER_DEFAULT, FILTER_DEFAULT, 0, nullptr,
                                          nullptr, &texture),
                  StatusFromErrno(ENOTSUP));
        EXPECT_EQ(texture, nullptr);
        ImageInfo info;
        EXPECT_EQ(GetImageInfoFromFile(path.c_str(), &info), StatusFromErrno(ENOTSUP));
        DecodedPicture decoded;
        EXPECT_EQ(LoadPictureFile(path.c_str(), &decoded), StatusFromErrno(ENOTSUP));
    }
}

TEST_F(PictureTest, ColourKeyComparesWholeArgbAfterDecoding) {
    // A picture without alpha decodes opaque: its magenta is 0xFFFF00FF.
    const uint32_t magenta = 0xFFFF00FF, other = 0xFF102030;
    Texels rgb = {magenta, other, magenta, other};
    std::string bmp = dir.Write("keyed.bmp", Bmp24(2, 2, rgb));
    // A picture with alpha may hold transparent magenta, 0x00FF00FF.
    Texels argb = {magenta, 0x00FF00FF, other, 0x80FF00FF};
    std::string dds = dir.Write("keyed.dds", Dds(2, 2, argb, DdsLayout::Argb32));

    struct KeyCase {
        const char* name;
        std::string path;
        uint32_t key;
        Texels expected;
    };
    // A texel is cleared to 0, colour and alpha both, only if all 32 bits equal the key, so
    // 0x80FF00FF survives either magenta. A key of 0 turns the comparison off.
    const KeyCase cases[] = {
        {"bmp, opaque magenta", bmp, 0xFFFF00FF, {0, other, 0, other}},
        {"bmp, transparent magenta", bmp, 0x00FF00FF, rgb},
        {"bmp, no key", bmp, 0, rgb},
        {"dds, opaque magenta", dds, 0xFFFF00FF, {0, 0x00FF00FF, other, 0x80FF00FF}},
        {"dds, transparent magenta", dds, 0x00FF00FF, {magenta, 0, other, 0x80FF00FF}},
        {"dds, no key", dds, 0, argb},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        GfxTexture* texture = gfx.Load(c.path, c.key);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(gfx.Read(texture, 2, 2), c.expected);
    }
}

TEST_F(PictureTest, AnExplicitSizeResamplesThePicture) {
    std::string path = dir.Write(
        "small.dds", Dds(2, 2, {1 | 0xFF000000, 2 | 0xFF000000, 3 | 0xFF000000, 4 | 0xFF000000},
                         DdsLayout::Argb32));
    GfxTexture* texture = nullptr;
    ASSERT_EQ(
        CreateTextureFromFileEx(gfx.device(), path.c_str(), 4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED,
                                FILTER_DEFAULT, FILTER_DEFAULT, 0, nullptr, nullptr, &texture),
        S_OK_STATUS);
    SurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.width, 4u);
    Texels texels = gfx.Read(texture, 4, 4);
    // The corners of the enlarged picture keep the corner texels of the small one: 1 top left, 2
    // top right, 4 bottom right. The values between them depend on the filter and are not checked.
    EXPECT_EQ(texels[0], 0xFF000001u);
    EXPECT_EQ(texels[3], 0xFF000002u);
    EXPECT_EQ(texels[15], 0xFF000004u);
    // This texture was not made by gfx.Load, so the test holds the reference and gives it back
    // itself.
    texture->Release();
}

}  // namespace
