// The recorded-game file: writer, reader and the data files' checksum.
#include "RecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/Files.h"

namespace {

constexpr char kMagic[8] = {'T', 'U', 'M', 'B', 'A', 'R', 'E', 'C'};

// Tags. 0x00-0x3E: a clock read that many ms after the previous one;
// 0x3F: the same with the delta as a number after it.
constexpr uint8_t kTagClockBig = 0x3F;
constexpr uint8_t kTagKeysSame = 0x40;    // a successful reading, no key changed
constexpr uint8_t kTagKeys = 0x41;        // status, change count, (key, value) pairs
constexpr uint8_t kTagMouse = 0x80;       // 0x80-0x9F: flags below, then the fields they name
constexpr uint8_t kMouseX = 0x01;         // lX follows
constexpr uint8_t kMouseY = 0x02;         // lY follows
constexpr uint8_t kMouseZ = 0x04;         // lZ follows
constexpr uint8_t kMouseButtons = 0x08;   // the four button bytes follow
constexpr uint8_t kMouseStatus = 0x10;    // the status follows (not success)
constexpr uint8_t kTagResult = 0xC0;      // status
constexpr uint8_t kTagMessage = 0xC1;     // message, wParam, lParam
constexpr uint8_t kTagBox = 0xC2;         // button
constexpr uint8_t kTagDialogMsg = 0xC3;   // message, wParam, lParam
constexpr uint8_t kTagDialogText = 0xC4;  // length, bytes
constexpr uint8_t kTagDialogEnd = 0xC5;   // result
constexpr uint8_t kTagSeed = 0xC6;        // seed
constexpr uint8_t kTagFrame = 0xC7;       // one byte: the state hash
constexpr uint8_t kTagControl = 0xC8;     // the kind of control
constexpr uint8_t kTagClockRun = 0xE0;    // count: the previous clock delta again, that often
constexpr uint8_t kTagEnd = 0xFF;         // the recording was closed

constexpr size_t kBlockHeaderBytes = 10;  // length, its check, the payload's CRC-32
constexpr size_t kMaxDialogText = 4096;
constexpr size_t kMaxStartTable = 65535;
constexpr uint32_t kFlushEveryMs = 1000;

// CRC-32 (the polynomial of zlib, PNG and Ethernet, reflected), a table of
// 256 steps made once. Hand-written as the browser build has no zlib; the
// tests check it against zlib's.
struct CrcTable {
    uint32_t step[256];
    constexpr CrcTable() : step() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            step[i] = c;
        }
    }
};
constexpr CrcTable kCrcTable;

uint32_t Crc32(const uint8_t* bytes, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c = kCrcTable.step[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}
void PutLe(std::vector<uint8_t>* out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return v;
}
// The check of a block's length: the low half of the length bytes' CRC-32.
uint16_t LengthCheck(const uint8_t* lengthBytes) {
    return static_cast<uint16_t>(Crc32(lengthBytes, 4) & 0xFFFF);
}
// A block around `payload`: its length, the length's check, its CRC-32.
void PutBlock(std::vector<uint8_t>* out, const std::vector<uint8_t>& payload) {
    const size_t start = out->size();
    PutLe(out, static_cast<uint32_t>(payload.size()), 4);
    PutLe(out, LengthCheck(out->data() + start), 2);
    PutLe(out, Crc32(payload.data(), payload.size()), 4);
    out->insert(out->end(), payload.begin(), payload.end());
}

uint64_t ZigZag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t UnZigZag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Reads the bytes of a file without trusting its claims.
class ByteReader {
public:
    ByteReader(const uint8_t* bytes, size_t size) : p_(bytes), end_(bytes + size), start_(bytes) {}
    bool Byte(uint8_t* out) {
        if (p_ >= end_) {
            return false;
        }
        *out = *p_++;
        return true;
    }
    bool Bytes(size_t n, std::string* out) {
        if (static_cast<size_t>(end_ - p_) < n) {
            return false;
        }
        out->assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return true;
    }
    bool Varint(uint64_t* out) {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = 0;
            if (!Byte(&b)) {
                return false;
            }
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                *out = v;
                return true;
            }
        }
        return false;  // longer than any number we write
    }
    bool Varint32(uint32_t* out) {
        uint64_t v = 0;
        if (!Varint(&v) || v > 0xFFFFFFFFu) {
            return false;
        }
        *out = static_cast<uint32_t>(v);
        return true;
    }
    bool Signed32(int32_t* out) {
        uint64_t v = 0;
        if (!Varint(&v)) {
            return false;
        }
        const int64_t s = UnZigZag(v);
        if (s < INT32_MIN || s > INT32_MAX) {
            return false;
        }
        *out = static_cast<int32_t>(s);
        return true;
    }
    bool Skip(size_t n) {
        if (static_cast<size_t>(end_ - p_) < n) {
            return false;
        }
        p_ += n;
        return true;
    }
    bool Peek(uint8_t* out) const {
        if (p_ >= end_) {
            return false;
        }
        *out = *p_;
        return true;
    }
    size_t Offset() const { return static_cast<size_t>(p_ - start_); }
    bool AtEnd() const { return p_ >= end_; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    const uint8_t* start_;
};

}  // namespace

