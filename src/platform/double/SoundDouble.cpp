// The test double's sound device and buffers: calls recorded per buffer with
// their arguments, buffer contents and play state kept, failures injected.
#include "SoundDouble.h"

#include "../common/Mixer.h"
#include "../common/SoundRules.h"

#include <algorithm>

namespace {

// Imitates a sound device by keeping records instead of playing anything. Calls made on the
// device, a buffer or the music stream pass through SoundDouble::Record, which logs them and draws
// any injected failure; only a null output pointer is refused before that. The object then checks
// the arguments, overwrites the logged result with its own verdict, and changes its play or volume
// state only on success. A buffer shares its record with the double's list, so tests can read it
// after the buffer is released. All objects refer back to the double, which must outlive them.
class DoubleBuffer final : public SoundBuffer {
public:
    DoubleBuffer(SoundDouble& owner, std::shared_ptr<SoundBufferRecord> record)
        : owner_(owner), rec_(std::move(record)) {}
    // The list may still hold the record, with its old buffer pointer, so this flag is what tells
    // a test that the buffer is gone.
    ~DoubleBuffer() override { rec_->released = true; }

    Status QueryBuffer8(SoundBuffer** buffer8) override {
        if (buffer8 == nullptr) {
            return ERR_INVALIDARG;
        }
        *buffer8 = nullptr;
        Status s = Begin(SoundOp::QueryBuffer8, {});
        if (Succeeded(s)) {
            // The same object is handed out under one more reference: both pointers share one
            // state, and each needs its own release.
            AddRef();
            *buffer8 = this;
        }
        return s;
    }

    Status SetFormat(const WaveFormat* format) override {
        SoundCall call{SoundOp::SetFormat};
        // Copied before Begin so that a failing call logs its format too; null is logged as zeros.
        if (format != nullptr) {
            call.format = *format;
        }
        Status s = Begin(SoundOp::SetFormat, call);
        if (Failed(s)) {
            return s;
        }
        if (!rec_->primary) {
            s = ERR_SND_INVALIDCALL;
        } else {
            // The copy below dereferences format, so this relies on CheckFormat refusing null.
            s = Mixer::CheckFormat(format);
        }
        if (Succeeded(s)) {
            rec_->format = *format;
            rec_->hasFormat = true;
        }
        return End(s);
    }

    Status Play(uint32_t /*reserved*/, uint32_t /*priority*/, uint32_t flags) override {
        SoundCall call{SoundOp::Play};
        call.value = flags;
        Status s = Begin(SoundOp::Play, call);
        if (Failed(s)) {
            return s;
        }
        // The primary buffer accepts looping play only.
        if (rec_->primary && (flags & SNDPLAY_LOOPING) == 0) {
            return End(ERR_INVALIDARG);
        }
        // Playing a buffer that already plays keeps its position, takes over the new looping flag
        // and still adds to plays.
        rec_->playing = true;
        rec_->looping = (flags & SNDPLAY_LOOPING) != 0;
        ++rec_->plays;
        return End(S_OK_STATUS);
    }

    Status Stop() override {
        Status s = Begin(SoundOp::Stop, {});
        if (Succeeded(s)) {
            // Position stays where it was, so a later Play does not imply a rewind.
            rec_->playing = false;
        }
        return s;
    }

    Status SetCurrentPosition(uint32_t bytePosition) override {
        SoundCall call{SoundOp::SetCurrentPosition};
        call.value = bytePosition;
        Status s = Begin(SoundOp::SetCurrentPosition, call);
        if (Failed(s)) {
            return s;
        }
        if (rec_->primary) {
            return End(ERR_SND_INVALIDCALL);
        }
        // In a 1000-byte buffer 999 is the last valid position; 1000 is refused.
        if (bytePosition >= rec_->desc.bufferBytes) {
            return End(ERR_INVALIDARG);
        }
        rec_->position = bytePosition;
        return End(S_OK_STATUS);
    }

    Status SetVolume(int32_t hundredthsDb) override {
        SoundCall call{SoundOp::SetVolume};
        call.value = hundredthsDb;
        // The control flag is checked before the range, so a buffer made without it reports
        // ERR_SND_CONTROLUNAVAIL even for an impossible value.
        Status s = Control(SoundOp::SetVolume, call, SNDBUF_CTRLVOLUME);
        if (Failed(s)) {
            return s;
        }
        if (!SoundVolumeAllowed(hundredthsDb)) {
            return End(ERR_INVALIDARG);
        }
        rec_->volume = hundredthsDb;
        return End(S_OK_STATUS);
    }

