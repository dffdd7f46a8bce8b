// The recorded-game file: writer, reader and the data files' checksum.
#include "RecordingFile.h"

#include <algorithm>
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

constexpr size_t kMaxDialogText = 4096;
constexpr size_t kMaxStartTable = 65535;
constexpr uint32_t kFlushEveryMs = 1000;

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
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    buffer_.assign(kMagic, kMagic + sizeof(kMagic));
    PutByte(static_cast<uint8_t>(header.format & 0xFF));
    PutByte(static_cast<uint8_t>(header.format >> 8));
    const std::string version = header.gameVersion.substr(0, 255);
    PutByte(static_cast<uint8_t>(version.size()));
    buffer_.insert(buffer_.end(), version.begin(), version.end());
    for (int i = 0; i < 4; ++i) {
        PutByte(static_cast<uint8_t>(header.dataChecksum >> (8 * i)));
    }
    const std::string table = header.startTable.substr(0, kMaxStartTable);
    PutByte(static_cast<uint8_t>(table.size() & 0xFF));
    PutByte(static_cast<uint8_t>(table.size() >> 8));
    buffer_.insert(buffer_.end(), table.begin(), table.end());
    haveClock_ = false;
    runCount_ = 0;
    std::memset(keys_, 0, sizeof(keys_));
    mouse_ = MouseState{};
    Flush();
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
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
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

