// The recorded-game file's reader: the header and the checked blocks, joined
// and counted into whole events, and the cursor that decodes them.
#include "RecordingFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "RecordingFormat.h"
#include "app/Files.h"

using namespace recfile;

namespace {

// Reads the bytes of a file without trusting its claims.
class ByteReader {
public:
    // The reader borrows the bytes and copies none, so the buffer has to stay in place while it is
    // in use. Copying a ByteReader copies its position, which DecodeClock uses as a bookmark.
    ByteReader(const uint8_t* bytes, size_t size) : p_(bytes), end_(bytes + size), start_(bytes) {}
    bool Byte(uint8_t* out) {
        if (p_ >= end_) {
            return false;
        }
        *out = *p_++;
        return true;
    }
    bool Bytes(size_t n, std::string* out) {
        // The count is compared with the bytes left instead of being added to the pointer first,
        // so a huge length read from the file cannot carry the pointer past the end. A refusal
        // leaves the position unchanged.
        if (static_cast<size_t>(end_ - p_) < n) {
            return false;
        }
        out->assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return true;
    }
    // Seven bits come from each byte, lowest group first, and a set top bit says another byte
    // follows: the bytes AC 02 give 44 + (2 << 7) = 300. The loop takes at most ten bytes. On
    // failure the output is untouched, but the bytes read are used up.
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
        // The range is tested while the value is still 64 bits wide; narrowing first would turn an
        // oversized number into a plausible one.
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
    // Looks without moving on, so that DecodeClock can leave a byte that is not a run tag for the
    // next event.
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

// What decoding carries from one event to the next.
struct DecodeState {
    // The last clock reading, to which the next step is added; it wraps at 32 bits.
    uint32_t clock = 0;
    // The buttons here carry over to a reading that does not mention them; the axes do not.
    MouseState mouse;
};

// Stores no key bytes in the event, just where its changes lie; RecordingContents::KeyChange
// fetches them later. An unchanged keyboard has its own tag and comes out as count 1, a reading
// with no changes, with status 0.
bool DecodeKeys(ByteReader& in, uint8_t tag, RecEvent* e) {
    e->kind = RecEventKind::Keys;
    if (tag == kTagKeysSame) {
        e->count = 1;
        return true;
    }
    uint32_t count = 0;  // 0: no reading; otherwise 1 + the changes
    // The limit of 257 is one plus a change for each of the 256 keys.
    if (!in.Signed32(&e->status) || !in.Varint32(&count) || count > 257) {
        return false;
    }
    e->count = count;
    // The reader starts at the beginning of the body, so this offset can be used directly as an
    // index into it.
    e->extra = static_cast<uint32_t>(in.Offset());
    // Each change is a key byte and a value byte: a count of 4 means 3 changes and skips 6 bytes.
    // Zero has to be tested first, because 0 - 1 would wrap to a huge length.
    return count == 0 || in.Skip(2 * (static_cast<size_t>(count) - 1));
}

// `mouse` is the state carried between events. It is updated in place and then copied into the
// event, so the event holds a complete reading even when the file names few fields.
bool DecodeMouse(ByteReader& in, uint8_t tag, MouseState* mouse, RecEvent* e) {
    e->kind = RecEventKind::Mouse;
    // A tag without the status flag stands for a successful reading: the status stays 0 and the
    // reading counts as written.
    uint8_t written = 1;
    if ((tag & kMouseStatus) != 0 &&
        (!in.Signed32(&e->status) || !in.Byte(&written) || written > 1)) {
        return false;
    }
    // With no reading written, the event keeps count 0 and the carried mouse state stays as it was
    // for the next reading.
    if (written == 0) {
        // Fields of a reading that was not written are no mouse event.
        return (tag & (kMouseX | kMouseY | kMouseZ | kMouseButtons)) == 0;
    }
    int32_t v = 0;
    // An axis missing from the tag means zero, so the old values must be cleared first. The
    // buttons are not cleared: when missing, they are the same as in the previous reading.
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
    // A small step is the tag byte itself; kTagClockBig says the step follows as a number.
    uint32_t delta = tag;
    if (tag == kTagClockBig && !in.Varint32(&delta)) {
        return false;
    }
    *clock += delta;
    e->kind = RecEventKind::Clock;
    // The value is the first read of the event, so it is taken before any run moves the clock on.
    // From clock 1000, a step of 16 and a run of 3 give value 1016, repeat 3, delta 16, and leave
    // the clock at 1064.
    e->value = *clock;
    uint8_t next = 0;
    while (in.Peek(&next) && next == kTagClockRun) {
        // The run's tag is consumed before its count can be judged, so the position is kept here
        // to step back to. The run tag then meets the next DecodeEvent call, which reports it as
        // Bad.
        const ByteReader runStart = in;
        uint32_t count = 0;
        in.Byte(&next);
        if (!in.Varint32(&count) || count == 0 ||
            static_cast<uint64_t>(e->repeat) + count > 0xFFFFFFFFu) {
            in = runStart;  // the clock read stands; the bad run ends the events
            return true;
        }
        // Runs that follow each other add up in one event, since they share the same step.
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
            // The fields are read in file order and reading stops at the first that fails. What
            // the event holds then does not matter, as the caller discards it.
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
            // The length is checked against the limit and, by Skip, against the bytes left. The
            // text itself stays in the body for RecordingContents::Text.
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
            // The result lands in lParam, not in value, because it can need 64 bits.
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
            // The control's kind is folded into the tag, so the event is a single byte:
            // kTagControl + 2 gives value 2.
            if (tag >= kTagControl && tag <= kTagControl + 2) {
                e->kind = RecEventKind::Control;
                e->value = tag - kTagControl;
                return true;
            }
            return false;  // no such tag
    }
}

// End and Bad both stop the walk, but End alone means the recording was closed properly.
enum class Decoded { Event, End, Bad };

// The event at `in`: Event, End (the closing tag), or Bad where the bytes
// hold no whole event (the file was cut short there, or holds an unknown tag).
Decoded DecodeEvent(ByteReader& in, DecodeState* state, RecEvent* e) {
    *e = RecEvent{};
    uint8_t tag = 0;
    if (!in.Byte(&tag)) {
        // Running out of bytes counts as Bad, not End: a complete body has a closing tag, so a
        // missing one shows that the file was cut.
        return Decoded::Bad;
    }
    bool ok = false;
    // Tags up to kTagClockBig are all clock steps, so this range is tested first. The mouse test
    // below compares just the top three bits and leaves the lower five for the field flags.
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

// Cut is kept apart from the two Bad results because JoinBlocks accepts a cut block's bytes but
// refuses a damaged one.
enum class BlockCheck { Whole, Cut, BadLength, BadChecksum };

// The block at `offset`: whether it is all there and matches its checks;
// `*length` is its payload's length, `*present` how much of it the file holds.
BlockCheck CheckBlock(const uint8_t* bytes, size_t size, size_t offset, size_t* length,
                      size_t* present) {
    *length = *present = 0;
    // The caller must pass an offset no greater than the size, or this subtraction would wrap.
    if (size - offset < kBlockHeaderBytes) {
        return BlockCheck::Cut;  // cut in the block's own header
    }
    const uint8_t* block = bytes + offset;
    // The length has its own check, made before it is used. Without it, a damaged length that came
    // out too large would look like a file that merely ends early.
    if (Le(block + 4, 2) != LengthCheck(block)) {
        return BlockCheck::BadLength;
    }
    const size_t payload = offset + kBlockHeaderBytes;
    *length = Le(block, 4);
    *present = std::min(*length, size - payload);
    // If the length says 100 and 40 bytes remain, `present` is 40. The checksum covers the whole
    // payload, so it cannot be tested here.
    if (*present < *length) {
        return BlockCheck::Cut;
    }
    return Le(block + 6, 4) == Crc32(bytes + payload, *length) ? BlockCheck::Whole
                                                               : BlockCheck::BadChecksum;
}

// The offset named is where the block's header begins, not its payload.
std::string DamagedAt(size_t offset, const char* part) {
    return "damaged at byte " + std::to_string(offset) + ": " + part +
           " there does not match its checksum";
}

// The header; `*offset` is where the body starts.
RecReadResult ParseHeader(const uint8_t* bytes, size_t size, RecHeader* header, size_t* offset,
                          std::string* error) {
    ByteReader in(bytes, size);
    std::string magic;
    // Also run on just the first ten bytes by ReadRecordingFile, so each step has to cope with a
    // short buffer. The length test in Bytes comes before memcmp, which needs the full magic.
    if (!in.Bytes(sizeof(kMagic), &magic) || std::memcmp(magic.data(), kMagic, sizeof(kMagic))) {
        *error = "not a Tumbaroo recording";
        return RecReadResult::NotARecording;
    }
    constexpr size_t kFieldsAt = sizeof(kMagic) + 2;
    if (size < kFieldsAt) {
        *error = "the recording's header is cut short";
        return RecReadResult::Damaged;
    }
    // The format is stored before it is judged, so a caller that gets OtherFormat can still tell
    // which one it was. Nothing beyond it is read then, as another format may lay out the rest
    // differently.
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
    // The order matters: the table's length is read by one call and used by the next, and `&&`
    // guarantees it is filled by then. AtEnd refuses spare bytes after the table, so the fields
    // must fill the block exactly.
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
    // These pairs let a position in the joined body be traced back to the file. With ten-byte
    // block headers, a 30-byte payload at file byte 50 has body 0, and the next block's payload
    // has file 90 and body 30.
    size_t file;
    size_t body;
};

// Checks every block from `offset` and joins their payloads into the body.
// A block the file ends in is taken as far as it goes (`*cut`).
RecReadResult JoinBlocks(const uint8_t* bytes, size_t size, size_t offset,
                         RecordingContents* contents, std::vector<BlockStart>* blocks, bool* cut,
                         std::string* error) {
    *cut = false;
    // Joining comes before decoding, so an event may begin in one block and finish in the next.
    // One damaged block fails the whole recording.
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
            // The body's size is its start for this block, so it must be noted before the payload
            // is appended.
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
        // After End or Bad the reader has moved past `whole`, which is why that position is saved
        // after each good event.
        if (d != Decoded::Event) {
            ended = d == Decoded::End;
            break;
        }
        whole = in.Offset();
        ++contents->eventCount;
    }
    const size_t read = ended ? whole + 1 : whole;  // the end tag is a whole event too
    // Even with an end tag, a recording counts as truncated when its last block is cut or bytes
    // follow the tag.
    contents->truncated = !ended || cut || read < contents->body.size();
    // The file's byte after the last whole event.
    contents->validBytes = bodyStart;
    // Blocks are in rising order, so the last match wins. With payloads at file 50 (body 0) and 90
    // (body 30), a `read` of 35 gives first 85, then the right answer, 95.
    for (const BlockStart& b : blocks) {
        if (b.body <= read) {
            contents->validBytes = b.file + (read - b.body);
        }
    }
    // The end tag is dropped as well, so RecCursor stops by the event count and not by a tag.
    if (whole < contents->body.size()) {
        contents->body.resize(whole);
        contents->body.shrink_to_fit();
    }
}

}  // namespace

// The caller keeps `i` below keys.count - 1. An index past the end of the body gives key 0 with
// value 0.
RecKeyChange RecordingContents::KeyChange(const RecEvent& keys, uint32_t i) const {
    const size_t at = static_cast<size_t>(keys.extra) + 2 * static_cast<size_t>(i);
    return at + 1 < body.size() ? RecKeyChange{body[at], body[at + 1]} : RecKeyChange{0, 0};
}

// Both start and length are clamped to the body, so an event that does not belong to this
// recording gives a shorter or empty text. Pass DialogText events: other kinds use `extra` and
// `count` differently.
std::string RecordingContents::Text(const RecEvent& text) const {
    const size_t at = std::min<size_t>(text.extra, body.size());
    const size_t n = std::min<size_t>(text.count, body.size() - at);
    return std::string(reinterpret_cast<const char*>(body.data()) + at, n);
}

// Each call builds a new reader at the saved offset, so the recording must outlive the cursor and
// keep its body unchanged.
bool RecCursor::Next(RecEvent* event) {
    if (taken_ >= contents_->eventCount) {
        return false;
    }
    ByteReader in(contents_->body.data(), contents_->body.size());
    in.Skip(offset_);
    // Decoding works on a copy of the clock and mouse, and the cursor takes them over after
    // success.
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
        // The blocks before the damaged one were already joined; they are removed so that no
        // partial game is left to replay. The header stays filled.
        contents->body.clear();
        return result;
    }
    CountEvents(contents, blocks, cut, offset);
    return RecReadResult::Ok;
}