    Status SetPan(int32_t pan) override {
        SoundCall call{SoundOp::SetPan};
        call.value = pan;
        Status s = Control(SoundOp::SetPan, call, SNDBUF_CTRLPAN);
        if (Failed(s)) {
            return s;
        }
        if (!SoundPanAllowed(pan)) {
            return End(ERR_INVALIDARG);
        }
        rec_->pan = pan;
        return End(S_OK_STATUS);
    }

    Status SetFrequency(uint32_t samplesPerSec) override {
        SoundCall call{SoundOp::SetFrequency};
        call.value = samplesPerSec;
        Status s = Control(SoundOp::SetFrequency, call, SNDBUF_CTRLFREQUENCY);
        if (Failed(s)) {
            return s;
        }
        if (!SoundFrequencyAllowed(samplesPerSec)) {
            return End(ERR_INVALIDARG);
        }
        rec_->frequency = samplesPerSec;
        return End(S_OK_STATUS);
    }

    Status Lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                uint32_t* bytes2, uint32_t flags) override {
        SoundCall call{SoundOp::Lock};
        call.value = offset;
        call.bytes = bytes;
        call.flags = flags;
        // Outputs are cleared before anything can fail, so a caller never sees stale pointers or
        // sizes after an error.
        if (region1 != nullptr) {
            *region1 = nullptr;
        }
        if (bytes1 != nullptr) {
            *bytes1 = 0;
        }
        if (region2 != nullptr) {
            *region2 = nullptr;
        }
        if (bytes2 != nullptr) {
            *bytes2 = 0;
        }
        Status s = Begin(SoundOp::Lock, call);
        if (Failed(s)) {
            return s;
        }
        const uint32_t size = rec_->desc.bufferBytes;
        if (rec_->primary) {
            return End(ERR_SND_INVALIDCALL);
        }
        // The entire-buffer flag wins if both flags are set. The log keeps the offset and size as
        // passed, not the ones worked out here.
        if ((flags & SNDLOCK_ENTIREBUFFER) != 0) {
            offset = 0;
            bytes = size;
        } else if ((flags & SNDLOCK_FROMWRITECURSOR) != 0) {
            offset = rec_->position;
        }
        // One lock at a time. The range may run past the end, since it wraps, but may not exceed
        // the buffer; offset below size also keeps the subtraction below from underflowing.
        if (region1 == nullptr || bytes1 == nullptr || bytes == 0 || bytes > size ||
            offset >= size || rec_->locked) {
            return End(ERR_INVALIDARG);
        }
        // Size 1000, offset 900, bytes 300: the first region has 100 bytes and the second has 200,
        // starting at the buffer's beginning.
        uint32_t first = std::min(bytes, size - offset);
        uint32_t second = bytes - first;
        uint8_t* secondAt = rec_->data.data();
        const uint32_t split = owner_.SplitAt();
        // A forced split applies only to a range that does not wrap. With split 64, offset 100 and
        // bytes 300, the regions are 64 bytes at 100 and 236 at 164. A split at or above the size
        // asked for changes nothing.
        if (second == 0 && split > 0 && split < bytes) {
            first = split;
            second = bytes - split;
            secondAt = rec_->data.data() + offset + split;
        }
        // A caller may omit the second region only if the range comes out in one piece. The buffer
        // is not yet marked locked, so refusing here leaves it free.
        if (second > 0 && (region2 == nullptr || bytes2 == nullptr)) {
            return End(ERR_INVALIDARG);
        }
        *region1 = rec_->data.data() + offset;
        *bytes1 = first;
        if (second > 0) {
            *region2 = secondAt;
            *bytes2 = second;
        }
        // Kept for Unlock, which accepts only these pointers and at most this many bytes.
        locked1_ = *region1;
        locked2_ = second > 0 ? secondAt : nullptr;
        lockedBytes_ = bytes;
        rec_->locked = true;
        return End(S_OK_STATUS);
    }

