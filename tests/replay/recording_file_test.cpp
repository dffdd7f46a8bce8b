// The recorded-game file: what the writer writes the reader gives back, event
// for event; files that are no recording, of another format, or cut short.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/RecordingFile.h"
#include "platform/Controls.h"
#include "platform/Window.h"
#include "support/allocation_meter.h"
#include "support/temp_dir.h"

namespace {

// A file that cannot be opened gives an empty vector, because the stream iterator is then at its
// end from the start. Binary mode keeps each byte as it is on disk, which the size check and the
// hand-cut copies below rely on.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A block of the file around these events, as the writer makes one: the
// payload's length, the length's check and the payload's CRC-32.
std::vector<uint8_t> Block(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b;
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(payload.size() >> (8 * i)));
    }
    const auto lengthCrc = static_cast<uint32_t>(crc32(0, b.data(), 4));
    b.push_back(static_cast<uint8_t>(lengthCrc));
    b.push_back(static_cast<uint8_t>(lengthCrc >> 8));
    const auto crc = static_cast<uint32_t>(crc32(0, payload.data(), uInt(payload.size())));
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    }
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The tests compare against these values and work out offsets from them. The header size in
// BadFilesAreToldApart counts three bytes for the version text, so a version of another length
// needs that sum changed too.
RecHeader SomeHeader() {
    RecHeader h;
    h.gameVersion = "1.0";
    h.dataChecksum = 0xA1B2C3D4u;
    h.startTable = "Ann\n1000\nBob\n900\n";
    return h;
}

// The header the writer writes, read back from a file with nothing after it.
std::vector<uint8_t> ReadHeaderOf(const RecHeader& header) {
    TempDir dir("rec");
    const std::string path = dir.Path("header.rec");
    RecordingWriter w;
    std::string error;
    w.Open(path, header, &error);
    std::vector<uint8_t> bytes = ReadBytes(path);
    w.Close();
    return bytes;
}

// A little of everything, as a game gives it.
void WriteGame(RecordingWriter& w) {
    // The event order and values here are matched by index in RoundTripGivesBackEveryEvent, so an
    // event added, moved or removed here shifts the checks there.
    uint8_t keys[256] = {};
    MouseState mouse;
    w.Seed(1765000000u);
    for (uint32_t t = 50000; t < 50030; ++t) {
        w.Clock(t);  // a run of 1 ms steps
    }
    w.Clock(50100);          // a bigger step
    w.Clock(50100 + 70000);  // one that needs a number of its own
    keys[KEY_F3] = 0x80;
    w.Keys(0, keys);
    w.Keys(0, keys);  // unchanged
    // A failed read has no key state to give, hence the null pointer; the status alone has to come
    // back.
    w.Keys(ERR_FAIL, nullptr);
    mouse.lX = -37;
    mouse.lY = 5;
    mouse.rgbButtons[0] = 0x80;
    w.Mouse(0, &mouse);
    mouse = MouseState{};
    w.Mouse(0, &mouse);
    w.Mouse(ToStatus(0x8007001E), nullptr);
    w.Result(INPUT_NOEFFECT);
    w.Message(WM_ACTIVATE, WA_INACTIVE, 0);
    w.Message(WM_LBUTTONDOWN, 0, MakeLParam(320, 240));
    w.Box(IDCANCEL);
    w.DialogMsg(WM_INITDIALOG, 0, 0);
    w.DialogMsg(WM_COMMAND, IDOK, 0);
    w.DialogText("Zoë");
    w.DialogEnd(IDOK);
    w.Control(CONTROL_PAD);
    w.Frame(0xAB);
}

}  // namespace