RecordingWriter::~RecordingWriter() {
    Close();
}

bool RecordingWriter::Open(const std::string& path, const RecHeader& header, std::string* error) {
    Close();
    // Never writable by others, whatever the umask.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
    file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file_ == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    // The magic and the format, then the header's fields in a block of their own.
    std::vector<uint8_t> head(kMagic, kMagic + sizeof(kMagic));
    PutLe(&head, header.format, 2);
    std::vector<uint8_t> fields;
    const std::string version = header.gameVersion.substr(0, 255);
    fields.push_back(static_cast<uint8_t>(version.size()));
    fields.insert(fields.end(), version.begin(), version.end());
    PutLe(&fields, header.dataChecksum, 4);
    const std::string table = header.startTable.substr(0, kMaxStartTable);
    PutLe(&fields, static_cast<uint32_t>(table.size()), 2);
    fields.insert(fields.end(), table.begin(), table.end());
    PutBlock(&head, fields);
    std::fwrite(head.data(), 1, head.size(), file_);
    std::fflush(file_);
    buffer_.clear();
    haveClock_ = false;
    runCount_ = 0;
    std::memset(keys_, 0, sizeof(keys_));
    mouse_ = MouseState{};
    return true;
}

void RecordingWriter::PutVarint(uint64_t v) {
    while (v >= 0x80) {
        PutByte(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    PutByte(static_cast<uint8_t>(v));
}

void RecordingWriter::EndClockRun() {
    if (runCount_ > 0) {
        PutByte(kTagClockRun);
        PutVarint(runCount_);
        runCount_ = 0;
    }
}

void RecordingWriter::Clock(uint32_t now) {
    if (file_ == nullptr) {
        return;
    }
    const uint32_t delta = now - lastClock_;
    if (haveClock_ && runPossible_ && delta == runDelta_) {
        ++runCount_;
    } else {
        EndClockRun();
        if (delta < kTagClockBig) {
            PutByte(static_cast<uint8_t>(delta));
        } else {
            PutByte(kTagClockBig);
            PutVarint(delta);
        }
        runDelta_ = delta;
        runPossible_ = true;
    }
    lastClock_ = now;
    if (!haveClock_) {
        lastFlushClock_ = now;
    }
    haveClock_ = true;
    if (now - lastFlushClock_ >= kFlushEveryMs) {
        Flush();
        lastFlushClock_ = now;
    }
}

void RecordingWriter::Keys(Status status, const uint8_t* keys) {
    if (file_ == nullptr) {
        return;
    }
    EndClockRun();
    runPossible_ = false;
    std::vector<RecKeyChange> changes;
    if (keys != nullptr) {
        for (int k = 0; k < 256; ++k) {
            if (keys[k] != keys_[k]) {
                changes.push_back({static_cast<uint8_t>(k), keys[k]});
                keys_[k] = keys[k];
            }
        }
    }
    if (status == 0 && changes.empty()) {
        PutByte(kTagKeysSame);
        return;
    }
    PutByte(kTagKeys);
    PutVarint(ZigZag(status));
    PutVarint(keys != nullptr ? changes.size() + 1 : 0);  // 0: no reading
    for (const RecKeyChange& c : changes) {
        PutByte(c.key);
        PutByte(c.value);
    }
}

void RecordingWriter::Mouse(Status status, const MouseState* mouse) {
    if (file_ == nullptr) {
        return;
    }
    EndClockRun();
    runPossible_ = false;
    uint8_t flags = 0;
    if (status != 0) {
        flags |= kMouseStatus;
    }
    if (mouse != nullptr) {
        if (mouse->lX != 0)
            flags |= kMouseX;
        if (mouse->lY != 0)
            flags |= kMouseY;
        if (mouse->lZ != 0)
            flags |= kMouseZ;
        if (std::memcmp(mouse->rgbButtons, mouse_.rgbButtons, 4) != 0)
            flags |= kMouseButtons;
    }
    PutByte(static_cast<uint8_t>(kTagMouse | flags));
    if ((flags & kMouseStatus) != 0) {
        // With the status comes whether the reading was written: 1 + the
        // status's number when it was, the number alone otherwise.
        PutVarint(ZigZag(status));
        PutByte(mouse != nullptr ? 1 : 0);
    }
    if (mouse == nullptr) {
        return;
    }
    if ((flags & kMouseX) != 0)
        PutVarint(ZigZag(mouse->lX));
    if ((flags & kMouseY) != 0)
        PutVarint(ZigZag(mouse->lY));
    if ((flags & kMouseZ) != 0)
        PutVarint(ZigZag(mouse->lZ));
    if ((flags & kMouseButtons) != 0) {
        for (uint8_t b : mouse->rgbButtons) {
            PutByte(b);
        }
    }
    mouse_ = *mouse;
}

void RecordingWriter::Result(Status status) {
    if (file_ == nullptr)
        return;
    EndClockRun();
    runPossible_ = false;
    PutByte(kTagResult);
    PutVarint(ZigZag(status));
}

void RecordingWriter::Message(uint32_t message, uint64_t wParam, int64_t lParam) {
    if (file_ == nullptr)
        return;
    EndClockRun();
    runPossible_ = false;
    PutByte(kTagMessage);
    PutVarint(message);
    PutVarint(wParam);
    PutVarint(ZigZag(lParam));
}

void RecordingWriter::Box(int button) {
    if (file_ == nullptr)
        return;
    EndClockRun();
    runPossible_ = false;
    PutByte(kTagBox);
    PutVarint(ZigZag(button));
    Flush();
}

void RecordingWriter::DialogMsg(uint32_t message, uint64_t wParam, int64_t lParam) {
    if (file_ == nullptr)
        return;
    EndClockRun();
    runPossible_ = false;
    PutByte(kTagDialogMsg);
    PutVarint(message);
    PutVarint(wParam);
    PutVarint(ZigZag(lParam));
}

void RecordingWriter::DialogText(const std::string& text) {
    if (file_ == nullptr)
        return;
    EndClockRun();
    runPossible_ = false;
    const std::string t = text.substr(0, kMaxDialogText);
    PutByte(kTagDialogText);
    PutVarint(t.size());
    buffer_.insert(buffer_.end(), t.begin(), t.end());
}

void RecordingWriter::DialogEnd(int64_t result) {
    if (file_ == nullptr)
        return;
    EndClockRun();
    runPossible_ = false;
    PutByte(kTagDialogEnd);
    PutVarint(ZigZag(result));
    Flush();  // the end of a game's dialogs: what was typed is kept
}

void RecordingWriter::Seed(uint32_t seed) {
    if (file_ == nullptr)
        return;
    EndClockRun();
    runPossible_ = false;
    PutByte(kTagSeed);
    PutVarint(seed);
}

void RecordingWriter::Frame(uint8_t stateHash) {
    if (file_ == nullptr)
        return;
    EndClockRun();
    runPossible_ = false;
    PutByte(kTagFrame);
    PutByte(stateHash);
}

void RecordingWriter::Control(uint32_t kind) {
    if (file_ == nullptr)
        return;
    EndClockRun();
    runPossible_ = false;
    PutByte(static_cast<uint8_t>(kTagControl + std::min<uint32_t>(kind, 2)));
}

void RecordingWriter::Flush() {
    if (file_ == nullptr) {
        return;
    }
    // A clock run still counting is written as it stands; it goes on in a
    // new run afterwards.
    const bool counting = runCount_ > 0;
    EndClockRun();
    if (counting) {
        runPossible_ = true;
    }
    if (!buffer_.empty()) {
        std::vector<uint8_t> block;
        PutBlock(&block, buffer_);
        std::fwrite(block.data(), 1, block.size(), file_);
        buffer_.clear();
    }
    std::fflush(file_);
}

void RecordingWriter::Close() {
    if (file_ == nullptr) {
        return;
    }
    EndClockRun();
    PutByte(kTagEnd);
    Flush();
    std::fclose(file_);
    file_ = nullptr;
}

namespace {

// What decoding carries from one event to the next.
struct DecodeState {
    uint32_t clock = 0;
    MouseState mouse;
};

bool DecodeKeys(ByteReader& in, uint8_t tag, RecEvent* e) {
    e->kind = RecEventKind::Keys;
    if (tag == kTagKeysSame) {
        e->count = 1;
        return true;
    }
    uint32_t count = 0;  // 0: no reading; otherwise 1 + the changes
    if (!in.Signed32(&e->status) || !in.Varint32(&count) || count > 257) {
        return false;
    }
    e->count = count;
    e->extra = static_cast<uint32_t>(in.Offset());
    return count == 0 || in.Skip(2 * (static_cast<size_t>(count) - 1));
}

bool DecodeMouse(ByteReader& in, uint8_t tag, MouseState* mouse, RecEvent* e) {
    e->kind = RecEventKind::Mouse;
    uint8_t written = 1;
    if ((tag & kMouseStatus) != 0 &&
        (!in.Signed32(&e->status) || !in.Byte(&written) || written > 1)) {
        return false;
    }
    if (written == 0) {
        // Fields of a reading that was not written are no mouse event.
        return (tag & (kMouseX | kMouseY | kMouseZ | kMouseButtons)) == 0;
    }
    int32_t v = 0;
    mouse->lX = mouse->lY = mouse->lZ = 0;
    if ((tag & kMouseX) != 0) {
        if (!in.Signed32(&v)) {
            return false;
        }
        mouse->lX = v;
    }
    if ((tag & kMouseY) != 0) {
        if (!in.Signed32(&v)) {
            return false;
        }
        mouse->lY = v;
    }
    if ((tag & kMouseZ) != 0) {
        if (!in.Signed32(&v)) {
            return false;
        }
        mouse->lZ = v;
    }
    for (int i = 0; (tag & kMouseButtons) != 0 && i < 4; ++i) {
        if (!in.Byte(&mouse->rgbButtons[i])) {
            return false;
        }
    }
    e->count = 1;
    e->mouse = *mouse;
    return true;
}

// A clock read, with the runs of equal steps that follow it (a run may go on
// in a second run when a flush came between).
bool DecodeClock(ByteReader& in, uint8_t tag, uint32_t* clock, RecEvent* e) {
    uint32_t delta = tag;
    if (tag == kTagClockBig && !in.Varint32(&delta)) {
        return false;
    }
    *clock += delta;
    e->kind = RecEventKind::Clock;
    e->value = *clock;
    uint8_t next = 0;
    while (in.Peek(&next) && next == kTagClockRun) {
        const ByteReader runStart = in;
        uint32_t count = 0;
        in.Byte(&next);
        if (!in.Varint32(&count) || count == 0 ||
            static_cast<uint64_t>(e->repeat) + count > 0xFFFFFFFFu) {
            in = runStart;  // the clock read stands; the bad run ends the events
            return true;
        }
        e->repeat += count;
        e->delta = delta;
        *clock += static_cast<uint32_t>(static_cast<uint64_t>(delta) * count);
    }
    return true;
}

// The events of one tag byte and a few numbers.
bool DecodeSimple(ByteReader& in, uint8_t tag, RecEvent* e) {
    switch (tag) {
        case kTagResult:
            e->kind = RecEventKind::Result;
            return in.Signed32(&e->status);
        case kTagMessage:
        case kTagDialogMsg: {
            e->kind = tag == kTagMessage ? RecEventKind::Message : RecEventKind::DialogMsg;
            uint64_t lParam = 0;
            const bool ok = in.Varint32(&e->message) && in.Varint(&e->wParam) && in.Varint(&lParam);
            e->lParam = UnZigZag(lParam);
            return ok;
        }
        case kTagBox: {
            e->kind = RecEventKind::Box;
            int32_t button = 0;
            const bool ok = in.Signed32(&button);
            e->value = static_cast<uint32_t>(button);
            return ok;
        }
        case kTagDialogText: {
            e->kind = RecEventKind::DialogText;
            uint32_t length = 0;
            if (!in.Varint32(&length) || length > kMaxDialogText) {
                return false;
            }
            e->extra = static_cast<uint32_t>(in.Offset());
            e->count = length;
            return in.Skip(length);
        }
        case kTagDialogEnd: {
            e->kind = RecEventKind::DialogEnd;
            uint64_t v = 0;
            const bool ok = in.Varint(&v);
            e->lParam = UnZigZag(v);
            return ok;
        }
        case kTagSeed:
            e->kind = RecEventKind::Seed;
            return in.Varint32(&e->value);
        case kTagFrame: {
            e->kind = RecEventKind::Frame;
            uint8_t hash = 0;
            const bool ok = in.Byte(&hash);
            e->value = hash;
            return ok;
        }
        default:
            if (tag >= kTagControl && tag <= kTagControl + 2) {
                e->kind = RecEventKind::Control;
                e->value = tag - kTagControl;
                return true;
            }
            return false;  // no such tag
    }
}

enum class Decoded { Event, End, Bad };

// The event at `in`: Event, End (the closing tag), or Bad where the bytes
// hold no whole event (the file was cut short there, or holds an unknown tag).
Decoded DecodeEvent(ByteReader& in, DecodeState* state, RecEvent* e) {
    *e = RecEvent{};
    uint8_t tag = 0;
    if (!in.Byte(&tag)) {
        return Decoded::Bad;
    }
    bool ok = false;
    if (tag <= kTagClockBig) {
        ok = DecodeClock(in, tag, &state->clock, e);
    } else if (tag == kTagKeys || tag == kTagKeysSame) {
        ok = DecodeKeys(in, tag, e);
    } else if ((tag & 0xE0) == kTagMouse) {
        ok = DecodeMouse(in, tag, &state->mouse, e);
    } else if (tag == kTagEnd) {
        return Decoded::End;
    } else {
        ok = DecodeSimple(in, tag, e);  // a run with no clock read before it is no event
    }
    return ok ? Decoded::Event : Decoded::Bad;
}

enum class BlockCheck { Whole, Cut, BadLength, BadChecksum };

// The block at `offset`: whether it is all there and matches its checks;
// `*length` is its payload's length, `*present` how much of it the file holds.
BlockCheck CheckBlock(const uint8_t* bytes, size_t size, size_t offset, size_t* length,
                      size_t* present) {
    *length = *present = 0;
    if (size - offset < kBlockHeaderBytes) {
        return BlockCheck::Cut;  // cut in the block's own header
    }
    const uint8_t* block = bytes + offset;
    if (Le(block + 4, 2) != LengthCheck(block)) {
        return BlockCheck::BadLength;
    }
    const size_t payload = offset + kBlockHeaderBytes;
    *length = Le(block, 4);
    *present = std::min(*length, size - payload);
    if (*present < *length) {
        return BlockCheck::Cut;
    }
    return Le(block + 6, 4) == Crc32(bytes + payload, *length) ? BlockCheck::Whole
                                                               : BlockCheck::BadChecksum;
}

std::string DamagedAt(size_t offset, const char* part) {
    return "damaged at byte " + std::to_string(offset) + ": " + part +
           " there does not match its checksum";
}

// The header; `*offset` is where the body starts.
RecReadResult ParseHeader(const uint8_t* bytes, size_t size, RecHeader* header, size_t* offset,
                          std::string* error) {
    ByteReader in(bytes, size);
    std::string magic;
    if (!in.Bytes(sizeof(kMagic), &magic) || std::memcmp(magic.data(), kMagic, sizeof(kMagic))) {
        *error = "not a Tumbaroo recording";
        return RecReadResult::NotARecording;
    }
    constexpr size_t kFieldsAt = sizeof(kMagic) + 2;
    if (size < kFieldsAt) {
        *error = "the recording's header is cut short";
        return RecReadResult::Damaged;
    }
    header->format = static_cast<uint16_t>(Le(bytes + sizeof(kMagic), 2));
    if (header->format != kRecordingFormatVersion) {
        *error = "a recording of format " + std::to_string(header->format) +
                 "; this game reads format " + std::to_string(kRecordingFormatVersion);
        return RecReadResult::OtherFormat;
    }
    size_t length = 0, present = 0;
    switch (CheckBlock(bytes, size, kFieldsAt, &length, &present)) {
        case BlockCheck::Whole:
            break;
        case BlockCheck::Cut:
            *error = "the recording's header is cut short";
            return RecReadResult::Damaged;
        case BlockCheck::BadLength:
        case BlockCheck::BadChecksum:
            *error = DamagedAt(kFieldsAt, "the header");
            return RecReadResult::Damaged;
    }
    // The fields: the game version, the data files' checksum, the table.
    ByteReader fields(bytes + kFieldsAt + kBlockHeaderBytes, length);
    uint8_t versionLength = 0;
    std::string checksum, tableLength;
    if (!fields.Byte(&versionLength) || !fields.Bytes(versionLength, &header->gameVersion) ||
        !fields.Bytes(4, &checksum) || !fields.Bytes(2, &tableLength) ||
        !fields.Bytes(Le(reinterpret_cast<const uint8_t*>(tableLength.data()), 2),
                      &header->startTable) ||
        !fields.AtEnd()) {
        *error = "the recording's header does not hold its fields";
        return RecReadResult::Damaged;
    }
    header->dataChecksum = Le(reinterpret_cast<const uint8_t*>(checksum.data()), 4);
    *offset = kFieldsAt + kBlockHeaderBytes + length;
    return RecReadResult::Ok;
}

// Where a block's payload begins in the file and in the joined body.
struct BlockStart {
    size_t file;
    size_t body;
};

// Checks every block from `offset` and joins their payloads into the body.
// A block the file ends in is taken as far as it goes (`*cut`).
RecReadResult JoinBlocks(const uint8_t* bytes, size_t size, size_t offset,
                         RecordingContents* contents, std::vector<BlockStart>* blocks, bool* cut,
                         std::string* error) {
    *cut = false;
    while (offset < size) {
        size_t length = 0, present = 0;
        const BlockCheck check = CheckBlock(bytes, size, offset, &length, &present);
        if (check == BlockCheck::BadLength) {
            *error = DamagedAt(offset, "the length of the block");
            return RecReadResult::Damaged;
        }
        if (check == BlockCheck::BadChecksum) {
            *error = DamagedAt(offset, "the block");
            return RecReadResult::Damaged;
        }
        const size_t payload = offset + kBlockHeaderBytes;
        if (present > 0) {
            blocks->push_back({payload, contents->body.size()});
            contents->body.insert(contents->body.end(), bytes + payload, bytes + payload + present);
        }
        if (check == BlockCheck::Cut) {
            *cut = true;  // the file ends inside this block: as far as it goes
            return RecReadResult::Ok;
        }
        offset = payload + length;
    }
    return RecReadResult::Ok;
}

// Counts the whole events of the body and drops whatever follows them.
void CountEvents(RecordingContents* contents, const std::vector<BlockStart>& blocks, bool cut,
                 size_t bodyStart) {
    ByteReader in(contents->body.data(), contents->body.size());
    DecodeState state;
    RecEvent e;
    size_t whole = 0;
    bool ended = false;
    for (;;) {
        const Decoded d = DecodeEvent(in, &state, &e);
        if (d != Decoded::Event) {
            ended = d == Decoded::End;
            break;
        }
        whole = in.Offset();
        ++contents->eventCount;
    }
    const size_t read = ended ? whole + 1 : whole;  // the end tag is a whole event too
    contents->truncated = !ended || cut || read < contents->body.size();
    // The file's byte after the last whole event.
    contents->validBytes = bodyStart;
    for (const BlockStart& b : blocks) {
        if (b.body <= read) {
            contents->validBytes = b.file + (read - b.body);
        }
    }
    if (whole < contents->body.size()) {
        contents->body.resize(whole);
        contents->body.shrink_to_fit();
    }
}

}  // namespace

RecKeyChange RecordingContents::KeyChange(const RecEvent& keys, uint32_t i) const {
    const size_t at = static_cast<size_t>(keys.extra) + 2 * static_cast<size_t>(i);
    return at + 1 < body.size() ? RecKeyChange{body[at], body[at + 1]} : RecKeyChange{0, 0};
}

std::string RecordingContents::Text(const RecEvent& text) const {
    const size_t at = std::min<size_t>(text.extra, body.size());
    const size_t n = std::min<size_t>(text.count, body.size() - at);
    return std::string(reinterpret_cast<const char*>(body.data()) + at, n);
}

bool RecCursor::Next(RecEvent* event) {
    if (taken_ >= contents_->eventCount) {
        return false;
    }
    ByteReader in(contents_->body.data(), contents_->body.size());
    in.Skip(offset_);
    DecodeState state{clock_, mouse_};
    if (DecodeEvent(in, &state, event) != Decoded::Event) {
        taken_ = contents_->eventCount;  // cannot happen: the events were counted whole
        return false;
    }
    offset_ = in.Offset();
    clock_ = state.clock;
    mouse_ = state.mouse;
    ++taken_;
    return true;
}

RecReadResult ParseRecording(const uint8_t* bytes, size_t size, RecordingContents* contents,
                             std::string* error) {
    *contents = RecordingContents{};
    size_t offset = 0;
    RecReadResult result = ParseHeader(bytes, size, &contents->header, &offset, error);
    if (result != RecReadResult::Ok) {
        return result;
    }
    std::vector<BlockStart> blocks;
    bool cut = false;
    result = JoinBlocks(bytes, size, offset, contents, &blocks, &cut, error);
    if (result != RecReadResult::Ok) {
        contents->body.clear();
        return result;
    }
    CountEvents(contents, blocks, cut, offset);
    return RecReadResult::Ok;
}

std::vector<RecEvent> AllEvents(const RecordingContents& contents) {
    std::vector<RecEvent> events;
    RecCursor cursor(contents);
    RecEvent e;
    while (cursor.Next(&e)) {
        events.push_back(e);
    }
    return events;
}

RecReadResult ReadRecordingFile(const std::string& path, RecordingContents* contents,
                                std::string* error) {
    *contents = RecordingContents{};
    std::FILE* file = OpenReadableFile(path.c_str());
    if (file == nullptr) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return RecReadResult::NotARecording;
    }
    struct stat st = {};
    const bool sized = fstat(fileno(file), &st) == 0;
    if (sized && static_cast<uint64_t>(st.st_size) > kMaxRecordingBytes) {
        std::fclose(file);
        *error = path + " is larger than any recording (" +
                 std::to_string(kMaxRecordingBytes / (1024 * 1024)) + " MB)";
        return RecReadResult::NotARecording;
    }
    // The magic and the format first: a file of another kind is not read whole.
    std::vector<uint8_t> bytes(10);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::string ignored;
    RecHeader header;
    size_t offset = 0;
    const RecReadResult early = ParseHeader(bytes.data(), bytes.size(), &header, &offset, &ignored);
    if (early == RecReadResult::NotARecording || early == RecReadResult::OtherFormat) {
        std::fclose(file);
        return ParseHeader(bytes.data(), bytes.size(), &contents->header, &offset, error);
    }
    const size_t head = bytes.size();
    const size_t whole = sized ? static_cast<size_t>(st.st_size) : kMaxRecordingBytes;
    if (head == 10 && whole > head) {
        bytes.resize(whole);
        bytes.resize(head + std::fread(bytes.data() + head, 1, whole - head, file));
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *error = "cannot read " + path;
        return RecReadResult::NotARecording;
    }
    return ParseRecording(bytes.data(), bytes.size(), contents, error);
}

uint32_t DataFilesChecksum(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().filename() != "hiscores.txt") {
            names.push_back(it->path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    uint32_t hash = 2166136261u;  // FNV-1a over each name and its bytes
    auto mix = [&hash](const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            hash = (hash ^ static_cast<uint8_t>(p[i])) * 16777619u;
        }
    };
    std::vector<char> chunk(1 << 16);
    for (const std::string& name : names) {
        mix(name.c_str(), name.size() + 1);
        std::ifstream file(fs::path(dir) / name, std::ios::binary);
        while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) ||
               file.gcount() > 0) {
            mix(chunk.data(), static_cast<size_t>(file.gcount()));
        }
    }
    return hash;
}