    Status Unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) override {
        SoundCall call{SoundOp::Unlock};
        call.bytes = bytes1;
        call.bytes2 = bytes2;
        Status s = Begin(SoundOp::Unlock, call);
        if (Failed(s)) {
            return s;
        }
        // The second pointer may be null even after a two-region lock. Fewer bytes than locked are
        // fine; the sum is taken in 64 bits so that two large counts cannot wrap around and pass.
        if (!rec_->locked || region1 != locked1_ || (region2 != nullptr && region2 != locked2_) ||
            static_cast<uint64_t>(bytes1) + bytes2 > lockedBytes_) {
            return End(ERR_INVALIDARG);
        }
        rec_->locked = false;
        // Counts what the caller reports, not what changed: the bytes went straight into data
        // through the locked pointers. Locking 300 and unlocking 100 and 0 adds 100.
        rec_->bytesWritten += bytes1 + bytes2;
        return End(S_OK_STATUS);
    }

private:
    // Records the call and returns its injected failure, or success.
    Status Begin(SoundOp op, SoundCall call) {
        // Must come before Record: relisting clears the record's old calls and would otherwise
        // erase the new one.
        owner_.Relist(rec_);
        return owner_.Record(op, this, rec_.get(), call);
    }
    Status Control(SoundOp op, SoundCall call, uint32_t control) {
        Status s = Begin(op, call);
        // An injected failure takes precedence over a missing control.
        if (Succeeded(s) && (rec_->desc.flags & control) == 0) {
            return End(ERR_SND_CONTROLUNAVAIL);
        }
        return s;
    }
    // Puts the operation's own result into its record.
    Status End(Status s) {
        // Needs a preceding Begin, which made this call the last in the buffer's log. The double's
        // log holds a separate copy among other objects' calls, so the newest entry with this
        // buffer's id is corrected as well.
        rec_->calls.back().result = s;
        for (auto it = owner_.calls.rbegin(); it != owner_.calls.rend(); ++it) {
            if (it->buffer == rec_->id) {
                it->result = s;
                break;
            }
        }
        return s;
    }

    SoundDouble& owner_;
    std::shared_ptr<SoundBufferRecord> rec_;
    void* locked1_ = nullptr;
    void* locked2_ = nullptr;
    uint32_t lockedBytes_ = 0;
};

// Keeps its state in the double's single music record, which works because CreateMusicStream
// refuses a second stream while one exists.
class DoubleMusic final : public MusicStream {
public:
    explicit DoubleMusic(SoundDouble& owner) : owner_(owner) {}
    // Frees the slot for another stream; path, volume and playing stay readable.
    ~DoubleMusic() override { owner_.music.exists = false; }
    Status Play() override {
        Status s = owner_.Record(SoundOp::MusicPlay, nullptr, nullptr, {SoundOp::MusicPlay});
        if (Succeeded(s)) {
            owner_.music.playing = true;
        }
        return s;
    }
    Status Pause() override {
        Status s = owner_.Record(SoundOp::MusicPause, nullptr, nullptr, {SoundOp::MusicPause});
        if (Succeeded(s)) {
            owner_.music.playing = false;
        }
        return s;
    }
    Status SetVolume(int32_t hundredthsDb) override {
        SoundCall call{SoundOp::MusicSetVolume};
        call.value = hundredthsDb;
        Status s = owner_.Record(SoundOp::MusicSetVolume, nullptr, nullptr, call);
        if (Succeeded(s) && !SoundVolumeAllowed(hundredthsDb)) {
            // Stream calls are logged in the double's list alone, so correcting its last entry is
            // enough.
            s = owner_.calls.back().result = ERR_INVALIDARG;
        }
        if (Succeeded(s)) {
            owner_.music.volume = hundredthsDb;
        }
        return s;
    }

private:
    SoundDouble& owner_;
};

class DoubleDevice final : public SoundDevice {
public:
    explicit DoubleDevice(SoundDouble& owner) : owner_(owner) {}
    // Balances the count raised in CreateSoundDevice.
    ~DoubleDevice() override { owner_.DeviceGone(); }

    Status SetCooperativeLevel(WindowHandle window, uint32_t level) override {
        SoundCall call{SoundOp::SetCooperativeLevel};
        call.value = level;
        Status s = owner_.Record(SoundOp::SetCooperativeLevel, nullptr, nullptr, call);
        if (Failed(s)) {
            return s;
        }
        if (window == nullptr || !SoundLevelAllowed(level)) {
            owner_.calls.back().result = ERR_INVALIDARG;
            return ERR_INVALIDARG;
        }
        owner_.SetLevel(level);
        return S_OK_STATUS;
    }