TEST(RecordingFile, RoundTripGivesBackEveryEvent) {
    TempDir dir("rec");
    const std::string path = dir.Path("game.rec");
    {
        RecordingWriter w;
        std::string error;
        ASSERT_TRUE(w.Open(path, SomeHeader(), &error)) << error;
        WriteGame(w);
        w.Close();
    }
    RecordingContents c;
    std::string error;
    ASSERT_EQ(ReadRecordingFile(path, &c, &error), RecReadResult::Ok) << error;
    EXPECT_FALSE(c.truncated);
    EXPECT_EQ(c.header.gameVersion, "1.0");
    EXPECT_EQ(c.header.dataChecksum, 0xA1B2C3D4u);
    EXPECT_EQ(c.header.startTable, SomeHeader().startTable);

    const std::vector<RecEvent> e = AllEvents(c);
    std::vector<RecEventKind> kinds;
    for (const RecEvent& event : e) {
        kinds.push_back(event.kind);
    }
    using K = RecEventKind;
    const std::vector<RecEventKind> want = {
        K::Seed, K::Clock,     K::Clock,     K::Clock,      K::Clock,     K::Keys,    K::Keys,
        K::Keys, K::Mouse,     K::Mouse,     K::Mouse,      K::Result,    K::Message, K::Message,
        K::Box,  K::DialogMsg, K::DialogMsg, K::DialogText, K::DialogEnd, K::Control, K::Frame};
    ASSERT_EQ(kinds, want);
    EXPECT_EQ(e[0].value, 1765000000u);
    // The first read, then a run: one read and 28 more, a millisecond apart.
    EXPECT_EQ(e[1].value, 50000u);
    EXPECT_EQ(e[2].value, 50001u);
    EXPECT_EQ(e[2].repeat, 28u);
    EXPECT_EQ(e[2].delta, 1u);
    EXPECT_EQ(e[3].value, 50100u);
    EXPECT_EQ(e[4].value, 50100u + 70000u);
    // Keys: F3 went down, then nothing changed, then a failed read.
    ASSERT_EQ(e[5].count, 2u);
    EXPECT_EQ(c.KeyChange(e[5], 0).key, KEY_F3);
    EXPECT_EQ(c.KeyChange(e[5], 0).value, 0x80);
    EXPECT_EQ(e[6].count, 1u);
    EXPECT_EQ(e[7].status, ERR_FAIL);
    EXPECT_EQ(e[7].count, 0u);
    // Mouse: a move with the button, a still reading, a lost device.
    EXPECT_EQ(e[8].mouse.lX, -37);
    EXPECT_EQ(e[8].mouse.lY, 5);
    EXPECT_EQ(e[8].mouse.rgbButtons[0], 0x80);
    EXPECT_EQ(e[9].mouse.lX, 0);
    EXPECT_EQ(e[9].mouse.rgbButtons[0], 0);
    EXPECT_EQ(e[10].status, ToStatus(0x8007001E));
    EXPECT_EQ(e[10].count, 0u);
    EXPECT_EQ(e[11].status, INPUT_NOEFFECT);
    EXPECT_EQ(e[12].message, WM_ACTIVATE);
    EXPECT_EQ(e[13].lParam, MakeLParam(320, 240));
    EXPECT_EQ(e[14].value, static_cast<uint32_t>(IDCANCEL));
    EXPECT_EQ(e[16].wParam, static_cast<uint64_t>(IDOK));
    EXPECT_EQ(c.Text(e[17]), "Zoë");
    EXPECT_EQ(e[18].lParam, IDOK);
    EXPECT_EQ(e[19].value, CONTROL_PAD);
    EXPECT_EQ(e[20].value, 0xABu);
}

TEST(RecordingFile, AMinuteOfPlayTakesAFewBytesAFrame) {
    TempDir dir("rec");
    const std::string path = dir.Path("game.rec");
    RecordingWriter w;
    std::string error;
    ASSERT_TRUE(w.Open(path, SomeHeader(), &error));
    uint8_t keys[256] = {};
    MouseState mouse;
    uint32_t now = 0;
    // 10800 frames, which is three minutes at 60 a second, so the limit below comes to 86400
    // bytes.
    const int frames = 60 * 180;
    for (int f = 0; f < frames; ++f) {
        for (int skip = 0; skip < 4; ++skip) {
            w.Clock(++now);  // the loop's reads between frames
        }
        w.Clock(++now);
        w.Keys(0, keys);
        // The motion runs from -3 to 3 and differs from one frame to the next, so the mouse
        // readings cannot be stored as mere repeats of the one before.
        mouse.lX = (f % 7) - 3;
        w.Mouse(0, &mouse);
        w.Frame(static_cast<uint8_t>(f * 31));
    }
    // Closed before measuring, so that bytes the writer still holds back are counted as well.
    w.Close();
    const size_t size = ReadBytes(path).size();
    EXPECT_LT(size, static_cast<size_t>(frames) * 8);  // 10 minutes: well under 1 MB
}