// A clock event with a run stays one element, so the result can hold fewer entries than the game
// made clock reads.
std::vector<RecEvent> AllEvents(const RecordingContents& contents) {
    std::vector<RecEvent> events;
    RecCursor cursor(contents);
    RecEvent e;
    while (cursor.Next(&e)) {
        events.push_back(e);
    }
    return events;
}

// Failures to open or read, and a file that is too large, also come back as NotARecording; `error`
// tells them apart.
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
    // A file shorter than ten bytes shrinks the buffer to what was there.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::string ignored;
    RecHeader header;
    size_t offset = 0;
    const RecReadResult early = ParseHeader(bytes.data(), bytes.size(), &header, &offset, &ignored);
    // Ten bytes hold the magic and the format but no header block, so even a good recording gives
    // Damaged here. That result is expected and reading goes on.
    if (early == RecReadResult::NotARecording || early == RecReadResult::OtherFormat) {
        std::fclose(file);
        // Parsed again, this time into the caller's header and error text, which the trial run
        // left alone.
        return ParseHeader(bytes.data(), bytes.size(), &contents->header, &offset, error);
    }
    const size_t head = bytes.size();
    const size_t whole = sized ? static_cast<size_t>(st.st_size) : kMaxRecordingBytes;
    if (head == 10 && whole > head) {
        // The rest goes behind the bytes already read: for a 1000-byte file, 990 bytes at position
        // 10. The second resize trims the buffer if fewer arrive.
        bytes.resize(whole);
        bytes.resize(head + std::fread(bytes.data() + head, 1, whole - head, file));
    }
    // The error flag must be read before fclose; it tells a failed read from a file that simply
    // ended.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *error = "cannot read " + path;
        return RecReadResult::NotARecording;
    }
    return ParseRecording(bytes.data(), bytes.size(), contents, error);
}