    Status CreateSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** buffer) override {
        if (buffer == nullptr) {
            return ERR_INVALIDARG;
        }
        *buffer = nullptr;
        SoundCall call{SoundOp::CreateSoundBuffer};
        // Logged before the check, so a refused description still shows its values; a null one
        // shows zeros.
        if (desc != nullptr) {
            call.value = desc->flags;
            call.bytes = desc->bufferBytes;
            if (desc->format != nullptr) {
                call.format = *desc->format;
            }
        }
        // Logged without a buffer, so creation appears in the double's calls but not in OpsOf for
        // the new buffer.
        Status s = owner_.Record(SoundOp::CreateSoundBuffer, nullptr, nullptr, call);
        if (Failed(s)) {
            return s;
        }
        // Everything below dereferences desc and relies on this check refusing null.
        s = CheckSoundBufferDesc(desc);
        if (Failed(s)) {
            owner_.calls.back().result = s;
            return s;
        }
        // The buffer needs its record at construction, so the record starts without a buffer
        // pointer and gets it below.
        auto record = owner_.NewRecord(nullptr);
        record->primary = (desc->flags & SNDBUF_PRIMARYBUFFER) != 0;
        record->desc = *desc;
        if (desc->format != nullptr) {
            record->format = *desc->format;
            record->hasFormat = true;
            // The caller's format may vanish after this call, so the stored description points at
            // the record's own copy.
            record->desc.format = &record->format;
        }
        // Contents start as zeros. The vector is not resized later, which keeps the pointers given
        // out by Lock valid.
        record->data.assign(desc->bufferBytes, 0);
        auto* made = new DoubleBuffer(owner_, record);
        record->buffer = made;
        *buffer = made;
        return S_OK_STATUS;
    }

    Status CreateMusicStream(const char* path, MusicStream** stream) override {
        if (stream == nullptr) {
            return ERR_INVALIDARG;
        }
        *stream = nullptr;
        Status s = owner_.Record(SoundOp::CreateMusicStream, nullptr, nullptr,
                                 {SoundOp::CreateMusicStream});
        if (Failed(s)) {
            return s;
        }
        // A null path is reported as such even while another stream exists.
        if (path == nullptr || owner_.music.exists) {
            s = owner_.calls.back().result = path == nullptr ? ERR_INVALIDARG : ERR_SND_INVALIDCALL;
            return s;
        }
        // Replaces whatever the previous stream left behind: stopped, volume 0.
        owner_.music = MusicRecord{true, path, false, 0};
        *stream = new DoubleMusic(owner_);
        return S_OK_STATUS;
    }

    Status SetEffectsVolume(int32_t hundredthsDb) override {
        SoundCall call{SoundOp::SetEffectsVolume};
        call.value = hundredthsDb;
        Status s = owner_.Record(SoundOp::SetEffectsVolume, nullptr, nullptr, call);
        if (Succeeded(s) && !SoundVolumeAllowed(hundredthsDb)) {
            s = owner_.calls.back().result = ERR_INVALIDARG;
        }
        if (Succeeded(s)) {
            owner_.effectsVolume = hundredthsDb;
        }
        return s;
    }

private:
    SoundDouble& owner_;
};

}  // namespace

void SoundDouble::Fail(SoundOp op, Status code, int times, int skip) {
    rules_.Add(op, code, times, skip);
}

void SoundDouble::FailOn(SoundOp op, const SoundBuffer* buffer, Status code, int times, int skip) {
    // Without a buffer the rule covers every call of this operation, as Fail does.
    if (buffer == nullptr) {
        rules_.Add(op, code, times, skip);
        return;
    }
    // Compares addresses only and never dereferences the buffer, so the rule may outlive it.
    rules_.Add(op, code, times, skip,
               [buffer](const SoundBuffer* const& called) { return called == buffer; });
}

void SoundDouble::FinishPlaying(const SoundBuffer* buffer) {
    for (auto& r : buffers_) {
        // A looping buffer has no end to reach and is left alone; others stop and rewind to 0.
        if (r->buffer == buffer && !r->looping) {
            r->playing = false;
            r->position = 0;
        }
    }
}