TEST(RecordingFile, WrittenAsItGoesSoACrashLosesAtMostASecond) {
    TempDir dir("rec");
    const std::string path = dir.Path("game.rec");
    RecordingWriter w;
    std::string error;
    ASSERT_TRUE(w.Open(path, SomeHeader(), &error));
    uint8_t keys[256] = {};
    for (uint32_t t = 0; t <= 5000; t += 5) {
        w.Clock(t);
        keys[KEY_A] = (t / 100) % 2 ? 0x80 : 0;
        w.Keys(0, keys);
    }
    // No Close: what a crash leaves is on disk up to the last second.
    RecordingContents c;
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(ParseRecording(bytes.data(), bytes.size(), &c, &error), RecReadResult::Ok);
    EXPECT_TRUE(c.truncated);
    uint32_t last = 0;
    for (const RecEvent& e : AllEvents(c)) {
        if (e.kind == RecEventKind::Clock) {
            last = e.value + e.delta * e.repeat;
        }
    }
    EXPECT_GE(last, 4000u);
    w.Close();
}

// Every kind of bad file: what the reader says, and that it reads no further
// than the bytes it was given (the sanitizer build checks every read).
TEST(RecordingFile, BadFilesAreToldApart) {
    TempDir dir("rec");
    const std::string path = dir.Path("game.rec");
    {
        RecordingWriter w;
        std::string error;
        ASSERT_TRUE(w.Open(path, SomeHeader(), &error));
        WriteGame(w);
        w.Close();
    }
    const std::vector<uint8_t> good = ReadBytes(path);
    // The header: magic, format, and the block of its fields (version, data
    // checksum, table).
    const size_t headerSize = 8 + 2 + 10 + 1 + 3 + 4 + 2 + SomeHeader().startTable.size();
    const std::vector<uint8_t> header(good.begin(), good.begin() + long(headerSize));
    auto withBody = [&header](const std::vector<uint8_t>& body) {
        std::vector<uint8_t> file = header;
        file.insert(file.end(), body.begin(), body.end());
        return file;
    };
    const std::string firstBlock = "damaged at byte " + std::to_string(headerSize) + ":";

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        RecReadResult want;
        bool truncated;
        std::string says;  // in the error
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, RecReadResult::NotARecording, false, "not a Tumbaroo"});
    cases.push_back({"text file",
                     {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
                     RecReadResult::NotARecording,
                     false,
                     "not a Tumbaroo"});
    std::vector<uint8_t> other = good;
    other[8] = 9;  // format 9
    cases.push_back({"other format", other, RecReadResult::OtherFormat, false, "format 9"});
    cases.push_back({"header cut in the version",
                     std::vector<uint8_t>(good.begin(), good.begin() + 12), RecReadResult::Damaged,
                     false, "cut short"});
    cases.push_back({"header cut in the table",
                     std::vector<uint8_t>(good.begin(), good.begin() + long(headerSize) - 3),
                     RecReadResult::Damaged, false, "cut short"});
    std::vector<uint8_t> zeroed = good;
    zeroed[20] = 0;  // the game version's length, in the block of the header's fields
    cases.push_back(
        {"a header byte zeroed", zeroed, RecReadResult::Damaged, false, "damaged at byte 10:"});
    std::vector<uint8_t> flipped = good;
    for (size_t i = headerSize + 12; i < headerSize + 16; ++i) {
        flipped[i] ^= 0x5A;  // four bytes of the first block's events
    }
    cases.push_back({"four bytes flipped", flipped, RecReadResult::Damaged, false, firstBlock});
    std::vector<uint8_t> length = good;
    length[headerSize] ^= 0x01;  // the first block's length
    cases.push_back(
        {"a block's length changed", length, RecReadResult::Damaged, false, firstBlock});
    cases.push_back({"body cut in an event", std::vector<uint8_t>(good.begin(), good.end() - 2),
                     RecReadResult::Ok, true, ""});
    cases.push_back({"body cut in a block's header",
                     std::vector<uint8_t>(good.begin(), good.begin() + long(headerSize) + 5),
                     RecReadResult::Ok, true, ""});
    // Blocks whose checksums hold, around events that do not.
    cases.push_back({"unknown tag", withBody(Block({0xF0})), RecReadResult::Ok, true, ""});
    cases.push_back({"run before any clock", withBody(Block({0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})),
                     RecReadResult::Ok, true, ""});
    cases.push_back({"text longer than the file", withBody(Block({0xC4, 0xFF, 0xFF, 0x03, 'a'})),
                     RecReadResult::Ok, true, ""});  // claims 65535 bytes
    cases.push_back({"more key changes than keys", withBody(Block({0x41, 0x00, 0xFF, 0x0F})),
                     RecReadResult::Ok, true, ""});  // claims 1999 key changes
    std::vector<uint8_t> endless = {0x3F};
    endless.insert(endless.end(), 12, 0xFF);  // a number longer than any
    cases.push_back({"endless number", withBody(Block(endless)), RecReadResult::Ok, true, ""});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of exactly that size: a read past its end is a sanitizer error.
        std::vector<uint8_t> exact(c.bytes);
        RecordingContents contents;
        std::string error;
        const RecReadResult got =
            ParseRecording(exact.empty() ? nullptr : exact.data(), exact.size(), &contents, &error);
        EXPECT_EQ(got, c.want) << error;
        if (got == RecReadResult::Ok) {
            EXPECT_EQ(contents.truncated, c.truncated);
            EXPECT_LE(contents.validBytes, exact.size());
        } else {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
}

// A file cut short anywhere in its body keeps every event before the cut.
TEST(RecordingFile, ACutFileKeepsTheEventsBeforeTheCut) {
    TempDir dir("rec");
    const std::string path = dir.Path("game.rec");
    {
        RecordingWriter w;
        std::string error;
        ASSERT_TRUE(w.Open(path, SomeHeader(), &error));
        WriteGame(w);
        w.Flush();  // two blocks
        WriteGame(w);
        w.Close();
    }
    const std::vector<uint8_t> good = ReadBytes(path);
    RecordingContents whole;
    std::string error;
    ASSERT_EQ(ParseRecording(good.data(), good.size(), &whole, &error), RecReadResult::Ok);
    const std::vector<RecEvent> all = AllEvents(whole);
    size_t previous = 0;
    for (size_t n = ReadHeaderOf(SomeHeader()).size(); n < good.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        RecordingContents c;
        ASSERT_EQ(ParseRecording(cut.data(), cut.size(), &c, &error), RecReadResult::Ok) << error;
        EXPECT_TRUE(c.truncated);
        EXPECT_LE(c.validBytes, n);
        const std::vector<RecEvent> got = AllEvents(c);
        ASSERT_LE(got.size(), all.size());
        EXPECT_GE(got.size(), previous);  // more of the file, never fewer events
        previous = got.size();
        for (size_t i = 0; i + 1 < got.size(); ++i) {  // the last clock may miss a run
            EXPECT_EQ(got[i].kind, all[i].kind);
            EXPECT_EQ(got[i].value, all[i].value);
        }
    }
    EXPECT_EQ(previous, all.size());  // all but the end
}

// The parsed form stays about as large as the file, however small its events.
TEST(RecordingFile, ManyOneByteEventsCostAboutAByteEach) {
    std::vector<uint8_t> events(1 << 20, 0x40);  // a million unchanged keyboard readings
    std::vector<uint8_t> file = ReadHeaderOf(SomeHeader());
    const std::vector<uint8_t> block = Block(events);
    file.insert(file.end(), block.begin(), block.end());
    size_t asked = 0;
    {
        const AllocationMeter meter;
        RecordingContents c;
        std::string error;
        ASSERT_EQ(ParseRecording(file.data(), file.size(), &c, &error), RecReadResult::Ok);
        EXPECT_EQ(c.eventCount, events.size());
        asked = meter.Bytes();
    }
    if (AllocationMeter::Available()) {
        EXPECT_LT(asked, 3 * file.size()) << "bytes asked of the allocator";
    }
}

TEST(RecordingFile, ANameThatIsNoFileIsToldAsSuch) {
    RecordingContents c;
    std::string error;
    EXPECT_EQ(ReadRecordingFile("/nonexistent/dir/game.rec", &c, &error),
              RecReadResult::NotARecording);
    EXPECT_NE(error.find("/nonexistent/dir/game.rec"), std::string::npos);
}

TEST(RecordingFile, DataChecksumChangesWithAnyDataFileButNotTheTable) {
    TempDir dir("rec");
    dir.Write("a.bmp", {1, 2, 3});
    dir.Write("b.wav", {4, 5});
    const uint32_t first = DataFilesChecksum(dir.path().string());
    // The table changes as games are played, and a recording carries its own starting table in the
    // header, so it must not make the data files look different.
    dir.Write("hiscores.txt", {'x'});
    EXPECT_EQ(DataFilesChecksum(dir.path().string()), first);
    // Same name and same length with one byte changed, so a checksum over names and sizes alone
    // would fail here.
    dir.Write("b.wav", {4, 6});
    EXPECT_NE(DataFilesChecksum(dir.path().string()), first);
}
