#pragma once
// The recorded-game file: what entered the game, in the order the game asked
// for it, so that a replay answers every question the same way.
//
//   header   "TUMBAREC" (8 bytes), format version (u16, little end first),
//            then a block (as below) of the header's fields: game version
//            (u8 length + text), data checksum (u32), start table (u16
//            length + the high-score file's bytes)
//   body     blocks, one for each flush: the payload's length (u32), a check
//            of that length (u16: the low half of its CRC-32), the payload's
//            CRC-32 (u32), then the payload: events, one tag byte each, most
//            of them a byte or two:
//            a clock read (the delta to the previous read; runs of equal
//            deltas are counted), a keyboard reading (the keys that changed),
//            a mouse reading (only the fields that are not zero or changed),
//            a device call's result, a window message that reached the
//            window procedure, a box's answer, a dialog's messages and text,
//            the random seed, and a hash of the game's state after each frame.
//
// The writer flushes to the file at least once a second of the game's clock,
// so a crash loses at most that. A file that ends in the middle of a block or
// an event holds everything before it; a block whose bytes do not match its
// checksum is damaged, and the reader names where it begins.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/InputDevices.h"

constexpr uint16_t kRecordingFormatVersion = 2;

enum class RecEventKind : uint8_t {
    Clock,       // value: the clock's reading
    Keys,        // status, keys: the 256 key bytes after the reading
    Mouse,       // status, mouse
    Result,      // status of a device call
    Message,     // message, wParam, lParam: reached the window procedure
    Box,         // value: the button that closed a message box
    DialogMsg,   // message, wParam, lParam: sent to a dialog's procedure
    DialogText,  // text: what the dialog's control held
    DialogEnd,   // value: what the dialog returned
    Seed,        // value: the random generator's seed
    Frame,       // value: the low byte of the game's state hash after a frame
    Control,     // value: the kind of control used last, when it changed
};

// One event, as the reader decodes it. A keyboard reading's changed keys and
// a dialog's text stay in the recording's bytes (RecordingContents::KeyChange,
// ::Text), `extra` says where.
struct RecEvent {
    RecEventKind kind = RecEventKind::Clock;
    uint32_t value = 0;   // Clock: the reading; Box, DialogEnd, Seed, Frame: the value
    uint32_t repeat = 0;  // Clock: this many further reads, each `delta` later
    uint32_t delta = 0;
    int32_t status = 0;  // Keys, Mouse, Result
    uint32_t message = 0;
    uint32_t extra = 0;  // Keys: where its key changes are; DialogText: where its text is
    uint32_t count = 0;  // Keys: 0 no reading, else 1 + the changes; DialogText: its length
    uint64_t wParam = 0;
    int64_t lParam = 0;
    MouseState mouse;  // Mouse: the reading (as the game got it)
};
struct RecKeyChange {
    uint8_t key;
    uint8_t value;
};

struct RecHeader {
    uint16_t format = kRecordingFormatVersion;
    std::string gameVersion;
    uint32_t dataChecksum = 0;
    std::string startTable;  // the high-score file as it was when the game started
};

// Writes as the game goes. Every event goes to a memory buffer that reaches
// the file at a flush (Flush, a second of clock since the last one, Close).
class RecordingWriter {
public:
    ~RecordingWriter();
    // Opens the file and writes the header. False (with `error`) if it cannot.
    bool Open(const std::string& path, const RecHeader& header, std::string* error);
    void Clock(uint32_t now);
    void Keys(Status status, const uint8_t* keys);       // keys: 256 bytes, or null on failure
    void Mouse(Status status, const MouseState* mouse);  // null on failure
    void Result(Status status);
    void Message(uint32_t message, uint64_t wParam, int64_t lParam);
    void Box(int button);
    void DialogMsg(uint32_t message, uint64_t wParam, int64_t lParam);
    void DialogText(const std::string& text);
    void DialogEnd(int64_t result);
    void Seed(uint32_t seed);
    void Frame(uint8_t stateHash);
    void Control(uint32_t kind);
    void Flush();
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

private:
    void PutByte(uint8_t b) { buffer_.push_back(b); }
    void PutVarint(uint64_t v);
    void EndClockRun();

    std::FILE* file_ = nullptr;
    std::vector<uint8_t> buffer_;
    uint32_t lastClock_ = 0;
    uint32_t lastFlushClock_ = 0;
    bool haveClock_ = false;
    bool runPossible_ = false;
    uint32_t runDelta_ = 0;
    uint32_t runCount_ = 0;
    uint8_t keys_[256] = {};
    MouseState mouse_;
};

// A recording as read: its header and the events' bytes (the checked blocks'
// payloads joined, about one byte of memory per byte of file), decoded one
// event at a time by a RecCursor.
struct RecordingContents {
    RecHeader header;
    std::vector<uint8_t> body;  // whole events only
    size_t eventCount = 0;      // the events in `body`
    bool truncated = false;     // the file ends inside a block or an event, or without its end
    size_t validBytes = 0;      // bytes of the file that were read as whole events

    // The `i`th (from 0) key change of a keyboard reading.
    RecKeyChange KeyChange(const RecEvent& keys, uint32_t i) const;
    // A dialog's text.
    std::string Text(const RecEvent& text) const;
};

// Walks the events of a recording, in their order.
class RecCursor {
public:
    explicit RecCursor(const RecordingContents& contents) : contents_(&contents) {}
    // The next event; false after the last.
    bool Next(RecEvent* event);
    size_t Taken() const { return taken_; }

private:
    const RecordingContents* contents_;
    size_t offset_ = 0;
    size_t taken_ = 0;
    uint32_t clock_ = 0;
    MouseState mouse_;
};

enum class RecReadResult { Ok, NotARecording, OtherFormat, Damaged };

// Parses `bytes`. NotARecording: no recording's header; OtherFormat: a
// recording of another format version (`contents->header.format` says which);
// Damaged: a header or a block that is cut short before its checksum or does
// not match it (`error` names the byte where the damaged part begins). A
// body that ends early or holds an unknown tag is read up to that point and
// marked truncated.
RecReadResult ParseRecording(const uint8_t* bytes, size_t size, RecordingContents* contents,
                             std::string* error);

// Every event of a recording at once (for tools and tests; the replay walks
// them with a RecCursor).
std::vector<RecEvent> AllEvents(const RecordingContents& contents);

// Reads the file (a regular file of at most kMaxRecordingBytes, its header
// checked before the rest is read) and parses it.
constexpr size_t kMaxRecordingBytes = 8u * 1024 * 1024;
RecReadResult ReadRecordingFile(const std::string& path, RecordingContents* contents,
                                std::string* error);

// A checksum of the game's data files in `dir` (every regular file but the
// high-score table, by name), to tell a replay made for other data files.
uint32_t DataFilesChecksum(const std::string& dir);
