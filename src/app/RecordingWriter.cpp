// The recorded-game file's writer: the header, then the events in blocks
// flushed about once a second and at the end.
#include "RecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RecordingFormat.h"
#include "app/Files.h"

using namespace recfile;

// Turns a game's events into a compact byte stream. Open writes the header and clears the state;
// each event method then appends a tag and its fields to buffer_, and Flush frames what has
// gathered as one checked block. Equal clock steps are counted rather than written, so the other
// events first call EndClockRun to keep the order. Close, which the destructor also calls, ends
// the stream; while no file is open, the event methods do nothing.
RecordingWriter::~RecordingWriter() {
    Close();
}

bool RecordingWriter::Open(const std::string& path, const RecHeader& header, std::string* error) {
    Close();
    // Never writable by others, whatever the umask.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
    file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    // A failed start leaves file_ null. The message is built before the descriptor is closed,
    // since close may change errno.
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
    // The length goes into one byte, so the text is cut at 255 bytes; the table below has a
    // two-byte length and is cut at 65535.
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
    // Keys and mouse buttons are stored as changes, so each recording must start from the same
    // base: all zero.
    buffer_.clear();
    haveClock_ = false;
    runCount_ = 0;
    std::memset(keys_, 0, sizeof(keys_));
    mouse_ = MouseState{};
    return true;
}

// Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02, and 0
// is a single zero byte.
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

// Stores the step since the previous reading. Steps of 16, 16, 16 and 16 become 0x10, then 0xE0
// 0x03 once the run ends; a step of 62 is the lone byte 0x3E, while 63 needs 0x3F and a number.
// Unsigned subtraction keeps the step right when the clock wraps past zero.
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
    // A run repeats the clock step just before it, so after any other event the next step is
    // written out again.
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
    // One more than the number of changes, so a reading without changes (1) stays distinct from no
    // reading (0). Three changes give 4.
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
        // Movement is left out when zero, but the buttons only when they equal the last reading's.
        // A move of -3 in lX with a changed button gives the tag 0x89, then 5 (the ZigZag of -3),
        // then the four button bytes.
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
    // ZigZag keeps small negative numbers short: -1 becomes 1, one byte instead of ten.
    PutVarint(ZigZag(lParam));
}

void RecordingWriter::Box(int button) {
    if (file_ == nullptr)
        return;
    EndClockRun();
    runPossible_ = false;
    PutByte(kTagBox);
    PutVarint(ZigZag(button));
    // Written out at once, so the answer does not wait for a later clock reading to trigger the
    // flush.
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
    // The kind is part of the tag itself: 0xC8, 0xC9 or 0xCA, with kinds above 2 stored as 2.
    PutByte(static_cast<uint8_t>(kTagControl + std::min<uint32_t>(kind, 2)));
}

// Called only between whole events, so no event is split across two blocks.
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
    // The pending run must come before the end tag; left to Flush, it would land after it. file_
    // is cleared last, as Flush does nothing without it.
    EndClockRun();
    PutByte(kTagEnd);
    Flush();
    std::fclose(file_);
    file_ = nullptr;
}