const SoundBufferRecord* SoundDouble::Find(const SoundBuffer* buffer) const {
    // Newest first: a released buffer's record keeps its address, which a later buffer may reuse.
    for (auto it = buffers_.rbegin(); it != buffers_.rend(); ++it) {
        if ((*it)->buffer == buffer && buffer != nullptr) {
            return it->get();
        }
    }
    return nullptr;
}

const SoundBufferRecord* SoundDouble::Primary() const {
    for (auto it = buffers_.rbegin(); it != buffers_.rend(); ++it) {
        if ((*it)->primary) {
            return it->get();
        }
    }
    return nullptr;
}

std::vector<SoundOp> SoundDouble::OpsOf(const SoundBuffer* buffer) const {
    std::vector<SoundOp> ops;
    if (const SoundBufferRecord* r = Find(buffer)) {
        // Failed calls are listed too.
        for (const SoundCall& c : r->calls) {
            ops.push_back(c.op);
        }
    }
    return ops;
}

int SoundDouble::Count(SoundOp op, const SoundBuffer* buffer) const {
    const SoundBufferRecord* r = buffer != nullptr ? Find(buffer) : nullptr;
    // An unknown buffer counts as 0; without this it would be taken for null and match every
    // buffer's calls.
    if (buffer != nullptr && r == nullptr) {
        return 0;
    }
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const SoundCall& c) {
        return c.op == op && (r == nullptr || c.buffer == r->id);
    }));
}

void SoundDouble::ClearCalls() {
    calls.clear();
    // Only the logs are emptied; contents, play state and failure rules stay.
    for (auto& r : buffers_) {
        r->calls.clear();
    }
}

void SoundDouble::Reset() {
    calls.clear();
    rules_.Clear();
    // Drops only the list's share: a buffer still held keeps its record alive. Live devices and
    // the next id are deliberately not reset, since held devices still count and ids must stay
    // unique.
    buffers_.clear();
    level_ = 0;
    splitAt_ = 0;
    // Marks records from before as outdated. One listed at generation 0 no longer matches 1, so
    // Relist takes it back on its buffer's next call.
    ++generation_;
    const bool musicHeld = music.exists;  // a stream still held stays one
    music = MusicRecord();
    music.exists = musicHeld;
    effectsVolume = 0;
}

Status SoundDouble::CreateSoundDevice(SoundDevice** device) {
    if (device == nullptr) {
        return ERR_INVALIDARG;
    }
    *device = nullptr;
    Status s = Record(SoundOp::CreateSoundDevice, nullptr, nullptr, {SoundOp::CreateSoundDevice});
    if (Failed(s)) {
        return s;
    }
    *device = new DoubleDevice(*this);
    ++liveDevices_;
    return S_OK_STATUS;
}

Status SoundDouble::Record(SoundOp op, const SoundBuffer* object, SoundBufferRecord* buffer,
                           SoundCall call) {
    // Set here, so callers may pass an empty call.
    call.op = op;
    call.buffer = buffer != nullptr ? buffer->id : 0;
    // This is the injected result or success; callers that check arguments overwrite it
    // afterwards.
    call.result = rules_.Take(op, object).value_or(S_OK_STATUS);
    // Both logs receive copies, so a later correction has to reach each of them.
    calls.push_back(call);
    if (buffer != nullptr) {
        buffer->calls.push_back(call);
    }
    return call.result;
}

std::shared_ptr<SoundBufferRecord> SoundDouble::NewRecord(const SoundBuffer* object) {
    auto record = std::make_shared<SoundBufferRecord>();
    // Ids start at 1, leaving 0 to mean no buffer.
    record->id = nextId_++;
    record->buffer = object;
    record->generation = generation_;
    buffers_.push_back(record);
    return record;
}

// A buffer made before the last Reset is listed again, with its calls cleared.
void SoundDouble::Relist(const std::shared_ptr<SoundBufferRecord>& record) {
    // Equal generations mean the record is already listed, which prevents duplicates. Volume,
    // contents and play state survive relisting.
    if (record->generation != generation_) {
        record->generation = generation_;
        record->calls.clear();
        buffers_.push_back(record);
    }
}

SoundDouble& InstallSoundDouble() {
    static SoundDouble instance;
    // Reset rather than replaced, because objects still held refer to this instance and its count
    // of live devices must carry on.
    instance.Reset();
    InstallSoundBackend(&instance);
    return instance;
}