RecReadResult ParseRecording(const uint8_t* bytes, size_t size, RecordingContents* contents,
                             std::string* error) {
    *contents = RecordingContents{};
    ByteReader in(bytes, size);
    std::string magic;
    if (!in.Bytes(sizeof(kMagic), &magic) || std::memcmp(magic.data(), kMagic, sizeof(kMagic))) {
        *error = "not a Tumbaroo recording";
        return RecReadResult::NotARecording;
    }
    uint8_t lo = 0, hi = 0;
    if (!in.Byte(&lo) || !in.Byte(&hi)) {
        *error = "the recording's header is cut short";
        return RecReadResult::Damaged;
    }
    RecHeader& header = contents->header;
    header.format = static_cast<uint16_t>(lo | hi << 8);
    if (header.format != kRecordingFormatVersion) {
        *error = "a recording of format " + std::to_string(header.format) +
                 "; this game reads format " + std::to_string(kRecordingFormatVersion);
        return RecReadResult::OtherFormat;
    }
    uint8_t versionLength = 0;
    std::string checksum, tableLength;
    if (!in.Byte(&versionLength) || !in.Bytes(versionLength, &header.gameVersion) ||
        !in.Bytes(4, &checksum) || !in.Bytes(2, &tableLength)) {
        *error = "the recording's header is cut short";
        return RecReadResult::Damaged;
    }
    for (int i = 0; i < 4; ++i) {
        header.dataChecksum |= static_cast<uint32_t>(static_cast<uint8_t>(checksum[i])) << (8 * i);
    }
    const size_t table = static_cast<uint8_t>(tableLength[0]) |
                         static_cast<size_t>(static_cast<uint8_t>(tableLength[1])) << 8;
    if (!in.Bytes(table, &header.startTable)) {
        *error = "the recording's header is cut short";
        return RecReadResult::Damaged;
    }

    uint32_t clock = 0, lastDelta = 0;
    uint8_t keys[256] = {};
    MouseState mouse;
    bool ended = false;
    for (;;) {
        contents->validBytes = in.Offset();
        uint8_t tag = 0;
        if (!in.Byte(&tag)) {
            break;
        }
        RecEvent e;
        bool ok = true;
        if (tag <= kTagClockBig) {
            uint32_t delta = tag;
            ok = tag < kTagClockBig || in.Varint32(&delta);
            clock += delta;
            lastDelta = delta;
            e.kind = RecEventKind::Clock;
            e.value = clock;
        } else if (tag == kTagClockRun) {
            uint32_t count = 0;
            ok = in.Varint32(&count) && count > 0 && !contents->events.empty() &&
                 contents->events.back().kind == RecEventKind::Clock &&
                 static_cast<uint64_t>(contents->events.back().repeat) + count <= 0xFFFFFFFFu;
            if (ok) {
                // A run may go on in a second run (a flush came between).
                RecEvent& last = contents->events.back();
                last.repeat += count;
                last.delta = lastDelta;
                clock += static_cast<uint32_t>(static_cast<uint64_t>(lastDelta) * count);
                continue;
            }
        } else if (tag == kTagKeysSame) {
            e.kind = RecEventKind::Keys;
            e.count = 1;
        } else if (tag == kTagKeys) {
            e.kind = RecEventKind::Keys;
            uint32_t count = 0;
            ok = in.Signed32(&e.status) && in.Varint32(&count) && count <= 257;
            e.extra = static_cast<uint32_t>(contents->keyChanges.size());
            e.count = count;  // 0: no reading; otherwise 1 + the changes
            for (uint32_t i = 1; ok && i < count; ++i) {
                RecKeyChange c{};
                ok = in.Byte(&c.key) && in.Byte(&c.value);
                contents->keyChanges.push_back(c);
                keys[c.key] = c.value;
            }
        } else if ((tag & 0xE0) == kTagMouse) {
            e.kind = RecEventKind::Mouse;
            uint8_t written = 1;
            if ((tag & kMouseStatus) != 0) {
                ok = in.Signed32(&e.status) && in.Byte(&written) && written <= 1;
            }
            if (ok && written == 1) {
                int32_t v = 0;
                mouse.lX = mouse.lY = mouse.lZ = 0;
                if (ok && (tag & kMouseX) != 0)
                    ok = in.Signed32(&v), mouse.lX = v;
                if (ok && (tag & kMouseY) != 0)
                    ok = in.Signed32(&v), mouse.lY = v;
                if (ok && (tag & kMouseZ) != 0)
                    ok = in.Signed32(&v), mouse.lZ = v;
                for (int i = 0; ok && (tag & kMouseButtons) != 0 && i < 4; ++i) {
                    ok = in.Byte(&mouse.rgbButtons[i]);
                }
                e.count = 1;
                e.mouse = mouse;
            } else if (ok && (tag & (kMouseX | kMouseY | kMouseZ | kMouseButtons)) != 0) {
                ok = false;  // fields of a reading that was not written
            }
        } else if (tag == kTagResult) {
            e.kind = RecEventKind::Result;
            ok = in.Signed32(&e.status);
        } else if (tag == kTagMessage || tag == kTagDialogMsg) {
            e.kind = tag == kTagMessage ? RecEventKind::Message : RecEventKind::DialogMsg;
            uint64_t lParam = 0;
            ok = in.Varint32(&e.message) && in.Varint(&e.wParam) && in.Varint(&lParam);
            e.lParam = UnZigZag(lParam);
        } else if (tag == kTagBox) {
            e.kind = RecEventKind::Box;
            int32_t button = 0;
            ok = in.Signed32(&button);
            e.value = static_cast<uint32_t>(button);
        } else if (tag == kTagDialogText) {
            e.kind = RecEventKind::DialogText;
            uint32_t length = 0;
            std::string text;
            ok = in.Varint32(&length) && length <= kMaxDialogText && in.Bytes(length, &text);
            e.extra = static_cast<uint32_t>(contents->texts.size());
            contents->texts.push_back(text);
        } else if (tag == kTagDialogEnd) {
            e.kind = RecEventKind::DialogEnd;
            uint64_t v = 0;
            ok = in.Varint(&v);
            e.lParam = UnZigZag(v);
        } else if (tag == kTagSeed) {
            e.kind = RecEventKind::Seed;
            ok = in.Varint32(&e.value);
        } else if (tag == kTagFrame) {
            e.kind = RecEventKind::Frame;
            uint8_t hash = 0;
            ok = in.Byte(&hash);
            e.value = hash;
        } else if (tag >= kTagControl && tag <= kTagControl + 2) {
            e.kind = RecEventKind::Control;
            e.value = tag - kTagControl;
        } else if (tag == kTagEnd) {
            ended = true;
            contents->validBytes = in.Offset();
            break;
        } else {
            ok = false;
        }
        if (!ok) {
            break;
        }
        contents->events.push_back(e);
    }
    contents->truncated = !ended || !in.AtEnd();
    (void)keys;
    return RecReadResult::Ok;
}

RecReadResult ReadRecordingFile(const std::string& path, RecordingContents* contents,
                                std::string* error) {
    std::FILE* file = OpenReadableFile(path.c_str());
    if (file == nullptr) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return RecReadResult::NotARecording;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > kMaxRecordingBytes) {
            std::fclose(file);
            *error = path + " is larger than any recording (" +
                     std::to_string(kMaxRecordingBytes / (1024 * 1024)) + " MB)";
            return RecReadResult::NotARecording;
        }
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
